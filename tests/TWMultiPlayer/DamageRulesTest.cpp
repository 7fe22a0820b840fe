// The damage arithmetic: the soldier's height rule, the explosion fall-off
// and cover, and the sector of a hit.
#include <gtest/gtest.h>

#include <cmath>

#include "TWMultiPlayer/DamageRules.h"

using namespace tovi::kov2;
using namespace tovi::tw;

namespace {

TEST(DamageRulesTest, TheHeightRuleRaisesKAndTheAngleFactor)
{
    struct Case {
        float below;  // peak minus height
        float factor; // angle factor in
        float speed;
        float damping;
        float k;
        float factorOut;
    };
    const Case cases[] = {
        {0.0f, 0.2f, 1.0f, 1.0f, 1.0f, 0.2f},   // at the peak: nothing changes
        {2.0f, 0.2f, 1.0f, 1.0f, 1.0f, 0.2f},   // h = 1: k 1, factor as it was
        {2.5f, 0.2f, 1.0f, 1.0f, 1.5f, 0.6f},   // half way to a full factor
        {3.0f, 0.0f, 1.0f, 1.0f, 2.0f, 1.0f},   // 3 below the peak: factor 1 whatever the angle
        {5.0f, 0.0f, 1.0f, 0.1f, 1.0f, 1.0f},   // kit damping, but k at least 1
        {0.0f, 0.0f, 20.0f, 1.0f, 1.0f, 0.5f},  // speed 20: half way
        {0.0f, 0.0f, 30.5f, 1.0f, 1.0f, 1.0f},  // above 30: full
    };
    for (const Case& c : cases) {
        HeightRule rule = soldierHeightRule(10.0f, 10.0f - c.below, c.factor, c.speed, c.damping);
        EXPECT_FLOAT_EQ(rule.k, c.k) << c.below << " " << c.speed;
        EXPECT_FLOAT_EQ(rule.factor, c.factorOut) << c.below << " " << c.speed;
    }
}

TEST(DamageRulesTest, FalloffIsZeroForARadiusThatIsNotPositive)
{
    EXPECT_FLOAT_EQ(explosionFalloff(10.0f, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(explosionFalloff(10.0f, 2.5f), 0.75f);
    EXPECT_FLOAT_EQ(explosionFalloff(10.0f, 12.0f), 0.0f);
    for (float radius : {0.0f, -3.0f, NAN})
        EXPECT_EQ(explosionFalloff(radius, 0.0f), 0.0f) << radius;
}

TEST(DamageRulesTest, AFullyExposedStandingSoldierCountsHalfCrouchingAndLyingWhole)
{
    Vec3 points[9];
    EXPECT_EQ(coverTestPoints(0, points), 9);
    EXPECT_FLOAT_EQ(coverExposure(0, 9), 0.5f);
    EXPECT_EQ(coverTestPoints(1, points), 9);
    EXPECT_FLOAT_EQ(coverExposure(1, 9), 1.0f);
    EXPECT_EQ(coverTestPoints(2, points), 3);
    EXPECT_EQ(points[1], Vec3(-0.5f, -0.7f, 0.0f));
    EXPECT_FLOAT_EQ(coverExposure(2, 3), 1.0f);
    EXPECT_FLOAT_EQ(coverExposure(2, 0), 0.0f);
}

TEST(DamageRulesTest, HitsFallIntoEightSectorsAndTheCentreIsAhead)
{
    Mat4 frame = Mat4::identity();
    frame.setRow(3, Vec3(5.0f, 0.0f, 5.0f));
    struct Case {
        Vec3 offset;
        int32_t sector;
    };
    const Case cases[] = {
        {{0, 0, 1}, 0},  {{1, 0, 1}, 1},   {{1, 0, 0}, 2},   {{1, 0, -1}, 3}, {{0, 0, -1}, 4},
        {{-1, 0, -1}, 5}, {{-1, 0, 0}, 6}, {{-1, 0, 1}, 7}, {{0, 0, 0}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hitSector(frame, frame.getTranslation() + c.offset), c.sector)
            << c.offset.x << "," << c.offset.z;
    EXPECT_FLOAT_EQ(hitIntensity(25.0f, 100.0f), 0.25f);
    EXPECT_FLOAT_EQ(hitIntensity(90.0f, 100.0f), 0.75f);
}

// Each boundary of the forward component, just inside and just outside, on both sides.
TEST(DamageRulesTest, HitSectorsTurnAtTheirForwardBoundariesOnBothSides)
{
    struct Case {
        float f;
        int32_t right;
        int32_t left;
    };
    const Case cases[] = {
        {0.93f, 0, 0},  {0.92f, 1, 7},  {0.39f, 1, 7},  {0.37f, 2, 6},
        {-0.37f, 2, 6}, {-0.39f, 3, 5}, {-0.92f, 3, 5}, {-0.93f, 4, 4},
    };
    const Mat4 frame = Mat4::identity();
    for (const Case& c : cases) {
        const float r = std::sqrt(1.0f - c.f * c.f);
        EXPECT_EQ(hitSector(frame, Vec3(r, 0.0f, c.f) * 3.0f), c.right) << "f " << c.f;
        EXPECT_EQ(hitSector(frame, Vec3(-r, 0.0f, c.f) * 3.0f), c.left) << "f " << c.f;
    }
    EXPECT_EQ(int32_t(hitIntensity(50.0f, 100.0f) * 255.0f), 127);
}

} // namespace
