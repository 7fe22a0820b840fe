#include "AIUtils/AIPolygon.h"

#include <algorithm>
#include <numeric>

namespace tovi::tw {

namespace {

struct Face {
    unsigned corners;
    int order[4];
};

// The six faces by the bit set of their corner numbers, each with its points in ring order.
constexpr Face c_faces[] = {
    {15u, {2, 3, 1, 0}},   // minimum x
    {51u, {0, 4, 5, 1}},   // minimum y, the bottom
    {85u, {0, 4, 6, 2}},   // minimum z
    {170u, {7, 3, 1, 5}},  // maximum z
    {204u, {7, 3, 2, 6}},  // maximum y, the top
    {240u, {4, 5, 7, 6}},  // maximum x
};

} // namespace

AIPolygon AIPolygon::fromBox(const std::array<kov2::Vec3, 8>& corners, const kov2::Mat4& transform)
{
    kov2::Mat4 local;
    local.setInverseOrthonormal(transform);
    std::array<kov2::Vec3, 8> own;
    for (size_t k = 0; k < own.size(); ++k)
        own[k] = local.transformPoint(corners[k]);
    std::array<int, 8> byHeight;
    std::iota(byHeight.begin(), byHeight.end(), 0);
    // Stable: of tied heights the lower corner number counts.
    std::stable_sort(byHeight.begin(), byHeight.end(), [&](int a, int b) { return own[size_t(a)].y < own[size_t(b)].y; });
    unsigned lowest = 0;
    for (int i = 0; i < 4; ++i)
        lowest |= 1u << byHeight[size_t(i)];
    AIPolygon polygon;
    for (const Face& face : c_faces)
        if (face.corners == lowest) {
            for (int k : face.order)
                polygon.add(kov2::Vec2(own[size_t(k)].x, own[size_t(k)].z));
            return polygon;
        }
    // A box the transform did not place: its users still expect a ring.
    for (int i = 0; i < 4; ++i)
        polygon.add(kov2::Vec2(0.0f, 0.0f));
    return polygon;
}

AIPolygon AIPolygon::transformed(const kov2::Mat4& matrix) const
{
    AIPolygon moved;
    moved.m_points.reserve(m_points.size());
    for (const kov2::Vec2& point : m_points) {
        kov2::Vec3 p(point.x, 0.0f, point.y);
        matrix.transformInPlace(p);
        moved.add(kov2::Vec2(p.x, p.z));
    }
    return moved;
}

std::array<kov2::Vec3, 8> AI::placeBoxCorners(const kov2::Vec3& min, const kov2::Vec3& max, const kov2::Mat4& transform)
{
    std::array<kov2::Vec3, 8> corners;
    for (unsigned k = 0; k < 8; ++k) {
        const kov2::Vec3 corner((k & 4u) != 0 ? max.x : min.x, (k & 2u) != 0 ? max.y : min.y,
                                (k & 1u) != 0 ? max.z : min.z);
        corners[k] = transform.transformPoint(corner);
    }
    return corners;
}

} // namespace tovi::tw
