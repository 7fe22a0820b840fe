// The game base: kits and skins, remote administration, the map and player
// lists, random names, votes, queued input and the texts of retired operations.
#include <set>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Console.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldPlayer/Player.h"
#include "Engine/WorldPlayer/PlayerManager.h"
#include "TWGame/Game.h"
#include "TWGame/TestGame.h"
#include "support/SetupFixture.h"

using namespace tovi::kov2;
using halvo::test::MessageCapture;
using tovi::tw::Game;

namespace {

// Swaps the global player manager for a fresh one, so the players a test adds are the only ones
// the game finds by id, name or local player. The old manager comes back when the test ends, and
// later tests see nothing of this one's players.
class GameBaseTest : public SetupTest {
protected:
    GameBaseTest() { world::playerManager = m_players; }
    ~GameBaseTest() override
    {
        // The global is put back before the test's manager is released, so it does not point at a
        // released manager in between.
        world::playerManager = m_previousPlayers;
        m_players->release();
    }
    // The caller picks the id because votes, cameras and artillery calls are matched by it. Name
    // and id are set before the player joins the manager, so it is complete when added.
    world::IPlayer* addPlayer(int32_t id, const std::string& name)
    {
        auto* player = new world::Player;
        player->setName(name);
        player->setId(id);
        m_players->addPlayer(player);
        return player;
    }
    // Creates the template through the console, as a script would. The command's result text is
    // not looked at: a failed creation shows as a null from the lookup by name, which is why the
    // callers assert on the pointer before they use it.
    static world::IObjectTemplate* simpleTemplate(const std::string& name)
    {
        std::string result;
        io::mainConsole->execute("ObjectTemplate.create SimpleObject " + name + "\n", result, EFNone);
        return world::objectTemplateManager->getTemplateByName(name);
    }

    // Filled in while the members are initialised, which is before the constructor body overwrites
    // the global, so this really is the earlier manager.
    world::IPlayerManager* m_previousPlayers = world::playerManager;
    world::PlayerManager* m_players = new world::PlayerManager;
};

TEST_F(GameBaseTest, ConstructionDefaultsAndTheConstructorWarning)
{
    // The capture has to exist before the game, since the warning is raised inside the
    // constructor.
    MessageCapture capture;
    TestGame game;
    EXPECT_TRUE(capture.contains(DTWarning, "called Game() constructor"));
    EXPECT_EQ(game.getGamePlayMode(), 1);
    EXPECT_FLOAT_EQ(game.getMaxNameTagDistance(), 50.0f);
    EXPECT_FLOAT_EQ(game.getMaxNameTagDistanceScope(), 300.0f);
    EXPECT_EQ(game.getPlayersNeededToStart(), 2);
    EXPECT_FALSE(game.isAiLevel());
    EXPECT_FALSE(game.getUseActiveCombatArea());
    EXPECT_FALSE(game.isStartConditionMet());
}

TEST_F(GameBaseTest, KitsAndSkinsKeepTheirFirstEntry)
{
    TestGame game;
    // Kits are stored under team * 256 + kit, so team 1 with kit 3 is key 1 * 256 + 3 = 259 and
    // team 2 with kit 0 is key 512. A second call for the same key leaves the first name in place,
    // and "Other" is dropped.
    game.setKit(1, 3, "Medic");
    game.setKit(1, 3, "Other");
    game.setKit(2, 0, "Scout");
    // A negative team keeps its low 24 bits in the key: -1 becomes 0xFFFFFF, and with kit 1 the
    // key is 0xFFFFFF01. It therefore cannot run into the keys of teams 1 and 2.
    game.setKit(-1, 1, "Masked");
    EXPECT_EQ(game.getKits().at(259), "Medic");
    EXPECT_EQ(game.getKits().at(512), "Scout");
    EXPECT_EQ(game.getKits().at(0xFFFFFFu * 256u + 1u), "Masked");

    // Started only now, so it holds the messages of the skin calls and none from the construction.
    // A lookup that succeeds logs the skin it returns; one for a team without a skin warns and
    // gives an empty string.
    MessageCapture capture;
    game.setTeamSkin(1, "A");
    game.setTeamSkin(1, "B");
    EXPECT_EQ(game.getTeamSkin(1), "A");
    EXPECT_TRUE(capture.contains(DTDebug, "getTeamSkin - returning: A"));
    EXPECT_EQ(game.getTeamSkin(2), "");
    EXPECT_TRUE(capture.contains(DTWarning, "getTeamSkin - couldn't find team!"));
}

TEST_F(GameBaseTest, RemoteAdminTakesAtMostEightCharactersAndTellsTheApplication)
{
    // Supplies the server shell into which the game copies its remote administration state; the
    // test reads both sides to see that they agree.
    AppSetup setup;
    TestGame game;
    // Nine characters are one too many. The refusal changes neither the game nor the shell, and
    // the password is not cut down to fit.
    EXPECT_FALSE(game.enableRemoteAdmin("123456789"));
    EXPECT_FALSE(game.isRemoteAdminEnabled());
    EXPECT_FALSE(setup.serverShell().m_remoteAdminEnabled);
    // Eight characters is the longest password accepted, and it reaches the shell whole.
    EXPECT_TRUE(game.enableRemoteAdmin("12345678"));
    EXPECT_TRUE(game.isRemoteAdminEnabled());
    EXPECT_EQ(game.getRemoteAdminPassword(), "12345678");
    EXPECT_TRUE(setup.serverShell().m_remoteAdminEnabled);
    EXPECT_EQ(setup.serverShell().m_remoteAdminPassword, "12345678");
    game.disableRemoteAdmin();
    EXPECT_FALSE(game.isRemoteAdminEnabled());
    EXPECT_FALSE(setup.serverShell().m_remoteAdminEnabled);
}

TEST_F(GameBaseTest, ListMapsAndPlayersWithTheirVotes)
{
    AppSetup setup;
    TestGame game;
    // The map list is read from the shell, and a map's place in it is the index that votes use.
    // The second map has mode 7, which has no name of its own and is printed as GPM_CQ.
    setup.serverShell().m_maps.levels = {
        {"Demo", tovi::tw::GPM_CQ, "Halvo"}, {"Two", 7, "Halvo"}, {"Three", tovi::tw::GPM_TDM, "M"}};
    // Votes for the same index add up, so map 2 ends with NumVotes:2. A map without votes gets no
    // NumVotes part at all, as the first two lines of the expected text show.
    game.addMapVote(2);
    game.addMapVote(2);
    game.addMapVote(256); // outside the table: ignored
    game.addMapVote(-1);
    EXPECT_EQ(game.listMaps(), "Map:0 'Demo' Mod:Halvo GPM:GPM_CQ\n"
                               "Map:1 'Two' Mod:Halvo GPM:GPM_CQ\n"
                               "Map:2 'Three' Mod:M GPM:GPM_TDM NumVotes:2\n");

    world::IPlayer* ann = addPlayer(0, "Ann");
    world::IPlayer* bot = addPlayer(3, "Bot");
    bot->setFlags(world::c_playerIsAi);
    m_players->setLocalPlayer(ann);
    // The two numbers are added for the listing: 1 + 2 gives NumVotes:3 for player 3.
    game.setPlayerVotes(3, 1, 2);
    // Id 300 lies outside the vote table. The write is dropped and the read below gives 0 instead
    // of 9 or 18.
    game.setPlayerVotes(300, 9, 9);
    EXPECT_EQ(game.getPlayerVotes(300), 0);
    // The blanks are part of the format: each remark ends with one, and "is ai" also begins with
    // one, which makes the double blanks. Ann has no votes, so her line stops after "is local ".
    EXPECT_EQ(game.listPlayers(), "id:0 Ann is local \n"
                                  "id:3 Bot is remote  is ai  NumVotes:3\n");
    EXPECT_EQ(game.getPlayer(3), bot);
    EXPECT_TRUE(game.killPlayerById(3));
    // No player has id 4, so there is nobody to kill and the call reports false.
    EXPECT_FALSE(game.killPlayerById(4));
}

TEST_F(GameBaseTest, RandomNamesAvoidNamesInUse)
{
    TestGame game;
    // Team 3 has no names yet, so the plain word "Player" is the candidate, and it is used
    // unnumbered while nobody has it.
    EXPECT_EQ(game.getRandomName(3), "Player");
    addPlayer(0, "Player");
    addPlayer(1, "Player2");
    // With "Player" and "Player2" taken the answer is "Player3". "Player1" is free but is not
    // offered: numbering of the plain word passes over 1, unlike the numbering of paired names
    // further down.
    EXPECT_EQ(game.getRandomName(3), "Player3");

    // Unequal lists without random names: only the first two pairs count.
    game.addFirstNameOnTeam(1, "A");
    game.addFirstNameOnTeam(1, "B");
    game.addSecondNameOnTeam(1, "X");
    game.addSecondNameOnTeam(1, "Y");
    // Two first names against three second names leave min(2, 3) = 2 pairs, so "Z" is not used.
    game.addSecondNameOnTeam(1, "Z");
    game.addFirstNameOnTeam(3, "Ignored");
    {
        MessageCapture capture;
        // A set drops repeats, so fifty draws shrink to the distinct names seen. It must hold both
        // pairs and no mixture such as "A Y": first and second name come from the same index. So
        // many draws make it very unlikely that one pair fails to turn up.
        std::set<std::string> seen;
        for (int i = 0; i < 50; ++i)
            seen.insert(game.getRandomName(1));
        EXPECT_EQ(seen, (std::set<std::string>{"A X", "B Y"}));
        EXPECT_TRUE(capture.contains(DTWarning, "QXV: Not equal amout of first and second names on team 1"));
    }
    // Both pairs taken: the last candidate gets a number.
    addPlayer(2, "A X");
    addPlayer(3, "B Y");
    // Which pair is tried last depends on the random draw, so either one may carry the number, and
    // here numbering begins at 1.
    const std::string numbered = game.getRandomName(1);
    EXPECT_TRUE(numbered == "A X1" || numbered == "B Y1") << numbered;

    game.setRandomNames(true);
    // Switched on first, so the false read below comes from this call and not from a value that
    // was false anyway.
    game.setRandomNames(false);
    EXPECT_FALSE(game.getRandomNames());
}

TEST_F(GameBaseTest, InputQueuesCombatAreaProjectilesAndRetiredOperations)
{
    TestGame game;
    io::PlayerInput input;
    game.addPlayerInput(5, input); // no queue: ignored
    EXPECT_EQ(game.getInputQueue(5), nullptr);
    // A queue has to be opened for the player id before input for it is kept. The input sent
    // earlier is not kept for later, so the size below is 2 and not 3.
    game.openInputQueue(5);
    game.addPlayerInput(5, input);
    game.addPlayerInput(5, input);
    ASSERT_NE(game.getInputQueue(5), nullptr);
    EXPECT_EQ(game.getInputQueue(5)->size(), 2u);

    // The arguments are two opposite corners, x and z of each, in either order. The stored form is
    // the lower corner with a size: x from min(10, -10) = -10 with width 20, and z from min(40,
    // 20) = 20 with depth 20.
    game.setActiveCombatArea(10.0f, 40.0f, -10.0f, 20.0f);
    EXPECT_TRUE(game.getUseActiveCombatArea());
    world::CombatArea area = game.getActiveCombatArea();
    EXPECT_FLOAT_EQ(area.minX, -10.0f);
    EXPECT_FLOAT_EQ(area.minZ, 20.0f);
    EXPECT_FLOAT_EQ(area.width, 20.0f);
    EXPECT_FLOAT_EQ(area.depth, 20.0f);

    world::IObjectTemplate* mine = simpleTemplate("GameBaseMine");
    ASSERT_NE(mine, nullptr);
    world::IObject* first = mine->createObject();
    world::IObject* second = mine->createObject();
    world::IObject* third = mine->createObject();
    // New entries go to the front: after three calls the list is third, second, first. Adding
    // first again moves it instead of listing it twice, which gives first, third, second.
    game.addProjectile(first, -1);
    game.addProjectile(second, -1);
    game.addProjectile(third, -1);
    game.addProjectile(first, -1);
    EXPECT_EQ(game.getProjectiles(), (std::list<world::IObject*>{first, third, second}));
    game.removeProjectile(second);
    EXPECT_EQ(game.getProjectiles(), (std::list<world::IObject*>{first, third}));
    // Freed without leaving the list (a level's end destroys it directly): left out, not read.
    third->destroy();
    EXPECT_EQ(game.getProjectiles(), (std::list<world::IObject*>{first}));
    first->destroy();
    second->destroy();

    // The retired operations still answer, with a failure value where they return one. Four calls
    // leave three error texts, so one of the last two refuses without a message.
    MessageCapture capture;
    EXPECT_EQ(game.createPlayer(), -1);
    game.update(1, 0.1f);
    EXPECT_FALSE(game.spawnPlayerById(1));
    EXPECT_EQ(game.createAIPlayer(), -1);
    EXPECT_EQ(capture.texts(DTError),
              (std::vector<std::string>{"createPlayer in Game are not in use any more, use client or Server version!",
                                        "Game::update should NOT be called!",
                                        "This function is outdated, look in GameServer instead."}));
}

// At namespace scope so that handlers without captures can count in it. It outlives a single test,
// so both artillery tests set it to zero before they count.
int s_artilleryCalls = 0;

TEST_F(GameBaseTest, PlacedCamerasListInOrderAndOnlyTheLocalPlayersCallsForArtillery)
{
    TestGame game;
    // Whether a placed object is a call for artillery is decided by comparing the owner's id, here
    // 7, with the local player's.
    m_players->setLocalPlayer(addPlayer(7, "Scout"));
    addPlayer(8, "Other");
    tovi::tw::setArtilleryCallHandler([] { ++s_artilleryCalls; });
    world::IObjectTemplate* cameraTemplate = simpleTemplate("GameBaseCamera");
    ASSERT_NE(cameraTemplate, nullptr);
    world::IObject* local = cameraTemplate->createObject();
    world::IObject* remote = cameraTemplate->createObject();
    world::IObject* third = cameraTemplate->createObject();
    // One step of a sequence. Both expectations are totals after that step, not changes made by
    // it, so moving a row alters what the rows after it must expect.
    struct Case {
        world::IObject* camera;
        int32_t owner;
        int artilleryCalls;
        std::list<world::IObject*> listed;
    };
    const Case cases[] = {
        {local, 7, 1, {local}},                 // the local player's camera: a call for artillery
        {remote, 8, 1, {local, remote}},        // another player's: listed, no call
        {local, 7, 1, {local, remote}},         // placed once: no second entry or call
        {nullptr, 7, 1, {local, remote}},       // nothing to add
        {third, 8, 1, {local, remote, third}},
    };
    s_artilleryCalls = 0;
    for (const Case& c : cases) {
        game.addCamera(c.camera, c.owner);
        EXPECT_EQ(s_artilleryCalls, c.artilleryCalls);
        EXPECT_EQ(game.getCameras(), c.listed);
    }
    // A camera that goes leaves the list; a later one joins at its end.
    remote->destroy();
    EXPECT_EQ(game.getCameras(), (std::list<world::IObject*>{local, third}));
    world::IObject* fourth = cameraTemplate->createObject();
    // Owned by the local player and not listed before, so it makes the second call. It also shows
    // that the list still takes entries after one has been destroyed.
    game.addCamera(fourth, 7);
    EXPECT_EQ(game.getCameras(), (std::list<world::IObject*>{local, third, fourth}));
    EXPECT_EQ(s_artilleryCalls, 2);
    // -1 stands for no target; otherwise the value is the id of an object.
    EXPECT_EQ(game.getCameraTarget(), -1);
    game.setCameraTarget(int32_t(third->getId()));
    EXPECT_EQ(game.getCameraTarget(), int32_t(third->getId()));
    tovi::tw::setArtilleryCallHandler(nullptr);
    game.addCamera(cameraTemplate->createObject(), 7); // without a handler nothing is announced
    EXPECT_EQ(s_artilleryCalls, 2);
    for (world::IObject* camera : game.getCameras())
        camera->destroy();
    // Cleared while the manager is still alive; the fixture releases it right after the test.
    m_players->setLocalPlayer(nullptr);
}

// A marker the local player placed is his call for artillery; another
// player's is only listed. A placed-again marker moves to the front and is
// a new call.
TEST_F(GameBaseTest, OnlyTheLocalPlayersArtilleryCallIsAnnounced)
{
    TestGame game;
    m_players->setLocalPlayer(addPlayer(7, "Scout"));
    addPlayer(8, "Other");
    s_artilleryCalls = 0;
    tovi::tw::setArtilleryCallHandler([] { ++s_artilleryCalls; });
    world::IObjectTemplate* markerTemplate = simpleTemplate("GameBaseMarker");
    ASSERT_NE(markerTemplate, nullptr);
    world::IObject* mine = markerTemplate->createObject();
    world::IObject* theirs = markerTemplate->createObject();
    game.addProjectile(mine, 7);
    EXPECT_EQ(s_artilleryCalls, 1);
    game.addProjectile(theirs, 8);
    // Placing the other player's marker again, this time for nobody, does not count either. An
    // owner of -1 does not match the local id 7.
    game.addProjectile(theirs, -1);
    EXPECT_EQ(s_artilleryCalls, 1) << "another player's, or nobody's";
    game.addProjectile(mine, 7);
    EXPECT_EQ(s_artilleryCalls, 2);
    // The other marker was at the front until the local player's was placed again, so this order
    // proves the move.
    EXPECT_EQ(game.getProjectiles(), (std::list<world::IObject*>{mine, theirs}));
    tovi::tw::setArtilleryCallHandler(nullptr);
    mine->destroy();
    theirs->destroy();
    m_players->setLocalPlayer(nullptr);
}

TEST_F(GameBaseTest, ConsoleRowsReachTheRunningGame)
{
    AppSetup setup;
    // Runs one console line and hands back its result text. The line break is added here, so the
    // calls below pass bare commands.
    auto run = [](const std::string& line) {
        std::string result;
        io::mainConsole->execute(line + "\n", result, EFQuietErrors);
        return result;
    };
    EXPECT_EQ(run("game.getGameLevelPath"), "Unknown object or method!"); // no game: no row
    TestGame game;
    // From here on the console's game rows are found and act on this object.
    world::setCurrentGame(&game);
    // The kit is given by its enumeration name. KTMedic counts as 3 in the key, 1 * 256 + 3 = 259,
    // and KTScout as 0, which gives 512 for team 2.
    run("game.setKit 1 KTMedic Medic");
    run("game.setKit 2 KTScout Scout");
    run("game.setTeamSkin 2 Soldier");
    run("game.setActiveCombatArea 1 2 3 4");
    EXPECT_EQ(run("game.getGameLevelPath"), "Levels/Demo/");
    // Taken off before the game leaves its scope. The checks below ask the object itself, so they
    // show that the console rows changed this very game.
    world::setCurrentGame(nullptr);
    EXPECT_EQ(game.getKits().at(259), "Medic");
    EXPECT_EQ(game.getKits().at(512), "Scout");
    EXPECT_EQ(game.getTeamSkin(2), "Soldier");
    EXPECT_TRUE(game.getUseActiveCombatArea());
    // This overload gives the area back as two corners. The console row passed the lower corner
    // first, so the four numbers return in the order they went in.
    float x1, y1, x2, y2;
    game.getActiveCombatArea(x1, y1, x2, y2);
    EXPECT_EQ(std::vector<float>({x1, y1, x2, y2}), std::vector<float>({1, 2, 3, 4}));
}

TEST(GameHelpers, TemplateNameChecksumFoldsSignedCharacters)
{
    // The first argument is the value the fold starts from. Each character is added and the sum
    // taken modulo 255, so an empty name returns the start value unchanged.
    EXPECT_EQ(tovi::tw::templateNameChecksum(0, ""), 0);
    EXPECT_EQ(tovi::tw::templateNameChecksum(0, "A"), 65);
    // 250 + 10 = 260 -> 5
    EXPECT_EQ(tovi::tw::templateNameChecksum(250, "\n"), 5);
    // A negative character: (0 + -1) % 255 = -1, low 8 bits 255.
    EXPECT_EQ(tovi::tw::templateNameChecksum(0, "\xFF"), 255);
}

} // namespace
