// The object spawner template's "ObjectTemplate" properties and the
// spawner's "Object" commands, each list in registration order.
#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/World/WorldManagers.h"
#include "WorldObjTemplTW/GameObjectConsole.h"
#include "WorldObjTemplTW/TemplateBindings.h"
#include "WorldObjTemplTW/ObjectSpawner.h"

namespace tovi::kov2 {

ConsoleMethodList& objectSpawnerTemplateCommands()
{
    // A function-local static is built on the first call. The registrations below run during
    // static initialisation, where the order between source files is not fixed, so the list exists
    // whichever of them asks first.
    static ConsoleMethodList list;
    return list;
}

ConsoleMethodList& objectSpawnerCommands()
{
    static ConsoleMethodList list;
    return list;
}

namespace {
namespace objectSpawnerCommandsLocal {

using world::ObjectSpawner;
using world::ObjectSpawnerTemplate;

// ---- ObjectTemplate: the active template when it is an object spawner's ----

constexpr TemplateField<ObjectSpawnerTemplate, objectSpawnerTemplateCommands> field{};
constexpr TemplateCommand<ObjectSpawnerTemplate, objectSpawnerTemplateCommands> command{};
constexpr TemplateProperty<ObjectSpawnerTemplate, objectSpawnerTemplateCommands> property{};

// Variables in one source file are initialised from top to bottom, so this scope exists before the
// entries below it, and the "Object" scope follows after them. Moving an entry changes the
// registration order.
ConsoleObjectScope s_templateScope("ObjectTemplate", c_fullAccess);
auto s_setObjectTemplate = command("setObjectTemplate", &ObjectSpawnerTemplate::setObjectTemplate);
auto s_setSpawnDelay = command("setSpawnDelay", &ObjectSpawnerTemplate::setSpawnDelay);
// A second name for the same setter. A value of 20 sets both minimum and maximum, so the delay is
// 20 with any number of players.
auto s_spawnDelay = command("spawnDelay", &ObjectSpawnerTemplate::setSpawnDelay);
auto s_spawnDelayAtStart = field("spawnDelayAtStart", &ObjectSpawnerTemplate::m_spawnDelayAtStart);
auto s_timeToLive = field("timeToLive", &ObjectSpawnerTemplate::m_timeToLive);
auto s_distance = field("distance", &ObjectSpawnerTemplate::m_distance);
auto s_team = field("team", &ObjectSpawnerTemplate::m_team);
// Reading and writing are not symmetric: a read lists the names of all teams, while a write offers
// a name for team 0, which is ignored if that team already has one.
auto s_objectTemplate = property(
    "objectTemplate", [](ObjectSpawnerTemplate& t) { return t.objectTemplateNames(); },
    [](ObjectSpawnerTemplate& t, const std::string& name) { t.setObjectTemplate(0, name); });
auto s_nrOfObjectToSpawn = field("nrOfObjectToSpawn", &ObjectSpawnerTemplate::m_nrOfObjectToSpawn);
// A spawner takes its number of slots from this when it is built; later changes reach new spawners
// only.
auto s_maxNrOfObjectSpawned = field("maxNrOfObjectSpawned", &ObjectSpawnerTemplate::m_maxNrOfObjectSpawned);
auto s_radius = field("radius", &ObjectSpawnerTemplate::m_radius);
auto s_maxSpawnDelay = field("maxSpawnDelay", &ObjectSpawnerTemplate::m_maxSpawnDelay);
auto s_minSpawnDelay = field("minSpawnDelay", &ObjectSpawnerTemplate::m_minSpawnDelay);
auto s_useButtonRadius = field("useButtonRadius", &ObjectSpawnerTemplate::m_useButtonRadius);
auto s_effectOnSpawn = field("effectOnSpawn", &ObjectSpawnerTemplate::m_effectOnSpawn);
auto s_spawnOffset = field("spawnOffset", &ObjectSpawnerTemplate::m_spawnOffset);
auto s_damageWhenLost = field("damageWhenLost", &ObjectSpawnerTemplate::m_damageWhenLost);
auto s_holdObject = field("holdObject", &ObjectSpawnerTemplate::m_holdObject);
auto s_teamOnVehicle = field("teamOnVehicle", &ObjectSpawnerTemplate::m_teamOnVehicle);

// ---- Object: the active object when it is an object spawner ----

ObjectSpawner* activeSpawner()
{
    world::IObject* object = world::objectManager != nullptr ? world::objectManager->getActiveObject() : nullptr;
    // Other kinds of object are turned away here, and the caller gets null in place of a spawner.
    if (!world::hasTemplateClass(object, ObjectSpawnerTemplate::c_classId))
        return nullptr;
    return dynamic_cast<ObjectSpawner*>(object);
}

ConsoleMethodList& objects() { return objectSpawnerCommands(); }

ConsoleObjectScope s_objectScope("Object", c_fullAccess);
// This changes the current team, while "team" below reads and writes the restart team. After
// setTeam 2 during play, "team" can still read 1, and a reset brings team 1 back.
auto s_setTeam = consoleInstanceCommand(objects(), "setTeam", &activeSpawner, &ObjectSpawner::setSpawnerTeam);
auto s_objectTeam = consoleInstanceProperty(objects(), "team", &activeSpawner, &ObjectSpawner::getRestartTeam,
                                            &ObjectSpawner::setRestartTeam);
auto s_setActive = consoleInstanceCommand(objects(), "setActive", &activeSpawner, &ObjectSpawner::setActive);
auto s_setOSId = consoleInstanceCommand(objects(), "setOSId", &activeSpawner, &ObjectSpawner::setOSId);
auto s_getOSId = consoleInstanceCommand(objects(), "getOSId", &activeSpawner, &ObjectSpawner::getOSId);
// Changes this one spawner; the template's offset was copied when it was built.
auto s_objectSpawnOffset = consoleInstanceProperty(objects(), "spawnOffset", &activeSpawner,
                                                   &ObjectSpawner::getSpawnOffset, &ObjectSpawner::setSpawnOffset);

} // namespace objectSpawnerCommandsLocal
} // namespace

} // namespace tovi::kov2
