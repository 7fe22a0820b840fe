// The animated bundle template's "ObjectTemplate" commands, in registration
// order. They act on the active template when it is an animated bundle
// (fire arms and control points are); none has a get form.
#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "WorldObjTemplTW/AnimatedBundle.h"
#include "WorldObjTemplTW/GameObjectConsole.h"
#include "WorldObjTemplTW/TemplateBindings.h"

namespace tovi::kov2 {

ConsoleMethodList& animatedBundleTemplateCommands()
{
    static ConsoleMethodList list;
    return list;
}

namespace {
namespace animatedBundleCommandsLocal {

using world::AnimatedBundleTemplate;

constexpr TemplateCommand<AnimatedBundleTemplate, animatedBundleTemplateCommands> command{};

ConsoleObjectScope s_templateScope("ObjectTemplate", c_fullAccess);
auto s_createSkeleton = command("createSkeleton", &AnimatedBundleTemplate::createSkeleton);
auto s_bindToSkeletonPart = command("bindToSkeletonPart", &AnimatedBundleTemplate::bindToSkeletonPart);
// The name is not used.
auto s_useSkeletonPartAsMain =
    command("useSkeletonPartAsMain", [](AnimatedBundleTemplate& t, const std::string&) { t.useSkeletonPartAsMain(); });
auto s_buildSkin = command("buildSkin", &AnimatedBundleTemplate::buildSkin);
auto s_buildSkeleton = command("buildSkeleton", &AnimatedBundleTemplate::buildSkeleton);
auto s_useAsBone = command("useAsBone", &AnimatedBundleTemplate::useAsBone);
auto s_setCheckBoneDistance = command("setCheckBoneDistance",
                                      [](AnimatedBundleTemplate& t, float distance) { t.m_checkBoneDistance = distance; });
auto s_setBoneOriginOffset = command("setBoneOriginOffset", &AnimatedBundleTemplate::setBoneOriginOffset);
auto s_setAnimatedTextureSpeed = command(
    "setAnimatedTextureSpeed", [](AnimatedBundleTemplate& t, const Vec2& speed) { t.m_animatedTextureSpeed = speed; });
auto s_addSkeletonIK = command("addSkeletonIK", &AnimatedBundleTemplate::addSkeletonIK);
auto s_setAnimationState = command("setAnimationState",
                                   [](AnimatedBundleTemplate& t, const std::string& name) { t.m_animationState = name; });

} // namespace animatedBundleCommandsLocal
} // namespace

} // namespace tovi::kov2
