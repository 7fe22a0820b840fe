/*
 * The armor component (class 50341, interface IArmor of Engine/World/
 * IArmor.h): hit points, the damage state of its object and the damage the
 * environment deals. Object templates make armors through the maker this
 * module installs (world::makeArmor); each comes from the armor pool and
 * goes back to it with its last reference.
 *
 * Every hit-point change may move the armor between the states normal,
 * critical (hit points at or below criticalDamage) and destroyed (0); the
 * owner hears of each move by event 19, 20 or 21 and a destruction sets off
 * the explosion. Once per tick update deals, on the server, the critical,
 * upside-down, water and deep-water damage, shows the effect objects of the
 * damage level the hit points are in, drains the shares of the collision
 * partners and forgets an old attacker.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "Engine/Core/IBase.h"
#include "Engine/World/IArmor.h"

namespace tovi::kov2::world {

class IGameServer;

class Armor final : public RefCounted<IArmor> {
public:
    static constexpr uint32_t c_classId = 50341;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.Armor";
    // Effect objects one damage level shows at most.
    static constexpr int32_t c_maxEffects = 32;

    // Armor pool memory; null, with the Error "mem err", without the pool.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* memory);

    // Over the template's damage levels, which must outlive the armor.
    explicit Armor(const ArmorDamageLevels& levels);
    // Made by class id: a leftover, with no damage levels.
    Armor();

    void setOwner(IObject* owner) override { m_owner = owner; }
    void setMaxHitPoints(float value) override;
    float getMaxHitPoints() override { return m_maxHitPoints; }
    void setHitPoints(float value) override;
    float getHitPoints() override { return m_hitPoints; }
    void takeDamage(float damage) override;
    void repair(float amount) override;
    void setCriticalDamage(float value) override { m_criticalDamage = value; }
    float getCriticalDamage() override { return m_criticalDamage; }
    void setStoredInt(int32_t value) override { m_storedInt = value; }
    int32_t getStoredInt() override { return m_storedInt; }
    void setDamageMod(float value) override { m_damageMod = value; }
    float getDamageMod() override { return m_damageMod; }
    void setAngleMod(float value) override { m_angleMod = value; }
    float getAngleMod() override { return m_angleMod; }
    void setSpeedMod(float value) override { m_speedMod = value; }
    float getSpeedMod() override { return m_speedMod; }
    void setDamageFromWater(bool on) override { m_damageFromWater = on; }
    bool getDamageFromWater() override { return m_damageFromWater; }
    void setWaterDamageDelay(float seconds) override;
    float getWaterDamageTimer() override { return m_waterTimer; }
    void setContactMaterial(int32_t material) override;
    int32_t getContactMaterial() override { return m_contactMaterial; }
    int32_t getSmallContactMaterial() override { return m_smallContactMaterial; }
    void setHitOffset(float x, float y, float z) override { m_hitOffset = Vec3(x, y, z); }
    Vec3 getHitOffset() override { return m_hitOffset; }
    void setAttacker(int32_t playerId) override;
    int32_t getAttacker() override { return m_attacker; }
    void setTeamKillFlag(bool on) override { m_teamKillFlag = on; }
    bool getTeamKillFlag() override { return m_teamKillFlag; }
    void setAttackerWeapon(int32_t weapon) override { m_attackerWeapon = weapon; }
    int32_t getAttackerWeapon() override { return m_attackerWeapon; }
    IObject* getOwner() override { return m_owner; }
    bool update(float dt) override;
    bool isChangingHitPoints() override { return m_changingHitPoints; }
    void setExplosionRadius(float value) override { m_explosionRadius = value; }
    float getExplosionRadius() override { return m_explosionRadius; }
    void setExplosionMaterial(int32_t material) override { m_explosionMaterial = material; }
    int32_t getExplosionMaterial() override { return m_explosionMaterial; }
    void setExplosionForce(float value) override { m_explosionForce = value; }
    float getExplosionForce() override { return m_explosionForce; }
    void setExplosionForceMod(float value) override { m_explosionForceMod = value; }
    float getExplosionForceMod() override { return m_explosionForceMod; }
    void setExplosionForceMax(float value) override { m_explosionForceMax = value; }
    float getExplosionForceMax() override { return m_explosionForceMax; }
    void setStoredFloatB(float value) override { m_storedFloatB = value; }
    float getStoredFloatB() override { return m_storedFloatB; }
    bool isDestroyed() override { return m_destroyed; }
    bool isCritical() override { return m_critical; }
    void setHpLostWhileCriticalDamage(float perSecond) override;
    float getHpLostWhileCriticalDamage() override { return m_hpLostWhileCritical; }
    void setHpLostWhileUpSideDown(float perSecond) override { m_hpLostWhileUpSideDown = perSecond; }
    float getHpLostWhileUpSideDown() override { return m_hpLostWhileUpSideDown; }
    void setHpLostWhileDamageFromWater(float perHit) override { m_hpLostInWater = perHit; }
    float getHpLostWhileDamageFromWater() override { return m_hpLostInWater; }
    void setInContact() override { m_inContact = true; }
    void setCanBeRepairedAndDestroyed(bool on) override { m_canBeRepairedAndDestroyed = on; }
    bool getCanBeRepairedAndDestroyed() override { return m_canBeRepairedAndDestroyed; }
    bool isInWater() override;
    void setPeakHeight(float height) override { m_peakHeight = height; }
    float getPeakHeight() override { return m_peakHeight; }
    void setDeepWaterLevel(float depth) override { m_deepWaterLevel = depth; }
    float getDeepWaterLevel() override { return m_deepWaterLevel; }
    void setHpLostWhileDamageFromDeepWater(float perHit) override { m_hpLostInDeepWater = perHit; }
    float getHpLostWhileDamageFromDeepWater() override { return m_hpLostInDeepWater; }
    void setDamageFromDeepWater(bool on) override { m_damageFromDeepWater = on; }
    bool getDamageFromDeepWater() override { return m_damageFromDeepWater; }
    void setDeepWaterDamageDelay(float seconds) override;
    float getDeepWaterDamageTimer() override { return m_deepWaterTimer; }
    void addCollisionPartner(IObject* object) override;
    const ArmorCollisionPartners& getCollisionPartners() override { return m_partners; }
    void clearCollisionPartners() override { m_partners.head = m_partners.tail = 0; }
    bool isCollisionPartner(IObject* object) override;
    void setStoredFloatA(float value) override { m_storedFloatA = value; }
    float getStoredFloatA() override { return m_storedFloatA; }
    void setExplosionDamage(float value) override { m_explosionDamage = value; }
    float getExplosionDamage() override { return m_explosionDamage; }

    // The ids of the effect objects the current damage level shows.
    int32_t getEffectCount() const { return m_effectCount; }
    uint32_t getEffectId(int32_t index) const { return m_effectIds[index]; }

private:
    ~Armor() override = default;

    // The state change for the new hit points, then the new hit points.
    void moveHitPointsTo(float value);
    // Moves between the damage states for the new hit points v (the old ones still stored).
    void changeState(float v);
    // Shows the destroyed or intact variant of the owner's level of detail.
    void switchDestroyedLod(bool destroyed);
    void explode();
    // The damage of update: critical, upside-down, water and deep water.
    void environmentDamage(IGameServer& server, float dt);
    bool isUpsideDown();
    // Water damage while in the water: the first after the delay, then one a second.
    void waterDamage(IGameServer& server, float dt, bool inWater, bool enabled, float& timer, float delay,
                     float perHit, const char* label);
    void dealDamage(IGameServer& server, float amount, float reported, const char* label);
    void updateDamageLevel();
    // The level the hit points are in: null for none.
    const ArmorEffectList* findDamageLevel();
    void removeEffects();
    void createEffects(const ArmorEffectList& level);
    void drainCollisionPartners(float dt);
    bool ownerIsSoldier() const;
    // The water height under the owner; false without a terrain.
    bool waterHeightAtOwner(float& height) const;

    int32_t m_contactMaterial = -1;
    int32_t m_smallContactMaterial = -1;
    bool m_inWater = false;
    bool m_waterContact = false;
    int32_t m_attacker = -1;
    int32_t m_attackerWeapon = -1;
    Vec3 m_hitOffset;
    float m_peakHeight = -1.0f;
    float m_attackerMemory = 0.0f;
    bool m_teamKillFlag = true;
    IObject* m_owner = nullptr;
    float m_hitPoints = 10.0f;
    float m_maxHitPoints = 10.0f;
    int32_t m_storedInt = 0;
    float m_damageMod = 1.0f;
    float m_angleMod = 0.0f;
    float m_speedMod = 0.05f;
    // The level whose effects are shown; null for none.
    const ArmorEffectList* m_currentLevel = nullptr;
    ArmorCollisionPartners m_partners;
    float m_storedFloatA = -1.0f;
    bool m_damageFromWater = false;
    float m_waterTimer = 0.0f;
    float m_secondAccumulator = 0.0f;
    float m_waterDamageDelay = 0.0f;
    float m_criticalDamage = 0.0f;
    bool m_changingHitPoints = false;
    float m_explosionRadius = 0.0f;
    int32_t m_explosionMaterial = 0;
    float m_explosionDamage = 0.0f;
    float m_explosionForce = 0.0f;
    float m_explosionForceMod = 0.0f;
    float m_explosionForceMax = 0.0f;
    bool m_destroyed = false;
    bool m_critical = false;
    float m_storedFloatB = 0.0f;
    float m_hpLostWhileCritical = 1.0f;
    float m_hpLostWhileUpSideDown = 1.0f;
    float m_hpLostInWater = 1.0f;
    // The destroyed level has been looked up: no level changes until alive again.
    bool m_destructionEffectsShown = false;
    bool m_inContact = false;
    bool m_canBeRepairedAndDestroyed = true;
    bool m_inDeepWater = false;
    float m_hpLostInDeepWater = 1.0f;
    bool m_damageFromDeepWater = false;
    float m_deepWaterTimer = 0.0f;
    float m_deepWaterDamageDelay = 0.0f;
    float m_deepWaterLevel = 0.0f;
    // Said once that an owner without a physics node is never upside down.
    bool m_reportedNoPhysicsNode = false;
    const ArmorDamageLevels& m_damageLevels;
    uint32_t m_effectIds[c_maxEffects] = {};
    int32_t m_effectCount = 0;
};

// A new armor from the pool over the template's damage levels; null without the pool.
IArmor* makeArmor(const ArmorDamageLevels& levels);

// The armor pool: created by the material module's init. Released by its
// shutdown once no armor is left, else when the last armor goes back; no
// armor is made from then on.
void createArmorPool();
void releaseArmorPool();
bool armorPoolExists();

} // namespace tovi::kov2::world
