/*
 * Tests a segment against a triangle mesh in the mesh's own frame and returns the nearest hit with
 * its material. Mesh data comes from a stream, where a finished tree follows the vertices and
 * faces, or from addVertex, addFace and build, called in that order. Queries read the vertices
 * through the indexes in the tree's faces, so changing the arrays calls for a new build. The
 * global query scale lets one stored mesh answer for a scaled object.
 */
#include "Engine/GeomCollision/SimpleCollisionMesh.h"

#include <algorithm>

#include "Engine/Core/DebugMessage.h"
#include "Engine/GeomCollision/CollisionStream.h"
#include "Engine/Io/SafeStreamUtil.h"
#include "Engine/IoFile/IStream.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Math/SegmentTriangle.h"

namespace tovi::kov2::geom {

CollisionQueryScale collisionQueryScale;

namespace {

const char* const c_simpleCollisionMeshSource = "Engine\\GeomCollision\\SimpleCollisionMesh";
// Start value for the nearest distance, and what distance holds when candidates were tested
// without a hit.
constexpr float c_noHit = 1000000000.0f;
// A mesh smaller than this gets no split passes.
constexpr float c_degenerateSize = 0.001f;

// One list for every query of this class.
std::vector<BspFace*>& simpleCandidates()
{
    static std::vector<BspFace*> list;
    return list;
}

Vec3 componentProduct(const Vec3& a, const Vec3& b) { return Vec3(a.x * b.x, a.y * b.y, a.z * b.z); }
Vec3 componentQuotient(const Vec3& a, const Vec3& b) { return Vec3(a.x / b.x, a.y / b.y, a.z / b.z); }

bool refuseSimple(const char* what, const char* name = nullptr) { return refuseMeshData("SimpleCollisionMesh", what, name); }

template <class T>
bool readSimpleArray(IStream* stream, std::vector<T>& out, uint64_t limit, const char* name)
{
    return readMeshArray(stream, out, limit, "SimpleCollisionMesh", name);
}

} // namespace

IBase* SimpleCollisionMesh::queryInterface(uint32_t iid)
{
    if (iid == IStreamable::c_iidAlt)
        return asBase<IStreamable>();
    return RefCounted::queryInterface(iid);
}

// The material works both ways: a 0 on entry skips see-through faces, and a hit overwrites it with
// the face's material, so a caller that reuses the variable must set it again. Without a hit
// normal, position, penetration and material stay as they were.
bool SimpleCollisionMesh::collide(int32_t flag, const Mat4& world, const Vec3& start, const Vec3& direction,
                                  Vec3& normal, Vec3& position, float&, float& penetration, float& distance,
                                  int32_t* material)
{
    Mat4 inverse;
    inverse.setInverseOrthonormal(world);
    Vec3 localStart = inverse.transformVector(start - world.getTranslation());
    Vec3 localDirection = inverse.transformVector(direction);
    // Dividing the segment by the scale replaces scaling the mesh, so no scale component may be 0.
    // With scale 2 on each axis a local start of (4,0,0) becomes (2,0,0), and a hit at (1,0,0)
    // turns into (2,0,0) before the world transform.
    if (collisionQueryScale.enabled) {
        localStart = componentQuotient(localStart, collisionQueryScale.scale);
        localDirection = componentQuotient(localDirection, collisionQueryScale.scale);
    }
    Vec3 localEnd = localStart + localDirection;

    if (segmentMissesBox(m_box.min, m_box.max, localStart, localEnd))
        return false;

    std::vector<BspFace*>& list = simpleCandidates();
    list.clear();
    m_tree.collectFaces(list, localStart, localEnd);

    distance = c_noHit;
    bool hit = false;
    Vec3 bestPoint;
    Vec3 bestNormal;
    int32_t bestMaterial = 0;
    bool skipSeeThrough = material != nullptr && *material == 0;
    for (const BspFace* face : list) {
        if (skipSeeThrough && face->material == c_materialSeeThrough)
            continue;
        Vec3 point;
        float depth = 0.0f;
        float along = 0.0f;
        if (!intersectSegmentTriangle(m_vertices[static_cast<size_t>(face->vertices[0])].position,
                                      m_vertices[static_cast<size_t>(face->vertices[1])].position,
                                      m_vertices[static_cast<size_t>(face->vertices[2])].position, face->normal,
                                      localStart, localEnd, point, depth, along, flag != 0))
            continue;
        hit = true;
        // Ties keep the earlier face.
        if (along < distance) {
            distance = along;
            penetration = depth;
            bestPoint = point;
            bestNormal = face->normal;
            bestMaterial = face->material;
        }
    }
    if (!hit)
        return false;
    if (collisionQueryScale.enabled) {
        bestPoint = componentProduct(bestPoint, collisionQueryScale.scale);
        // A face of the scaled mesh has the normal n / scale, made unit
        // length, and the depth behind it shrinks by the same length.
        Vec3 scaledNormal = componentQuotient(bestNormal, collisionQueryScale.scale);
        // With scale 2 on each axis the normal (0,0,1) becomes (0,0,0.5) of length 0.5. It is
        // stretched back to (0,0,1), and a depth of 0.3 becomes 0.3 / 0.5 = 0.6.
        float stretch = scaledNormal.length();
        if (stretch > 0.0f) {
            bestNormal = scaledNormal * (1.0f / stretch);
            penetration /= stretch;
        }
    }
    normal = world.transformVector(bestNormal);
    position = world.transformVector(bestPoint) + world.getTranslation();
    if (material != nullptr)
        *material = bestMaterial;
    return true;
}

void SimpleCollisionMesh::clearMesh()
{
    m_vertices.clear();
    m_faces.clear();
    m_tree.clear();
    m_box = BoundingBox();
}

void SimpleCollisionMesh::updateBox()
{
    // The box starts at the origin, so it always holds it.
    m_box = BoundingBox();
    for (const BspVertex& vertex : m_vertices)
        m_box.expand(vertex.position);
}

// Reads both arrays, then checks the faces against the vertex count: with 100 vertices index 99
// passes and 100 is refused. build uses these indexes without a check of its own.
bool SimpleCollisionMesh::loadArrays(IStream* stream)
{
    if (!readSimpleArray(stream, m_vertices, c_maxVertices, "vertices") ||
        !readSimpleArray(stream, m_faces, UINT32_MAX, "faces"))
        return false;
    auto vertexCount = static_cast<uint32_t>(m_vertices.size());
    for (const CollisionFace& face : m_faces)
        for (uint16_t index : face.vertices)
            if (index >= vertexCount)
                return refuseSimple("a face names a vertex the mesh does not have");
    return true;
}

// Takes exactly one version and leaves the mesh empty on failure. The box is not in the stream, so
// it is computed from the vertices at the end.
bool SimpleCollisionMesh::load(IStream* stream)
{
    clearMesh();
    uint32_t version = 0;
    if (!SafeStreamUtil::safeRead(stream, version))
        return refuseSimple("the stream ends before the version");
    if (version != c_version) {
        DebugMessage(DTWarning, c_simpleCollisionMeshSource, __LINE__)
            << "Invalid version " << version << " in SimpleCollisionMesh, expected: " << c_version;
        return false;
    }
    if (!loadArrays(stream) || !m_tree.read(stream, static_cast<uint32_t>(m_vertices.size()))) {
        clearMesh();
        return false;
    }
    updateBox();
    return true;
}

bool SimpleCollisionMesh::save(IStream* stream)
{
    bool ok = SafeStreamUtil::safeWrite(stream, c_version) && writeMeshArray(stream, m_vertices) &&
              writeMeshArray(stream, m_faces);
    // The tree's write stands first, so it runs even when an earlier write failed; the result is
    // then still false.
    return m_tree.write(stream) && ok;
}

void SimpleCollisionMesh::addVertex(const Vec3& position)
{
    BspVertex vertex;
    vertex.position = position;
    m_vertices.push_back(vertex);
    m_box.expand(position);
}

// Indexes count vertices from 0 in the order they were added, and a vertex has to exist before a
// face can name it. Repeated indexes are accepted.
bool SimpleCollisionMesh::addFace(uint16_t a, uint16_t b, uint16_t c, uint16_t material)
{
    if (a >= m_vertices.size() || b >= m_vertices.size() || c >= m_vertices.size())
        return false;
    CollisionFace face;
    face.vertices[0] = a;
    face.vertices[1] = b;
    face.vertices[2] = c;
    face.material = material;
    m_faces.push_back(face);
    return true;
}

// Widens the 16-bit faces into the tree's records and builds the tree from them. m_faces stays as
// it is, for save and getFaces.
void SimpleCollisionMesh::build()
{
    DebugMessage(DTDebug, c_simpleCollisionMeshSource, __LINE__) << "NumVertices " << m_vertices.size();
    DebugMessage(DTDebug, c_simpleCollisionMeshSource, __LINE__) << "Numfaces " << m_faces.size();
    // A vertex shared by several faces keeps the last one's material.
    for (const CollisionFace& face : m_faces)
        for (uint16_t index : face.vertices)
            m_vertices[index].material = face.material;
    std::vector<BspFace> records(m_faces.size());
    for (size_t i = 0; i < m_faces.size(); ++i) {
        for (int k = 0; k < 3; ++k)
            records[i].vertices[k] = m_faces[i].vertices[k];
        records[i].material = m_faces[i].material;
    }
    m_tree.createFaces(m_vertices.data(), records);

    Vec3 size = m_box.max - m_box.min;
    // The box also holds the origin, so a tiny mesh at a distance is not small here: vertices all
    // at (5,0,0) give a length of 5. This return comes after createFaces and skips only the split
    // passes.
    if (size.length() < c_degenerateSize) {
        DebugMessage(DTError, c_simpleCollisionMeshSource, __LINE__) << "Bounding box is zero for collisionmesh";
        return;
    }
    m_tree.splitPasses(m_vertices.data(), m_box.min, m_box.max);
}

} // namespace tovi::kov2::geom
