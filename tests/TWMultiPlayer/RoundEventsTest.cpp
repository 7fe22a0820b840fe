// The server's score events, team-kill answers, suicide and the campaign
// file on the hosted demo level, with players the server makes itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "HostedRoundTest.h"
#include "Engine/WorldObjTemplBase/FreeCamera.h"
#include "TWMainNewRend/HudFrameSource.h"
#include "TWMultiPlayer/ServerObjects.h"
#include "TWMultiPlayer/ServerPlayers.h"
#include "TWMultiPlayer/ServerRounds.h"
#include "support/DemoLevel.h"
#include "support/GameApplicationStub.h"
#include "support/TestSupport.h"

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Console.h"
#include "Engine/IoNetwork/NetworkManager.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/ICamera.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/IScoreManager.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/GameApplication.h"
#include "TWGame/GameEnums.h"
#include "TWGame/ServerSettings.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/ServerScore.h"

using namespace tovi::kov2;
using tovi::tw::GameServer;
using tovi::tw::TWPlayer;

namespace {

// One server tick in seconds; 30 of them make a second of game time, and each update that play
// runs is given this length.
constexpr float c_eventsTick = 1.0f / 30.0f;

std::string eventsReadFile(const std::string& path)
{
    // Binary mode keeps line ends as they were written, since the tests compare them exactly. A
    // file that cannot be opened reads as an empty string, so a missing file shows up as a failed
    // comparison.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The fixture puts players straight into the hosted server, with no client connection. A test then
// either advances the server with play or calls its parts directly, and reads the result from the
// player, the score manager or the round state. The server comes from the base class and may be
// null, which is why each test asserts it first.
class RoundEventsTest : public halvo::test::HostedRoundTest {
protected:
    // The server hands back an id, which is looked up again to get the player. Group 0 means no
    // spawn group is chosen, so such a player stays dead; tests that need a living one pass 3, a
    // group of team 1. The result is null when the lookup fails.
    TWPlayer* add(const std::string& name, int32_t team, int32_t group)
    {
        TWPlayer* made =
            TWPlayer::from(world::playerManager->getPlayerById(m_server->players().addLocalPlayer(name, team)));
        if (made != nullptr)
            made->setSpawnGroup(group);
        return made;
    }
    void play(int ticks)
    {
        for (int i = 0; i < ticks; ++i)
            m_server->update(1, c_eventsTick);
    }
    // Allows at most three ticks and stops at the first one that finds the player alive. A player
    // who is alive already costs no tick, so calls for several players can be chained.
    bool spawned(TWPlayer* p)
    {
        for (int i = 0; i < 3 && !p->isAlive(); ++i)
            play(1);
        return p->isAlive();
    }
    // A network manager of the test's own when the engine has none.
    void useNetworkManager()
    {
        // A manager that exists already is kept and m_ownNetwork stays null, which tells the
        // destructor to leave the global pointer alone.
        if (io::networkManager != nullptr)
            return;
        m_ownNetwork = std::make_unique<io::NetworkManager>();
        io::networkManager = m_ownNetwork.get();
    }
    ~RoundEventsTest() override
    {
        // This body runs before the members are destroyed, so the global is cleared while the
        // manager still exists. The base class then tears down without a pointer to a freed
        // manager.
        if (m_ownNetwork != nullptr)
            io::networkManager = nullptr;
    }

    // Owns the manager only when useNetworkManager had to make one; null otherwise.
    std::unique_ptr<io::NetworkManager> m_ownNetwork;
};

} // namespace

TEST_F(RoundEventsTest, AScoreLimitEndsTheRoundByCapturesOrScoreAndZeroNeverDoes)
{
    ASSERT_NE(m_server, nullptr);
    struct Case {
        int32_t mode;
        int32_t type;
    };
    // Capture the flag is driven by flag captures and team deathmatch by kills, so the same steps
    // check both ways of reaching the limit.
    for (const Case& c : {Case{tovi::tw::GPM_CTF, world::STFlagCapture}, Case{tovi::tw::GPM_TDM, world::STKill}}) {
        SCOPED_TRACE(c.mode);
        // Both cases share one server and one score manager, and the first case leaves the round
        // over. Scores and state are therefore set anew before each.
        world::scoreManager->resetRound();
        m_server->setGamePlayMode(c.mode);
        m_server->setRoundState(GameServer::c_roundStatePlaying);
        TWPlayer* alice = add("Alice", 1, 0);
        TWPlayer* bob = add("Bob", 2, 0);
        m_server->round().scoreLimit = 0;
        for (int i = 0; i < 5; ++i) {
            m_server->score().scoreEvent(bob, c.type, alice, -1, 0);
            m_server->score().scoreEvent(alice, c.type, bob, -1, 0);
        }
        EXPECT_EQ(m_server->getRoundState(), GameServer::c_roundStatePlaying) << "limit 0 never ends a round";
        // Both teams stand beyond the new limit: team 1 is looked at first.
        m_server->round().scoreLimit = c.type == world::STKill ? 2 * std::max(world::scoreManager->getKill(), 1) : 2;
        // Bob of team 2 scores, yet team 1 wins: with five events each both teams are past the
        // limit, and the check that follows an event takes team 1 first. The limit has to be
        // lowered before this event, as the event is what triggers the check.
        m_server->score().scoreEvent(bob, c.type, alice, -1, 0);
        EXPECT_EQ(m_server->getRoundState(), GameServer::c_roundStateOver);
        EXPECT_EQ(world::scoreManager->getWinningTeam(), 1);
        // Type 1 is a minor victory, which is what a win by score gives.
        EXPECT_EQ(world::scoreManager->getVictoryType(), 1);
        // The next case adds an Alice and a Bob of its own, so these two must be gone by then.
        m_server->players().destroyPlayer(alice);
        m_server->players().destroyPlayer(bob);
    }
}

TEST_F(RoundEventsTest, TeamKillAnswersFollowThePunishModeAndClearTheRecord)
{
    ASSERT_NE(m_server, nullptr);
    TWPlayer* killer = add("Alice", 1, 0);
    TWPlayer* victim = add("Bob", 1, 0);
    // The record packs the killer's id with a mark in bit 0x100: id 3 is stored as 3 unmarked and
    // as 0x103 marked. An id must stay below 0x100 for this to work, and -1 means there is nothing
    // to answer.
    auto record = [&](bool marked) {
        victim->game().lastTeamKiller = killer->getId() | (marked ? 0x100 : 0);
    };
    killer->game().teamKillCount = 2;
    killer->game().teamKillPenaltyCount = 1;
    m_server->round().tkPunishMode = false;
    record(true);
    m_server->players().tkPunish(victim);
    EXPECT_EQ(killer->game().teamKillCount, 2) << "punishing needs punish mode";
    EXPECT_NE(victim->game().lastTeamKiller, -1);
    // Forgiving a marked kill takes one from both counters, 2 to 1 and 1 to 0, and clears the
    // record so that it cannot be answered twice.
    m_server->players().tkForgive(victim);
    EXPECT_EQ(killer->game().teamKillCount, 1);
    EXPECT_EQ(killer->game().teamKillPenaltyCount, 0);
    EXPECT_EQ(victim->game().lastTeamKiller, -1);
    record(false);
    killer->game().teamKillCount = 0;
    killer->game().teamKillPenaltyCount = 3;
    m_server->players().tkForgive(victim);
    EXPECT_EQ(killer->game().teamKillCount, 0) << "never below 0";
    EXPECT_EQ(killer->game().teamKillPenaltyCount, 3) << "an unmarked kill leaves the penalty";

    m_server->round().tkPunishMode = true;
    record(true);
    m_server->players().tkForgive(victim);
    EXPECT_NE(victim->game().lastTeamKiller, -1) << "forgiving needs punish mode off";
    // Punishing adds one to both counters, starting from what the steps above left: 0 becomes 1
    // and 3 becomes 4.
    m_server->players().tkPunish(victim);
    EXPECT_EQ(killer->game().teamKillCount, 1);
    EXPECT_EQ(killer->game().teamKillPenaltyCount, 4);
    EXPECT_EQ(victim->game().lastTeamKiller, -1);
    // A killer who has left: nothing but the record goes.
    victim->game().lastTeamKiller = 77;
    // 77 is an unmarked record whose id belongs to neither player here. The record must still be
    // cleared, or the victim would keep a question nobody can settle.
    m_server->players().tkPunish(victim);
    EXPECT_EQ(victim->game().lastTeamKiller, -1);
    EXPECT_EQ(killer->game().teamKillCount, 1);
}

TEST_F(RoundEventsTest, SuicideKillsALivingPlayerOnlyWhilePlayingAndCountsATeamKill)
{
    ASSERT_NE(m_server, nullptr);
    TWPlayer* alice = add("Alice", 1, 3);
    EXPECT_FALSE(m_server->players().suicide(alice->getId())) << "not before the round";
    // One tick is enough to start the round, as the next line asserts; before it the same call was
    // refused.
    play(1);
    ASSERT_EQ(m_server->getRoundState(), GameServer::c_roundStatePlaying);
    ASSERT_TRUE(spawned(alice));
    world::playerManager->setLocalPlayer(alice);
    // An id of -1 stands for the local player, so setLocalPlayer has to come first.
    EXPECT_TRUE(m_server->players().suicide(-1));
    EXPECT_FALSE(alice->isAlive());
    // The suicide is booked on the player's own team twice over, as one team kill and as one
    // death.
    EXPECT_EQ(world::scoreManager->getTeamScore(1).getTKs(), 1);
    EXPECT_EQ(world::scoreManager->getTeamScore(1).getDeaths(), 1);
    EXPECT_FALSE(m_server->players().suicide(alice->getId())) << "the dead do not die twice";
    EXPECT_EQ(world::scoreManager->getTeamScore(1).getTKs(), 1);
}

// A dead player's HUD names the team mate his death camera follows, with
// the mate's health; a camera that follows nobody names no one.
TEST_F(RoundEventsTest, TheHudFollowsTheTeamMateOfTheDeathCamera)
{
    ASSERT_NE(m_server, nullptr);
    TWPlayer* alice = add("Alice", 1, 3);
    TWPlayer* bob = add("Bob", 1, 3);
    play(1);
    ASSERT_TRUE(spawned(alice) && spawned(bob));
    ASSERT_TRUE(m_server->players().suicide(alice->getId()));
    auto* camera = dynamic_cast<world::FreeCamera*>(alice->getFreeCamera());
    ASSERT_NE(camera, nullptr);
    tovi::tw::HudFrame frame;
    float forward[3];
    ASSERT_TRUE(tovi::tw::gatherHudFrame(world::getCurrentGame(), alice->getId(), frame, forward));
    EXPECT_EQ(frame.followedPlayer, -1) << "the camera still rises over the place of death";

    // Picks the target by hand instead of waiting for the camera to finish rising. Bob is the one
    // living team mate, so the choice is certain.
    camera->pickNextTarget(false);
    ASSERT_EQ(camera->getTargetPlayerId(), bob->getId());
    // Emptied so that nothing left from the first gathering can satisfy the checks below.
    frame = {};
    ASSERT_TRUE(tovi::tw::gatherHudFrame(world::getCurrentGame(), alice->getId(), frame, forward));
    EXPECT_EQ(frame.followedPlayer, bob->getId());
    EXPECT_EQ(frame.followedName, "Bob");
    EXPECT_TRUE(frame.followedHasArmour);
    // Checked before the comparison below, which would also hold if both values were 0.
    EXPECT_GT(frame.followedMaxHitPoints, 0.0f);
    EXPECT_FLOAT_EQ(frame.followedHitPoints, frame.followedMaxHitPoints);
}

TEST_F(RoundEventsTest, TheCampaignFileNeedsALocalHudAndPlayerAndSavesTheNextMission)
{
    ASSERT_NE(m_server, nullptr);
    // A listen server's application whose files are those of the working folder.
    halvo::test::GameApplicationStub app;
    // Two maps, so that a save on the first has a next one to name. The mod is given as Halvo but
    // is expected in lower case in the file.
    app.m_maps = {{"Demo", tovi::tw::GPM_CQ, "Halvo"}, {"Ridge", tovi::tw::GPM_CQ, "Halvo"}};
    TWPlayer* alice = add("Alice", 1, 0);
    // The campaign number becomes a folder below the profile, hence save/Pat/4 further down.
    m_server->score().campaignSettings().campaignNumber = 4;
    m_server->score().campaignSettings().difficulty = 2;
    // The refusals are tried one at a time: each following step removes the former obstacle, so a
    // failure points at a single condition.
    EXPECT_FALSE(m_server->score().saveCampaign("Pat")) << "no local player";
    world::playerManager->setLocalPlayer(alice);
    app.dedicated = true;
    EXPECT_FALSE(m_server->score().saveCampaign("Pat")) << "a dedicated server has no HUD";
    app.dedicated = false;
    EXPECT_FALSE(m_server->score().saveCampaign("../Pat")) << "the profile is one folder name";
    alice->game().places[0] = 2;
    alice->game().gameCounters.kills = 7;
    ASSERT_TRUE(m_server->score().saveCampaign("Pat"));
    const std::string text = eventsReadFile(m_demo.root() + "/save/Pat/4/campaign.con");
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the file begins with these two lines.
    EXPECT_EQ(text.rfind("game.setCurrentLevel Ridge GPM_CQ halvo\ngame.setCampaignScores 0\n", 0), 0u) << text;
    for (const char* line : {"game.setCampaignDifficulty 2\n", "game.setMissionNr 1\n", "playerStats.setFirstPlace 2\n",
                             "playerStats.setTotKills 7\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_LT(text.find("game.setMissionNr"), text.find("playerStats.setFirstPlace"));
    EXPECT_FALSE(eventsReadFile(m_demo.root() + "/save/Pat/4/Demo.con").empty()) << "the player's statistics file";
    // After the campaign's last map the file names no next one: the campaign is over.
    app.m_level = app.m_maps.back();
    ASSERT_TRUE(m_server->score().saveCampaign("Pat"));
    // The empty level name leaves two spaces in a row between the command and the mode.
    EXPECT_EQ(eventsReadFile(m_demo.root() + "/save/Pat/4/campaign.con").rfind("game.setCurrentLevel  GPM_CQ halvo\n", 0), 0u);
}

TEST_F(RoundEventsTest, TheExternalCameraViewsFromTheObjectOnlyWhereTheCameraOffersItAndComesBack)
{
    ASSERT_NE(m_server, nullptr);
    TWPlayer* alice = add("Alice", 1, 0);
    // The view's object is one the clients know: a networked car Alice sits in.
    useNetworkManager();
    world::IObject* car = m_server->objects().createObjectOnAllClients(world::objectTemplateManager->getTemplateByName("DemoCar"),
                                                             Vec3(130, 31, 100), Vec3(), false, 0);
    ASSERT_NE(car, nullptr);
    const uint16_t view = tovi::tw::networkIdOfObject(car);
    // 0 cannot serve as an object's id here, because externalCamera takes it as the request to go
    // back to the former view.
    ASSERT_NE(view, 0);
    m_server->players().putPlayerInVehicle(alice, car, false, false);
    world::ICamera* camera = alice->getCamera();
    ASSERT_NE(camera, nullptr);
    const int32_t before = camera->getViewMode();
    {
        halvo::test::MessageCapture capture;
        m_server->players().externalCamera(view, alice->getId());
        EXPECT_TRUE(capture.contains(DTWarning, "couldn't set CVMExternTrace for client camera"));
        EXPECT_EQ(camera->getViewMode(), before);
    }
    std::string result;
    // The setting is made on the template while the car exists already, and its camera obeys at
    // once: the request refused above now succeeds without a new car.
    io::mainConsole->execute("ObjectTemplate.active DemoCarCamera\nObjectTemplate.CVMExternTrace 1\n", result, EFNone);
    m_server->players().externalCamera(view, alice->getId());
    EXPECT_EQ(camera->getViewMode(), world::ICamera::c_viewExternTrace);
    ASSERT_NE(camera->getExternMatrix(), nullptr);
    EXPECT_EQ(camera->getExternMatrix()->getTranslation(), car->getAbsolutePosition());
    m_server->players().externalCamera(0, alice->getId());
    EXPECT_EQ(camera->getViewMode(), before);
    m_server->players().externalCamera(0, alice->getId());
    EXPECT_EQ(camera->getViewMode(), before) << "restoring twice changes nothing";
    // The template outlives this test, and the refusal checked at the start depends on the setting
    // being off.
    io::mainConsole->execute("ObjectTemplate.active DemoCarCamera\nObjectTemplate.CVMExternTrace 0\n", result, EFNone);
    // Alice leaves the car before it is destroyed, so she does not keep a vehicle that is gone.
    alice->setVehicle(nullptr, -1);
    m_server->objects().destroyObject(car);
}

// A client names the object of his scope: only a part of the vehicle he sits
// in moves his view (and with it what the server sends him). Each player
// gets his own view back.
TEST_F(RoundEventsTest, AScopeMovesTheViewOnlyOntoThePlayersOwnVehicleAndEachPlayerGetsHisOwnViewBack)
{
    ASSERT_NE(m_server, nullptr);
    useNetworkManager();
    std::string result;
    // Switched on before any request, so that a refusal below can only come from whose object is
    // named and not from the camera's settings.
    io::mainConsole->execute("ObjectTemplate.active DemoCarCamera\nObjectTemplate.CVMExternTrace 1\n", result, EFNone);
    world::IObjectTemplate* carTemplate = world::objectTemplateManager->getTemplateByName("DemoCar");
    world::IObject* aliceCar = m_server->objects().createObjectOnAllClients(carTemplate, Vec3(130, 31, 100), Vec3(), false, 0);
    world::IObject* bobCar = m_server->objects().createObjectOnAllClients(carTemplate, Vec3(150, 31, 100), Vec3(), false, 0);
    world::IObject* elsewhere = m_server->objects().createObjectOnAllClients(
        world::objectTemplateManager->getTemplateByName("MultiPlayerFreeCamera"), Vec3(3, 40, 7), Vec3(), false, 0);
    ASSERT_TRUE(aliceCar != nullptr && bobCar != nullptr && elsewhere != nullptr);
    TWPlayer* alice = add("Alice", 1, 0);
    TWPlayer* bob = add("Bob", 2, 0);
    m_server->players().putPlayerInVehicle(alice, aliceCar, false, false);
    m_server->players().putPlayerInVehicle(bob, bobCar, false, false);
    world::ICamera* aliceCamera = alice->getCamera();
    world::ICamera* bobCamera = bob->getCamera();
    ASSERT_TRUE(aliceCamera != nullptr && bobCamera != nullptr);
    const int32_t aliceBefore = aliceCamera->getViewMode();
    // Bob gets a mode that differs from Alice's; with equal modes, a mix-up of the two saved views
    // would go unnoticed.
    ASSERT_TRUE(bobCamera->setViewMode(world::ICamera::c_viewChase, 0, 0));
    ASSERT_NE(aliceBefore, world::ICamera::c_viewChase);

    const std::pair<const char*, world::IObject*> refused[] = {
        {"another player's vehicle", bobCar},
        {"an object of no vehicle", elsewhere},
    };
    for (const auto& [what, object] : refused) {
        m_server->players().externalCamera(tovi::tw::networkIdOfObject(object), alice->getId());
        EXPECT_EQ(aliceCamera->getViewMode(), aliceBefore) << what;
        // A refused request must not save a mode either, as a later restore would then act on it.
        EXPECT_FALSE(m_server->players().hasSavedCameraMode(alice->getId())) << what;
    }

    m_server->players().externalCamera(tovi::tw::networkIdOfObject(aliceCar), alice->getId());
    // Both views are moved before either is restored. If the server kept one saved mode for
    // everyone, Bob's request would overwrite Alice's.
    m_server->players().externalCamera(tovi::tw::networkIdOfObject(bobCar), bob->getId());
    EXPECT_EQ(aliceCamera->getViewMode(), world::ICamera::c_viewExternTrace);
    EXPECT_EQ(bobCamera->getViewMode(), world::ICamera::c_viewExternTrace);
    m_server->players().externalCamera(0, alice->getId());
    m_server->players().externalCamera(0, bob->getId());
    EXPECT_EQ(aliceCamera->getViewMode(), aliceBefore) << "not the mode Bob's scope replaced";
    EXPECT_EQ(bobCamera->getViewMode(), world::ICamera::c_viewChase);

    // A player who leaves takes his saved view with him.
    const int32_t aliceId = alice->getId();
    // Going back to the former view keeps the saved mode, so there is still one for her removal to
    // drop.
    EXPECT_TRUE(m_server->players().hasSavedCameraMode(aliceId));
    alice->setVehicle(nullptr, -1);
    // The id was read beforehand because the player object must not be used after this call.
    m_server->players().removeLocalPlayer(aliceId);
    EXPECT_FALSE(m_server->players().hasSavedCameraMode(aliceId));
    EXPECT_TRUE(m_server->players().hasSavedCameraMode(bob->getId()));

    bob->setVehicle(nullptr, -1);
    for (world::IObject* object : {aliceCar, bobCar, elsewhere})
        m_server->objects().destroyObject(object);
    io::mainConsole->execute("ObjectTemplate.active DemoCarCamera\nObjectTemplate.CVMExternTrace 0\n", result, EFNone);
}

TEST_F(RoundEventsTest, ADeadSoldiersRemovalWhenItsTimeIsUpTakesItOffTheNetwork)
{
    ASSERT_NE(m_server, nullptr);
    useNetworkManager();
    TWPlayer* alice = add("Alice", 1, 3);
    play(1);
    ASSERT_TRUE(spawned(alice));
    world::IObject* soldier = alice->getBodyObject();
    const uint16_t id = tovi::tw::networkIdOfObject(soldier);
    ASSERT_NE(id, 0);
    // Shows that the id leads to this very soldier first; without that the final check could pass
    // for a body that was never registered.
    ASSERT_EQ(io::networkManager->getObject(id), soldier);
    m_server->rounds().killPlayer(alice, false);
    // The corpse goes when its time after death (10 s) is up; the network
    // manager, which holds it by pointer, must let go of it then.
    // (The id may name a new soldier of hers by then.)
    for (int i = 0; i < 20 * 30 && io::networkManager->getObject(id) == soldier; ++i)
        play(1);
    // The loop gives up after 600 ticks, 20 seconds, which is twice the corpse's time. The soldier
    // may be freed by now, so its pointer is only compared and never followed.
    EXPECT_NE(io::networkManager->getObject(id), soldier);
}
