/*
 * Keeps the texture, blending and animation settings that the particle systems of one effect
 * share, and makes those systems. The setters and createGeometry go through ensureLoaded first,
 * which settles the time to live and loads the texture once. Loading a texture also decides
 * whether the frames come from volume slices or from a square grid.
 */
#include "Engine/GeomBase/ParticleSystemTemplate.h"

#include <cmath>

#include "Engine/Core/DebugMessage.h"
#include "Engine/GeomBase/ParticleSystem.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/ITexture.h"
#include "Engine/Rend/ITextureManager.h"

namespace tovi::kov2::geom {

namespace {

const char* const c_particleSystemTemplateSource = "Engine\\GeomBase\\ParticleSystemTemplate";

} // namespace

bool ParticleSystemTemplate::ensureLoaded()
{
    if (m_loaded)
        return true;
    // Particles live as long as the template says, never a random span.
    m_parameters.timeToLive.b = m_parameters.timeToLive.a;
    m_parameters.timeToLive.randomSign = false;
    // Without graphics nothing is drawn, so no texture is needed.
    if (!rend::isHeadless()) {
        if (rend::textureManager == nullptr)
            DebugMessage(DTAssert, c_particleSystemTemplateSource, __LINE__, "rend::textureManager");
        if (!m_textureName.empty() && !loadTexture(m_textureName))
            return false;
    }
    // Set last, so a texture that failed to load is tried again on the next call.
    m_loaded = true;
    return true;
}

bool ParticleSystemTemplate::loadTexture(const std::string& name)
{
    m_texture.release();
    if (rend::textureManager == nullptr)
        return false;
    rend::textureManager->setSkipMipmapsOverride(0);
    m_texture.assign(rend::textureManager->getTexture("texture/" + name));
    // Put back before the result is checked, so a failed load does not leave the override on for
    // other textures.
    rend::textureManager->setSkipMipmapsOverride(-1);
    if (!m_texture)
        return false;
    takeAnimationFrom(m_texture.get());
    return true;
}

void ParticleSystemTemplate::takeAnimationFrom(rend::ITexture* texture)
{
    auto* volume = static_cast<rend::ITextureVolume*>(texture->queryInterface(rend::ITextureVolume::c_iid));
    if (volume != nullptr) {
        m_animated = true;
        m_frameGrid = false;
        m_numAnimationFrames = volume->getDepth();
        return;
    }
    // An ordinary texture is animated just when a frame count is set, and then as a grid.
    m_animated = m_frameGrid = m_numAnimationFrames != 0;
}

IGeometryInstance* ParticleSystemTemplate::createGeometry()
{
    // The result is not checked: a system is made even when the texture is missing, and its
    // material then has a null texture.
    ensureLoaded();
    return new ParticleSystem(this);
}

const rend::SpriteMaterial& ParticleSystemTemplate::spriteMaterial()
{
    m_material.kind = uint32_t(c_spriteMaterialKind);
    m_material.texture = m_texture.get();
    m_material.sourceBlend = uint32_t(m_srcBlend);
    m_material.destinationBlend = uint32_t(m_destBlend);
    return m_material;
}

// The root is truncated and then raised until the grid fits: 10 frames start at 3, 9 cells are too
// few, so the side is 4. Zero frames give 0. The 64-bit product cannot wrap.
uint32_t ParticleSystemTemplate::framesPerSide(uint32_t frames)
{
    uint32_t side = uint32_t(std::sqrt(double(frames)));
    while (uint64_t(side) * side < frames)
        ++side;
    return side;
}

void ParticleSystemTemplate::setTexture(const std::string& name)
{
    ensureLoaded();
    m_textureName = name;
    if (rend::isHeadless()) {
        m_texture.release();
        return;
    }
    loadTexture(name);
}

void ParticleSystemTemplate::setSrcBlendMode(rend::BlendMode mode)
{
    ensureLoaded();
    m_srcBlend = mode;
}

void ParticleSystemTemplate::setDestBlendMode(rend::BlendMode mode)
{
    ensureLoaded();
    m_destBlend = mode;
}

void ParticleSystemTemplate::setUseUVRotation(bool on)
{
    ensureLoaded();
    m_useUVRotation = on;
    m_uvRotationMode = on ? 2 : 0;
}

void ParticleSystemTemplate::setNumAnimationFrames(uint32_t count)
{
    ensureLoaded();
    m_numAnimationFrames = count;
    // A count of 0 leaves both flags as they are.
    if (count != 0)
        m_animated = m_frameGrid = true;
}

} // namespace tovi::kov2::geom
