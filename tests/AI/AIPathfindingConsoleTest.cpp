// The AI console's pathfinding rows: their warnings without pathfinding,
// the checks of ids and levels, and what they hand to the facade.
#include <gtest/gtest.h>

#include <string>

#include "AI/AIMain.h"
#include "AI/AIPathfinding.h"
#include "AITestSupport.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Geom/FlatTerrain.h"
#include "Engine/Geom/ITerrain.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::tw;
using namespace halvo::test;

namespace {

// Each test feeds console lines to runAI and compares the returned text, while a MessageCapture
// collects the warnings that this helper searches. The fixture keeps a flat terrain installed
// around every test, and an AIMain is created inside the test body, so rows can be tried both
// before and after it exists. Lines within a test build on each other: ids, refused values and
// quotients carry over from one line to the next, so reordering them changes the expected results.
bool logged(const MessageCapture& capture, const std::string& text)
{
    // Matches by substring over all warnings captured so far, without consuming them. A text that
    // an earlier line already logged would therefore satisfy a later check too.
    for (const std::string& line : capture.texts(DTWarning))
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

class AIPathfindingConsoleTest : public AIConsoleTestBase {
protected:
    AIPathfindingConsoleTest() { geom::setTerrain(m_terrain); }
    // Uninstalls the terrain before giving up the reference, so the installed terrain is not one
    // already released. An AIMain local to a test body is destroyed before this runs.
    ~AIPathfindingConsoleTest() override
    {
        geom::uninstallTerrain(m_terrain);
        m_terrain->release();
    }
    // Initialised before the constructor body, which hands this pointer to setTerrain.
    FlatTerrain* m_terrain = new FlatTerrain(0.0f, 0, -50.0f);
};

TEST_F(AIPathfindingConsoleTest, WithoutPathfindingTheRowsWarn)
{
    MessageCapture capture;
    EXPECT_EQ(runAI("AI.getNVehicles"), "0");
    EXPECT_TRUE(logged(capture, "Error while getNVehicles: No active pathfinding"));
    EXPECT_EQ(runAI("AI.numAStarResources"), "0");
    EXPECT_TRUE(logged(capture, "Error while getNAStarResources: No active pathfinding"));
    runAI("AI.addSearchMap M 0 1 45 1 0.5 1.5 1");
    EXPECT_TRUE(logged(capture, "Error: No active AI Main"));
    // Starts at LONone so that the check below passes only if runAI really writes an error
    // outcome.
    LineOutcome outcome = LONone;
    runAI("AI.getBrush 0", &outcome);
    EXPECT_EQ(outcome, LOError); // the facade's own rows are not found
}

TEST_F(AIPathfindingConsoleTest, DeclaringMapsAndVehicles)
{
    runAI("aiSettings.setNVehiclesTypes 1");
    runAI("aiSettings.setNBehaviours 6");
    runAI("aiSettings.setWorldMapSize 128 128");
    AIMain main;
    main.init();
    MessageCapture capture;
    // The only map declared here, which is why the later id warnings give the range as [0,0].
    runAI("AI.addSearchMap WalkerMap 0 1 45 1 0.5 1.5 1 0 1");
    EXPECT_EQ(runAI("AI.getNSearchMaps"), "1");
    // Without a map level the type still takes id 0, but it counts as not used.
    EXPECT_EQ(runAI("AI.addSearchType Ghost"), "0");
    EXPECT_EQ(runAI("AI.getVehicleName 0"), "Ghost (Not used)");
    EXPECT_EQ(runAI("AI.getVehicleLocalMapName 0"), "Vehicle is not used");
    EXPECT_EQ(runAI("AI.addSearchType Runner 0"), "0"); // level -1: nothing added
    // Runner and the refused Other both return 0, the same text as Ghost's valid id. That Walker
    // gets 1 here shows that Runner took no id.
    EXPECT_EQ(runAI("AI.addSearchType Walker 0 0"), "1");
    EXPECT_EQ(runAI("AI.getVehicleStrategicMapName 1"), "Walker");
    EXPECT_EQ(runAI("AI.getVehicleName 7"), "Invalid vehicle id");
    EXPECT_EQ(runAI("AI.addSearchType Other -2 0"), "0");
    EXPECT_TRUE(logged(capture, "Invalid searchmap id: -2. Must be [0,0]"));
    // Vehicle 1 is Walker, a used one, so the level is what gets refused, and the next read still
    // gives 0.
    runAI("AI.setSmoothingLevel 1 5");
    EXPECT_TRUE(logged(capture, "SmoothingLevel out of bounds, [0,1]"));
    EXPECT_EQ(runAI("AI.getSmoothingLevel 1"), "0");
    runAI("AI.setSmoothing 0 3");
    EXPECT_TRUE(logged(capture, "Vehicle is not used"));
    runAI("AI.numAStarResources -1");
    EXPECT_TRUE(logged(capture, "Refused numAStarResources -1"));
    runAI("AI.numAStarResources 2");
    EXPECT_EQ(runAI("AI.numAStarResources"), "2");
    runAI("AI.setMapSpawnPoints 3 10/20,30/40");
    EXPECT_TRUE(logged(capture, "Invalid searchmap id: 3. Must be [0,0]"));
    runAI("AI.setBrush 0 2.5");
    EXPECT_EQ(runAI("AI.getBrush 0"), "2.5");
    runAI("AI.mapObjectLocalRendering 1");
    EXPECT_EQ(runAI("AI.mapObjectLocalRendering"), "1");
    EXPECT_EQ(runAI("AI.mapLandscapeRendering"), "1");
    // The AI runs over the managers: they stay.
    EXPECT_EQ(runAI("AI.kill"), "");
    EXPECT_TRUE(logged(capture, "Refused AI.kill"));
    EXPECT_EQ(runAI("AI.reset"), "");
    EXPECT_EQ(runAI("aiSettings.getVehicle 0"), "");
    // Covers everything since the capture began, including the refused lines and the reset, but
    // not main.init(), which ran earlier.
    for (const CapturedMessage& message : capture.messages())
        EXPECT_NE(message.type, DTAssert) << message.expression << " " << message.text;
}

} // namespace

TEST_F(AIPathfindingConsoleTest, TheFrameShareRowsNeedTheAIMainObject)
{
    MessageCapture capture;
    EXPECT_EQ(runAI("AI.aiSystemQuotient"), "Unknown object or method!") << "no AI main object";
    AIMain main;
    main.init();
    struct Row {
        const char* line;
        const char* result;
    };
    // The rows run in order against one AIMain. 1.5 is refused, so 0.2 is read again, while the
    // bound 1 is accepted. Components 3 and 1 are divided by their total of 4, giving 0.75 and
    // 0.25, and 0 0 leaves them alone. An update speed of -2 reads back as 2.
    for (const Row& row : {Row{"AI.aiSystemQuotient", "0.2"}, Row{"AI.aiSystemQuotient 1.5", ""},
                           Row{"AI.aiSystemQuotient", "0.2"}, Row{"AI.aiSystemQuotient 1", ""},
                           Row{"AI.aiSystemQuotient", "1"}, Row{"AI.setAISystemComponentsQuotient 3 1", ""},
                           Row{"AI.getBotManagerQuotient", "0.75"}, Row{"AI.getSAIQuotient", "0.25"},
                           Row{"AI.setAISystemComponentsQuotient 0 0", ""}, Row{"AI.getSAIQuotient", "0.25"},
                           Row{"AI.botStatisticUpdateSpeed", "3"}, Row{"AI.botStatisticUpdateSpeed -2", ""},
                           Row{"AI.botStatisticUpdateSpeed", "2"}})
        EXPECT_EQ(runAI(row.line), row.result) << row.line;
    // An accepted setter and a refused one both return empty text, so the warnings are what prove
    // the refusals.
    EXPECT_TRUE(logged(capture, "System quotient must be in [0,1]"));
    EXPECT_TRUE(logged(capture, "Total cant be zero"));
}

TEST_F(AIPathfindingConsoleTest, TheBotManagerRowsTuneTheSplitWhileTheBotManagerExists)
{
    MessageCapture capture;
    EXPECT_EQ(runAI("AIBotManager.getSystemSensingQuotient"), "Unknown object or method!");
    EXPECT_EQ(runAI("AI.getBotCount"), "Unknown object or method!");
    AIMain main;
    main.init();
    struct Row {
        const char* line;
        const char* result;
    };
    // Shares are again scaled by their total: 1 1 2 gives 1/4 for decision making and 2/4 for
    // sensing. A sensing pair of 0 0 is refused and 0.5 stays, but a single zero is fine: 3 0
    // gives 1 and 0.
    for (const Row& row : {Row{"AI.getBotCount", "0"}, Row{"AI.getNumberOfActiveBots", "0"},
                           Row{"AI.getNumberOfDeactivedBots", "0"}, Row{"AIBotManager.getLodLevelFullTicks", "3"},
                           Row{"AIBotManager.getUnplannedDecisionMakingThresholdFull", "0.3"},
                           Row{"AIBotManager.setSystemQuotient 1 1 2", ""},
                           Row{"AIBotManager.getSystemDecisionMakingQuotient", "0.25"},
                           Row{"AIBotManager.getSystemSensingQuotient", "0.5"},
                           Row{"AIBotManager.setSensingQuotient 0 0", ""}, Row{"AIBotManager.getSensingQuotient", "0.5"},
                           Row{"AIBotManager.setSensingQuotient 3 0", ""}, Row{"AIBotManager.getSensingQuotient", "1"},
                           Row{"AIBotManager.getMemoryUpdateQuotient", "0"},
                           Row{"AIBotManager.setLodLevelTicks 4 3 2", ""}, Row{"AIBotManager.getLodLevelLightTicks", "2"},
                           Row{"AIBotManager.setDecisionMakingInterleave 5 6", ""},
                           Row{"AIBotManager.getUnplannedDecisionMakingInterleave", "6"}})
        EXPECT_EQ(runAI(row.line), row.result) << row.line;
    EXPECT_TRUE(logged(capture, "Total quotient cant be zero"));
}
