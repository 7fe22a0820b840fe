// Bot placements: queued per side, run through "ai/spawnBot" in order with
// the bot count as the sixth argument, the game's new bot name given to the
// bot added last, and the refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "AI/BotPlacementManager.h"
#include "AITestSupport.h"
#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/DebugMessage.h"
#include "support/DiskFiles.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::tw;
using namespace halvo::test;

namespace {

// What "ai/spawnBot" received, one line per run; each run adds the bot the test names.
std::vector<std::string>& spawned()
{
    // The lines outlive a single test, so the fixture's constructor clears them.
    static std::vector<std::string> lines;
    return lines;
}
TwoBots* g_bots = nullptr;

ConsoleMethodList& testMethods()
{
    static ConsoleMethodList list;
    return list;
}

std::string record(const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                   const std::string& e, const std::string& f, const std::string& g)
{
    spawned().push_back(a + " " + b + " " + c + " " + d + " " + e + " " + f + " " + g);
    if (g_bots != nullptr)
        g_bots->last = &g_bots->bots[spawned().size() % 2];
    return std::string();
}

// Stands before s_record, whose command the script calls under this object name.
ConsoleObjectScope s_scope("AIPlacementTest", c_fullAccess);
auto s_record = consoleCommand(testMethods(), "spawn", &record);

class BotPlacementManagerTest : public ::testing::Test {
protected:
    BotPlacementManagerTest() : folder(dir.path())
    {
        // The fixture is built anew for each test but the registry is shared, so the static lets
        // the registration run only once.
        static bool registered = ConsoleMethodRegistry::instance().registerMethods(testMethods());
        (void)registered;
        // The script only hands its seven arguments on to record, which makes them visible to the
        // tests.
        dir.writeFile("ai/spawnBot.con",
                      "AIPlacementTest.spawn v_arg1 v_arg2 v_arg3 v_arg4 v_arg5 v_arg6 v_arg7\n");
        spawned().clear();
        g_bots = &bots;
    }
    // Without this, record could write to the bots of a fixture that is already gone.
    ~BotPlacementManagerTest() override { g_bots = nullptr; }

    // dir has to come before folder, which is initialised from its path and is destroyed before
    // it.
    TempDir dir;
    WorkingFolder folder;
    DiskFileManager files;
    AIGame game;
    TwoBots bots;
    BotPlacementManager placements;
};

TEST_F(BotPlacementManagerTest, PlacementsOfASideSpawnInTheOrderTheyWereAdded)
{
    EXPECT_TRUE(placements.addPlacement("First", Vec3(10, 0, 20), Vec3(0, 0, 1), "Scout", 1, "A"));
    EXPECT_TRUE(placements.addPlacement("Second", Vec3(1, 2, 3), Vec3(1, 0, 0), "Medic", 1, "B"));
    EXPECT_TRUE(placements.addPlacement("Other", Vec3(), Vec3(), "AT", 2, "C"));
    EXPECT_TRUE(placements.spawnBot(1));
    EXPECT_TRUE(placements.spawnBot(1));
    // The 2 before the last argument is the bot count of TwoBots; the 1 before it is the side.
    EXPECT_EQ(spawned(), (std::vector<std::string>{"First 10/0/20 0/0/1 Scout 1 2 A",
                                                   "Second 1/2/3 1/0/0 Medic 1 2 B"}));
    // The name joins the side and a number that rises with each spawn, and it goes to whichever
    // bot was added last.
    EXPECT_EQ(bots.bots[1].playerName, "Bot1_1");
    EXPECT_EQ(bots.bots[0].playerName, "Bot1_2");
    EXPECT_EQ(placements.getQueueLength(1), 0u);
    EXPECT_EQ(placements.getQueueLength(2), 1u);
}

TEST_F(BotPlacementManagerTest, AnEmptyQueueOrNoAddedBotGivesFalse)
{
    EXPECT_FALSE(placements.spawnBot(1));
    EXPECT_TRUE(spawned().empty());
    g_bots = nullptr; // the script adds no bot
    placements.addPlacement("Lost", Vec3(), Vec3(), "Scout", 2, "A");
    // The script does run, as the one recorded line shows, but no bot comes of it; the placement
    // is used up all the same.
    EXPECT_FALSE(placements.spawnBot(2));
    EXPECT_EQ(spawned().size(), 1u);
    EXPECT_EQ(placements.getQueueLength(2), 0u);
}

TEST_F(BotPlacementManagerTest, AFailedScriptUsesThePlacementUp)
{
    MessageCapture capture;
    // Writing the file and then removing it leaves no script to run.
    dir.writeFile("ai/spawnBot.con", "");
    std::remove((dir.path() + "/ai/spawnBot.con").c_str());
    placements.addPlacement("Lost", Vec3(), Vec3(), "Scout", 1, "A");
    // With a last bot present, the false below must come from the script and not from a missing
    // bot.
    bots.last = &bots.bots[0];
    EXPECT_FALSE(placements.spawnBot(1));
    EXPECT_EQ(placements.getQueueLength(1), 0u);
}

// Left open: only sides 1 and 2 have a queue.
TEST_F(BotPlacementManagerTest, OtherSidesAreRefused)
{
    MessageCapture capture;
    // 3 and 0 lie just outside the valid sides; together with the spawn for -1 that makes three
    // warnings.
    EXPECT_FALSE(placements.addPlacement("X", Vec3(), Vec3(), "Scout", 3, "A"));
    EXPECT_FALSE(placements.addPlacement("X", Vec3(), Vec3(), "Scout", 0, "A"));
    EXPECT_FALSE(placements.spawnBot(-1));
    EXPECT_EQ(capture.texts(DTWarning).size(), 3u);
}

} // namespace
