/*
 * The particle system template: every parameter of one kind of sprite
 * particle effect (life, size, motion, turning, animation, colour over the
 * particle's life, texture and blending). Each sprite particle object
 * template owns one and writes its console properties into it, directly or
 * through the setters below:
 *
 *     RefPtr<ParticleSystemTemplate> t(new ParticleSystemTemplate());
 *     t->parameters().timeToLive = RandomDistribution::constant(2.0f);
 *     t->setTexture("smoke");                    // "texture/smoke"
 *     IGeometryInstance* system = t->createGeometry();
 *
 * The template loads on first use: the time to live becomes a constant (its
 * b takes its a, the random sign goes) and the texture is loaded. A process
 * without graphics loads no texture; the name is kept all the same.
 * createGeometry makes a particle system (ParticleSystem.h); its sprites are
 * drawn with the template's sprite material.
 */
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Core/IBase.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Geom/IGeometryTemplate.h"
#include "Engine/Math/OverTimeDistribution.h"
#include "Engine/Math/Random.h"
#include "Engine/Rend/BlendMode.h"
#include "Engine/Rend/ITexture.h"
#include "Engine/RendTranslucencySorter/TranslucencySorter.h"

namespace tovi::kov2::geom {

// The parameters the console properties write directly.
struct ParticleParameters {
    RandomDistribution timeToLive = RandomDistribution::constant(10.0f);
    RandomDistribution size = RandomDistribution::constant(1.0f);
    RandomDistribution gravityModifier = RandomDistribution::constant(1.0f);
    RandomDistribution drag = RandomDistribution::constant(0.0f);
    OverTimeDistribution sizeOverTime{1.0f};
    OverTimeDistribution gravityModifierOverTime{1.0f};
    OverTimeDistribution dragOverTime{1.0f};
    RandomDistribution initRotation = RandomDistribution::constant(1.0f);
    RandomDistribution rotationSpeed = RandomDistribution::constant(1.0f);
    OverTimeDistribution rotationSpeedOverTime{1.0f};
    RandomDistribution xySizeRatio = RandomDistribution::constant(1.0f);
    OverTimeDistribution xySizeRatioOverTime{1.0f};
    RandomDistribution initAnimationFrame = RandomDistribution::constant(1.0f);
    RandomDistribution animationSpeed = RandomDistribution::constant(1.0f);
    OverTimeDistribution animationSpeedOverTime{1.0f};
    OverTimeVec4Distribution colorRGBAOverTime{255.0f, 255.0f, 255.0f, 255.0f};
    RandomDistribution colorOffset = RandomDistribution::constant(0.0f);
    bool hasStaticColor = false;
    RandomDistribution alphaTestRef = RandomDistribution::constant(0.0f);
    OverTimeDistribution alphaTestRefOverTime{1.0f};
    bool turnsInMovingDirection = false;
    bool hasCollisionPhysics = false;
    bool hasResponsePhysics = false;
    bool anchoring = false;
};

class ParticleSystemTemplate final : public RefCounted<IGeometryTemplate> {
public:
    static constexpr uint32_t c_classId = 142955520;
    static constexpr const char* c_classIdentifier = "tovi.kov2.geom.GeometryTemplate.ParticleSystemTemplate";
    // The sprite material's kind.
    static constexpr int32_t c_spriteMaterialKind = 2;

    ParticleSystemTemplate() = default;

    uint32_t getClassId() override { return c_classId; }
    void setName(const std::string& name) override { m_name = name; }
    const std::string& getName() override { return m_name; }
    // Loads the template first; a new particle system, null when the
    // geometry module's pool gives none.
    IGeometryInstance* createGeometry() override;

    ParticleParameters& parameters() { return m_parameters; }
    const ParticleParameters& parameters() const { return m_parameters; }

    // The setters load the template first. A texture is "texture/" + name;
    // the name is kept whether or not the texture loads.
    void setTexture(const std::string& name);
    const std::string& getTextureName() const { return m_textureName; }
    rend::ITexture* getTexture() const { return m_texture.get(); }
    void setSrcBlendMode(rend::BlendMode mode);
    rend::BlendMode getSrcBlendMode() const { return m_srcBlend; }
    void setDestBlendMode(rend::BlendMode mode);
    rend::BlendMode getDestBlendMode() const { return m_destBlend; }
    // Also the drawing record's mode value: 2 when set, else 0.
    void setUseUVRotation(bool on);
    bool getUseUVRotation() const { return m_useUVRotation; }
    int32_t getUVRotationMode() const { return m_uvRotationMode; }
    // A count other than 0 switches the animation and its frame grid on.
    void setNumAnimationFrames(uint32_t count);
    uint32_t getNumAnimationFrames() const { return m_numAnimationFrames; }

    bool isLoaded() const { return m_loaded; }
    bool isAnimated() const { return m_animated; }
    bool hasFrameGrid() const { return m_frameGrid; }
    // Loads on first use; false while the texture does not load.
    bool ensureLoaded();

    // The batch key of the systems' sprites, brought up to date with the
    // texture and the blend modes.
    const rend::SpriteMaterial& spriteMaterial();
    // The side of the smallest square grid that holds that many frames.
    static uint32_t framesPerSide(uint32_t frames);

protected:
    ~ParticleSystemTemplate() override = default;

private:
    // Replaces the texture with "texture/" + name; false when none loads.
    bool loadTexture(const std::string& name);
    // The animation flags from the texture: a volume texture's slices are its frames.
    void takeAnimationFrom(rend::ITexture* texture);

    std::string m_name;
    bool m_loaded = false;
    ParticleParameters m_parameters;
    std::string m_textureName;
    InterfacePtr<rend::ITexture> m_texture;
    rend::BlendMode m_srcBlend = rend::BMSourceAlpha;
    rend::BlendMode m_destBlend = rend::BMInvSourceAlpha;
    bool m_useUVRotation = false;
    int32_t m_uvRotationMode = 0;
    uint32_t m_numAnimationFrames = 0;
    bool m_animated = false;
    bool m_frameGrid = false;
    rend::SpriteMaterial m_material;
};

} // namespace tovi::kov2::geom
