/*
 * Makes two font objects from one font file and decides, for each kind of overlay text, whether it
 * can be drawn. Loading switches mip maps off on the shared texture manager for as long as the
 * glyphs load, and lends the first font to the ray tracer; releasing takes that font back before
 * dropping both. A headless process makes no fonts, yet may draw every kind.
 */
#include "TWMainNewRend/OverlayFonts.h"

#include "Engine/Core/DebugMessage.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/ToolRayTracer/RayTracer.h"
#include "TWMainNewRend/RenderSetup.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_overlayFontsSource = "TWMainNewRend\\RenderSetup";

const char* overlayTextName(OverlayFonts::OverlayText kind)
{
    switch (kind) {
    case OverlayFonts::OTFrameRate: return "frame rate";
    case OverlayFonts::OTConsole: return "console";
    case OverlayFonts::OTStatistics: return "statistics";
    case OverlayFonts::OTLoadProgress: return "load progress";
    case OverlayFonts::OTEditorStatus: return "editor status";
    case OverlayFonts::OTNetwork: return "network statistics";
    case OverlayFonts::OTAIStats: return "AI statistics";
    }
    // Reached by a value that is no single enumerator, such as two kinds combined.
    return "text";
}

} // namespace

bool OverlayFonts::load()
{
    if (m_render.isHeadless())
        return true;
    // The glyph texture is drawn at its own size: no mip maps.
    rend::ITextureManager* textures = rend::textureManager;
    // The setting belongs to the manager, not to the fonts, so it is read here and put back once
    // both have loaded.
    const bool mipmaps = textures != nullptr && textures->getMipmaps();
    if (textures != nullptr)
        textures->setMipmaps(false);
    const char* const file = "font/Halvo.font";
    auto loadOne = [&](kov2::InterfacePtr<fx::IFont>& font, const char* createError) {
        if (!font.createInstance(fx::c_classIdFont)) {
            DebugMessage(DTError, c_overlayFontsSource, __LINE__) << createError;
            return;
        }
        if (!font->load(file))
            DebugMessage(DTError, c_overlayFontsSource, __LINE__)
                << "Failed to load font \"" << file << "\", aborting.";
    };
    loadOne(m_textFont, "Error creating font, aborting");
    loadOne(m_secondFont, "Error creating font, aborting.");
    // The light-map tracer's progress screen writes with the first.
    if (rayTracer != nullptr)
        rayTracer->setFont(m_textFont.get());
    if (textures != nullptr)
        textures->setMipmaps(mipmaps);
    return true;
}

void OverlayFonts::release()
{
    // Runs before the fonts go, while the pointers can still be compared; a font that someone else
    // gave the tracer stays.
    if (rayTracer != nullptr && rayTracer->getFont() == m_textFont.get())
        rayTracer->setFont(nullptr);
    m_textFont.release();
    m_secondFont.release();
}

bool OverlayFonts::canDraw(OverlayText kind)
{
    if (m_render.isHeadless() || m_textFont)
        return true;
    // One bit per kind: after console (2) and network (32) the mask is 34, so a second console
    // request finds its bit set and stays silent. Releasing the fonts does not clear it.
    if ((m_missingFontReported & kind) == 0) {
        m_missingFontReported |= kind;
        DebugMessage(DTError, c_overlayFontsSource, __LINE__)
            << "No text font: the " << overlayTextName(kind) << " is not drawn";
    }
    return false;
}

} // namespace tovi::tw
