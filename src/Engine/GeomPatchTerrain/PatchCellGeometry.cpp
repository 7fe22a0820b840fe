/*
 * Builds the triangle list of one terrain cell on a grid of 17 x 17 vertices. build splits the
 * index into a level and a neighbour code, and a temporary Emitter lays plain quads and then the
 * special strips along the +x and +z edges. The grid numbers it emits are then packed into
 * m_vertices, with m_corners indexing into them. Finally reorder changes the order of the corners
 * but not the vertices, so the two vectors keep matching.
 */
#include "Engine/GeomPatchTerrain/PatchCellGeometry.h"

#include <algorithm>
#include <array>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Geom/TriangleStrips.h"

namespace tovi::kov2::geom {

namespace {

const char* const c_patchCellGeometrySource = "Engine\\GeomPatchTerrain\\PatchCellGeometry";

// Grid number of grid vertex (x, z).
constexpr uint16_t V(int32_t x, int32_t z) { return static_cast<uint16_t>(x + 17 * z); }

// Collects corners as grid numbers. s is the quad side in samples and n the quads per cell side,
// so step 4 gives n 4.
class Emitter {
public:
    explicit Emitter(int32_t step) : s(step), n(16 / step) {}

    void triangle(uint16_t a, uint16_t b, uint16_t c) { corners.insert(corners.end(), {a, b, c}); }
    void dropLast() { corners.resize(corners.size() - 3); }

    // The diagonal alternates from quad to quad like a chequerboard. Rows run along z and columns
    // along x, and both start at 0, so a smaller count leaves the far edge free for a strip.
    void quads(int32_t rows, int32_t columns)
    {
        for (int32_t i = 0; i < rows; ++i)
            for (int32_t j = 0; j < columns; ++j) {
                int32_t x0 = j * s, x1 = (j + 1) * s, z0 = i * s, z1 = (i + 1) * s;
                if (((j + i) & 1) == 0) {
                    triangle(V(x0, z0), V(x0, z1), V(x1, z1));
                    triangle(V(x1, z1), V(x1, z0), V(x0, z0));
                } else {
                    triangle(V(x0, z0), V(x0, z1), V(x1, z0));
                    triangle(V(x0, z1), V(x1, z1), V(x1, z0));
                }
            }
    }

    // Fills the last column in blocks two quads high, fanned around the inner point (16 - s, Z +
    // s). At step 4 a block's edge uses z offsets 0 and 8 when coarse, and 0, 2, 4, 6, 8 when
    // fine, matching the neighbour's vertices. The fine form needs a step of at least 2, or q
    // would be 0; c_indexes has no finer codes at step 1.
    void xStrip(bool coarse)
    {
        int32_t c = 2 * s, h = s, q = s / 2, X = 16;
        for (int32_t b = 0; b < n / 2; ++b) {
            int32_t Z = b * c;
            triangle(V(X - h, Z), V(X - h, Z + h), V(X, Z));
            if (coarse) {
                triangle(V(X, Z), V(X - h, Z + h), V(X, Z + c));
            } else {
                triangle(V(X, Z), V(X - h, Z + h), V(X, Z + q));
                triangle(V(X, Z + q), V(X - h, Z + h), V(X, Z + h));
                triangle(V(X, Z + h), V(X - h, Z + h), V(X, Z + 3 * q));
                triangle(V(X, Z + 3 * q), V(X - h, Z + h), V(X, Z + c));
            }
            triangle(V(X - h, Z + h), V(X - h, Z + c), V(X, Z + c));
        }
    }

    void zStrip(bool coarse)
    {
        int32_t c = 2 * s, h = s, q = s / 2, Z = 16;
        for (int32_t a = 0; a < n / 2; ++a) {
            int32_t X = a * c;
            triangle(V(X, Z - h), V(X, Z), V(X + h, Z - h));
            if (coarse) {
                triangle(V(X + c, Z), V(X + h, Z - h), V(X, Z));
            } else {
                triangle(V(X + h, Z - h), V(X, Z), V(X + q, Z));
                triangle(V(X + h, Z - h), V(X + q, Z), V(X + h, Z));
                triangle(V(X + h, Z - h), V(X + h, Z), V(X + 3 * q, Z));
                triangle(V(X + h, Z - h), V(X + 3 * q, Z), V(X + c, Z));
            }
            triangle(V(X + h, Z - h), V(X + c, Z), V(X + c, Z - h));
        }
    }

    int32_t s;
    int32_t n;
    std::vector<uint16_t> corners;
};

bool isKnownIndex(int32_t geometryIndex)
{
    return std::find(std::begin(PatchCellGeometry::c_indexes), std::end(PatchCellGeometry::c_indexes),
                     geometryIndex) != std::end(PatchCellGeometry::c_indexes);
}

} // namespace

void PatchCellGeometry::build(int32_t geometryIndex)
{
    m_geometryIndex = geometryIndex;
    m_vertices.clear();
    m_corners.clear();
    if (!isKnownIndex(geometryIndex)) {
        DebugMessage(DTAssert, c_patchCellGeometrySource, 736, "false") << "Unknown code in PatchCellGeometry:" << geometryIndex;
        return;
    }
    int32_t level = 0;
    // The loop ends because the check above lets through only indexes whose high byte is 1, 2, 4
    // or 8. Index 1033 gives level 2, step 4 and code 9: +x coarser, +z finer.
    while ((256 << level) != (geometryIndex & 0xFF00))
        ++level;
    int32_t code = geometryIndex & 0xFF;
    Emitter e(1 << level);
    int32_t n = e.n;
    switch (code) {
    case 0:
        e.quads(n, n);
        break;
    case 1:
    case 4:
        e.quads(n, n - 1);
        e.xStrip(code == 1);
        break;
    case 2:
    case 8:
        e.quads(n - 1, n);
        e.zStrip(code == 2);
        break;
    default:
        e.quads(n - 1, n - 1);
        e.xStrip((code & 1) != 0);
        // Both strips would cover the corner quad. Each gives up its last triangle, which is the
        // other's half across the diagonal, so dropLast must directly follow its strip. At step 8
        // this leaves 2 + 5 + 5 = 12 triangles, the 36 corners of c_maxCorners[3].
        e.dropLast();
        e.zStrip((code & 2) != 0);
        e.dropLast();
        break;
    }
    // Each grid number gets the next vertex number when first met.
    int16_t numbers[17 * 17];
    std::fill(std::begin(numbers), std::end(numbers), static_cast<int16_t>(-1));
    m_corners.reserve(e.corners.size());
    for (uint16_t g : e.corners) {
        if (numbers[g] < 0) {
            numbers[g] = static_cast<int16_t>(m_vertices.size());
            // Grid number 37 is column 3, row 2, and is stored as 0x0302. Only grid points that a
            // triangle uses get a vertex.
            m_vertices.push_back(static_cast<uint16_t>(((g % 17) << 8) | (g / 17)));
        }
        m_corners.push_back(static_cast<uint16_t>(numbers[g]));
    }
    reorder();
}

void PatchCellGeometry::reorder()
{
    setStripListsOnly(true);
    std::vector<StripGroup> groups = generateStrips(m_corners.data(), static_cast<uint32_t>(m_corners.size()));
    if (groups.size() != 1) {
        DebugMessage(DTAssert, c_patchCellGeometrySource, __LINE__, "false") << "More than one group..";
        return;
    }
    // The order changes, the triangles do not: a list that lost or gained
    // one would leave a hole in the ground, so the built order stays then.
    const auto triangles = [](const std::vector<uint16_t>& corners) {
        std::vector<std::array<uint16_t, 3>> out;
        for (size_t i = 0; i + 2 < corners.size(); i += 3)
            out.push_back({corners[i], corners[i + 1], corners[i + 2]});
        std::sort(out.begin(), out.end());
        return out;
    };
    // Triangles are compared as a sorted set, but the corner order inside each one counts. A
    // rotated or flipped triangle is therefore a difference too, and the built order is kept.
    if (triangles(groups[0].indexes) != triangles(m_corners)) {
        DebugMessage(DTAssert, c_patchCellGeometrySource, __LINE__, "same triangles")
            << "PatchCellGeometry " << m_geometryIndex << ": the reordered list differs";
        return;
    }
    m_corners = std::move(groups[0].indexes);
}

} // namespace tovi::kov2::geom
