/*
 * Emitters: the engine's spawner of effect objects (smoke, sparks, debris,
 * wrecks). The template (class 38005, class name "Emitter") names a child
 * template; a running emitter spawns objects of it at a rate drawn from its
 * distributions, placed and set moving in its own frame, for cycles of a
 * drawn length that may repeat. A sprite particle child gets one object that
 * the emitter feeds particle by particle. Events start (0) and stop (1) it:
 *
 *     ObjectTemplate.create Emitter Sparks
 *     ObjectTemplate.template SparkParticle
 *     ObjectTemplate.intensity CRD_UNIFORM/10/20/0
 *     ...
 *     emitter->handleEvent(0, nullptr);        // or startAtCreation 1
 *
 * An emitter spawns only while it counts as near the camera: within
 * lodDistance of the object manager's camera when it starts, or when the
 * object drawer last measured it, for 100 renderer frames. The null renderer
 * never counts a frame, so on a server an emitter started near the camera
 * keeps spawning and one started farther away never does. Spawn effects
 * (isSpawnEffect) run only on a game server, which makes their objects.
 */
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Math/OverTimeDistribution.h"
#include "Engine/Math/Random.h"
#include "Engine/WorldObjTemplBase/SimpleObject.h"
#include "Engine/WorldObjTemplBase/SimpleObjectTemplate.h"
#include "Engine/WorldObjTemplFx/EffectServices.h"

namespace tovi::kov2::world {

class EmitterTemplate : public SimpleObjectTemplate {
public:
    static constexpr uint32_t c_classId = c_classIdEmitterTemplate;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.ObjectTemplate.Emitter";
    static constexpr const char* c_className = "Emitter";

    EmitterTemplate();

    uint32_t getClassId() override { return c_classId; }
    IObjectTemplate* queryImplementation(uint32_t classId) override;
    // A new Emitter from the emitter pool; null without the pool.
    IObject* createObject() override;
    // Makes, starts and removes one object of the child template, so that
    // its resources load before play.
    void precache() override;
    bool save(IStream* stream) override;

    // Ignored outside 0 .. 1.
    void setStartProbability(float probability);
    // The child template, looked up by name; null when there is none.
    IObjectTemplate* findChildTemplate() const;

    std::string m_childTemplateName;
    bool m_looping = false;
    bool m_addEmitterSpeed = false;
    float m_emitterSpeedScale = 1.0f;
    bool m_startAtCreation = false;
    float m_startProbability = 1.0f;
    float m_intensityAtSpeed = 0.0f;
    float m_lodDistance = 300.0f;
    RandomDistribution m_delay = RandomDistribution::constant(0.0f);
    RandomDistribution m_timeToLive = RandomDistribution::constant(10.0f);
    RandomDistribution m_intensity = RandomDistribution::constant(1.0f);
    OverTimeDistribution m_intensityOverTime{1.0f};
    bool m_useCameraOrientation = false;
    RandomDistribution m_relativePositionInDof = RandomDistribution::constant(0.0f);
    RandomDistribution m_relativePositionInUp = RandomDistribution::constant(0.0f);
    RandomDistribution m_relativePositionInRight = RandomDistribution::constant(0.0f);
    RandomDistribution m_positionalSpeedInDof = RandomDistribution::constant(0.0f);
    RandomDistribution m_positionalSpeedInUp = RandomDistribution::constant(0.0f);
    RandomDistribution m_positionalSpeedInRight = RandomDistribution::constant(0.0f);
    RandomDistribution m_rotationalSpeedInDof = RandomDistribution::constant(1.0f);
    RandomDistribution m_rotationalSpeedInUp = RandomDistribution::constant(1.0f);
    RandomDistribution m_rotationalSpeedInRight = RandomDistribution::constant(1.0f);
    RandomDistribution m_startRotation = RandomDistribution::constant(1.0f);
    bool m_hasOverDamage = false;
    bool m_noPhysics = false;
    bool m_addChild = false;
    bool m_showInFirstPerson = false;
    bool m_showInThirdPerson = false;
    bool m_moveToWaterSurface = false;
    bool m_isSpawnEffect = false;

protected:
    ~EmitterTemplate() override = default;

private:
    std::string emitterBlock();
};

class Emitter : public SimpleObject {
public:
    static void* operator new(size_t size) noexcept { return allocateEffectMemory(EPEmitter, size); }
    static void operator delete(void* memory) { freeEffectMemory(EPEmitter, memory); }

    explicit Emitter(EmitterTemplate* objectTemplate);

    // Starts at once with startAtCreation, unless the emitter has a parent.
    void init() override;
    // 0 starts, 1 stops; others are ignored.
    void handleEvent(int32_t type, const void* data) override;
    // The emission of one tick; nothing with update flag 0x4.
    void updateInGroup(float dt, uint32_t updateFlags) override;
    // The object drawer's camera distance: near within lodDistance.
    void updateVisual(float frameTime, float distanceToCamera) override;
    // Finishes the particle system object first.
    void destroy() override;

    // Set by the carrier soldier's first-person switch; -1 when not seen in first person.
    void setFirstPersonFov(float fov) { m_firstPersonFov = fov; }
    float getFirstPersonFov() const { return m_firstPersonFov; }

    bool isRunning() const { return (mFlags & OFInUpdateList) != 0; }
    float getAge() const { return m_age; }
    float getCycleLength() const { return m_timeToLive; }
    float getNextEmissionTime() const { return m_nextEmissionTime; }
    uint32_t getVisibleUntilFrame() const { return m_visibleUntilFrame; }
    // The sprite particle object this emitter feeds; null without one.
    IObject* getParticleSystemObject() const;
    // Seconds until the next object for a carrier at that speed (draws the intensity).
    float emissionInterval(float carrierSpeed);

protected:
    ~Emitter() override;

    EmitterTemplate* emitterTemplate() const { return static_cast<EmitterTemplate*>(m_template); }

private:
    // What one spawn needs of the update it belongs to.
    struct SpawnFrame {
        Mat4 orientation;
        Vec3 position;
        Vec3 moved;
        float step;
    };

    void start();
    void stop();
    bool isSpawnEffect() const { return emitterTemplate()->m_isSpawnEffect; }
    bool isSuppressed(uint32_t frame) const;
    // The looping emitter's catch-up while suppressed: at most 1.5 s stays due.
    void skipBacklog();
    void spawnDue(float step);
    void spawnOne(SpawnFrame& frame, float t);
    IObject* createChild(SpawnFrame& frame, const Vec3& position);
    void feedParticleSystem(IObject* system, Vec3 velocity, const Vec3& position);
    void startChild(IObject* child, Vec3 velocity, const SpawnFrame& frame);
    // The carrier's physics node (the root's), null without one.
    IBase* carrier();
    float carrierSpeed();
    Vec3 carrierVelocityAt(const Vec3& point);
    // Tells the parent effect bundle; nothing without one.
    void tellParent(bool started);
    // Finishes the particle system object; keepUpdating lets it run until its particles are gone.
    void finishParticleSystem(bool keepUpdating);
    void trace(const char* text);

    float m_firstPersonFov = -1.0f;
    float m_delayLeft = 0.0f;
    float m_timeToLive = 0.0f;
    float m_age = 0.0f;
    float m_nextEmissionTime = 0.0f;
    Vec3 m_previousPosition;
    IObjectTemplate* m_childTemplate = nullptr;
    uint32_t m_visibleUntilFrame = 0;
    // By id: the world may destroy the object first.
    uint32_t m_particleSystemId = 0;
};

} // namespace tovi::kov2::world
