// The aim actions against bare-position records: the solution they publish
// for a point, for an object's spotted point and for an aircraft's target.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "AI/InformationManager.h"
#include "AIBotActionPlan/BAPAim.h"
#include "AIBotActionPlan/BAPConditions.h"
#include "AIBotActionPlan/DummyInformation.h"
#include "Engine/Core/DebugMessage.h"
#include "PlanTestSupport.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::tw;
using namespace halvo::test;

namespace {

// Checks aim actions from request to published result: a fixture registers a record for the bot at
// the origin and one for a target 50 ahead, and each test asks an aim for a firing direction, then
// reads back what it published. Records are found by handle through the global informationManager,
// so they must be registered before an aim or a condition looks them up. The fixture uses a
// manager that already exists and otherwise makes its own. The getters reflect the latest aim()
// call, and impact times are absolute, so the tests subtract clock.now to get a flight time.
class AimActionTest : public ::testing::Test {
protected:
    AimActionTest()
    {
        // m_ownManager is filled only when no manager existed, which later tells the destructor
        // whether the global is its to reset.
        if (informationManager == nullptr) {
            m_ownManager = std::make_unique<InformationManager>();
            informationManager = m_ownManager.get();
        }
        bot.currentEquipment = add(m_botRecord);
        target = add(m_targetRecord);
        shooter.setIdentity();
        // Starting above zero keeps an absolute impact time, about 10.5 for a half-second flight,
        // distinct from a plain duration.
        clock.now = 10.0f;
    }
    ~AimActionTest() override
    {
        // The manager was given raw pointers, so the records are taken out here, before the
        // unique_ptr members free them.
        for (uint32_t handle : m_handles)
            informationManager->removeInformation(handle);
        if (m_ownManager != nullptr)
            informationManager = nullptr;
    }
    // The fixture keeps ownership of the record; the handle is noted so that the destructor can
    // remove it again.
    uint32_t add(std::unique_ptr<DummyInformation>& record)
    {
        const uint32_t handle = informationManager->addInformation(record.get());
        m_handles.push_back(handle);
        return handle;
    }
    // A rifle: muzzle speed 100, no drag, normal gravity, precision 0.5.
    bool aimGround(BAPAAimAt& aim, Vec3& direction)
    {
        return aim.aim(shooter, Vec3(0, 0, 0), Vec3(0, 0, 0), false, 1.0f, direction, 0.5f, 0.0f, 100.0f, 1.0f, false,
                       &bot);
    }

    std::unique_ptr<InformationManager> m_ownManager;
    std::unique_ptr<DummyInformation> m_botRecord = std::make_unique<DummyInformation>(Vec3(0, 0, 0), 1, 0);
    std::unique_ptr<DummyInformation> m_targetRecord = std::make_unique<DummyInformation>(Vec3(0, 0, 50), 2, 0);
    std::vector<uint32_t> m_handles;
    FakeClock clock;
    FakeBot bot;
    Mat4 shooter;
    uint32_t target = 0;
};

TEST_F(AimActionTest, APointStraightAheadIsHitHalfASecondLaterWithASlightlyRaisedShot)
{
    BAPAAimAtPoint aim(Vec3(0, 0, 50), Vec3(0, 0, 0), new BAPConFalse, 0, &bot);
    EXPECT_EQ(aim.getId(), ai::BAPSTAimAt);
    EXPECT_EQ(aim.isObjectAim(), 0);
    EXPECT_FALSE(aim.hasSolution());
    Vec3 direction;
    // Covering 50 at speed 100 takes 0.5 seconds. Gravity near 9.8 pulls the shot down about 1.2
    // in that time, so the direction must rise by roughly 1.2 / 50 = 0.025, inside the bounds
    // below.
    ASSERT_TRUE(aimGround(aim, direction));
    EXPECT_GT(direction.y, 0.0f);
    EXPECT_LT(direction.y, 0.05f);
    float impact = 0.0f;
    ASSERT_TRUE(aim.getImpactTime(impact));
    EXPECT_NEAR(impact - clock.now, 0.5f, 0.02f);
    // The published shot reaches the point at the impact time, in world space.
    Vec3 predicted;
    ASSERT_TRUE(aim.getPredictedPosition(predicted));
    EXPECT_NEAR(predicted.z, 50.0f, 1e-3f);
    const Vec3 shot = aim.getProjectilePosition(impact - clock.now);
    EXPECT_NEAR(shot.z, 50.0f, 0.5f);
    EXPECT_NEAR(shot.y, 0.0f, 0.1f);

    // A moved muzzle: the solution starts there and still lands on the point.
    shooter.setRow(3, Vec3(0, 0, 10));
    clock.now = 11.0f;
    // Covering 40 takes about 0.4 seconds, in which gravity gives some 0.8 of the drop of 2; the
    // direction has to supply the other 1.2.
    ASSERT_TRUE(aim.aim(shooter, Vec3(0, 1, 0), Vec3(0, 0, 0), true, 2.0f, direction, 0.5f, 0.0f, 100.0f, 1.0f,
                        false, &bot));
    EXPECT_LT(direction.y, 0.0f); // from 2 above, 40 away: downwards
    ASSERT_TRUE(aim.getImpactTime(impact));
    EXPECT_NEAR(aim.getProjectilePosition(impact - clock.now).y, 0.0f, 0.1f);
    EXPECT_EQ(aim.getMatrix().getTranslation().z, 10.0f);
}

TEST_F(AimActionTest, BeyondRangeThereIsNoSolutionAndTheGettersFail)
{
    // At speed 100 under gravity near 9.8 a shot carries at most about 1020 on level ground, so
    // 5000 is out of reach at any elevation.
    BAPAAimAtPoint aim(Vec3(0, 0, 5000), Vec3(0, 0, 0), nullptr, 0, &bot);
    // Starts non-zero so that the zero length below proves the failed aim cleared it.
    Vec3 direction(1, 1, 1);
    EXPECT_FALSE(aimGround(aim, direction));
    EXPECT_FALSE(aim.hasSolution());
    EXPECT_EQ(direction.length(), 0.0f);
    float impact = 0.0f;
    Vec3 out;
    EXPECT_FALSE(aim.getImpactTime(impact));
    EXPECT_FALSE(aim.getAimDirection(out));
    EXPECT_FALSE(aim.getPredictedPosition(out));
}

TEST_F(AimActionTest, AnObjectIsAimedAtItsSpottedPointOrNotAtAll)
{
    MessageCapture capture;
    Vec3 direction;
    BAPAAimAtObject unseen(&bot, target, Vec3(0, 0, 0), new BAPConFalse, 0, false, &bot);
    EXPECT_EQ(unseen.isObjectAim(), 1);
    EXPECT_FALSE(aimGround(unseen, direction));
    EXPECT_TRUE(capture.contains(DTDebug, "Skipping aiming... No SpottedObject! "));

    // The flag before the last argument is now true: the aim takes the record's own position and
    // needs no sighting.
    BAPAAimAtObject truePosition(&bot, target, Vec3(0, 0, 0), nullptr, 0, true, &bot);
    ASSERT_TRUE(aimGround(truePosition, direction));
    Vec3 predicted;
    truePosition.getPredictedPosition(predicted);
    EXPECT_NEAR(predicted.y, 0.0f, 1e-3f);

    // The spotted point lies 2 up in the target's frame; the aim offset adds 1 more.
    bot.sightings[target].aimPoint = Vec3(0, 2, 0);
    BAPAAimAtObject spotted(&bot, target, Vec3(0, 1, 0), nullptr, 0, false, &bot);
    ASSERT_TRUE(aimGround(spotted, direction));
    spotted.getPredictedPosition(predicted);
    EXPECT_NEAR(predicted.y, 3.0f, 1e-3f);
    Vec3 offset;
    EXPECT_TRUE(spotted.getTargetOffset(Vec3(0, 0, 10), offset));
    EXPECT_NEAR(offset.z, 40.0f, 1e-4f);

    // The precision condition asks where the weapon points: straight ahead the
    // shot would fall short of the spotted point; turned along the solution it hits.
    BAPCConPrecision precise(target, &spotted, 0.5f, false);
    // Fired level, the shot drops about 1.2 while the aim point lies 3 up, a miss of roughly 4.2
    // against a radius of 0.5.
    EXPECT_FALSE(precise.test(&bot));
    Vec3 up;
    // The direction has no x part here, so crossing it with the x axis gives a perpendicular up
    // row and row 0 can stay as it is.
    up.cross(direction, Vec3(1, 0, 0));
    shooter.setRow(1, up * (1.0f / up.length()));
    shooter.setRow(2, direction);
    clock.now += 0.1f;
    ASSERT_TRUE(aimGround(spotted, direction));
    EXPECT_TRUE(precise.test(&bot));
    // The stamp is the later time, 10.1, so it comes from the passing test and not from the failed
    // one at 10.
    EXPECT_EQ(bot.engageTime, clock.now);

    BAPAAimAtObject gone(&bot, 4242, Vec3(0, 0, 0), nullptr, 0, true, &bot);
    EXPECT_FALSE(aimGround(gone, direction));
    EXPECT_FALSE(gone.getTargetOffset(Vec3(), offset));
    // Checked before the next aim is built, so that the message found afterwards can only come
    // from its constructor.
    EXPECT_FALSE(capture.contains(DTAssert, "botInfo->getObject() != targetInfo->getObject()"));
    BAPAAimAtObject itself(&bot, bot.currentEquipment, Vec3(0, 0, 0), nullptr, 0, true, &bot);
    EXPECT_TRUE(capture.contains(DTAssert, "botInfo->getObject() != targetInfo->getObject()"));
}

TEST_F(AimActionTest, AircraftAimPublishesTheTargetsPathAndWhereABombWouldFall)
{
    MessageCapture capture;
    BAPAAimAtObject3d aim(&bot, target, 50.0f, 150.0f, new BAPConFalse, 0, &bot);
    EXPECT_EQ(aim.getFirstValue(), 50.0f);
    EXPECT_EQ(aim.getSecondValue(), 150.0f);
    Vec3 direction;
    EXPECT_FALSE(aim.aim(shooter, Vec3(), Vec3(), direction, 0.5f, 0.0f, 100.0f, 1.0f, false, nullptr));
    EXPECT_TRUE(capture.contains(DTAssert, "botMain"));
    // Without a sighting the target's own position serves.
    ASSERT_TRUE(aim.aim(shooter, Vec3(), Vec3(), direction, 0.5f, 0.0f, 100.0f, 1.0f, false, &bot));
    EXPECT_NEAR(aim.getPredictedTarget(1.0f).z, 50.0f, 1e-3f); // a still target
    Vec3 point;
    float time = 0.0f;
    ASSERT_TRUE(aim.getBombImpact(point, time));
    EXPECT_NEAR(time, 0.5f, 0.05f);
    EXPECT_NEAR(point.z, 50.0f, 0.5f);

    // The aircraft precision condition passes on the real solution.
    BAPCConPrecision3d precise(target, &aim, 0.5f, false);
    EXPECT_TRUE(precise.test(&bot));
}

} // namespace
