/*
 * Answers the flat world's shadow queries from function statics, so the returned pointer and
 * reference stay valid, and tests points against the ground plane.
 */
#include "Engine/Geom/NullGeometry.h"

namespace tovi::kov2::geom {

const Vec3* TerrainNull::getShadowAmbient()
{
    static const Vec3 ambient;
    return &ambient;
}

const Vec3& TerrainNull::getShadowStaticObjectsCullBox()
{
    static const Vec3 box;
    return box;
}

bool TerrainNull::collide(int32_t, const Mat4&, const Vec3& start, const Vec3& direction, Vec3& normal,
                          Vec3& position, float& auxiliary, float& penetration, float& distance, int32_t*)
{
    // Written before the early return: a start at y = 12 misses but still reports 2.
    float d = start.y - c_ground;
    penetration = d;
    distance = d;
    if (d > 0.0f)
        return false;
    normal = Vec3(0.0f, 1.0f, 0.0f);
    position = Vec3(start.x, c_ground, start.z);
    auxiliary = direction.y;
    return direction.y < -0.00001f;
}

} // namespace tovi::kov2::geom
