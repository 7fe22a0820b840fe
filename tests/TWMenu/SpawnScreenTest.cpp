// The spawn screen on the menu host: kits and counts of the player's team,
// the team change, suicide, the countdown, the lost spawn point and the
// panels that are not there yet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TWMenu/HudFrame.h"
#include "TWMenu/MenuComponents.h"
#include "TWMenu/MenuGame.h"
#include "TWMenu/MenuMapNode.h"
#include "TWMenu/SpawnInterface.h"
#include "TWMenu/TWMenu.h"

namespace {

using namespace tovi::tw;

// Ann (1, team 2, local, dead) with four team-mates and one enemy.
struct SpawnGame final : NoMenuGame {
    int getGameState() override { return state; }
    bool getLocalPlayer(MenuPlayer& out) override
    {
        out = players.front();
        return true;
    }
    std::vector<MenuPlayer> getPlayers() override { return players; }
    std::vector<MenuSupplyDepot> getSupplyDepots() override { return depots; }
    bool getKitTexts(int team, int kit, MenuKitTexts& out) override
    {
        if (team != 2 || kit == 4)
            return false;
        out = {"Kits/icon" + std::to_string(kit) + ".tga", "KIT_" + std::to_string(kit), "ACTIVE_" + std::to_string(kit)};
        return true;
    }
    bool getSpawnGroupTeam(int group, int& team) override
    {
        team = group == 3 ? 2 : 1;
        return group == 3 || group == 4;
    }
    bool requestTeam(int team) override { return sent.push_back("team " + std::to_string(team)), true; }
    std::vector<MenuSpawnPoint> getSpawnPoints(int team) override
    {
        return team == 2 ? std::vector<MenuSpawnPoint>{{4, 1, 0, 0}} : std::vector<MenuSpawnPoint>{};
    }
    bool commitSuicide() override { return sent.push_back("suicide"), true; }
    bool setKit(int kit) override { return sent.push_back("kit " + std::to_string(kit)), true; }

    static MenuPlayer player(int id, int team, int kit)
    {
        MenuPlayer p;
        p.id = id, p.team = team, p.soldierKit = kit, p.alive = kit >= 0;
        return p;
    }
    std::vector<MenuPlayer> players = {player(1, 2, 1), player(2, 2, 1), player(3, 2, 1), player(4, 2, 3),
                                       player(5, 2, -1), player(6, 1, 0)};
    std::vector<std::string> sent;
    std::vector<MenuSupplyDepot> depots;
    int state = 1;
};

struct SpawnApp final : NoMenuApplication {
    IMenuGame* getMenuGame() override { return &game; }
    SpawnGame game;
};

class SpawnScreenTest : public ::testing::Test {
protected:
    SpawnInterface& spawn() { return m_menu.inGameComponents()->spawnInterface(); }
    std::string data(const std::string& path)
    {
        std::string text;
        return m_menu.getDataText(path, text) ? text : "absent";
    }

    SpawnApp m_app;
    TWMenu m_menu{m_app};
};

TEST_F(SpawnScreenTest, ShownItCountsTeamMatesKitsAndWritesTheTeamsKitTexts)
{
    spawn().update(0.1f);   // hidden: nothing counted
    EXPECT_EQ(data("Kit/NrOfAssault"), "0");
    EXPECT_EQ(data("Kit/ShowKit"), "0");
    m_menu.setStartingGame(SGJoined);
    spawn().show(true);
    spawn().update(0.1f);
    EXPECT_EQ(data("Kit/ShowKit"), "2");
    // The local player and the enemy are left out, the free camera too.
    const char* const expected[][2] = {{"NrOfScout", "0"}, {"NrOfAssault", "2"}, {"NrOfAT", "0"},
                                       {"NrOfMedic", "1"}, {"NrOfEngineer", "0"}};
    for (const auto& [name, count] : expected)
        EXPECT_EQ(data(std::string("Kit/") + name), count) << name;
    EXPECT_EQ(data("Kit/Icons/KitIcon1"), "Kits/icon0.tga");
    EXPECT_EQ(data("Kit/Strings/KitName4"), "KIT_3");
    EXPECT_EQ(data("Kit/Strings/ActiveKitName2"), "ACTIVE_1");
    EXPECT_EQ(data("Kit/Strings/KitName5"), "");   // no template: left as it was
    EXPECT_EQ(data("ChangeTeam/ShowChangeTeam"), "true");

    m_menu.setStartingGame(SGSkirmish);
    spawn().update(0.1f);
    EXPECT_EQ(data("ChangeTeam/ShowChangeTeam"), "false");
    // Closed, the kits go at once: a round's end closes the screen and no
    // update follows while the round is over.
    spawn().show(false);
    EXPECT_EQ(data("Kit/ShowKit"), "0");
}

TEST_F(SpawnScreenTest, TeamChangeSuicideAndTheWayToTheScoreboard)
{
    m_menu.setDataText("ChangeTeam/NewTeam", "2");   // already on team 2: nothing sent
    EXPECT_EQ(m_menu.callAction("ChangeTeam/ChangeTeam"), "false");
    EXPECT_EQ(data("ChangeTeam/AllowTeamChange"), "0");
    m_menu.setDataText("ChangeTeam/NewTeam", "1");
    spawn().setSelectedSpawnGroup(3);
    EXPECT_EQ(m_menu.callAction("ChangeTeam/ChangeTeam"), "true");
    EXPECT_EQ(data("ChangeTeam/AllowTeamChange"), "1");
    EXPECT_EQ(spawn().getSelectedSpawnGroup(), 0);
    EXPECT_EQ(m_menu.callAction("Suicide/Suicide"), "true");
    EXPECT_EQ(m_app.game.sent, (std::vector<std::string>{"team 1", "suicide"}));

    // Done on a panel that is not open answers false; the scoreboard takes the screen's place.
    spawn().show(true);
    for (const char* action : {"Kit/DoneSpawnScoreboard", "Kit/DoneMapVoteInterface"})
        EXPECT_EQ(m_menu.callAction(action), "false") << action;
    EXPECT_TRUE(spawn().isShown());
    EXPECT_EQ(m_menu.callAction("Kit/ScoreboardSpawnInterface"), "true");
    EXPECT_FALSE(spawn().isShown());
    EXPECT_TRUE(m_menu.inGameComponents()->isScoreboardShown());
    m_menu.inGameComponents()->showScoreboard(0, 0);   // closed again by the game
    spawn().show(true);
    // The world stays behind the screen unless the option says otherwise, in game.
    m_menu.setRequestedMenuState(1);
    EXPECT_FALSE(spawn().coversWorld(true));
    EXPECT_TRUE(spawn().coversWorld(false));
    EXPECT_EQ(m_menu.callAction("Kit/DoneSpawnInterface"), "true");
    EXPECT_FALSE(spawn().isShown());
    EXPECT_FALSE(spawn().coversWorld(false));
}

TEST_F(SpawnScreenTest, KitChangeAtASupplyPointSkipsTheCarriedKit)
{
    struct Case {
        bool offered;
        int gameKit, selected;
        bool next;
        int expected;
    } cases[] = {
        {true, 0, 4, true, 1}, {true, 4, 0, false, 3}, {false, 0, 4, true, 4}, {true, 2, 1, true, 3},
    };
    for (const Case& c : cases) {
        spawn().kits().m_showChangeKit = c.offered;
        spawn().kits().m_gameKit = c.gameKit;
        spawn().kits().m_selectedKit = c.selected;
        c.next ? spawn().nextKit() : spawn().previousKit();
        EXPECT_EQ(spawn().kits().m_selectedKit, c.expected) << c.gameKit << " " << c.selected;
    }
    spawn().kits().m_showChangeKit = true;
    spawn().changeKit();
    EXPECT_FALSE(spawn().kits().m_showChangeKit);
    EXPECT_EQ(m_app.game.sent.back(), "kit 3");
}

// The HUD's frame takes the kit change back once the player has left the
// reach of a depot with supplies (a heal-only depot has none); in an
// armoured personnel carrier it stays.
TEST_F(SpawnScreenTest, TheKitChangeGoesWhenThePlayerLeavesTheSupplyPoint)
{
    struct Case {
        float x;
        bool reloads, inApc, kept;
    } cases[] = {{2, true, false, true}, {4, true, false, false}, {2, false, false, false}, {40, true, true, true}};
    for (const Case& c : cases) {
        m_app.game.depots = {{0, 0, 3, false, c.reloads, true}};
        m_app.game.players.front().x = c.x;
        m_app.game.players.front().inApc = c.inApc;
        spawn().kits().m_showChangeKit = true;
        m_menu.hudScreenHooks().checkKitChange();
        EXPECT_EQ(spawn().kits().m_showChangeKit, c.kept) << c.x << " " << c.reloads << " " << c.inApc;
    }
}

TEST_F(SpawnScreenTest, CountdownAndLostSpawnPointReopenTheScreen)
{
    spawn().startCountdown();
    m_app.game.state = 4;   // paused: the countdown waits
    spawn().updateSpawnState(10.0f);
    EXPECT_FLOAT_EQ(spawn().getCountdown(), 5.0f);
    m_app.game.state = 1;
    spawn().updateSpawnState(5.5f);
    EXPECT_FALSE(spawn().isShown());
    spawn().updateSpawnState(0.1f);
    EXPECT_TRUE(spawn().isShown());
    EXPECT_FALSE(spawn().isCountdownActive());
    EXPECT_EQ(data("SpawnText"), "RESPAWN_SPAWN_POINT_NOT_SELECTED");

    // Group 4, picked on the map, is team 1's now: the screen reopens once,
    // unless the player closed it.
    MenuMapNode& map = m_menu.inGameComponents()->mapNode();
    map.setInteractive(true);
    EXPECT_TRUE(map.pick(307.5f, -182.5f));   // the minimap's centre
    EXPECT_EQ(spawn().getSelectedSpawnGroup(), 4);
    EXPECT_EQ(m_menu.callAction("Kit/CloseSpawnInterface"), "true");
    spawn().updateSpawnState(0.1f);
    EXPECT_FALSE(spawn().isShown());
    spawn().clearClosedByUser();
    spawn().updateSpawnState(0.1f);
    EXPECT_TRUE(spawn().isShown());
    EXPECT_TRUE(spawn().getShowLostSpawnPoint());
    EXPECT_EQ(spawn().getSelectedSpawnGroup(), 0);
    spawn().updateSpawnState(0.1f);
    EXPECT_EQ(data("ShowSpawnText"), "false");
}

// A dead player without lives left is told so in place of the spawn hint;
// living his last one, or where lives are not counted, the hint stays.
TEST_F(SpawnScreenTest, ADeadPlayerOutOfLivesIsToldSoInPlaceOfTheSpawnHint)
{
    const struct {
        bool alive;
        int livesLeft;
        const char* text;
    } cases[] = {{false, -1, "RESPAWN_SPAWN_POINT_NOT_SELECTED"},
                 {false, 2, "RESPAWN_SPAWN_POINT_NOT_SELECTED"},
                 {false, 0, "RESPAWN_NO_LIVES_LEFT"},
                 {true, 0, "RESPAWN_SPAWN_POINT_NOT_SELECTED"}};
    for (const auto& c : cases) {
        m_app.game.players.front().alive = c.alive;
        m_app.game.players.front().livesLeft = c.livesLeft;
        spawn().updateSpawnState(0.1f);
        EXPECT_EQ(data("SpawnText"), c.text) << c.alive << " " << c.livesLeft;
    }
}

} // namespace

namespace {

// The HUD update's calls: a dead player's first frames open the screen
// once per round and start the countdown; spawning ends it.
TEST_F(SpawnScreenTest, TheHudOpensTheScreenOncePerRoundAndSpawningEndsTheCountdown)
{
    HudScreenHooks& hud = m_menu.hudScreenHooks();
    HudFrame frame;
    hud.updateDead(frame, 0.1f, true);
    EXPECT_TRUE(spawn().isShown());
    EXPECT_TRUE(spawn().isCountdownActive());
    EXPECT_EQ(m_menu.callAction("Kit/CloseSpawnInterface"), "true");
    hud.updateDead(frame, 0.1f, false);
    EXPECT_FALSE(spawn().isShown());   // closed by the player: stays closed
    hud.setAlive(true);
    EXPECT_FALSE(spawn().isCountdownActive());
    EXPECT_FALSE(hud.reopenSpawnScreen());
    hud.resetDebriefing();   // the next round
    hud.updateDead(frame, 0.1f, false);
    EXPECT_TRUE(spawn().isShown());
    EXPECT_TRUE(hud.spawnScreenOpen());
}

// A spawn the screen did not ask for (the server's console, a script) still
// closes it in the first frame the player is alive; later frames leave a
// screen opened while alive alone.
TEST_F(SpawnScreenTest, TheScreenClosesWhenThePlayerGetsASoldierWhateverMadeTheSpawn)
{
    HudScreenHooks& hud = m_menu.hudScreenHooks();
    HudFrame frame;
    hud.setAlive(false);
    hud.updateDead(frame, 0.1f, true);
    ASSERT_TRUE(spawn().isShown());
    hud.setAlive(true);   // spawned without Done
    EXPECT_FALSE(spawn().isShown());
    spawn().show(true);   // the in-game menu key while alive
    hud.setAlive(true);
    EXPECT_TRUE(spawn().isShown());
}

} // namespace
