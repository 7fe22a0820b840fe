// The unarmed fire behaviour over bare-position records: which remembered
// enemy it keeps as its target and what it feeds the bot, never winning it.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AI/AIObjectPlugIns.h"
#include "AI/BotMain.h"
#include "AI/InformationManager.h"
#include "AIBotActionPlan/DummyInformation.h"
#include "AIBotActionPlan/PlanTestSupport.h"
#include "AIBotBehaviourPattern/BBFireUnarmed.h"
#include "AIUtils/AIEnums.h"
#include "AIUtils/Curves.h"
#include "Engine/Core/DebugMessage.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::tw;
using namespace halvo::test;

namespace {

// Serves the test's bot and equipment record.
class TestedUnarmed final : public BBFireUnarmed {
public:
    // The bot is borrowed, so it must outlive this object. The equipment is a handle, looked up
    // anew through the information manager.
    TestedUnarmed(BotMain* bot, uint32_t equipment) : BBFireUnarmed(2, 0), m_bot(bot), m_equipment(equipment) {}
    uint32_t equipment() const { return m_equipment; }

protected:
    BotMain* botAt(int32_t) const override { return m_bot; }
    uint32_t equipmentOf(const BotMain&) const override { return m_equipment; }

private:
    BotMain* m_bot;
    uint32_t m_equipment;
};

class BBFireUnarmedTest : public ::testing::Test {
protected:
    BBFireUnarmedTest()
    {
        AI::buildCurveLookup();
        // A manager that already exists is shared. m_ownManager stays null in that case, which
        // tells the destructor to leave the global pointer alone.
        if (informationManager == nullptr) {
            m_ownManager = std::make_unique<InformationManager>();
            informationManager = m_ownManager.get();
        }
        // The bot's own record stands at the origin, so an enemy's x coordinate is also its
        // distance. The unit and physical plug-ins are what the behaviour requires of the
        // equipment; the last test shows the assertion raised without them.
        own = add(Vec3(0, 0, 0), 1, 0);
        Information* record = informationManager->getInformation(own);
        record->addPlugIn(new UnitInformation(record));
        record->addPlugIn(new PhysicalInformation(record, true));
    }
    ~BBFireUnarmedTest() override
    {
        // The manager was given raw pointers into m_records, so the handles go before the records
        // are freed. The first test removes its near enemy itself, so that handle arrives here a
        // second time.
        for (uint32_t handle : m_handles)
            informationManager->removeInformation(handle);
        if (m_ownManager != nullptr)
            informationManager = nullptr;
    }
    uint32_t add(const Vec3& position, int32_t side, int32_t types)
    {
        // Each record has its own allocation, so its address stays valid when the vector grows.
        m_records.push_back(std::make_unique<DummyInformation>(position, side, types));
        const uint32_t handle = informationManager->addInformation(m_records.back().get());
        m_handles.push_back(handle);
        return handle;
    }
    // A living single target of side 2 that the bot has seen where it stands.
    uint32_t enemy(float distance)
    {
        const uint32_t handle = add(Vec3(distance, 0, 0), 2, 1 << ai::ITTargetTemperature);
        Information* record = informationManager->getInformation(handle);
        record->addPlugIn(new PhysicalInformation(record, true));
        bot.getSightMemory().recordSighting(handle, Vec3(), -1, Vec3(distance, 0, 0), clock.now);
        // A sighting alone does not make an enemy: the memory's lists must be rebuilt before the
        // next full update can choose this handle.
        remember();
        return handle;
    }
    void remember()
    {
        // The callback supplies each remembered handle's side and returns false for one whose
        // record is gone. Side 1 is the bot's own.
        bot.getSightMemory().rebuildLists(1, [](uint32_t handle, int32_t& side) {
            Information* info = informationManager->getInformation(handle);
            if (info == nullptr)
                return false;
            side = info->getOwnerSide();
            return true;
        });
    }

    std::unique_ptr<InformationManager> m_ownManager;
    std::vector<std::unique_ptr<DummyInformation>> m_records;
    std::vector<uint32_t> m_handles;
    FakeClock clock;
    BotMain bot{-1, 1, "", "Alpha"};
    uint32_t own = 0;
};

TEST_F(BBFireUnarmedTest, EnemiesBeyond250mAreIgnoredAndVeryNearOnesCountAsHalfAMetreAway)
{
    TestedUnarmed unarmed(&bot, own);
    enemy(251.0f);
    EXPECT_EQ(unarmed.computeUrgency(0, true, 1.0f), 0.0f);
    EXPECT_EQ(unarmed.getValue(0), 0.0f);
    EXPECT_EQ(unarmed.getTarget(0), uint32_t(-1));

    const uint32_t near = enemy(0.2f);
    // The urgency stays 0 even with a target in hand; what the target changes is the value,
    // checked below.
    EXPECT_EQ(unarmed.computeUrgency(0, true, 1.0f), 0.0f);
    EXPECT_EQ(unarmed.getTarget(0), near);
    // Temperature 1, weight 1: the score is 1 / (0.5 x 0.3).
    const float expected = AI::curveLookup(2.0f / 0.15f);
    EXPECT_GT(expected, 0.0f);
    EXPECT_FLOAT_EQ(unarmed.getValue(0), expected);
    EXPECT_EQ(unarmed.getUrgency(0), 0.0f);
    EXPECT_TRUE(unarmed.isReselectable(0)); // a new target

    // A cheap update re-feeds the value while the target's record lives; once it is gone the value drops.
    EXPECT_EQ(unarmed.computeUrgency(0, false, 1.0f), 0.0f);
    EXPECT_FALSE(unarmed.isReselectable(0));
    EXPECT_FLOAT_EQ(unarmed.getValue(0), expected);
    informationManager->removeInformation(near);
    EXPECT_EQ(unarmed.computeUrgency(0, false, 1.0f), 0.0f);
    EXPECT_TRUE(unarmed.isReselectable(0));
    EXPECT_EQ(unarmed.getValue(0), 0.0f);
}

TEST_F(BBFireUnarmedTest, ThePreviousTargetHoldsUntilAChallengerScoresMoreThanAFifthAbove)
{
    struct Case {
        float challengerDistance; // the held target stands 10 away
        bool held;
    };
    // Scores fall as 1 / distance: 10 / 8.4 = 1.19 holds, 10 / 8 = 1.25 takes over.
    for (const Case& c : {Case{8.4f, true}, Case{8.0f, false}}) {
        SCOPED_TRACE(c.challengerDistance);
        // Both cases share the fixture's bot, so the first case's enemies must be forgotten or
        // they would compete in the second.
        bot.getSightMemory().clear();
        TestedUnarmed unarmed(&bot, own);
        const uint32_t held = enemy(10.0f);
        // This update runs while only one enemy is remembered, which makes it the held target.
        // With both present from the start, the nearer would simply win. The switch point lies at
        // 10 / 1.2 = 8.33 away, between the two cases.
        unarmed.computeUrgency(0, true, 1.0f);
        ASSERT_EQ(unarmed.getTarget(0), held);
        const uint32_t challenger = enemy(c.challengerDistance);
        unarmed.computeUrgency(0, true, 1.0f);
        EXPECT_EQ(unarmed.getTarget(0), c.held ? held : challenger);
        EXPECT_EQ(unarmed.isReselectable(0), !c.held);
    }
}

TEST_F(BBFireUnarmedTest, FriendsTheDeadAndEquipmentWithoutPlugInsGiveNothing)
{
    MessageCapture capture;
    TestedUnarmed unarmed(&bot, own);
    const uint32_t friendly = add(Vec3(5, 0, 0), 1, 1 << ai::ITTargetTemperature);
    // The sighting is recorded by hand because enemy() would put the record on side 2 and give it
    // a physical plug-in.
    bot.getSightMemory().recordSighting(friendly, Vec3(), -1, Vec3(5, 0, 0), 0.0f);
    const uint32_t bare = add(Vec3(5, 0, 0), 2, 1 << ai::ITTargetTemperature); // no physical plug-in
    bot.getSightMemory().recordSighting(bare, Vec3(), -1, Vec3(5, 0, 0), 0.0f);
    remember();
    unarmed.computeUrgency(0, true, 1.0f);
    EXPECT_EQ(unarmed.getValue(0), 0.0f);
    EXPECT_EQ(unarmed.getTarget(0), uint32_t(-1));

    const uint32_t plain = add(Vec3(0, 0, 0), 1, 0);
    TestedUnarmed unequipped(&bot, plain);
    // A proper enemy 3 away is in memory, so the value of 0 comes from the equipment's missing
    // plug-ins and not from a lack of targets.
    enemy(3.0f);
    unequipped.computeUrgency(0, true, 1.0f);
    EXPECT_EQ(unequipped.getValue(0), 0.0f);
    EXPECT_TRUE(capture.contains(DTAssert, "Bot equipment missing necessary plugins:  UnitType: -1"));
}

} // namespace
