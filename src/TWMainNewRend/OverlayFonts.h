/*
 * OverlayFonts: the two fonts the frame's texts are drawn with, and the one
 * Error a missing text font gives each kind of text. A process that does
 * not render makes none and draws its texts text-mode.
 *
 *     render.fonts().load();
 *     if (render.fonts().canDraw(OverlayFonts::OTConsole)) ...
 */
#pragma once

#include <cstdint>

#include "Engine/Core/RefPtr.h"
#include "Engine/FxVisual/IFont.h"

namespace tovi::tw {

class RenderSetup;

class OverlayFonts {
public:
    // Kinds of overlay text, for the one Error a missing font gives each.
    enum OverlayText : uint32_t {
        OTFrameRate = 1,
        OTConsole = 2,
        OTStatistics = 4,
        OTLoadProgress = 8,
        OTEditorStatus = 16,
        OTNetwork = 32,
        OTAIStats = 64,
    };

    explicit OverlayFonts(RenderSetup& render) : m_render(render) {}
    OverlayFonts(const OverlayFonts&) = delete;
    OverlayFonts& operator=(const OverlayFonts&) = delete;

    // A rendering process makes the text font and the second font and loads
    // "font/Halvo.font" into both, without mip maps; a failure is an Error.
    // True.
    bool load();
    void release();
    kov2::fx::IFont* text() const { return m_textFont.get(); }
    kov2::fx::IFont* second() const { return m_secondFont.get(); }
    // Whether texts of the kind can be drawn: always in text mode; with a
    // text font when rendering, else false after one Error for the kind.
    bool canDraw(OverlayText kind);

private:
    RenderSetup& m_render;
    kov2::InterfacePtr<kov2::fx::IFont> m_textFont;
    kov2::InterfacePtr<kov2::fx::IFont> m_secondFont;
    uint32_t m_missingFontReported = 0;
};

} // namespace tovi::tw
