/*
 * The collider of large static meshes placed without rotation or scale
 * (terrain-like buildings, walls, floors): two levels of uniform grids over
 * the horizontal plane instead of a tree. The top grid's cells list patches;
 * each patch has a finer grid whose cells list triangles. A query walks the
 * cells the segment's (x, z) projection passes, from its start, and answers
 * the first triangle it hits in that order (not the nearest overall):
 *
 *     IVectorCollider* mesh = createInstance(GridCollisionMesh::c_classId, IVectorCollider::c_iid);
 *     queryInterfaceAs<IStreamable>(mesh)->load(stream);   // built offline, only loaded here
 *     mesh->collide(0, world, start, direction, normal, point, aux, depth, distance, &material);
 *
 * Only the world matrix's translation is used. With smooth normals on, a hit
 * reports the normal interpolated from the triangle's vertex normals.
 *
 * The data comes from mesh files: every count, index and extent is checked
 * at load; a refused stream is a Warning and leaves the mesh empty. Queries
 * keep no state: main thread by convention, like every collider.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Core/IBase.h"
#include "Engine/GeomCollision/IVectorCollider.h"
#include "Engine/Math/Vector.h"

namespace tovi::kov2::geom {

class IGridCollisionMesh : public IVectorCollider {
public:
    using ParentInterface = IVectorCollider;
    static constexpr uint32_t c_iid = 0x852dc2fd;

    virtual void setSmoothNormals(bool on) = 0;
    virtual bool getSmoothNormals() = 0;

protected:
    ~IGridCollisionMesh() = default;
};

// An integer grid cell (x, z).
struct GridCell {
    int64_t x = 0;
    int64_t z = 0;
    bool operator==(const GridCell&) const = default;
};

// The cells a segment touches, each once, in order from its start; where it
// passes exactly through a corner, both side cells, the one along the longer
// axis first. The points are in cells (cell (x, z) holds [x, x + 1) x
// [z, z + 1)). Appends to out.
void walkGridCells(float fromX, float fromZ, float toX, float toZ, std::vector<GridCell>& out);

// Clips the segment's (x, z) projection to the rectangle; y follows
// linearly. False when nothing of it lies inside (the points then hold
// whatever the clipping reached).
bool clipToGridRectangle(Vec3& start, Vec3& end, float minX, float minZ, float maxX, float maxZ);

// trunc((coordinate - minimum) * cellsPerUnit), kept within -1 .. limit so
// that far or non-finite coordinates give a cell that is skipped.
int64_t gridCellIndex(float coordinate, float minimum, float cellsPerUnit, int64_t limit);
// The same in cells before truncation: within 0 .. limit, or -1.
float gridCellCoordinate(float coordinate, float minimum, float cellsPerUnit, int64_t limit);

struct GridPatch {
    float minX = 0.0f;
    float minZ = 0.0f;
    float maxX = 0.0f;
    float maxZ = 0.0f;
    float cellsPerUnit = 0.0f;
    uint32_t resolution = 0;
    bool shortLists = false;
    std::vector<uint32_t> cellStarts;
    std::vector<uint16_t> shortTriangleLists;
    std::vector<uint32_t> longTriangleLists;
};

class GridCollisionMesh final : public RefCounted<IGridCollisionMesh, IStreamable> {
public:
    static constexpr uint32_t c_classId = 0x62fcc2fe;
    static constexpr const char* c_classIdentifier = "tovi.kov2.geom.CollisionMesh.Grid";
    static constexpr uint32_t c_version = 2;
    // Segments whose horizontal part is at most this (squared) test one cell.
    static constexpr float c_verticalLimit = 0.0025f;

    GridCollisionMesh() = default;

    IBase* queryInterface(uint32_t iid) override;

    // The first hit along the walk; the flag is not read. On a miss normal
    // and position hold what the last tested triangle left there.
    bool collide(int32_t flag, const Mat4& world, const Vec3& start, const Vec3& direction, Vec3& normal,
                 Vec3& position, float& auxiliary, float& penetration, float& distance, int32_t* material) override;

    // Without vertex normals the hits keep their face normals (with an assertion).
    void setSmoothNormals(bool on) override { m_smoothNormals = on; }
    bool getSmoothNormals() override { return m_smoothNormals; }

    uint32_t getClassId() override { return c_classId; }
    // Version 2 only ("Invalid version <v> in GridCollisionMesh, expected: 2").
    bool load(IStream* stream) override;
    bool save(IStream* stream) override;
    bool isStreamable() override { return true; }

    uint32_t getTriangleCount() const { return static_cast<uint32_t>(m_faceNormals.size()); }
    uint32_t getPatchCount() const { return static_cast<uint32_t>(m_patches.size()); }
    // Triangles the segment test ran on since the mesh was made.
    uint64_t getTestedTriangles() const { return m_tested; }

protected:
    ~GridCollisionMesh() override = default;

private:
    bool collidePatch(const GridPatch& patch, const Vec3& start, const Vec3& direction, Vec3& normal, Vec3& position,
                      float& auxiliary, float& penetration, float& distance, int32_t* material);
    // The triangle test on triangle t; on a hit it fills every output.
    bool testTriangle(uint32_t t, const Vec3& start, const Vec3& direction, Vec3& normal, Vec3& position,
                      float& auxiliary, float& penetration, float& distance, int32_t* material);
    Vec3 smoothNormal(uint32_t t, const Vec3& start, const Vec3& direction, const Vec3& faceNormal);
    void clearMesh();
    bool loadFields(IStream* stream);
    bool loadPatch(IStream* stream, GridPatch& patch);
    bool checkMesh() const;
    bool checkPatch(const GridPatch& patch) const;
    bool savePatch(IStream* stream, const GridPatch& patch);

    float m_minX = 0.0f;
    float m_minZ = 0.0f;
    float m_maxX = 0.0f;
    float m_maxZ = 0.0f;
    std::vector<GridPatch> m_patches;
    uint32_t m_resolution = 0;
    std::vector<uint32_t> m_cellStarts;
    std::vector<uint16_t> m_patchLists;
    std::vector<Vec3> m_positions;
    std::vector<Vec3> m_normals;
    std::vector<uint32_t> m_vertexIndexes;
    std::vector<uint32_t> m_normalIndexes;
    std::vector<Vec3> m_faceNormals;
    std::vector<uint8_t> m_materials;
    bool m_smoothNormals = false;
    uint64_t m_tested = 0;
    // The walks of the query in progress, kept to reuse their memory.
    std::vector<GridCell> m_topWalk;
    std::vector<GridCell> m_patchWalk;
};

} // namespace tovi::kov2::geom
