/*
 * Writes a sprite template's settings as script lines, loads its texture and runs the objects made
 * from it. The constructor takes a particle system from the template, addParticle feeds it, and
 * updateInGroup advances it, then copies its transform and radius to the object. The flags follow
 * the particle count at each update, which also calls end once finish has been called and the last
 * particle is gone. A null m_system means that no particles can be held, so the methods that use
 * it check first.
 */
#include "Engine/WorldObjTemplFx/SpriteParticle.h"

#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/WorldObjTemplBase/TemplateLines.h"

namespace tovi::kov2::world {

namespace {

// Out of the grid, invisible and no longer updated.
constexpr uint32_t c_idleClearFlags = OFVisible | OFInGrid | OFInUpdateList;
// In the grid and visible while it has particles.
constexpr uint32_t c_activeFlags = OFVisible | OFInGrid;

// Both the kind and the value must match, compared exactly: a random spread whose a happens to
// equal the constant is still written out.
bool isConstantSpread(const RandomDistribution& d, float a) { return d.type == CRD_NONE && d.a == a; }

} // namespace

SpriteParticle* asSpriteParticle(IObject* object)
{
    return hasTemplateClass(object, SpriteParticleTemplate::c_classId) ? dynamic_cast<SpriteParticle*>(object)
                                                                        : nullptr;
}

// ---- Template ----

void SpriteParticleTemplate::setTexture(const std::string& name)
{
    rend::ITextureManager* textures = rend::isHeadless() ? nullptr : rend::textureManager;
    if (m_useMipMaps || textures == nullptr) {
        m_system->setTexture(name);
        return;
    }
    // The mip map switch belongs to the manager that other textures load through, so it is off
    // only around this one load and then goes back to what it was, on or off.
    bool mipmaps = textures->getMipmaps();
    textures->setMipmaps(false);
    m_system->setTexture(name);
    textures->setMipmaps(mipmaps);
}

std::string SpriteParticleTemplate::propertyBlock()
{
    const geom::ParticleParameters& p = parameters();
    std::string text;
    LineWriter line(text);
    // Leaves out the line when the setting equals the given constant, for example a timeToLive
    // fixed at 10. Whoever reads the lines back has to start from the same constants, so a changed
    // default must be changed here too.
    auto unlessConstant = [&line](const char* key, const RandomDistribution& d, float a) {
        if (!isConstantSpread(d, a))
            line.value(key, d);
    };
    auto keyed = [&line](const char* key, const OverTimeDistribution& d) {
        if (d.hasKeys())
            line.value(key, d);
    };
    if (p.hasCollisionPhysics)
        line.flag("ObjectTemplate.hasCollisionPhysics");
    if (p.hasResponsePhysics)
        line.flag("ObjectTemplate.hasResponsePhysics");
    unlessConstant("ObjectTemplate.timeToLive", p.timeToLive, 10.0f);
    unlessConstant("ObjectTemplate.size", p.size, 1.0f);
    unlessConstant("ObjectTemplate.gravityModifier", p.gravityModifier, 1.0f);
    unlessConstant("ObjectTemplate.drag", p.drag, 0.0f);
    keyed("ObjectTemplate.sizeOverTime", p.sizeOverTime);
    keyed("ObjectTemplate.gravityModifierOverTime", p.gravityModifierOverTime);
    keyed("ObjectTemplate.dragOverTime", p.dragOverTime);
    if (!m_system->getTextureName().empty()) {
        line.text("ObjectTemplate.texture", m_system->getTextureName());
        if (!m_useMipMaps)
            line.boolean("ObjectTemplate.useMipMaps", false);
    }
    if (p.turnsInMovingDirection)
        line.flag("ObjectTemplate.turnsInMovingDirection");
    line.value("ObjectTemplate.initRotation", p.initRotation);
    if (m_system->getUseUVRotation())
        line.flag("ObjectTemplate.useUVRotation");
    unlessConstant("ObjectTemplate.XYSizeRatio", p.xySizeRatio, 1.0f);
    if (m_system->getSrcBlendMode() != rend::BMSourceAlpha)
        line.value("ObjectTemplate.srcBlendMode", m_system->getSrcBlendMode());
    if (m_system->getDestBlendMode() != rend::BMInvSourceAlpha)
        line.value("ObjectTemplate.destBlendMode", m_system->getDestBlendMode());
    unlessConstant("ObjectTemplate.rotationSpeed", p.rotationSpeed, 1.0f);
    keyed("ObjectTemplate.XYSizeRatioOverTime", p.xySizeRatioOverTime);
    keyed("ObjectTemplate.rotationSpeedOverTime", p.rotationSpeedOverTime);
    line.value("ObjectTemplate.colorRGBAOverTime", p.colorRGBAOverTime);
    unlessConstant("ObjectTemplate.alphaTestRef", p.alphaTestRef, 0.0f);
    keyed("ObjectTemplate.alphaTestRefOverTime", p.alphaTestRefOverTime);
    if (p.hasStaticColor)
        line.flag("ObjectTemplate.hasStaticColor");
    if (m_system->getNumAnimationFrames() > 1) {
        line.number("ObjectTemplate.numAnimationFrames", m_system->getNumAnimationFrames());
        line.value("ObjectTemplate.initAnimationFrame", p.initAnimationFrame);
        line.value("ObjectTemplate.animationSpeed", p.animationSpeed);
        keyed("ObjectTemplate.animationSpeedOverTime", p.animationSpeedOverTime);
    }
    return text;
}

// ---- Object ----

SpriteParticle::SpriteParticle(SpriteParticleTemplate* objectTemplate)
    : CountedObject<ObjectBase, c_classIdObject>(objectTemplate)
{
    if (geom::IGeometryInstance* system = objectTemplate->system().createGeometry()) {
        setComponent(c_iidGeometry, system);
        // The cast rests on the system template making ParticleSystem objects. m_system adds no
        // reference of its own, so it is valid only while the component is installed.
        m_system = static_cast<geom::ParticleSystem*>(system);
        // The geometry component holds the object's one reference.
        system->release();
    }
    setFlags(OFDynamic, 0);
}

void SpriteParticle::addParticle(const Vec3& position, const Vec3& velocity, float staticColorTime)
{
    if (m_system != nullptr)
        m_system->emit(position, velocity, staticColorTime);
}

void SpriteParticle::end()
{
    // The plain pointer is cleared before the component lets the system go, so it is not left
    // pointing at a freed system.
    if (m_system != nullptr) {
        m_system = nullptr;
        setComponent(c_iidGeometry, nullptr);
    }
    removeFromWorld();
}

void SpriteParticle::updateInGroup(float dt, uint32_t)
{
    if (m_system != nullptr && m_system->getParticleCount() > 0) {
        m_system->update(dt);
        // The object stands at the centre of its particles for the grid and the culling.
        setAbsoluteMatrix(m_system->getTransform());
        m_radius = m_system->getRadius();
        setFlags(c_activeFlags, 0);
    } else {
        // Without particles the object idles out of the grid and the updates
        // until it is fed again.
        setFlags(0, c_idleClearFlags);
    }
    // The count is taken again because update may have removed the last particle: a finished
    // object then ends in this same call, while an unfinished one keeps its active flags until the
    // next update finds no particles. end comes last, so no member is touched after the object has
    // left the world.
    if (m_finished && (m_system == nullptr || m_system->getParticleCount() == 0))
        end();
}

} // namespace tovi::kov2::world
