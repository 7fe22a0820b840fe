// A bot whose path search is still running when it dies, is deactivated or
// changes vehicle gives the search back: after 100 such cases the
// pathfinding's one search resource is free.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../Engine/World/TestPlayers.h"
#include "../Engine/WorldObjTemplBase/TemplateTestWorld.h"
#include "../support/TestSupport.h"
#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/AIPathfinding.h"
#include "AI/AITemplateManagers.h"
#include "AI/BotMain.h"
#include "AITestSupport.h"
#include "AIBot/BotPathPlanner.h"
#include "AIPathFinding/PathfindingTestSupport.h"
#include "AIPathFinding/StrategicMap.h"
#include "AIPathFinding/Vehicle.h"
#include "Engine/Geom/FlatTerrain.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/WorldManagers.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using namespace tovi::tw;
using halvo::test::StandInPlayer;
using halvo::test::TemplateTestWorld;

namespace botSearchReleaseTest {
namespace {

// Registers itself as the AI's game queries while it lives, so the fixture only has to hold one.
// Every object counts as a soldier and every player as team 1; only the alive flag varies, read
// from the player itself.
class LivingQueries final : public IAIGameQueries {
public:
    LivingQueries() { AI::setGameQueries(this); }
    ~LivingQueries() override { AI::setGameQueries(nullptr); }
    bool isSoldier(IObject*) override { return true; }
    int32_t getActiveItem(IObject*) override { return 0; }
    int32_t getRounds(IObject*) override { return 0; }
    int32_t getMagazineCount(IObject*) override { return 0; }
    void addRounds(IObject*, int32_t) override {}
    float getReloadRate(IObject*) override { return 0.0f; }
    bool isPlayerAlive(IPlayer* player) override { return static_cast<StandInPlayer*>(player)->alive; }
    int32_t getPlayerTeam(IPlayer*) override { return 1; }
};

class BotSearchReleaseTest : public ::testing::Test {
protected:
    BotSearchReleaseTest()
    {
        geom::setTerrain(m_terrain);
        AI::registerAIConsoleMethods();
        AI::reset();
        // Order matters: the plug-ins must exist before the template adds them by name, and the
        // template before the AI object is made from it.
        for (const char* line : {"aiSettings.setNSides 2", "AITemplatePlugIn.create Mobile Legs",
                                 "AITemplatePlugIn.vehicleNumber 0", "AITemplatePlugIn.create Physical Body",
                                 "AITemplate.create Walker", "AITemplate.addPlugIn Legs", "AITemplate.addPlugIn Body"})
            halvo::test::runAI(line);
        TemplateTestWorld::run("ObjectTemplate.create SimpleObject Box");
        m_facade = std::make_unique<AIPathfinding>();
        EXPECT_TRUE(m_facade->addSearchMap("WalkerMap", false, 1.0f, 45.0f, 1.0f, 0.5f, 1.5f, true, 0, 1));
        EXPECT_TRUE(m_facade->addSearchType("Walker", 0, 0));
        m_facade->getVehicle(0)->getStrategicMap()->generate();
        // With a single resource, one search that is not given back is enough to make the next
        // acquireResource fail.
        m_facade->setNAStarResources(1);
        m_player = new StandInPlayer("Walker");
        m_player->setId(4);
        m_installed.manager.addPlayer(m_player);
        m_soldier = objectTemplateManager->getTemplateByName("Box")->createObject();
        AIObject* ai = AI::createAIObject(*AITemplateManager::getInstance()->getTemplate("Walker"), m_soldier);
        // The soldier's component keeps the AI object alive: the reference from creation is
        // dropped right after, yet setSide still uses the object.
        m_soldier->setComponent(c_iidAIObject, static_cast<IAIObject*>(ai));
        ai->release();
        ai->setSide(1);
        m_player->vehicle = m_soldier;
        m_player->alive = true;
    }
    // The soldier and player go before the pathfinding, and the AI is shut down after it. The
    // members follow once this body ends, so the game queries are still installed during AI::kill.
    ~BotSearchReleaseTest() override
    {
        m_soldier->release();
        m_installed.manager.removePlayer(m_player);
        delete m_player;
        m_facade.reset();
        AI::kill();
        geom::uninstallTerrain(m_terrain);
        m_terrain->release();
    }

    // A request and a first search step that the budget cuts short.
    void startSearch(BotMain& bot, int32_t i)
    {
        // The goal's x runs from 100.5 to 104.5 over five passes while the way of ending runs over
        // four, so in 100 passes each of the 20 pairs comes up five times.
        ASSERT_TRUE(bot.getPathPlanner()->requestPath(Vec3(100.5f + float(i % 5), 0.0f, 100.5f), 1, 0.0f));
        bool running = false, waiting = false;
        // A step of 1.0 exceeds the whole budget of 0.5, so the search is left unfinished; back at
        // 0.0 the clock no longer eats into later calls.
        m_timer.step = 1.0;
        ASSERT_TRUE(bot.updatePathfinding(0.5, running, waiting));
        m_timer.step = 0.0;
        ASSERT_TRUE(running);
        ASSERT_TRUE(bot.getPathPlanner()->isSearching());
    }

    halvo::test::GeometryScope m_geometry{7, 7};
    halvo::test::FakeAITimer m_timer;
    halvo::test::FlatTerrain* m_terrain = new halvo::test::FlatTerrain(0.0f, 0, -50.0f);
    TemplateTestWorld m_world;
    halvo::test::InstalledPlayerManager m_installed;
    LivingQueries m_queries;
    std::unique_ptr<AIPathfinding> m_facade;
    StandInPlayer* m_player = nullptr;
    IObject* m_soldier = nullptr;
};

TEST_F(BotSearchReleaseTest, DeathDeactivationAndAVehicleChangeGiveTheSearchBack)
{
    auto bot = std::make_unique<BotMain>(4, 1, "Kit", "Walker");
    bot->setBotNumber(0);
    for (int32_t i = 0; i < 100; ++i) {
        startSearch(*bot, i);
        switch (i % 4) {
        case 0: bot->onEquipmentChanged(); break;
        case 1:
            bot->setDeactivated(true);
            // Switched on again at once, as the next pass needs a bot that accepts a path request.
            bot->setDeactivated(false);
            break;
        case 2: {
            // Killed: the bot manager resets a dead bot, and a dead bot's step gives its search back.
            m_player->alive = false;
            // Both flags start true, so the false read back from running can only have been
            // written by the call.
            bool running = true, waiting = true;
            EXPECT_FALSE(bot->updatePathfinding(0.5, running, waiting));
            EXPECT_FALSE(running);
            m_player->alive = true;
            break;
        }
        default:
            // The new bot is built before the assignment destroys the old one, whose search is
            // still running; the fresh bot needs its number set again.
            bot = std::make_unique<BotMain>(4, 1, "Kit", "Walker");
            bot->setBotNumber(0);
            break;
        }
        ASSERT_FALSE(bot->getPathPlanner()->isSearching()) << i;
        // Taking the resource by hand proves it is free, beyond what the planner says of itself.
        // It must go back at once, or the next pass would find none for its own search.
        int32_t handle = -1;
        ASSERT_TRUE(m_facade->acquireResource(handle)) << i;
        m_facade->releaseResource(handle);
    }
}

} // namespace
} // namespace botSearchReleaseTest
