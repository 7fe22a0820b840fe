/*
 * A particle system: the particles of one sprite particle object, made by
 * its template (ParticleSystemTemplate::createGeometry) and installed as the
 * object's geometry. The emitter adds particles, the object advances them
 * every frame, and the object drawer's render files each live particle as a
 * camera-facing sprite with the renderer's translucency sorter:
 *
 *     system->emit(position, velocity, 0.0f);
 *     system->update(dt);                  // moves, ages and removes them
 *     system->render(view, nullptr);       // files the sprites for this frame
 *
 * Particles move under gravity, the world's wind and their own drag, and
 * change size, colour, turn and animation frame over their normalised life.
 * Particles and systems come from the geometry module's pools; a pool that
 * gives nothing drops the emission.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Core/IBase.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Geom/PlainGeometryInstance.h"
#include "Engine/Math/BoundingBox.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Math/Vector.h"
#include "Engine/RendTranslucencySorter/TranslucencySorter.h"
#include "Engine/World/IGeometryInstance.h"

namespace tovi::kov2::geom {

class ParticleSystemTemplate;

struct Particle {
    Vec3 velocity;
    double birthTime = 0.0;
    double deathTime = 0.0;
    float gravityModifier = 1.0f;
    float drag = 0.0f;
    Vec3 position;
    rend::SpriteItem sprite;
    float rotationSpeed = 0.0f; // degrees per second
    bool turnsInMovingDirection = false;
    float animationSpeed = 0.0f;
    float size = 1.0f;
    float xySizeRatio = 1.0f;
    float colourPosition = 0.0f;
    float colourOffset = 0.0f;
    float alphaScale = 1.0f;
    // The system's count of updates at emission: the update that follows does not age it.
    uint32_t birthUpdate = 0;
};

class ParticleSystem final : public RefCounted<PlainGeometryInstance> {
public:
    static constexpr uint32_t c_maxSystemParticles = 5000;
    static constexpr uint32_t c_maxLiveParticles = 10000;

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* memory);

    explicit ParticleSystem(ParticleSystemTemplate* owner);

    void render(rend::IRenderView* view, IDrawContext* context) override;
    int32_t getRenderType() override { return 3; }
    bool acceptsContext(IDrawContext*) override { return false; }
    IGeometryTemplate* getTemplate() override;
    const BoundingBox* getBoundingBox() override { return &m_box; }
    float getRadius() override { return m_radius; }
    void setTransform(const Mat4*) override {}

    // One particle at the absolute position (the anchor with anchoring on).
    void emit(const Vec3& position, const Vec3& velocity, float colourPosition);
    void update(float dt);
    uint32_t getParticleCount() const { return uint32_t(m_particles.size()); }
    const Particle* getParticle(uint32_t index) const { return m_particles[index]; }
    // Identity turn, translation at the centre of the particles' box.
    const Mat4& getTransform() const { return m_transform; }
    bool hasValidBox() const { return m_boxValid; }

    // Live particles in all systems; particles filed for drawing this frame.
    static uint32_t getLiveParticleCount();
    static uint32_t getFiledThisFrame();

private:
    ~ParticleSystem() override;

    // The particle's normalised age, 0 at birth and 1 at death.
    float ageOf(const Particle& particle) const;
    bool colourOf(const Particle& particle, float t, uint32_t& colour) const;
    void turn(Particle& particle, float t, const Mat4& viewMatrix);
    void animate(Particle& particle, float t);

    RefPtr<ParticleSystemTemplate> m_template;
    BoundingBox m_box;
    bool m_boxValid = false;
    float m_radius = 0.0f;
    Mat4 m_transform;
    std::vector<Particle*> m_particles;
    double m_time = 0.0;
    float m_lastStep = 0.0f;
    uint32_t m_updates = 0;
    Vec3 m_anchor;
    float m_alphaScale = 1.0f;
};

} // namespace tovi::kov2::geom
