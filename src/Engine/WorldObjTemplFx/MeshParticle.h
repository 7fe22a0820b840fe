/*
 * Mesh particles: short-lived objects that show a mesh and fly as point
 * masses (debris, shells, chunks). The template (class 38011, class name
 * "Particle") holds the distributions each particle draws its life time,
 * size, gravity factor and drag from, and the curves that scale them over
 * the particle's life; emitters spawn them like any other child:
 *
 *     ObjectTemplate.create Particle Shell
 *     ObjectTemplate.mesh shell                 ; geometry "MRMMesh:shell"
 *     ObjectTemplate.timeToLive CRD_UNIFORM/2/3/0
 *
 * A particle removes itself once its life is over, never in the world tick
 * in which it was made (the world's tick count says which that was).
 */
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Math/OverTimeDistribution.h"
#include "Engine/Math/Random.h"
#include "Engine/WorldObjTemplFx/EffectServices.h"
#include "Engine/WorldObjTemplFx/ParticleTemplateBase.h"
#include "Engine/WorldObject/PlayerObject.h"

namespace tovi::kov2::geom {
class IGeometryTemplate;
}

namespace tovi::kov2::world {

class ParticleTemplate : public ParticleTemplateBase<ParticleTemplate, class Particle> {
public:
    static constexpr uint32_t c_classId = c_classIdParticleTemplate;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.ObjectTemplate.Particle";
    static constexpr const char* c_className = "Particle";


    // The geometry template of the name, looked up at the first use and kept;
    // null (and a Warning per object) while there is none.
    geom::IGeometryTemplate* resolveGeometry(const std::string& objectTemplateName);

    std::string m_geometryName;
    bool m_hasCollisionPhysics = false;
    Vec3 m_sizeModifier;
    RandomDistribution m_timeToLive = RandomDistribution::constant(10.0f);
    RandomDistribution m_size = RandomDistribution::constant(1.0f);
    RandomDistribution m_gravityModifier = RandomDistribution::constant(1.0f);
    RandomDistribution m_drag = RandomDistribution::constant(0.0f);
    OverTimeDistribution m_alphaOverTime{1.0f};
    OverTimeDistribution m_sizeOverTime{1.0f};
    OverTimeDistribution m_gravityModifierOverTime{1.0f};
    OverTimeDistribution m_dragOverTime{1.0f};

protected:
    ~ParticleTemplate() override = default;

private:
    friend class ParticleTemplateBase;
    std::string propertyBlock();

    geom::IGeometryTemplate* m_geometryTemplate = nullptr;
};

class Particle : public PlayerObject {
public:
    static void* operator new(size_t size) noexcept { return allocateEffectMemory(EPMeshParticle, size); }
    static void operator delete(void* memory) { freeEffectMemory(EPMeshParticle, memory); }

    explicit Particle(ParticleTemplate* objectTemplate);

    // Flight, scale and fade of one tick; the end of the life.
    void updateInGroup(float dt, uint32_t updateFlags) override;

    float getAge() const { return m_age; }
    float getLifeTime() const { return m_lifeTime; }
    float getSize() const { return m_size; }
    float getGravityFactor() const { return m_gravityFactor; }
    float getDragValue() const { return m_drag; }

    // Particles alive in the process.
    static int32_t liveCount();

protected:
    ~Particle() override;

    ParticleTemplate* particleTemplate() const { return static_cast<ParticleTemplate*>(m_template); }

private:
    void createPhysics();
    void createGeometryInstance();
    void scaleGeometry(float sizeFactor);
    void fadeGeometry(float alpha);

    IBase* m_scale = nullptr;
    // The reference the physics handed out; the object holds another.
    IBase* m_node = nullptr;
    float m_age = 0.0f;
    float m_lifeTime;
    float m_size;
    float m_gravityFactor;
    float m_drag;
    uint32_t m_creationTick;
};

} // namespace tovi::kov2::world
