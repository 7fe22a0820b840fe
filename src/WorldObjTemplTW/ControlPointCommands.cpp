// The control point template's "ObjectTemplate" properties, in registration
// order. The animated bundle commands, registered earlier, reach control
// point templates too (they answer as animated bundles).
#include "Engine/Core/ConsoleBinding.h"
#include "WorldObjTemplTW/ControlPoint.h"
#include "WorldObjTemplTW/GameObjectConsole.h"
#include "WorldObjTemplTW/TemplateBindings.h"

namespace tovi::kov2 {

// The list is a local static, built on the first call. Commands registered while other statics are
// still being constructed therefore find it ready, whatever order the source files are initialised
// in.
ConsoleMethodList& controlPointTemplateCommands()
{
    static ConsoleMethodList list;
    return list;
}

namespace {
namespace controlPointCommandsLocal {

using world::ControlPointTemplate;

// Both helpers carry this list as a template argument, so what is declared through them below
// belongs to control point templates.
constexpr TemplateField<ControlPointTemplate, controlPointTemplateCommands> field{};
constexpr TemplateCommand<ControlPointTemplate, controlPointTemplateCommands> command{};

// Keep this first: statics of one source file are constructed from top to bottom, so the scope
// exists before the properties below register.
ConsoleObjectScope s_templateScope("ObjectTemplate", c_fullAccess);
auto s_radius = field("radius", &ControlPointTemplate::m_radius);
// The owner at the start and again after each reset; 0 makes the point neutral.
auto s_team = field("team", &ControlPointTemplate::m_team);
auto s_timeToGetControl = field("timeToGetControl", &ControlPointTemplate::m_timeToGetControl);
auto s_timeToLoseControl = field("timeToLoseControl", &ControlPointTemplate::m_timeToLoseControl);
auto s_disableIfEnemyInsideRadius =
    field("disableIfEnemyInsideRadius", &ControlPointTemplate::m_disableIfEnemyInsideRadius);
auto s_disableWhenLosingControl = field("disableWhenLosingControl", &ControlPointTemplate::m_disableWhenLosingControl);
auto s_loseControlWhenEnemyClose =
    field("loseControlWhenEnemyClose", &ControlPointTemplate::m_loseControlWhenEnemyClose);
auto s_loseControlWhenNotClose = field("loseControlWhenNotClose", &ControlPointTemplate::m_loseControlWhenNotClose);
auto s_spawnGroupId = field("spawnGroupId", &ControlPointTemplate::m_spawnGroupId);
auto s_secondSpawnGroupId = field("secondSpawnGroupId", &ControlPointTemplate::m_secondSpawnGroupId);
auto s_objectSpawnerId = field("objectSpawnerId", &ControlPointTemplate::m_objectSpawnerId);
auto s_areaValueTeam1 = field("areaValueTeam1", &ControlPointTemplate::m_areaValueTeam1);
auto s_areaValueTeam2 = field("areaValueTeam2", &ControlPointTemplate::m_areaValueTeam2);
// Writes both teams' values, so order matters: setAreaValue 30 followed by areaValueTeam2 10
// leaves 30 and 10, the reverse order 30 and 30.
auto s_setAreaValue = command("setAreaValue", &ControlPointTemplate::setAreaValue);
// A second name for the same setter.
auto s_areaValue = command("areaValue", &ControlPointTemplate::setAreaValue);
auto s_unableToChangeTeam = field("unableToChangeTeam", &ControlPointTemplate::m_unableToChangeTeam);
auto s_onlyTakeableByTeam = field("onlyTakeableByTeam", &ControlPointTemplate::m_onlyTakeableByTeam);
// 0 acts like 1, because the capture rules need at least one attacker anyway.
auto s_minNrToTakeControl = field("minNrToTakeControl", &ControlPointTemplate::m_minNrToTakeControl);
auto s_controlPointName = field("controlPointName", &ControlPointTemplate::m_controlPointName);
auto s_setTeamGeometry = command("setTeamGeometry", &ControlPointTemplate::setTeamGeometry);

} // namespace controlPointCommandsLocal
} // namespace

} // namespace tovi::kov2
