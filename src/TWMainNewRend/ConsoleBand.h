/*
 * ConsoleBand: the band behind the console's lines, "texture/white.tga" at
 * alpha 0.8. Without one the console is not shown and the statistics draw
 * instead.
 */
#pragma once

#include <memory>

#include "Engine/Core/RefPtr.h"

namespace tovi::kov2::rend {
class ITexture;
class OverlayTexture;
} // namespace tovi::kov2::rend

namespace tovi::tw {

class ConsoleBand {
public:
    ConsoleBand();
    ~ConsoleBand();
    ConsoleBand(const ConsoleBand&) = delete;
    ConsoleBand& operator=(const ConsoleBand&) = delete;

    // Off releases it; true when a band now exists.
    bool set(bool on);
    bool isShown() const { return m_shown; }
    kov2::rend::OverlayTexture* overlay() const { return m_band.get(); }
    // Draws the band from the top of the viewport down to the given height
    // in pixels.
    void draw(int bandHeight);

private:
    std::unique_ptr<kov2::rend::OverlayTexture> m_band;
    kov2::RefPtr<kov2::rend::ITexture> m_texture;
    bool m_shown = false;
};

} // namespace tovi::tw
