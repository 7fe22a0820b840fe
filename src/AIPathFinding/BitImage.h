/*
 * A two-dimensional bit picture over a BitBuffer: vehicle footprints, disc
 * brushes and the scratch masks of map generation. Pixel (x, z) is bit
 * x + z * sizeX.
 *
 *     BitImage footprint = makeDiscFootprint(1.0f);   // the 3 x 3 plus
 *     mapBuffer.drawImageClipped(x, z, footprint, true);
 */
#pragma once

#include <cstdint>

#include "AIPathFinding/BitBuffer.h"

namespace tovi::tw {

class BitImage {
public:
    BitImage(uint32_t sizeX = 0, uint32_t sizeZ = 0) : m_sizeX(sizeX), m_sizeZ(sizeZ), m_bits(sizeX * sizeZ) {}

    uint32_t getSizeX() const { return m_sizeX; }
    uint32_t getSizeZ() const { return m_sizeZ; }

    // Outside the picture: reported by the bit buffer, nothing touched.
    bool get(uint32_t x, uint32_t z) const { return m_bits.get(x + z * m_sizeX); }
    void set(uint32_t x, uint32_t z) { m_bits.set(x + z * m_sizeX); }
    void clear(uint32_t x, uint32_t z) { m_bits.clear(x + z * m_sizeX); }
    void clearAll() { m_bits.clearAll(); }
    bool inside(int64_t x, int64_t z) const { return x >= 0 && z >= 0 && x < m_sizeX && z < m_sizeZ; }

    // A picture of half the size (rounded up) whose pixel (i, j) is set when
    // any source pixel of (2i..2i+1, 2j..2j+1) is.
    BitImage halve() const;
    // Sets (set true) or clears the pixels under the brush's set pixels, the
    // brush's centre pixel (sizes halved, rounded down) on (x, z); what falls
    // outside is skipped. (x, z) must lie inside the picture.
    void drawImageClipped(uint32_t x, uint32_t z, const BitImage& brush, bool set);

private:
    uint32_t m_sizeX;
    uint32_t m_sizeZ;
    BitBuffer m_bits;
};

// A vehicle's disc footprint of radius |radius|: 2d + 1 pixels a side for
// d = int(|radius|), pixel (i, j) set when (i - d)^2 + (j - d)^2 <= radius^2;
// one set pixel for d = 0.
BitImage makeDiscFootprint(float radius);

} // namespace tovi::tw
