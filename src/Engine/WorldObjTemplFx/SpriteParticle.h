/*
 * Sprite particles: clouds of camera-facing textured quads (smoke puffs,
 * sparks, dust). The template (class 38048, class name "SpriteParticle")
 * owns a particle system template (Engine/GeomBase) and forwards its
 * ObjectTemplate properties to it; each object owns one particle system,
 * installed as its geometry. An emitter makes one object of the template and
 * hands it particle after particle:
 *
 *     sprite->addParticle(position, velocity, 0.0f);
 *     sprite->finish();                       // the emitter is done with it
 *
 * An object holds itself in the grid and the updates while it has particles
 * and ends itself once it is finished and they are gone. Without the
 * geometry module's particle pools an object has no system: it holds no
 * particles, and a finished one ends at its next update.
 */
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Core/RefPtr.h"
#include "Engine/GeomBase/ParticleSystem.h"
#include "Engine/GeomBase/ParticleSystemTemplate.h"
#include "Engine/WorldObjTemplFx/ParticleTemplateBase.h"
#include "Engine/WorldObjTemplFx/EffectServices.h"
#include "Engine/WorldObject/Object.h"

namespace tovi::kov2::world {

class SpriteParticleTemplate : public ParticleTemplateBase<SpriteParticleTemplate, class SpriteParticle> {
public:
    static constexpr uint32_t c_classId = c_classIdSpriteParticleTemplate;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.ObjectTemplate.SpriteParticleNew";
    static constexpr const char* c_className = "SpriteParticle";


    geom::ParticleSystemTemplate& system() { return *m_system; }
    geom::ParticleParameters& parameters() { return m_system->parameters(); }
    // Loads the texture, without mip maps while useMipMaps is off.
    void setTexture(const std::string& name);

    bool m_useMipMaps = true;

protected:
    ~SpriteParticleTemplate() override = default;

private:
    friend class ParticleTemplateBase;
    std::string propertyBlock();

    RefPtr<geom::ParticleSystemTemplate> m_system{new geom::ParticleSystemTemplate()};
};

class SpriteParticle : public CountedObject<ObjectBase, c_classIdObject> {
public:
    static void* operator new(size_t size) noexcept { return allocateEffectMemory(EPSpriteParticle, size); }
    static void operator delete(void* memory) { freeEffectMemory(EPSpriteParticle, memory); }

    explicit SpriteParticle(SpriteParticleTemplate* objectTemplate);

    float getBoundingRadius() override { return m_radius; }
    // Runs the particles; a finished object without particles ends itself.
    void updateInGroup(float dt, uint32_t updateFlags) override;

    // One particle at the absolute position; staticColorTime is the life
    // position whose colour a static-colour particle keeps.
    void addParticle(const Vec3& position, const Vec3& velocity, float staticColorTime);
    // The emitter no longer feeds this object.
    void finish() { m_finished = true; }
    bool isFinished() const { return m_finished; }
    geom::ParticleSystem* getParticleSystem() const { return m_system; }

protected:
    ~SpriteParticle() override = default;

private:
    void end();

    // The reference the template handed out; the geometry component holds another.
    geom::ParticleSystem* m_system = nullptr;
    float m_radius = 1.0f;
    bool m_finished = false;
};

// The object as a sprite particle, null when it is none.
SpriteParticle* asSpriteParticle(IObject* object);

} // namespace tovi::kov2::world
