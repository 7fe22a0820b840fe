/*
 * Carries a projectile through a flight: launch() arms it, a contact, the time-to-live message or
 * the proximity fuse ends it, and detonate() or rest() closes it. A projectile with a networkable
 * is reused: rest() takes it out of play and resets it until the next launch(), while one without
 * is removed from the world. Messages posted for one flight can arrive during a later one, so
 * launch() records due times and handleEvent() checks them before acting. m_inFlight guards
 * launching, detonating and resting, and m_done makes contacts, fuse and timeout ignore a flight
 * that is already over.
 */
#include "WorldObjTemplTW/Projectile.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Geom/IGeometryTemplate.h"
#include "Engine/Io/System.h"
#include "Engine/World/IArmor.h"
#include "Engine/World/IDecalManager.h"
#include "Engine/World/IGame.h"
#include "Engine/World/IMaterialManager.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/World/Networkable.h"
#include "Engine/World/ObjectHierarchy.h"
#include "Engine/World/ObjectLookup.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplBase/ObjectTemplateUtils.h"
#include "Engine/WorldObjTemplBase/TemplateLines.h"
#include "Engine/WorldObject/ObjectArmor.h"
#include "Engine/WorldObject/ObjectPools.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "TWGame/Game.h"
#include "TWGame/GameApplication.h"
#include "WorldObjTemplTW/ProjectileNetworkable.h"
#include "WorldObjTemplTW/TWSoldier.h"

namespace tovi::kov2::world {

// Shared by the class's operator new and delete; null until createProjectilePool() has run.
IMemoryPool* projectilePool = nullptr;

namespace {

const char* const c_projectileSource = "WorldObjTemplTW\\Projectile";

// The contact material of water; a terrain contact with it is a water contact.
constexpr int32_t c_waterContact = 1;
// What the proximity fuse takes for a target.
constexpr float c_fuseMaxMass = 100000.0f;
// Applies only while the projectile is out of water; slower objects do not set the fuse off there.
constexpr float c_fuseMinSpeed = 2.5f;
// With the projectile in water this minimum replaces the comparison with its own mass, and neither
// the upper mass limit nor the speed limit applies.
constexpr float c_fuseHeavyMass = 50000.0f;

// Null when there is no current game or it is of another type, so callers must test the result.
tw::Game* currentTwGame() { return dynamic_cast<tw::Game*>(getCurrentGame()); }

// Without an application the answer is false, and the local effects are then created as on a
// client.
bool onDedicatedServer()
{
    tw::IGameApplication* app = tw::getGameApplication();
    return app != nullptr && app->isDedicatedServer();
}

// Any object of the world by id, collidable or not; null once it is gone.
IObject* projectileObjectWithId(uint32_t id)
{
    if (objectManager == nullptr)
        return nullptr;
    ObjectMap& all = objectManager->getAllObjects();
    auto found = all.find(id);
    return found != all.end() ? found->second : nullptr;
}

} // namespace

// A repeated call keeps the existing pool, so memory already handed out still goes back to the
// pool it came from.
void createProjectilePool()
{
    if (projectilePool == nullptr)
        projectilePool = createMemoryPool(uint32_t(sizeof(Projectile)),
                                          uint32_t(sizeof(Projectile)) * Projectile::c_poolBlockElements, 0,
                                          c_classIdMemoryPoolStandard);
}

// ---- The template ----

ProjectileTemplate::ProjectileTemplate()
{
    setFeature(SOFHasPointPhysics, true);
    setFlags(OTFCreateNotInGrid | OTFPreCacheObject, 0);
}

IObjectTemplate* ProjectileTemplate::queryImplementation(uint32_t classId)
{
    if (classId == c_classId)
        return this;
    return BundleTemplate::queryImplementation(classId);
}

// The class's operator new is noexcept, so a null from the pool skips the constructor and null is
// returned here. Callers must expect that.
IObject* ProjectileTemplate::createObject() { return new Projectile(this); }

void ProjectileTemplate::setGeometry(const std::string& name)
{
    BundleTemplate::setGeometry(name);
    // Loads the geometry's template ahead of the first projectile.
    if (geom::geometryTemplateManager != nullptr && !name.empty())
        geom::geometryTemplateManager->getTemplate(name);
}

// Turns the effect names into templates; each Projectile constructor calls it. Only a found start
// effect counts as resolved, so an effect template that is defined later is still picked up by the
// next projectile built.
void ProjectileTemplate::resolveEffects()
{
    if (m_effectsResolved || objectTemplateManager == nullptr)
        return;
    if (!m_startEffectTemplate.empty())
        m_startEffect = objectTemplateManager->getTemplateByName(m_startEffectTemplate);
    if (!m_endEffectTemplate.empty())
        m_endEffect = objectTemplateManager->getTemplateByName(m_endEffectTemplate);
    m_effectsResolved = m_startEffect != nullptr;
}

// timeToLive, material and material2 are written whatever their value. The other lines appear only
// when the value differs from the one tested here, so a gravityModifier of 1.0 leaves no line. An
// explodeNearEnemyDistance of 0 is written, although the fuse needs more than 0 to run.
bool ProjectileTemplate::save(IStream* stream)
{
    if (!BundleTemplate::save(stream))
        return false;
    std::string text;
    LineWriter line(text);
    line.value("ObjectTemplate.timeToLive", m_timeToLive);
    if (!m_endEffectTemplate.empty())
        line.text("ObjectTemplate.endEffectTemplate", m_endEffectTemplate);
    if (m_gravityModifier != 1.0f)
        line.number("ObjectTemplate.gravityModifier", m_gravityModifier);
    if (m_damageType != 0)
        line.number("ObjectTemplate.damageType", m_damageType);
    line.number("ObjectTemplate.material", m_material);
    line.number("ObjectTemplate.material2", m_material2);
    if (m_radius != 10.0f)
        line.number("ObjectTemplate.radius", int32_t(m_radius));
    if (m_invisible)
        line.flag("ObjectTemplate.invisible");
    if (m_stopAtEndEffect)
        line.flag("ObjectTemplate.stopAtEndEffect");
    if (!m_dieAfterColl)
        line.boolean("ObjectTemplate.dieAfterColl", false);
    if (m_hasOnTimeEffect)
        line.flag("ObjectTemplate.hasOnTimeEffect");
    if (m_hasCollisionEffect)
        line.flag("ObjectTemplate.hasCollisionEffect");
    if (!m_detonateOnWaterCollision)
        line.boolean("ObjectTemplate.detonateOnWaterCollision", false);
    if (m_explodeNearEnemyDistance >= 0.0f)
        line.number("ObjectTemplate.explodeNearEnemyDistance", m_explodeNearEnemyDistance);
    return writeBlock(stream, text);
}

// ---- The object ----

void* Projectile::operator new(size_t size) noexcept { return allocatePoolMemory(projectilePool, size); }

void Projectile::operator delete(void* memory) { freePoolMemory(projectilePool, memory); }

// The object starts marked as removed and outside the grid; launch() is what clears the mark.
Projectile::Projectile(ProjectileTemplate* objectTemplate) : Bundle(objectTemplate)
{
    setFlags(OFRemoved, OFInGrid);
    objectTemplate->resolveEffects();
    if (IPhysicsNode* node = physicsNodeOf(this))
        node->setGravityModifier(objectTemplate->m_gravityModifier);
}

// Having a networkable is also what decides between reuse and removal in rest(), and whether
// detonate() delays the rest.
bool Projectile::isReplicated() { return networkableOf(this) != nullptr; }

void Projectile::init()
{
    Bundle::init();
    // Pooled projectiles wait at rest until a fire arm launches them.
    if (isReplicated())
        m_done = true;
}

void Projectile::createNetworkable()
{
    // The qualifier is needed: inside this member the plain name would find the member itself and
    // hide the free function.
    if (!world::createNetworkable(this, ProjectileNetworkable::c_classId))
        DebugMessage(DTDebug, c_projectileSource, __LINE__) << "Failed to create ProjectileNetworkable";
}

// A negative due means nothing is pending. The comparison filters out messages of earlier flights:
// if a flight posted a timeout for clock 102 but ended early, and the next flight set its due time
// to 105, the old message arrives at 102, 102 >= 105 fails, and it is ignored.
bool Projectile::isDue(float due)
{
    return objectManager != nullptr && due >= 0.0f && objectManager->getMessageClock() >= due;
}

// Starts a new flight and clears what the last one left; it does nothing while a flight is still
// running, so a reused projectile must have gone through rest() first. The owner is cleared here
// too, so it has to be set after this call for explode() to credit it.
void Projectile::launch()
{
    if (m_inFlight)
        return;
    ProjectileTemplate* t = projectileTemplate();
    m_inFlight = true;
    m_launchWallTime = float(io::getTime());
    // The fuse primer, getTimeLeft() and the team kill window all count from this game time; the
    // timeout runs on the manager's message clock instead.
    m_launchGameTime = float(gameTime());
    m_ownerPlayer.reset();
    m_startEffectId = -1;
    m_done = false;
    // Also disarms a delayed rest still on its way from the previous flight, since handleEvent()
    // requires m_detonated for it.
    m_detonated = false;
    m_stuck = false;
    m_stuckToId = 0;
    m_restDue = -1.0f;
    if (t->m_invisible)
        setFlags(0, OFVisible | OFInGrid);
    else
        setFlags(OFInGrid, 0);
    setFlags(0, OFRemoved);
    if (m_soundObject)
        m_soundObject->start();
    attachStartEffect();
    // Read once, so that the recorded due time and the message's delay come from the same number.
    float timeToLive = t->m_timeToLive.getValue();
    // Stays -1 without an object manager, and the flight then has no timeout.
    m_timeToLiveDue = -1.0f;
    if (objectManager != nullptr) {
        // The same sum the manager forms, so the event's own due time matches.
        m_timeToLiveDue = objectManager->getMessageClock() + timeToLive;
        objectManager->postMessage(this, c_eventTimeToLive, timeToLive);
    }
    // The tracer's stretch needs the drawn geometry's scale component, which
    // a server has not: tracers fly unstretched.
    if (t->m_explodeNearEnemyDistance > 0.0f)
        setFlags(OFInUpdateList, 0);
    ++m_launchCount;
    if (t->m_addToProjectileList && objectManager != nullptr)
        objectManager->addProjectile(this);
}

void Projectile::attachStartEffect()
{
    ProjectileTemplate* t = projectileTemplate();
    if (onDedicatedServer() || t->m_startEffectTemplate.empty())
        return;
    IObjectTemplate* effectTemplate = t->getStartEffect();
    IObject* effect = effectTemplate != nullptr ? effectTemplate->createObject() : nullptr;
    if (effect == nullptr) {
        DebugMessage(DTAssert, c_projectileSource, __LINE__, "startEffect") << "Child must be a player object!";
        return;
    }
    // Kept as an id and not as a pointer, because the effect may be gone before the projectile is;
    // removeStartEffect() looks it up again.
    m_startEffectId = int32_t(effect->getId());
    // Attached before init(), so the effect already has its parent when it is initialised.
    addChild(effect);
    effect->init();
    effect->handleEvent(0, nullptr);
}

void Projectile::removeStartEffect()
{
    if (m_startEffectId < 0)
        return;
    if (IObject* effect = projectileObjectWithId(uint32_t(m_startEffectId)))
        effect->removeFromWorld();
    m_startEffectId = -1;
}

// detonate(), rest() and removeFromWorld() all call this, so one flight can ask for the removal
// more than once.
void Projectile::leaveProjectileList()
{
    if (objectManager != nullptr)
        objectManager->removeProjectile(this);
}

// Does nothing unless the projectile is in flight, has a networkable and is not yet announced.
// m_announced takes the server's answer, so a refused announcement can be tried again by a later
// call.
void Projectile::announceToClients()
{
    auto* objects = queryInterfaceAs<IServerObjects>(getGameServer());
    if (objects != nullptr && isReplicated() && m_inFlight && !m_announced)
        m_announced = objects->announceObject(this);
}

void Projectile::withdrawFromClients()
{
    if (!m_announced)
        return;
    // Cleared before the server is called, so the withdrawal is requested once even though both
    // rest() and removeFromWorld() may come here.
    m_announced = false;
    if (auto* objects = queryInterfaceAs<IServerObjects>(getGameServer()))
        objects->withdrawObject(this);
}

void Projectile::dropFromPlacedList()
{
    tw::Game* game = currentTwGame();
    if (game == nullptr)
        return;
    if (projectileTemplate()->m_damageType == 3)
        game->removeProjectile(this);
    // A camera at rest in its weapon's pool is no camera to look through.
    if (isPlacedCamera())
        game->removeCamera(this);
}

// ---- Ticks ----

void Projectile::updateInGroup(float dt, uint32_t updateFlags)
{
    Bundle::updateInGroup(dt, updateFlags);
    // Replayed ticks still update the bundle above but must not set off the fuse a second time.
    if ((updateFlags & TWSoldier::c_updateFlagReplay) != 0 || m_done)
        return;
    ProjectileTemplate* t = projectileTemplate();
    // The fuse sleeps until the primer time has passed: with a primer of 0.5 and a launch at 20.0
    // it is first tested after 20.5.
    if (t->m_explodeNearEnemyDistance <= 0.0f || !(float(gameTime()) - m_launchGameTime > t->m_proximityFusePrimer))
        return;
    if (findFuseTarget() != nullptr)
        detonate();
}

// Returns the first object that fits, in the order the manager lists them, which need not be the
// nearest. Only root objects with armor of their own are considered, and soldiers never trigger
// the fuse.
IObject* Projectile::findFuseTarget()
{
    IPhysicsNode* own = physicsNodeOf(this);
    if (objectManager == nullptr || own == nullptr)
        return nullptr;
    float r = projectileTemplate()->m_explodeNearEnemyDistance;
    const Vec3 position = getAbsolutePosition();
    ObjectList found;
    ObjectFlagFilter roots(OFIsRoot);
    objectManager->getObjectsInSphere(position, r, found, &roots);
    for (IObject* object : found) {
        if (object == this || ownArmorOf(object) == nullptr || hasTemplateClass(object, TWSoldierTemplate::c_classId))
            continue;
        IPhysicsNode* node = physicsNodeOf(object);
        if (node == nullptr) {
            // Reported once per projectile object; launch() does not reset the flag, so later
            // flights stay silent as well.
            if (!m_reportedMissingNode)
                DebugMessage(DTError, c_projectileSource, __LINE__) << "No physicsNodeComp!";
            m_reportedMissingNode = true;
            continue;
        }
        const Vec3 target = object->getAbsolutePosition();
        float mass = node->getMass();
        bool fires;
        // Out of water a target must be heavier than the projectile, no heavier than 100000,
        // within r and moving at 2.5 or more. In water only mass and height difference count, and
        // the sphere search alone limits the horizontal distance. For a light projectile, a target
        // of mass 30000 within r and moving at 3 fires the fuse in air, at 2 it does not, and in
        // water it never does because it is below 50000.
        if (own->getDepthInWater() == 0.0f)
            fires = mass > own->getMass() && mass <= c_fuseMaxMass && target.distance(position) <= r &&
                    node->getVelocity().length() >= c_fuseMinSpeed;
        else
            fires = mass >= c_fuseHeavyMass && std::fabs(target.y - position.y) <= r;
        if (fires)
            return object;
    }
    return nullptr;
}

// ---- Contacts and events ----

namespace {

// The length a mark's normal is given: it sets the decal's size.
constexpr float c_decalSize = 0.5f;
// Lifts a mark off the surface so that it does not fight it for depth.
constexpr float c_decalLift = 0.02f;

// Marks the hit: on the hit object's decal set, in its frame, or for the
// ground (no object) on the manager's world set. Objects without a set
// (their template has no decal emitter) take no mark.
void leaveDecal(const Vec3& contact, IObject* other, const Vec3* velocity, const Vec3& hitNormal, int32_t tag)
{
    if (decalManager == nullptr)
        return;
    Vec3 normal = hitNormal;
    const float length = normal.length();
    // Rejects a zero or non-finite normal before the division below, which would spread the bad
    // values into the decal.
    if (!std::isfinite(length) || length < 1e-6f)
        return;
    normal = normal * (1.0f / length);
    // The mark faces where the shot came from, whichever way the contact's normal points.
    if (velocity != nullptr && dot(*velocity, normal) > 0.0f)
        normal = normal * -1.0f;
    Vec3 position = contact + normal * c_decalLift;
    IDecalSet* set = nullptr;
    if (other == nullptr) {
        set = decalManager->getWorldDecalSet();
    } else {
        set = queryInterfaceAs<IDecalSet>(other->getComponent(c_iidDecalEmitter, c_iidDecalEmitter));
        if (set == nullptr)
            return;
        Mat4 inverse;
        // This inverse is valid only for a matrix without scale or shear.
        inverse.setInverseOrthonormal(other->getAbsoluteMatrix());
        // The position takes the host's translation and rotation, the normal only the rotation,
        // since it is a direction.
        position = inverse.transformPoint(position);
        normal = inverse.transformVector(normal);
    }
    if (set != nullptr)
        set->addDecal(position, normal * c_decalSize, tag);
}

} // namespace

// Contacts that must have no effect are filtered out first, then the base handling runs, then the
// mark is left, and last the projectile sticks or comes to rest. The mark has to come before that
// last step, which can change the parent or remove the object.
bool Projectile::handleCollision(IObject* other, const Vec3* velocity, const Vec3* normal,
                                 const Vec3* relativePosition, int32_t ownMaterial, int32_t otherMaterial)
{
    if (m_done)
        return true;
    ProjectileTemplate* t = projectileTemplate();
    auto* soldier = other != nullptr && hasTemplateClass(other, TWSoldierTemplate::c_classId)
                        ? dynamic_cast<TWSoldier*>(other)
                        : nullptr;
    // A dead soldier is passed over entirely: no base handling, no mark and no end of the flight.
    if (soldier != nullptr && soldier->isDead())
        return false;
    if (other == nullptr && otherMaterial == c_waterContact && !t->m_detonateOnWaterCollision)
        return false;
    // Calls SimpleObject's handling directly and so bypasses the bundle's. A template material of
    // -1 means the material reported by the contact is used.
    SimpleObject::handleCollision(other, velocity, normal, relativePosition,
                                  t->m_material != -1 ? t->m_material : ownMaterial, otherMaterial);
    if (soldier == nullptr && normal != nullptr && otherMaterial != c_waterContact)
        leaveDecal(getAbsolutePosition() + (relativePosition != nullptr ? *relativePosition : Vec3()), other,
                   velocity, *normal, m_weaponKind);
    // A sticky projectile clings to the first object it hits instead of ending its flight. Against
    // the ground, where other is null, or once stuck, it follows the ordinary rules of the second
    // branch. That branch tests m_done again because it was false on entry and the base handling
    // may have changed it.
    if (t->m_isSticky && other != nullptr && !m_stuck)
        stickTo(other, relativePosition);
    else if (((other != nullptr && t->m_dieAtObjectHit) || t->m_dieAfterColl || t->m_hasCollisionEffect) && !m_done)
        rest();
    if (soldier != nullptr) {
        if (!t->m_noFFSound)
            soldier->playFriendlyFireSound(m_team);
        return false;
    }
    // False only for a water contact without an object while the flight goes on; every other
    // contact that gets this far returns true.
    return otherMaterial != c_waterContact || other != nullptr || m_done;
}

// Hangs the projectile below the object it hit, at the contact point expressed in that object's
// frame. With an unrotated host at (100, 0, 50) and a contact at (101, 2, 50), row 3 becomes (1,
// 2, 0). The rotation part stays identity, so the projectile takes the host's orientation.
void Projectile::stickTo(IObject* other, const Vec3* relativePosition)
{
    Vec3 contact = getAbsolutePosition() + (relativePosition != nullptr ? *relativePosition : Vec3());
    Mat4 inverse;
    inverse.setInverseOrthonormal(getWorldMatrix(other));
    Mat4 matrix = Mat4::identity();
    matrix.setRow(3, inverse.transformPoint(contact));
    if (m_parent != nullptr)
        m_parent->removeChild(this);
    other->addChild(this);
    setMatrix(matrix);
    // An id, because the host can be destroyed while the projectile still sticks to it.
    m_stuckToId = other->getId();
    m_stuck = true;
    rideWith(other);
}

namespace {

// The tree mode of an object and what it holds: its update group, and
// whether the world's node walk steps its physics node.
void setTreeMode(IObject* object, int32_t mode, bool nodeDisabled)
{
    object->setUpdateGroup(mode);
    if (IPhysicsNode* node = physicsNodeOf(object))
        node->setDisabled(nodeDisabled);
    for (IObject* child = object->getFirstChild(); child != nullptr; child = child->getNextSibling())
        setTreeMode(child, mode, nodeDisabled);
}

} // namespace

void Projectile::rideWith(IObject* host)
{
    // The host's tree mode: a driven vehicle's tree moves in its player's
    // tick (on a client too), and the projectile with it.
    IPhysicsNode* hostNode = physicsNodeOf(host);
    setTreeMode(this, host->getUpdateGroup(), hostNode != nullptr && hostNode->isDisabled());
    // No motion of its own: whatever steps its node leaves it where it sticks.
    if (IPhysicsNode* node = physicsNodeOf(this)) {
        // Clears the motion left from the flight; gravity and drag go to zero so that none builds
        // up again. unstick() restores both from the template.
        node->resetMotion();
        node->setGravityModifier(0.0f);
        node->setDrag(0.0f);
    }
}

// Undoes stickTo() and rideWith() when the projectile comes to rest. If the host is already gone,
// only the update group and the node's settings are restored. m_stuck itself stays set until the
// next launch().
void Projectile::unstick()
{
    IObject* host = getStuckTo();
    if (host != nullptr && m_parent == host) {
        // Taken before the removal, while the parent still counts, and put back afterwards so that
        // the projectile keeps its place in the world.
        Mat4 world = getAbsoluteMatrix();
        host->removeChild(this);
        setAbsoluteMatrix(world);
    }
    setTreeMode(this, 0, false);
    if (IPhysicsNode* node = physicsNodeOf(this)) {
        ProjectileTemplate* t = projectileTemplate();
        node->setGravityModifier(t->m_gravityModifier);
        node->setDrag(t->m_drag);
    }
}

IObject* Projectile::getStuckTo() const
{
    // Null as well when the host no longer exists, even though m_stuck is still set.
    return m_stuck ? projectileObjectWithId(m_stuckToId) : nullptr;
}

void Projectile::handleEvent(int32_t type, const void* data)
{
    if (type == c_eventRest) {
        // Only the rest this flight's detonation asked for.
        if (m_detonated && isDue(m_restDue)) {
            m_restDue = -1.0f;
            rest();
        }
        return;
    }
    if (type == c_eventTimeToLive) {
        // Drops the timeout of an earlier flight, and one that arrives after this flight has
        // already ended.
        if (m_done || !isDue(m_timeToLiveDue))
            return;
        m_timeToLiveDue = -1.0f;
        if (projectileTemplate()->m_hasOnTimeEffect)
            detonate();
        else
            rest();
        return;
    }
    Bundle::handleEvent(type, data);
}

// ---- The end of a flight ----

void Projectile::detonate()
{
    // A resting projectile has nothing to detonate: a pooled one a client
    // is told about before its first launch stays quiet.
    if (m_detonated || !m_inFlight)
        return;
    // Both flags are set before explode(), so a contact or a second detonate() raised by the
    // explosion itself finds the flight over.
    m_done = true;
    m_detonated = true;
    explode();
    leaveProjectileList();
    // A replicated projectile stays in flight for c_restDelay before it rests, with m_done keeping
    // it inert meanwhile. Without an object manager no message could bring the rest, so it happens
    // at once.
    if (isReplicated() && objectManager != nullptr) {
        m_restDue = objectManager->getMessageClock() + c_restDelay;
        objectManager->postMessage(this, c_eventRest, c_restDelay);
    } else {
        rest();
    }
}

void Projectile::explode()
{
    ProjectileTemplate* t = projectileTemplate();
    const Vec3 position = getAbsolutePosition();
    tw::Game* game = currentTwGame();
    if (game != nullptr && !onDedicatedServer()) {
        IObjectTemplate* effect = t->getEndEffect();
        // With m_useMMOnEndEffect and armor present, the material manager's effect for material2
        // replaces the template's own, even if it is null and nothing is shown. Material 1 stands
        // in for the contact when the projectile is in water.
        IArmor* armor = t->m_useMMOnEndEffect ? static_cast<IArmor*>(findArmor(static_cast<IObject*>(this))) : nullptr;
        if (armor != nullptr && materialManager != nullptr)
            effect = materialManager->getEffectTemplate(uint32_t(t->m_material2),
                                                        armor->isInWater() ? 1u : uint32_t(armor->getContactMaterial()),
                                                        1.0f);
        if (effect != nullptr)
            game->createLocalObject(position, effect, Vec3(0.0f, 1.0f, 0.0f));
    }
    // Damage needs type 1 or 4; other types end with the effect alone.
    if (t->m_damageType != 1 && t->m_damageType != 4)
        return;
    auto* rules = queryInterfaceAs<IContactDamage>(getGameServer());
    if (rules == nullptr)
        return;
    // Without a material manager the damage is 0, but the explosion is still reported to the
    // rules.
    float damage = materialManager != nullptr ? materialManager->getMaterialDamage(uint32_t(t->m_material2)) : 0.0f;
    rules->explosion(position, t->m_radius, t->m_material2, damage, getOwnerPlayer(), nullptr, m_team, m_weaponKind,
                     t->m_forceOnExplosion, this, t->m_yModOnExplosion, isTeamKillWindowOpen(), false);
}

// Ends the flight without an explosion of its own; a call outside a flight does nothing. A
// projectile without a networkable leaves the world here, so the cleanup below the early return
// concerns only those that will be launched again.
void Projectile::rest()
{
    if (!m_inFlight)
        return;
    leaveProjectileList();
    setFlags(OFRemoved, OFInGrid | OFInUpdateList);
    m_done = true;
    m_timeToLiveDue = -1.0f;
    m_restDue = -1.0f;
    if (!isReplicated()) {
        removeFromWorld();
        return;
    }
    dropFromPlacedList();
    withdrawFromClients();
    removeStartEffect();
    // Resting in its fire arm's pool, it no longer rides on what it hit.
    if (m_stuck)
        unstick();
    if (m_soundObject)
        m_soundObject->stop();
    // From here on launch() accepts the projectile again, so this follows the cleanup of the old
    // flight.
    m_inFlight = false;
    // Damage taken during this flight must not carry over into the next.
    if (IArmor* armor = ownArmorOf(this))
        armor->setHitPoints(armor->getMaxHitPoints());
}

void Projectile::removeFromWorld()
{
    leaveProjectileList();
    // Set before the bundle's removal, so that contacts or ticks arriving during it are ignored.
    m_done = true;
    Bundle::removeFromWorld();
    dropFromPlacedList();
    withdrawFromClients();
}

float Projectile::getTimeLeft()
{
    // For a time to live of 5 and a launch at 100, the result at 103 is 2. It turns negative once
    // the time has run out.
    return projectileTemplate()->m_timeToLive.getValue() - (float(gameTime()) - m_launchGameTime);
}

bool Projectile::isTeamKillWindowOpen()
{
    // A window of -1 never closes. With 3 and a launch at 100 it is open until just before 103,
    // and with 0 it is never open.
    float window = projectileTemplate()->m_timeToRemoveTK;
    return window == -1.0f || float(gameTime()) - m_launchGameTime < window;
}

} // namespace tovi::kov2::world
