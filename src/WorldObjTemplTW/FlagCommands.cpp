// The flag and flag base templates' "ObjectTemplate" properties, the flag's
// first, in registration order.
#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "WorldObjTemplTW/Flag.h"
#include "WorldObjTemplTW/GameObjectConsole.h"
#include "WorldObjTemplTW/TemplateBindings.h"

namespace tovi::kov2 {

ConsoleMethodList& flagTemplateCommands()
{
    // Built on first call, so the static objects below can register into it whatever order the
    // program's files are initialised in.
    static ConsoleMethodList list;
    return list;
}

namespace {
namespace flagCommandsLocal {

using world::FlagBaseTemplate;
using world::FlagTemplate;

constexpr TemplateMemberField<flagTemplateCommands> field{};
constexpr TemplateCommand<FlagBaseTemplate, flagTemplateCommands> baseCommand{};

ConsoleObjectScope s_templateScope("ObjectTemplate", c_fullAccess);
// Statics within one file are initialised from top to bottom, so moving a line changes the
// registration order.
auto s_flagRadius = field("radius", &FlagTemplate::m_radius);
auto s_timeToReSpawn = field("timeToReSpawn", &FlagTemplate::m_timeToReSpawn);
auto s_flagTemplate = field("flagTemplate", &FlagBaseTemplate::m_flagTemplate);
// The same word as the flag's radius; the member pointer's class keeps the two apart.
auto s_baseRadius = field("radius", &FlagBaseTemplate::m_radius);
auto s_team = field("team", &FlagBaseTemplate::m_team);
// A command, not a field, because one line sets both position and rotation.
auto s_setFlagLocation = baseCommand("setFlagLocation", &FlagBaseTemplate::setFlagLocation);

} // namespace flagCommandsLocal
} // namespace

} // namespace tovi::kov2
