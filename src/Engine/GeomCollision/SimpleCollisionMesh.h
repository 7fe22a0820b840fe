/*
 * The collision mesh of standard meshes: triangles in the object's own frame,
 * each with a material, and a tree (Bsp) that limits a query to the faces near
 * the segment. The mesh reader makes it by class id and has it read its
 * section of a ".sm" file; tools fill it with addVertex and addFace and call
 * build. A query hits the face nearest the segment's start among those the
 * segment crosses from the front.
 *
 * Queries share one candidate list and the tree's stamps with every other
 * mesh of this class: main thread only.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Core/IBase.h"
#include "Engine/GeomCollision/Bsp.h"
#include "Engine/GeomCollision/IVectorCollider.h"
#include "Engine/Math/BoundingBox.h"

namespace tovi::kov2::geom {

class SimpleCollisionMesh final : public RefCounted<IVectorCollider, ICollisionLods, IStreamable> {
public:
    static constexpr uint32_t c_classId = 0xeb97c2fa;
    static constexpr const char* c_classIdentifier = "tovi.kov2.geom.CollisionMesh.Simple";
    static constexpr uint32_t c_version = 5;
    // Faces name vertices with 16-bit indexes.
    static constexpr uint32_t c_maxVertices = 65536;

    SimpleCollisionMesh() = default;

    IBase* queryInterface(uint32_t iid) override;

    bool collide(int32_t flag, const Mat4& world, const Vec3& start, const Vec3& direction, Vec3& normal,
                 Vec3& position, float& auxiliary, float& penetration, float& distance, int32_t* material) override;

    // This mesh is one level: the level calls are answered with 0.
    void setCollisionLod(int32_t) override {}
    int32_t getCollisionLod() override { return 0; }
    int32_t getCollisionLodCount() override { return 0; }
    uint32_t getVertexCount() override { return static_cast<uint32_t>(m_vertices.size()); }
    const BspVertex* getVertices() override { return m_vertices.data(); }
    uint32_t getFaceCount() override { return static_cast<uint32_t>(m_faces.size()); }
    const CollisionFace* getFaces() override { return m_faces.data(); }

    uint32_t getClassId() override { return c_classId; }
    // Refuses (Warning) another version and counts or indexes the data does
    // not hold; the mesh is then empty.
    bool load(IStream* stream) override;
    bool save(IStream* stream) override;
    bool isStreamable() override { return true; }

    // Tools: a vertex (the box grows to hold it), a face of existing
    // vertices (false otherwise), then build.
    void addVertex(const Vec3& position);
    bool addFace(uint16_t a, uint16_t b, uint16_t c, uint16_t material);
    void build();

    const BoundingBox& getBoundingBox() const { return m_box; }
    const Bsp& getTree() const { return m_tree; }

protected:
    ~SimpleCollisionMesh() override = default;

private:
    void clearMesh();
    bool loadArrays(IStream* stream);
    void updateBox();

    BoundingBox m_box;
    std::vector<BspVertex> m_vertices;
    std::vector<CollisionFace> m_faces;
    Bsp m_tree;
};

} // namespace tovi::kov2::geom
