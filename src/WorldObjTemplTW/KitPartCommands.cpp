// The kit part, active kit part and obstacle templates' "ObjectTemplate"
// commands, in registration order. The kit part commands act on active kit
// parts too.
#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "Engine/WorldObjTemplBase/PlayerInputNames.h"
#include "WorldObjTemplTW/GameEnumerations.h"
#include "WorldObjTemplTW/GameObjectConsole.h"
#include "WorldObjTemplTW/TemplateBindings.h"
#include "WorldObjTemplTW/KitPart.h"

namespace tovi::kov2 {

// The list lives inside the function so that it is built on first use. The statics below and the
// module's table of lists both need it during static initialisation, whose order between source
// files is not fixed.
ConsoleMethodList& kitPartTemplateCommands()
{
    static ConsoleMethodList list;
    return list;
}

namespace {
namespace kitPartCommandsLocal {

using world::ActiveKitPartTemplate;
using world::KitPartSituation;
using world::KitPartTemplate;
using world::ObstacleTemplate;

// These helpers carry no data: the template arguments name the class a command acts on and the
// list it belongs to. A property takes a getter and a setter, a command one callable, and a field
// a pointer to the member.
constexpr TemplateProperty<KitPartTemplate, kitPartTemplateCommands> kitPartProperty{};
constexpr TemplateCommand<KitPartTemplate, kitPartTemplateCommands> kitPartCommand{};
constexpr TemplateCommand<ActiveKitPartTemplate, kitPartTemplateCommands> active{};
constexpr TemplateField<ActiveKitPartTemplate, kitPartTemplateCommands> activeField{};
constexpr TemplateProperty<ActiveKitPartTemplate, kitPartTemplateCommands> activeProperty{};
constexpr TemplateField<ObstacleTemplate, kitPartTemplateCommands> obstacleField{};

// The situation is captured by value because the returned lambda outlives this call. The name is
// stored as typed, so "Empty" stays a name here.
auto fallback(KitPartSituation situation)
{
    return [situation](ActiveKitPartTemplate& t, const std::string& name) { t.m_fallbackAnims[situation] = name; };
}

// Goes through setAnims, so unlike the fallback names, "Empty" becomes an empty string for lower
// and upper alike.
auto anims(KitPartSituation situation)
{
    return [situation](ActiveKitPartTemplate& t, const std::string& lower, const std::string& upper) {
        t.setAnims(situation, lower, upper);
    };
}

// Statics of one source file are initialised from top to bottom, so this scope has to stay above
// the commands.
ConsoleObjectScope s_templateScope("ObjectTemplate", c_fullAccess);

// ---- kit parts ----
auto s_boneName = kitPartProperty("boneName", [](KitPartTemplate& t) { return t.getBoneName(); },
    [](KitPartTemplate& t, const std::string& name) { t.setBoneName(name); });
auto s_copyLinksCount =
    kitPartProperty("copyLinksCount", &KitPartTemplate::getCopyCount, &KitPartTemplate::setCopyCount);
auto s_setTeamGeometry = kitPartCommand("setTeamGeometry", &KitPartTemplate::setTeamGeometry);

// ---- active kit parts ----
auto s_setActiveAcceleration =
    active("setActiveAcceleration", [](ActiveKitPartTemplate& t, const Vec3& a) { t.m_activeAcceleration = a; });
auto s_setPassiveAcceleration =
    active("setPassiveAcceleration", [](ActiveKitPartTemplate& t, const Vec3& a) { t.m_passiveAcceleration = a; });
// Flags accumulate over repeated calls: adding 2 and then 4 gives mask 6, and updateActive then
// wants both. Scripts use the command's exact string, so a changed spelling breaks them.
auto s_addToPossitiveMask = active("addToPossitiveMask", [](ActiveKitPartTemplate& t, world::AsmFlags flag) {
    t.m_positiveMask |= uint32_t(flag);
});
// Also accumulates, but here a single matching flag is enough to stop the part from being ready.
auto s_addToNegativeMask = active("addToNegativeMask", [](ActiveKitPartTemplate& t, world::AsmFlags flag) {
    t.m_negativeMask |= uint32_t(flag);
});
auto s_setTrigger =
    active("setTrigger", [](ActiveKitPartTemplate& t, world::PlayerInputIndex input) { t.m_trigger = input.value; });
// The part's constructor reads this input to choose its first state. Left unset, a part starts
// idle; with an input it starts off and waits for the switch.
auto s_setActivater = active("setActivater", [](ActiveKitPartTemplate& t, world::PlayerInputIndex input) {
    t.m_activater = input.value;
});
auto s_setInAirFallbackAnimOverride = active("setInAirFallbackAnimOverride", fallback(world::KPSInAir));
auto s_setDefaultFallbackAnimOverride = active("setDefaultFallbackAnimOverride", fallback(world::KPSDefault));
auto s_setCrouchingFallbackAnimOverride = active("setCrouchingFallbackAnimOverride", fallback(world::KPSCrouching));
auto s_setLyingFallbackAnimOverride = active("setLyingFallbackAnimOverride", fallback(world::KPSLying));
auto s_setDefaultAnims = active("setDefaultAnims", anims(world::KPSDefault));
auto s_setInAirAnims = active("setInAirAnims", anims(world::KPSInAir));
auto s_setCrouchingAnims = active("setCrouchingAnims", anims(world::KPSCrouching));
auto s_setLyingAnims = active("setLyingAnims", anims(world::KPSLying));
// A script value of 0.5 is kept as about 0.0167 and added once per thrust, not once per tick.
// Without cooling, about 60 thrusts bring the heat to the limit of 1.0.
auto s_activeHeatIncrement = activeProperty("activeHeatIncrement", &ActiveKitPartTemplate::getActiveHeatIncrement,
                                            &ActiveKitPartTemplate::setActiveHeatIncrement);
// Added in each update in which the part is ready but does not thrust. Cooling is subtracted in
// the same update, so equal values cancel out.
auto s_passiveHeatIncrement = activeProperty("passiveHeatIncrement", &ActiveKitPartTemplate::getPassiveHeatIncrement,
                                             &ActiveKitPartTemplate::setPassiveHeatIncrement);
auto s_coolingFactor =
    activeProperty("coolingFactor", &ActiveKitPartTemplate::getCoolingFactor, &ActiveKitPartTemplate::setCoolingFactor);
auto s_damping = activeField("damping", &ActiveKitPartTemplate::m_damping);
auto s_burstTime = activeField("burstTime", &ActiveKitPartTemplate::m_burstTime);
// Kept as a period: 4 per second becomes 0.25 seconds. The default period of 0 lets a held trigger
// thrust in every update.
auto s_burstFrequency = activeProperty("burstFrequency", &ActiveKitPartTemplate::getBurstFrequency,
                                       &ActiveKitPartTemplate::setBurstFrequency);
auto s_overrideAirMovementInhibitations =
    activeField("overrideAirMovementInhibitations", &ActiveKitPartTemplate::m_overrideAirMovementInhibitations);
// Typed in seconds and kept in ticks: 0.5 becomes 15.
auto s_activeEffectPersistance =
    activeProperty("activeEffectPersistance", &ActiveKitPartTemplate::getActiveEffectPersistance,
                   &ActiveKitPartTemplate::setActiveEffectPersistance);
// Only the name is stored. ActiveKitPart::init looks it up, so a change reaches only parts
// initialised afterwards.
auto s_defaultEffectTemplate = activeField("defaultEffectTemplate", &ActiveKitPartTemplate::m_defaultEffectTemplate);

// ---- obstacles ----
auto s_damage = obstacleField("damage", &ObstacleTemplate::m_damage);

} // namespace kitPartCommandsLocal
} // namespace

} // namespace tovi::kov2
