/*
 * Answers segment queries against a static triangle mesh through two levels of uniform grids over
 * the (x, z) plane, and reads and writes that mesh as a versioned stream. A query moves the
 * segment into the mesh's frame, clips it to the top rectangle and walks the cells it crosses;
 * each patch listed there repeats the clip and walk on its own finer grid, whose cells name the
 * triangles to test. The first hit ends the query. The walk vectors and the test counter are
 * members, so two queries on one mesh must not overlap. Loading empties the mesh, reads the fields
 * and then checks the indexes that queries later use without checking.
 */
#include "Engine/GeomCollision/GridCollisionMesh.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "Engine/Core/DebugMessage.h"
#include "Engine/GeomCollision/CollisionStream.h"
#include "Engine/Io/SafeStreamUtil.h"
#include "Engine/IoFile/IStream.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Math/SegmentTriangle.h"

namespace tovi::kov2::geom {

static_assert(sizeof(Vec3) == 12, "positions and normals are 12-byte records in mesh files");

namespace {

using SafeStreamUtil::safeRead;
using SafeStreamUtil::safeWrite;

const char* const c_gridCollisionMeshSource = "Engine\\GeomCollision\\GridCollisionMesh";
const char* const c_gridMesh = "GridCollisionMesh";
// Ends a cell's run in the patch lists and in the 16-bit triangle lists, so the highest index such
// a list can name is 65534. A patch that needs higher triangle numbers has to use the 32-bit
// lists.
constexpr uint16_t c_shortEnd = 0xFFFF;
constexpr uint32_t c_longEnd = 0xFFFFFFFF;
// A patch record without its arrays' elements: rectangle, cells per unit,
// resolution, the list flag and three counts.
constexpr uint64_t c_minPatchBytes = 5 * 4 + 4 + 1 + 3 * 4;
// Möller-Trumbore's determinant below this is a ray in the triangle's plane.
constexpr float c_parallelLimit = 0.00001f;
// Clipping settles within two moves per end; more means values it cannot clip.
constexpr int c_maxClipMoves = 8;

// Callers return this result as their own failure, so they rely on refuseMeshData answering false.
bool refuseGrid(const char* what, const char* name = nullptr) { return refuseMeshData(c_gridMesh, what, name); }

template <class T>
bool readGridArray(IStream* stream, std::vector<T>& out, const char* name)
{
    return readMeshArray(stream, out, UINT32_MAX, c_gridMesh, name);
}

bool finiteRectangle(float minX, float minZ, float maxX, float maxZ)
{
    // The comparisons are strict because collide divides by the width: a rectangle with maxX equal
    // to minX has no usable cell size.
    return std::isfinite(minX) && std::isfinite(minZ) && std::isfinite(maxX) && std::isfinite(maxZ) && maxX > minX &&
           maxZ > minZ;
}

// Every entry is a terminator or below the limit.
template <class T>
bool entriesBelow(const std::vector<T>& list, T terminator, uint64_t limit)
{
    // Terminators are let through first, since their value is normally far above the limit.
    for (T entry : list)
        if (entry != terminator && entry >= limit)
            return false;
    return true;
}

int outcode(const Vec3& p, float minX, float minZ, float maxX, float maxZ)
{
    // One bit for each side the point lies beyond: 1 above maxZ, 8 below minZ, 4 above maxX, 2
    // below minX. In a rectangle from 0 to 10 on both axes, the point x = 12, z = -3 gets 4 | 8 =
    // 12. A point exactly on a bound counts as inside, which lets clipping finish once it has set
    // a coordinate to that bound. NaN fails every comparison and so gets 0.
    int code = 0;
    if (p.z > maxZ)
        code |= 1;
    else if (p.z < minZ)
        code |= 8;
    if (p.x > maxX)
        code |= 4;
    else if (p.x < minX)
        code |= 2;
    return code;
}

bool readRectangle(IStream* stream, float& minX, float& minZ, float& maxX, float& maxZ)
{
    // The order minX, minZ, maxX, maxZ is the stream's layout and must stay the same as in
    // writeRectangle.
    return safeRead(stream, minX) && safeRead(stream, minZ) && safeRead(stream, maxX) && safeRead(stream, maxZ);
}

bool writeRectangle(IStream* stream, float minX, float minZ, float maxX, float maxZ)
{
    return safeWrite(stream, minX) && safeWrite(stream, minZ) && safeWrite(stream, maxX) && safeWrite(stream, maxZ);
}

} // namespace

// ---- Cell walks and clipping ----

float gridCellCoordinate(float coordinate, float minimum, float cellsPerUnit, int64_t limit)
{
    // With minimum 10, 0.5 cells per unit and limit 8, coordinate 17 gives 3.5, 9 gives -0.5 and
    // so 0, 7 gives -1.5 and so -1, and 1000 gives 8. Both -1 and the limit lie outside the grid,
    // and the queries skip such cells.
    float value = (coordinate - minimum) * cellsPerUnit;
    // Written as a negated comparison so that NaN also ends here. Limiting the value before it
    // becomes an integer matters, because converting NaN or a huge float to int64_t is undefined.
    if (!(value > -1.0f))
        return -1.0f;
    // Toward zero: a point just below the minimum is in cell 0.
    return std::min(std::max(value, 0.0f), static_cast<float>(limit));
}

void walkGridCells(float fromX, float fromZ, float toX, float toZ, std::vector<GridCell>& out)
{
    // Steps from border to border, crossing whichever axis's next border comes first along the
    // segment. From (0.5, 0.5) to (2.5, 1.5), nextX starts at 0.25 and nextZ at 0.5, with 0.5 and
    // 1 between borders, so the cells are (0, 0), (1, 0), (1, 1), (2, 1).
    GridCell cell{static_cast<int64_t>(std::floor(fromX)), static_cast<int64_t>(std::floor(fromZ))};
    const GridCell last{static_cast<int64_t>(std::floor(toX)), static_cast<int64_t>(std::floor(toZ))};
    out.push_back(cell);
    const float dx = toX - fromX;
    const float dz = toZ - fromZ;
    const int64_t stepX = dx < 0.0f ? -1 : 1;
    const int64_t stepZ = dz < 0.0f ? -1 : 1;
    // The segment's parameter at the next cell border on each axis, and from border to border.
    const float infinity = std::numeric_limits<float>::infinity();
    // Moving up, the next border is the cell's upper edge, x + 1; moving down, it is the lower
    // edge, x itself. A start exactly on a border and moving down gets 0 and leaves its cell at
    // once. An axis without movement gets infinity, so its border is never the nearer one.
    float nextX = dx != 0.0f ? (static_cast<float>(cell.x + (stepX > 0 ? 1 : 0)) - fromX) / dx : infinity;
    float nextZ = dz != 0.0f ? (static_cast<float>(cell.z + (stepZ > 0 ? 1 : 0)) - fromZ) / dz : infinity;
    const float acrossX = dx != 0.0f ? std::fabs(1.0f / dx) : infinity;
    const float acrossZ = dz != 0.0f ? std::fabs(1.0f / dz) : infinity;
    // Equal lengths make z the major axis.
    const bool xMajor = std::fabs(dx) > std::fabs(dz);
    // Rounding may miss the last cell by one: never more moves than the cells between.
    int64_t moves = std::llabs(last.x - cell.x) + std::llabs(last.z - cell.z);
    // A corner step takes two moves at once and can carry the count from 1 to -1, so the test is
    // for above 0 and not for unequal to 0.
    while (moves > 0 && !(cell == last)) {
        if (nextX < nextZ) {
            cell.x += stepX;
            nextX += acrossX;
            --moves;
        } else if (nextZ < nextX) {
            cell.z += stepZ;
            nextZ += acrossZ;
            --moves;
        } else {
            // Exactly through a corner: both side cells, the one along the major axis first.
            GridCell alongX{cell.x + stepX, cell.z};
            // From (0.5, 0.5) to (1.5, 1.5) both borders lie at 0.5. The lengths are equal, so the
            // order is (0, 1), (1, 0) and then (1, 1). Leaving out the side cells could miss a
            // triangle that is listed only there and touches the corner.
            GridCell alongZ{cell.x, cell.z + stepZ};
            out.push_back(xMajor ? alongX : alongZ);
            out.push_back(xMajor ? alongZ : alongX);
            cell.x += stepX;
            cell.z += stepZ;
            nextX += acrossX;
            nextZ += acrossZ;
            moves -= 2;
        }
        out.push_back(cell);
    }
}

bool clipToGridRectangle(Vec3& start, Vec3& end, float minX, float minZ, float maxX, float maxZ)
{
    // Cohen-Sutherland clipping: each pass moves one outside end along the segment to one bound it
    // lies beyond, then works out that end's code again. Both points are changed in place, so
    // callers pass copies.
    int code0 = outcode(start, minX, minZ, maxX, maxZ);
    int code1 = outcode(end, minX, minZ, maxX, maxZ);
    for (int moves = 0; moves < c_maxClipMoves; ++moves) {
        if ((code0 | code1) == 0)
            return true;
        // Both ends lie beyond the same side, so nothing between them can be inside. Past this
        // test the other end is not beyond the side chosen below, which keeps the divisors for t
        // away from 0.
        if ((code0 & code1) != 0)
            return false;
        bool first = code0 != 0;
        Vec3& p = first ? start : end;
        const Vec3& other = first ? end : start;
        int code = first ? code0 : code1;
        float t = 0.0f;
        // For maxZ = 10, p.z = 15 and other.z = 5, t is (10 - 15) / (5 - 15) = 0.5, the midpoint.
        // The tests that set the bound after the move must choose sides in this same order.
        if ((code & 1) != 0)
            t = (maxZ - p.z) / (other.z - p.z);
        else if ((code & 8) != 0)
            t = (minZ - p.z) / (other.z - p.z);
        else if ((code & 4) != 0)
            t = (maxX - p.x) / (other.x - p.x);
        else
            t = (minX - p.x) / (other.x - p.x);
        Vec3 moved = p + (other - p) * t;
        // The bound reached is set exactly, so the point's code loses that bit.
        if ((code & 1) != 0)
            moved.z = maxZ;
        else if ((code & 8) != 0)
            moved.z = minZ;
        else if ((code & 4) != 0)
            moved.x = maxX;
        else
            moved.x = minX;
        p = moved;
        (first ? code0 : code1) = outcode(p, minX, minZ, maxX, maxZ);
    }
    return false;
}

int64_t gridCellIndex(float coordinate, float minimum, float cellsPerUnit, int64_t limit)
{
    // The coordinate is already -1 or at least 0, so floor here equals truncation and leaves -1 as
    // it is.
    return static_cast<int64_t>(std::floor(gridCellCoordinate(coordinate, minimum, cellsPerUnit, limit)));
}

// ---- The query ----

IBase* GridCollisionMesh::queryInterface(uint32_t iid)
{
    // The alternative id leads to the same IStreamable base; other ids are left to RefCounted.
    if (iid == IStreamable::c_iidAlt)
        return asBase<IStreamable>();
    return RefCounted::queryInterface(iid);
}

bool GridCollisionMesh::collide(int32_t, const Mat4& world, const Vec3& start, const Vec3& direction, Vec3& normal,
                                Vec3& position, float& auxiliary, float& penetration, float& distance,
                                int32_t* material)
{
    // An empty mesh, such as one after a refused load, has resolution 0 and ends here, before the
    // division by its zero width.
    if (m_resolution == 0)
        return false;
    const Vec3 offset = world.getTranslation();
    const Vec3 localStart = start - offset;
    const auto n = static_cast<int64_t>(m_resolution);
    // Cells per unit, taken from the x extent and used on both axes: an area 100 wide with
    // resolution 50 gives 0.5, so cells are 2 units long in x and in z.
    const float g = static_cast<float>(m_resolution) / (m_maxX - m_minX);
    m_topWalk.clear();
    // The limit is a squared length, so a horizontal part of up to 0.05 units counts as vertical
    // and looks only in the start point's cell.
    if (direction.x * direction.x + direction.z * direction.z <= c_verticalLimit) {
        m_topWalk.push_back(
            {gridCellIndex(localStart.x, m_minX, g, n), gridCellIndex(localStart.z, m_minZ, g, n)});
    } else {
        Vec3 from = localStart;
        Vec3 to = localStart + direction;
        if (!clipToGridRectangle(from, to, m_minX, m_minZ, m_maxX, m_maxZ))
            return false;
        // Clipped points can round to just past the last border, and gridCellCoordinate brings
        // them back within 0 .. n. A segment entering at maxX starts in cell n, which is skipped
        // below, and steps straight into n - 1.
        walkGridCells(gridCellCoordinate(from.x, m_minX, g, n), gridCellCoordinate(from.z, m_minZ, g, n),
                      gridCellCoordinate(to.x, m_minX, g, n), gridCellCoordinate(to.z, m_minZ, g, n), m_topWalk);
    }
    // The patch queries reuse the walk vector of their own level.
    for (size_t i = 0; i < m_topWalk.size(); ++i) {
        GridCell cell = m_topWalk[i];
        if (cell.x < 0 || cell.z < 0 || cell.x >= n || cell.z >= n)
            continue;
        // Cells are stored x first: with n = 50, cell (2, 3) is entry 103. The start values are
        // not checked at load, so the size test here makes a start past the end an empty cell and
        // stops a run that has no terminator.
        for (size_t entry = m_cellStarts[static_cast<size_t>(cell.x * n + cell.z)];
             entry < m_patchLists.size() && m_patchLists[entry] != c_shortEnd; ++entry) {
            // The patch gets the whole local segment, not just the part in this cell, so its hit
            // may lie beyond the cell. A patch listed in several crossed cells is queried again at
            // each of them.
            if (collidePatch(m_patches[m_patchLists[entry]], localStart, direction, normal, position, auxiliary,
                             penetration, distance, material)) {
                // The hit point is in the mesh's frame until the translation is added back. The
                // normal needs no change, as a translation does not turn it. On a miss, position
                // stays in the mesh's frame.
                position += offset;
                return true;
            }
        }
    }
    return false;
}

bool GridCollisionMesh::collidePatch(const GridPatch& patch, const Vec3& start, const Vec3& direction, Vec3& normal,
                                     Vec3& position, float& auxiliary, float& penetration, float& distance,
                                     int32_t* material)
{
    const auto m = static_cast<int64_t>(patch.resolution);
    const float cells = patch.cellsPerUnit;
    m_patchWalk.clear();
    if (direction.x * direction.x + direction.z * direction.z <= c_verticalLimit) {
        // Needed because gridCellIndex would put a point just below the minimum into cell 0. The
        // range is half-open, so a start on the border between two adjoining patches belongs to
        // one of them.
        if (!(start.x >= patch.minX && start.x < patch.maxX && start.z >= patch.minZ && start.z < patch.maxZ))
            return false;
        m_patchWalk.push_back(
            {gridCellIndex(start.x, patch.minX, cells, m), gridCellIndex(start.z, patch.minZ, cells, m)});
    } else {
        Vec3 from = start;
        Vec3 to = start + direction;
        if (!clipToGridRectangle(from, to, patch.minX, patch.minZ, patch.maxX, patch.maxZ))
            return false;
        walkGridCells(gridCellCoordinate(from.x, patch.minX, cells, m), gridCellCoordinate(from.z, patch.minZ, cells, m),
                      gridCellCoordinate(to.x, patch.minX, cells, m), gridCellCoordinate(to.z, patch.minZ, cells, m),
                      m_patchWalk);
    }
    for (const GridCell& cell : m_patchWalk) {
        // A patch of resolution 0 has no cells. Its coordinates are limited to 0 at most, so this
        // test skips them before cellStarts is read.
        if (cell.x < 0 || cell.z < 0 || cell.x >= m || cell.z >= m)
            continue;
        size_t entry = patch.cellStarts[static_cast<size_t>(cell.x * m + cell.z)];
        // The flag alone decides which array the cell start points into; the other array is not
        // read.
        if (patch.shortLists) {
            for (; entry < patch.shortTriangleLists.size() && patch.shortTriangleLists[entry] != c_shortEnd; ++entry)
                if (testTriangle(patch.shortTriangleLists[entry], start, direction, normal, position, auxiliary,
                                 penetration, distance, material))
                    return true;
        } else {
            for (; entry < patch.longTriangleLists.size() && patch.longTriangleLists[entry] != c_longEnd; ++entry)
                if (testTriangle(patch.longTriangleLists[entry], start, direction, normal, position, auxiliary,
                                 penetration, distance, material))
                    return true;
        }
    }
    return false;
}

bool GridCollisionMesh::testTriangle(uint32_t t, const Vec3& start, const Vec3& direction, Vec3& normal,
                                     Vec3& position, float& auxiliary, float& penetration, float& distance,
                                     int32_t* material)
{
    // Counts tests, not distinct triangles: a triangle listed in several crossed cells is counted
    // each time.
    ++m_tested;
    const Vec3& faceNormal = m_faceNormals[t];
    // Set before the test, so a miss also overwrites the caller's normal.
    normal = faceNormal;
    const size_t first = static_cast<size_t>(t) * 3;
    if (!intersectSegmentTriangle(m_positions[m_vertexIndexes[first]], m_positions[m_vertexIndexes[first + 1]],
                                  m_positions[m_vertexIndexes[first + 2]], faceNormal, start, start + direction,
                                  position, penetration, distance, false))
        return false;
    if (m_smoothNormals)
        normal = smoothNormal(t, start, direction, faceNormal);
    // The caller's pointer is only written through. The value it held beforehand does not filter
    // any faces here.
    if (material != nullptr)
        *material = m_materials[t];
    // Comes after smoothing, so it uses the normal that is reported. The direction is not
    // normalized, so the value grows with the segment: normal (0, 1, 0) and direction (0, -2, 0)
    // give -2.
    auxiliary = dot(normal, direction);
    return true;
}

Vec3 GridCollisionMesh::smoothNormal(uint32_t t, const Vec3& start, const Vec3& direction, const Vec3& faceNormal)
{
    // A mesh may load without normal indexes. If it has them, checkMesh has made sure there are
    // three per triangle and that each names an existing normal.
    if (m_normals.empty() || m_normalIndexes.empty()) {
        DebugMessage(DTAssert, c_gridCollisionMeshSource, __LINE__, "m_normals.size() > 0");
        return faceNormal;
    }
    const size_t first = static_cast<size_t>(t) * 3;
    const Vec3& a = m_positions[m_vertexIndexes[first]];
    Vec3 edge1 = m_positions[m_vertexIndexes[first + 1]] - a;
    Vec3 edge2 = m_positions[m_vertexIndexes[first + 2]] - a;
    Vec3 ray = direction;
    // Unit length makes the parallel limit independent of the segment's length; the determinant
    // still grows with the triangle's edges.
    ray.normalize();
    Vec3 p = cross(ray, edge2);
    float determinant = dot(edge1, p);
    if (std::fabs(determinant) < c_parallelLimit)
        return faceNormal;
    float inverse = 1.0f / determinant;
    Vec3 s = start - a;
    // u and v are the hit's weights for the second and third vertex, and the first gets the rest.
    // For a = (0, 0, 0), edges (4, 0, 0) and (0, 0, 4) and a vertical ray through x = 1, z = 1, u
    // = v = 0.25 and the first vertex weighs 0.5.
    float u = dot(s, p) * inverse;
    Vec3 q = cross(s, edge1);
    float v = dot(ray, q) * inverse;
    // A hit on an edge can round to slightly outside the triangle here. It then keeps the face
    // normal, as NaN weights do.
    if (!(u >= 0.0f && v >= 0.0f && u + v <= 1.0f))
        return faceNormal;
    Vec3 smooth = m_normals[m_normalIndexes[first]] * (1.0f - u - v) + m_normals[m_normalIndexes[first + 1]] * u +
                  m_normals[m_normalIndexes[first + 2]] * v;
    // A weighted mean of unit vectors is shorter than 1 when they differ, so its length is
    // restored.
    smooth.normalize();
    return smooth;
}

// ---- Stream ----

void GridCollisionMesh::clearMesh()
{
    // The smooth-normals switch and the test counter are left alone, so they outlast a reload.
    m_minX = m_minZ = m_maxX = m_maxZ = 0.0f;
    m_patches.clear();
    m_resolution = 0;
    m_cellStarts.clear();
    m_patchLists.clear();
    m_positions.clear();
    m_normals.clear();
    m_vertexIndexes.clear();
    m_normalIndexes.clear();
    m_faceNormals.clear();
    m_materials.clear();
}

bool GridCollisionMesh::load(IStream* stream)
{
    // Emptied before anything is read, so a refusal at the version also leaves no old triangles
    // behind.
    clearMesh();
    uint32_t version = 0;
    if (!safeRead(stream, version))
        return refuseGrid("the stream ends before the version");
    if (version != c_version) {
        DebugMessage(DTWarning, c_gridCollisionMeshSource, __LINE__)
            << "Invalid version " << version << " in GridCollisionMesh, expected: " << c_version;
        return false;
    }
    // The checks wait until all the fields are in, because the patch lists come before the patches
    // they name. A failure in either step clears what was read so far.
    if (!loadFields(stream) || !checkMesh()) {
        clearMesh();
        return false;
    }
    return true;
}

bool GridCollisionMesh::loadFields(IStream* stream)
{
    if (!readRectangle(stream, m_minX, m_minZ, m_maxX, m_maxZ) || !safeRead(stream, m_resolution))
        return refuseGrid("the stream ends in its header");
    // The arrays follow the stream's order, which is not the order of the members. save writes the
    // same sequence, so a change here needs the same change there.
    if (!readGridArray(stream, m_cellStarts, "top cell starts") || !readGridArray(stream, m_patchLists, "patch lists") ||
        !readGridArray(stream, m_positions, "positions") || !readGridArray(stream, m_vertexIndexes, "vertex indexes") ||
        !readGridArray(stream, m_normals, "vertex normals") || !readGridArray(stream, m_normalIndexes, "normal indexes") ||
        !readGridArray(stream, m_materials, "materials") || !readGridArray(stream, m_faceNormals, "face normals"))
        return false;
    uint32_t patchCount = 0;
    if (!safeRead(stream, patchCount))
        return refuseGrid("the stream ends before the patch count");
    // The smallest patch takes 20 + 4 + 1 + 12 = 37 bytes, so 1000 patches need at least 37000.
    // Testing this before the resize keeps a corrupt count from asking for a huge allocation, and
    // the 64-bit product cannot overflow.
    if (static_cast<uint64_t>(patchCount) * c_minPatchBytes > stream->getBytesLeft())
        return refuseGrid("the stream holds fewer", "patches");
    m_patches.resize(patchCount);
    for (GridPatch& patch : m_patches)
        if (!loadPatch(stream, patch))
            return false;
    return true;
}

bool GridCollisionMesh::loadPatch(IStream* stream, GridPatch& patch)
{
    uint8_t shortLists = 0;
    if (!readRectangle(stream, patch.minX, patch.minZ, patch.maxX, patch.maxZ) ||
        !safeRead(stream, patch.cellsPerUnit) || !safeRead(stream, patch.resolution) || !safeRead(stream, shortLists))
        return refuseGrid("the stream ends in a patch");
    // Any value but 0 means short lists; savePatch writes it back as 1.
    patch.shortLists = shortLists != 0;
    return readGridArray(stream, patch.cellStarts, "patch cell starts") &&
           readGridArray(stream, patch.shortTriangleLists, "short triangle lists") &&
           readGridArray(stream, patch.longTriangleLists, "triangle lists");
}

bool GridCollisionMesh::checkMesh() const
{
    if (!finiteRectangle(m_minX, m_minZ, m_maxX, m_maxZ))
        return refuseGrid("an area that is not finite or empty");
    // Widened first, because the square of a 32-bit resolution can exceed 32 bits: 65536 squared
    // would wrap to 0 and match an empty array. Resolution 0 with no cells is accepted, and
    // collide then answers no hit.
    const auto n = static_cast<uint64_t>(m_resolution);
    if (n * n != m_cellStarts.size())
        return refuseGrid("a top grid whose cell count is not its resolution squared");
    if (!entriesBelow<uint16_t>(m_patchLists, c_shortEnd, m_patches.size()))
        return refuseGrid("a cell names a patch the mesh does not have");
    if (m_vertexIndexes.size() % 3 != 0)
        return refuseGrid("vertex indexes that are not three a triangle");
    const size_t triangles = m_vertexIndexes.size() / 3;
    // testTriangle indexes both arrays by triangle number without a check of its own. checkPatch
    // also takes the face normal count as the triangle count, so this has to come before the
    // patches.
    if (m_faceNormals.size() != triangles || m_materials.size() != triangles)
        return refuseGrid("face normals or materials that are not one a triangle");
    if (!m_normalIndexes.empty() && m_normalIndexes.size() != m_vertexIndexes.size())
        return refuseGrid("normal indexes that are not three a triangle");
    for (uint32_t index : m_vertexIndexes)
        if (index >= m_positions.size())
            return refuseGrid("a triangle names a vertex the mesh does not have");
    for (uint32_t index : m_normalIndexes)
        if (index >= m_normals.size())
            return refuseGrid("a triangle names a normal the mesh does not have");
    for (const GridPatch& patch : m_patches)
        if (!checkPatch(patch))
            return false;
    return true;
}

bool GridCollisionMesh::checkPatch(const GridPatch& patch) const
{
    if (!finiteRectangle(patch.minX, patch.minZ, patch.maxX, patch.maxZ))
        return refuseGrid("a patch whose rectangle is not finite or empty");
    if (!std::isfinite(patch.cellsPerUnit) || !(patch.cellsPerUnit > 0.0f))
        return refuseGrid("a patch whose cells per unit are not above 0");
    const auto m = static_cast<uint64_t>(patch.resolution);
    if (m * m != patch.cellStarts.size())
        return refuseGrid("a patch whose cell count is not its resolution squared");
    const uint64_t triangles = m_faceNormals.size();
    // Only the list the flag selects is checked, matching the one collidePatch reads.
    bool listed = patch.shortLists ? entriesBelow<uint16_t>(patch.shortTriangleLists, c_shortEnd, triangles)
                                   : entriesBelow<uint32_t>(patch.longTriangleLists, c_longEnd, triangles);
    if (!listed)
        return refuseGrid("a patch names a triangle the mesh does not have");
    return true;
}

bool GridCollisionMesh::save(IStream* stream)
{
    // The chain stops at the first failed write, and the patch loop then writes nothing more. What
    // was already written stays in the stream.
    bool ok = safeWrite(stream, c_version) && writeRectangle(stream, m_minX, m_minZ, m_maxX, m_maxZ) &&
              safeWrite(stream, m_resolution) && writeMeshArray(stream, m_cellStarts) &&
              writeMeshArray(stream, m_patchLists) && writeMeshArray(stream, m_positions) &&
              writeMeshArray(stream, m_vertexIndexes) && writeMeshArray(stream, m_normals) &&
              writeMeshArray(stream, m_normalIndexes) && writeMeshArray(stream, m_materials) &&
              writeMeshArray(stream, m_faceNormals) && safeWrite(stream, static_cast<uint32_t>(m_patches.size()));
    for (const GridPatch& patch : m_patches)
        ok = ok && savePatch(stream, patch);
    return ok;
}

bool GridCollisionMesh::savePatch(IStream* stream, const GridPatch& patch)
{
    // Both triangle arrays are written whatever the flag says, since loadPatch expects three
    // arrays in each patch.
    return writeRectangle(stream, patch.minX, patch.minZ, patch.maxX, patch.maxZ) &&
           safeWrite(stream, patch.cellsPerUnit) && safeWrite(stream, patch.resolution) &&
           safeWrite(stream, static_cast<uint8_t>(patch.shortLists ? 1 : 0)) &&
           writeMeshArray(stream, patch.cellStarts) && writeMeshArray(stream, patch.shortTriangleLists) &&
           writeMeshArray(stream, patch.longTriangleLists);
}

} // namespace tovi::kov2::geom
