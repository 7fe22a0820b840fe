// The objective templates' "ObjectTemplate" properties and the console
// object "objectiveManager", each list in registration order.
#include "Engine/Core/ConsoleBinding.h"
#include "WorldObjTemplTW/GameObjectConsole.h"
#include "WorldObjTemplTW/TemplateBindings.h"
#include "WorldObjTemplTW/Objective.h"

namespace tovi::kov2 {

// A static inside the function is built on the first call, so registrations that run during static
// initialization, here or in another source file, find a constructed list whatever order the files
// initialize in.
ConsoleMethodList& objectiveTemplateCommands()
{
    static ConsoleMethodList list;
    return list;
}

ConsoleMethodList& objectiveManagerCommands()
{
    static ConsoleMethodList list;
    return list;
}

namespace {
namespace objectiveCommandsLocal {

using world::ANDCompositeObjectiveTemplate;
using world::DestroyTargetObjectiveTemplate;
using world::ObjectiveManager;
using world::ObjectiveTemplate;
using world::TimerCompositeObjectiveTemplate;

ConsoleMethodList& templates() { return objectiveTemplateCommands(); }

// Being constexpr, both binders are ready before the initializers below run, and they take the
// list as a function, not as an object that might not exist yet.
constexpr TemplateMemberField<objectiveTemplateCommands> field{};
constexpr TemplateCommand<ANDCompositeObjectiveTemplate, objectiveTemplateCommands> compositeCommand{};

// Initializers in one file run top to bottom, so moving an entry changes the list's order.
ConsoleObjectScope s_templateScope("ObjectTemplate", c_fullAccess);
// These three bind to members of the shared base, so one entry each serves every kind of
// objective.
auto s_objectiveDelay = field("objectiveDelay", &ObjectiveTemplate::m_objectiveDelay);
auto s_team = field("team", &ObjectiveTemplate::m_team);
auto s_objectiveName = field("objectiveName", &ObjectiveTemplate::m_objectiveName);
// Needs no template: the timed objectives' texts are program-wide.
auto s_setObjectiveCompletetionString1 =
    consoleCommand(templates(), "setObjectiveCompletetionString1", [](const std::string& text, int team) {
        // The text comes first and the team second, the reverse of setRootObjectSpawner.
        TimerCompositeObjectiveTemplate::setCompletionText(text, team);
    });
// Unscaled seconds: 600 with a tickets setting of 150 runs for 900.
auto s_timeLimit = field("timeLimit", &TimerCompositeObjectiveTemplate::m_timeLimit);
auto s_targetName = field("targetName", &DestroyTargetObjectiveTemplate::m_targetName);
// Each call appends one spawner, and a repeated name is listed twice.
auto s_addObjectiveSpawnerToComposite =
    compositeCommand("addObjectiveSpawnerToComposite", &ANDCompositeObjectiveTemplate::addObjectiveSpawnerToComposite);

// ---- objectiveManager: while level loading has made one ----

ObjectiveManager* manager() { return world::objectiveManager; }

ConsoleMethodList& managers() { return objectiveManagerCommands(); }

ConsoleObjectScope s_managerScope("objectiveManager", c_fullAccess);
// The bindings get the function manager, not its result, because no manager exists yet when they
// are registered. A name registered twice is kept once.
auto s_registerObjectSpawner =
    consoleInstanceCommand(managers(), "registerObjectSpawner", &manager, &ObjectiveManager::registerObjectSpawner);
// The first root of a team stays: emplace ignores a second call for the same team.
auto s_setRootObjectSpawner =
    consoleInstanceCommand(managers(), "setRootObjectSpawner", &manager, &ObjectiveManager::setRootObjectSpawner);
// Unlike the root, a later call replaces the earlier value; 0 means none was set.
auto s_setDefender = consoleInstanceCommand(managers(), "setDefender", &manager, &ObjectiveManager::setDefender);
auto s_attackerLoseTicketsOnDeath = consoleInstanceVariable(managers(), "attackerLoseTicketsOnDeath", &manager,
                                                            &ObjectiveManager::m_attackerLoseTicketsOnDeath);
auto s_defenderLoseTicketsOnDeath = consoleInstanceVariable(managers(), "defenderLoseTicketsOnDeath", &manager,
                                                            &ObjectiveManager::m_defenderLoseTicketsOnDeath);

} // namespace objectiveCommandsLocal
} // namespace

} // namespace tovi::kov2
