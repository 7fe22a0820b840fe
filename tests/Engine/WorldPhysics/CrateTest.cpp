// Crates on the world's own cullers: the collision pass finds its pairs
// through the object manager's sphere queries, moving crates in the quad
// tree and static ones in the bin tree.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Engine/WorldPhysics/ResponsePhysics.h"
#include "PhysicsWorld.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using namespace halvo::test;

namespace {

constexpr float c_ground = 10.0f;
constexpr bool c_realCullers = true;

class CrateTest : public ::testing::Test {
protected:
    // A unit crate whose lowest face is at the height.
    IObject* crate(BodyKind kind, float x, float bottom, float z)
    {
        return world.createBody(kind, Vec3(x, bottom + 0.5f, z), Vec3(-0.5f, -0.5f, -0.5f), Vec3(0.5f, 0.5f, 0.5f),
                                recorders);
    }

    static bool hitOneOf(IObject* object, const std::set<IObject*>& others)
    {
        for (const ReportedHit& hit : static_cast<HitRecorder*>(object)->hits)
            if (others.count(hit.other) != 0)
                return true;
        return false;
    }

    PhysicsWorld world{c_realCullers};
    LiveTerrain terrain{c_ground};
    TestTemplate* recorders = world.makeRecorderTemplate("Crate");
};

TEST_F(CrateTest, ACrateDroppedOnARestingCrateStaysOnItsTopFace)
{
    IObject* lower = crate(BodyKind::Rigid, 1024.0f, c_ground, 1024.0f);
    physicsNodeOf(lower)->putToRest();
    IObject* upper = crate(BodyKind::Rigid, 1024.0f, c_ground + 3.0f, 1024.0f);
    for (int i = 0; i < 90; ++i)
        PhysicsWorld::tick();
    EXPECT_TRUE(hitOneOf(upper, {lower}));
    // Crates of one size and mass take a quarter of their overlap each per
    // tick, so the upper one settles a little into the lower (0.28 here).
    EXPECT_GT(lowestCorner(upper), c_ground + 0.65f);
    EXPECT_LT(lowestCorner(upper), c_ground + 1.0f + 1e-3f);
    EXPECT_NEAR(lowestCorner(lower), c_ground, 0.05f);
}

TEST_F(CrateTest, AThousandCratesDroppedOnAStackFindTheirPairsThroughTheCullers)
{
    // Columns 3 apart: a static crate on the ground, one crate dropped onto it.
    std::vector<IObject*> dropped;
    std::set<IObject*> stack;
    for (int i = 0; i < 1000; ++i) {
        float x = 950.0f + 3.0f * static_cast<float>(i % 40);
        float z = 950.0f + 3.0f * static_cast<float>(i / 40);
        stack.insert(crate(BodyKind::Static, x, c_ground, z));
        dropped.push_back(crate(BodyKind::Rigid, x, c_ground + 2.0f, z));
    }
    uint32_t candidates = collisionStatistics.candidatesExamined;
    for (int i = 0; i < 30; ++i)
        PhysicsWorld::tick();
    EXPECT_GT(collisionStatistics.candidatesExamined, candidates);
    int missed = 0;
    int through = 0;
    for (IObject* crate : dropped) {
        missed += hitOneOf(crate, stack) ? 0 : 1;
        through += lowestCorner(crate) > c_ground + 0.99f ? 0 : 1;
    }
    EXPECT_EQ(missed, 0);
    EXPECT_EQ(through, 0);
}

} // namespace
