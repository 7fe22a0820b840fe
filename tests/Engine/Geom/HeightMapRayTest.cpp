// The ray test both terrains answer collisions with: world to map units and
// back (x, z by the sample spacing, y by the height scale), the terrain's
// normal at the hit, and a hit only for a segment coming down that ends at
// or under the surface, less the world translation.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Engine/Core/IBase.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Geom/IHeightMap.h"

using namespace tovi::kov2;
using namespace tovi::kov2::geom;

namespace {

// Flat ground at one raw height; the segment hits it where it crosses it.
class FlatMap : public RefCounted<IHeightMap> {
public:
    explicit FlatMap(float raw) : m_raw(raw) {}
    void clear() override {}
    bool intersectRay(const Vec3& start, const Vec3& end, const Vec3&, Vec3& hit) override
    {
        if ((start.y - m_raw) * (end.y - m_raw) > 0.0f || start.y == end.y)
            return false;
        float t = (start.y - m_raw) / (start.y - end.y);
        hit = start + (end - start) * t;
        return true;
    }
    int32_t getWidth() override { return 4; }
    int32_t getHeight() override { return 4; }
    int32_t getSample(int32_t, int32_t) override { return int32_t(m_raw); }
    uint16_t* getSamples() override { return m_samples.data(); }

private:
    float m_raw;
    std::vector<uint16_t> m_samples = std::vector<uint16_t>(16);
};

TEST(HeightMapRayTest, ScalesToTheMapAndBackAndKeepsOnlyDescendingSegmentsThatEndUnderTheSurface)
{
    // Samples 4 units apart, raw heights half a unit each: raw 20 is y = 10.
    RefPtr<FlatMap> map(new FlatMap(20.0f));
    const Vec3 up(0.0f, 1.0f, 0.0f);
    auto normalAt = [&](float, float) { return up; };
    struct Case {
        const char* what;
        Vec3 start, direction, translation;
        bool hit;
        Vec3 position;
        float depth;
    };
    const Case cases[] = {
        {"straight down through the ground", {8, 14, 8}, {0, -8, 0}, {0, 0, 0}, true, {8, 10, 8}, -4.0f},
        {"slanted: x and z scale apart from y", {0, 14, 0}, {8, -8, 4}, {0, 0, 0}, true, {4, 10, 2}, -4.0f},
        {"the translation lifts the end above the ground", {8, 14, 8}, {0, -8, 0}, {0, -5, 0}, false, {8, 10, 8}, 1.0f},
        {"going up through the ground", {8, 6, 8}, {0, 8, 0}, {0, 0, 0}, false, {8, 10, 8}, 4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mat4 world = Mat4::identity();
        world.setRow(3, c.translation);
        Vec3 normal, position;
        float facing = 0, penetration = 0, distance = 0;
        EXPECT_EQ(heightMapRayTest(map.get(), 4.0f, 0.5f, normalAt, world, c.start, c.direction, normal, position,
                                   facing, penetration, distance),
                  c.hit);
        EXPECT_NEAR(position.x, c.position.x, 1e-4f);
        EXPECT_NEAR(position.y, c.position.y, 1e-4f);
        EXPECT_NEAR(position.z, c.position.z, 1e-4f);
        EXPECT_FLOAT_EQ(normal.y, 1.0f);
        EXPECT_FLOAT_EQ(facing, c.direction.y);
        EXPECT_NEAR(penetration, c.depth, 1e-4f);
        EXPECT_NEAR(distance, c.depth, 1e-4f);
    }
}

TEST(HeightMapRayTest, NoMapOrAMissIsNoHit)
{
    RefPtr<FlatMap> map(new FlatMap(20.0f));
    auto normalAt = [](float, float) { return Vec3(0.0f, 1.0f, 0.0f); };
    Vec3 normal, position;
    float facing = 0, penetration = 0, distance = 0;
    EXPECT_FALSE(heightMapRayTest(nullptr, 4.0f, 0.5f, normalAt, Mat4::identity(), Vec3(8, 14, 8), Vec3(0, -8, 0),
                                  normal, position, facing, penetration, distance));
    // Ends above the ground: the map reports no crossing.
    EXPECT_FALSE(heightMapRayTest(map.get(), 4.0f, 0.5f, normalAt, Mat4::identity(), Vec3(8, 14, 8), Vec3(0, -2, 0),
                                  normal, position, facing, penetration, distance));
}

} // namespace
