/*
 * Tests the movement side of the plan nodes: the choice of a pose, the point where a ray leaves a
 * rectangle, and actions stepped by direct calls to execute. The first two tests are plain
 * calculations on tables of cases. The last two build actions on the heap, name an owner with
 * setOwner before stepping them, and end with destroy called by that same owner. The final test
 * also needs the global information manager and lends one of its own when there is none.
 */
#include <gtest/gtest.h>

#include "../support/TestSupport.h"
#include "AIBotActionPlan/BAPConditions.h"
#include "AIBotActionPlan/BAPMovement.h"
#include "AIBotActionPlan/DummyInformation.h"
#include "AI/InformationManager.h"
#include "Engine/Core/DebugMessage.h"
#include "PlanTestSupport.h"

namespace planMovementTest {
namespace {

using namespace tovi::tw;
using tovi::kov2::Vec2;
using tovi::kov2::Vec3;

TEST(PoseChooser, WaterDepthOverridesALyingChoice)
{
    // Always far (a above any threshold): lie, unless the water says otherwise.
    struct Case {
        float depth;
        int32_t pose;
    };
    // A new chooser per depth, since a choice is held for the period of 10 and could otherwise
    // carry over into the next case.
    for (const Case& c : {Case{0.0f, 3}, Case{0.3f, 2}, Case{0.4f, 2}, Case{0.5f, 1}}) {
        BAPPoseChooser chooser(1, 3, 1.0f, 2, 0.0f, 10.0f);
        EXPECT_EQ(chooser.choosePoseAtDepth(1000.0f, 1.0f, 0.0f, c.depth), c.pose) << c.depth;
    }
    BAPPoseChooser chooser(1, 3, 1.0f, 2, 0.0f, 10.0f);
    EXPECT_EQ(chooser.choosePoseAtDepth(0.0f, -0.5f, 0.0f, 0.0f), 2);  // near: b below the limit
    // Within the period the first choice stands, whatever the measures.
    EXPECT_EQ(chooser.choosePoseAtDepth(1000.0f, 1.0f, 9.9f, 0.0f), 2);
    // The choice made at 0 has lasted its full period of 10, so the measures count again; the next
    // call, at 20, is just due as well.
    EXPECT_EQ(chooser.choosePoseAtDepth(1000.0f, 1.0f, 10.0f, 0.0f), 3);
    EXPECT_EQ(chooser.choosePoseAtDepth(0.0f, 1.0f, 20.0f, 0.0f), 1);
    chooser.setLimit(7.0f);
    EXPECT_EQ(chooser.getLimit(), 1.0f);
}

TEST(RayExitPoint, LeavesTheRectangleWhereTheRayCrossesItsBorder)
{
    const Vec2 min(0.0f, 0.0f), max(10.0f, 4.0f);
    struct Case {
        Vec2 p, d;
        bool ok;
        Vec2 out;
    };
    // The slanted case, traced: from (5, 2) along (10, 1) the side x = 10 is reached after half
    // the direction, at y = 2.5; the top y = 4 would take twice the direction.
    const Case cases[] = {
        {Vec2(5.0f, 2.0f), Vec2(0.0f, 1.0f), true, Vec2(5.0f, 4.0f)},
        {Vec2(5.0f, 2.0f), Vec2(0.0f, -1.0f), true, Vec2(5.0f, 0.0f)},
        {Vec2(5.0f, 2.0f), Vec2(1.0f, 0.0f), true, Vec2(10.0f, 2.0f)},
        {Vec2(5.0f, 2.0f), Vec2(-1.0f, 0.0f), true, Vec2(0.0f, 2.0f)},
        {Vec2(5.0f, 2.0f), Vec2(10.0f, 1.0f), true, Vec2(10.0f, 2.5f)},  // through the side, not the top
        {Vec2(5.0f, 4.0f), Vec2(0.0f, 1.0f), true, Vec2(5.0f, 4.0f)},    // on the border, pointing out
        {Vec2(5.0f, 2.0f), Vec2(0.0f, 0.0f), false, Vec2()},
        {Vec2(11.0f, 2.0f), Vec2(1.0f, 0.0f), false, Vec2()},
    };
    for (const Case& c : cases) {
        // Compared only on success; for a zero direction or a start outside the rectangle, just
        // the return value counts.
        Vec2 out(-1.0f, -1.0f);
        ASSERT_EQ(AI::rayExitPoint(min, max, c.d, c.p, out), c.ok) << c.p.x << "," << c.p.y;
        if (c.ok) {
            EXPECT_FLOAT_EQ(out.x, c.out.x);
            EXPECT_FLOAT_EQ(out.y, c.out.y);
        }
    }
    Vec2 out;
    // A rectangle of zero width: the start already lies on its border, so the exit keeps x = 3.
    // The direction is passed before the start point.
    ASSERT_TRUE(AI::rayExitPoint(Vec2(3.0f, 0.0f), Vec2(3.0f, 5.0f), Vec2(1.0f, 0.0f), Vec2(3.0f, 1.0f), out));
    EXPECT_EQ(out.x, 3.0f);
}

TEST(MoveActions, StatusOutsideItsRangeIsReportedAndStoredAndNoPathMeansInvalid)
{
    halvo::test::FakeBot bot;
    auto* move = new BAPAMoveToFinding(&bot, Vec3(5.0f, 0.0f, 5.0f), 3.0f, 3.0f, new BAPConFalse, 1, &bot, false,
                                       -4.0f);
    move->setOwner(&bot);
    EXPECT_FALSE(move->isValid());  // a bot without path caches gets no path
    EXPECT_EQ(move->getRadius(), 4.0f);
    EXPECT_EQ(move->getId(), ai::BAPSTMoveTo);
    // Created after the action, so the single message counted below can only come from setStatus.
    halvo::test::MessageCapture capture;
    move->setStatus(13);
    EXPECT_EQ(move->getStatus(), 13);
    EXPECT_EQ(capture.messages().size(), 1u);
    // Both flags start opposite to the expected result, so an execute that left them alone would
    // fail the test.
    bool success = true, finished = false;
    move->execute(&bot, success, finished);  // no entry: fails and finishes
    EXPECT_FALSE(success);
    EXPECT_TRUE(finished);
    move->destroy(&bot);

    auto* pose = new BAPASoldierPose(3, new BAPConTrue, &bot);
    EXPECT_EQ(pose->getInputMask(), 0x30000000u);
    EXPECT_EQ(pose->getCurrentPose(), 3);
    pose->setOwner(&bot);
    pose->destroy(&bot);
}

TEST(MoveActions, TheDistanceFormBecomesAPointAheadAtItsFirstStep)
{
    // An existing manager is used and left in place; only a missing one is replaced for the length
    // of this test.
    std::unique_ptr<InformationManager> own;
    if (informationManager == nullptr) {
        own = std::make_unique<InformationManager>();
        informationManager = own.get();
    }
    // A bare record faces +x.
    DummyInformation record(Vec3(10, 80, 20), 1, 0);
    halvo::test::FakeBot bot;
    bot.currentEquipment = informationManager->addInformation(&record);
    auto* move = new BAPAMoveTo3dDirection(100.0f, 5.0f, 5.0f, new BAPConFalse, 1, 50.0f, &bot);
    move->setOwner(&bot);
    EXPECT_TRUE(move->isDistanceForm());
    bool success = true, finished = false;
    // The step turns the distance into a point even though it then fails and finishes: x is 10 +
    // 100 = 110, y is the 50 given to the constructor instead of the record's 80, and z stays 20.
    move->execute(&bot, success, finished);
    EXPECT_FALSE(move->isDistanceForm());
    EXPECT_EQ(move->getTarget().x, 110.0f);
    EXPECT_EQ(move->getTarget().y, 50.0f);
    EXPECT_EQ(move->getTarget().z, 20.0f);
    EXPECT_EQ(move->getDirection().x, 1.0f);
    EXPECT_FALSE(success);
    EXPECT_TRUE(finished);
    move->destroy(&bot);
    // The manager was given the address of a local record, so the entry has to go before the
    // record does.
    informationManager->removeInformation(bot.currentEquipment);
    // The local pointer deletes the manager when the test ends; the global must not keep pointing
    // at it.
    if (own != nullptr)
        informationManager = nullptr;
}

} // namespace
} // namespace planMovementTest
