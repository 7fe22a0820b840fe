/*
 * The render target of the light-map tracer's visibility tests: a 512 x 512
 * texture cut into square tiles, one per sample and light of a batch. A tile
 * shows the scene as seen from a sample towards a light, the occluders black
 * over white; after the batch one copy into a texture in system memory and
 * one lock read the lit pixels of every tile:
 *
 *     tiles.create();                              // RayTracer.init
 *     tiles.setBlockSize(16);                      // 32 x 32 tiles of 256 pixels
 *     tiles.beginBatch();
 *     tiles.beginTile(t, *view);  ... occluders draw ...  tiles.endTile();
 *     tiles.endBatch();
 *     if (tiles.read() != VisibilityTiles::RRLockFailed) lit = tiles.litPixels(t);
 *     tiles.unlock();
 *
 * Without the system-memory texture (or before a read) every tile reads as
 * wholly lit.
 */
#pragma once

#include <cstdint>

#include "Engine/Core/RefPtr.h"
#include "Engine/Rend/ITexture.h"

namespace tovi::kov2::rend {
class IRenderView;
}

namespace tovi::kov2 {

class VisibilityTiles {
public:
    static constexpr int32_t c_side = 512;
    // A failed lock of the system-memory texture is tried this often in all.
    static constexpr int c_lockTries = 8;
    // Opaque black and white: occluders and lamps.
    static constexpr uint32_t c_occluderColour = 0x00000000u;
    static constexpr uint32_t c_lampColour = 0xFFFFFFFFu;

    enum ReadResult {
        RRRead,       // the tiles' pixels are locked
        RRNoPixels,   // no system-memory texture: every tile reads as lit
        RRLockFailed, // the lock failed every try (an Error is logged)
    };

    // Makes the two textures on the renderer, when missing: false when the
    // target texture is not made (logged); a missing system-memory texture
    // is logged and leaves every tile reading as lit.
    bool create();
    bool hasTarget() const { return m_target.get() != nullptr; }
    void release();

    // 1 to c_side pixels a tile side.
    void setBlockSize(uint32_t blockSize);
    uint32_t getBlockSize() const { return m_blockSize; }
    int32_t getTilesPerRow() const { return c_side / int32_t(m_blockSize); }
    int32_t getTileCount() const { return getTilesPerRow() * getTilesPerRow(); }
    // Pixels a tile counts: doubled under quincunx multisampling.
    int32_t getTilePixels() const;

    // The target texture as the render target, cleared white, a scene begun.
    void beginBatch();
    // The tile's viewport and the states that draw geometry black where its
    // alpha test passes, seen through the view. Tiles past the target are
    // refused (false) and draw nothing.
    bool beginTile(int32_t tile, rend::IRenderView& view);
    // What draws next counts as lit (a lamp's own geometry).
    void drawLit();
    void endTile();
    // Ends the scene the batch began.
    void endBatch();

    // Copies the target into the system-memory texture and locks it.
    ReadResult read();
    // The pixels of the tile whose colour is not black.
    int32_t litPixels(int32_t tile) const;
    void unlock();

private:
    RefPtr<rend::ITexture2D> m_target;
    RefPtr<rend::ITexture2D> m_systemMemory;
    uint32_t m_blockSize = 16;
    const uint8_t* m_pixels = nullptr;
    int32_t m_pitch = 0;
    bool m_locked = false;
};

} // namespace tovi::kov2
