/*
 * The light-map ray tracer of the tools: it lights the ground points a
 * terrain's light sampling hands out. A point facing away from the sun, or
 * whose ray towards the sun meets the ground, gets the ambient light; any
 * other point the ambient light plus the sun's share by the cosine of its
 * normal with the sun direction. The sampling writes the light maps.
 *
 *     RayTracer tracer;                           // sun from the sky, ambient 0.3
 *     int32_t lit = tracer.traceTerrain("track");  // light maps traced, -1 without a terrain
 */
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Math/Vector.h"

namespace tovi::kov2::geom {
class ITerrain;
class ILightSampling;
} // namespace tovi::kov2::geom

namespace tovi::kov2 {

class RayTracer {
public:
    // Samples asked for at once.
    static constexpr int32_t c_batchSize = 4096;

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

    // The light 0-1 at a ground point with that normal. ceiling: no ground
    // is higher, so a ray above it has left the terrain.
    float lightAt(geom::ITerrain& terrain, const Vec3& point, const Vec3& normal, float ceiling) const;
    // The highest ground of the terrain, over its height samples.
    static float highestGround(geom::ITerrain& terrain);

private:
    Vec3 sunDirection() const;

    bool m_sunSet = false;
    Vec3 m_sun{0.0f, 1.0f, 0.0f};
    float m_ambient = 0.3f;
};

} // namespace tovi::kov2
