/*
 * Renders many small coverage images side by side into one texture and counts the non-black pixels
 * of each. Between beginBatch and endBatch, each accepted tile gets its own viewport and a pushed
 * set of render states, which endTile pops. read then copies the whole target across and leaves
 * the copy locked; litPixels works on that locked memory, through m_pixels and m_pitch, until
 * unlock. The block size decides where each tile lies, so it must not change between drawing a
 * batch and counting it.
 */
#include "Engine/ToolRayTracer/VisibilityTiles.h"

#include <algorithm>
#include <cstring>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/StageValues.h"
#include "Engine/Rend/States.h"

namespace tovi::kov2 {

using namespace rend::stage;

namespace {

const char* const c_visibilityTilesSource = "Engine\\ToolRayTracer\\VisibilityTiles";
// Creation flags: a render target; a texture the processor reads.
constexpr uint32_t c_targetFlags = 0x28;
constexpr uint32_t c_systemMemoryFlags = 0x44;
constexpr uint32_t c_white = 0xFFFFFFu;

} // namespace

bool VisibilityTiles::create()
{
    // The target alone decides whether there is work to do, so repeated calls are cheap and keep
    // the existing textures.
    if (m_target.get() != nullptr)
        return true;
    if (rend::renderer == nullptr)
        return false;
    m_target.reset(rend::renderer->createTexture(c_side, c_side, 1, rend::TF_ARGB_8888, c_targetFlags, "", nullptr));
    if (m_target.get() == nullptr) {
        DebugMessage(DTError, c_visibilityTilesSource, __LINE__) << "could not create target texture";
        return false;
    }
    m_systemMemory.reset(
        rend::renderer->createTexture(c_side, c_side, 1, rend::TF_ARGB_8888, c_systemMemoryFlags, "", nullptr));
    if (m_systemMemory.get() == nullptr)
        DebugMessage(DTError, c_visibilityTilesSource, __LINE__) << "could not create sysMem texture";
    return true;
}

void VisibilityTiles::release()
{
    // Must come first: m_pixels points into the system-memory texture, which the lines below let
    // go.
    unlock();
    m_target.reset();
    m_systemMemory.reset();
}

// The lower bound keeps getTilesPerRow from dividing by zero, the upper one keeps at least one
// tile. A size that does not divide 512 leaves a strip unused: 100 gives 5 tiles a row and 12
// spare pixels.
void VisibilityTiles::setBlockSize(uint32_t blockSize) { m_blockSize = std::clamp<uint32_t>(blockSize, 1, c_side); }

int32_t VisibilityTiles::getTilePixels() const
{
    // A block size of 16 gives 256, or 512 under quincunx.
    const int32_t pixels = int32_t(m_blockSize * m_blockSize);
    const bool quincunx =
        rend::renderer != nullptr && rend::renderer->getMultiSampleMode() == rend::MSM2SamplesMultiSampleLinearQuinCunx;
    return quincunx ? 2 * pixels : pixels;
}

void VisibilityTiles::beginBatch()
{
    if (rend::renderer == nullptr)
        return;
    // No depth surface: the tiles need only what covers the light, not its order.
    rend::renderer->setRenderTarget(m_target.get(), nullptr);
    rend::renderer->clear(rend::CFTarget, c_white, 1.0f, 0);
    rend::renderer->beginFrame();
}

bool VisibilityTiles::beginTile(int32_t tile, rend::IRenderView& view)
{
    if (rend::renderer == nullptr || tile < 0 || tile >= getTileCount())
        return false;
    const int32_t perRow = getTilesPerRow(), side = int32_t(m_blockSize);
    // Tiles run row by row from the origin. With a block size of 16 there are 32 a row, so tile 35
    // is column 3 of row 1 and its viewport starts at (48, 16).
    rend::renderer->setViewport(tile % perRow * side, tile / perRow * side, side, side);
    using rend::States;
    // Every refusal returns before this push, so endTile belongs only after a beginTile that
    // returned true; otherwise the pops outnumber the pushes.
    States::pushStates();
    States::setViewMatrix(*view.getViewMatrix());
    States::setProjectionMatrix(*view.getProjectionMatrix());
    States::setVertexShader(nullptr);
    States::setPixelShader(nullptr);
    States::setDepthBufferMode(0);
    States::setCullMode(c_cullNone);
    States::setLightingEnable(false);
    States::setSpecularEnable(false);
    States::setFogEnable(false);
    States::setAlphaBlendEnable(false);
    // With a reference of 0 and a greater-than test, only texels of alpha 0 are dropped; cut-out
    // parts of a texture let the white background show, while faintly opaque ones block fully.
    States::setAlphaTestEnable(true);
    States::setAlphaTestRef(0);
    States::setAlphaTestFunc(c_compareGreater);
    // Stage 0 without a texture reads opaque white: untextured geometry
    // passes the alpha test.
    States::setTexture(0, nullptr);
    // Colour comes from the texture factor and alpha from the texture, so an occluder draws flat
    // black in the shape of its texture. The factor's own alpha of 0 therefore does not fail the
    // alpha test.
    States::setColorCombine(0, c_opSelectArg1, c_argFactor, 0);
    States::setAlphaCombine(0, c_opSelectArg1, c_argTexture, 0);
    States::setColorCombine(1, c_opDisable, c_argTexture, 0);
    States::setAlphaCombine(1, c_opDisable, c_argTexture, 0);
    States::setBlendMode(c_blendSourceAlpha, c_blendInvSourceAlpha);
    States::setTextureFactor(c_occluderColour);
    return true;
}

// Call it between beginTile and endTile. Only the factor changes, so the alpha test still cuts the
// shape, and the next beginTile sets black again.
void VisibilityTiles::drawLit() { rend::States::setTextureFactor(c_lampColour); }

void VisibilityTiles::endTile() { rend::States::popStates(); }

void VisibilityTiles::endBatch()
{
    if (rend::renderer != nullptr)
        rend::renderer->endFrame();
}

VisibilityTiles::ReadResult VisibilityTiles::read()
{
    // Ends an earlier read's lock, so the copy below does not write to a texture that is still
    // locked.
    unlock();
    if (rend::renderer == nullptr || m_systemMemory.get() == nullptr)
        return RRNoPixels;
    if (!rend::renderer->copyTexture(nullptr, nullptr, m_target.get(), m_systemMemory.get()))
        DebugMessage(DTError, c_visibilityTilesSource, __LINE__) << "copy fail";
    rend::TextureLock lock;
    for (int attempt = 0; attempt < c_lockTries; ++attempt) {
        // A row must span at least 512 * 4 = 2048 bytes, because litPixels steps through rows by
        // this pitch.
        if (m_systemMemory->lock(nullptr, rend::TF_ARGB_8888, 0, lock, rend::TLRead) && lock.data != nullptr &&
            lock.pitch >= c_side * 4) {
            m_pixels = static_cast<const uint8_t*>(lock.data);
            m_pitch = lock.pitch;
            m_locked = true;
            return RRRead;
        }
        lock = rend::TextureLock();
    }
    DebugMessage(DTError, c_visibilityTilesSource, __LINE__)
        << "could not lock the sysMem texture in " << c_lockTries << " tries";
    return RRLockFailed;
}

int32_t VisibilityTiles::litPixels(int32_t tile) const
{
    const int32_t all = getTilePixels();
    // Without locked pixels, or for a tile outside the grid, the answer is fully lit, so a caller
    // sees no shadow rather than a false one.
    if (!m_locked || tile < 0 || tile >= getTileCount())
        return all;
    const int32_t perRow = getTilesPerRow(), side = int32_t(m_blockSize);
    const int32_t left = tile % perRow * side, top = tile / perRow * side;
    int32_t black = 0;
    for (int32_t y = top; y < top + side; ++y) {
        // The pitch may exceed the 2048 bytes of visible pixels, so rows are found by pitch and
        // columns by 4 bytes a pixel.
        const uint8_t* row = m_pixels + int64_t(y) * m_pitch + int64_t(left) * 4;
        for (int32_t x = 0; x < side; ++x) {
            uint32_t argb = 0;
            std::memcpy(&argb, row + x * 4, 4);
            // The mask ignores alpha. Any colour other than pure black counts as lit.
            if ((argb & 0x00FFFFFFu) == 0)
                ++black;
        }
    }
    return all - black;
}

void VisibilityTiles::unlock()
{
    // m_locked makes repeated calls harmless: the texture is unlocked once per successful read.
    // Clearing the pointer and pitch keeps stale memory out of reach.
    if (m_locked && m_systemMemory.get() != nullptr)
        m_systemMemory->unlock(0);
    m_locked = false;
    m_pixels = nullptr;
    m_pitch = 0;
}

} // namespace tovi::kov2
