#include "AIStrategicMap/SAIMapRenderUtil.h"

#include <algorithm>

#include "AIStrategicMap/SAIMap.h"
#include "AIUtils/AIEnums.h"

namespace tovi::tw::AI {

namespace {

// Below 0 the scales show black: they are clamped only from above otherwise.
uint8_t byteOf(float channel) { return uint8_t(std::clamp(channel, 0.0f, 1.0f) * 255.0f); }

std::array<uint8_t, 3> rgb(float r, float g, float b) { return {byteOf(r), byteOf(g), byteOf(b)}; }

} // namespace

std::array<uint8_t, 3> heatColour(float value)
{
    const float v = 0.5f * value;
    const float red = v <= 1.0f ? v : 1.0f;
    const float green = v <= 1.0f ? 0.0f : std::min(1.0f, v - 1.0f);
    const float blue = v <= 2.0f ? 0.0f : std::min(1.0f, v - 2.0f);
    return rgb(red, green, blue);
}

std::array<uint8_t, 3> signColour(float value)
{
    if (value < 0.0f)
        return rgb(std::min(1.0f, -value), 0.0f, 0.0f);
    if (value > 0.0f)
        return rgb(0.0f, std::min(1.0f, value), 0.0f);
    return rgb(0.0f, 0.0f, 0.0f);
}

std::array<uint8_t, 3> ownershipColour(int32_t owner)
{
    switch (owner) {
    case 0:
        return rgb(0.0f, 1.0f, 0.0f);
    case 1:
        return rgb(1.0f, 0.0f, 0.0f);
    case 2:
        return rgb(0.0f, 0.0f, 1.0f);
    default:
        return rgb(0.0f, 0.0f, 0.0f);
    }
}

std::array<uint8_t, 3> greyColour(float value)
{
    const float c = value <= 1.0f ? value : 1.0f;
    return rgb(c, c, c);
}

void fillSAIMapTexels(const SAIMap& map, int32_t kind, uint8_t* texels)
{
    if (kind < SAIMapRenderUtil::KindTemperature || kind > SAIMapRenderUtil::KindValueProduct || texels == nullptr)
        return;
    for (int32_t y = 0; y < map.getYDim(); ++y) {
        for (int32_t x = 0; x < map.getXDim(); ++x) {
            std::array<uint8_t, 3> colour{};
            switch (kind) {
            case SAIMapRenderUtil::KindTemperature:
                colour = heatColour(map.getTemperatureMap()(x, y));
                break;
            case SAIMapRenderUtil::KindStaticTemperature:
                colour = heatColour(map.getStaticTemperatureMap()(x, y));
                break;
            case SAIMapRenderUtil::KindDynamic:
                colour = heatColour(map.getTreeCell(x, y).sum[ai::TTNDynamic]);
                break;
            case SAIMapRenderUtil::KindFriendlyForces:
                colour = heatColour(map.getFriendlyForcesMap()(x, y));
                break;
            case SAIMapRenderUtil::KindHostileForces:
                colour = heatColour(map.getHostileForcesMap()(x, y));
                break;
            case SAIMapRenderUtil::KindUnitMix:
                colour = signColour(map.getUnitMixMap()(x, y));
                break;
            case SAIMapRenderUtil::KindOwnership:
                colour = ownershipColour(map.getOwnershipMap()(x, y));
                break;
            default:
                colour = greyColour(map.getValueProductMap()(x, y));
                break;
            }
            uint8_t* texel = texels + 3 * (size_t(y) * size_t(map.getXDim()) + size_t(x));
            texel[0] = colour[2];
            texel[1] = colour[1];
            texel[2] = colour[0];
        }
    }
}

} // namespace tovi::tw::AI
