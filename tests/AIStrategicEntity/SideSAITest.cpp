// A side's strategic AI: its bot records through booking, orders and
// releases, strategy changes, removal mid-order, and its replacement.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "AI/AIMain.h"
#include "AI/AIStrategicObjectManager.h"
#include "AI/AITestSupport.h"
#include "AI/BotManager.h"
#include "AIStrategic/StrategyManager.h"
#include "AIStrategicEntity/AIStrategicArea.h"
#include "AIStrategicEntity/SideSAI.h"
#include "AIUtils/ReportLimiter.h"
#include "Engine/Core/DebugMessage.h"
#include "StrategicTestWorld.h"
#include "support/TestSupport.h"

namespace sideSAITest {
namespace {

using namespace tovi::tw;
using tovi::kov2::Vec2;
using tovi::kov2::Vec3;

// A bot whose death the test decides through the public flag. The waiting flag records what the
// strategic AI told it, so both directions can be checked.
class FakeBot final : public Bot {
public:
    FakeBot(int32_t side, std::string name) : m_side(side), m_name(std::move(name)) {}
    bool isDeactivated() const override { return false; }
    void setViewDistance(float) override {}
    void setPlayerName(const std::string& name) override { m_name = name; }
    int32_t getTeam() const override { return m_side; }
    bool isDead() const override { return dead; }
    std::string getPlayerName() const override { return m_name; }
    void setWaitingForSpawn(bool on) override { waiting = on; }
    bool isWaitingForSpawn() const override { return waiting; }

    bool dead = false;
    bool waiting = false;

private:
    int32_t m_side;
    std::string m_name;
};

// Sets up two areas, two living bots of side 1 standing in the first area, and a strategic AI for
// that side. The bots are known to the bot manager and the world but not yet to the strategic AI,
// so each test picks the moment to add them.
class SideSAITest : public ::testing::Test {
protected:
    SideSAITest()
    {
        AI::registerAIConsoleMethods();
        AI::reset();
        for (const char* line : {"aiSettings.setMaxNBots 4", "aiSettings.setNSides 2",
                                 "aiSettings.setWorldMapSize 512 512"})
            halvo::test::runAI(line);
        m_main = std::make_unique<AIMain>();
        m_main->init();
        // AIMain may already have made the manager of the areas. One is made here only if there is
        // none, and m_ownManager stays empty otherwise.
        if (AIStrategicObjectManager::getInstance() == nullptr)
            m_ownManager = std::make_unique<AIStrategicObjectManager>();
        // Base gets index 0 and reaches from (0, 0) to (100, 100); Mid gets index 1 and reaches
        // from (200, 200) to (300, 300). They do not touch, so a position belongs to one of them
        // at most.
        areas().create("Base", Vec2(0, 0), Vec2(50, 50), 10.0f, "");
        areas().create("Mid", Vec2(200, 200), Vec2(250, 250), 10.0f, "");
        for (int32_t id = 0; id < 2; ++id) {
            auto made = std::make_unique<FakeBot>(1, "Bot" + std::to_string(id));
            // The raw pointer is kept before the bot manager takes the bot over; it may be used as
            // long as m_main lives.
            m_bots[id] = made.get();
            m_main->getBotManager()->createBot(std::move(made));
            // The world keeps its own record under the same number as the bot manager, so both
            // must be filled in the same order. The position is the centre of Base.
            m_world.addSoldier(id, 2.0f);
            m_world.bots[id].position = Vec3(50.0f, 0.0f, 50.0f);
        }
        strategies().createStrategy("Attack");
        strategies().createStrategy("Hold");
        // Held by the fixture and not by m_main, so m_main->getSAI does not know it until a test
        // hands it over with setSAI.
        m_sai = std::make_unique<SideSAI>(1, 512.0f, 512.0f);
    }
    ~SideSAITest() override
    {
        // The strategic AI goes first, while the bots, areas and strategies it refers to still
        // exist. In tests that gave it to m_main this line does nothing, and the next one destroys
        // it, still ahead of the areas.
        m_sai.reset();
        m_main.reset();
        areas().clear();
        m_ownManager.reset();
        strategies().clearAll();
        AI::kill();
    }

    static AIStrategicObjectManager& areas() { return *AIStrategicObjectManager::getInstance(); }
    static StrategyManager& strategies() { return *StrategyManager::getInstance(); }
    // The index has to be 0 or 1, as the result of the cast is used without a check.
    static AIStrategicArea& area(int32_t index) { return *dynamic_cast<AIStrategicArea*>(areas().getArea(index)); }

    // Both bots placed in Base and booked as attackers (no owned area: all attack).
    void bookBoth()
    {
        // The three steps depend on each other: addBot only notes the bot, updateBots makes its
        // record and places it in its area, and distributeResources books the bots that have been
        // placed.
        m_sai->addBot(0);
        m_sai->addBot(1);
        m_sai->updateBots();
        m_sai->distributeResources();
    }

    // The first member, so it is built before the others and destroyed after them.
    halvo::test::StrategicTestWorld m_world;
    std::unique_ptr<AIStrategicObjectManager> m_ownManager;
    std::unique_ptr<AIMain> m_main;
    std::unique_ptr<SideSAI> m_sai;
    FakeBot* m_bots[2] = {};
};

TEST_F(SideSAITest, ABotWithoutRecordAnswersTheDefaults)
{
    // The values -44 and -22 stand for a bot without a record. A bot that has one but no order or
    // no area answers -1 instead, which lets the tests below tell a removed bot from an idle one.
    EXPECT_EQ(m_sai->getOrderedArea(0), -44);
    EXPECT_EQ(m_sai->getOccupiedArea(0), -22);
    EXPECT_EQ(m_sai->getLastOrderedArea(0), -1);
    EXPECT_EQ(m_sai->getActiveStrategy(), nullptr);
    float previous = 1.0f, heat = 1.0f;
    EXPECT_FALSE(m_sai->getStrategyHeat(0, previous, heat));
}

TEST_F(SideSAITest, TwoAddedStrategiesLeaveTheFirstCurrent)
{
    m_sai->addStrategy(strategies().findStrategy("Attack"));
    m_sai->addStrategy(strategies().findStrategy("Hold"));
    // The second strategy goes to the end of the list and does not replace the active one.
    EXPECT_EQ(m_sai->getActiveStrategy(), strategies().findStrategy("Attack"));
    EXPECT_EQ(m_sai->getStrategies().current()->extensionCount, 1);
    EXPECT_EQ(m_sai->getStrategies().current()->startTime, 0.0f);
    EXPECT_EQ(m_sai->listStrategies(), "0 Attack\n1 Hold\n");
}

TEST_F(SideSAITest, BotsAreFreeBookedOrderedAndReleased)
{
    m_sai->addBot(0);
    EXPECT_EQ(m_sai->getOccupiedArea(0), -22) << "records come at the bookkeeping stage";
    m_sai->updateBots();
    // The area comes from the bot's position in the world, (50, 50), which lies in Base.
    EXPECT_EQ(m_sai->getOccupiedArea(0), 0);
    EXPECT_TRUE(m_sai->isFreeBot(0));
    EXPECT_TRUE(area(0).isPresent(0, 1));

    m_sai->distributeResources();
    EXPECT_TRUE(m_sai->isAssignedBot(0));
    // The booking is entered in the area where the bot stands, not in a target, since no target
    // has been chosen yet.
    EXPECT_EQ(area(0).getAvailableAttackers(1).count(0), 1u);
    EXPECT_EQ(m_sai->getOrderedArea(0), -1) << "booked, not ordered";

    // The order moves the bot from one list to another: it leaves the attackers available in Base
    // and joins the units assigned to Mid. Were it left in both, it could be booked twice.
    EXPECT_EQ(m_sai->orderBot(0, 1, 0, true), 0);
    EXPECT_EQ(m_sai->getOrderedArea(0), 1);
    EXPECT_EQ(m_sai->getLastOrderedArea(0), 1);
    EXPECT_TRUE(area(0).getAvailableAttackers(1).empty());
    EXPECT_EQ(area(1).getAssignedUnits(1).count(0), 1u);

    // The result is the number of bots released, so a repeated call finds none and answers 0.
    EXPECT_EQ(m_sai->releaseAreaBots(1), 1);
    EXPECT_EQ(m_sai->releaseAreaBots(1), 0);
    EXPECT_EQ(m_sai->getOrderedArea(0), -1);
    // Release ends the booking as well as the order: the bot is free again, not back among the
    // attackers of Base.
    EXPECT_TRUE(m_sai->isFreeBot(0));
    EXPECT_FALSE(m_sai->isAssignedBot(0));
    EXPECT_TRUE(area(1).getAssignedUnits(1).empty());
}

TEST_F(SideSAITest, AnotherStrategyReleasesEveryBotTheSameOneNone)
{
    m_sai->addStrategy(strategies().findStrategy("Attack"));
    m_sai->addStrategy(strategies().findStrategy("Hold"));
    bookBoth();
    // Bot 0 is now under orders and bot 1 merely booked, so the change of strategy has to undo
    // both states.
    m_sai->orderBot(0, 1, 0, true);
    m_sai->setStrategy(0);
    EXPECT_EQ(m_sai->getOrderedArea(0), 1) << "drawn again: the bots stay";
    EXPECT_TRUE(m_sai->isAssignedBot(1));

    m_sai->setStrategy(1);
    EXPECT_EQ(m_sai->getActiveStrategy(), strategies().findStrategy("Hold"));
    for (int32_t id : {0, 1}) {
        EXPECT_TRUE(m_sai->isFreeBot(id)) << id;
        EXPECT_EQ(m_sai->getOrderedArea(id), -1) << id;
    }
    // Bot 1's booking was kept in area 0 and bot 0's assignment in area 1, so both lists are
    // checked in both areas.
    for (int32_t index : {0, 1}) {
        EXPECT_TRUE(area(index).getAvailableAttackers(1).empty());
        EXPECT_TRUE(area(index).getAssignedUnits(1).empty());
    }
}

TEST_F(SideSAITest, ABotRemovedMidOrderLeavesNoBooking)
{
    bookBoth();
    m_sai->orderBot(0, 1, 0, true);
    // Bot 0 is assigned to Mid but still counts as present in Base, so the removal has to clean up
    // two areas.
    m_sai->removeBot(0);
    // The value for a bot without a record, not the -1 of one without an order: the record itself
    // is gone.
    EXPECT_EQ(m_sai->getOrderedArea(0), -44);
    EXPECT_FALSE(m_sai->isAssignedBot(0));
    EXPECT_FALSE(m_sai->isFreeBot(0));
    EXPECT_TRUE(area(1).getAssignedUnits(1).empty());
    EXPECT_FALSE(area(0).isPresent(0, 1));
    EXPECT_EQ(area(0).getAvailableAttackers(1).count(1), 1u) << "the other bot keeps its booking";

    // A booked bot that dies is out of the plan and queued for its respawn.
    m_sai->takeOutDeadBot(1);
    // Here the record stays and only the place is lost, hence -1 and not -22.
    EXPECT_EQ(m_sai->getOccupiedArea(1), -1);
    EXPECT_TRUE(area(0).getAvailableAttackers(1).empty());
    EXPECT_EQ(m_sai->getRespawnQueueLength(), 1u);
    // The bot object was never marked dead, so placing it succeeds: it returns to Base by its
    // position and leaves the queue.
    m_sai->placeBot(1);
    EXPECT_EQ(m_sai->getOccupiedArea(1), 0);
    EXPECT_EQ(m_sai->getRespawnQueueLength(), 0u) << "dead is alive";
}

TEST_F(SideSAITest, ADeadNewBotWaitsForItsRespawn)
{
    // The flag is set before updateBots, as that is where a new bot is either placed in an area or
    // queued.
    m_bots[0]->dead = true;
    m_sai->addBot(0);
    m_sai->updateBots();
    EXPECT_EQ(m_sai->getRespawnQueueLength(), 1u);
    EXPECT_TRUE(m_bots[0]->waiting);
    EXPECT_EQ(m_sai->getOccupiedArea(0), -1);
    // Placing it while dead is reported once, however often it comes.
    AI::reportLimiter().clearAll();
    // The limiter was emptied just before, as a report already made elsewhere could otherwise keep
    // this one from appearing at all.
    halvo::test::MessageCapture capture;
    m_sai->placeBot(0);
    m_sai->placeBot(0);
    // The second call with the same bot adds no line. The text is the bot's number and its name.
    EXPECT_EQ(capture.texts(tovi::kov2::DTAssert), std::vector<std::string>{"0 Bot0"});
    m_bots[0]->dead = false;
    // The bot has to be alive by now, since placing a dead one is refused; the spawn then puts it
    // in Base and takes it off the queue.
    m_sai->onBotSpawned(0);
    EXPECT_EQ(m_sai->getOccupiedArea(0), 0);
    EXPECT_EQ(m_sai->getRespawnQueueLength(), 0u);
}

TEST_F(SideSAITest, ASideWithoutStrategyWarnsOnce)
{
    halvo::test::MessageCapture capture;
    for (int i = 0; i < 3; ++i)
        m_sai->chooseStrategy();
    int warnings = 0;
    // Other warnings may be captured too, so only those with this phrase are counted.
    for (const std::string& text : capture.texts(tovi::kov2::DTWarning))
        warnings += text.find("has no strategy") != std::string::npos ? 1 : 0;
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(m_sai->getActiveStrategy(), nullptr);
}

TEST_F(SideSAITest, TheCycleRunsThroughItsStagesAndChoosesAStrategy)
{
    m_sai->addStrategy(strategies().findStrategy("Attack"));
    m_sai->addBot(0);
    bool passedStrategy = false;
    // The cycle also begins at StageStart, so the stage alone cannot show that a round is
    // complete; the flag adds that the strategy stage has been passed. The limit of 200 calls
    // turns a stuck cycle into a failure instead of an endless loop.
    for (int call = 0; call < 200 && !(passedStrategy && m_sai->getStage() == SideSAI::StageStart); ++call) {
        m_sai->update(1.0f);
        // The stages are compared by order, so a call that runs through several of them at once is
        // noticed too.
        passedStrategy = passedStrategy || m_sai->getStage() > SideSAI::StageStrategy;
    }
    EXPECT_EQ(m_sai->getStage(), SideSAI::StageStart);
    EXPECT_EQ(m_sai->getOccupiedArea(0), 0);
    EXPECT_TRUE(m_sai->isAssignedBot(0)) << "a side without owned areas books its bots to attack";
    EXPECT_EQ(m_sai->getActiveStrategy(), strategies().findStrategy("Attack"));
}

TEST_F(SideSAITest, TheDebugDrawingFindsTheHotCellsOnceAfterAMapUpdate)
{
    m_sai->addStrategy(strategies().findStrategy("Attack"));
    // Without a renderer the side has no pictures; the hot cells are still kept.
    EXPECT_TRUE(m_sai->getMapRenderers().empty());
    m_sai->debugRender();
    // An untouched entry is 0, while the search writes -1 where it finds no cell. Entry 1
    // therefore shows whether the search has run.
    EXPECT_EQ(m_sai->getHotCells()[1], 0) << "untouched before a map update";
    bool passedMap = false;
    // Stops as soon as the map stage is behind, again with a limit on the calls, so that the next
    // drawing has a fresh map to search.
    for (int call = 0; call < 200 && !passedMap; ++call) {
        m_sai->update(1.0f);
        passedMap = m_sai->getStage() > SideSAI::StageMap;
    }
    m_sai->debugRender();
    // The map has one cell: it is the hottest, the other nine are none.
    EXPECT_EQ(m_sai->getHotCells()[0], 0);
    EXPECT_EQ(m_sai->getHotCells()[1], -1);
    EXPECT_EQ(m_sai->getHotCells()[9], -1);
}

TEST_F(SideSAITest, TheStrategyLinesNameEachSidesStrategyOrItsLack)
{
    m_sai->addStrategy(strategies().findStrategy("Hold"));
    // From here on m_sai is empty and m_main owns the strategic AI; later calls have to go through
    // getSAI.
    m_main->setSAI(1, std::move(m_sai));
    EXPECT_EQ(m_main->strategyLine(1), "Axis: Hold 0 : 0/0");
    // Side 2 has no strategic AI at all here. Two lines further on it has one without a strategy,
    // and the text is the same.
    EXPECT_EQ(m_main->strategyLine(2), "*** No choosen strategy ***");
    m_main->setSAI(2, std::make_unique<SideSAI>(2, 512.0f, 512.0f));
    EXPECT_EQ(m_main->strategyLine(2), "*** No choosen strategy ***");
    m_main->getSAI(2)->addStrategy(strategies().findStrategy("Attack"));
    EXPECT_EQ(m_main->strategyLine(2), "Allies: Attack 0 : 0/0");
}

TEST_F(SideSAITest, ABotsStatisticsBlockShowsTheSidesViewOfIt)
{
    m_sai->addBot(0);
    m_sai->updateBots();
    m_main->setSAI(1, std::move(m_sai));
    // The side's view stands under the plan's place (no plan).
    std::vector<std::string> lines = m_main->botBlockLines(0);
    // The second line from the end is read below; with fewer than two lines the subtraction would
    // run below zero.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.back(), "***NO PLAN***");
    // C is the area occupied and O the area ordered. After them comes F for a free bot, then the
    // booking; once booked to attack, the bot shows a dash and A in those places.
    EXPECT_EQ(lines[lines.size() - 2], "C: 0 O: -1 F -") << "free in Base, never ordered";
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Behaviour: None"), lines.end());
    auto* sai = dynamic_cast<SideSAI*>(m_main->getSAI(1));
    ASSERT_NE(sai, nullptr);
    // The lines are built anew at each call, so the booking shows in the next block without an
    // update.
    sai->distributeResources();
    lines = m_main->botBlockLines(0);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "C: 0 O: -1 - A") << "booked to attack";
    EXPECT_TRUE(m_main->botBlockLines(7).empty()) << "no such bot";
}

TEST_F(SideSAITest, EnemyStrengthsFollowTheKnownUnitsHalfWay)
{
    m_world.objects = {halvo::test::unitOfTeam(2), halvo::test::unitOfTeam(2), halvo::test::unitOfTeam(1)};
    m_sai->updateStrengths();
    // Each call takes the mean of the old value and the units seen now: (0 + 2) / 2 = 1, then (1 +
    // 2) / 2 = 1.5, and with no units left (1.5 + 0) / 2 = 0.75. The count therefore fades and
    // does not drop to zero at once.
    EXPECT_EQ(m_sai->getEnemyUnitCounts()[0], 1.0f) << "two enemies, halved; the own unit counts nothing";
    m_sai->updateStrengths();
    EXPECT_EQ(m_sai->getEnemyUnitCounts()[0], 1.5f);
    m_world.objects.clear();
    m_sai->updateStrengths();
    EXPECT_EQ(m_sai->getEnemyUnitCounts()[0], 0.75f);
    EXPECT_EQ(m_sai->getEnemyUnitCounts()[1], 0.0f);
}

TEST_F(SideSAITest, ASecondCreateSAIMovesTheBotsToTheNewOnes)
{
    // The test adds no bots itself: createSAIs hands over those the bot manager already holds, and
    // updateBots then makes their records.
    m_main->createSAIs();
    auto* first = dynamic_cast<SideSAI*>(m_main->getSAI(1));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(dynamic_cast<SideSAI*>(m_main->getSAI(2)), nullptr);
    first->updateBots();
    first->distributeResources();
    EXPECT_TRUE(first->isAssignedBot(0));

    // The new strategic AIs take the place of the old ones, so first must not be used after this
    // call.
    m_main->createSAIs();
    auto* second = dynamic_cast<SideSAI*>(m_main->getSAI(1));
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(area(0).getAvailableAttackers(1).empty()) << "the old one's bookings are gone";
    second->updateBots();
    EXPECT_EQ(second->getOccupiedArea(0), 0);
    EXPECT_EQ(second->getOccupiedArea(1), 0);
    // The bots come over as mere members of the side: their bookings are not carried along, and
    // they stay free until resources are distributed again.
    EXPECT_TRUE(second->isFreeBot(1));
}

} // namespace
} // namespace sideSAITest
