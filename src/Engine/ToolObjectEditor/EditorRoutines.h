/*
 * The geometry the object editor and its edit modes share: the screen cursor
 * as a point and a ray in the world, rays against spheres, cubes, collision
 * meshes and the terrain, the object under the cursor, an object's extent
 * along a direction and the randomization of a placed object:
 *
 *     CursorRay ray = cursorRay(*view, cursorX, cursorY);
 *     world::IObject* hit = pickObject(ray.start, ray.end, *view);
 *     Vec3 ground;
 *     if (intersectRayTerrain(ray.start, ray.direction() * 500.0f, ground)) ...
 *
 * The cursor lives in [-1, 1] both ways, x to the right, y upwards. Rays are
 * an origin and a direction whose length is the ray's reach. Without a
 * terrain, a collider, a collision mesh or vertices the routines miss or
 * answer 0. The terrain ray keeps the collider of the terrain it found until
 * the live terrain changes.
 */
#pragma once

#include <cstdint>

#include "Engine/Math/Mat4.h"
#include "Engine/Math/Vector.h"

namespace tovi::kov2 {

namespace rend {
class IRenderView;
}
namespace geom {
class IVectorCollider;
}
namespace world {
class IObject;
}

// How the Create mode and the '0' key scatter a placed object.
struct EditorSettings {
    bool randomize = false;
    bool randScale = false;
    bool randTilt = false;
    bool randRotation = false;
    bool randColor = false;
    Vec3 minScale{1.0f, 1.0f, 1.0f};
    Vec3 maxScale{1.0f, 1.0f, 1.0f};
    Vec3 minColor{1.0f, 1.0f, 1.0f};
    Vec3 maxColor{1.0f, 1.0f, 1.0f};
    // Degrees.
    float maxTilt = 0.0f;
};

// From the camera to the cursor's point 10 units beyond the near plane.
struct CursorRay {
    Vec3 start;
    Vec3 end;
    Vec3 direction() const { return end - start; }
};

// The cursor's point in view space, 10 units beyond the near plane.
Vec3 screenToViewPoint(rend::IRenderView& view, float x, float y);
CursorRay cursorRay(rend::IRenderView& view, float x, float y);
// The camera's place and axes: the inverse of the view matrix.
Mat4 cameraMatrixOf(rend::IRenderView& view);

// c is the ray's origin minus the centre; t the smaller root.
bool intersectRaySphere(const Vec3& c, const Vec3& d, float r, float& t);
// Origin and direction in the cube's frame. t is that of the first face in
// the order +x, +y, +z, -x, -y, -z whose crossing lies on the cube: not
// always the nearest, and it may be negative.
bool intersectRayCube(const Vec3& origin, const Vec3& direction, float halfSize, float& t);
// The ray against a collider placed by a rigid matrix; hit in world space.
bool intersectRayCollider(const Mat4& world, geom::IVectorCollider* collider, const Vec3& origin,
                          const Vec3& direction, Vec3& hit);
bool intersectRayTerrain(const Vec3& origin, const Vec3& direction, Vec3& hit);
// The ray against the plane through point with the normal; false when parallel.
bool intersectRayPlane(const Vec3& origin, const Vec3& direction, const Vec3& point, const Vec3& normal, Vec3& hit);

// The nearest collision object in the view's frustum hit by the ray from
// start through end: its collision mesh, else a sphere of radius 3 about
// it. pickObjectExact hits an object with a collision mesh only by its mesh.
world::IObject* pickObject(const Vec3& start, const Vec3& end, rend::IRenderView& view);
world::IObject* pickObjectExact(const Vec3& start, const Vec3& end, rend::IRenderView& view);

// The largest extent of the object's collision mesh along a world
// direction, from its origin; 0 without a mesh or vertices.
float maxAlongAxis(world::IObject* object, const Vec3& direction);

// Random scale, tilt, rotation and colour as the settings ask; the rotation
// is always set back to zero first.
void applyRandomization(world::IObject* object, const EditorSettings& settings);
// Whether every component is a number (neither infinite nor NaN).
bool isFinite(const Vec3& v);

} // namespace tovi::kov2
