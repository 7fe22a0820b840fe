// The bots' level of detail: hysteresis bands by old level, the bounded
// incremental passes, and player records that never outlive their player.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "AI/AILODManager.h"
#include "AI/AIPlayer.h"
#include "AI/IAISettings.h"
#include "AI/IBotManager.h"
#include "AITestSupport.h"
#include "../Engine/World/TestPlayers.h"

using namespace tovi::kov2;
using namespace tovi::tw;

namespace aiLodManagerTest {
namespace {

// Only the level is live here. The manager learns of activity, position and speed through
// FakeWorld::readBot, so `active` is independent of isDeactivated.
class LevelBot final : public Bot {
public:
    bool isDeactivated() const override { return false; }
    void setViewDistance(float) override {}
    void setPlayerName(const std::string&) override {}
    int32_t getLodLevel() const override { return level; }
    void setLodLevel(int32_t value) override { level = value; }

    int32_t level = 0;
    bool active = true;
    Vec3 position;
};

// Stands in for the game's players and bots. The players sit in an ordered map, so ids are listed
// in ascending order and the tests can tell which ones a bounded pass reaches.
class FakeWorld final : public ILODWorld {
public:
    void listPlayers(std::vector<int32_t>& ids) override
    {
        ids.clear();
        for (const auto& [id, state] : players)
            ids.push_back(id);
    }
    bool readPlayer(int32_t id, PlayerState& state) override
    {
        // AI players are listed but cannot be read, which is how they are kept from getting a
        // record. `reads` counts successful reads only.
        auto found = players.find(id);
        if (found == players.end() || aiPlayers.count(id) != 0)
            return false;
        state = found->second;
        ++reads[id];
        return true;
    }
    uint32_t getBotCount() override { return uint32_t(bots.size()); }
    Bot* getBot(uint32_t index) override { return bots.at(index).get(); }
    bool readBot(Bot& bot, Vec3& position, float& speed) override
    {
        // The cast holds because addBot puts nothing but LevelBot objects in the list. The
        // position is filled in even for an inactive bot; the return value alone tells the two
        // apart.
        auto& own = static_cast<LevelBot&>(bot);
        position = own.position;
        speed = 0.0f;
        return own.active;
    }

    LevelBot& addBot(float x)
    {
        bots.push_back(std::make_unique<LevelBot>());
        bots.back()->position = Vec3(x, 0.0f, 0.0f);
        // The reference stays valid when more bots are added: the vector may move its pointers,
        // but not the bots they own.
        return *bots.back();
    }

    std::map<int32_t, PlayerState> players;
    std::map<int32_t, int> aiPlayers;
    std::map<int32_t, int> reads;
    std::vector<std::unique_ptr<LevelBot>> bots;
};

TEST(AILODManager, LevelFollowsDistanceRatioWithHysteresis)
{
    // A player at the origin with distance 100; the bot sits at ratio e.
    struct Case {
        float ratio;
        int32_t oldLevel;
        int32_t expected;
    };
    // The same ratio gives different answers by old level. At 0.97 a Medium bot stays Medium while
    // a Light one goes straight to Full; at 1.55 a Medium bot stays, while a Full one drops to
    // Light.
    const Case cases[] = {
        {1.02f, AILODManager::Full, AILODManager::Full},   {1.02f, AILODManager::Medium, AILODManager::Medium},
        {1.02f, AILODManager::Light, AILODManager::Medium}, {0.97f, AILODManager::Light, AILODManager::Full},
        {0.97f, AILODManager::Medium, AILODManager::Medium}, {1.45f, AILODManager::Full, AILODManager::Medium},
        {1.45f, AILODManager::Light, AILODManager::Light},  {1.55f, AILODManager::Medium, AILODManager::Medium},
        {1.55f, AILODManager::Full, AILODManager::Light},   {1.6f, AILODManager::Medium, AILODManager::Light},
    };
    for (const Case& c : cases) {
        FakeWorld world;
        world.players[1].position = Vec3(0.0f, 0.0f, 0.0f);
        LevelBot& bot = world.addBot(c.ratio * 100.0f);
        bot.level = c.oldLevel;
        // The constructor already takes records of the players, so they must be in the world
        // before this line. With no speed the range is 100, so ratio 1.45 puts the bot at x = 145.
        AILODManager lod(100.0f, 1.0f, &world);
        lod.updateBots();
        EXPECT_EQ(bot.level, c.expected) << "ratio " << c.ratio << " from " << c.oldLevel;
    }
}

TEST(AILODManager, NearestPlayerDecidesAndSpeedWidensTheRange)
{
    FakeWorld world;
    world.players[1].position = Vec3(500.0f, 0.0f, 0.0f);
    world.players[2].position = Vec3(0.0f, 0.0f, 0.0f);
    world.players[2].speed = 50.0f;  // distance (50 * 2 + 100) = 200
    // The bot is 190 from player 2 and 310 from player 1. Against player 2's widened range that is
    // 190 / 200 = 0.95, hence Full; against the bare 100 it would be 1.9 and stay Light.
    LevelBot& bot = world.addBot(190.0f);
    bot.level = AILODManager::Light;
    AILODManager lod(100.0f, 2.0f, &world);
    EXPECT_FLOAT_EQ(lod.getPlayerLODDistance(2), 200.0f);
    lod.updateBots();
    EXPECT_EQ(bot.level, AILODManager::Full);
}

TEST(AILODManager, NoPlayersInactiveBotsAndDisabledManager)
{
    FakeWorld world;
    LevelBot& far = world.addBot(10.0f);
    LevelBot& idle = world.addBot(0.0f);
    idle.active = false;
    AILODManager lod(100.0f, 1.0f, &world);
    lod.updateBots();
    // With no player on record there is nothing to measure against, and the level falls to Light.
    EXPECT_EQ(far.level, AILODManager::Light);
    EXPECT_EQ(idle.level, AILODManager::Light);

    // Disabled: one bot a pass goes back to Full.
    EXPECT_FALSE(lod.setEnabled(false));
    lod.updateBots();
    EXPECT_EQ(far.level, AILODManager::Full);
    EXPECT_EQ(idle.level, AILODManager::Light);
    lod.updateBots();
    // The second pass reaches the other bot, and being inactive does not keep it from Full while
    // the manager is disabled.
    EXPECT_EQ(idle.level, AILODManager::Full);
}

TEST(AILODManager, PassesAreBoundedAndCarryTheirCursors)
{
    FakeWorld world;
    for (int32_t id = 1; id <= 5; ++id)
        world.players[id].position = Vec3(0.0f, 0.0f, 0.0f);
    world.aiPlayers[2] = 1;  // an AI player does not count
    for (int i = 0; i < 10; ++i)
        world.addBot(0.0f).level = AILODManager::Light;
    AILODManager lod(100.0f, 1.0f, &world);
    // Forgets the reads made during construction, so the counts below belong to updatePlayers
    // alone.
    world.reads.clear();

    lod.updatePlayers();  // 1, 2 (AI), 3, 4: three counted
    EXPECT_EQ(world.reads[1] + world.reads[3] + world.reads[4], 3);
    EXPECT_EQ(world.reads[5], 0);
    lod.updatePlayers();  // 5, the list ends
    EXPECT_EQ(world.reads[5], 1);
    // Players 1, 3, 4 and 5; the AI player 2 has none.
    EXPECT_EQ(lod.getRecordCount(), 4u);
    EXPECT_FALSE(lod.hasRecord(2));

    // Four bots a pass; the cursor wraps after the last.
    const int32_t expected[3][10] = {{0, 0, 0, 0, 2, 2, 2, 2, 2, 2},
                                     {0, 0, 0, 0, 0, 0, 0, 0, 2, 2},
                                     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
    // Each row is the state after one pass, with 0 for Full and 2 for the Light the bots began
    // with. Ten bots take three passes: four, four, then the last two.
    for (const auto& row : expected) {
        lod.updateBots();
        for (size_t i = 0; i < 10; ++i)
            EXPECT_EQ(world.bots[i]->level, row[i]) << i;
    }
}

TEST(AILODManager, NoRecordOutlivesItsPlayer)
{
    FakeWorld world;
    world.players[1].position = Vec3(0.0f, 0.0f, 0.0f);
    world.players[2].position = Vec3(0.0f, 0.0f, 0.0f);
    LevelBot& bot = world.addBot(50.0f);
    bot.level = AILODManager::Light;
    auto lod = std::make_unique<AILODManager>(100.0f, 1.0f, &world);
    ASSERT_EQ(lod->getRecordCount(), 2u);

    // Left without the game telling: gone at the end of the next cycle,
    // and bots no longer measure against where it stood.
    world.players.erase(1);
    // One pass is enough to end the cycle here, as the single player left is below the three a
    // pass may count.
    lod->updatePlayers();
    EXPECT_FALSE(lod->hasRecord(1));
    EXPECT_TRUE(lod->hasRecord(2));

    // The game tells: gone at once, null ignored.
    lod->removePlayer(nullptr);
    lod->removePlayerId(2);
    EXPECT_EQ(lod->getRecordCount(), 0u);
    // Player 2 leaves the world only after its record was removed by id, so the removal above did
    // not depend on its absence.
    world.players.erase(2);
    lod->updateBots();
    // The bot stands 50 from the origin, so a leftover record there would give ratio 0.5 and raise
    // it to Full.
    EXPECT_EQ(bot.level, AILODManager::Light);

    // The last player leaves between passes: no records stay behind.
    world.players[3].position = Vec3(0.0f, 0.0f, 0.0f);
    lod->updatePlayers();
    ASSERT_TRUE(lod->hasRecord(3));
    world.players.clear();
    // The list is now empty, so the pass has no player to visit and must still clear the old
    // record.
    lod->updatePlayers();
    EXPECT_EQ(lod->getRecordCount(), 0u);

    EXPECT_TRUE(lod->clearAll());
}

TEST(AILODManager, AGamePlayerDeletedAfterLeavingLeavesNothingBehind)
{
    halvo::test::InstalledPlayerManager installed;
    auto human = std::make_unique<halvo::test::StandInPlayer>("human", AILODPlayer::c_gamePlayerClassId);
    human->setId(4);
    auto bot = std::make_unique<halvo::test::StandInPlayer>("bot", AILODPlayer::c_gamePlayerClassId);
    bot->setId(5);
    bot->setFlags(world::c_playerIsAi);
    installed.manager.addPlayer(human.get());
    installed.manager.addPlayer(bot.get());
    // No world is passed, so the manager works from the installed player manager. The AI flag on
    // player 5 keeps it from getting a record.
    AILODManager lod(100.0f, 1.0f);
    EXPECT_TRUE(lod.hasRecord(4));
    EXPECT_FALSE(lod.hasRecord(5));

    // Removed and deleted without a word to the manager: the next pass
    // neither reaches the deleted player nor keeps its record.
    installed.manager.removePlayer(human.get());
    // Must follow removePlayer, which still needs the pointer.
    human.reset();
    lod.updatePlayers();
    lod.updateBots();
    EXPECT_EQ(lod.getRecordCount(), 0u);
}

TEST(AILODManager, OneInstanceAtMost)
{
    FakeWorld world;
    auto lod = std::make_unique<AILODManager>(100.0f, 1.0f, &world);
    EXPECT_EQ(AILODManager::getInstance(), lod.get());
    // A second manager can be built, but it does not take over the instance.
    AILODManager second(10.0f, 1.0f, &world);
    EXPECT_EQ(AILODManager::getInstance(), lod.get());
    lod.reset();
    // Destroying the first clears the instance; the second is still alive and is not promoted.
    EXPECT_EQ(AILODManager::getInstance(), nullptr);
}

class AILODConsoleTest : public halvo::test::AIConsoleTestBase {
protected:
    // Destroys the manager made by the console command even when an ASSERT ends the test early, so
    // later tests start with no instance.
    ~AILODConsoleTest() override { AILODManager::destroyCreated(); }
};

TEST_F(AILODConsoleTest, CreatedOnceThenFollowsTheViewDistance)
{
    using halvo::test::runAI;
    ASSERT_EQ(AILODManager::getInstance(), nullptr);
    // The lodEnable command is not known until a manager exists.
    EXPECT_EQ(runAI("aiSettings.lodEnable 0"), "Unknown object or method!");
    EXPECT_EQ(runAI("aiSettings.createLODManager 100 1"), "LODManager created.");
    // The refused call leaves the first manager in place.
    EXPECT_EQ(runAI("aiSettings.createLODManager 50 1"), "LODManager already created.");
    AILODManager* lod = AILODManager::getInstance();
    ASSERT_NE(lod, nullptr);
    EXPECT_EQ(runAI("aiSettings.lodEnable 0"), "0");
    EXPECT_FALSE(lod->isEnabled());
    runAI("aiSettings.lodEnable 1");

    // The view distance pulls the basic distance down, and back up no
    // further than the creation distance.
    const float most = lod->getMaxLODDistance();
    runAI("aiSettings.setViewDistance " + std::to_string(most / 2));
    EXPECT_FLOAT_EQ(lod->getBasicLODDistance(), most / 2);
    // Three times the creation distance is cut back to `most`.
    runAI("aiSettings.setViewDistance " + std::to_string(most * 3));
    EXPECT_FLOAT_EQ(lod->getBasicLODDistance(), most);
    runAI("aiSettings.setBasicLODDistance 7");
    EXPECT_FLOAT_EQ(lod->getBasicLODDistance(), 7.0f);
}

} // namespace
} // namespace aiLodManagerTest
