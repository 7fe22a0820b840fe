/*
 * The strategic map's debug pictures: one grid of a side's map as a small
 * picture over the game view, one texel per cell, coloured by the grid's
 * scale (heat for temperatures and forces, sign for the unit mix, ownership,
 * grey for the value product). The texels are three bytes in blue, green,
 * red order. A side's strategic AI makes its pictures when the game has
 * graphics, repaints them after each finished map update and draws them:
 *
 *     auto picture = SAIMapRenderUtil::create(map, SAIMapRenderUtil::KindOwnership);
 *     if (picture) {
 *         picture->getOverlay()->setPosition({0.31f, 0.8f});
 *         picture->refresh();      // repaints and draws
 *         picture->draw();
 *     }
 *
 * The map is not owned: its owner keeps it alive longer than the picture.
 * Main thread only.
 */
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace tovi::kov2::rend {
class ITexture2D;
class OverlayTexture;
} // namespace tovi::kov2::rend

namespace tovi::tw {

class SAIMap;

class SAIMapRenderUtil {
public:
    enum Kind : int32_t {
        KindTemperature = 0, KindStaticTemperature, KindDynamic, KindFriendlyForces, KindHostileForces, KindUnitMix,
        KindOwnership, KindValueProduct,
    };

    // Null when the renderer gives no texture of the map's size (no
    // renderer, or a size it refuses).
    static std::unique_ptr<SAIMapRenderUtil> create(const SAIMap& map, int32_t kind);
    ~SAIMapRenderUtil();
    SAIMapRenderUtil(const SAIMapRenderUtil&) = delete;
    SAIMapRenderUtil& operator=(const SAIMapRenderUtil&) = delete;

    // Repaints the texture from the map's front grids, then draws.
    void refresh();
    void draw();
    // Where on the screen, in fractions of the viewport.
    void place(std::pair<float, float> position, std::pair<float, float> size);
    // Null when it could not be made; the owner places it in screen fractions.
    kov2::rend::OverlayTexture* getOverlay() const { return m_overlay.get(); }
    kov2::rend::ITexture2D* getTexture() const { return m_texture; }
    int32_t getKind() const { return m_kind; }

private:
    SAIMapRenderUtil(const SAIMap& map, int32_t kind);
    // A texture of the map's size in place of the one held; false when none is given.
    bool makeTexture();
    void releaseTexture();

    const SAIMap* m_map;
    int32_t m_kind;
    std::unique_ptr<kov2::rend::OverlayTexture> m_overlay;
    kov2::rend::ITexture2D* m_texture = nullptr;
    std::vector<uint8_t> m_texels;
};

namespace AI {

// {red, green, blue}, each a byte.
std::array<uint8_t, 3> heatColour(float value);
std::array<uint8_t, 3> signColour(float value);
std::array<uint8_t, 3> ownershipColour(int32_t owner);
std::array<uint8_t, 3> greyColour(float value);
// Writes xDim x yDim texels (blue, green, red) of the front buffer's grid of
// the kind; a kind outside 0 to 7 writes nothing.
void fillSAIMapTexels(const SAIMap& map, int32_t kind, uint8_t* texels);

} // namespace AI

} // namespace tovi::tw
