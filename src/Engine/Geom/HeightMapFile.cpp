/*
 * Finds or sets up the height map singleton that terrains load through, and answers their
 * collision queries by testing a segment in map units and measuring the result in world units.
 */
#include "Engine/Core/ClassIds.h"
#include "Engine/Core/ClassManager.h"
#include "Engine/Geom/IHeightMap.h"

namespace tovi::kov2::geom {

IHeightMapFile* heightMapFile()
{
    auto* file = queryInterfaceAs<IHeightMapFile>(heightMap);
    if (file == nullptr && classManager != nullptr) {
        classManager->setSingletonClass("HeightMap", c_classIdHeightMap);
        // Asked again because the global may be filled once the class is named.
        file = queryInterfaceAs<IHeightMapFile>(heightMap);
    }
    return file;
}

bool heightMapRayTest(IHeightMap* map, float spacing, float heightScale, const std::function<Vec3(float, float)>& normalAt,
                      const Mat4& world, const Vec3& start, const Vec3& direction, Vec3& normal, Vec3& position,
                      float& auxiliary, float& penetration, float& distance)
{
    if (map == nullptr || map->getSamples() == nullptr)
        return false;
    // Both divisors must be non-zero. With spacing 4 and heightScale 0.5, world (8, 10, 12)
    // becomes map (2, 20, 3).
    Vec3 scale(1.0f / spacing, 1.0f / heightScale, 1.0f / spacing);
    auto toMap = [&scale](const Vec3& v) { return Vec3(v.x * scale.x, v.y * scale.y, v.z * scale.z); };
    Vec3 end = start + direction;
    Vec3 hit;
    if (!map->intersectRay(toMap(start), toMap(end), toMap(direction), hit))
        return false;
    position = Vec3(hit.x * spacing, hit.y * heightScale, hit.z * spacing);
    normal = normalAt(position.x, position.z);
    auxiliary = dot(normal, direction);
    float depth = dot(normal, end - position - world.getTranslation());
    penetration = depth;
    distance = depth;
    // The small margin rejects segments running parallel to the surface or leaving it; the outputs
    // are already written then.
    return auxiliary < -0.00001f && depth <= 0.0f;
}

} // namespace tovi::kov2::geom
