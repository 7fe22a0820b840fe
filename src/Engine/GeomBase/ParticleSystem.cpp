/*
 * Moves, ages and draws the particles of one system. An emission draws the random values of a
 * particle once and stores them in it; each update then integrates the motion, returns dead
 * particles to the pool and refits the box, and each draw works out colour, turn and animation
 * frame before filing the sprite. Motion therefore belongs to the update, while turn and animation
 * use the step the last update left in m_lastStep, which a draw sets back to zero. The counters of
 * live and filed particles are shared by all systems.
 */
#include "Engine/GeomBase/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Profiler.h"
#include "Engine/GeomBase/GeometryPools.h"
#include "Engine/GeomBase/ParticleSystemTemplate.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/World/IPhysicsSystem.h"
#include "Engine/World/WorldManagers.h"

namespace tovi::kov2::geom {

namespace {

const char* const c_particleSystemSource = "Engine\\GeomBase\\ParticleSystem";
constexpr float c_particleGravity = 9.82f;
constexpr float c_particlePi = 3.14159265358979f;

// Shared by all systems. g_filedThisFrame counts for the frame in g_filedFrame; -1 there means
// nothing has been drawn yet.
uint32_t g_liveParticles = 0;
uint32_t g_filedThisFrame = 0;
int32_t g_filedFrame = -1;

int32_t particleFrameNow() { return rend::renderer != nullptr ? rend::renderer->getFrameNumber() : 0; }

// The negated test also sends NaN to 0, so the cast sees just values between 0 and 255. It
// truncates: 127.9 gives 127.
uint32_t particleColourChannel(float value)
{
    // Above 255 saturates; below 0 (a negative colour offset) stays black.
    if (!(value > 0.0f))
        return 0;
    return value >= 255.0f ? 255u : uint32_t(value);
}

Vec4 sampleParticleColour(const OverTimeVec4Distribution& colour, float t)
{
    return Vec4(colour.channel(0).getValue(t), colour.channel(1).getValue(t), colour.channel(2).getValue(t),
                colour.channel(3).getValue(t));
}

} // namespace

// Being noexcept, a null result makes the new expression skip the constructor and yield null, so
// an empty pool reaches the caller as a null system.
void* ParticleSystem::operator new(size_t size) noexcept
{
    return size <= sizeof(ParticleSystem) ? particleSystemPool.alloc() : nullptr;
}

void ParticleSystem::operator delete(void* memory) { particleSystemPool.free(memory); }

uint32_t ParticleSystem::getLiveParticleCount() { return g_liveParticles; }

// The stored count is cleared by the first draw of a new frame; until that draw it is stale, so a
// frame mismatch answers 0.
uint32_t ParticleSystem::getFiledThisFrame() { return g_filedFrame == particleFrameNow() ? g_filedThisFrame : 0; }

ParticleSystem::ParticleSystem(ParticleSystemTemplate* owner) : m_template(RefPtr<ParticleSystemTemplate>::share(owner))
{
    m_transform.setIdentity();
}

// The particles were built in pool memory with placement new, so each is destroyed by hand before
// its memory goes back. The minimum keeps the unsigned shared count from wrapping below zero.
ParticleSystem::~ParticleSystem()
{
    for (Particle* particle : m_particles) {
        particle->~Particle();
        particlePool.free(particle);
    }
    g_liveParticles -= std::min<uint32_t>(g_liveParticles, uint32_t(m_particles.size()));
}

IGeometryTemplate* ParticleSystem::getTemplate() { return m_template.get(); }

// Random parameters are drawn here and kept for the particle's life; the over-time curves later
// scale them. Without pool memory the emission is dropped and no count changes.
void ParticleSystem::emit(const Vec3& position, const Vec3& velocity, float colourPosition)
{
    const ParticleParameters& p = m_template->parameters();
    void* memory = particlePool.alloc();
    if (memory == nullptr)
        return;
    auto* particle = new (memory) Particle();
    const float timeToLive = p.timeToLive.getValue();
    particle->velocity = velocity;
    particle->birthTime = m_time;
    particle->deathTime = m_time + double(timeToLive);
    particle->gravityModifier = p.gravityModifier.getValue();
    particle->drag = p.drag.getValue();
    particle->position = p.anchoring ? m_anchor : position;
    particle->sprite.position = particle->position;
    particle->sprite.previousPosition = particle->position;
    particle->sprite.rotation = p.initRotation.getValue() * c_particlePi / 180.0f;
    particle->rotationSpeed = p.rotationSpeed.getValue();
    particle->sprite.phase = p.initAnimationFrame.getValue();
    particle->animationSpeed = p.animationSpeed.getValue();
    particle->size = p.size.getValue();
    particle->xySizeRatio = p.xySizeRatio.getValue();
    particle->colourOffset = p.colorOffset.getValue();
    particle->turnsInMovingDirection = p.turnsInMovingDirection;
    // Points at the template's own material, which m_template keeps alive. Refreshing that
    // material thus reaches every sprite already emitted.
    particle->sprite.material = &m_template->spriteMaterial();
    particle->sprite.kind = rend::TKSprite;
    particle->colourPosition = colourPosition;
    particle->alphaScale = m_alphaScale;
    // The next update compares its own number with this one: emitted at count 7, the particle
    // matches the update numbered 7 and not number 8.
    particle->birthUpdate = m_updates;
    m_particles.push_back(particle);
    ++g_liveParticles;
    if (m_particles.size() >= c_maxSystemParticles)
        DebugMessage(DTAssert, c_particleSystemSource, __LINE__, "mParticles.size() < 5000");
    if (g_liveParticles >= c_maxLiveParticles)
        DebugMessage(DTAssert, c_particleSystemSource, __LINE__, "mNumParticles < 10000");
}

// Born at 2 and dying at 6, a particle is 0.25 old at time 3. A life of zero or less counts as
// fully aged, which also avoids the division by zero.
float ParticleSystem::ageOf(const Particle& particle) const
{
    const double life = particle.deathTime - particle.birthTime;
    if (!(life > 0.0))
        return 1.0f;
    return float(std::clamp((m_time - particle.birthTime) / life, 0.0, 1.0));
}

void ParticleSystem::update(float dt)
{
    KOV2_PROFILE_SCOPE("particleSystemUpdate");
    const ParticleParameters& p = m_template->parameters();
    m_time += double(dt);
    m_lastStep = dt;
    Vec3 wind;
    if (world::physicsSystem != nullptr)
        world::physicsSystem->getWind(wind);
    // Counted by the system, not by the renderer's frames: a server's renderer
    // counts none, and its particles would never age.
    const uint32_t thisUpdate = m_updates++;
    // Inverted limits, so the first surviving particle replaces both corners.
    Vec3 low(999999.0f, 999999.0f, 999999.0f), high(-999999.0f, -999999.0f, -999999.0f);
    float largestHalfSize = -1.0f;
    // Survivors are moved down over the gaps of the dead, keeping their order: with A dead in A,
    // B, C, the list becomes B, C and the tail is cut after the loop.
    size_t kept = 0;
    for (Particle* particle : m_particles) {
        // Born since the last update: its life counts from the next one.
        if (particle->birthUpdate == thisUpdate) {
            // Shifting both times keeps the length of life and cancels the step just added to
            // m_time, so the age stays 0. The particle still moves in this update.
            particle->birthTime += double(dt);
            particle->deathTime += double(dt);
        }
        if (m_time >= particle->deathTime) {
            particle->~Particle();
            particlePool.free(particle);
            --g_liveParticles;
            continue;
        }
        const float t = ageOf(*particle);
        particle->sprite.halfHeight = particle->size * p.sizeOverTime.getValue(t);
        particle->sprite.halfWidth =
            particle->sprite.halfHeight * particle->xySizeRatio * p.xySizeRatioOverTime.getValue(t);
        largestHalfSize = std::max({largestHalfSize, particle->sprite.halfHeight, particle->sprite.halfWidth});
        // Drag acts on the speed relative to the wind, so a particle drifting exactly with the
        // wind feels none.
        const Vec3 relative = particle->velocity - wind;
        const Vec3 force = relative * (particle->drag * p.dragOverTime.getValue(t));
        const Vec3 acceleration(
            -force.x, -c_particleGravity * particle->gravityModifier * p.gravityModifierOverTime.getValue(t) - force.y,
            -force.z);
        // Position goes first because it needs the old velocity. From rest with an acceleration of
        // -10 and a step of 0.1, it moves by -0.05 and the velocity becomes -1.
        particle->position += (particle->velocity + acceleration * (dt / 2.0f)) * dt;
        particle->velocity += acceleration * dt;
        if (p.anchoring)
            particle->position = m_anchor;
        low = Vec3(std::min(low.x, particle->position.x), std::min(low.y, particle->position.y),
                   std::min(low.z, particle->position.z));
        high = Vec3(std::max(high.x, particle->position.x), std::max(high.y, particle->position.y),
                    std::max(high.z, particle->position.z));
        m_particles[kept++] = particle;
    }
    m_particles.resize(kept);
    // An empty system keeps the box, radius and transform of its last update with particles.
    if (m_particles.empty())
        return;
    const float grow = largestHalfSize / 2.0f;
    low -= Vec3(grow, grow, grow);
    high += Vec3(grow, grow, grow);
    // The box is stored relative to its centre and the transform carries that centre: limits of 2
    // and 6 on one axis give a centre of 4 and a box from -2 to 2.
    const Vec3 centre = (low + high) * 0.5f;
    m_transform.setIdentity();
    m_transform.setRow(3, centre);
    m_box.setMin(low - centre);
    m_box.setMax(high - centre);
    m_boxValid = true;
    m_radius = (high - centre).length();
}

// Channels run from 0 to 255 and are packed as alpha, red, green, blue: 255, 255, 128, 0 becomes
// 0xFFFF8000. An alpha of 8 or less returns false and leaves the output untouched.
bool ParticleSystem::colourOf(const Particle& particle, float t, uint32_t& colour) const
{
    const ParticleParameters& p = m_template->parameters();
    Vec4 rgba = sampleParticleColour(p.colorRGBAOverTime, t);
    const float alpha = rgba.w * particle.alphaScale;
    if (!(alpha > 8.0f))
        return false;
    // A static colour is picked by the particle's own colour position instead of its age; alpha
    // still follows the age.
    if (p.hasStaticColor) {
        const Vec4 fixed = sampleParticleColour(p.colorRGBAOverTime, std::clamp(particle.colourPosition, 0.0f, 1.0f));
        rgba.x = fixed.x;
        rgba.y = fixed.y;
        rgba.z = fixed.z;
    } else {
        rgba.x += particle.colourOffset;
        rgba.y += particle.colourOffset;
        rgba.z += particle.colourOffset;
    }
    colour = particleColourChannel(alpha) << 24 | particleColourChannel(rgba.x) << 16 | particleColourChannel(rgba.y) << 8 |
             particleColourChannel(rgba.z);
    return true;
}

void ParticleSystem::turn(Particle& particle, float t, const Mat4& viewMatrix)
{
    if (particle.turnsInMovingDirection) {
        const Vec3 now = viewMatrix.transformPoint(particle.position);
        const Vec3 before = viewMatrix.transformPoint(particle.sprite.previousPosition);
        // The quarter turn taken off makes upward motion in view space a rotation of 0: atan2(1,
        // 0) is half pi, less half pi.
        particle.sprite.rotation = std::atan2(now.y - before.y, now.x - before.x) - c_particlePi / 2.0f;
        particle.sprite.previousPosition = particle.position;
        return;
    }
    particle.sprite.rotation += m_template->parameters().rotationSpeedOverTime.getValue(t) * particle.rotationSpeed *
                                m_lastStep * c_particlePi / 180.0f;
}

void ParticleSystem::animate(Particle& particle, float t)
{
    if (!m_template->isAnimated())
        return;
    const uint32_t frames = m_template->getNumAnimationFrames();
    if (m_template->hasFrameGrid()) {
        particle.sprite.framesPerSide = ParticleSystemTemplate::framesPerSide(frames);
        particle.sprite.frameSize = particle.sprite.framesPerSide != 0 ? 1.0f / float(particle.sprite.framesPerSide) : 1.0f;
    }
    // Dividing by the frame count makes the phase a fraction of the whole cycle: 10 frames a
    // second over 0.1 s with 20 frames adds 0.05, one frame.
    if (frames != 0)
        particle.sprite.phase += m_template->parameters().animationSpeedOverTime.getValue(t) * particle.animationSpeed *
                                 m_lastStep / float(frames);
}

void ParticleSystem::render(rend::IRenderView* view, IDrawContext*)
{
    KOV2_PROFILE_SCOPE("particleSystemDraw");
    rend::IRenderer* renderer = rend::renderer;
    if (view == nullptr || renderer == nullptr)
        return;
    const int32_t frame = renderer->getFrameNumber();
    if (frame != g_filedFrame) {
        g_filedFrame = frame;
        g_filedThisFrame = 0;
    }
    const Mat4& viewMatrix = *view->getViewMatrix();
    const float farDistance = view->getFar();
    const Vec3 eye = view->getCameraMatrix()->getTranslation();
    // The third column of the view matrix is the view axis in world space, so the dot product
    // below is the depth along it; particles at or behind the eye are skipped.
    const Vec3 viewDirection(viewMatrix.m[0][2], viewMatrix.m[1][2], viewMatrix.m[2][2]);
    // Refreshed once a draw: the template's texture and blending may change between frames.
    m_template->spriteMaterial();
    for (Particle* particle : m_particles) {
        particle->sprite.position = particle->position;
        const Vec3 offset = particle->position - eye;
        const float depth = dot(offset, viewDirection);
        if (!(depth > 0.0f))
            continue;
        particle->sprite.depth = depth;
        const float t = ageOf(*particle);
        if (!colourOf(*particle, t, particle->sprite.colour))
            continue;
        // The factor grows with the squared distance: 0.04 at 100 units, and 1 from 500 units on.
        renderer->setTextureLodFactor(std::min(offset.lengthSquared() * 0.000004f, 1.0f));
        turn(*particle, t, viewMatrix);
        animate(*particle, t);
        renderer->addTranslucent(&particle->sprite, farDistance, -1.0f);
        ++g_filedThisFrame;
    }
    // A second draw before the next update then adds no further turn or animation.
    m_lastStep = 0.0f;
    renderer->setTextureLodFactor(-1.0f);
}

} // namespace tovi::kov2::geom
