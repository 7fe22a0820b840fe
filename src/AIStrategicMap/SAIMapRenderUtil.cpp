/*
 * Paints one grid of a map into a texture and shows it through an overlay. create makes the
 * texture before the overlay, because the overlay is built around it. refresh then fits the
 * texture to the map, has AI::fillSAIMapTexels colour the cells into the packed buffer m_texels,
 * copies that into the locked texture row by row and draws. The colour functions at the end turn
 * one cell's value into red, green and blue bytes, which the fill stores in reverse order.
 */
#include "AIStrategicMap/SAIMapRenderUtil.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "AIStrategicMap/SAIMap.h"
#include "AIUtils/AIEnums.h"
#include "AIUtils/CheckPointer.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/ITexture.h"
#include "Engine/RendMisc/OverlayTexture.h"

namespace tovi::tw {

namespace {

const char* const c_renderUtilSource = "AIStrategicMap\\SAIMapRenderUtil";
constexpr uint32_t c_textureCreationFlags = 2;
constexpr int32_t c_overlayBlendConstantAlpha = 1;
constexpr float c_overlayAlpha = 0.8f;

} // namespace

std::unique_ptr<SAIMapRenderUtil> SAIMapRenderUtil::create(const SAIMap& map, int32_t kind)
{
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<SAIMapRenderUtil> util(AI::checkPointer(new (std::nothrow) SAIMapRenderUtil(map, kind)));
    if (util == nullptr || !util->makeTexture())
        return nullptr;
    // A null overlay does not fail the call: draw and place test for it, so the caller still gets
    // a picture whose texture can be repainted.
    util->m_overlay.reset(AI::checkPointer(new (std::nothrow) kov2::rend::OverlayTexture(
        util->m_texture, {0.0f, 0.0f}, {0.5f, 0.5f}, c_overlayBlendConstantAlpha, c_overlayAlpha)));
    return util;
}

SAIMapRenderUtil::SAIMapRenderUtil(const SAIMap& map, int32_t kind) : m_map(&map), m_kind(kind) {}

SAIMapRenderUtil::~SAIMapRenderUtil()
{
    // The overlay was handed the texture, so it goes before the texture is released.
    m_overlay.reset();
    releaseTexture();
}

bool SAIMapRenderUtil::makeTexture()
{
    // Releasing first means that m_texture is null whenever this returns false, which refresh
    // relies on when it tests the pointer before locking.
    releaseTexture();
    if (kov2::rend::renderer == nullptr || m_map->getXDim() <= 0 || m_map->getYDim() <= 0)
        return false;
    // In create there is no overlay yet and the texture reaches it through its constructor; on a
    // later call from refresh, setTexture passes the new one on.
    m_texture = kov2::rend::renderer->createTexture(m_map->getXDim(), m_map->getYDim(), 1, kov2::rend::TF_RGB_888,
                                                    c_textureCreationFlags, std::string(), nullptr);
    if (m_overlay != nullptr)
        m_overlay->setTexture(m_texture);
    return m_texture != nullptr;
}

void SAIMapRenderUtil::releaseTexture()
{
    if (m_texture != nullptr)
        m_texture->release();
    // Cleared so that a later call, such as the destructor's after a failed makeTexture, does not
    // release the same texture twice.
    m_texture = nullptr;
}

void SAIMapRenderUtil::refresh()
{
    const auto width = uint32_t(m_map->getXDim());
    const auto height = uint32_t(m_map->getYDim());
    // A map that changed its size would write past a texture of the old one.
    if (m_texture == nullptr || m_texture->getWidth() != width || m_texture->getHeight() != height)
        makeTexture();
    kov2::rend::TextureLock lock;
    if (m_texture == nullptr || !m_texture->lock(nullptr, kov2::rend::TF_RGB_888, 0, lock, kov2::rend::TLWrite) ||
        lock.data == nullptr) {
        kov2::DebugMessage(kov2::DTDebug, c_renderUtilSource, __LINE__) << "Failed to lock SAIMap render texture";
    } else if (m_kind >= KindTemperature && m_kind <= KindValueProduct) {
        // The buffer is a member, so its storage is reused from one refresh to the next while the
        // map keeps its size.
        m_texels.resize(size_t(width) * height * 3);
        AI::fillSAIMapTexels(*m_map, m_kind, m_texels.data());
        // Rows are packed unless the texture pads them.
        const size_t row = size_t(width) * 3;
        // A pitch of zero, a negative one or one shorter than a row falls back to the packed
        // length. With a width of 50 a row is 150 bytes: a reported pitch of 256 is used as it is,
        // a pitch of 0 becomes 150.
        const size_t pitch = std::max(row, size_t(std::max(lock.pitch, 0)));
        auto* target = static_cast<uint8_t*>(lock.data);
        for (uint32_t y = 0; y < height; ++y)
            std::memcpy(target + y * pitch, m_texels.data() + y * row, row);
        m_texture->unlock(0);
    } else {
        // A kind outside the range leaves the texels as they were, but the lock taken above must
        // still be given back.
        m_texture->unlock(0);
    }
    draw();
}

void SAIMapRenderUtil::place(std::pair<float, float> position, std::pair<float, float> size)
{
    if (m_overlay == nullptr)
        return;
    m_overlay->setPosition(position);
    m_overlay->setSize(size);
}

void SAIMapRenderUtil::draw()
{
    if (m_overlay != nullptr)
        m_overlay->draw();
}

namespace AI {

namespace {

// Below 0 the scales show black: they are clamped only from above otherwise.
uint8_t byteOf(float channel) { return uint8_t(std::clamp(channel, 0.0f, 1.0f) * 255.0f); }

// Bytes are cut off, not rounded: a channel of 0.5 gives 127.
std::array<uint8_t, 3> rgb(float r, float g, float b) { return {byteOf(r), byteOf(g), byteOf(b)}; }

} // namespace

// Red fills first, then green, then blue, each over a span of 2 in the value. A value of 1 gives
// {127, 0, 0}, 3 gives {255, 127, 0}, 5 gives {255, 255, 127}, and from 6 on the colour is white.
// Negative values end as black through the clamp in byteOf.
std::array<uint8_t, 3> heatColour(float value)
{
    const float v = 0.5f * value;
    const float red = v <= 1.0f ? v : 1.0f;
    const float green = v <= 1.0f ? 0.0f : std::min(1.0f, v - 1.0f);
    const float blue = v <= 2.0f ? 0.0f : std::min(1.0f, v - 2.0f);
    return rgb(red, green, blue);
}

// The sign picks the channel and the magnitude its brightness, full from 1 on: -0.5 gives {127, 0,
// 0} and 2 gives {0, 255, 0}.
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

// The caller provides room for 3 bytes per cell, as refresh does by sizing m_texels from the same
// dimensions.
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
            // The range check at the top leaves only KindValueProduct to arrive here.
            default:
                colour = greyColour(map.getValueProductMap()(x, y));
                break;
            }
            // Rows follow each other without padding: on a map 50 cells wide, cell (2, 1) starts
            // at byte 3 * (1 * 50 + 2) = 156.
            uint8_t* texel = texels + 3 * (size_t(y) * size_t(map.getXDim()) + size_t(x));
            texel[0] = colour[2];
            texel[1] = colour[1];
            texel[2] = colour[0];
        }
    }
}

} // namespace AI

} // namespace tovi::tw
