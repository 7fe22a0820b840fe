/*
 * The armor component: what makes a world object destructible.
 *
 * An object whose template has armor carries one under c_iidArmor (50340).
 * It holds the hit points and the settings of how the object takes damage,
 * keeps the damage state (normal, critical, destroyed) and tells its object
 * of each change through handleEvent (19 left critical upwards, 20 became
 * critical, 21 destroyed). The class lives with the game; the engine makes
 * armors only through the template's armor maker (WorldObjTemplBase/
 * TemplateComponents.h) and reaches them only through this interface:
 *
 *     if (auto* armor = static_cast<IArmor*>(findArmor(object)))
 *         armor->takeDamage(5.0f);
 *
 * The damage-level table belongs to the template that made the armor: per
 * level the effect templates (with offsets) the armor shows while its hit
 * points are in that level's range.
 */
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "Engine/Core/IBase.h"
#include "Engine/Math/Vector.h"
#include "Engine/World/IObject.h"
#include "Engine/World/ObjectRef.h"

namespace tovi::kov2::world {

// One effect of a damage level: the effect's template and its position
// relative to the armor's object.
struct ArmorEffect {
    IObjectTemplate* effectTemplate;
    Vec3 offset;
};

// The effects of one damage level, in the order the template listed them.
using ArmorEffectList = std::vector<ArmorEffect>;

// Damage levels in ascending order; a level may be present without effects.
using ArmorDamageLevels = std::map<int32_t, ArmorEffectList>;

// The objects an armor collided with recently, each with a share of the
// collision; the shares together never exceed 1. Kept by id across ticks: a
// partner freed meanwhile matches nothing, not even a new object at its address.
struct ArmorCollisionPartner {
    ObjectRef object;
    float share = 0.0f;
};

struct ArmorCollisionPartners {
    static constexpr int32_t c_size = 16;
    ArmorCollisionPartner entries[c_size];
    int32_t head = 0;
    int32_t tail = 0;
};

class IArmor : public IBase {
public:
    static constexpr uint32_t c_iid = c_iidArmor;

    virtual void setOwner(IObject* owner) = 0;
    // Stores at most 128.
    virtual void setMaxHitPoints(float value) = 0;
    virtual float getMaxHitPoints() = 0;
    virtual void setHitPoints(float value) = 0;
    virtual float getHitPoints() = 0;
    virtual void takeDamage(float damage) = 0;
    virtual void repair(float amount) = 0;
    virtual void setCriticalDamage(float value) = 0;
    virtual float getCriticalDamage() = 0;
    virtual void setStoredInt(int32_t value) = 0;
    virtual int32_t getStoredInt() = 0;
    virtual void setDamageMod(float value) = 0;
    virtual float getDamageMod() = 0;
    virtual void setAngleMod(float value) = 0;
    virtual float getAngleMod() = 0;
    virtual void setSpeedMod(float value) = 0;
    virtual float getSpeedMod() = 0;
    virtual void setDamageFromWater(bool on) = 0;
    virtual bool getDamageFromWater() = 0;
    // Sets the delay and the water timer.
    virtual void setWaterDamageDelay(float seconds) = 0;
    virtual float getWaterDamageTimer() = 0;
    virtual void setContactMaterial(int32_t material) = 0;
    virtual int32_t getContactMaterial() = 0;
    // The last contact material below 16.
    virtual int32_t getSmallContactMaterial() = 0;
    virtual void setHitOffset(float x, float y, float z) = 0;
    virtual Vec3 getHitOffset() = 0;
    // Ignored for -1 and while destroyed; remembered for two seconds.
    virtual void setAttacker(int32_t playerId) = 0;
    virtual int32_t getAttacker() = 0;
    virtual void setTeamKillFlag(bool on) = 0;
    virtual bool getTeamKillFlag() = 0;
    virtual void setAttackerWeapon(int32_t weapon) = 0;
    virtual int32_t getAttackerWeapon() = 0;
    virtual IObject* getOwner() = 0;
    // The per-tick step; false stops the owner's death timer for this tick.
    virtual bool update(float dt) = 0;
    // True while a hit-point change is being processed.
    virtual bool isChangingHitPoints() = 0;
    virtual void setExplosionRadius(float value) = 0;
    virtual float getExplosionRadius() = 0;
    virtual void setExplosionMaterial(int32_t material) = 0;
    virtual int32_t getExplosionMaterial() = 0;
    virtual void setExplosionForce(float value) = 0;
    virtual float getExplosionForce() = 0;
    virtual void setExplosionForceMod(float value) = 0;
    virtual float getExplosionForceMod() = 0;
    virtual void setExplosionForceMax(float value) = 0;
    virtual float getExplosionForceMax() = 0;
    virtual void setStoredFloatB(float value) = 0;
    virtual float getStoredFloatB() = 0;
    virtual bool isDestroyed() = 0;
    virtual bool isCritical() = 0;
    // Ignored while destroyed.
    virtual void setHpLostWhileCriticalDamage(float perSecond) = 0;
    virtual float getHpLostWhileCriticalDamage() = 0;
    virtual void setHpLostWhileUpSideDown(float perSecond) = 0;
    virtual float getHpLostWhileUpSideDown() = 0;
    virtual void setHpLostWhileDamageFromWater(float perHit) = 0;
    virtual float getHpLostWhileDamageFromWater() = 0;
    // A contact was reported during this tick.
    virtual void setInContact() = 0;
    virtual void setCanBeRepairedAndDestroyed(bool on) = 0;
    virtual bool getCanBeRepairedAndDestroyed() = 0;
    virtual bool isInWater() = 0;
    virtual void setPeakHeight(float height) = 0;
    virtual float getPeakHeight() = 0;
    virtual void setDeepWaterLevel(float depth) = 0;
    virtual float getDeepWaterLevel() = 0;
    virtual void setHpLostWhileDamageFromDeepWater(float perHit) = 0;
    virtual float getHpLostWhileDamageFromDeepWater() = 0;
    virtual void setDamageFromDeepWater(bool on) = 0;
    virtual bool getDamageFromDeepWater() = 0;
    // Sets the delay and the deep water timer.
    virtual void setDeepWaterDamageDelay(float seconds) = 0;
    virtual float getDeepWaterDamageTimer() = 0;
    virtual void addCollisionPartner(IObject* object) = 0;
    virtual const ArmorCollisionPartners& getCollisionPartners() = 0;
    virtual void clearCollisionPartners() = 0;
    virtual bool isCollisionPartner(IObject* object) = 0;
    virtual ~IArmor() = default;
    virtual void setStoredFloatA(float value) = 0;
    virtual float getStoredFloatA() = 0;
    virtual void setExplosionDamage(float value) = 0;
    virtual float getExplosionDamage() = 0;
};

} // namespace tovi::kov2::world
