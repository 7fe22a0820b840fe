// Conditions on positions, read through information records: bare-position
// records stand for the bot's equipment and its target.
#include <gtest/gtest.h>

#include <memory>

#include "AI/AIObjectPlugIns.h"
#include "AI/InformationManager.h"
#include "AIBotActionPlan/BAPConditions.h"
#include "AIBotActionPlan/BAPWrappers.h"
#include "AIBotActionPlan/DummyInformation.h"
#include "Engine/Core/DebugMessage.h"
#include "PlanTestSupport.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::tw;
using namespace halvo::test;

namespace {

class PositionConditionTest : public ::testing::Test {
protected:
    PositionConditionTest()
    {
        if (informationManager == nullptr) {
            m_ownManager = std::make_unique<InformationManager>();
            informationManager = m_ownManager.get();
        }
        bot.currentEquipment = add(m_botRecord);
        target = add(m_targetRecord);
    }
    ~PositionConditionTest() override
    {
        for (uint32_t handle : m_handles)
            informationManager->removeInformation(handle);
        if (m_ownManager != nullptr)
            informationManager = nullptr;
    }
    uint32_t add(std::unique_ptr<DummyInformation>& record)
    {
        const uint32_t handle = informationManager->addInformation(record.get());
        m_handles.push_back(handle);
        return handle;
    }
    std::unique_ptr<InformationManager> m_ownManager;
    // Bare records face +x (their forward row).
    std::unique_ptr<DummyInformation> m_botRecord = std::make_unique<DummyInformation>(Vec3(0, 0, 0), 1, 0);
    std::unique_ptr<DummyInformation> m_targetRecord = std::make_unique<DummyInformation>(Vec3(10, 0, 0), 2, 0);
    std::vector<uint32_t> m_handles;
    FakeClock clock;
    FakeBot bot;
    uint32_t target = 0;
};

TEST_F(PositionConditionTest, DistancesInThePlaneAndInSpace)
{
    struct Case {
        float minimum, maximum;
        bool flat;
        bool holds;
    };
    // Bot at the origin, target at (10, 0, 0).
    for (const Case& c : {Case{-1.0f, 10.0f, false, true}, Case{-1.0f, 9.9f, false, false},
                          Case{10.5f, 20.0f, true, false}, Case{9.5f, 20.0f, true, true}}) {
        BAPConObjectDistance distance = c.minimum < 0.0f
                                            ? BAPConObjectDistance(target, c.maximum, false, c.flat)
                                            : BAPConObjectDistance(target, c.minimum, c.maximum, false, c.flat);
        EXPECT_EQ(distance.test(&bot), c.holds) << c.minimum << " " << c.maximum;
    }
    BAPConObjectDistance gone(12345, 1.0f, false, false);
    EXPECT_TRUE(gone.test(&bot)); // a missing target holds
    BAPConObjectDistanceToPoint fromPoint(Vec3(10.0f, 0.0f, 3.0f), target, 2.0f, false, true);
    EXPECT_FALSE(fromPoint.test(&bot));
    BAPConPosition near(Vec2(0.5f, 0.5f), 1.0f);
    EXPECT_TRUE(near.test(&bot));
    BAPConPosition far(Vec3(0.0f, 5.0f, 0.0f), 1.0f);
    EXPECT_FALSE(far.test(&bot));
    BAPConObjectExists exists(target);
    EXPECT_TRUE(exists.test(&bot));
}

TEST_F(PositionConditionTest, InFrontBehindAndMovedAway)
{
    // Both face +x: the bot at the origin, the target 10 ahead of it.
    BAPConObjectInFront inFront(target, 5.0f);
    EXPECT_TRUE(inFront.test(&bot));
    BAPConObjectInFront beyond(target, 12.0f);
    EXPECT_FALSE(beyond.test(&bot));
    // Seen from the target the bot is straight behind it: cos = -1.
    BAPConObjectBehind behind(target, -0.9f, false);
    EXPECT_TRUE(behind.test(&bot));
    BAPConObjectBehind tooStrict(target, -1.5f, false);
    EXPECT_FALSE(tooStrict.test(&bot));

    BAPConDistanceTo moved(target, 4.0f);
    EXPECT_TRUE(moved.test(&bot));  // 10 from the origin
    EXPECT_FALSE(moved.test(&bot)); // remembered where it was
}

TEST_F(PositionConditionTest, HealthAndSpeedReadTheTargetsPlugIns)
{
    MessageCapture capture;
    BAPConObjectHealth noTarget(12345, 0.5f);
    EXPECT_FALSE(noTarget.test(&bot));
    EXPECT_TRUE(capture.contains(DTDebug, "No target"));
    BAPConObjectHealth health(target, 0.5f);
    EXPECT_FALSE(health.test(&bot)); // no physical plug-in
    BAPConObjectSpeed still(target, 1.0f);
    EXPECT_TRUE(still.test(&bot)); // not mobile
    BAPConObjectSpeed gone(12345, 1.0f);
    EXPECT_FALSE(gone.test(&bot));

    // Snapshot plug-ins: no health and no speed recorded yet.
    ASSERT_TRUE(m_targetRecord->addPlugIn(new PhysicalInformation(m_targetRecord.get(), false)));
    ASSERT_TRUE(m_targetRecord->addPlugIn(new MobileInformation(m_targetRecord.get(), false)));
    EXPECT_TRUE(health.test(&bot));
    EXPECT_TRUE(still.test(&bot));
    EXPECT_TRUE(capture.contains(DTDebug, "Speed: 0"));
    BAPConObjectSpeed stopped(target, 0.0f);
    EXPECT_FALSE(stopped.test(&bot));
}

TEST_F(PositionConditionTest, BattleZoneWithoutBotInformationIsReported)
{
    FakeBot nobody;
    MessageCapture capture;
    BAPConInsideBattleZone zone(5.0f);
    EXPECT_FALSE(zone.test(&nobody));
    EXPECT_TRUE(capture.contains(DTAssert, "botInfo"));
}

TEST_F(PositionConditionTest, AnInformationWrapperForATargetTakesItsPositionAtOnce)
{
    BAPInfoWrapper wrapper(target, nullptr, &bot);
    EXPECT_EQ(wrapper.getInfoKind(), BAPInfoWrapper::Cover);
    EXPECT_TRUE(wrapper.isTargetForm());
    EXPECT_EQ(wrapper.getVector().x, 10.0f);
}

} // namespace
