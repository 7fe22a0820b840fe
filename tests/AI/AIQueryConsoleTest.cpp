// The AI object's bot and strategy queries and its placement rows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AI/AIConsole.h"
#include "AI/BotMain.h"
#include "AI/BotPlacementManager.h"
#include "AITestSupport.h"
#include "Engine/Core/DebugMessage.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::tw;
using namespace halvo::test;

namespace {

// Bots without players: they answer by the name and side they were made with.
class QueryBots final : public IBotManager {
public:
    // Both bots have player id -1 and get their position in the vector as bot number, so the index
    // used in a query and the bot's own number agree.
    QueryBots()
    {
        bots.push_back(std::make_unique<BotMain>(-1, 1, "KTAssault", "Alpha"));
        bots.push_back(std::make_unique<BotMain>(-1, 2, "KTMedic", "Bravo"));
        for (size_t i = 0; i < bots.size(); ++i)
            bots[i]->setBotNumber(int32_t(i));
    }
    uint32_t getBotCount() override { return uint32_t(bots.size()); }
    uint32_t getNumberOfActiveBots() override { return getBotCount(); }
    uint32_t getNumberOfDeactivatedBots() override { return 0; }
    Bot* getBotOfObject(IAIObject*) override { return nullptr; }
    // Does not check the index, so it must be below the bot count; getBotOrNull is the variant for
    // an index that may be too high.
    Bot* getBot(uint32_t index) override { return bots[index].get(); }
    Bot* getBotOrNull(uint32_t index) override { return index < bots.size() ? bots[index].get() : nullptr; }
    Bot* getBotOfPlayerId(int32_t) override { return nullptr; }
    Bot* findBotByName(const std::string&) override { return nullptr; }
    Bot* getLastAddedBot() override { return nullptr; }
    void onEquipmentChanged(int32_t, IAIObject*) override {}
    void onBotKilled(int32_t) override {}
    void onBotSpawned(int32_t) override {}
    void addDamage(float, uint32_t, uint32_t) override {}
    world::IObject* getVehicleWantedBy(world::IPlayer*) override { return nullptr; }
    void onPlayerUsedBotVehicle(world::IPlayer*, world::IPlayer*) override {}
    bool reset() override { return true; }
    void setShowBotSense(bool) override {}
    bool getShowBotSense() override { return false; }

    std::vector<std::unique_ptr<BotMain>> bots;
};

// The program makes the query container and the placement manager at start-up.
class AIQueryConsoleTest : public AIConsoleTestBase {
protected:
    AIQueryConsoleTest()
    {
        // Built when the first test of this fixture is constructed and kept until the program
        // ends, so all its tests share one container.
        static SmartFunctionContainer s_queries;
        // A manager that already exists is used as it is. Otherwise the fixture owns the new one,
        // and it goes with the test.
        if (BotPlacementManager::getInstance() == nullptr)
            placements = std::make_unique<BotPlacementManager>();
    }
    std::unique_ptr<BotPlacementManager> placements;
    QueryBots bots;
    MessageCapture capture;
};

TEST_F(AIQueryConsoleTest, BotQueriesAnswerPerIndexAndDefaultWithoutABot)
{
    EXPECT_EQ(runAI("AI.getAllBots"), "0 Alpha\n1 Bravo\n");
    struct Case {
        const char* line;
        const char* result;
    };
    // Index 2 is the bot count: no bot.
    const Case cases[] = {
        {"AI.getBotSide 1", "2"},
        {"AI.getBotSide 2", "0"},
        {"AI.getBotVitals 0", "1"},
        {"AI.getBotVitals 2", "0"},
        {"AI.getBotVehicle 0", "NoVehicle"},
        {"AI.getBotVehicle 2", "NoBot"},
        {"AI.getBotKit 1", "KTMedic"},
        {"AI.getBotKit 2", "KTScout"},
        {"AI.getBotPosition 0", "0/0/0"},
        {"AI.getBotPosition 2", "0/0/0"},
        {"AI.getBotGoalPosition 0", "0/0/0"},
        {"AI.getBotBehaviourList 0", ""},
        {"AI.getBotBehaviourList 2", "NoBot"},
        {"AI.getBehaviourInfo 0 2", "NoBot"},
        {"AI.getBehaviourInfo 0 0", "0 0\n"},
        {"AI.getActiveBehaviour 0", "-1"},
        {"AI.getActiveBehaviour 2", "0"},
    };
    // The command is added to the failure text, since all rows share this one check.
    for (const Case& c : cases)
        EXPECT_EQ(runAI(c.line), c.result) << c.line;
    EXPECT_TRUE(capture.contains(DTDebug, "Getting bot side"));
    EXPECT_TRUE(capture.contains(DTDebug, "apa"));
}

TEST_F(AIQueryConsoleTest, ASideWithoutStrategicAIWarnsAndAnswersZero)
{
    EXPECT_EQ(runAI("AI.getActiveStrategy 1"), "0");
    EXPECT_EQ(runAI("AI.listSAIStrategies 2"), "0");
    // The heat is a pair of values, so its empty answer is 0/0 rather than 0.
    EXPECT_EQ(runAI("AI.getStrategyHeat 0 1"), "0/0");
    EXPECT_TRUE(capture.contains(DTWarning, "Error: No SAI available for side 1"));
    EXPECT_TRUE(capture.contains(DTWarning, "Error: No SAI available for side 2"));
}

TEST_F(AIQueryConsoleTest, PlacementsQueuePerSide)
{
    EXPECT_EQ(runAI("AI.addPlacement Sniper 10/0/20 0/0/1 Scout 1 x"), "1");
    EXPECT_EQ(runAI("AI.addPlacement Gunner 30/0/20 0/0/1 Assault 1 y"), "1");
    // Both rows went into queue 1 and wait there together, the second adding to the first rather
    // than replacing it. Asked for 2, spawnBot answers 0.
    EXPECT_EQ(BotPlacementManager::getInstance()->getQueueLength(1), 2u);
    EXPECT_EQ(runAI("AI.spawnBot 2"), "0");
}

} // namespace
