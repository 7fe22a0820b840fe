// The aircraft's fire and evasion rules: the facing and distance terms that
// rank targets, the attack mode by target kind, the share of an enemy's
// threat by where it stands, and the bombing run-out at the map's edge.
#include <gtest/gtest.h>

#include <cmath>

#include "AIBotBehaviourPattern/AircraftFire.h"

using namespace tovi::kov2;
using namespace tovi::tw;

namespace aircraftFireTest {
namespace {

TEST(AircraftFireRules, TargetsAheadCountDoubleAndBehindHalf)
{
    const Vec3 forward(0, 0, 1);
    EXPECT_FLOAT_EQ(AI::aircraftFacing(Vec3(0, 0, 1), forward), 2.0f);
    EXPECT_FLOAT_EQ(AI::aircraftFacing(Vec3(0, 0, -1), forward), 0.5f);
    EXPECT_FLOAT_EQ(AI::aircraftFacing(Vec3(1, 0, 0), forward), 1.0f);
}

TEST(AircraftFireRules, GroundTargetsCountMoreFartherAndAirTargetsLess)
{
    struct Case {
        float distance;
        bool air;
        float term;
    };
    const Case cases[] = {
        {300.0f, false, 1.0f}, {600.0f, false, 1.0f}, {0.0f, false, 0.0f}, {150.0f, false, 0.5f},
        {0.0f, true, 1.0f},    {150.0f, true, 0.0f},  {75.0f, true, 0.5f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(AI::aircraftDistanceTerm(c.distance, 100.0f, c.air), c.term) << c.distance << " " << c.air;
    EXPECT_EQ(AI::aircraftDistanceTerm(10.0f, 0.0f, true), 0.0f);
    EXPECT_EQ(AI::aircraftDistanceTerm(10.0f, 0.0f, false), 0.0f);
}

TEST(AircraftFireRules, AttackModeAndPrecisionRadiusFollowTheTargetAndWeapon)
{
    struct Case {
        bool mobile, ground, bombs;
        Vec3 extents;
        int32_t mode;
        float radius;
    };
    const Case cases[] = {
        {true, true, false, Vec3(3, 3, 3), AI::AAMGround, 5.0f},
        {true, true, false, Vec3(9, 6, 12), AI::AAMGround, 9.0f},
        {true, true, true, Vec3(3, 3, 3), AI::AAMBombing, 10.0f},
        {true, false, false, Vec3(10, 2, 4), AI::AAMAir, 8.0f},
        {true, false, false, Vec3(0.1f, 0.1f, 0.1f), AI::AAMAir, 0.5f},
        {false, true, true, Vec3(3, 3, 3), AI::AAMStatic, 0.0f},
    };
    for (const Case& c : cases) {
        int32_t mode = -1;
        float radius = -1.0f;
        AI::aircraftAttack(c.mobile, c.ground, c.bombs, c.extents, mode, radius);
        EXPECT_EQ(mode, c.mode);
        EXPECT_FLOAT_EQ(radius, c.radius);
    }
}

TEST(AircraftFireRules, AnEnemyBehindAddsNothingToTheDangerAndAheadTwice)
{
    const Vec3 forward(0, 0, 1);
    EXPECT_FLOAT_EQ(AI::aircraftThreatTerm(3.0f, Vec3(0, 0, -1), forward), 0.0f);
    EXPECT_FLOAT_EQ(AI::aircraftThreatTerm(3.0f, Vec3(0, 0, 1), forward), 6.0f);
}

TEST(AircraftFireRules, TheRunOutGoalStaysOnTheMap)
{
    // Heading out over the east edge: the goal lies on it, at the reach from the aircraft.
    const Vec3 goal = AI::aircraftRunOutPoint(Vec3(950, 100, 500), Vec3(1, 0, 0.0f), 100.0f, 1000.0f, 1000.0f);
    EXPECT_FLOAT_EQ(goal.x, 1000.0f);
    EXPECT_NEAR(std::hypot(goal.x - 950.0f, goal.z - 500.0f), 100.0f, 1e-3f);
    // Close to a corner the circle misses the crossed border's segment: a point inside the map.
    const Vec3 corner = AI::aircraftRunOutPoint(Vec3(999, 100, 999), Vec3(0.7071f, 0, 0.7071f), 5.0f, 1000.0f,
                                                1000.0f);
    EXPECT_GE(corner.x, 0.0f);
    EXPECT_LE(corner.x, 1000.0f);
    EXPECT_GE(corner.z, 0.0f);
    EXPECT_LE(corner.z, 1000.0f);
}

} // namespace
} // namespace aircraftFireTest
