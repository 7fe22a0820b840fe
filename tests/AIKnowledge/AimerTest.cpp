// The ballistic aim: bracketing the launch pitch, range limits, closest approach.
#include <gtest/gtest.h>

#include <cmath>

#include "AIKnowledge/Aimer.h"
#include "Engine/Core/DebugMessage.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::tw;

namespace {

Aimer rifle(float speed)
{
    Aimer aimer;
    aimer.setMuzzleSpeed(speed);
    aimer.setGravity(-9.81f);
    return aimer;
}

TEST(Aimer, ATargetAheadIsHitWithASlightlyRaisedShot)
{
    Aimer aimer = rifle(100.0f);
    ASSERT_TRUE(aimer.addSample(Vec3(0.0f, 0.0f, 50.0f), Vec3(0.0f, 0.0f, 0.0f), 10.0f));
    Vec3 direction;
    Vec3 predicted;
    float impact = 0.0f;
    ASSERT_TRUE(aimer.solve(10.0f, 0.5f, false, direction, predicted, impact));
    const float pitch = std::asin(direction.y);
    EXPECT_GT(pitch, 0.0f);
    EXPECT_LT(pitch, 0.05f);
    EXPECT_NEAR(direction.x, 0.0f, 1e-5f);
    EXPECT_NEAR(impact - 10.0f, 0.5f, 0.01f);
    // The solved shot drops onto the target at the impact time.
    const Vec3 shot = aimer.projectilePosition(direction, impact - 10.0f);
    EXPECT_NEAR(shot.z, 50.0f, 0.5f);
    EXPECT_NEAR(shot.y, 0.0f, 0.5f);

    // A moving target is led: the solution points where it will be.
    Aimer leading = rifle(100.0f);
    leading.addSample(Vec3(0.0f, 0.0f, 50.0f), Vec3(10.0f, 0.0f, 0.0f), 0.0f);
    ASSERT_TRUE(leading.solve(0.0f, 0.5f, false, direction, predicted, impact));
    EXPECT_NEAR(predicted.x, 10.0f * impact, 1e-3f);
    EXPECT_GT(direction.x, 0.05f);
}

TEST(Aimer, TargetsOutOfReachFail)
{
    Vec3 direction;
    Vec3 predicted;
    float impact = 0.0f;
    // Beyond the weapon's range: the pitch climbs to its limit still too low.
    Aimer far = rifle(10.0f);
    far.addSample(Vec3(0.0f, 0.0f, 1000.0f), Vec3(0.0f, 0.0f, 0.0f), 0.0f);
    EXPECT_FALSE(far.solve(0.0f, 0.5f, false, direction, predicted, impact));
    // No muzzle speed and a target at the muzzle: no division, no solution.
    Aimer still = rifle(0.0f);
    still.addSample(Vec3(0.0f, 0.0f, 50.0f), Vec3(0.0f, 0.0f, 0.0f), 0.0f);
    EXPECT_FALSE(still.solve(0.0f, 0.5f, false, direction, predicted, impact));
    Aimer atMuzzle = rifle(100.0f);
    atMuzzle.addSample(Vec3(0.0f, 0.0f, 0.0f), Vec3(0.0f, 0.0f, 0.0f), 0.0f);
    EXPECT_FALSE(atMuzzle.solve(0.0f, 0.5f, false, direction, predicted, impact));
    EXPECT_TRUE(std::isfinite(direction.x) && std::isfinite(direction.y));

    // Without samples the solve is reported.
    halvo::test::MessageCapture capture;
    Aimer empty = rifle(100.0f);
    EXPECT_FALSE(empty.solve(0.0f, 0.5f, false, direction, predicted, impact));
    EXPECT_TRUE(capture.contains(DTAssert, "m_nSamples > 0"));
}

TEST(Aimer, WithDragTheSolvedShotStillLandsOnTheTarget)
{
    Aimer aimer = rifle(60.0f);
    aimer.setDrag(0.05f);
    aimer.addSample(Vec3(30.0f, 5.0f, 80.0f), Vec3(0.0f, 0.0f, 0.0f), 0.0f);
    Vec3 direction;
    Vec3 predicted;
    float impact = 0.0f;
    ASSERT_TRUE(aimer.solve(0.0f, 1.0f, false, direction, predicted, impact));
    EXPECT_NEAR(direction.length(), 1.0f, 1e-4f);
    // Along the target's bearing, and raised above the straight line to it.
    EXPECT_NEAR(direction.x / direction.z, 30.0f / 80.0f, 1e-4f);
    EXPECT_GT(direction.y, 5.0f / Vec3(30.0f, 5.0f, 80.0f).length());
}

TEST(Aimer, SamplesWithinAMillisecondAreDroppedAndTheClosestApproachIsFound)
{
    Aimer aimer = rifle(100.0f);
    EXPECT_TRUE(aimer.addSample(Vec3(0.0f, 0.0f, 50.0f), Vec3(0.0f, 0.0f, 0.0f), 1.0f));
    EXPECT_FALSE(aimer.addSample(Vec3(0.0f, 0.0f, 80.0f), Vec3(0.0f, 0.0f, 0.0f), 1.0005f));
    EXPECT_EQ(aimer.getSampleCount(), 1);
    EXPECT_FLOAT_EQ(aimer.predict(2.0f).z, 50.0f);

    // Without gravity a shot straight at the target passes through it at range / speed.
    Aimer level;
    level.setMuzzleSpeed(100.0f);
    level.addSample(Vec3(0.0f, 0.0f, 50.0f), Vec3(0.0f, 0.0f, 0.0f), 0.0f);
    Vec3 position;
    float time = 0.0f;
    ASSERT_TRUE(level.closestApproach(Vec3(0.0f, 0.0f, 1.0f), position, time));
    EXPECT_NEAR(time, 0.5f, 1e-4f);
    EXPECT_NEAR(position.z, 50.0f, 1e-3f);
    // A shot away from the target comes no closer after launch.
    EXPECT_FALSE(level.closestApproach(Vec3(0.0f, 0.0f, -1.0f), position, time) && time > 0.0f);

    // A bomb dropped from 20 m above a point 20 m ahead, at 20 m/s forward.
    Aimer bomb = rifle(20.0f);
    bomb.addSample(Vec3(0.0f, -20.0f, 20.0f), Vec3(0.0f, 0.0f, 0.0f), 0.0f);
    ASSERT_TRUE(bomb.closestApproach(Vec3(0.0f, 0.0f, 1.0f), position, time));
    EXPECT_NEAR(position.z, 20.0f * time, 1e-3f);
    EXPECT_NEAR(position.y, -0.5f * 9.81f * time * time, 1e-3f);
    EXPECT_GT(time, 0.9f);
    EXPECT_LT(time, 2.1f);
}

} // namespace
