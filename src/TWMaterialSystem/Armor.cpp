/*
 * Keeps an object's hit points and turns their changes into events, a wreck look, explosions and
 * effects. Setting, damaging and repairing all go through moveHitPointsTo, where changeState
 * compares the old value with the new one before it is stored. Once a tick, update works out the
 * water contact, sends environment damage through the server, swaps the effect children when the
 * damage level changes and drains the collision partners. Armors take their memory from a shared
 * pool, whose release waits while armors are left.
 */
#include "TWMaterialSystem/Armor.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/MemoryPool.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/World/IGame.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/WorldObject/ILodObject.h"
#include "Engine/WorldObject/ObjectPools.h"
#include "Engine/WorldObject/ObjectUtil.h"

namespace tovi::kov2::world {

namespace {

const char* const c_armorSource = "TWMaterialSystem\\Armor";

// Hit points at or below this count as none.
constexpr float c_destroyedThreshold = 0.001f;
constexpr float c_maxHitPointsLimit = 128.0f;
constexpr float c_attackerMemory = 2.0f;
constexpr float c_noExplosionBelow = 0.001f;
constexpr float c_waterDamagePeriod = 1.0f;
constexpr float c_upsideDownLimit = 0.3f;
constexpr float c_nearGroundPeak = 0.1f;
constexpr int32_t c_materialWater = 1;
constexpr int32_t c_smallMaterials = 16;

constexpr int32_t c_eventLeftCritical = 19;
constexpr int32_t c_eventBecameCritical = 20;
constexpr int32_t c_eventDestroyed = 21;
constexpr int32_t c_eventStartEffect = 0;

// The element size of the 32-bit design; the element count per block stays.
constexpr uint32_t c_designElementSize = 464;
constexpr uint32_t c_armorsPerBlock = 128;

IMemoryPool* g_armorPool = nullptr;
int32_t g_liveArmors = 0;
// Shut down while armors were left: the last one takes the pool with it.
bool g_armorPoolClosing = false;

// The globals are cleared before the release, so anything that looks for the pool meanwhile finds
// none.
void dropArmorPool()
{
    IMemoryPool* pool = g_armorPool;
    g_armorPool = nullptr;
    g_armorPoolClosing = false;
    if (pool != nullptr)
        pool->release();
}

// An empty set: updateDamageLevel returns at once on it, so an armor built without levels shows no
// effects.
const ArmorDamageLevels& noDamageLevels()
{
    static const ArmorDamageLevels levels;
    return levels;
}

// The next index in the partner ring; the last one wraps to 0.
int32_t step(int32_t index) { return (index + 1) % ArmorCollisionPartners::c_size; }

// Whole hit points as a level key, held within the key's range.
int32_t hitPointKey(float hitPoints)
{
    // Rounding up keeps a living armor off key 0, which belongs to the destroyed look: 0.4 gives 1
    // and 12.3 gives 13. Huge values are clamped because casting them to int would be undefined.
    double ceiling = std::ceil(static_cast<double>(hitPoints));
    constexpr double c_max = std::numeric_limits<int32_t>::max();
    return ceiling >= c_max ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(ceiling);
}

} // namespace

// ---- Pool ----

void* Armor::operator new(size_t size) noexcept
{
    // A closing pool takes no new armor: it goes with the last one left.
    void* memory = allocatePoolMemory(g_armorPoolClosing ? nullptr : g_armorPool, size);
    // As this operator is noexcept, null memory makes the new expression skip the constructor and
    // yield null, which makeArmor passes on.
    if (memory != nullptr)
        ++g_liveArmors;
    return memory;
}

void Armor::operator delete(void* memory)
{
    if (memory == nullptr)
        return;
    bool pooled = g_armorPool != nullptr;
    freePoolMemory(g_armorPool, memory);
    if (pooled && --g_liveArmors == 0 && g_armorPoolClosing)
        dropArmorPool();
}

void createArmorPool()
{
    // Creating the pool again while it is closing cancels the closing: the old pool stays in use
    // with the armors still in it.
    g_armorPoolClosing = false;
    if (g_armorPool != nullptr)
        return;
    // An element is never smaller than the design size but grows with the class. At 464 bytes a
    // block of 128 takes 59392 bytes.
    uint32_t size = std::max<uint32_t>(c_designElementSize, static_cast<uint32_t>(sizeof(Armor)));
    g_armorPool = createMemoryPool(size, size * c_armorsPerBlock, 0, c_classIdMemoryPoolStandard);
}

void releaseArmorPool()
{
    // With armors left the pool is only marked, since releasing it now would pull the memory from
    // under them; operator delete finishes the job.
    if (g_liveArmors == 0)
        dropArmorPool();
    else
        g_armorPoolClosing = g_armorPool != nullptr;
}

bool armorPoolExists() { return g_armorPool != nullptr; }

IArmor* makeArmor(const ArmorDamageLevels& levels) { return new Armor(levels); }

// ---- Construction and settings ----

Armor::Armor(const ArmorDamageLevels& levels) : m_damageLevels(levels) {}

Armor::Armor() : m_damageLevels(noDamageLevels())
{
    DebugMessage(DTError, c_armorSource, __LINE__) << "QXV: Not in use any more!";
}

void Armor::setMaxHitPoints(float value) { m_maxHitPoints = std::min(value, c_maxHitPointsLimit); }

// Also restarts the running countdown, so a change while in water gives the full new delay before
// the next hit.
void Armor::setWaterDamageDelay(float seconds)
{
    m_waterDamageDelay = seconds;
    m_waterTimer = seconds;
}

void Armor::setDeepWaterDamageDelay(float seconds)
{
    m_deepWaterDamageDelay = seconds;
    m_deepWaterTimer = seconds;
}

void Armor::setHpLostWhileCriticalDamage(float perSecond)
{
    if (!m_destroyed)
        m_hpLostWhileCritical = perSecond;
}

void Armor::setAttacker(int32_t playerId)
{
    // -1 stands for nobody and does not clear a remembered attacker; that is left to the countdown
    // in update, which each accepted call here starts afresh.
    if (playerId == -1 || m_destroyed)
        return;
    m_attacker = playerId;
    m_attackerMemory = c_attackerMemory;
}

void Armor::setContactMaterial(int32_t material)
{
    if (m_destroyed)
        return;
    m_contactMaterial = material;
    if (material < c_smallMaterials)
        m_smallContactMaterial = material;
    // A soldier's water contact follows his swimming, which the soldier reports once he exists.
    if (material == c_materialWater && !ownerIsSoldier())
        m_waterContact = true;
}

bool Armor::ownerIsSoldier() const { return hasTemplateClass(m_owner, c_templateClassSoldier); }

// ---- Hit points ----

void Armor::setHitPoints(float value)
{
    // A destroyed armor is final unless it may be repaired. Unlike takeDamage and repair, this
    // works without a game server.
    if (m_destroyed && !m_canBeRepairedAndDestroyed)
        return;
    // Tiny remainders become exactly zero, so 0.0005 is stored as 0.
    if (value <= c_destroyedThreshold)
        value = 0.0f;
    moveHitPointsTo(value);
    // Past the limit of setMaxHitPoints.
    if (value > m_maxHitPoints)
        m_maxHitPoints = value;
}

void Armor::takeDamage(float damage)
{
    // Damage counts only where a game server exists, and a destroyed armor takes no more.
    if (m_destroyed || getGameServer() == nullptr)
        return;
    float value = m_hitPoints - damage;
    moveHitPointsTo(value <= c_destroyedThreshold ? 0.0f : value);
}

void Armor::repair(float amount)
{
    if ((m_destroyed && !m_canBeRepairedAndDestroyed) || getGameServer() == nullptr)
        return;
    // Capped at the maximum: 95 plus 10 with a maximum of 100 gives 100.
    moveHitPointsTo(std::min(m_hitPoints + amount, m_maxHitPoints));
}

// changeState must run before the store because it reads the old value from m_hitPoints; stored
// first, old and new would be equal and no crossing would be seen. Event handlers called meanwhile
// still see the old value, and if one of them moves the hit points itself, the outer value is
// stored last and wins.
void Armor::moveHitPointsTo(float value)
{
    changeState(value);
    m_hitPoints = value;
}

// Acts on crossings of the critical limit and on destruction. With a limit of 20, going from 50 to
// 15 sends the critical event, 15 to 10 sends nothing, and 10 to 30 sends the event for leaving
// it. Coming back from zero always counts as a crossing and also takes the wreck look off.
void Armor::changeState(float v)
{
    // The former value is restored at the end, so a nested call from an event handler does not
    // clear the flag while the outer change is still running.
    bool outer = m_changingHitPoints;
    m_changingHitPoints = true;
    float h = m_hitPoints;
    float c = m_criticalDamage;
    if (v <= c_destroyedThreshold) {
        // Set before the event and the explosion, so damage that returns to this armor through
        // takeDamage meanwhile is ignored.
        m_destroyed = true;
        m_critical = true;
        // The attacker's tally of destroyed objects is kept by the game's players, once they exist.
        switchDestroyedLod(true);
        if (m_owner != nullptr)
            m_owner->handleEvent(c_eventDestroyed, nullptr);
        if (m_explosionDamage > c_noExplosionBelow)
            explode();
    } else if ((h > c || h <= c_destroyedThreshold) && v <= c) {
        if (h <= c_destroyedThreshold)
            switchDestroyedLod(false);
        if (m_owner != nullptr)
            m_owner->handleEvent(c_eventBecameCritical, nullptr);
        m_critical = true;
        m_destroyed = false;
        // Lets updateDamageLevel run again; it stays off once the destroyed look has been chosen.
        m_destructionEffectsShown = false;
    } else if ((h <= c || h <= c_destroyedThreshold) && v > c) {
        if (h < c_destroyedThreshold)
            switchDestroyedLod(false);
        if (m_owner != nullptr)
            m_owner->handleEvent(c_eventLeftCritical, nullptr);
        m_critical = false;
        m_destroyed = false;
        m_destructionEffectsShown = false;
    }
    m_changingHitPoints = outer;
}

void Armor::switchDestroyedLod(bool destroyed)
{
    // Only the destroyable distance selector keeps the state; the wreck level
    // belongs to this vehicle position, so the search stays out of others.
    IObject* lod = findChildByTemplateType(m_owner, c_templateClassLodObject, c_templateClassPlayerControlObject);
    // Any link of this chain may be missing, in which case the object simply has no wreck look to
    // switch.
    auto* holder = lod != nullptr ? static_cast<ILodObject*>(lod->queryInterface(ILodObject::c_iid)) : nullptr;
    ILodSelector* selector = holder != nullptr ? holder->getLodSelector() : nullptr;
    if (selector != nullptr && selector->getClassId() == c_classIdDistCompare2LodSelector)
        selector->setDestroyed(destroyed);
}

void Armor::explode()
{
    IContactDamage* damage = getContactDamage();
    if (damage == nullptr || m_owner == nullptr)
        return;
    // The blast is credited to the remembered attacker, so setAttacker has to come before the
    // damage that destroys the armor; afterwards it is ignored.
    damage->explosion(m_owner->getAbsolutePosition(), m_explosionRadius, m_explosionMaterial, m_explosionDamage,
                      m_attacker, nullptr, -1, -1, m_explosionForce, m_owner, 1.0f, m_teamKillFlag, false);
}

// ---- Water ----

bool Armor::waterHeightAtOwner(float& height) const
{
    // Success also tells callers that m_owner is not null, which is why they test this first and
    // use the owner only after it.
    if (m_owner == nullptr || geom::terrainBase == nullptr)
        return false;
    const Vec3& position = m_owner->getAbsolutePosition();
    height = geom::terrainBase->getWaterLevel(position.x, position.z);
    return true;
}

bool Armor::isInWater()
{
    // A true answer is kept until the next update works the flag out anew.
    if (m_inWater)
        return true;
    float water = 0.0f;
    if (waterHeightAtOwner(water) && water > m_owner->getAbsolutePosition().y)
        m_inWater = true;
    return m_inWater;
}

// ---- The tick ----

bool Armor::update(float dt)
{
    // A resting node reports no contacts: its last water contact stands.
    m_inWater = m_waterContact;
    IPhysicsNode* node = physicsNodeOf(m_owner);
    // Cleared only after the copy above: a moving object must have its water contact reported anew
    // for each tick.
    if (node == nullptr || !node->isAtRest())
        m_waterContact = false;
    float water = 0.0f;
    // Deep water counts as water as well. With the owner at height 10 and a level of -2, water
    // above 12 is deep.
    if (waterHeightAtOwner(water) && water > m_owner->getAbsolutePosition().y - m_deepWaterLevel) {
        m_inWater = true;
        m_inDeepWater = true;
    } else {
        m_inDeepWater = false;
    }

    IGameServer* server = getGameServer();
    // Environment damage is dealt only where a server exists and while the armor is not destroyed.
    if (!m_destroyed && server != nullptr && m_owner != nullptr)
        environmentDamage(*server, dt);
    if (!m_destructionEffectsShown)
        updateDamageLevel();
    drainCollisionPartners(dt);
    // The peak rises only while nothing is touched; isUpsideDown compares it with the ground to
    // tell how high the object has been.
    if (!m_inContact && m_owner != nullptr && m_owner->getAbsolutePosition().y > m_peakHeight)
        m_peakHeight = m_owner->getAbsolutePosition().y;
    // For a soldier without contact the countdown stands still, so one in mid-air keeps his
    // attacker until he touches something again.
    if (!ownerIsSoldier() || m_inContact) {
        m_attackerMemory -= dt;
        if (m_attackerMemory < 0.0f) {
            m_attacker = -1;
            m_attackerMemory = 0.0f;
            m_teamKillFlag = true;
        }
    }
    // Cleared last because the upside-down check, the peak and the attacker countdown above all
    // read it.
    m_inContact = false;
    return true;
}

void Armor::environmentDamage(IGameServer& server, float dt)
{
    m_secondAccumulator += dt;
    if (m_secondAccumulator >= 1.0f) {
        if (!ownerIsSoldier()) {
            // The amount is scaled by the time really gathered: at 4 a second, 1.05 seconds deal
            // 4.2. The log shows the plain rate.
            if (m_hitPoints <= m_criticalDamage && m_hpLostWhileCritical != 0.0f)
                dealDamage(server, m_hpLostWhileCritical * m_secondAccumulator, m_hpLostWhileCritical,
                           "QXV: Critical damage : ");
            if (m_hpLostWhileUpSideDown > 0.01f && isUpsideDown())
                dealDamage(server, m_hpLostWhileUpSideDown * m_secondAccumulator, m_hpLostWhileUpSideDown,
                           "QXV: Up side down damage : ");
        }
        // Back to zero rather than down by one, since the excess over a second has been charged
        // already.
        m_secondAccumulator = 0.0f;
    }
    // Both water checks run every tick with their own timers, so in deep water an object can take
    // both kinds of damage.
    waterDamage(server, dt, m_inWater, m_damageFromWater, m_waterTimer, m_waterDamageDelay, m_hpLostInWater,
                "QXV: Water damage : ");
    waterDamage(server, dt, m_inDeepWater, m_damageFromDeepWater, m_deepWaterTimer, m_deepWaterDamageDelay,
                m_hpLostInDeepWater, "QXV: DeepWater damage : ");
}

bool Armor::isUpsideDown()
{
    IPhysicsNode* node = physicsNodeOf(m_owner);
    if (node == nullptr) {
        // Nothing to check, now or later: said once, not every second.
        if (!m_reportedNoPhysicsNode)
            DebugMessage(DTDebug, c_armorSource, __LINE__) << "No physicsNodeComp!";
        m_reportedNoPhysicsNode = true;
        return false;
    }
    // An object in free flight may turn over without harm; only contact or rest lets the check go
    // on.
    if (!m_inContact && !node->isAtRest())
        return false;
    if (geom::terrainBase == nullptr)
        return false;
    const Mat4& matrix = m_owner->getAbsoluteMatrix();
    Vec3 position = matrix.getTranslation();
    Vec3 up = matrix.getRow(1);
    Vec3 normal;
    float ground = geom::terrainBase->getHeightAndNormal(position.x, position.z, normal);
    float radius = m_owner->getBoundingRadius();
    // Must be within two radii of the ground: with radius 3 and ground at 10, below 16. The
    // negated form also turns down a height that is not a number.
    if (!(position.y - 2.0f * radius < ground))
        return false;
    // Lying on the ground it is measured against the slope, else against the vertical.
    if (m_peakHeight < ground + c_nearGroundPeak)
        return dot(normal, up) < c_upsideDownLimit;
    // For an up axis of unit length, 0.3 corresponds to a tilt of about 73 degrees.
    return up.y < c_upsideDownLimit;
}

// The timer is the caller's member, taken by reference. With a delay of 5 the first hit comes just
// after 5 seconds and further ones about a second apart, each of the fixed perHit amount. Leaving
// the water, or switching the damage off, restores the full delay.
void Armor::waterDamage(IGameServer& server, float dt, bool inWater, bool enabled, float& timer, float delay,
                        float perHit, const char* label)
{
    if (!inWater || !enabled) {
        timer = delay;
        return;
    }
    timer -= dt;
    if (timer < 0.0f) {
        dealDamage(server, perHit, perHit, label);
        timer = c_waterDamagePeriod;
    }
}

void Armor::dealDamage(IGameServer& server, float amount, float reported, const char* label)
{
    if (server.getDebugDamage())
        DebugMessage(DTWarning, c_armorSource, __LINE__) << label << reported << " : " << templateNameOf(m_owner);
    // No attacker: the server credits the one the armor remembers.
    if (auto* damage = queryInterfaceAs<IServerDamage>(&server))
        damage->applyDamage(m_owner, amount, -1, -1, -1, Vec3(), -1, false, true);
}

// ---- Damage levels ----

const ArmorEffectList* Armor::findDamageLevel()
{
    int32_t key = 0;
    if (m_hitPoints > c_destroyedThreshold) {
        key = hitPointKey(m_hitPoints);
    } else {
        // A side effect of the search: update stops asking for a level until changeState clears
        // the flag, so the destroyed look is chosen once.
        m_destructionEffectsShown = true;
        // The destroyed look: general, in water, or after the last contact's material.
        if (m_contactMaterial == -1)
            key = 0;
        else if (m_inWater)
            key = -1;
        else
            key = static_cast<int32_t>(0u - static_cast<uint32_t>(m_contactMaterial));
    }
    // Destroyed looks need an exact key, with 0 as the fallback. A last contact with material 5
    // looks for -5; water is material 1, so its key matches the -1 used for lying in water.
    if (key <= 0) {
        auto it = m_damageLevels.find(key);
        if (it == m_damageLevels.end())
            it = m_damageLevels.find(0);
        return it != m_damageLevels.end() ? &it->second : nullptr;
    }
    // Picks the lowest level that is not below the hit points: with levels 25, 50 and 100, 30.2
    // hit points give key 31 and so level 50. Above the highest level there is none, and no
    // effects are shown.
    auto it = m_damageLevels.lower_bound(key);
    return it != m_damageLevels.end() ? &it->second : nullptr;
}

void Armor::updateDamageLevel()
{
    if (m_damageLevels.empty() || m_owner == nullptr)
        return;
    const ArmorEffectList* level = findDamageLevel();
    // Levels are compared by address, so effects stay untouched while the hit points move within
    // one level.
    if (level == m_currentLevel)
        return;
    if (m_currentLevel != nullptr)
        removeEffects();
    m_effectCount = 0;
    if (level != nullptr)
        createEffects(*level);
    m_currentLevel = level;
}

void Armor::removeEffects()
{
    // Effects are remembered by id, not by pointer, so one that has already left the owner is just
    // not found. The walk stops after a removal because the removed child's sibling link can no
    // longer be relied on.
    for (int32_t i = 0; i < m_effectCount; ++i) {
        for (IObject* child = m_owner->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
            if (child->getId() == m_effectIds[i]) {
                child->removeFromWorld();
                break;
            }
        }
    }
}

void Armor::createEffects(const ArmorEffectList& level)
{
    if (level.size() > static_cast<size_t>(c_maxEffects))
        DebugMessage(DTError, c_armorSource, __LINE__) << "QXV: can't have more then 32 damage Effects on the same damage level";
    // Only the first c_maxEffects are created, which keeps m_effectIds within bounds.
    size_t count = std::min(level.size(), static_cast<size_t>(c_maxEffects));
    for (size_t i = 0; i < count; ++i) {
        IObject* effect = level[i].effectTemplate->createObject();
        if (effect == nullptr)
            continue;
        // Counted only once the object exists, so a failed creation leaves no gap among the ids.
        m_effectIds[m_effectCount++] = effect->getId();
        m_owner->addChild(effect);
        Mat4 placement;
        placement.setIdentity();
        // Row 3 holds the translation, which places the effect at its offset from the owner.
        placement.setRow(3, level[i].offset);
        effect->setMatrix(placement);
        effect->init();
        effect->handleEvent(c_eventStartEffect, nullptr);
    }
}

// ---- Collision partners ----

void Armor::addCollisionPartner(IObject* object)
{
    float taken = 0.0f;
    // The new partner gets what the others leave of a total of 1: the first gets 1, and one added
    // while 0.6 is still held gets 0.4.
    for (int32_t i = m_partners.head; i != m_partners.tail; i = step(i))
        taken += m_partners.entries[i].share;
    m_partners.entries[m_partners.tail] = ArmorCollisionPartner{object, std::max(0.0f, 1.0f - taken)};
    m_partners.tail = step(m_partners.tail);
    // When the ring is full the oldest entry is dropped. One slot always stays free, so head equal
    // to tail can only mean empty.
    if (m_partners.tail == m_partners.head)
        m_partners.head = step(m_partners.head);
}

bool Armor::isCollisionPartner(IObject* object)
{
    if (object == nullptr)
        return false;
    // Both id and pointer must match, so a different object at a reused address is not taken for
    // the old partner.
    for (int32_t i = m_partners.head; i != m_partners.tail; i = step(i))
        if (m_partners.entries[i].object.id() == object->getId() && m_partners.entries[i].object.get() == object)
            return true;
    return false;
}

void Armor::drainCollisionPartners(float dt)
{
    // Shares drain at one a second, oldest first; an emptied entry passes on the rest.
    float left = dt;
    // With shares of 0.2 and 0.8 and a step of 0.5, the first entry goes, 0.3 is left over, and
    // the second keeps 0.5.
    while (m_partners.head != m_partners.tail) {
        ArmorCollisionPartner& oldest = m_partners.entries[m_partners.head];
        float share = oldest.share - left;
        if (share >= 0.0f) {
            oldest.share = share;
            return;
        }
        left = -share;
        m_partners.head = step(m_partners.head);
    }
}

} // namespace tovi::kov2::world
