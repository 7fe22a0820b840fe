/*
 * Keeps an optional translucent strip, a white texture wrapped in an overlay, and draws it over
 * the top part of the viewport. Switching it on rebuilds both objects from nothing, and drawing
 * does nothing until that has succeeded.
 */
#include "TWMainNewRend/ConsoleBand.h"

#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/ITexture.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/RendMisc/OverlayTexture.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_consoleBandTexture = "texture/white.tga";
constexpr float c_consoleBandAlpha = 0.8f;

} // namespace

// Defined here, where OverlayTexture is a complete type; the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
ConsoleBand::ConsoleBand() = default;
ConsoleBand::~ConsoleBand() = default;

bool ConsoleBand::set(bool on)
{
    // The overlay was built on the raw texture pointer, so it goes before the texture.
    m_band.reset();
    m_texture.reset();
    m_shown = false;
    if (!on || rend::textureManager == nullptr)
        return false;
    // The band is drawn at its own size: no mip maps.
    rend::ITextureManager* textures = rend::textureManager;
    const bool mipmaps = textures->getMipmaps();
    textures->setMipmaps(false);
    m_texture.reset(textures->getTexture(c_consoleBandTexture));
    textures->setMipmaps(mipmaps);
    if (!m_texture)
        return false;
    m_band = std::make_unique<rend::OverlayTexture>(m_texture.get(), rend::OverlayTexture::Pair{0.0f, 0.0f},
                                                    rend::OverlayTexture::Pair{1.0f, 1.0f},
                                                    rend::OverlayTexture::OBConstantAlpha, c_consoleBandAlpha);
    m_shown = true;
    return true;
}

void ConsoleBand::draw(int bandHeight)
{
    if (!m_band || rend::renderer == nullptr)
        return;
    int32_t x = 0, y = 0, width = 0, height = 0;
    rend::renderer->getViewport(&x, &y, &width, &height);
    // Sizes are fractions of the viewport: 150 pixels of 600 give 0.25. A zero height takes the
    // full size instead of dividing by zero.
    m_band->setSize({1.0f, height > 0 ? float(bandHeight) / float(height) : 1.0f});
    m_band->draw();
}

} // namespace tovi::tw
