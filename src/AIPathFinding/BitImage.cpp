/*
 * Halves bit pictures, stamps brushes into them with clipping at the edges, and builds disc
 * pictures that can serve as such brushes.
 */
#include "AIPathFinding/BitImage.h"

#include <cmath>

#include "Engine/Core/DebugMessage.h"

namespace tovi::tw {

BitImage BitImage::halve() const
{
    // Rounding up keeps the last column of an odd size: of 5 columns, column 4 lands in column 2
    // of 3.
    BitImage half((m_sizeX + 1) / 2, (m_sizeZ + 1) / 2);
    for (uint32_t z = 0; z < m_sizeZ; ++z)
        for (uint32_t x = 0; x < m_sizeX; ++x)
            if (get(x, z))
                half.set(x / 2, z / 2);
    return half;
}

void BitImage::drawImageClipped(uint32_t x, uint32_t z, const BitImage& brush, bool set)
{
    if (!(x < m_sizeX && z < m_sizeZ)) {
        kov2::DebugMessage(kov2::DTAssert, "AIPathFinding\\LocalMap", __LINE__, "x < m_sizeX && z < m_sizeZ")
            << "x " << x << " m_sizeX " << m_sizeX << " z " << z << " m_sizeZ " << m_sizeZ;
        return;
    }
    // Signed 64-bit, since a brush may start left of the picture: x = 0 with a 3 wide brush gives
    // -1, which unsigned arithmetic would wrap.
    const int64_t left = int64_t(x) - brush.m_sizeX / 2;
    const int64_t top = int64_t(z) - brush.m_sizeZ / 2;
    for (uint32_t j = 0; j < brush.m_sizeZ; ++j) {
        const int64_t row = top + j;
        if (row < 0 || row >= m_sizeZ)
            continue;
        for (uint32_t i = 0; i < brush.m_sizeX; ++i) {
            const int64_t column = left + i;
            if (column < 0 || column >= m_sizeX || !brush.get(i, j))
                continue;
            if (set)
                this->set(uint32_t(column), uint32_t(row));
            else
                clear(uint32_t(column), uint32_t(row));
        }
    }
}

BitImage makeDiscFootprint(float radius)
{
    const float r = std::fabs(radius);
    // Radii beyond any sensible vehicle are cut so that the picture stays small.
    const int32_t d = r < 1024.0f ? int32_t(r) : 1024;
    const uint32_t side = uint32_t(2 * d + 1);
    BitImage disc(side, side);
    // Distances are compared squared: radius 1 leaves the corners out (2 > 1), while 1.5 has the
    // same side of 3 but fills them (2 <= 2.25).
    for (int32_t j = 0; j <= 2 * d; ++j)
        for (int32_t i = 0; i <= 2 * d; ++i)
            if (d == 0 || float((i - d) * (i - d) + (j - d) * (j - d)) <= r * r)
                disc.set(uint32_t(i), uint32_t(j));
    return disc;
}

} // namespace tovi::tw
