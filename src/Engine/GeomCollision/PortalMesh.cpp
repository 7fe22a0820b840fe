/*
 * Stores flat portal polygons and answers which portal a segment crosses. The polygons are the
 * master data: buildBsp cuts them into fan triangles whose material is the portal's index, and
 * collide uses that index to find the corners again. Tool input goes through the builder, which
 * merges polygons with shared edges into hulls and writes them into the mesh's polygon list. A
 * stream gives the polygons first, then a tree that is either checked or rebuilt. On both paths
 * the box must be current before the tree is built.
 */
#include "Engine/GeomCollision/PortalMesh.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Engine/Core/DebugMessage.h"
#include "Engine/GeomCollision/CollisionStream.h"
#include "Engine/Io/SafeStreamUtil.h"
#include "Engine/IoFile/IStream.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Math/SegmentTriangle.h"

namespace tovi::kov2::geom {

namespace {

using SafeStreamUtil::safeRead;
using SafeStreamUtil::safeWrite;

const char* const c_portalMeshSource = "Engine\\GeomCollision\\PortalMesh";
const char* const c_portalMesh = "PortalMesh";
// A portal set smaller than this gets a warning (its tree is built all the same).
constexpr float c_smallBox = 0.001f;
// Hull building: sort keys closer than this are one direction, and vertices
// closer than this (squared) to the pivot are dropped.
constexpr float c_sameDirection = 0.00001f;
// Compared with a squared distance, so 0.001 drops points within about 0.032 units of the pivot.
constexpr float c_samePoint = 0.001f;

// One list for every crossing test of this class.
std::vector<BspFace*>& portalCandidates()
{
    static std::vector<BspFace*> list;
    return list;
}

bool refusePortal(const char* what) { return refuseMeshData(c_portalMesh, what); }

bool assertIndex(bool valid, const char* expression)
{
    if (!valid)
        DebugMessage(DTAssert, c_portalMeshSource, __LINE__, expression);
    return valid;
}

// A vertex of a coplanar group in the plane frame (x', z') with its index.
struct PlanePoint {
    float x = 0.0f;
    float z = 0.0f;
    float key = 0.0f;
    float distance = 0.0f;
};

// Twice the signed area of triangle a, b, c: positive for a left turn, 0 for points in line. For
// (0,0), (1,0), (1,1) it is 1 * 1 - 0 * 1 = 1.
float turn(const PlanePoint& a, const PlanePoint& b, const PlanePoint& c)
{
    return (b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x);
}

// Graham's scan from the lowest point (ties: the larger x), counter-clockwise.
std::vector<PlanePoint> convexHull(const std::vector<PlanePoint>& points)
{
    // With (0,0), (2,0), (2,2), (0,2) and (1,1) the pivot is (2,0). The keys are 0 for (2,2),
    // -0.71 for both (0,2) and (1,1), and -1 for (0,0). (1,1) is nearer than (0,2) and drops out,
    // which leaves the four corners.
    std::vector<PlanePoint> hull;
    if (points.empty())
        return hull;
    PlanePoint pivot = points[0];
    for (const PlanePoint& p : points)
        if (p.z < pivot.z || (p.z == pivot.z && p.x > pivot.x))
            pivot = p;
    std::vector<PlanePoint> others;
    for (PlanePoint p : points) {
        float dx = p.x - pivot.x;
        float dz = p.z - pivot.z;
        float squared = dx * dx + dz * dz;
        if (squared < c_samePoint)
            continue;
        p.distance = std::sqrt(squared);
        // The cosine of the direction from the pivot. No point lies below the pivot, so a falling
        // cosine is a counter-clockwise sweep from 0 to 180 degrees.
        p.key = dx / p.distance;
        others.push_back(p);
    }
    std::sort(others.begin(), others.end(), [](const PlanePoint& a, const PlanePoint& b) {
        return a.key != b.key ? a.key > b.key : a.distance > b.distance;
    });
    // Of the points in one direction only the farthest takes part.
    std::vector<PlanePoint> sorted;
    for (const PlanePoint& p : others) {
        if (!sorted.empty() && std::fabs(sorted.back().key - p.key) < c_sameDirection) {
            if (p.distance > sorted.back().distance)
                sorted.back() = p;
            continue;
        }
        sorted.push_back(p);
    }
    hull.push_back(pivot);
    for (const PlanePoint& p : sorted) {
        // Only a strict left turn stays, so a point in line with its neighbours is popped as well.
        // The pivot always remains, because popping needs two points.
        while (hull.size() >= 2 && !(turn(hull[hull.size() - 2], hull.back(), p) > 0.0f))
            hull.pop_back();
        hull.push_back(p);
    }
    return hull;
}

} // namespace

// ---- Builder ----

uint32_t PortalMeshBuilder::addVertex(const Vec3& position)
{
    m_vertices.push_back(position);
    return static_cast<uint32_t>(m_vertices.size() - 1);
}

// Stores the polygon and enters its edges in the edge map, the last one closing back to vertex 0.
// The indexes are checked first, so a refused polygon leaves the builder unchanged and returns
// UINT32_MAX.
uint32_t PortalMeshBuilder::addPolygon(const std::vector<uint32_t>& vertices)
{
    for (uint32_t index : vertices)
        if (!assertIndex(index < m_vertices.size(), "vertexIndex < m_vertices.size()"))
            return UINT32_MAX;
    auto polygon = static_cast<uint32_t>(m_polygons.size());
    m_polygons.push_back(vertices);
    for (size_t j = 0; j < vertices.size(); ++j) {
        uint32_t a = vertices[j];
        uint32_t b = vertices[(j + 1) % vertices.size()];
        // With the larger index first, an edge gets the same key whichever way a polygon runs
        // along it: 3 to 7 and 7 to 3 both use (7, 3).
        m_edges[{std::max(a, b), std::min(a, b)}].emplace_back(polygon, static_cast<uint32_t>(j));
    }
    return polygon;
}

// Collects the vertices of polygons reached from the given one over shared edges. An edge leaves
// the map when it is first met, so mergePortals will not start another group from it.
void PortalMeshBuilder::growGroup(uint32_t polygon, std::vector<bool>& visited, std::vector<uint32_t>& group)
{
    // Depth first without recursion: a large connected set stays off the call stack.
    std::vector<uint32_t> pending{polygon};
    while (!pending.empty()) {
        uint32_t current = pending.back();
        pending.pop_back();
        if (current >= m_polygons.size() || visited[current])
            continue;
        visited[current] = true;
        const std::vector<uint32_t>& vertices = m_polygons[current];
        for (size_t j = 0; j < vertices.size(); ++j) {
            uint32_t a = vertices[j];
            uint32_t b = vertices[(j + 1) % vertices.size()];
            auto edge = m_edges.find({std::max(a, b), std::min(a, b)});
            if (edge == m_edges.end())
                continue;
            group.push_back(a);
            group.push_back(b);
            // The list is moved out first because the erase destroys the map entry.
            std::vector<std::pair<uint32_t, uint32_t>> users = std::move(edge->second);
            m_edges.erase(edge);
            for (auto it = users.rbegin(); it != users.rend(); ++it)
                pending.push_back(it->first);
        }
    }
}

// Projects the group into the plane frame of one polygon, takes the 2D hull and turns its points
// back into 3D, so the portal's corners lie in that polygon's plane. The frame needs vertices 0, 1
// and 2 of the polygon, which is why mergePortals passes over polygons with fewer than three.
void PortalMeshBuilder::addHull(const std::vector<uint32_t>& group, uint32_t framePolygon)
{
    const std::vector<uint32_t>& polygon = m_polygons[framePolygon];
    const Vec3& origin = m_vertices[polygon[0]];
    Vec3 normal = cross(m_vertices[polygon[1]] - origin, m_vertices[polygon[2]] - origin);
    normal.normalize();
    Vec3 edge = m_vertices[polygon[1]] - origin;
    edge.normalize();
    Vec3 axisX = cross(normal, edge);
    axisX.normalize();
    // The frame (x', y', z') = (normal x edge, the normal, the edge); its y' is dropped.
    std::vector<PlanePoint> points;
    for (uint32_t index : group) {
        Vec3 local = m_vertices[index] - origin;
        PlanePoint p;
        p.x = dot(local, axisX);
        p.z = dot(local, edge);
        points.push_back(p);
    }
    if (!assertIndex(!points.empty(), "!portalVertices.empty()"))
        return;
    std::vector<PlanePoint> hull = convexHull(points);
    // Fewer than three points, as when the group lies on a line, enclose no area and make no
    // portal.
    if (hull.size() < 3)
        return;
    std::vector<Vec3> portal;
    for (const PlanePoint& p : hull)
        portal.push_back(origin + axisX * p.x + edge * p.z);
    m_mesh->m_portalPolygons.push_back(std::move(portal));
}

// Every pass erases at least one edge, which ends the loop. Triangles (0,1,2) and (0,2,3) share
// edge (2,0): the pass starts at edge (1,0), reaches the second triangle through (2,0) and yields
// the group 0, 1, 2, 3, hence one portal.
void PortalMeshBuilder::mergePortals()
{
    std::vector<bool> visited(m_polygons.size(), false);
    while (!m_edges.empty()) {
        auto first = m_edges.begin();
        // This edge is erased before growGroup runs and will not be found there, so its two
        // vertices are put in by hand.
        std::vector<uint32_t> group{first->first.first, first->first.second};
        std::vector<std::pair<uint32_t, uint32_t>> users = std::move(first->second);
        m_edges.erase(first);
        if (users.empty()) {
            DebugMessage(DTAssert, c_portalMeshSource, __LINE__, "!info->empty()")
                << "An edge with no polygon associated with it. Weird isn't it";
            continue;
        }
        uint32_t framePolygon = users[0].first;
        if (!assertIndex(framePolygon < m_polygons.size(), "polyIndex < m_polygons.size()"))
            continue;
        if (m_polygons[framePolygon].size() <= 2) {
            DebugMessage(DTAssert, c_portalMeshSource, __LINE__, "polygon.size() > 2")
                << "Hmm strange poly with less than 3 vertices";
            continue;
        }
        for (size_t i = 0; i < users.size() && i < 2; ++i)
            growGroup(users[i].first, visited, group);
        // unique removes only neighbouring duplicates, so the sort has to come first.
        std::sort(group.begin(), group.end());
        group.erase(std::unique(group.begin(), group.end()), group.end());
        addHull(group, framePolygon);
    }
    m_mesh->updateBoundingBox();
}

// ---- The mesh ----

IBase* PortalMesh::queryInterface(uint32_t iid)
{
    if (iid == IStreamable::c_iidAlt)
        return asBase<IStreamable>();
    return RefCounted::queryInterface(iid);
}

int32_t PortalMesh::getPortalVertexCount(int32_t portal)
{
    // A negative index turns into a large unsigned one, -1 into 4294967295, so one comparison
    // refuses both ends.
    auto index = static_cast<uint32_t>(portal);
    if (!assertIndex(index < m_portalPolygons.size(), "portalIndex < m_portalPolygons.size()"))
        return 0;
    return static_cast<int32_t>(m_portalPolygons[index].size());
}

void PortalMesh::getPortalPolygon(int32_t portal, std::vector<Vec3>& out)
{
    auto index = static_cast<uint32_t>(portal);
    if (assertIndex(index < m_portalPolygons.size(), "index < m_portalPolygons.size()"))
        out = m_portalPolygons[index];
}

// The reference points into the polygon list and lasts only until the portals are loaded, built or
// cleared again.
const Vec3& PortalMesh::getPortalVertex(int32_t portal, int32_t vertex)
{
    auto index = static_cast<uint32_t>(portal);
    if (!assertIndex(index < m_portalPolygons.size(), "portalIndex < m_portalPolygons.size()"))
        return Vec3::zero();
    const std::vector<Vec3>& polygon = m_portalPolygons[index];
    if (!assertIndex(static_cast<uint32_t>(vertex) < polygon.size(),
                     "vertexIndex < m_portalPolygons[portalIndex].size()"))
        return Vec3::zero();
    return polygon[static_cast<uint32_t>(vertex)];
}

// Moves the segment into object space, gathers candidate faces from the tree and keeps one
// crossing. Once the segment passes the box test, value is set even if nothing is hit; portal,
// normal and position are written only on a hit.
bool PortalMesh::collide(int32_t& portal, Vec3& normal, Vec3& position, float& value, const Mat4& world,
                         const Vec3& p0, const Vec3& p1, bool forward)
{
    const Vec3& start = forward ? p0 : p1;
    const Vec3& end = forward ? p1 : p0;
    Mat4 inverse;
    // Holds for a rotation without scale. The translation is subtracted by hand before the start
    // is rotated; the segment's direction needs none.
    inverse.setInverseOrthonormal(world);
    Vec3 localStart = inverse.transformVector(start - world.getTranslation());
    Vec3 localEnd = localStart + inverse.transformVector(end - start);

    if (segmentMissesBox(m_box.min, m_box.max, localStart, localEnd))
        return false;

    std::vector<BspFace*>& list = portalCandidates();
    list.clear();
    m_tree.collectFaces(list, localStart, localEnd);

    value = forward ? FLT_MAX : -FLT_MAX;
    bool hit = false;
    Vec3 keptPoint;
    Vec3 keptNormal;
    int32_t keptPortal = 0;
    for (const BspFace* face : list) {
        // The fan triangle of its portal: vertex 0 and the two offsets from the first index.
        const std::vector<Vec3>& polygon = m_portalPolygons[static_cast<size_t>(face->material)];
        Vec3 point;
        float depth = 0.0f;
        float along = 0.0f;
        if (!intersectSegmentTriangle(polygon[0], polygon[static_cast<size_t>(face->vertices[1] - face->vertices[0])],
                                      polygon[static_cast<size_t>(face->vertices[2] - face->vertices[0])],
                                      face->normal, localStart, localEnd, point, depth, along, false))
            continue;
        hit = true;
        // Forward keeps the smallest depth and backward the largest, matching the start values
        // above. Equal depths keep the earlier face.
        if (forward ? depth < value : depth > value) {
            value = depth;
            keptPoint = point;
            keptNormal = face->normal;
            keptPortal = face->material;
        }
    }
    if (!hit)
        return false;
    normal = world.transformVector(keptNormal);
    position = world.transformVector(keptPoint) + world.getTranslation();
    portal = keptPortal;
    return true;
}

void PortalMesh::updateBoundingBox()
{
    m_box = BoundingBox();
    m_box.min = Vec3(FLT_MAX, FLT_MAX, FLT_MAX);
    m_box.max = Vec3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    bool any = false;
    for (const std::vector<Vec3>& polygon : m_portalPolygons)
        for (const Vec3& vertex : polygon) {
            m_box.expand(vertex);
            any = true;
        }
    // Without vertices the inside-out box would remain, so it becomes a single point.
    if (!any)
        m_box.min = m_box.max = Vec3();
    m_box.changed = true;
}

uint32_t PortalMesh::getVertexTotal() const
{
    uint64_t total = 0;
    for (const std::vector<Vec3>& polygon : m_portalPolygons)
        total += polygon.size();
    return static_cast<uint32_t>(total);
}

// Numbers the vertices of all portals in one run. With portals of 4 and 5 vertices the second has
// base 4, and its triangle for i = 3 is 4, 6, 7; collide subtracts vertices[0] and gets back
// corners 0, 2 and 3.
bool PortalMesh::buildBsp(uint64_t workLimit)
{
    std::vector<BspVertex> vertices;
    std::vector<BspFace> faces;
    vertices.reserve(getVertexTotal());
    for (size_t k = 0; k < m_portalPolygons.size(); ++k) {
        auto base = static_cast<int32_t>(vertices.size());
        const std::vector<Vec3>& polygon = m_portalPolygons[k];
        for (const Vec3& position : polygon) {
            BspVertex vertex;
            vertex.position = position;
            vertex.material = static_cast<uint16_t>(k);
            vertices.push_back(vertex);
        }
        for (size_t i = 2; i < polygon.size(); ++i) {
            BspFace face;
            face.vertices[0] = base;
            face.vertices[1] = base + static_cast<int32_t>(i) - 1;
            face.vertices[2] = base + static_cast<int32_t>(i);
            face.material = static_cast<int32_t>(k);
            faces.push_back(face);
        }
    }
    m_tree.clear();
    m_tree.createFaces(vertices.data(), faces);
    if ((m_box.max - m_box.min).length() < c_smallBox)
        DebugMessage(DTWarning, c_portalMeshSource, __LINE__) << "PortalMesh has very small boundingbox";
    return m_tree.splitPasses(vertices.data(), m_box.min, m_box.max, workLimit);
}

PortalMeshBuilder* PortalMesh::beginBuild()
{
    m_builder = std::make_unique<PortalMeshBuilder>(this);
    return m_builder.get();
}

// Portals are appended to those the mesh already has. Without a builder just the tree is built
// again.
void PortalMesh::endBuild()
{
    if (m_builder != nullptr)
        m_builder->mergePortals();
    m_builder.reset();
    buildBsp();
}

// ---- Stream ----

void PortalMesh::clearMesh()
{
    m_portalPolygons.clear();
    m_tree.clear();
    updateBoundingBox();
}

// Clears at the start and again on failure, so a refused stream leaves an empty mesh.
bool PortalMesh::load(IStream* stream)
{
    clearMesh();
    uint32_t version = 0;
    if (!safeRead(stream, version))
        return refusePortal("the stream ends before the version");
    if (version < c_firstVersion || version > c_version) {
        // Read on: 0 like version 1, later versions like the last.
        DebugMessage(DTAssert, c_portalMeshSource, __LINE__, "version >= 1 && version < 5");
        version = version < c_firstVersion ? c_firstVersion : c_version;
    }
    if (!loadPolygons(stream) || !loadTree(stream, version)) {
        clearMesh();
        return false;
    }
    return true;
}

bool PortalMesh::loadPolygons(IStream* stream)
{
    uint32_t count = 0;
    if (!safeRead(stream, count))
        return refusePortal("the stream ends before the portal count");
    // A portal needs at least a four-byte count, so 1000 portals with 3000 bytes left are refused
    // before the resize allocates. The product is 64-bit because 0x40000000 * 4 would wrap to 0 in
    // 32 bits.
    if (static_cast<uint64_t>(count) * 4 > stream->getBytesLeft())
        return refusePortal("more portals than the stream holds");
    m_portalPolygons.resize(count);
    for (std::vector<Vec3>& polygon : m_portalPolygons)
        if (!readMeshArray(stream, polygon, UINT32_MAX, c_portalMesh, "portal vertices"))
            return false;
    updateBoundingBox();
    return true;
}

bool PortalMesh::loadTree(IStream* stream, uint32_t version)
{
    // Version 1 has no tree in the stream. Versions 2 and 3 have one, which is read and then
    // dropped for a new tree.
    if (version >= 2 && !m_tree.read(stream, getVertexTotal()))
        return refusePortal("its tree");
    if (version == c_version)
        return treeFacesInRange() || refusePortal("a tree face that is no fan triangle of a portal");
    // Earlier trees are built again from the polygons.
    m_tree.clear();
    if (!buildable())
        return false;
    return buildBsp(c_loadWorkLimit) || refusePortal("portals whose tree takes too long to build");
}

// collide uses a face's material and vertex offsets as indexes without checking, so a tree from a
// stream has to pass here first. A face of an empty polygon fails too, since no offset is below a
// size of 0.
bool PortalMesh::treeFacesInRange() const
{
    const BspFace* faces = m_tree.getFaces();
    for (uint32_t i = 0; i < m_tree.getFaceCount(); ++i) {
        const BspFace& face = faces[i];
        if (face.material < 0 || static_cast<size_t>(face.material) >= m_portalPolygons.size())
            return false;
        int64_t size = static_cast<int64_t>(m_portalPolygons[static_cast<size_t>(face.material)].size());
        for (int k = 1; k < 3; ++k) {
            int64_t offset = static_cast<int64_t>(face.vertices[k]) - face.vertices[0];
            if (offset < 0 || offset >= size)
                return false;
        }
    }
    return true;
}

bool PortalMesh::buildable() const
{
    // Tested before the extent because comparisons with NaN are false and would let such a box
    // through.
    for (const std::vector<Vec3>& polygon : m_portalPolygons)
        for (const Vec3& v : polygon)
            if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
                return refusePortal("a vertex that is not finite");
    Vec3 size = m_box.max - m_box.min;
    if (size.x > c_maxBuildExtent || size.y > c_maxBuildExtent || size.z > c_maxBuildExtent)
        return refusePortal("portals spread over more than 100000 units");
    return true;
}

bool PortalMesh::save(IStream* stream)
{
    // Same order as load reads: version, count, polygons, tree. After a failed write ok stops the
    // rest.
    bool ok = safeWrite(stream, c_version) && safeWrite(stream, static_cast<uint32_t>(m_portalPolygons.size()));
    for (const std::vector<Vec3>& polygon : m_portalPolygons)
        ok = ok && writeMeshArray(stream, polygon);
    return ok && m_tree.write(stream);
}

} // namespace tovi::kov2::geom
