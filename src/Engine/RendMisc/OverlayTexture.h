/*
 * A textured rectangle over the screen, placed in fractions of the current
 * viewport, drawn blended with a constant alpha (the console band, fades):
 *
 *     OverlayTexture band(white, {0, 0}, {1, 1}, OverlayTexture::OBConstantAlpha, 0.8f);
 *     band.setSize({1.0f, 0.3f});     // the top 30 % of the viewport
 *     band.draw();
 *
 * The texture is not counted: its owner keeps it alive while the overlay
 * draws. The quad is rebuilt only when the rectangle or the viewport change.
 */
#pragma once

#include <cstdint>
#include <utility>

namespace tovi::kov2::rend {

class ITexture;
class VertexBlock;

// A vertex of format 0x404: transformed position and one texture pair.
struct OverlayVertex {
    float x, y, z, rhw;
    float u, v;
};

class OverlayTexture {
public:
    using Pair = std::pair<float, float>;
    static constexpr uint32_t c_vertexFormat = 0x404;
    enum OverlayBlend : int {
        OBAdditive = 0,
        // The texture's colour at the overlay's alpha.
        OBConstantAlpha = 1,
        // The texture's alpha times the overlay's.
        OBTextureAlpha = 2,
    };

    OverlayTexture(ITexture* texture, Pair position, Pair size, int blendMode, float alpha);
    ~OverlayTexture();
    OverlayTexture(const OverlayTexture&) = delete;
    OverlayTexture& operator=(const OverlayTexture&) = delete;

    Pair getPosition() const { return m_position; }
    void setPosition(Pair position);
    Pair getSize() const { return m_size; }
    void setSize(Pair size);
    int getBlendMode() const { return m_blendMode; }
    void setBlendMode(int mode) { m_blendMode = mode; }
    float getAlpha() const { return m_alpha; }
    void setAlpha(float alpha) { m_alpha = alpha; }
    ITexture* getTexture() const { return m_texture; }
    void setTexture(ITexture* texture) { m_texture = texture; }

    void draw();

private:
    // Makes the block on first use and writes the quad when it is stale.
    void rebuild();

    ITexture* m_texture;
    Pair m_position;
    Pair m_size;
    int m_blendMode;
    float m_alpha;
    VertexBlock* m_vertexBlock = nullptr;
    bool m_geometryChanged = true;
    int32_t m_viewport[4] = {0, 0, 0, 0};
};

} // namespace tovi::kov2::rend
