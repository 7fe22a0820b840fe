// The AI's questions about soldiers and fire arms, answered by the game
// server: a spawned soldier of the hosted demo level and his rifle; and the
// AI's debug codes (aiCheats.code) turning the server's switches.
#include <gtest/gtest.h>

#include "HostedRoundTest.h"

#include "AIKnowledge/WeaponTemplate.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/AIConsoleMethods.h"
#include "AI/AIMain.h"
#include "AI/BotManager.h"
#include "AI/AIManagers.h"
#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Console.h"
#include "Engine/World/IPhysicsSystem.h"
#include "Engine/World/IObject.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/ServerPlayers.h"
#include "TWMultiPlayer/ServerAdministration.h"
#include "TWMultiPlayer/ServerRounds.h"
#include "WorldObjTemplTW/FireArms.h"
#include "WorldObjTemplTW/TWSoldier.h"

using namespace tovi::kov2;
using namespace tovi::tw;

namespace {

// Adds one helper to the hosted round: a named local player brought to life through the server's
// own frames, so that the queries are asked about a real soldier with a real kit. The tests still
// check the server and every returned pointer themselves.
class ServerAIQueriesTest : public halvo::test::HostedRoundTest {
protected:
    // Returns null both when the player was not found and when he is still dead after four frames,
    // so a caller must assert on the result before using it.
    TWPlayer* spawn(const std::string& name, int32_t team)
    {
        TWPlayer* made =
            TWPlayer::from(world::playerManager->getPlayerById(m_server->players().addLocalPlayer(name, team)));
        if (made == nullptr)
            return nullptr;
        // The spawn itself happens inside the server's update, so the group and the kit are chosen
        // before the first frame runs.
        made->setSpawnGroup(3);
        made->setKit(1);
        // Stops at the first frame that finds him alive; the limit of four turns a spawn that
        // never comes into a null result instead of an endless loop.
        for (int i = 0; i < 4 && !made->isAlive(); ++i)
            m_server->update(1, 1.0f / 30.0f);
        return made->isAlive() ? made : nullptr;
    }
};

// The hosted level made an AI level with the AI's console, Alice of team 1
// the local player with 10 tickets.
class ServerAICheatsTest : public halvo::test::HostedRoundTest {
protected:
    // Registers the console methods and resets the AI before the level is marked as an AI level.
    // Without a server it stops early and m_alice stays null; fatal assertions cannot be used in a
    // constructor, so the tests check both pointers first.
    ServerAICheatsTest()
    {
        AI::registerAIConsoleMethods();
        AI::reset();
        if (m_server == nullptr)
            return;
        m_server->setIsAiLevel(true);
        m_alice = world::playerManager->getPlayerById(m_server->players().addLocalPlayer("Alice", 1));
        // The codes look for a local player: with none set they answer "Error, could not find
        // local player." instead of running.
        world::playerManager->setLocalPlayer(m_alice);
        world::scoreManager->getTeamScore(1).setTickets(10);
        // Three of the codes change the world's gravity, so the value found here is kept for the
        // destructor to put back.
        if (world::physicsSystem != nullptr)
            m_gravity = world::physicsSystem->getGravity();
    }
    ~ServerAICheatsTest() override
    {
        // The world goes first and the AI second, in the same order as in ServerBotsTest below,
        // because objects of the world may still read the AI's data while they are destroyed.
        if (world::objectManager != nullptr)
            world::objectManager->clearWorld();
        AI::kill();
        if (world::physicsSystem != nullptr)
            world::physicsSystem->setGravity(m_gravity);
    }
    // Runs one code through the main console and returns the text it answered. End user access is
    // the default because the command turns down a caller with full access, as the last test of
    // this fixture shows.
    static std::string code(const std::string& text, int access = c_endUserAccess)
    {
        std::string result;
        io::mainConsole->executeLine("aiCheats.code " + text, result, access);
        return result;
    }

    world::IPlayer* m_alice = nullptr;
    float m_gravity = 0.0f;
};

} // namespace

TEST_F(ServerAIQueriesTest, TheAIReadsASpawnedSoldiersActiveItemAndHisRifle)
{
    ASSERT_NE(m_server, nullptr);
    IAIGameQueries* queries = AI::gameQueries();
    ASSERT_NE(queries, nullptr);
    TWPlayer* alice = spawn("Alice", 1);
    ASSERT_NE(alice, nullptr);
    auto* soldier = dynamic_cast<world::TWSoldier*>(alice->getVehicle());
    ASSERT_NE(soldier, nullptr);
    EXPECT_TRUE(queries->isSoldier(soldier));
    // The expected values come from the soldier and the rifle themselves, not from fixed numbers,
    // so a change to the demo's kit does not break the test.
    EXPECT_EQ(queries->getActiveItem(soldier), soldier->getActiveItemIndex());

    // The rifle: its current magazine, its magazines, and rounds a reload adds.
    world::FireArms* rifle = nullptr;
    // The rifle's slot is not assumed: the cast gives null for items of other kinds, and the loop
    // ends at the first fire arm it meets.
    for (int32_t i = 0; i < soldier->getItemSlotCount() && rifle == nullptr; ++i)
        rifle = dynamic_cast<world::FireArms*>(soldier->getItem(i));
    ASSERT_NE(rifle, nullptr);
    EXPECT_EQ(queries->getRounds(rifle), rifle->getCurrentMagazine());
    // The rifle's AI component reads it through the installed answers.
    WeaponTemplate weaponTemplate("TestRifleAI", 6);
    // The component is bound to this very rifle, so what it reads and what its reload changes can
    // be compared with the rifle directly. It is given back with release once the reload has been
    // checked.
    WeaponFireArm* component = AI::createWeaponComponent(weaponTemplate, rifle);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->getRounds(), rifle->getCurrentMagazine());
    EXPECT_EQ(component->getMagazineCount(), int32_t(rifle->getMagazines().size()));
    EXPECT_EQ(queries->getMagazineCount(rifle), int32_t(rifle->getMagazines().size()));
    const world::FireArmsTemplate* t = rifle->fireArmsTemplate();
    // Guards the division below. The rate is rounds per second of reloading: a magazine of 30 with
    // a reload time of 3 seconds, for instance, would give 10.
    ASSERT_GT(t->m_reloadTime, 0.0f);
    EXPECT_FLOAT_EQ(queries->getReloadRate(rifle), float(t->m_magSize) / t->m_reloadTime);
    // A simulated reload over one reload time gives back one spent magazine.
    ASSERT_GE(rifle->getMagazines().size(), 2u);
    // Takes one magazine away so that the reload has something to give back; the check for two
    // before it means one is still left.
    rifle->getMagazines().pop_back();
    const size_t magazines = rifle->getMagazines().size();
    // One percent more than the reload time, so that float rounding cannot leave the reload just
    // short, yet far from the time a second magazine would need.
    component->simulateReload(t->m_reloadTime * 1.01f);
    EXPECT_EQ(rifle->getMagazines().size(), magazines + 1);
    component->release();

    // What is no soldier or fire arm reads as empty.
    EXPECT_FALSE(queries->isSoldier(rifle));
    EXPECT_EQ(queries->getActiveItem(rifle), 0);
    EXPECT_EQ(queries->getRounds(soldier), 0);
    EXPECT_EQ(queries->getReloadRate(soldier), 0.0f);
}

// Each code runs against a known number of tickets, and three things are compared: the answer, the
// tickets left and the growth of the team kill count. The switches that keep a state are then
// toggled one by one, and the last part repeats one code with the game running.
TEST_F(ServerAICheatsTest, CodesSwitchTheGameAndCostTheTeamTicketsBookedAsTeamKills)
{
    ASSERT_NE(m_server, nullptr);
    ASSERT_NE(m_alice, nullptr);
    ASSERT_NE(world::physicsSystem, nullptr);
    struct Case {
        const char* code;
        int32_t ticketsBefore;
        const char* message;
        int32_t ticketsAfter;
    };
    // The order matters for gravity: the three hop codes run moon, space, earth, and the check
    // after the loop expects earth's value to be left. The mixed spellings are deliberate, since
    // upper and lower case make no difference. In the second name the hex escape ends by itself at
    // the n, which is no hex digit.
    const Case cases[] = {
        {"ZOKEL", 10, "QWERTY!", 10},
        {"Pieter.Vranquelist", 10, "Turning SAI 0", 3},
        {"Pieter.Vr\xF6nquelist", 10, "Turning SAI 0", 3},
        {"LunarHop", 10, "GRAVITY set to MOON. Let's dance!", 7},
        {"vacuumhop", 10, "GRAVITY set to SPACE. Better hold on tight!", 5},
        {"GroundHop", 10, "GRAVITY set to EARTH. Home sweet home.", 10},
        {"DroidsBendRules", 10, "The bots are CHEATING now, be aware.", 7},
        {"TestTheSiliconBrain", 10, "There goes the FRAME RATE.", 7},
        {"LetMeWin", 10, "Trying to cheat? \nShame on you! \n Feel my Wrath.", 1},
        {"LetMeWin", 0, "Trying to cheat? \nShame on you! \n Feel my Wrath.", 0},
        {"Merovan.Plitzkerund", 10, "Error, game must be running for this command.", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        world::TeamScore& team = world::scoreManager->getTeamScore(1);
        // Set anew for each case, so that one code's price does not carry over into the next.
        team.setTickets(c.ticketsBefore);
        // The team kill count is not reset between the cases, so only its growth is compared.
        const int32_t teamKills = team.getTKs();
        EXPECT_EQ(code(c.code), c.message);
        EXPECT_EQ(team.getTickets(), c.ticketsAfter);
        // For LunarHop the tickets fall from 10 to 7, so the count must rise by 3. LetMeWin with
        // no tickets left takes none and so books none.
        EXPECT_EQ(team.getTKs() - teamKills, c.ticketsBefore - c.ticketsAfter) << "one event a lost ticket";
        if (std::string(c.code) == "LunarHop") {
            EXPECT_FLOAT_EQ(world::physicsSystem->getGravity(), -1.67f);
        }
    }
    EXPECT_FLOAT_EQ(world::physicsSystem->getGravity(), -10.0f);

    // The server's switches, each toggled and answered with its new state.
    EXPECT_EQ(code("ULRIK.FENSTAMOV"), "Turning GOD MODE 1");
    EXPECT_TRUE(m_server->round().godMode);
    EXPECT_EQ(code("Ulrik.Fenstamov"), "Turning GOD MODE 0");
    EXPECT_FALSE(m_server->round().godMode);
    EXPECT_EQ(code("MarchingFeelsSoDreadful"),
              "SPAWNING AT CAMERA position is enabled. Let's have a nice gathering - right HERE!");
    EXPECT_TRUE(m_server->getSpawnAtCameraPosition());
    EXPECT_EQ(code("MarchingFeelsSoDreadful"), "SPAWNING AT CAMERA position is disabled.");
    // Without a game application the statistics display stays off.
    EXPECT_EQ(code("AQuietLanternAboveTheBotWorkshop"), "AI STATS are turned off.");

    // While playing, the enemy bots need a bot manager.
    m_server->update(1, 1.0f / 30.0f);
    ASSERT_EQ(m_server->getGameState(), 1);
    world::scoreManager->getTeamScore(1).setTickets(10);
    EXPECT_EQ(code("Merovan.Plitzkerund"), "Error, no active BotManager found.");
    EXPECT_EQ(world::scoreManager->getTeamScore(1).getTickets(), 10);
}

// One condition changes at a time after a first call that works, so each refusal has a single
// cause.
TEST_F(ServerAICheatsTest, TheCodeIsForEndUsersOnAILevelsOutsideCoOperativePlay)
{
    ASSERT_NE(m_server, nullptr);
    EXPECT_EQ(code("ZOKEL"), "QWERTY!");
    EXPECT_EQ(code("ZOKEL", c_fullAccess), "Unauthorised method!");
    m_server->setGamePlayMode(tovi::tw::GPM_COOP);
    EXPECT_EQ(code("ZOKEL"), "Unknown object or method!");
    m_server->setGamePlayMode(tovi::tw::GPM_CQ);
    world::playerManager->setLocalPlayer(nullptr);
    EXPECT_EQ(code("ZOKEL"), "Error, could not find local player.");
    // The local player is still missing here, yet the answer is that of an unknown method: the
    // level is checked before the player is looked for.
    m_server->setIsAiLevel(false);
    EXPECT_EQ(code("ZOKEL"), "Unknown object or method!");
}

// The hosted level with the AI running: bot players get bots.
class ServerBotsTest : public halvo::test::HostedRoundTest {
protected:
    // The limits and templates are loaded after the reset, and the AI main object is created and
    // initialised last, so it starts with them in place and with at most four bots.
    ServerBotsTest()
    {
        AI::registerAIConsoleMethods();
        AI::reset();
        // Fresh AI managers, then the demo's AI templates again.
        for (const char* line : {"aiSettings.setNVehiclesTypes 2", "aiSettings.setNBehaviours 6", "aiSettings.setNSides 2",
                                 "aiSettings.setMaxNBots 4", "aiSettings.setWorldMapSize 512 512",
                                 "run objects/demo/ai/soldier.con", "run objects/demo/ai/rifle.con",
                                 "run objects/demo/ai/car.con"}) {
            std::string result;
            io::mainConsole->executeLine(line, result, c_totalAccess);
        }
        m_main = std::make_unique<AIMain>();
        m_main->init();
    }
    ~ServerBotsTest() override
    {
        if (m_server != nullptr) {
            // A copy of the list, because destroying a player changes the manager's own list while
            // the loop is running.
            const world::PlayerList players = world::playerManager->getPlayers();
            for (world::IPlayer* p : players)
                m_server->players().destroyPlayer(p);
        }
        // The world's AI objects read their templates as they go: the world
        // goes before the AI's managers do.
        if (world::objectManager != nullptr)
            world::objectManager->clearWorld();
        m_main.reset();
        AI::kill();
    }
    // Reset by hand in the destructor, since left to itself it would be destroyed only after
    // AI::kill had run.
    std::unique_ptr<AIMain> m_main;
};

TEST_F(ServerBotsTest, AnAIPlayerGetsABotWhichIsDeactivatedWithItsPlayerAndReused)
{
    ASSERT_NE(m_server, nullptr);
    BotManager* bots = m_main->getBotManager();
    ASSERT_NE(bots, nullptr);
    const int32_t bravo = m_server->administration().addUnspawnedAIPlayer("Bravo", 2);
    ASSERT_GE(bravo, 0);
    EXPECT_EQ(bots->getBotCount(), 1u);
    // Kept past the end of its player, so that the check on Charlie can tell a reused bot from a
    // new one by its address.
    Bot* bot = bots->getBotOfPlayerId(bravo);
    ASSERT_NE(bot, nullptr);
    EXPECT_EQ(bot->getTeam(), 2);
    EXPECT_EQ(bot->getPlayerName(), "Bravo");
    EXPECT_TRUE(bot->isDead()) << "not spawned";

    // Its player destroyed: the bot stops playing and waits for the next.
    ASSERT_TRUE(m_server->players().destroyPlayer(world::playerManager->getPlayerById(bravo)));
    EXPECT_EQ(bots->getNumberOfDeactivatedBots(), 1u);
    // A deactivated bot still counts in getBotCount, but it can no longer be found by its former
    // player's id.
    EXPECT_EQ(bots->getBotOfPlayerId(bravo), nullptr);
    const int32_t charlie = m_server->administration().addUnspawnedAIPlayer("Charlie", 1);
    ASSERT_GE(charlie, 0);
    EXPECT_EQ(bots->getBotCount(), 1u) << "the deactivated bot is reused";
    EXPECT_EQ(bots->getNumberOfDeactivatedBots(), 0u);
    EXPECT_EQ(bots->getBotOfPlayerId(charlie), bot);
    EXPECT_EQ(bot->getTeam(), 1);
    // Frames of the AI step no bot whose player is gone or dead.
    for (int i = 0; i < 3; ++i) {
        m_main->addTime(1.0f / 30.0f);
        m_main->update();
    }
    EXPECT_EQ(bots->getAliveCount(), 0u);
}

TEST_F(ServerBotsTest, ABotLivesOnlyOnceItsSoldierSpawned)
{
    ASSERT_NE(m_server, nullptr);
    m_server->setIsAiLevel(true);
    // Made before the bot is added, so that no message about it is missed.
    halvo::test::MessageCapture capture;
    const int32_t id = m_server->administration().addUnspawnedAIPlayer("Alpha", 1);
    TWPlayer* alpha = TWPlayer::from(world::playerManager->getPlayerById(id));
    ASSERT_NE(alpha, nullptr);
    BotManager* bots = m_main->getBotManager();
    m_main->addTime(1.0f / 30.0f);
    m_main->update();
    EXPECT_EQ(bots->getAliveCount(), 0u);
    alpha->setSpawnGroup(3);
    alpha->setKit(1);
    // The first server frame sets the game going; after it the spawn is asked for directly, in at
    // most four tries.
    m_server->update(1, 1.0f / 30.0f);
    for (int i = 0; i < 4 && !alpha->isAlive(); ++i)
        m_server->rounds().spawnPlayer(alpha);
    ASSERT_TRUE(alpha->isAlive());
    m_main->addTime(1.0f / 30.0f);
    m_main->update();
    EXPECT_EQ(bots->getAliveCount(), 1u);
    EXPECT_TRUE(capture.contains(DTDebug, "Bot 0 alive 'Alpha'"));
    EXPECT_TRUE(capture.texts(DTWarning).empty() || capture.texts(DTWarning)[0].find("no equipment") == std::string::npos);
    // Killed from the console: the next frame counts it among the dead.
    auto run = [](const std::string& line) {
        std::string result;
        io::mainConsole->executeLine(line, result, c_totalAccess);
        return result;
    };
    // Bot names are compared with their case, so "alpha" does not find Alpha.
    EXPECT_EQ(run("AI.killBotName alpha"), "Failed to find bot with name: alpha. Check caps.");
    EXPECT_EQ(run("AI.killBotId 4"), "Failed to find bot with id: 4.");
    EXPECT_EQ(run("AI.deactivateBot " + std::to_string(id)), "0") << "a living bot stays";
    // The kill command takes the bot's own number, counted from 0, and not the player id.
    EXPECT_EQ(run("AI.killBotId 0"), "Bot Alpha id: 0 has been killed.");
    EXPECT_FALSE(alpha->isAlive());
    m_main->addTime(1.0f / 30.0f);
    m_main->update();
    EXPECT_EQ(bots->getAliveCount(), 0u);
    EXPECT_TRUE(capture.contains(DTDebug, "Bot 0 dead 'Alpha'"));
    // The message after the check is evaluated only if the check fails, so the first element is
    // never read from an empty list.
    EXPECT_TRUE(capture.texts(DTAssert).empty()) << capture.texts(DTAssert)[0];
}

TEST_F(ServerBotsTest, ABotWhosePlayerIsDestroyedWhileAliveIsDeactivatedAndNeverSteppedAgain)
{
    ASSERT_NE(m_server, nullptr);
    m_server->setIsAiLevel(true);
    const int32_t id = m_server->administration().addUnspawnedAIPlayer("Delta", 1);
    TWPlayer* delta = TWPlayer::from(world::playerManager->getPlayerById(id));
    ASSERT_NE(delta, nullptr);
    delta->setSpawnGroup(3);
    delta->setKit(1);
    m_server->update(1, 1.0f / 30.0f);
    for (int i = 0; i < 4 && !delta->isAlive(); ++i)
        m_server->rounds().spawnPlayer(delta);
    ASSERT_TRUE(delta->isAlive());
    BotManager* bots = m_main->getBotManager();
    m_main->addTime(1.0f / 30.0f);
    m_main->update();
    ASSERT_EQ(bots->getAliveCount(), 1u);
    // Kicked alive: the bot leaves the living at once and waits for a player.
    ASSERT_TRUE(m_server->players().destroyPlayer(delta));
    // Checked with no AI frame in between: destroying the player must itself take the bot off the
    // list of the living.
    EXPECT_EQ(bots->getAliveCount(), 0u);
    EXPECT_EQ(bots->getNumberOfDeactivatedBots(), 1u);
    EXPECT_EQ(bots->getBotOfPlayerId(id), nullptr);
    for (int i = 0; i < 3; ++i) {
        m_main->addTime(1.0f / 30.0f);
        m_main->update();
    }
    // One AI frame ran while Delta lived and three after he was gone, so a count above 1 would
    // mean that a bot without a player was stepped.
    EXPECT_EQ(bots->getRecord(0)->planExecutionCount, 1) << "stepped only while its player lived";
}
