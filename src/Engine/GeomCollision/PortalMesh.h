/*
 * The portals of a mesh: flat convex polygons in object space (the door and
 * window openings of a building) through which the portal manager lets
 * objects pass between sectors, and which the AI reads for cover. The mesh
 * reader makes it by class id from a ".sm" file's portal entry and loads it
 * through IStreamable; the mesh instances hand out its IPortalMesh and
 * IPortalCollider:
 *
 *     auto* portals = queryInterfaceAs<world::IPortalMesh>(geometry);
 *     for (int32_t i = 0; i < portals->getPortalCount(); ++i) ... getPortalPolygon(i, polygon);
 *     queryInterfaceAs<world::IPortalCollider>(geometry)->collide(portal, normal, point, value, world, p0, p1, true);
 *
 * The crossing test runs on the portals' fan triangles in a Bsp and reports
 * the crossing nearest to p0, from the portal's front only. Tools build
 * portals from polygons that share edges: beginBuild, addVertex and
 * addPolygon on the builder, endBuild (coplanar groups become their convex
 * hulls).
 *
 * Queries share one candidate list and the tree's stamps: main thread only.
 */
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "Engine/Core/IBase.h"
#include "Engine/GeomCollision/Bsp.h"
#include "Engine/GeomCollision/IVectorCollider.h"
#include "Engine/Math/BoundingBox.h"
#include "Engine/World/IPortalManager.h"

namespace tovi::kov2::geom {

class PortalMesh;

// Collects polygons for a portal mesh while a tool builds it.
class PortalMeshBuilder {
public:
    explicit PortalMeshBuilder(PortalMesh* mesh) : m_mesh(mesh) {}

    uint32_t addVertex(const Vec3& position);
    // Indexes of vertices added before; returns the polygon's index.
    uint32_t addPolygon(const std::vector<uint32_t>& vertices);
    // Each group of polygons joined by shared edges becomes one portal: the
    // convex hull of its vertices in the plane of its first polygon.
    void mergePortals();

private:
    // (larger vertex index, smaller) -> (polygon, edge number) of each polygon using it.
    using EdgeMap = std::map<std::pair<uint32_t, uint32_t>, std::vector<std::pair<uint32_t, uint32_t>>>;

    void growGroup(uint32_t polygon, std::vector<bool>& visited, std::vector<uint32_t>& group);
    void addHull(const std::vector<uint32_t>& group, uint32_t framePolygon);

    PortalMesh* m_mesh;
    std::vector<Vec3> m_vertices;
    std::vector<std::vector<uint32_t>> m_polygons;
    EdgeMap m_edges;
};

class PortalMesh final : public RefCounted<world::IPortalMesh, world::IPortalCollider, IStreamable> {
public:
    static constexpr uint32_t c_classId = 0x99c3c2fc;
    static constexpr const char* c_classIdentifier = "tovi.kov2.geom.PortalMesh.standard";
    // Versions read; save writes the last.
    static constexpr uint32_t c_firstVersion = 1;
    static constexpr uint32_t c_version = 4;
    // Versions before 4 build their tree at load, which sweeps the box one
    // unit at a time: larger portal sets are refused.
    static constexpr float c_maxBuildExtent = 100000.0f;
    // ... and so are portal sets whose tree would take more face
    // classifications than this (overlapping portals split without end).
    static constexpr uint64_t c_loadWorkLimit = uint64_t{1} << 22;

    PortalMesh() = default;

    IBase* queryInterface(uint32_t iid) override;

    // IPortalMesh. An index out of range is an assertion and answers 0, nothing or the zero vector.
    int32_t getPortalCount() override { return static_cast<int32_t>(m_portalPolygons.size()); }
    int32_t getPortalVertexCount(int32_t portal) override;
    void getPortalPolygon(int32_t portal, std::vector<Vec3>& out) override;
    const Vec3& getPortalVertex(int32_t portal, int32_t vertex) override;

    // IPortalCollider: value starts at +FLT_MAX (forward) or -FLT_MAX and
    // ends as the kept crossing's depth; a segment missing the box writes nothing.
    bool collide(int32_t& portal, Vec3& normal, Vec3& position, float& value, const Mat4& world, const Vec3& p0,
                 const Vec3& p1, bool forward) override;

    uint32_t getClassId() override { return c_classId; }
    bool load(IStream* stream) override;
    bool save(IStream* stream) override;
    bool isStreamable() override { return true; }

    // Tools: replaces any builder; endBuild merges, drops the builder and builds the tree.
    PortalMeshBuilder* beginBuild();
    void endBuild();

    const BoundingBox& getBoundingBox() const { return m_box; }
    const Bsp& getTree() const { return m_tree; }

protected:
    ~PortalMesh() override = default;

private:
    friend class PortalMeshBuilder;

    void updateBoundingBox();
    // False when the work limit stopped the split passes.
    bool buildBsp(uint64_t workLimit = UINT64_MAX);
    void clearMesh();
    bool loadPolygons(IStream* stream);
    bool loadTree(IStream* stream, uint32_t version);
    uint32_t getVertexTotal() const;
    bool treeFacesInRange() const;
    bool buildable() const;

    std::unique_ptr<PortalMeshBuilder> m_builder;
    Bsp m_tree;
    BoundingBox m_box;
    std::vector<std::vector<Vec3>> m_portalPolygons;
};

} // namespace tovi::kov2::geom
