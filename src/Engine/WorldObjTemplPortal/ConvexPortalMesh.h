/*
 * A portal mesh made of convex polygons given in object space, with the
 * segment crossing test that the portal manager runs. It stands in for the
 * portal mesh that standard mesh files carry until that reader exists;
 * geometries hand it out for IPortalMesh and IPortalCollider.
 *
 *     RefPtr<ConvexPortalMesh> door(new ConvexPortalMesh());
 *     door->addPolygon({{-1, 0, 0}, {-1, 2, 0}, {1, 2, 0}, {1, 0, 0}});
 *
 * A polygon's normal is (v2 - v0) x (v1 - v0), normalised. A segment crosses
 * a polygon only against its normal (one-sided); collide runs from p0 to p1
 * when forward is set and from p1 to p0 otherwise.
 */
#pragma once

#include <vector>

#include "Engine/World/IPortalManager.h"

namespace tovi::kov2::world {

class ConvexPortalMesh final : public RefCounted<IPortalMesh, IPortalCollider> {
public:
    void addPolygon(std::vector<Vec3> vertices) { m_polygons.push_back(std::move(vertices)); }

    int32_t getPortalCount() override { return static_cast<int32_t>(m_polygons.size()); }
    // 0 for an index out of range.
    int32_t getPortalVertexCount(int32_t portal) override;
    void getPortalPolygon(int32_t portal, std::vector<Vec3>& out) override;
    // The origin for indexes out of range.
    const Vec3& getPortalVertex(int32_t portal, int32_t vertex) override;
    // The crossing nearest to p0; value orders crossings (smaller is deeper when forward).
    bool collide(int32_t& portal, Vec3& normal, Vec3& position, float& value, const Mat4& world, const Vec3& p0,
                 const Vec3& p1, bool forward) override;

private:
    ~ConvexPortalMesh() override = default;

    bool validPortal(int32_t portal) const { return portal >= 0 && static_cast<size_t>(portal) < m_polygons.size(); }

    std::vector<std::vector<Vec3>> m_polygons;
};

} // namespace tovi::kov2::world
