// Every binding of the module lives in this one file: their construction
// order is the order in which the module registers them. A group command is
// available only while a current group exists, a template command only while
// a spawn point template is the active one.
#include "TWSpawnSystem/SpawnConsole.h"

#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "Engine/World/WorldLookup.h"
#include "TWSpawnSystem/TWSpawnPoint.h"
#include "TWSpawnSystem/TWSpawnPointManager.h"

namespace tovi::kov2 {

// The list is built on the first call, so the bindings below can add themselves during static
// initialisation without depending on the order in which source files are initialised.
ConsoleMethodList& spawnConsoleMethods()
{
    static ConsoleMethodList list;
    return list;
}

namespace {

using world::SpawnGroup;
using world::TWSpawnPointManager;
using world::TWSpawnPointTemplate;

ConsoleMethodList& methods() { return spawnConsoleMethods(); }

TWSpawnPointManager* manager() { return world::getSpawnPointManager(); }

// Looked up anew on each call, so a command follows the group that is current when it runs; null
// when there is no manager or no current group.
SpawnGroup* currentGroup()
{
    TWSpawnPointManager* m = manager();
    return m != nullptr ? m->getCurrentGroup() : nullptr;
}

// Binds a plain field for reading and writing. The function currentGroup itself is handed over,
// not its result, because no group need exist when the bindings are made.
template <class T>
auto groupField(const char* name, T SpawnGroup::*member)
{
    return consoleInstanceVariable(methods(), name, &currentGroup, member);
}

// Bindings from here to the next scope belong to this console object. Initialisation runs from top
// to bottom, so moving a binding past a scope line changes the object it is registered under.
ConsoleObjectScope s_managerScope("SpawnPointManager", c_fullAccess);
// The id is signed in the manager and unsigned on the console, so an id of -1 reads as 4294967295.
// Writing goes through getOrCreateGroup, the same call a spawn point makes in init.
auto s_group = consoleInstanceProperty(
    methods(), "group", &manager, [](TWSpawnPointManager& m) { return static_cast<uint32_t>(m.getCurrentGroupId()); },
    [](TWSpawnPointManager& m, uint32_t number) { m.getOrCreateGroup(static_cast<int32_t>(number)); });
auto s_groupTeam = consoleInstanceProperty(
    methods(), "groupTeam", &currentGroup, [](SpawnGroup& g) { return g.team; },
    [](SpawnGroup& g, int32_t team) {
        // A refused change is silent: the old team stays and no message is given. Scripts must
        // have groupEnableToChangeTeam on before they write the team.
        if (g.enableToChangeTeam)
            g.team = team;
    });
auto s_groupPos = consoleInstanceProperty(
    methods(), "groupPos", &currentGroup, [](SpawnGroup& g) { return g.getPosition(); },
    [](SpawnGroup& g, const Vec3& position) { g.position = position; });
auto s_groupIcon = groupField("groupIcon", &SpawnGroup::icon);
// The two directions use different sources: writing sets the active flag, while reading asks
// isUsable(false), so the value read need not be the one last written.
auto s_groupActive = consoleInstanceProperty(
    methods(), "groupActive", &currentGroup, [](SpawnGroup& g) { return g.isUsable(false); },
    [](SpawnGroup& g, bool active) { g.active = active; });
auto s_groupEnableToChangeTeam = groupField("groupEnableToChangeTeam", &SpawnGroup::enableToChangeTeam);
auto s_onlyForAI = groupField("onlyForAI", &SpawnGroup::onlyForAI);
auto s_onlyForHuman = groupField("onlyForHuman", &SpawnGroup::onlyForHuman);
// This command and the ones after it in this scope resolve the manager, so they work without a
// current group.
auto s_showDummy = consoleInstanceCommand(methods(), "showDummy", &manager, &TWSpawnPointManager::showDummy);
auto s_createLines = consoleInstanceCommand(methods(), "createLines", &manager, &TWSpawnPointManager::createLines);
auto s_listSpawnPoints =
    consoleInstanceCommand(methods(), "listSpawnPoints", &manager, &TWSpawnPointManager::listSpawnPoints);
auto s_listControlPoints =
    consoleInstanceCommand(methods(), "listControlPoints", &manager, &TWSpawnPointManager::listControlPoints);
auto s_listObjectSpawners =
    consoleInstanceCommand(methods(), "listObjectSpawners", &manager, &TWSpawnPointManager::listObjectSpawners);

// ---- ObjectTemplate, while a spawn point template is active ----

TWSpawnPointTemplate* activeSpawnTemplate()
{
    // Null when no template is active or the active one is of another type, which keeps the spawn
    // commands off foreign templates.
    return dynamic_cast<TWSpawnPointTemplate*>(world::getActiveTemplate(TWSpawnPointTemplate::c_classId));
}

// The member pointer is captured by value because the lambda outlives this call. The value is
// stored without a range check.
template <class V>
auto setter(const char* name, V TWSpawnPointTemplate::*member)
{
    return consoleInstanceCommand(methods(), name, &activeSpawnTemplate,
                                  [member](TWSpawnPointTemplate& t, const V& value) { t.*member = value; });
}

template <class V>
auto getter(const char* name, V TWSpawnPointTemplate::*member)
{
    return consoleInstanceCommand(methods(), name, &activeSpawnTemplate,
                                  [member](TWSpawnPointTemplate& t) { return t.*member; });
}

ConsoleObjectScope s_templateScope("ObjectTemplate", c_fullAccess);
auto s_setSpawnRotation = setter("setSpawnRotation", &TWSpawnPointTemplate::m_spawnRotation);
auto s_setSpawnPositionOffset = setter("setSpawnPositionOffset", &TWSpawnPointTemplate::m_spawnPositionOffset);
auto s_setSpawnPreventionDelay = setter("setSpawnPreventionDelay", &TWSpawnPointTemplate::m_spawnPreventionDelay);
auto s_setSpawnId = setter("setSpawnId", &TWSpawnPointTemplate::m_spawnId);
// Any number is accepted here; createObject reports -1 and numbers from 128 up when an object is
// made.
auto s_setGroup = setter("setGroup", &TWSpawnPointTemplate::m_group);
auto s_getSpawnId = getter("getSpawnId", &TWSpawnPointTemplate::m_spawnId);
auto s_getGroup = getter("getGroup", &TWSpawnPointTemplate::m_group);
auto s_setSpawnAsParaTroper = setter("setSpawnAsParaTroper", &TWSpawnPointTemplate::m_spawnAsParaTroper);
auto s_setAIEnterOnSpawn = setter("setAIEnterOnSpawn", &TWSpawnPointTemplate::m_aiEnterOnSpawn);
auto s_setEnterOnSpawn = setter("setEnterOnSpawn", &TWSpawnPointTemplate::m_enterOnSpawn);
// Setting -1, the default, switches off the height test in canSpawn.
auto s_setMinSpawnHeight = setter("setMinSpawnHeight", &TWSpawnPointTemplate::m_minSpawnHeight);

} // namespace

} // namespace tovi::kov2
