/*
 * The light-map tracer of a process without a renderer (the light-map tool
 * run headless; RayTracer.h draws visibility tiles instead): one ray per
 * ground point of a terrain's light sampling, cast on the processor. A
 * point facing away from the sun, or whose ray towards the sun meets the
 * ground, gets the ambient light; any other point the ambient light plus
 * the sun's share by the cosine of its normal with the sun direction. The sampling writes the light maps.
 *
 *     CpuRayTracer tracer;                            // sun from the sky, ambient 0.3
 *     int32_t lit = tracer.traceTerrain("track");     // light maps traced, -1 without a terrain
 *
 * Light-mapped objects are traced the same way: their samples, in the
 * object's own frame, are placed in the world by the object's matrix and
 * lifted a little off the surface; the ground and every object's collision
 * mesh (the traced object's own too) within c_objectShadowReach towards the
 * sun cast shadows on them.
 *
 *     int32_t objects = tracer.traceObjects();        // objects traced, -1 without an object manager
 */
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Math/Vector.h"

namespace tovi::kov2::geom {
class ITerrain;
class ILightSampling;
} // namespace tovi::kov2::geom

namespace tovi::kov2::world {
class IObject;
} // namespace tovi::kov2::world

namespace tovi::kov2 {

class CpuRayTracer {
public:
    // Samples asked for at once.
    static constexpr int32_t c_batchSize = 4096;
    // How far a sample is lifted along its normal, off its own surface.
    static constexpr float c_sampleOffset = 0.05f;
    // How far towards the sun an object's sample looks for other objects.
    static constexpr float c_objectShadowReach = 75.0f;
    // Objects farther from the origin are not traced.
    static constexpr float c_objectRange = 10000.0f;

    // The sun direction (towards the sun) the next trace uses; the sky's
    // until set.
    void setSunDirection(const Vec3& direction);
    void setAmbient(float ambient) { m_ambient = ambient; }

    // Traces every light map of the live terrain; the name only labels the
    // run in the log. The number of light maps traced, -1 when the terrain
    // has no light sampling.
    int32_t traceTerrain(const std::string& name);
    // Traces every light map of one sampling object over that terrain.
    int32_t traceSampling(geom::ITerrain& terrain, geom::ILightSampling& sampling);

    // Traces every active, light-mapped object of the object manager, in
    // id order; the number traced.
    int32_t traceObjects();
    // Traces one object's light sampling; false when its geometry has none
    // or refuses it.
    bool traceObject(world::IObject& object, geom::ITerrain* terrain, float ceiling);

    // The light 0-1 at a ground point with that normal. ceiling: no ground
    // is higher, so a ray above it has left the terrain.
    float lightAt(geom::ITerrain& terrain, const Vec3& point, const Vec3& normal, float ceiling) const;
    // The light 0-1 at a world point of an object with that world normal:
    // as lightAt, with the objects' collision meshes as casters too.
    float objectLightAt(geom::ITerrain* terrain, const Vec3& point, const Vec3& normal, float ceiling) const;
    // The highest ground of the terrain, over its height samples.
    static float highestGround(geom::ITerrain& terrain);

private:
    Vec3 sunDirection() const;
    bool groundBlocks(geom::ITerrain& terrain, const Vec3& point, const Vec3& sun, float ceiling) const;

    bool m_sunSet = false;
    Vec3 m_sun{0.0f, 1.0f, 0.0f};
    float m_ambient = 0.3f;
};

} // namespace tovi::kov2
