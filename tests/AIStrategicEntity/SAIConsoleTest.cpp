// The AI console's rows for the strategic AIs and the debug display.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AI/AIConsole.h"
#include "AI/AIMain.h"
#include "AI/AIStrategicObjectManager.h"
#include "AI/AITestSupport.h"
#include "AI/BotManager.h"
#include "AIStrategic/StrategyManager.h"
#include "AIStrategicEntity/SideSAI.h"
#include "Engine/Core/DebugMessage.h"
#include "support/TestSupport.h"

namespace saiConsoleTest {
namespace {

using namespace tovi::tw;
using tovi::kov2::DTDebug;
using tovi::kov2::DTWarning;
using halvo::test::MessageCapture;
using halvo::test::runAI;

// The least a bot needs to be created and counted on a side. The tests here use its number and
// team, so the other overrides do nothing.
class StandBot final : public Bot {
public:
    explicit StandBot(int32_t side) : m_side(side) {}
    bool isDeactivated() const override { return false; }
    void setViewDistance(float) override {}
    void setPlayerName(const std::string&) override {}
    int32_t getTeam() const override { return m_side; }

private:
    int32_t m_side;
};

// Gives each test a running AIMain with room for 4 bots on 2 sides and one known strategy. No
// strategic AI exists until a test asks for it.
class SAIConsoleTest : public halvo::test::AIConsoleTestBase {
protected:
    SAIConsoleTest()
    {
        // The limits are set before AIMain is made, so that they already hold when init runs.
        for (const char* line : {"aiSettings.setMaxNBots 4", "aiSettings.setNSides 2", "aiSettings.setWorldMapSize 512 512"})
            runAI(line);
        m_main = std::make_unique<AIMain>();
        m_main->init();
        // The program makes the query container at start-up.
        static SmartFunctionContainer s_queries;
        // Registered under its name, since the console rows look strategies up by name. The
        // manager outlives the fixture, so the destructor has to clear it again.
        StrategyManager::getInstance()->createStrategy("Attack");
    }
    ~SAIConsoleTest() override
    {
        // The strategic AIs belong to AIMain and point to strategies, so they go before the
        // strategies are cleared.
        m_main.reset();
        StrategyManager::getInstance()->clearAll();
    }

    void addBots(int count)
    {
        // The bots all join side 1 and take the indices 0 up to count - 1, which the camera test
        // relies on.
        for (int i = 0; i < count; ++i)
            m_main->getBotManager()->createBot(std::make_unique<StandBot>(1));
    }

    std::unique_ptr<AIMain> m_main;
};

TEST_F(SAIConsoleTest, CreateEnableAndGiveStrategies)
{
    MessageCapture capture;
    // Without an argument the row reads the switch, with one it sets it; the other rows for
    // switches work the same way.
    EXPECT_EQ(runAI("AI.saiEnable"), "0");
    runAI("AI.addSAIStrategy 1 Attack");
    EXPECT_TRUE(capture.contains(DTWarning, "Error: No SAI available for side 1"));
    runAI("AI.createSAI");
    // One createSAI serves both sides, so a strategic AI for side 2 shows that the loop went past
    // the first.
    ASSERT_NE(dynamic_cast<SideSAI*>(m_main->getSAI(2)), nullptr);
    // The fixture set two sides, so side 3 still has no strategic AI after createSAI.
    runAI("AI.addSAIStrategy 3 Attack");
    EXPECT_TRUE(capture.contains(DTWarning, "Error: No SAI available for side 3"));
    runAI("AI.addSAIStrategy 1 Nothing");
    EXPECT_TRUE(capture.contains(DTWarning, "Error: Strategy Nothing doesn't exist"));
    // The refused name was not added, so the side has no strategy yet. The row answers 0 and gives
    // the reason as a warning.
    EXPECT_EQ(runAI("AI.getActiveStrategy 1"), "0");
    EXPECT_TRUE(capture.contains(DTWarning, "Error: No active strategy for side 1"));
    runAI("AI.addSAIStrategy 1 Attack");
    // The first strategy added becomes the active one at once, without an update in between.
    EXPECT_EQ(runAI("AI.getActiveStrategy 1"), "Attack");
    EXPECT_EQ(runAI("AI.listSAIStrategies 1"), "0 Attack\n");
    EXPECT_EQ(runAI("AI.getStrategyHeat 0 1"), "0/0");
    // The strategy's index comes first and the side second. A missing index answers 0/0 just like
    // a strategy without heat, so the debug message is what tells them apart.
    EXPECT_EQ(runAI("AI.getStrategyHeat 1 1"), "0/0");
    EXPECT_TRUE(capture.contains(DTDebug, "Didn't find strategy with id: 1"));
    runAI("AI.saiEnable 1");
    EXPECT_EQ(runAI("AI.saiEnable"), "1");

    // A new map size reaches the running strategic AIs only as a warning;
    // the next createSAI makes them with it.
    runAI("AI.saiMapXDimension 64");
    EXPECT_TRUE(capture.contains(DTWarning, "Changing size of SAI map while SAI is running isn't supported yet."));
    // The warning does not reject the value: it is stored and read back.
    EXPECT_EQ(runAI("AI.saiMapXDimension"), "64");
}

TEST_F(SAIConsoleTest, DisplaySwitchesGoTogetherAsTheirGroupsSay)
{
    // Switching the client's display on shows strategies, areas and bots.
    for (const char* row : {"AI.showStrategies", "AI.showStrategicAreas", "AI.showBotStats"})
        EXPECT_EQ(runAI(row), "1") << row;
    // The strategic statistics are not among the displays that start switched on.
    EXPECT_EQ(runAI("AI.showSAIStats"), "0");
    runAI("AI.showBotSpawnCoord 1");
    runAI("AI.showAll 0");
    // The spawn coordinates were switched on by hand and stay on, so showAll does not reach them,
    // while the strategies go off with it.
    EXPECT_EQ(runAI("AI.showBotSpawnCoord"), "1");
    EXPECT_EQ(runAI("AI.showStrategies"), "0");
    // Switched off first, so that the next row can show that the strategic group leaves the bots'
    // urgencies alone.
    runAI("AI.showBotUrgencies 0");
    runAI("AI.showStrategic 1");
    EXPECT_EQ(runAI("AI.showBotUrgencies"), "0");
    EXPECT_EQ(runAI("AI.showSAIStats"), "1");
    EXPECT_EQ(runAI("AI.showStrategicAreas"), "1");
    // The bot group brings back the statistics that showAll had switched off and adds the
    // urgencies.
    runAI("AI.showBot 1");
    EXPECT_EQ(runAI("AI.showBotStats"), "1");
    EXPECT_EQ(runAI("AI.showBotUrgencies"), "1");
    EXPECT_EQ(runAI("AI.renderSide"), "1");
    runAI("AI.renderSide 2");
    EXPECT_EQ(runAI("AI.renderSide"), "2");
    runAI("AI.snoopBot 3");
    EXPECT_EQ(runAI("AI.snoopBot"), "3");
    runAI("AI.validateDataStructuresEnabled 1");
    EXPECT_EQ(runAI("AI.validateDataStructuresEnabled"), "1");
    runAI("AI.showBotSense 1");
    EXPECT_EQ(runAI("AI.showBotSense"), "1");
    // With no player to take a camera from, position and rotation answer zeros and not an error.
    EXPECT_EQ(runAI("AI.getRendCameraPosition"), "0/0/0") << "no player";
    EXPECT_EQ(runAI("AI.getRendCameraRotation"), "0/0/0");
}

TEST_F(SAIConsoleTest, TheCameraAttachesToBotsOnly)
{
    MessageCapture capture;
    runAI("AI.attachCamera 1");
    EXPECT_TRUE(capture.contains(DTWarning, "Can't attach camera without any bots."));
    // The refused request leaves the camera detached, so the row still reads 0.
    EXPECT_EQ(runAI("AI.attachCamera"), "0");
    runAI("AI.attachCameraCycle");
    EXPECT_EQ(m_main->getAttachedBotIndex(), 0) << "not attached: no cycling";

    addBots(3);
    runAI("AI.attachCamera 1");
    EXPECT_EQ(runAI("AI.attachCamera"), "1");
    // Attaching starts at bot 0, so two steps lead to index 2, the last of three bots. The third
    // step would give 3, which is the bot count, and so returns to 0.
    runAI("AI.attachCameraCycle");
    runAI("AI.attachCameraCycle");
    EXPECT_EQ(m_main->getAttachedBotIndex(), 2);
    runAI("AI.attachCameraCycle");
    EXPECT_EQ(m_main->getAttachedBotIndex(), 0) << "wraps at the bot count";
    runAI("AI.attachCamera 0");
    EXPECT_EQ(runAI("AI.attachCamera"), "0");
}

} // namespace
} // namespace saiConsoleTest
