/*
 * Answers culling and overlap questions from eight corner points, which may have been transformed
 * after fromBox filled them. The frustum test combines per-corner plane masks, while the overlap
 * test rebuilds centre, axes and half lengths from the corners and looks for a separating axis.
 */
#include "Engine/Math/BoxCorners.h"

#include "Engine/Math/Frustum.h"

#include <cmath>
#include <cstdint>

namespace tovi::kov2 {

void BoxCorners::fromBox(const BoundingBox& box)
{
    // OrientedBox relies on this numbering to find the edges; i = 6 gives max.x, max.y, min.z.
    for (int i = 0; i < c_count; ++i)
        corners[i] = Vec3((i & 4) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
                          (i & 1) ? box.max.z : box.min.z);
}

void BoxCorners::transform(const Mat4& m)
{
    for (Vec3& c : corners)
        c = m.transformPoint(c);
}

Vec3 BoxCorners::getMin() const
{
    // Starts from a real corner, since starting from zero would pull the origin into a box that
    // lies away from it.
    Vec3 r = corners[0];
    for (const Vec3& c : corners) {
        r.x = std::fmin(r.x, c.x);
        r.y = std::fmin(r.y, c.y);
        r.z = std::fmin(r.z, c.z);
    }
    return r;
}

Vec3 BoxCorners::getMax() const
{
    Vec3 r = corners[0];
    for (const Vec3& c : corners) {
        r.x = std::fmax(r.x, c.x);
        r.y = std::fmax(r.y, c.y);
        r.z = std::fmax(r.z, c.z);
    }
    return r;
}

bool BoxCorners::isNotFullyOutside(const Frustum& frustum) const
{
    // Starts with all bits set, and each corner clears the bits it does not share. Corners with
    // masks 1 and 2 leave 0: they are outside different planes, so the box is kept.
    uint32_t common = ~0u;
    for (const Vec3& c : corners)
        common &= frustum.classifyPoint(c);
    return common == 0;
}

namespace {

// An oriented box as the separating-axis test sees it.
struct OrientedBox {
    Vec3 center;
    Vec3 axis[3];
    float half[3];

    explicit OrientedBox(const BoxCorners& b) : center(b.getCenter())
    {
        // The edges must still be perpendicular to each other, as the projections in overlaps
        // treat the axes as an orthonormal frame.
        const Vec3 edges[3] = {b.corners[4] - b.corners[0], b.corners[2] - b.corners[0], b.corners[1] - b.corners[0]};
        for (int k = 0; k < 3; ++k) {
            float length = edges[k].length();
            half[k] = length * 0.5f;
            // A flat box keeps a zero axis: it projects to nothing along it.
            axis[k] = length > 0.0f ? edges[k] * (1.0f / length) : Vec3();
        }
    }
};

// Keeps the nine cross-product axes of nearly parallel edge pairs from
// separating boxes on rounding noise alone.
constexpr float c_parallelSlack = 1e-6f;

} // namespace

bool BoxCorners::overlaps(const BoxCorners& other) const
{
    OrientedBox a(*this);
    OrientedBox b(other);
    float r[3][3];
    float absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[i][j] = dot(a.axis[i], b.axis[j]);
            absR[i][j] = std::fabs(r[i][j]) + c_parallelSlack;
        }
    Vec3 d = b.center - a.center;
    // The centre offset in a's axes.
    const float t[3] = {dot(d, a.axis[0]), dot(d, a.axis[1]), dot(d, a.axis[2])};

    // Face axes of a: the boxes are apart when the centre offset exceeds the sum of both projected
    // half lengths. For aligned boxes with halves of 1, an offset of 3 separates them and an
    // offset of 2 does not.
    for (int i = 0; i < 3; ++i) {
        float rb = b.half[0] * absR[i][0] + b.half[1] * absR[i][1] + b.half[2] * absR[i][2];
        if (std::fabs(t[i]) > a.half[i] + rb)
            return false;
    }
    for (int j = 0; j < 3; ++j) {
        float ra = a.half[0] * absR[0][j] + a.half[1] * absR[1][j] + a.half[2] * absR[2][j];
        // Column j of r turns the offset from a's axes onto axis j of b.
        float tj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::fabs(tj) > ra + b.half[j])
            return false;
    }
    // Edge-pair axes are not normalized; offset and half lengths scale alike, so the comparison
    // holds. For parallel edges the axis vanishes, and the slack keeps the right side above zero
    // for boxes with extent.
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3;
        int i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3;
            int j2 = (j + 2) % 3;
            // The axis a.axis[i] x b.axis[j].
            float ra = a.half[i1] * absR[i2][j] + a.half[i2] * absR[i1][j];
            float rb = b.half[j1] * absR[i][j2] + b.half[j2] * absR[i][j1];
            float tl = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            if (std::fabs(tl) > ra + rb)
                return false;
        }
    }
    return true;
}

} // namespace tovi::kov2
