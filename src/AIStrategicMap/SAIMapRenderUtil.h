/*
 * The texels of the strategic map's debug pictures: one texel per cell of
 * one grid of a side's map, coloured by the grid's scale (heat for
 * temperatures and forces, sign for the unit mix, ownership, grey for the
 * value product), three bytes a texel in blue, green, red order, rows packed.
 * The windowed client's debug drawing uploads them to an overlay texture.
 *
 *     std::vector<uint8_t> texels(map.getXDim() * map.getYDim() * 3);
 *     AI::fillSAIMapTexels(map, SAIMapRenderUtil::KindOwnership, texels.data());
 */
#pragma once

#include <array>
#include <cstdint>

namespace tovi::tw {

class SAIMap;

namespace SAIMapRenderUtil {

enum Kind : int32_t {
    KindTemperature = 0, KindStaticTemperature, KindDynamic, KindFriendlyForces, KindHostileForces, KindUnitMix,
    KindOwnership, KindValueProduct,
};

} // namespace SAIMapRenderUtil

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
