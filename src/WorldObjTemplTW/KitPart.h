/*
 * Kit parts (template classes 38051 "KitPart" and 38076 "ActiveKitPart"):
 * the visible pieces of a kit that hang on a soldier's bone, with a
 * geometry per team. An active kit part pushes the soldier (a jet or
 * rocket pack): the soldier calls updateActive every tick with his input
 * and animation flags, and asks getAcceleration and the animation names.
 *
 *     ObjectTemplate.create ActiveKitPart JetPack
 *     ObjectTemplate.boneName "Bip01 Spine2"
 *     ObjectTemplate.setTeamGeometry 1 JetPackRed
 *     ObjectTemplate.setTrigger PIAltFire
 *     ObjectTemplate.activeHeatIncrement 0.5        (per second)
 *
 * Obstacles (template class 38063 "Obstacle") hurt and slow the soldiers
 * that touch them; the soldier's side is in TWSoldier.
 */
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "Engine/Core/ClassIds.h"
#include "Engine/Math/Vector.h"
#include "Engine/World/ObjectRef.h"
#include "Engine/WorldObjTemplBase/Bundle.h"
#include "Engine/WorldObjTemplBase/BundleTemplate.h"

namespace tovi::kov2::io {
class PlayerInput;
}

namespace tovi::kov2::world {

class KitPartTemplate : public BundleTemplate {
public:
    static constexpr uint32_t c_classId = 38051;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.ObjectTemplate.KitPart";
    static constexpr const char* c_className = "KitPart";

    KitPartTemplate();

    uint32_t getClassId() override { return c_classId; }
    IObjectTemplate* queryImplementation(uint32_t classId) override;
    IObject* createObject() override;

    // Enters the name into the global bone list; a full list keeps the old bone.
    void setBoneName(const std::string& name);
    const std::string& getBoneName() const;
    // The global bone-name index, 0xFFFF for none.
    uint16_t getBoneIndex() const { return m_bone; }
    void setCopyCount(int32_t count) { m_copyCount = count; }
    int32_t getCopyCount() const { return m_copyCount; }
    // The first geometry entered for a team stays.
    void setTeamGeometry(int32_t team, const std::string& geometry) { m_teamGeometry.emplace(team, geometry); }
    // The team's geometry, else team 0's; null with neither.
    const std::string* getTeamGeometry(int32_t team) const;
    bool isActive() const { return m_active; }

protected:
    ~KitPartTemplate() override = default;

    bool m_active = false;

private:
    uint16_t m_bone;
    int32_t m_copyCount = 0;
    std::map<int32_t, std::string> m_teamGeometry;
};

class KitPart : public Bundle {
public:
    explicit KitPart(KitPartTemplate* objectTemplate) : Bundle(objectTemplate) {}

    // Stores the team and takes the template's geometry for it.
    void setTeam(uint8_t team) override;
    uint8_t getTeam() override { return static_cast<uint8_t>(m_team); }

    KitPartTemplate* kitPartTemplate() const { return static_cast<KitPartTemplate*>(m_template); }

protected:
    ~KitPart() override = default;

    int32_t m_team = 0;
};
static_assert(fitsObjectPool<KitPart>, "KitPart is larger than an object pool element");

// The soldier's situation that chooses an active part's animation names.
enum KitPartSituation : int32_t {
    KPSDefault = 0,
    KPSInAir = 1,
    KPSCrouching = 2,
    KPSLying = 3,
    KPSCount = 4,
};

class ActiveKitPartTemplate : public KitPartTemplate {
public:
    static constexpr uint32_t c_classId = 38076;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.ObjectTemplate.ActiveKitPart";
    static constexpr const char* c_className = "ActiveKitPart";
    static constexpr float c_perTick = 0.033333335f;
    static constexpr float c_ticksPerSecond = 30.0f;
    static constexpr int32_t c_noInput = 55;

    ActiveKitPartTemplate();

    uint32_t getClassId() override { return c_classId; }
    IObjectTemplate* queryImplementation(uint32_t classId) override;
    IObject* createObject() override;

    // The console speaks per second and in seconds; the part works per tick.
    void setActiveHeatIncrement(float perSecond) { m_activeHeatIncrement = perSecond * c_perTick; }
    float getActiveHeatIncrement() const { return m_activeHeatIncrement * c_ticksPerSecond; }
    void setPassiveHeatIncrement(float perSecond) { m_passiveHeatIncrement = perSecond * c_perTick; }
    float getPassiveHeatIncrement() const { return m_passiveHeatIncrement * c_ticksPerSecond; }
    void setCoolingFactor(float perSecond) { m_coolingFactor = perSecond * c_perTick; }
    float getCoolingFactor() const { return m_coolingFactor * c_ticksPerSecond; }
    void setActiveEffectPersistance(float seconds) { m_effectPersistence = seconds * c_ticksPerSecond; }
    float getActiveEffectPersistance() const { return m_effectPersistence * c_perTick; }
    void setBurstFrequency(float perSecond) { m_burstPeriod = 1.0f / perSecond; }
    float getBurstFrequency() const { return 1.0f / m_burstPeriod; }
    // "Empty" (any first letter case) stores an empty name.
    void setAnims(KitPartSituation situation, const std::string& lower, const std::string& upper);

    Vec3 m_activeAcceleration;
    Vec3 m_passiveAcceleration;
    uint32_t m_positiveMask = 0;
    uint32_t m_negativeMask = 0;
    int32_t m_trigger = c_noInput;
    int32_t m_activater = c_noInput;
    bool m_overrideAirMovementInhibitations = false;
    float m_activeHeatIncrement = 0.0f;
    float m_passiveHeatIncrement = 0.0f;
    float m_coolingFactor = 0.0f;
    float m_damping = 1.0f;
    float m_burstTime = 0.0f;
    // Seconds between bursts.
    float m_burstPeriod = 0.0f;
    // In ticks.
    float m_effectPersistence = 0.0f;
    std::string m_defaultEffectTemplate;
    std::string m_fallbackAnims[KPSCount];
    std::string m_lowerAnims[KPSCount];
    std::string m_upperAnims[KPSCount];

protected:
    ~ActiveKitPartTemplate() override = default;
};

class ActiveKitPart : public KitPart {
public:
    enum State : int32_t {
        APSThrusting = 0,
        APSStillActive = 1,
        APSOverheated = 2,
        APSIdle = 3,
        APSOff = 4,
    };
    static constexpr float c_clearAboveReach = 5.0f;
    // The burst timer's step: a rounded tick.
    static constexpr float c_burstStep = 0.0333f;

    explicit ActiveKitPart(ActiveKitPartTemplate* objectTemplate);

    // Finds the effect child and silences the part.
    void init() override;

    // The input-driven update on the server and for the local player:
    // flags are the soldier's lower layer's, soldier the carrier.
    void updateActive(const io::PlayerInput& input, uint32_t flags, IObject* soldier);
    // A client's update of a part whose state came from the network.
    void updateRemote();
    // Zero unless thrusting, or still active after a thrust with space above.
    Vec3 getAcceleration() const;
    // The soldier's lower (or upper) state name and the upper fallback for his situation; empty for none.
    const std::string& getLowerAnim(KitPartSituation situation) const;
    const std::string& getUpperAnim(KitPartSituation situation) const;
    const std::string& getFallbackAnim(KitPartSituation situation) const;

    int32_t getState() const { return m_state; }
    // A state from the network; an unknown one is ignored.
    void setState(int32_t state);
    float getHeat() const { return m_heat; }
    void setHeat(float heat) { m_heat = heat; }
    bool isThrusting() const { return m_thrusting; }
    bool isClearAbove() const { return m_clearAbove; }
    int32_t getLastSoundState() const { return m_lastSoundState; }
    IObject* getEffect() const { return m_effect.get(); }
    // Stops the part's sound.
    void stopVoice();

    // Whether the 5 units straight up from the position are free of objects
    // other than the soldier's own; a test may replace the query.
    virtual bool queryClearAbove(const Vec3& position, IObject* soldier);

    ActiveKitPartTemplate* activeTemplate() const { return static_cast<ActiveKitPartTemplate*>(m_template); }

protected:
    ~ActiveKitPart() override = default;

private:
    void thrust();
    void stayActive();
    void goIdle();
    void cool();
    void sendChildren(int32_t effectEvent, int32_t otherEvent);
    void switchSound(int32_t state);

    int32_t m_state;
    int32_t m_lastSoundState = -1;
    float m_heat = 0.0f;
    float m_burstTimer = -1.0f;
    // The child of the default effect template; it may be deleted on its own.
    ObjectRef m_effect;
    int32_t m_stillActiveTicks = 0;
    bool m_thrusting = false;
    bool m_clearAbove = true;
    // A remote thrust lasts one update unless the network renews it.
    bool m_remoteThrustSeen = false;
};
static_assert(fitsObjectPool<ActiveKitPart>, "ActiveKitPart is larger than an object pool element");

class ObstacleTemplate : public BundleTemplate {
public:
    static constexpr uint32_t c_classId = c_templateClassObstacle;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.ObjectTemplate.Obstacle";
    static constexpr const char* c_className = "Obstacle";

    ObstacleTemplate() = default;

    uint32_t getClassId() override { return c_classId; }
    IObjectTemplate* queryImplementation(uint32_t classId) override;
    IObject* createObject() override;

    // What a soldier takes on first touching an obstacle.
    float m_damage = 5.0f;

protected:
    ~ObstacleTemplate() override = default;
};

class Obstacle : public Bundle {
public:
    explicit Obstacle(ObstacleTemplate* objectTemplate) : Bundle(objectTemplate) {}

    // A soldier counts as handled (his side hurts and slows him); any other
    // object makes the obstacle handle event 0 and is not handled.
    bool handleCollision(IObject* other, const Vec3* velocity, const Vec3* normal, const Vec3* relativePosition,
                         int32_t ownMaterial, int32_t otherMaterial) override;

    ObstacleTemplate* obstacleTemplate() const { return static_cast<ObstacleTemplate*>(m_template); }

protected:
    ~Obstacle() override = default;
};
static_assert(fitsObjectPool<Obstacle>, "Obstacle is larger than an object pool element");

} // namespace tovi::kov2::world
