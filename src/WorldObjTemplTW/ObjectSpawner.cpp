/*
 * Keeps a team's vehicles or other objects coming from a fixed place in the level. The template
 * holds the settings; a spawner copies some when it is built and reads the rest through
 * spawnerTemplate(). On the server update() drives the cycle: it empties slots whose object is
 * gone, runs the delay for the first empty slot, spawns into it, and then holds the fresh object
 * in place if asked. Spawned objects are remembered by id and looked up at each use, so no pointer
 * to a removed object is kept. reset() puts this state back for a new round.
 */
#include "WorldObjTemplTW/ObjectSpawner.h"

#include <algorithm>
#include <iterator>

#include "Engine/Core/DebugMessage.h"
#include "Engine/World/IGame.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/World/IPlayerControlObject.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/IoFile/IStream.h"
#include "Engine/WorldObjTemplBase/TemplateLines.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "TWSpawnSystem/TWSpawnPointManager.h"
#include "WorldObjTemplTW/GameObjectServices.h"

namespace tovi::kov2::world {

namespace {

const char* const c_objectSpawnerSource = "WorldObjTemplTW\\ObjectSpawner";
// A held vehicle is let go once its engine moves faster than this.
constexpr float c_holdSpeed = 0.1f;
// The pre-game round state: a team set then is also the restart team.
constexpr int32_t c_preGameState = 3;

IPlayerControlObject* controlObjectOf(IObject* object)
{
    return static_cast<IPlayerControlObject*>(findPlayerControlObject(object));
}

// The first object of the engine class below the object, depth first.
IObject* findEngine(IObject* object)
{
    // The object itself is not tested, and a child is tested before its own subtree.
    for (IObject* child = object->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        if (hasTemplateClass(child, c_templateClassEngine))
            return child;
        if (IObject* found = findEngine(child))
            return found;
    }
    return nullptr;
}

} // namespace

// ---- ObjectSpawnerTemplate ----

IObjectTemplate* ObjectSpawnerTemplate::queryImplementation(uint32_t classId)
{
    if (classId == c_classId)
        return this;
    return SimpleObjectTemplate::queryImplementation(classId);
}

IObject* ObjectSpawnerTemplate::createObject() { return new ObjectSpawner(this); }

std::string ObjectSpawnerTemplate::objectTemplateNames() const
{
    std::string names;
    for (const auto& [team, name] : m_objectTemplates)
        names += name + "\n";
    return names;
}

bool ObjectSpawnerTemplate::save(IStream* stream)
{
    if (!SimpleObjectTemplate::save(stream))
        return false;
    std::string text;
    LineWriter line(text);
    for (const auto& [team, name] : m_objectTemplates)
        text += "ObjectTemplate.setObjectTemplate " + std::to_string(team) + " " + name + "\n";
    // The constants tested from here on repeat the member defaults in the class and have to change
    // with them. With a default moved to 40 and the test left at 30, a template set to 30 would be
    // saved without its line and come back as 40.
    if (m_minSpawnDelay != 30.0f)
        line.number("ObjectTemplate.minSpawnDelay", m_minSpawnDelay);
    if (m_maxSpawnDelay != 60.0f)
        line.number("ObjectTemplate.maxSpawnDelay", m_maxSpawnDelay);
    if (m_spawnDelayAtStart)
        line.flag("ObjectTemplate.spawnDelayAtStart");
    if (m_timeToLive != 30.0f)
        line.number("ObjectTemplate.TimeToLive", m_timeToLive);
    if (m_distance != 100.0f)
        line.number("ObjectTemplate.Distance", m_distance);
    if (m_nrOfObjectToSpawn != -1)
        line.number("ObjectTemplate.nrOfObjectToSpawn", m_nrOfObjectToSpawn);
    if (m_maxNrOfObjectSpawned != 1)
        line.number("ObjectTemplate.maxNrOfObjectSpawned", m_maxNrOfObjectSpawned);
    if (m_radius != 5.0f)
        line.number("ObjectTemplate.radius", m_radius);
    if (m_useButtonRadius != 0.0f)
        line.number("ObjectTemplate.useButtonRadius", m_useButtonRadius);
    if (m_spawnOffset.x != 0.0f || m_spawnOffset.y != 0.0f || m_spawnOffset.z != 0.0f)
        line.vector("ObjectTemplate.spawnOffset", m_spawnOffset);
    if (m_team != 0)
        line.number("ObjectTemplate.team", m_team);
    if (m_holdObject)
        line.flag("ObjectTemplate.holdObject");
    if (m_teamOnVehicle)
        line.flag("ObjectTemplate.teamOnVehicle");
    return writeBlock(stream, text);
}

// ---- ObjectSpawner ----

ObjectSpawner::ObjectSpawner(ObjectSpawnerTemplate* objectTemplate)
    : SimpleObject(objectTemplate),
      m_slots(objectTemplate->m_maxNrOfObjectSpawned, -1),
      m_active(objectTemplate->m_activeAtStart),
      m_team(static_cast<int32_t>(objectTemplate->m_team)),
      m_initialTeam(m_team),
      m_objectsToSpawn(objectTemplate->m_nrOfObjectToSpawn),
      m_spawnOffset(objectTemplate->m_spawnOffset),
      m_holding(objectTemplate->m_holdObject)
{
    // Clients never spawn: they keep no templates and no timer.
    if (!isGameServer())
        return;
    setFlags(OFInUpdateList | OFUpdate, OFVisible);
    resolveTemplates();
    // A timer of -1 means the spawn is due at once. An inactive spawner keeps the member's
    // default, which is also -1.
    if (m_active)
        m_spawnTimer = objectTemplate->m_spawnDelayAtStart ? currentSpawnDelay() : -1.0f;
    TWSpawnPointManager* manager = getSpawnPointManager();
    if (manager != nullptr && manager->isShowingDummies()) {
        DebugMessage(DTDebug, c_objectSpawnerSource, __LINE__) << "getShowDummy va true";
        setObjectGeometry(this, "vehicle_spawn");
        setFlags(OFVisible, 0);
    }
}

ObjectSpawner::~ObjectSpawner()
{
    // A spawner destroyed without leaving the world must not stay filed.
    if (TWSpawnPointManager* manager = getSpawnPointManager())
        manager->unregisterObjectSpawner(this);
}

void ObjectSpawner::resolveTemplates()
{
    // Names are looked up once, when the server's spawner is built, so a name added to the
    // template later does not reach spawners that already exist. A name the manager does not find
    // gets no entry, and spawn() then returns -1 for that team.
    m_templates.clear();
    if (objectTemplateManager == nullptr)
        return;
    for (const auto& [team, name] : spawnerTemplate()->m_objectTemplates)
        if (IObjectTemplate* found = objectTemplateManager->getTemplateByName(name))
            m_templates[team] = found;
    const std::string& effect = spawnerTemplate()->m_effectOnSpawn;
    m_effect = effect.empty() ? nullptr : objectTemplateManager->getTemplateByName(effect);
}

void ObjectSpawner::init()
{
    SimpleObject::init();
    if (objectManager != nullptr)
        objectManager->addObjectSpawner(this);
}

void ObjectSpawner::removeFromWorld()
{
    if (objectManager != nullptr)
        objectManager->removeObjectSpawner(this);
    if (TWSpawnPointManager* manager = getSpawnPointManager())
        manager->unregisterObjectSpawner(this);
    // The spawned objects are not removed with the spawner. Their nodes are woken and the last one
    // loses its spawner flag, as in releaseHeld(), because no later update will let a held vehicle
    // go.
    for (int32_t id : m_slots)
        if (IPhysicsNode* node = physicsNodeOf(objectWithId(id)))
            node->wakeUp();
    if (IObject* last = objectWithId(m_lastSpawnedId))
        if (IPlayerControlObject* position = controlObjectOf(last))
            position->setSpawnerFlag(false);
    SimpleObject::removeFromWorld();
}

bool ObjectSpawner::save(IStream* stream)
{
    if (!SimpleObject::save(stream))
        return false;
    std::string text;
    LineWriter line(text);
    if (m_osId != -1)
        line.number("Object.setOSId", m_osId);
    if (m_team != 0)
        line.number("Object.setTeam", m_team);
    const auto size = static_cast<uint32_t>(text.size());
    return text.empty() || stream->write(text.data(), size) == size;
}

void ObjectSpawner::setOSId(int32_t id)
{
    if (id > 0)
        if (TWSpawnPointManager* manager = getSpawnPointManager())
            manager->registerObjectSpawner(id, this);
    m_osId = id;
}

void ObjectSpawner::setSpawnerTeam(int32_t team)
{
    // In other game states a running countdown goes on and only its outcome changes: spawn() looks
    // up the team when the timer is done, so the next object is already the new team's.
    m_team = team;
    if (currentGameState() == c_preGameState) {
        m_spawnTimer = -1.0f;
        m_initialTeam = team;
    }
}

void ObjectSpawner::setRestartTeam(int32_t team)
{
    m_initialTeam = team;
    m_team = team;
}

void ObjectSpawner::setActive(bool active)
{
    m_active = active;
    // The mark for a spawn due at once survives the switch. A countdown that stands at 12 seconds
    // starts over with the full current delay, both on turning on and on turning off.
    if (m_spawnTimer != -1.0f)
        startTimer();
}

float ObjectSpawner::spawnDelay(float minimum, float maximum, int32_t players, int32_t maxPlayers)
{
    // No maximum counts as an empty server (the longest delay), not a division by zero.
    const float share = maxPlayers > 0 ? static_cast<float>(players) / static_cast<float>(maxPlayers) : 0.0f;
    // With 30 and 60 as limits, 16 of 64 players give a share of 0.25 and a delay of 30 + 30 x
    // 0.75 = 52.5. An empty server waits 60, a full one 30.
    return minimum + (maximum - minimum) * (1.0f - share);
}

float ObjectSpawner::currentSpawnDelay() const
{
    const ObjectSpawnerTemplate* t = spawnerTemplate();
    return spawnDelay(t->m_minSpawnDelay, t->m_maxSpawnDelay, currentPlayerCount(), currentMaxPlayers());
}

void ObjectSpawner::startTimer() { m_spawnTimer = currentSpawnDelay(); }

void ObjectSpawner::reset()
{
    const ObjectSpawnerTemplate* t = spawnerTemplate();
    // The world runs before the first round starts, so a spawner may have
    // made its object already; one still whole on the pad is the round's
    // first, else a second one would be made on top of it.
    IObject* kept = objectWithId(m_lastSpawnedId);
    if (kept != nullptr && (kept->isRemoved() || isObjectDestroyed(kept) || !onPad(kept)))
        kept = nullptr;
    m_lastSpawnedId = -1;
    m_active = t->m_activeAtStart;
    m_objectsToSpawn = t->m_nrOfObjectToSpawn;
    m_holding = t->m_holdObject;
    m_team = m_initialTeam;
    std::fill(m_slots.begin(), m_slots.end(), -1);
    m_spawnTimer = m_active && t->m_spawnDelayAtStart ? currentSpawnDelay() : -1.0f;
    // This has to come last, since keepSpawned() writes over the slot, last id, count and timer
    // set above. With nrOfObjectToSpawn at 3, the kept object counts as one made and 2 remain. A
    // maximum of 0 leaves no slots, and front() on an empty vector is undefined.
    if (kept != nullptr && !m_slots.empty())
        keepSpawned(static_cast<int32_t>(kept->getId()));
}

void ObjectSpawner::keepSpawned(int32_t id)
{
    m_slots.front() = id;
    m_lastSpawnedId = id;
    if (m_objectsToSpawn > 0)
        --m_objectsToSpawn;
    startTimer();
}

void ObjectSpawner::playSpawnEffect()
{
    if (m_effect != nullptr)
        if (IObject* effect = createGameObject(m_effect, getAbsolutePosition(), Vec3(0.0f, 0.0f, 0.0f)))
            effect->handleEvent(0, nullptr);
}

// ---- the spawn cycle ----

void ObjectSpawner::update(float dt)
{
    // A count of 0 means used up. The default of -1 stands for no limit, because spawn() and
    // keepSpawned() lower the count just while it is above 0.
    if (!isGameServer() || !m_active || m_objectsToSpawn == 0)
        return;
    // Slots are freed first so that a loss can be answered in the same update. Holding comes after
    // spawning, so a new vehicle is checked and pinned in the update that made it. At most one
    // slot is served per update.
    freeGoneSlots();
    auto slot = std::find(m_slots.begin(), m_slots.end(), -1);
    if (slot != m_slots.end())
        handleFreeSlot(*slot, dt);
    updateHolding();
    // A use that comes while the timer still runs is dropped here and has to be repeated.
    m_triggered = false;
}

void ObjectSpawner::freeGoneSlots()
{
    for (int32_t& id : m_slots) {
        if (id == -1)
            continue;
        // A wreck gives up its slot though it may still lie in the world, while a vehicle driven
        // away keeps its slot. With one slot, no replacement comes as long as the first vehicle is
        // whole.
        IObject* object = objectWithId(id);
        if (object == nullptr || isObjectDestroyed(object))
            id = -1;
    }
}

bool ObjectSpawner::onPad(IObject* object)
{
    return distanceBetween(object->getAbsolutePosition(), getAbsolutePosition()) <= spawnerTemplate()->m_radius;
}

void ObjectSpawner::handleFreeSlot(int32_t& slot, float dt)
{
    if (m_spawnTimer > 0.0f) {
        runTimer(dt);
        return;
    }
    IObject* last = objectWithId(m_lastSpawnedId);
    if (last != nullptr && isObjectDestroyed(last) && onPad(last))
        removeGameObject(last);
    if (spawnerTemplate()->m_useButtonRadius > 0.0f && !m_triggered)
        return;
    // If nothing was made, the slot stays -1 and the timer stays at or below 0, so the next update
    // tries again.
    int32_t id = spawn();
    if (id != -1)
        slot = id;
}

void ObjectSpawner::runTimer(float dt)
{
    // Only the last object can stop the clock. With two slots and a radius of 5, the delay for the
    // second vehicle stands still until the first is more than 5 away or destroyed. A wreck does
    // not stop it; handleFreeSlot() clears that before spawning.
    IObject* last = objectWithId(m_lastSpawnedId);
    if (last == nullptr)
        m_lastSpawnedId = -1;
    else if (!isObjectDestroyed(last) && onPad(last))
        return; // a live object on the pad holds the next one back
    m_spawnTimer -= dt;
}

int32_t ObjectSpawner::teamAtRoot()
{
    IObject* root = getRootParent(this);
    return root != nullptr ? root->getTeam() : getTeam();
}

int32_t ObjectSpawner::spawn()
{
    auto found = m_templates.find(m_team);
    if (found == m_templates.end())
        return -1;
    Mat4 placement = getAbsoluteMatrix();
    // The offset is added along the world axes and is not turned with the spawner; the object
    // takes its rotation from the spawner's matrix below.
    const Vec3 position = getAbsolutePosition() + m_spawnOffset;
    // On a server the clients are told of the new object, as of any other
    // the game creates there: otherwise no client would ever see it.
    IGameServer* server = getGameServer();
    // A server that lacks this interface makes nothing, and the call then fails before the count
    // or the timer changes.
    auto* objects = queryInterfaceAs<IServerObjects>(server);
    IObject* object = server == nullptr ? createGameObject(found->second, position, Vec3(0.0f, 0.0f, 0.0f))
                      : objects != nullptr
                          ? objects->createObjectOnAllClients(found->second, position, Vec3(0.0f, 0.0f, 0.0f))
                          : nullptr;
    if (object == nullptr)
        return -1;
    placement.setRow(3, position);
    object->setAbsoluteMatrix(placement);
    if (m_objectsToSpawn > 0)
        --m_objectsToSpawn;
    startTimer();
    prepareSpawned(object);
    m_holding = spawnerTemplate()->m_holdObject;
    m_lastSpawnedId = static_cast<int32_t>(object->getId());
    playSpawnEffect();
    return m_lastSpawnedId;
}

void ObjectSpawner::prepareSpawned(IObject* object)
{
    const ObjectSpawnerTemplate* t = spawnerTemplate();
    IPlayerControlObject* position = controlObjectOf(object);
    if (position == nullptr)
        return;
    position->setSpawnerId(static_cast<int32_t>(getId()));
    position->setAbandonTime(t->m_timeToLive);
    if (t->m_teamOnVehicle) {
        position->addOccupant(m_team);
        tellAiSide(object, m_team);
    }
    if (t->m_holdObject) {
        position->setSpawnerFlag(true);
        object->setTeam(static_cast<uint8_t>(teamAtRoot()));
    }
}

void ObjectSpawner::updateHolding()
{
    if (!m_holding)
        return;
    IObject* object = objectWithId(m_lastSpawnedId);
    if (object == nullptr)
        return;
    IObject* engine = findEngine(object);
    IPhysicsNode* engineNode = engine != nullptr ? physicsNodeOf(engine) : nullptr;
    // An object without an engine or an engine node counts as not at rest, so it is let go at the
    // first check. At a speed of 0.05 a vehicle stays held, at 0.1 it is released.
    const bool atRest = engineNode != nullptr && engineNode->getVelocity().length() < c_holdSpeed;
    if (isObjectDestroyed(object) || !atRest) {
        releaseHeld(object);
        return;
    }
    // Holding is renewed at each update. The team is read afresh as well, so a change of team at
    // the root reaches a vehicle that is still waiting.
    if (IPhysicsNode* node = physicsNodeOf(object))
        node->setVelocity(Vec3(0.0f, 0.0f, 0.0f));
    Mat4 placement = getAbsoluteMatrix();
    placement.setRow(3, getAbsolutePosition() + m_spawnOffset);
    object->setAbsoluteMatrix(placement);
    object->setTeam(static_cast<uint8_t>(teamAtRoot()));
}

void ObjectSpawner::releaseHeld(IObject* object)
{
    m_holding = false;
    if (IPhysicsNode* node = physicsNodeOf(object))
        node->wakeUp();
    if (IPlayerControlObject* position = controlObjectOf(object))
        position->setSpawnerFlag(false);
    object->setTeam(0);
}

void triggerObjectSpawnersNear(const Vec3& position)
{
    if (objectManager == nullptr)
        return;
    for (const auto& [id, object] : objectManager->getObjectSpawners()) {
        auto* spawner = dynamic_cast<ObjectSpawner*>(object);
        if (spawner != nullptr && spawner->getUseButtonRadius() > (spawner->getAbsolutePosition() - position).lengthSquared())
            spawner->trigger();
    }
}

bool triggerObjectSpawnerByIndex(int32_t index)
{
    if (objectManager == nullptr || index < 0)
        return false;
    const ObjectMap& spawners = objectManager->getObjectSpawners();
    // This test has to precede std::next(), as stepping an iterator past the end is undefined. The
    // index counts places in the map's order and is not an object id.
    if (size_t(index) >= spawners.size())
        return false;
    auto* spawner = dynamic_cast<ObjectSpawner*>(std::next(spawners.begin(), index)->second);
    if (spawner == nullptr)
        return false;
    spawner->trigger();
    return true;
}

} // namespace tovi::kov2::world
