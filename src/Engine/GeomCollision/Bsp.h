/*
 * The spatial index of triangle colliders: a tree of axis-aligned split
 * planes over a mesh's triangles, with leaves of fewer than ten triangles. It
 * answers one question, which triangles a segment may hit from the side it
 * comes from, and reads and writes itself with its owner's stream data so
 * that a loaded mesh needs no partitioning.
 *
 * The tree does not own the vertices; its faces name them by index and the
 * owner passes its vertex array where positions are needed. Owners either
 * read the tree, or create its faces and run a fixed sequence of split
 * passes:
 *
 *     bsp.createFaces(vertices, faces);
 *     bsp.splitPasses(vertices, box.min, box.max);   // or splitLeaves per pass
 *     candidates.clear();
 *     bsp.collectFaces(candidates, p0, p1);   // each face at most once per query
 *
 * Queries write a stamp into the faces they visit, and the stamp, the query
 * counter and the statistics are process-wide: one query at a time, on the
 * main thread.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Engine/GeomCollision/IVectorCollider.h"
#include "Engine/Math/Vector.h"

namespace tovi::kov2 {
class IStream;
}

namespace tovi::kov2::geom {

// One triangle of the tree, as it lies in memory and in files.
struct BspFace {
    Vec3 normal; // unit normalize((c - b) x (b - a))
    int32_t stamp = 0;
    int32_t vertices[3] = {0, 0, 0};
    int32_t material = 0; // the owner's meaning (triangle material, portal index)
};
static_assert(sizeof(BspFace) == 32, "tree faces are 32-byte records in mesh files");

struct BspNode {
    uint32_t faceCount = 0; // non-zero: a leaf
    BspFace** faces = nullptr;
    Vec3 point;
    Vec3 normal;
    BspNode* front = nullptr; // (p - point) . normal >= 0
    BspNode* back = nullptr;
};

// Deeper trees are refused when read, so every walk stays shallow.
constexpr uint32_t c_bspMaxDepth = 1024;

// Faces handed out by all queries so far.
extern uint64_t bspCollectedFaces;

// Whether the segment lies wholly beyond one side of the box (its bounds
// count as inside): a query that can reach none of the faces in it.
bool segmentMissesBox(const Vec3& boxMin, const Vec3& boxMax, const Vec3& p0, const Vec3& p1);

class Bsp {
public:
    Bsp() = default;
    ~Bsp() { clear(); }
    Bsp(const Bsp&) = delete;
    Bsp& operator=(const Bsp&) = delete;

    // The faces' vertex indexes and materials are filled in; normals and
    // stamps are computed. Does nothing while the tree has faces (clear first).
    void createFaces(const BspVertex* vertices, const std::vector<BspFace>& faces);
    // One pass: every leaf of 10 or more faces is split once along axis.
    void splitLeaves(const BspVertex* vertices, const Vec3& boxMin, const Vec3& boxMax, const Vec3& axis);
    // The collision meshes' pass sequence over the box of their vertices:
    // y twice (four times when taller than 100), z and x three times, then
    // z and x twice more for each further 100 units of depth and width. Of
    // the box that the faces do not reach, 100 units count at most.
    // The plane sweeps classify faces; after workLimit classifications the
    // passes stop (a split tree for data read from files must not take
    // unbounded time) and the answer is false.
    bool splitPasses(const BspVertex* vertices, const Vec3& boxMin, const Vec3& boxMax,
                     uint64_t workLimit = UINT64_MAX);
    // Appends the faces of the leaves the segment reaches whose normals face
    // it. The result is not cleared. Always true.
    bool collectFaces(std::vector<BspFace*>& result, const Vec3& p0, const Vec3& p1);
    // False (with a Warning) when the data does not fit the stream, names a
    // vertex at or above vertexCount, a face that does not exist, more nodes
    // or list entries than declared, or a tree deeper than c_bspMaxDepth; the
    // tree is then empty.
    bool read(IStream* stream, uint32_t vertexCount);
    // False when the stream took fewer bytes than written. Stamps are written as 0.
    bool write(IStream* stream);
    void clear();
    // Each node as a Debug message.
    void dump();

    const BspNode& getRoot() const { return m_root; }
    uint32_t getFaceCount() const { return static_cast<uint32_t>(m_faces.size()); }
    const BspFace* getFaces() const { return m_faces.data(); }
    uint32_t getNodeCount() const { return m_nodeCount; }
    uint32_t getFaceListEntryCount() const { return m_faceListEntryCount; }
    bool ownsBlocks() const { return m_ownsBlocks; }

private:
    void splitNode(BspNode& node, const BspVertex* vertices, const Vec3& boxMin, const Vec3& boxMax,
                   const Vec3& axis);
    BspNode* newLeaf(const std::vector<BspFace*>& faces);
    // The size of the box the faces' vertices span; false without faces or
    // with a vertex that is no finite point.
    bool faceReach(const BspVertex* vertices, Vec3& reach) const;
    // Walks the piece s0..s1 (parameters along the query's segment) down from node.
    void collect(const BspNode& node, float s0, float s1, std::vector<BspFace*>& result);
    bool writeNode(IStream* stream, const BspNode& node);
    void freeNode(BspNode* node);
    void dumpNode(const BspNode& node, int depth);

    bool m_ownsBlocks = false;
    BspNode m_root;
    std::vector<BspFace> m_faces;
    uint32_t m_nodeCount = 0;
    std::unique_ptr<BspNode[]> m_nodeBlock;
    std::unique_ptr<BspFace*[]> m_faceListBlock;
    uint32_t m_faceListEntryCount = 0;
    // Face classifications the split passes in progress may still make.
    uint64_t m_workLeft = UINT64_MAX;
    // The query in progress.
    int32_t m_stamp = 0;
    Vec3 m_p0;
    Vec3 m_p1;
    Vec3 m_direction;
};

} // namespace tovi::kov2::geom
