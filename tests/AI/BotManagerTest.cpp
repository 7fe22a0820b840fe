// The bot manager's frame: how it splits its share between plan steps,
// decisions, path searches and sensing, whom it serves first, and how bots
// move between the living and the dead; on a fake AI clock whose real time
// advances only by what the bots spend.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "AI/BotManager.h"
#include "AIKnowledge/IAIEnvironment.h"
#include "AI/Information.h"
#include "AI/InformationManager.h"
#include "AIPathFinding/AIInterfaces.h"
#include "Engine/Core/DebugMessage.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::tw;
using halvo::test::MessageCapture;

namespace {

// A world tick of 1/30 s; the elapsed time moves only when bots work.
class BotClock final : public IAITimer {
public:
    // AI time stands still at 0. The manager's timing in these tests comes from the frame time and
    // the elapsed time below.
    float getTime() override { return 0.0f; }
    float getFrameTime() override { return step; }
    double getElapsedTime() override { return elapsed; }
    bool restart() override { return true; }
    // Tests that compare times exactly set this to 0.125 or 0.25, which a float holds without
    // rounding.
    float step = 1.0f / 30.0f;
    double elapsed = 0.0;
};

// Stands in for a bot and keeps a record of what the manager asks of it. Public fields set what
// the manager sees, such as dead, equipment and lod; counters and share lists collect the calls.
// The manager owns the bots, so a test holds plain pointers to them.
class FakeBot final : public Bot {
public:
    FakeBot(BotClock& clock, std::string name) : m_clock(clock), m_name(std::move(name)) {}
    bool isDeactivated() const override { return deactivated; }
    int32_t getPlayerId() const override { return playerId; }
    int32_t getTeam() const override { return side; }
    void setDeactivated(bool on) override { deactivated = on; }
    void setPlayerId(int32_t id) override { playerId = id; }
    void setSide(int32_t s) override { side = s; }
    void setViewDistance(float) override {}
    void setPlayerName(const std::string& name) override { m_name = name; }
    std::string getPlayerName() const override { return m_name; }
    uint32_t getCurrentEquipment() const override { return equipment; }
    int32_t getLodLevel() const override { return lod; }
    bool isDead() const override { return dead; }
    bool hasPlayer() const override { return playerPresent; }
    bool isWaitingForSpawn() const override { return waiting; }
    void setWaitingForSpawn(bool on) override { waiting = on; }
    void onEquipmentChanged() override { ++equipmentChanges; }
    void requestDecision() override { ++decisionRequests; }
    void setBotNumber(int32_t n) override { number = n; }
    void resetState() override { ++resets; }
    bool hasPlan() const override { return plan; }
    // Having a plan and the plan being finished are exact opposites here, so a bot with plan set
    // goes on executing it without end.
    bool isPlanFinished() const override { return !plan; }
    void executePlanStep() override
    {
        ++steps;
        // The one place where elapsed time advances. With the default cost of 0 a step takes no
        // time and a frame is not cut short by it.
        m_clock.elapsed += stepCost;
    }
    int32_t makeDecision(double share) override
    {
        // Keeps the share instead of using it up, so the list's size is the number of decisions
        // and its entries are the budgets given.
        decisionShares.push_back(share);
        return 1;
    }
    void sense(double share) override { senseShares.push_back(share); }
    // Counts only the calls that say the bot was skipped in this frame.
    void outputControls(bool skipped) override { skippedOutputs += skipped ? 1 : 0; }

    uint32_t equipment = 0;
    // -1 means that no player is attached; getBotOfPlayerId(-1) finds nobody.
    int32_t playerId = -1;
    int32_t side = 1;
    int32_t number = -1;
    bool deactivated = false;
    int32_t lod = 0;
    bool dead = false;
    bool playerPresent = true;
    bool waiting = false;
    int equipmentChanges = 0;
    int decisionRequests = 0;
    int resets = 0;
    bool plan = false;
    double stepCost = 0.0;
    int steps = 0;
    int skippedOutputs = 0;
    std::vector<double> decisionShares;
    std::vector<double> senseShares;

private:
    // A reference, so the clock has to outlive the bots. The fixture declares it before the
    // manager, and members are destroyed in reverse order.
    BotClock& m_clock;
    std::string m_name;
};

class BotManagerTest : public ::testing::Test {
protected:
    BotManagerTest()
    {
        // An information manager is installed only if there is none yet, and m_ownInformation
        // remembers that it was done here. The record is added to get an equipment handle for the
        // bots, as a living bot with equipment 0 is skipped with a warning.
        if (informationManager == nullptr) {
            m_ownInformation = std::make_unique<InformationManager>();
            informationManager = m_ownInformation.get();
        }
        m_equipment = informationManager->addInformation(&m_record);
    }
    ~BotManagerTest() override
    {
        // The manager and its bots go before the record whose handle they hold. The global pointer
        // is cleared only if the fixture set it, after its last use here and before the owned
        // object is destroyed.
        m_manager.reset();
        informationManager->removeInformation(m_equipment);
        if (m_ownInformation != nullptr)
            informationManager = nullptr;
    }
    // Living bots with a vehicle, brought to life by one frame of no time.
    std::vector<FakeBot*> living(int count)
    {
        // The returned pointers are borrowed: the manager deletes the bots on reset and at the end
        // of the test.
        std::vector<FakeBot*> bots;
        for (int i = 0; i < count; ++i) {
            auto bot = std::make_unique<FakeBot>(m_clock, "Bot" + std::to_string(i));
            bot->equipment = m_equipment;
            bots.push_back(bot.get());
            m_manager->createBot(std::move(bot));
        }
        // A share of 0 moves the bots among the living without running a plan step. The frame
        // still counts one clock tick towards their decision times and one skipped output a bot,
        // which some tests have to allow for.
        m_manager->update(0.0);
        return bots;
    }
    void frames(int count, double share)
    {
        for (int i = 0; i < count; ++i)
            m_manager->update(share);
    }

    // Declared first so that it is destroyed last, after the manager and the bots that refer to
    // it.
    BotClock m_clock;
    std::unique_ptr<InformationManager> m_ownInformation;
    // Built with a null object, which is why damage given to these bots arrives with a null
    // target.
    InformationReal m_record{nullptr, 0, 1.0f, 0.0f, 0.0f};
    uint32_t m_equipment = 0;
    std::unique_ptr<BotManager> m_manager = std::make_unique<BotManager>();
};

} // namespace

TEST_F(BotManagerTest, TheShareSplitsIntoDecisionsAndSensingByTheQuotients)
{
    FakeBot* bot = living(1)[0];
    // The bot manager's share of a 1/30 s tick with the strategic AI on.
    const double share = (1.0 / 30.0) * 0.2 * 0.875 * 0.95;
    // With 1/30 s a tick, 11 ticks come to about 0.37 s. One decision falls due after 0.3 s and
    // starts the count again, so there is exactly one.
    frames(10, share);  // 11 ticks in all: past 0.3 s since the bot came
    ASSERT_EQ(bot->decisionShares.size(), 1u);
    // The share is about 0.00554 s, so the decision is given about 0.00066 s of it.
    EXPECT_NEAR(bot->decisionShares[0], share * 0.12, 1e-12);
    ASSERT_FALSE(bot->senseShares.empty());
    EXPECT_NEAR(bot->senseShares[0], share * 0.216 * 0.5, 1e-12) << "sensing takes half the sensed share";
    EXPECT_EQ(bot->steps, 10) << "not in the frame of no time that brought it to life";
}

TEST_F(BotManagerTest, BotsAreNumberedByTheirRosterIndex)
{
    // Behaviours keep a bot's urgencies under its number.
    const std::vector<FakeBot*> bots = living(3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(bots[size_t(i)]->number, i);
}

TEST_F(BotManagerTest, TenFullBotsGetAtMostFourDecisionsAndTwoSensingsAFrame)
{
    // Set before the bots come, so that the frame that brings them to life already counts 0.125 s.
    // The next frames then end at 0.25, 0.375 and 0.5 s.
    m_clock.step = 0.125f;
    std::vector<FakeBot*> bots = living(10);
    frames(1, 1.0);
    auto decisions = [&] {
        size_t n = 0;
        for (FakeBot* bot : bots)
            n += bot->decisionShares.size();
        return n;
    };
    auto sensings = [&] {
        size_t n = 0;
        for (FakeBot* bot : bots)
            n += bot->senseShares.size();
        return n;
    };
    // Sensing has already run in the frame before, so only the difference shows what the next
    // frame does.
    const size_t sensedBefore = sensings();
    EXPECT_EQ(decisions(), 0u) << "nobody is due at 0.25 s";
    frames(1, 1.0);
    // At 0.375 s all ten bots are due, yet four is the most a frame serves. In the next frame the
    // four just served have waited only 0.125 s and are not due, so the next four come from the
    // six still waiting and make eight.
    EXPECT_EQ(decisions(), 4u);
    EXPECT_EQ(sensings() - sensedBefore, 2u);
    frames(1, 1.0);
    EXPECT_EQ(decisions(), 8u) << "the waiting bots came first";
}

// The pass senses two bots a frame whatever their level; a bot's turn comes
// by its priority, which grows by its level's priority (3 Full, 1 Light).
TEST_F(BotManagerTest, LightBotsAreSensedLessThanHalfAsOftenAsFullOnesInTheSameTwoSensingsAFrame)
{
    std::vector<FakeBot*> bots = living(8);
    // The first four bots stay at level 0 and the last four go to level 2, the groups the count
    // below tells apart by index.
    for (size_t i = 4; i < bots.size(); ++i)
        bots[i]->lod = 2;
    // Drops anything recorded while the bots came to life, so that the total is exactly 240 frames
    // times 2 sensings, 480.
    for (FakeBot* bot : bots)
        bot->senseShares.clear();
    frames(240, 1.0);
    size_t full = 0, light = 0;
    for (size_t i = 0; i < bots.size(); ++i)
        (i < 4 ? full : light) += bots[i]->senseShares.size();
    EXPECT_EQ(full + light, 480u);
    // The total is fixed, so this says that the light bots get less than a third of the 480
    // sensings.
    EXPECT_GT(full, 2 * light) << full << " against " << light;
    EXPECT_GT(light, 0u) << "every bot has its turn";
}

TEST_F(BotManagerTest, ADecisionTimeEqualToTheThresholdIsNotQueuedOneAboveIs)
{
    FakeBot* bot = living(1)[0];
    // Changed after the bot came to life, whose frame counted 1/30 s. The odd remainder does no
    // harm, because the decision forced below starts the time from 0.
    m_clock.step = 0.25f;
    // A bot without a plan and one with a plan have separate thresholds, so the border is tried
    // for both.
    for (bool plan : {false, true}) {
        SCOPED_TRACE(plan);
        bot->plan = plan;
        // A decision now: the time since it starts from 0.
        m_manager->tuning().unplannedThreshold = {0.0, 0.0, 0.0};
        // With a threshold of 0 the next frame's 0.25 s is enough to be due. The decision made
        // there is the fixed starting point for the count that follows.
        m_manager->tuning().plannedThreshold = {0.0, 0.0, 0.0};
        frames(1, 1.0);
        m_manager->tuning().unplannedThreshold = {0.5, 0.5, 0.5};
        m_manager->tuning().plannedThreshold = {0.5, 0.5, 0.5};
        // Removes the forced decision, so that the list shows only what the 0.5 s threshold lets
        // through.
        bot->decisionShares.clear();
        // 0.25 is exact in binary, so two frames make exactly 0.5 and the test really meets the
        // threshold. The comparison has to be strictly greater.
        frames(2, 1.0);  // exactly 0.5
        EXPECT_TRUE(bot->decisionShares.empty());
        frames(1, 1.0);  // 0.75
        EXPECT_EQ(bot->decisionShares.size(), 1u);
    }
}

TEST_F(BotManagerTest, AShareOfZeroStepsNoBotButQueuesAll)
{
    std::vector<FakeBot*> bots = living(3);
    for (FakeBot* bot : bots)
        bot->steps = 0;
    frames(1, 0.0);
    for (FakeBot* bot : bots) {
        EXPECT_EQ(bot->steps, 0);
        // One skipped output comes from the frame in living and one from the frame above, both
        // with a share of 0.
        EXPECT_EQ(bot->skippedOutputs, 2) << "its controls are released";
        EXPECT_TRUE(bot->decisionShares.empty());
        EXPECT_TRUE(bot->senseShares.empty());
    }
    // Bots are counted by level even in a frame that serves none of them.
    EXPECT_EQ(m_manager->getLodCount()[0], 3u);
}

TEST_F(BotManagerTest, APlanStepThatOverrunsLeavesTheRestForNextFrameFirst)
{
    std::vector<FakeBot*> bots = living(3);
    for (FakeBot* bot : bots) {
        bot->steps = 0;
        // Each step now moves the clock by 1 ms, so the manager can notice between two steps that
        // its budget is used up. A step under way is not cut off.
        bot->stepCost = 0.001;
    }
    // 0.4 of 0.0025 s: the first step overruns it.
    frames(1, 0.0025);
    // The sum shows that one bot was stepped and two were put off to the next frame, where bot 1
    // has to get its step.
    EXPECT_EQ(bots[0]->steps + bots[1]->steps + bots[2]->steps, 1);
    frames(1, 0.0025);
    EXPECT_EQ(bots[1]->steps, 1) << "the bot passed over comes first";
}

TEST_F(BotManagerTest, BotsDieAndLiveAgainWithTheirDebugLines)
{
    MessageCapture capture;
    auto made = std::make_unique<FakeBot>(m_clock, "Alpha");
    FakeBot* alpha = made.get();
    // Set before the bot is handed over, so it joins the roster as dead and two frames must not
    // bring it to life.
    alpha->dead = true;
    alpha->equipment = m_equipment;
    EXPECT_EQ(m_manager->createBot(std::move(made)), 0);
    frames(2, 1.0);
    EXPECT_EQ(m_manager->getAliveCount(), 0u) << "a bot lives only after its soldier spawned";
    // Clearing the flag is not enough by itself: the counts and debug lines change in the
    // manager's next frame, when it looks at isDead again.
    alpha->dead = false;
    frames(1, 1.0);
    EXPECT_EQ(m_manager->getAliveCount(), 1u);
    EXPECT_TRUE(capture.contains(DTDebug, "Bot 0 alive 'Alpha'"));
    alpha->dead = true;
    frames(1, 1.0);
    EXPECT_EQ(m_manager->getAliveCount(), 0u);
    EXPECT_TRUE(capture.contains(DTDebug, "Bot 0 dead 'Alpha'"));
    // State 2 marks a bot kept among the dead; a living bot's record has 0.
    EXPECT_EQ(m_manager->getRecord(0)->state, 2);
}

TEST_F(BotManagerTest, ABotWithoutEquipmentIsReportedOnceAComing)
{
    MessageCapture capture;
    FakeBot* bot = living(1)[0];
    auto warnings = [&] { return capture.texts(DTWarning).size(); };
    bot->equipment = 0;
    // Five frames without equipment give a single warning, so the log is not filled once a frame.
    frames(5, 1.0);
    ASSERT_EQ(warnings(), 1u);
    EXPECT_EQ(capture.texts(DTWarning)[0], "Bot is alive and has no equipment 'Bot0, skipping update. (1 time)");
    // One frame with equipment ends the spell. Losing it again counts as a second one, which is
    // warned about again and raises the number in the text to 2.
    bot->equipment = m_equipment;
    frames(1, 1.0);
    bot->equipment = 0;
    frames(3, 1.0);
    ASSERT_EQ(warnings(), 2u);
    EXPECT_EQ(capture.texts(DTWarning)[1], "Bot is alive and has no equipment 'Bot0, skipping update. (2 times)");
}

TEST_F(BotManagerTest, IndexesOutsideTheRosterAreReportedAndChangeNothing)
{
    // With two bots the legal indexes are 0 and 1, so 2 is the first one outside.
    living(2);
    MessageCapture capture;
    m_manager->addDamage(10.0f, 2, 0);
    m_manager->addDamage(10.0f, 0, 7);
    EXPECT_EQ(m_manager->getRecord(5), nullptr);
    EXPECT_EQ(m_manager->getBot(2), nullptr);
    EXPECT_EQ(m_manager->getBotOrNull(2), nullptr);
    EXPECT_EQ(m_manager->getDecisionResultTotal(2), 0);
    m_manager->resetBotStatistics(2);
    EXPECT_EQ(m_manager->getSensingCount(2), 0);
    EXPECT_EQ(m_manager->getPathfindingTime(3), 0.0);
    // Nine calls above pass an index outside the roster but eight messages are expected, so not
    // each of them reports. A change to which calls report has to keep this count in mind.
    EXPECT_EQ(capture.texts(DTAssert).size(), 8u);
    // Bot 0 was a legal target of the second addDamage, but its attacker 7 was not. Both indexes
    // must be legal before any damage is noted.
    EXPECT_EQ(m_manager->getRecord(0)->pendingDamage, 0.0f);
}

namespace {

namespace kov2 = tovi::kov2;
using kov2::Vec2;
using kov2::Vec3;

// Records what the bot manager asks the game to deal.
class DamageRecorder final : public IAIEnvironment {
public:
    void giveDamage(kov2::world::IObject* target, Bot* attacker, float amount) override
    {
        // Only noted, not applied: the target and attacker are kept as pointers for comparison and
        // no health changes.
        calls.push_back({target, attacker, amount});
    }
    struct Call {
        kov2::world::IObject* target;
        Bot* attacker;
        float amount;
    };
    std::vector<Call> calls;

    // From here on the interface is filled with neutral answers: no units found, line of sight
    // open, flat ground at height 0. The damage tests use none of them.
    void findFriendlyUnitsNear(std::vector<uint32_t>&, const Vec3&, AIObject*) override {}
    void findUnitsNear(std::vector<uint32_t>&, const Vec3&, float, int32_t, const Information*) override {}
    void findAroundObject(std::vector<uint32_t>&, AIObject*) override {}
    void findEnemyUnitsNear(std::vector<uint32_t>&, AIObject*, float) override {}
    void updateEnvironment() override {}
    void findInRadius(std::vector<uint32_t>&, const Vec3&, float, int32_t, bool, const AIInformationFilter*) override {}
    void findInRadiusOfObject(std::vector<uint32_t>&, float, AIObject*, int32_t, bool,
                              const AIInformationFilter*) override
    {
    }
    bool isLineBlocked(const Vec3&, const Vec3&, const std::vector<kov2::world::IObject*>&, bool, float, bool) override
    {
        return false;
    }
    int32_t countControlPointsOfTeam(int32_t) override { return 0; }
    void getControlPoint(int32_t, Vec3&, float&) override {}
    float getTerrainHeight(float, float) override { return 0.0f; }
    float getHeightAboveTerrain(const Vec3&) override { return 0.0f; }
    int32_t getTerrainMaterial(float, float) override { return 0; }
    void getTerrainNormal(float, float, Vec3&) override {}
    float getTerrainHeightAndNormal(float, float, Vec3&) override { return 0.0f; }
    float getTerrainSlope(float, float) override { return 0.0f; }
    float getWaterLevel(float, float) override { return 0.0f; }
    std::vector<int32_t> getSpawnGroupsOfTeam(int32_t) override { return {}; }
    Vec3 getSpawnGroupPosition(int32_t) override { return Vec3(); }
    int32_t getControlPointTeam(int32_t) override { return 0; }
    int32_t findControlPointInBox(const Vec2&, const Vec2&) override { return -1; }
    AIInformationGrid* getInformationGrid(int32_t, bool) override { return nullptr; }
    float getGravity() override { return -9.81f; }
    void findInBox(std::vector<uint32_t>&, const Vec2&, const Vec2&, int32_t, bool, const AIInformationFilter*) override
    {
    }
    void findObjectsA(std::vector<uint32_t>&, int32_t, int32_t) override {}
    void findObjectsB(std::vector<uint32_t>&, int32_t, int32_t) override {}
    void findObjectsC(std::vector<uint32_t>&, int32_t) override {}
    void findObjectsD(std::vector<uint32_t>&, int32_t) override {}
    void findObjectsE(std::vector<uint32_t>&, int32_t, int32_t) override {}
    void getSecondaryHandles(std::vector<uint32_t>&, AIObject*) override {}
    void findInFrustum(std::vector<uint32_t>&, const AIFrustum&, int32_t, bool, float) override {}
    int32_t getTeamTickets(int32_t) override { return 0; }
    bool isSpawnGroupUsable(int32_t, int32_t) override { return false; }
};

} // namespace

TEST_F(BotManagerTest, DamageBetweenBotsReachesTheGameOnceInTheNextFrameAndNotForADeadTarget)
{
    std::vector<FakeBot*> bots = living(3);
    // Nothing hands the recorder to the manager explicitly. Having it exist before the frame runs
    // is enough for the calls to reach it.
    DamageRecorder environment;
    // The arguments are amount, target and attacker. Bot 0 collects 4 from bot 2 and 6 from bot 1,
    // which are merged into one amount of 10 credited to bot 1, the last to add. The 5 on bot 1
    // are a separate entry.
    m_manager->addDamage(4.0f, 0, 2);
    m_manager->addDamage(6.0f, 0, 1);
    m_manager->addDamage(5.0f, 1, 0);
    // Marked dead after the damage was noted, so the check for a dead target has to happen when
    // the damage is dealt. Being dead does not stop bot 1 from being named as the attacker of bot
    // 0.
    bots[1]->dead = true;
    EXPECT_TRUE(environment.calls.empty()) << "applied with the next frame";
    frames(1, 1.0);
    ASSERT_EQ(environment.calls.size(), 1u) << "the dead target's damage is dropped";
    EXPECT_EQ(environment.calls[0].attacker, bots[1]) << "the last bot that added to it";
    EXPECT_EQ(environment.calls[0].amount, 10.0f);
    // The pending amount is cleared when it is dealt, so a second frame adds no call.
    frames(1, 1.0);
    EXPECT_EQ(environment.calls.size(), 1u) << "given once";
}

TEST_F(BotManagerTest, ABotWhosePlayerIsGoneStopsPlayingAndIsNeverSteppedAgain)
{
    std::vector<FakeBot*> bots = living(3);
    frames(1, 1.0);
    const int stepsBefore = bots[0]->steps;
    // Kicked while alive: the player is gone and its soldier with it.
    bots[0]->playerPresent = false;
    bots[0]->dead = true;
    // Gone while dead, waiting to live again.
    bots[2]->dead = true;
    frames(1, 1.0);
    bots[2]->playerPresent = false;
    frames(3, 1.0);
    EXPECT_EQ(bots[0]->steps, stepsBefore);
    EXPECT_TRUE(bots[0]->deactivated);
    EXPECT_TRUE(bots[2]->deactivated);
    EXPECT_FALSE(bots[1]->deactivated);
    EXPECT_EQ(m_manager->getNumberOfDeactivatedBots(), 2u);
    EXPECT_EQ(m_manager->getAliveCount(), 1u);
    // Four frames have run since the player left, so one reset shows that it is tied to the bot's
    // leaving and not to a frame.
    EXPECT_EQ(bots[0]->resets, 1) << "its state is dropped once";
    // The next player that needs a bot gets one of them.
    EXPECT_TRUE(m_manager->reactivateBot(12, 1));
}

TEST_F(BotManagerTest, ThePlayerTableGrowsWithEmptyEntriesForALargeId)
{
    auto bot = std::make_unique<FakeBot>(m_clock, "Far");
    bot->playerId = 300;
    // Taken before the move leaves the unique_ptr empty.
    FakeBot* far = bot.get();
    EXPECT_EQ(m_manager->createBot(std::move(bot)), 0);
    EXPECT_EQ(m_manager->getLastAddedBot(), far);
    const std::vector<int32_t>& table = m_manager->getPlayerToBot();
    // Id 300 needs 301 entries. The entry holds the bot's roster index, 0, and the ones opened up
    // below it must read -1, because 0 would wrongly point at the first bot.
    ASSERT_EQ(table.size(), 301u);
    EXPECT_EQ(table[300], 0);
    for (size_t id = 0; id < 300; ++id)
        ASSERT_EQ(table[id], -1) << id;
    EXPECT_EQ(m_manager->getBotOfPlayerId(300), far);
    EXPECT_EQ(m_manager->getBotOfPlayerId(299), nullptr);
    EXPECT_EQ(m_manager->getBotOfPlayerId(-1), nullptr);
}

TEST_F(BotManagerTest, ALivingBotStaysADeadOneIsDeactivatedAndReusedByTheNextPlayer)
{
    // These two bots are there to be deleted by the reset. The new ones below take the same ids,
    // which shows that the old entries are gone from the player table.
    std::vector<FakeBot*> bots = living(2);
    bots[0]->playerId = 255;
    bots[1]->playerId = 254;
    m_manager->reset();
    // The pointers refer to deleted bots after the reset and must not be used again.
    bots.clear();
    for (int32_t id : {255, 254}) {
        auto bot = std::make_unique<FakeBot>(m_clock, "P" + std::to_string(id));
        bot->playerId = id;
        // Player 255 plays for side 1 and player 254 for side 2, which the search by side at the
        // end depends on.
        bot->side = id == 255 ? 1 : 2;
        bot->equipment = m_equipment;
        bots.push_back(bot.get());
        m_manager->createBot(std::move(bot));
    }
    frames(1, 0.0);
    ASSERT_EQ(m_manager->getAliveCount(), 2u);
    EXPECT_EQ(m_manager->deactivateBotOfPlayer(255), -1) << "a living bot cannot be removed";
    EXPECT_EQ(m_manager->getNumberOfActiveBots(), 2u);

    // No frame runs between this and the next call, so the manager still lists the bot as living.
    // Removal therefore has to ask the bot itself whether it is dead.
    bots[0]->dead = true;
    EXPECT_EQ(m_manager->deactivateBotOfPlayer(255), 0) << "dead, not yet moved by a frame";
    EXPECT_TRUE(bots[0]->deactivated);
    EXPECT_EQ(m_manager->getBotOfPlayerId(255), nullptr);
    EXPECT_EQ(m_manager->getNumberOfDeactivatedBots(), 1u);
    EXPECT_EQ(m_manager->getNumberOfActiveBots(), 1u);

    // The next player that needs a bot gets the deactivated one.
    ASSERT_TRUE(m_manager->reactivateBot(253, 2));
    // The reused bot takes on the new player's id and side: the former player 255 of side 1 now
    // answers for 253 on side 2. It was the only one waiting, so the next request fails.
    EXPECT_FALSE(bots[0]->deactivated);
    EXPECT_EQ(bots[0]->playerId, 253);
    EXPECT_EQ(bots[0]->side, 2);
    EXPECT_EQ(m_manager->getBotOfPlayerId(253), bots[0]);
    EXPECT_FALSE(m_manager->reactivateBot(252, 1)) << "none waits";
    // It lives again only once its soldier does.
    frames(1, 0.0);
    EXPECT_EQ(m_manager->getAliveCount(), 1u);
    // The bot was still dead when it was reused, which is why the frame before left the living at
    // one.
    bots[0]->dead = false;
    frames(1, 0.0);
    EXPECT_EQ(m_manager->getAliveCount(), 2u);

    bots[1]->dead = true;
    frames(1, 0.0);
    // Both bots are on side 2 by now, so side 1 has no dead bot and the result is -1. On side 2
    // bot 0 is alive, so the dead bot 1 is chosen and its roster index is returned.
    EXPECT_EQ(m_manager->deactivateDeadBotOfSide(1), -1);
    EXPECT_EQ(m_manager->deactivateDeadBotOfSide(2), 1);
    EXPECT_EQ(m_manager->getBotOfPlayerId(254), nullptr);
}

TEST_F(BotManagerTest, TheTuningQuotientsAreSharesOfTheirTotals)
{
    MessageCapture capture;
    // The arguments are weights for decisions, path finding and sensing, in that order. Their
    // total is 4, so they become 1/4, 1/4 and 2/4.
    m_manager->setSystemQuotient(1, 1, 2);
    EXPECT_DOUBLE_EQ(m_manager->tuning().decisionQuotient, 0.25);
    EXPECT_DOUBLE_EQ(m_manager->tuning().pathfindingQuotient, 0.25);
    EXPECT_DOUBLE_EQ(m_manager->getSystemSensingQuotient(), 0.5);
    // A total of 0 would mean a division by zero. The call is refused with a warning and the
    // quotients set before stay in force, here still 0.25.
    m_manager->setSystemQuotient(0, 0, 0);
    m_manager->setSensingQuotient(0, 0);
    EXPECT_DOUBLE_EQ(m_manager->tuning().decisionQuotient, 0.25);
    m_manager->setSensingQuotient(3, 1);
    EXPECT_DOUBLE_EQ(m_manager->tuning().sensingQuotient, 0.75);
    EXPECT_DOUBLE_EQ(m_manager->tuning().memoryQuotient, 0.25);
    EXPECT_EQ(capture.texts(DTWarning), (std::vector<std::string>{"Total quotient cant be zero", "Total quotient cant be zero"}));
    // A reset also puts the tuning back to its defaults, so tuning has to be set again after it.
    m_manager->reset();
    EXPECT_DOUBLE_EQ(m_manager->tuning().decisionQuotient, 0.2);
    EXPECT_DOUBLE_EQ(m_manager->getSystemSensingQuotient(), 0.4);
}

TEST_F(BotManagerTest, AHugePriorityGrowthStopsAtTheLargestPriority)
{
    living(1);
    // The growth added in a single frame already is the largest int32_t. Over three frames a plain
    // sum would overflow, which is undefined for signed integers, so the addition has to stop at
    // the limit.
    m_manager->tuning().lodPriority = {INT32_MAX, INT32_MAX, INT32_MAX};
    // Far more than the frames' time, so no decision falls due while the priority grows.
    m_manager->tuning().unplannedThreshold = {100.0, 100.0, 100.0};
    frames(3, 1.0);
    EXPECT_EQ(m_manager->getRecord(0)->priority, INT32_MAX);
}

TEST_F(BotManagerTest, AResetKeepsNoIndexOfABotItDeleted)
{
    std::vector<FakeBot*> bots = living(2);
    bots[0]->playerId = 300;
    bots[0]->dead = true;
    frames(1, 0.0);
    // The bot's index is now in the list of deactivated bots. If the reset left it there,
    // reactivateBot below would reach for a bot that no longer exists.
    ASSERT_EQ(m_manager->deactivateDeadBotOfSide(1), 0);
    ASSERT_EQ(m_manager->getNumberOfDeactivatedBots(), 1u);
    m_manager->reset();
    bots.clear();
    EXPECT_EQ(m_manager->getBotCount(), 0u);
    EXPECT_EQ(m_manager->getNumberOfDeactivatedBots(), 0u);
    EXPECT_FALSE(m_manager->reactivateBot(7, 1)) << "no deactivated bot survives its record";
    // The table returns to 256 entries, each of them -1.
    EXPECT_EQ(m_manager->getPlayerToBot(), std::vector<int32_t>(256, -1));
    // Run with an empty roster to show that no frame pass works on an index from before the reset.
    frames(2, 1.0);
}

TEST_F(BotManagerTest, ABotKilledWaitsForItsSpawnAndIgnoresVehicleChangesMeanwhile)
{
    auto made = std::make_unique<FakeBot>(m_clock, "Alpha");
    made->playerId = 40;
    FakeBot* bot = made.get();
    m_manager->createBot(std::move(made));
    // For a bot that is not waiting, a change of vehicle does two things: the bot takes it up and
    // is asked for a new decision.
    m_manager->onEquipmentChanged(40, nullptr);
    EXPECT_EQ(bot->equipmentChanges, 1);
    EXPECT_EQ(bot->decisionRequests, 1);
    m_manager->onBotKilled(40);
    EXPECT_TRUE(bot->waiting);
    m_manager->onEquipmentChanged(40, nullptr);
    // No bot belongs to player 41, so this must leave bot 40 waiting.
    m_manager->onBotSpawned(41);
    EXPECT_EQ(bot->equipmentChanges, 1) << "waits for its spawn";
    // Ends the wait and passes on the vehicle change held back meanwhile. Repeating the call
    // changes nothing, as the bot no longer waits.
    m_manager->onBotSpawned(40);
    EXPECT_FALSE(bot->waiting);
    EXPECT_EQ(bot->equipmentChanges, 2) << "takes up the vehicle it spawned in";
    m_manager->onBotSpawned(40);
    EXPECT_EQ(bot->equipmentChanges, 2) << "only a waiting bot";
    // Neither -1 nor 300 belongs to a bot, and 300 lies beyond the table's 256 entries. The calls
    // have no result to check and just have to return.
    m_manager->onBotKilled(-1);
    m_manager->onEquipmentChanged(300, nullptr);
}

TEST_F(BotManagerTest, ABotKilledAndSpawnedAgainBetweenTwoFramesStartsItsNewLifeAfresh)
{
    MessageCapture capture;
    auto made = std::make_unique<FakeBot>(m_clock, "Bot0");
    made->playerId = 40;
    made->equipment = m_equipment;
    FakeBot* bot = made.get();
    m_manager->createBot(std::move(made));
    frames(1, 1.0);
    ASSERT_EQ(m_manager->getAliveCount(), 1u);
    // With a spawn delay of 0 the game kills and spawns the bot again before
    // the manager's next frame: it never sees the bot dead.
    m_manager->onBotKilled(40);
    // The bot's dead flag stays false all through this, so the next frame cannot learn of the
    // death from isDead. The kill call has to leave a mark that the frame acts on, burying the bot
    // and bringing it back in one pass.
    m_manager->onBotSpawned(40);
    frames(1, 1.0);
    EXPECT_EQ(bot->resets, 1) << "the old life's plan, paths and memories are dropped";
    EXPECT_TRUE(capture.contains(DTDebug, "Bot 0 dead 'Bot0'"));
    EXPECT_TRUE(capture.contains(DTDebug, "Bot 0 alive 'Bot0'"));
    EXPECT_EQ(m_manager->getAliveCount(), 1u);
    EXPECT_EQ(m_manager->getRecord(0)->state, 0);
    // Further frames must not find the mark again, or the new life would be reset once more.
    frames(2, 1.0);
    EXPECT_EQ(bot->resets, 1) << "once a death";
    // A death the game reports for a bot already among the dead buries it once.
    bot->dead = true;
    frames(1, 1.0);
    // The frame before has already buried the bot and reset it for the second time. The late
    // report must not cause a third reset when the bot comes back.
    m_manager->onBotKilled(40);
    bot->dead = false;
    frames(2, 1.0);
    EXPECT_EQ(bot->resets, 2);
    EXPECT_EQ(m_manager->getAliveCount(), 1u);
}

TEST_F(BotManagerTest, ABotForAPlayerIdAnotherBotStillHoldsTakesItOver)
{
    // The game destroyed the first bot's player and gave its id to a new
    // player within one frame: the old bot must not drive the new player.
    std::vector<FakeBot*> first;
    // The first bot holds player 255 and the second holds 254. Both are brought to life, as the
    // takeover must also work on a living bot, which deactivateBotOfPlayer would refuse to remove.
    for (int32_t id : {255, 254}) {
        auto bot = std::make_unique<FakeBot>(m_clock, "Old" + std::to_string(id));
        bot->playerId = id;
        bot->equipment = m_equipment;
        first.push_back(bot.get());
        m_manager->createBot(std::move(bot));
    }
    frames(1, 1.0);
    // Taken from the second bot, which is released further down; no frame runs in between.
    const int stepsBefore = first[1]->steps;
    auto made = std::make_unique<FakeBot>(m_clock, "New");
    made->playerId = 255;
    made->equipment = m_equipment;
    FakeBot* newcomer = made.get();
    // The newcomer gets a roster index of its own, 2. The old holder keeps its place but is
    // deactivated, and the table entry for 255 moves to the newcomer.
    EXPECT_EQ(m_manager->createBot(std::move(made)), 2);
    EXPECT_TRUE(first[0]->deactivated);
    EXPECT_EQ(m_manager->getBotOfPlayerId(255), newcomer);
    // Reused for the next player whose id is still held: the holder goes first.
    ASSERT_TRUE(m_manager->reactivateBot(254, 2));
    // The holder of 254 is released and the first bot, freed a moment ago, takes its place. They
    // trade roles, which leaves one deactivated bot at the end.
    EXPECT_TRUE(first[1]->deactivated);
    EXPECT_FALSE(first[0]->deactivated);
    EXPECT_EQ(m_manager->getBotOfPlayerId(254), first[0]);
    frames(2, 1.0);
    EXPECT_EQ(first[1]->steps, stepsBefore) << "the released bot is never stepped again";
    EXPECT_EQ(m_manager->getNumberOfDeactivatedBots(), 1u);
}

TEST_F(BotManagerTest, DamageBetweenBotsGoesToTheEnvironmentOnce)
{
    std::vector<FakeBot*> bots = living(2);
    DamageRecorder environment;
    m_manager->addDamage(10.0f, 0, 1);
    m_manager->addDamage(5.0f, 0, 1);
    // The share is 0, yet the damage is dealt: it does not depend on the time the bots are given.
    // 10 and 5 arrive as a single call of 15.
    frames(1, 0.0);
    ASSERT_EQ(environment.calls.size(), 1u);
    EXPECT_EQ(environment.calls[0].attacker, bots[1]);
    EXPECT_EQ(environment.calls[0].amount, 15.0f);
    EXPECT_EQ(environment.calls[0].target, nullptr); // the record has no AI object
    frames(1, 0.0);
    EXPECT_EQ(environment.calls.size(), 1u);
}
