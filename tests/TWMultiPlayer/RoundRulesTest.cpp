// The server's round rules on the hosted demo level: players the server
// makes itself, the countdown and its start tickets, spawning at the chosen
// group, the death of a player and the ticket settings.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "HostedRoundTest.h"
#include "TWMultiPlayer/ServerObjects.h"
#include "TWMultiPlayer/ServerPlayers.h"
#include "support/DemoLevel.h"
#include "support/EventLogApplication.h"
#include "support/GameApplicationStub.h"
#include "support/TestSupport.h"

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Input.h"
#include "Engine/World/IScoreManager.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/GameEnums.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/ServerDamage.h"
#include "TWMultiPlayer/ServerRounds.h"
#include "WorldObjTemplTW/TWSoldier.h"

using namespace tovi::kov2;
using tovi::tw::GameServer;
using tovi::tw::TWPlayer;

namespace {

constexpr float c_roundTick = 1.0f / 30.0f;

class RoundRulesTest : public halvo::test::HostedRoundTest {
protected:
    static int32_t deaths(uint32_t team) { return world::scoreManager->getTeamScore(team).getDeaths(); }
    TWPlayer* player(int32_t id) const { return TWPlayer::from(world::playerManager->getPlayerById(id)); }
    // A local player of the team who has chosen the group.
    TWPlayer* addChoosing(const std::string& name, int32_t team, int32_t group)
    {
        TWPlayer* made = player(m_server->players().addLocalPlayer(name, team));
        if (made != nullptr)
            made->setSpawnGroup(group);
        return made;
    }
    void play(int ticks)
    {
        for (int i = 0; i < ticks; ++i)
            m_server->update(1, c_roundTick);
    }
    // One tick of the countdown's end: the start tickets, then the round.
    void startRound()
    {
        play(1);
        ASSERT_EQ(m_server->getRoundState(), GameServer::c_roundStatePlaying);
    }
    // Plays until the player lives, at most a spawn pass's three ticks.
    bool spawnWithin3(TWPlayer* p)
    {
        for (int i = 0; i < 3 && !p->isAlive(); ++i)
            play(1);
        return p->isAlive();
    }
};

// A single-player game's application: the campaign's rules apply.
class RoundRulesSingleApp final : public halvo::test::GameApplicationStub {
public:
    int getGameMode() const override { return tovi::tw::GMSingle; }
};

} // namespace

TEST_F(RoundRulesTest, TheServersOwnPlayersCountDownFrom255AndWaitInTheirFreeCameras)
{
    ASSERT_NE(m_server, nullptr);
    halvo::test::MessageCapture capture;
    EXPECT_EQ(m_server->players().addLocalPlayer("Alice", 1), 255);
    EXPECT_EQ(m_server->players().addLocalPlayer("Bob", 2), 254);
    EXPECT_TRUE(capture.contains(DTWarning, "CreatePlayer: #255"));
    TWPlayer* alice = player(255);
    ASSERT_NE(alice, nullptr);
    EXPECT_FALSE(alice->isAlive());
    EXPECT_EQ(alice->getSpawnTemplateName(), "USSoldier");
    ASSERT_NE(alice->getVehicle(), nullptr);
    EXPECT_EQ(alice->getVehicle()->getName(), "Alice_Camera");
    EXPECT_EQ(alice->getVehicle(), alice->getFreeCamera());
    EXPECT_NE(m_server->getInputQueue(255), nullptr);
    // A bot needs the AI; the refused one leaves, its id used up, and blocks nobody.
    EXPECT_EQ(m_server->players().CreatePlayer("Bot", 1, nullptr, Vec3(), true), -1);
    EXPECT_TRUE(capture.contains(DTError, "No active AIMain!"));
    EXPECT_EQ(world::playerManager->getPlayerById(253), nullptr);
    EXPECT_EQ(m_server->players().getHumanPlayers(), 2);
    EXPECT_EQ(m_server->players().addLocalPlayer("Dan", 2), 252);
    m_server->setMaxNrOfPlayers(3);
    EXPECT_EQ(m_server->players().addLocalPlayer("Cid", 1), -1) << "a full server refuses";
}

TEST_F(RoundRulesTest, TheCountdownGivesTheStartTicketsAndHoldsEverySpawnUntilItEnds)
{
    ASSERT_NE(m_server, nullptr);
    m_server->rounds().setNumberOfTickets(2, 50);
    m_server->round().ticketRatio = 1.5f;
    m_server->round().setDelayBeforeStartingGame(0.5f);
    TWPlayer* alice = addChoosing("Alice", 1, 3);
    play(1);
    // trunc(1.5 x 16 x 0.0625 x 100) and trunc(1.5 x 16 x 0.0625 x 50).
    EXPECT_EQ(tickets(1), 15) << "1.5 x the demo's 10";
    EXPECT_EQ(tickets(2), 75);
    EXPECT_EQ(m_server->getRoundState(), GameServer::c_roundStatePreRound);
    EXPECT_NEAR(alice->getSpawnTimer(), 0.5f - c_roundTick, 1e-4f);
    play(15);
    EXPECT_EQ(m_server->getRoundState(), GameServer::c_roundStatePlaying);
    EXPECT_FALSE(alice->isAlive());
    EXPECT_TRUE(spawnWithin3(alice));
}

TEST_F(RoundRulesTest, APlayerSpawnsAtHisGroupLiftedOneUnitAsTheTeamsSkinOnePlayerAPass)
{
    ASSERT_NE(m_server, nullptr);
    halvo::test::MessageCapture capture;
    startRound();
    TWPlayer* alice = addChoosing("Alice", 1, 3);
    TWPlayer* bob = addChoosing("Bob", 2, 4);
    TWPlayer* wrong = addChoosing("Eve", 1, 4);
    int ticks = 0;
    while (!alice->isAlive() && ticks < 3) {
        play(1);
        ++ticks;
    }
    ASSERT_TRUE(alice->isAlive());
    EXPECT_FALSE(bob->isAlive()) << "one spawn a pass";
    world::IObject* soldier = alice->getVehicle();
    ASSERT_NE(soldier, nullptr);
    EXPECT_EQ(soldier->getName(), "AliceDemoSoldier");
    EXPECT_EQ(alice->getSpawnTemplateName(), "DemoSoldier");
    EXPECT_NEAR(soldier->getAbsolutePosition().x, 110.0f, 1e-3f);
    EXPECT_NEAR(soldier->getAbsolutePosition().z, 100.0f, 1e-3f);
    EXPECT_NEAR(soldier->getAbsolutePosition().y, 31.0f, 0.1f);
    EXPECT_EQ(alice->getSpawnGroup(), 0) << "the choice is used up";
    EXPECT_EQ(alice->getVehicleHp(), 100.0f);
    // The server's own player takes his soldier: it knows whose eyes the
    // view looks through and draws no body about them.
    auto* body = dynamic_cast<world::TWSoldier*>(soldier);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->getPlayer(), alice);
    EXPECT_TRUE(body->isFirstPerson());
    play(1);
    EXPECT_FALSE(bob->isAlive()) << "a pass every third tick";
    EXPECT_TRUE(spawnWithin3(bob));
    EXPECT_NEAR(bob->getVehicle()->getAbsolutePosition().z, 120.0f, 1e-3f);
    play(6);
    EXPECT_FALSE(wrong->isAlive()) << "the other team's group";
    EXPECT_EQ(wrong->getSpawnGroup(), 0);
    EXPECT_TRUE(capture.contains(DTWarning, "player Eve of team 1 cannot spawn in spawn group 4 of team 2: choice cleared"));
}

TEST_F(RoundRulesTest, WithoutTicketsNobodySpawnsInConquestButInDeathmatch)
{
    ASSERT_NE(m_server, nullptr);
    startRound();
    m_server->rounds().setCurrentNumberOfTickets(1, -5);
    EXPECT_EQ(m_server->rounds().getTickets(1), 0);
    halvo::test::MessageCapture capture;
    TWPlayer* alice = addChoosing("Alice", 1, 3);
    EXPECT_FALSE(m_server->rounds().spawnPlayer(world::playerManager->getPlayerById(alice->getId())));
    EXPECT_TRUE(capture.contains(DTDebug, "No Tickets."));
    m_server->setGamePlayMode(tovi::tw::GPM_TDM);
    EXPECT_TRUE(m_server->rounds().spawnPlayer(world::playerManager->getPlayerById(alice->getId())));
    // Humans spawn only while the round is played.
    TWPlayer* bob = addChoosing("Bob", 2, 4);
    m_server->setRoundState(GameServer::c_roundStatePreRound);
    EXPECT_FALSE(m_server->rounds().spawnPlayer(world::playerManager->getPlayerById(bob->getId())));
}

TEST_F(RoundRulesTest, ADeadPlayerReturnsToHisCameraScoresADeathAndLosesATicket)
{
    ASSERT_NE(m_server, nullptr);
    startRound();
    TWPlayer* alice = addChoosing("Alice", 1, 3);
    ASSERT_TRUE(spawnWithin3(alice));
    world::IPlayer* engine = world::playerManager->getPlayerById(255);
    m_server->round().spawnDelay = 4.0f;
    halvo::test::MessageCapture capture;
    m_server->rounds().killPlayer(engine, true);
    EXPECT_FALSE(alice->isAlive());
    EXPECT_EQ(alice->getVehicle(), alice->getFreeCamera());
    EXPECT_EQ(alice->getVehicleHp(), -1.0f);
    EXPECT_EQ(deaths(1), 1);
    EXPECT_EQ(tickets(1), 9);
    EXPECT_EQ(alice->getSpawnTimer(), 4.0f);
    EXPECT_TRUE(capture.contains(DTDebug, "setting hitpoints to -1"));
    m_server->rounds().killPlayer(engine, false);
    EXPECT_EQ(deaths(1), 1) << "only the living die";
    EXPECT_EQ(tickets(1), 9);
    EXPECT_FALSE(m_server->rounds().killPlayerById(7));
    EXPECT_TRUE(capture.contains(DTDebug, "console killPlayer Player NOT FOUND"));

    // In waves, however large the team-kill penalty, the timer stays within 127 s.
    alice->setSpawnGroup(3);
    alice->setSpawnTimer(0.0f);
    ASSERT_TRUE(spawnWithin3(alice));
    m_server->round().spawnWaves = true;
    m_server->round().spawnDelayPenaltyForTK = 1e30f;
    alice->game().teamKillPenaltyCount = 3;
    EXPECT_TRUE(m_server->rounds().killPlayerById(255));
    EXPECT_EQ(deaths(1), 2);
    EXPECT_EQ(alice->getSpawnTimer(), 127.0f);
    EXPECT_EQ(alice->game().teamKillPenaltyCount, 0);
}

// A single-player game gives its human his lives a round: spent, his choice
// of group is refused and cleared while bots go on; a restart of the map
// gives them back. Other games count none.
TEST_F(RoundRulesTest, ASinglePlayerGamesHumanSpawnsHisLivesARoundAndAgainAfterARestart)
{
    ASSERT_NE(m_server, nullptr);
    startRound();
    m_server->round().singlePlayerLives = 2;
    TWPlayer* alice = addChoosing("Alice", 1, 3);
    world::IPlayer* engine = world::playerManager->getPlayerById(alice->getId());
    auto liveAndDie = [&](int life) {
        alice->setSpawnGroup(3);
        alice->setSpawnTimer(0.0f);
        ASSERT_TRUE(spawnWithin3(alice)) << "life " << life;
        m_server->rounds().killPlayer(engine, false);
    };
    liveAndDie(1);
    liveAndDie(2);
    alice->setSpawnGroup(3);
    alice->setSpawnTimer(0.0f);
    halvo::test::MessageCapture capture;
    play(10);
    EXPECT_FALSE(alice->isAlive()) << "a third life";
    EXPECT_EQ(alice->getSpawnGroup(), 0);
    EXPECT_TRUE(capture.contains(DTDebug, "No lives left."));
    EXPECT_GT(tickets(1), 0) << "the team still has tickets: the lives stopped him";

    m_server->rounds().restartMap();
    startRound();
    liveAndDie(3);

    // Without lives (a multiplayer game) spawns are not counted.
    m_server->round().singlePlayerLives = 0;
    for (int life = 4; life < 7; ++life)
        liveAndDie(life);
}

// The server's own player sees through his soldier's eyes; killed by damage,
// the soldier lets him go into his camera and lies there in its death pose,
// drawn again.
TEST_F(RoundRulesTest, TheServersOwnPlayerLeavesHisSoldierDeadWhereItFell)
{
    ASSERT_NE(m_server, nullptr);
    startRound();
    TWPlayer* alice = addChoosing("Alice", 1, 3);
    ASSERT_TRUE(spawnWithin3(alice));
    auto* body = dynamic_cast<world::TWSoldier*>(alice->getVehicle());
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(body->isFirstPerson());
    m_server->damage().applyDamage(body, 1000.0f, -1, -1, -1, Vec3(), -1, false, false);
    play(3);
    EXPECT_FALSE(alice->isAlive());
    EXPECT_EQ(alice->getVehicle(), alice->getFreeCamera());
    EXPECT_EQ(body->getPlayer(), nullptr);
    EXPECT_FALSE(body->isFirstPerson());
    EXPECT_EQ(body->getLayerStateName(world::SLLower).rfind("Lb_Die", 0), 0u) << body->getLayerStateName(world::SLLower);
}

// Outside the combat area a player counts the seconds (his networked time
// outside, which the desertion warning shows); past the server's limit his
// soldier is hurt each tick and the count rests at the limit; inside again
// it is 0.
TEST_F(RoundRulesTest, OutsideTheCombatAreaTheCountRisesToTheLimitThenTheSoldierIsHurt)
{
    ASSERT_NE(m_server, nullptr);
    EXPECT_EQ(m_server->getDesertionLimit(), 10);
    startRound();
    TWPlayer* alice = addChoosing("Alice", 1, 3);
    ASSERT_TRUE(spawnWithin3(alice));
    play(30);
    EXPECT_EQ(alice->getTimeOutside(), 0.0f) << "inside the terrain";
    // Group 3 stands at x 110: an area from x 120 leaves her outside.
    m_server->setActiveCombatArea(120.0f, 0.0f, 512.0f, 512.0f);
    play(45);
    EXPECT_NEAR(alice->getTimeOutside(), 1.5f, 0.01f);
    alice->takeSnapshot();
    EXPECT_EQ(alice->getCurrentRecord().timeOutside, 1) << "whole seconds on the wire";
    EXPECT_EQ(alice->getVehicleHp(), 100.0f) << "within the limit";
    play(8 * 30);
    EXPECT_EQ(alice->getVehicleHp(), 100.0f) << "9.5 s out";
    play(30);
    EXPECT_EQ(alice->getTimeOutside(), 10.0f) << "held at the limit";
    EXPECT_NEAR(alice->getVehicleHp(), 97.5f, 0.4f) << "5 a second for the half second past the limit";
    m_server->setActiveCombatArea(0.0f, 0.0f, 512.0f, 512.0f);
    play(1);
    EXPECT_EQ(alice->getTimeOutside(), 0.0f) << "back inside";
    m_server->setActiveCombatArea(120.0f, 0.0f, 512.0f, 512.0f);
    play(60);
    ASSERT_GT(alice->getTimeOutside(), 1.0f);
    m_server->rounds().killPlayerById(alice->getId());
    EXPECT_EQ(alice->getTimeOutside(), 0.0f) << "the dead are warned of nothing";
}

TEST_F(RoundRulesTest, ChangingSidesKillsTheLivingOnly)
{
    ASSERT_NE(m_server, nullptr);
    startRound();
    TWPlayer* alice = addChoosing("Alice", 1, 3);
    TWPlayer* bob = addChoosing("Bob", 1, 0);
    ASSERT_TRUE(spawnWithin3(alice));
    m_server->players().setTeam(world::playerManager->getPlayerById(255), 2);
    EXPECT_FALSE(alice->isAlive());
    EXPECT_EQ(alice->getTeam(), 2);
    m_server->players().setTeam(world::playerManager->getPlayerById(254), 2);
    EXPECT_EQ(bob->getTeam(), 2);
    EXPECT_EQ(deaths(1) + deaths(2), 1);
}

TEST_F(RoundRulesTest, TicketSettingsFollowTheLimitAndTheTeamRatios)
{
    ASSERT_NE(m_server, nullptr);
    m_server->setMaxNrOfPlayers(32);
    m_server->round().teamRatio[0] = 2.0f;
    m_server->round().teamRatio[1] = 1.0f;
    m_server->rounds().setNumberOfTicketPerPlayer(1, 2);
    m_server->rounds().setNumberOfTicketPerPlayer(2, 2);
    EXPECT_EQ(m_server->rounds().getNumberOfTickets(1), 64u);
    EXPECT_EQ(m_server->rounds().getNumberOfTickets(2), 16u);
    m_server->rounds().setNumberOfTickets(3, 10);
    m_server->rounds().setTicketLostPerMin(3, 10.0f);
    EXPECT_EQ(m_server->rounds().getNumberOfTickets(3), 0u);
    m_server->rounds().setTicketLostPerMin(1, 2.0f);
    EXPECT_EQ(m_server->rounds().getTicketLossPerMin(1), 4.0f) << "2 x 32 x 0.0625";
    // A base so large the start tickets saturate instead of wrapping.
    m_server->rounds().setNumberOfTickets(1, 0xFFFFFFFFu);
    EXPECT_EQ(m_server->rounds().startTickets(1), 0x7FFFFFFF);
}

// A conquest round the tickets end: the winner and the victory type, the
// round-over tick's clean-up, then the restart countdown brings the next round.
TEST_F(RoundRulesTest, OutOfTicketsEndsTheRoundAndTheCountdownRestartsTheMap)
{
    ASSERT_NE(m_server, nullptr);
    m_server->round().setNrOfRounds(-1);
    m_server->round().setTimeBeforeRestartMap(1.0f);
    startRound();
    TWPlayer* alice = addChoosing("Alice", 1, 3);
    ASSERT_TRUE(spawnWithin3(alice));
    m_server->rounds().setCurrentNumberOfTickets(2, 0);
    play(1);
    EXPECT_EQ(m_server->getRoundState(), GameServer::c_roundStateOver);
    EXPECT_EQ(world::scoreManager->getWinningTeam(), 1);
    EXPECT_EQ(world::scoreManager->getVictoryType(), 3);
    play(1);
    EXPECT_FALSE(alice->isAlive()) << "the clean-up kills the living";
    EXPECT_EQ(alice->getVehicle(), alice->getFreeCamera());
    EXPECT_FALSE(m_server->rounds().isRestartRequested());
    int ticks = 0;
    for (; ticks < 40 && m_server->getRoundState() == GameServer::c_roundStateOver; ++ticks)
        play(1);
    EXPECT_NEAR(ticks, 30, 1) << "a second's countdown";
    EXPECT_EQ(m_server->getRoundState(), GameServer::c_roundStatePreRound) << "rounds -1 only restart the map";
    EXPECT_EQ(m_server->round().roundsLeft, -1);
    EXPECT_EQ(tickets(1), 10) << "the demo's tickets again";
    EXPECT_EQ(tickets(2), 10) << "the demo's tickets again";
    EXPECT_EQ(world::scoreManager->getWinningTeam(), 0);
    EXPECT_FALSE(m_server->rounds().isRestartRequested());
    play(1);
    EXPECT_EQ(m_server->getRoundState(), GameServer::c_roundStatePlaying);
}

TEST_F(RoundRulesTest, ATimeLimitDecidesByTicketSharesAndAnAssaultTeamLosesIt)
{
    ASSERT_NE(m_server, nullptr);
    m_server->rounds().setNumberOfTickets(2, 50);
    startRound();
    // 10 of 10 against 50 of 50: equal shares draw.
    m_server->setTimeLimit(1);
    play(31);
    EXPECT_EQ(m_server->getRoundState(), GameServer::c_roundStateOver);
    EXPECT_EQ(world::scoreManager->getWinningTeam(), 0);
    EXPECT_EQ(world::scoreManager->getVictoryType(), 0);

    m_server->rounds().restartMap();
    m_server->round().setAssultTeam(1);
    play(1);
    ASSERT_EQ(m_server->getRoundState(), GameServer::c_roundStatePlaying);
    play(31);
    EXPECT_EQ(world::scoreManager->getWinningTeam(), 2);
}

TEST_F(RoundRulesTest, ReachingTheMinimumRestartsTheMapOutsideTheCountdownOnly)
{
    ASSERT_NE(m_server, nullptr);
    m_server->round().setDelayBeforeStartingGame(5.0f);
    play(30);
    ASSERT_EQ(m_server->getRoundState(), GameServer::c_roundStatePreRound);
    TWPlayer* alice = addChoosing("Alice", 1, 3);
    TWPlayer* bob = addChoosing("Bob", 2, 4);
    alice->setConnected(true);
    play(1);
    EXPECT_FALSE(m_server->round().minimumReached) << "one of two";
    bob->setConnected(true);
    play(1);
    EXPECT_TRUE(m_server->round().minimumReached);
    EXPECT_NEAR(m_server->round().startCountdown, 5.0f - 32 * c_roundTick, 1e-3f) << "the countdown goes on";

    // Played, the same minimum restarts the map: a new countdown.
    m_server->round().minimumReached = false;
    m_server->round().setDelayBeforeStartingGame(0.0f);
    play(1);
    ASSERT_EQ(m_server->getRoundState(), GameServer::c_roundStatePlaying);
    m_server->round().minimumReached = false;
    m_server->round().roundDelayBeforeStartingGame = 2.0f;
    play(1);
    EXPECT_TRUE(m_server->round().minimumReached);
    EXPECT_EQ(m_server->getRoundState(), GameServer::c_roundStatePreRound);
    EXPECT_EQ(m_server->round().startCountdown, 2.0f);
}

// The last round asks for the program's restart; without an application nothing restarts.
TEST_F(RoundRulesTest, TheLastRoundEndsInARestartRequestOnce)
{
    ASSERT_NE(m_server, nullptr);
    m_server->round().setNrOfRounds(1);
    m_server->round().setTimeBeforeRestartMap(1.0f);
    startRound();
    EXPECT_TRUE(m_server->rounds().isLastRound());
    halvo::test::MessageCapture capture;
    m_server->rounds().endRoundNow();
    EXPECT_TRUE(m_server->rounds().getForceMapChange());
    EXPECT_EQ(world::scoreManager->getWinningTeam(), 0);
    play(1);
    EXPECT_TRUE(capture.contains(DTDebug, "Next mod: "));
    EXPECT_TRUE(capture.contains(DTDebug, "Reconnect password ****"));
    EXPECT_EQ(m_server->getReconnectPassword().size(), 4u);
    play(31);
    EXPECT_TRUE(m_server->rounds().isRestartRequested());
    EXPECT_EQ(m_server->getRoundState(), GameServer::c_roundStateOver) << "no map restart after the last round";
}

TEST_F(RoundRulesTest, ObjectivePoolsLoseTicketsOnDeathOnlyForTheSideThatPaysThem)
{
    ASSERT_NE(m_server, nullptr);
    m_server->setGamePlayMode(tovi::tw::GPM_OBJECTIVEMODE);
    halvo::test::MessageCapture capture;
    startRound();
    EXPECT_TRUE(capture.contains(DTError, "Defender has to be set for objective mode"));
    TWPlayer* alice = addChoosing("Alice", 1, 3);
    ASSERT_TRUE(spawnWithin3(alice));
    const int32_t before = m_server->rounds().getObjectivePool(1);
    m_server->rounds().killPlayerById(alice->getId());
    // Without an objective manager every death costs the pool one ticket.
    EXPECT_EQ(m_server->rounds().getObjectivePool(1), before > 0 ? before - 1 : 0);
    play(1);
    EXPECT_EQ(tickets(1), m_server->rounds().getObjectivePool(1)) << "the pool sets the team's tickets";
}

// A campaign mission: a won round raises the score by the victory type, a
// lost one lowers it by twice that; the mission's bounds cap and fail it.
TEST_F(RoundRulesTest, ACampaignRoundMovesTheScoreWithinTheMissionsBounds)
{
    ASSERT_NE(m_server, nullptr);
    RoundRulesSingleApp app;
    startRound();
    TWPlayer* alice = addChoosing("Alice", 1, 3);
    world::playerManager->setLocalPlayer(world::playerManager->getPlayerById(alice->getId()));
    GameServer::CampaignState& campaign = m_server->rounds().campaign();
    campaign.mission = 1;
    campaign.score = 4;
    m_server->rounds().setCurrentNumberOfTickets(2, 0);
    play(1);
    ASSERT_EQ(world::scoreManager->getVictoryType(), 3);
    EXPECT_EQ(campaign.scoreBeforeRound, 4);
    EXPECT_EQ(campaign.score, 5) << "4 + 3 capped at mission 1's 5";
    EXPECT_FLOAT_EQ(campaign.progress, 1.0f);
    EXPECT_FALSE(campaign.failed);
    EXPECT_FALSE(m_server->rounds().isRestartRequested());

    // The replayed round starts from the score before it; a total loss fails mission 1.
    m_server->rounds().restartMap();
    EXPECT_EQ(campaign.score, 4);
    play(1);
    m_server->rounds().setCurrentNumberOfTickets(1, 0);
    play(1);
    EXPECT_EQ(world::scoreManager->getWinningTeam(), 2);
    EXPECT_EQ(campaign.score, 4 - 6);
    EXPECT_FALSE(campaign.failed) << "-2 is mission 1's lower bound";
    EXPECT_FLOAT_EQ(campaign.progress, 0.0f);
    m_server->rounds().restartMap();
    campaign.mission = 0;
    play(1);
    m_server->rounds().setCurrentNumberOfTickets(1, 0);
    play(1);
    EXPECT_EQ(campaign.score, 4) << "outside a campaign nothing moves";
    world::playerManager->setLocalPlayer(nullptr);
}

// A fire fight: Alice (team 1) and Bob (team 2), both with the
// assault kit, face each other across the plateau; Alice holds the fire key
// and her rifle's rounds take Bob's 100 hit points 25 at a time until he
// dies, scored as her kill and his death.
TEST_F(RoundRulesTest, AliceFiresAtBobUntilHeDiesAndTheLogScoresHerKill)
{
    ASSERT_NE(m_server, nullptr);
    halvo::test::TempDir dir;
    tovi::tw::EventLogger log(false);
    ASSERT_TRUE(log.open(dir.path() + "/ev.xml"));
    std::vector<std::string> events;
    std::vector<float> bobHp;
    halvo::test::MessageCapture capture;
    {
        halvo::test::EventLogApplication app(log);
        m_server->round().debugDamage = true;
        startRound();
        TWPlayer* alice = addChoosing("Alice", 1, 3);
        TWPlayer* bob = addChoosing("Bob", 2, 4);
        alice->setKit(1);
        bob->setKit(1);
        ASSERT_TRUE(spawnWithin3(alice));
        ASSERT_TRUE(spawnWithin3(bob));
        EXPECT_NEAR(alice->getVehicle()->getAbsolutePosition().distance(Vec3(110, 31, 100)), 0.0f, 0.05f);
        EXPECT_NEAR(bob->getVehicle()->getAbsolutePosition().distance(Vec3(110, 31, 120)), 0.0f, 0.05f);
        io::PlayerInput fire;
        fire.setInputBit(io::PIFire, true);
        fire.setInput(io::PIFire, 1.0f);
        for (int t = 0; t < 15; ++t) {
            m_server->addPlayerInput(alice->getId(), fire);
            play(1);
            float hp = bob->isAlive() ? bob->getVehicleHp() : -1.0f;
            if (bobHp.empty() || bobHp.back() != hp)
                bobHp.push_back(hp);
        }
        EXPECT_FALSE(bob->isAlive());
        EXPECT_TRUE(alice->isAlive());
        EXPECT_EQ(alice->counters().kills, 1);
        log.close();
    }
    EXPECT_EQ(bobHp, std::vector<float>({100.0f, 75.0f, 50.0f, 25.0f, -1.0f}));
    int hits = 0;
    for (const std::string& line : capture.texts(DTInfo))
        hits += line.rfind("QXV: Damage (projectileVsObject)= 25 : attMaterialIndex = 200 : defMaterialIndex = 41", 0) == 0;
    EXPECT_EQ(hits, 4);
    const std::string text = dir.readFile("ev.xml");
    events = halvo::test::loggedEvents(text);
    EXPECT_EQ(events, std::vector<std::string>({"roundInit", "spawnEvent", "pickupKit", "spawnEvent", "pickupKit",
                                                "destroyVehicle", "scoreEvent Kill", "scoreEvent DeathNoMsg"}));
    size_t kill = text.find(">Kill<");
    ASSERT_NE(kill, std::string::npos);
    EXPECT_NE(text.rfind("name=\"player_id\">255<", kill), std::string::npos);
    EXPECT_NE(text.find("name=\"victim_id\">254<"), std::string::npos);
    EXPECT_NE(text.find("name=\"weapon\">DemoRifle<"), std::string::npos);
}

namespace {

// The "player_location" of every event that has one, in log order, with the event's name.
std::vector<std::pair<std::string, Vec3>> loggedLocations(const std::string& text)
{
    std::vector<std::pair<std::string, Vec3>> found;
    const std::string tag = "name=\"player_location\">";
    for (size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at + 1)) {
        const size_t event = text.rfind("<tw:event name=\"", at) + 16;
        Vec3 where;
        if (std::sscanf(text.c_str() + at + tag.size(), "%f/%f/%f", &where.x, &where.y, &where.z) == 3)
            found.emplace_back(text.substr(event, text.find('"', event) - event), where);
    }
    return found;
}

} // namespace

// An event of a player is placed where the object he is in stands in the
// world: his soldier on foot, the car he sits in, not the origin.
TEST_F(RoundRulesTest, PlayerEventsCarryTheWorldPositionOfTheSoldierOrCarThePlayerIsIn)
{
    ASSERT_NE(m_server, nullptr);
    halvo::test::TempDir dir;
    tovi::tw::EventLogger log(false);
    ASSERT_TRUE(log.open(dir.path() + "/ev.xml"));
    Vec3 soldierAt;
    Vec3 carAt;
    {
        halvo::test::EventLogApplication app(log);
        startRound();
        TWPlayer* alice = addChoosing("Alice", 1, 3);
        alice->setKit(1);
        ASSERT_TRUE(spawnWithin3(alice));
        soldierAt = alice->getVehicle()->getAbsolutePosition();
        log.beginEvent("aliceOnFoot", alice);
        log.endEvent();
        // Group 5's point seats Carl in DemoCar1.
        TWPlayer* carl = addChoosing("Carl", 1, 5);
        carl->setKit(1);
        ASSERT_TRUE(spawnWithin3(carl));
        ASSERT_EQ(carl->getVehicle()->getName(), "DemoCar1");
        carAt = carl->getVehicle()->getAbsolutePosition();
        log.beginEvent("carlInTheCar", carl);
        log.endEvent();
        log.close();
    }
    EXPECT_NEAR(soldierAt.distance(Vec3(110, 31, 100)), 0.0f, 0.05f);
    std::map<std::string, Vec3> at;
    for (const auto& [name, where] : loggedLocations(dir.readFile("ev.xml")))
        if (at.count(name) == 0)
            at[name] = where;
    ASSERT_EQ(at.count("aliceOnFoot"), 1u);
    ASSERT_EQ(at.count("carlInTheCar"), 1u);
    EXPECT_LT(at["aliceOnFoot"].distance(soldierAt), 0.01f);
    EXPECT_LT(at["carlInTheCar"].distance(carAt), 0.01f);
    // The server's own records: Alice's spawn at her group's point, Carl's seat in the car.
    ASSERT_EQ(at.count("spawnEvent"), 1u);
    EXPECT_LT(at["spawnEvent"].distance(Vec3(110, 30, 100)), 1.1f);
    ASSERT_EQ(at.count("enterVehicle"), 1u);
    EXPECT_LT(at["enterVehicle"].distance(carAt), 1.0f);
}

// ---- the client's area knock-back on the demo soldier ----

#include "Engine/World/IObjectManager.h"
#include "Engine/World/IPhysicsNode.h"
#include "TWMultiPlayer/GameClient.h"

TEST_F(RoundRulesTest, AnAreaKnockBackThrowsSoldiersStrictlyInsideItsRadiusAwayAndUp)
{
    ASSERT_NE(m_server, nullptr);
    world::IObjectTemplate* soldierTemplate = world::objectTemplateManager->getTemplateByName("DemoSoldier");
    ASSERT_NE(soldierTemplate, nullptr);
    world::IObject* edge = m_server->createObject(soldierTemplate, Vec3(100.0f, 31.0f, 100.0f), Vec3());
    world::IObject* inside = m_server->createObject(soldierTemplate, Vec3(103.0f, 31.0f, 101.0f), Vec3());
    ASSERT_NE(edge, nullptr);
    ASSERT_NE(inside, nullptr);
    world::objectManager->updateCullers();
    world::IGame* serverGame = world::getCurrentGame();
    auto* client = dynamic_cast<tovi::tw::GameClient*>(static_cast<world::IGame*>(
        classManager->createInstance(tovi::tw::GameClient::c_classId, world::IGame::c_iid, nullptr)));
    ASSERT_NE(client, nullptr);

    // The edge soldier stands exactly at the radius: outside.
    const float radius = 5.0f;
    const Vec3 centre = edge->getAbsolutePosition() + Vec3(radius, 0.0f, 0.0f);
    const Vec3 towards = centre - inside->getAbsolutePosition();
    ASSERT_LT(towards.length(), radius);
    EXPECT_EQ(client->prediction().knockBack(centre, radius, inside), 0) << "the excluded one stays, the edge one too";
    EXPECT_EQ(client->prediction().knockBack(centre, radius, nullptr), 1);
    world::IPhysicsNode* node = world::physicsNodeOf(inside);
    ASSERT_NE(node, nullptr);
    Vec3 flat(towards.x, 0.0f, towards.z);
    flat.normalize();
    EXPECT_NEAR(node->getVelocity().x, -11.0f * flat.x, 1e-4f);
    EXPECT_NEAR(node->getVelocity().y, 7.0f, 1e-4f);
    EXPECT_NEAR(node->getVelocity().z, -11.0f * flat.z, 1e-4f);
    ASSERT_NE(world::physicsNodeOf(edge), nullptr);
    EXPECT_NE(world::physicsNodeOf(edge)->getVelocity().y, 7.0f);

    client->release();
    world::setCurrentGame(serverGame);
    m_server->objects().destroyObject(edge);
    m_server->objects().destroyObject(inside);
}

#include <memory>

#include "Engine/Io/Console.h"
#include "Engine/Io/NetworkableInfoManagerGlobal.h"
#include "Engine/IoNetwork/NetworkManager.h"
#include "Engine/World/IPlayerControlObject.h"
#include "Engine/World/Networkable.h"
#include "Engine/WorldObjTemplBase/Camera.h"
#include "WorldObjTemplTW/PlayerControlObject.h"

TEST_F(RoundRulesTest, TheClientLeavingTheDemoCarLeavesItsCameraBehindOnceAndEjectionNone)
{
    ASSERT_NE(m_server, nullptr);
    auto* carTemplate =
        dynamic_cast<world::PlayerControlObjectTemplate*>(world::objectTemplateManager->getTemplateByName("DemoCar"));
    ASSERT_NE(carTemplate, nullptr);
    startRound();
    TWPlayer* alice = addChoosing("Alice", 1, 3);
    ASSERT_TRUE(spawnWithin3(alice));
    world::IObject* soldier = alice->getVehicle();
    // The client finds the car by its network id.
    std::unique_ptr<io::NetworkManager> network;
    if (io::networkManager == nullptr) {
        network = std::make_unique<io::NetworkManager>();
        io::networkManager = network.get();
    }
    // The demo car has no networkable of its own: this one gets one.
    ASSERT_NE(world::networkableInfoManager, nullptr);
    std::string result;
    io::mainConsole->execute("NetworkableInfo.createNewInfo ExitCameraCarInfo\nObjectTemplate.active DemoCar\n"
                         "ObjectTemplate.networkableInfo ExitCameraCarInfo\n",
                         result, EFNone);
    world::IObject* car = m_server->createObject(carTemplate, Vec3(110.0f, 31.0f, 130.0f), Vec3());
    ASSERT_NE(car, nullptr);
    io::networkManager->addObject(car);
    uint16_t carId = 0;
    for (const auto& [id, object] : io::networkManager->getObjects())
        if (object == car)
            carId = id;
    ASSERT_NE(carId, 0);
    auto* carPosition = static_cast<world::IPlayerControlObject*>(car->queryInterface(world::c_iidPlayerControlObject));
    ASSERT_NE(carPosition, nullptr);
    ASSERT_FALSE(carPosition->getCameras().empty());
    auto* carCamera = dynamic_cast<world::Camera*>(carPosition->getCameras().front());
    ASSERT_NE(carCamera, nullptr);
    world::IGame* serverGame = world::getCurrentGame();
    auto* client = dynamic_cast<tovi::tw::GameClient*>(static_cast<world::IGame*>(
        classManager->createInstance(tovi::tw::GameClient::c_classId, world::IGame::c_iid, nullptr)));
    ASSERT_NE(client, nullptr);
    world::IPlayer* engine = world::playerManager->getPlayerById(alice->getId());

    // Let out: the camera stays 3 m behind where the car stood, for the template's time, shown once.
    carTemplate->m_cameraDelayTime = 2.0f;
    carTemplate->m_cameraDelayDistance = 3.0f;
    ASSERT_TRUE(m_server->players().putPlayerInVehicle(engine, car, false, false));
    ASSERT_EQ(engine->getVehicle(), car);
    const Mat4 where = car->getAbsoluteMatrix();
    EXPECT_TRUE(client->prediction().exitVehicle(engine, false, nullptr));
    EXPECT_EQ(engine->getVehicle(), soldier);
    EXPECT_FLOAT_EQ(client->view().getExitCameraTime(), 2.0f);
    const Vec3 behind = where.getTranslation() - where.getRow(2) * 3.0f;
    EXPECT_NEAR(client->view().getExitCameraTransform().getTranslation().x, behind.x, 1e-4f);
    EXPECT_NEAR(client->view().getExitCameraTransform().getTranslation().y, behind.y, 1e-4f);
    EXPECT_NEAR(client->view().getExitCameraTransform().getTranslation().z, behind.z, 1e-4f);
    EXPECT_FALSE(carCamera->isExternalViewRunning());
    client->view().applyExitCamera(carId);
    EXPECT_TRUE(carCamera->isExternalViewRunning());
    EXPECT_FLOAT_EQ(client->view().getExitCameraTime(), -1.0f);

    // A template without a delay leaves a time of 0; ejection never touches the exit camera.
    carTemplate->m_cameraDelayTime = 0.0f;
    ASSERT_TRUE(m_server->players().putPlayerInVehicle(engine, car, false, false));
    EXPECT_TRUE(client->prediction().exitVehicle(engine, false, nullptr));
    EXPECT_FLOAT_EQ(client->view().getExitCameraTime(), 0.0f);
    carTemplate->m_cameraDelayTime = 2.0f;
    ASSERT_TRUE(m_server->players().putPlayerInVehicle(engine, car, false, false));
    EXPECT_TRUE(client->prediction().exitVehicle(engine, true, nullptr));
    EXPECT_FLOAT_EQ(client->view().getExitCameraTime(), 0.0f);
    EXPECT_NE(engine->getVehicle(), car);

    // Back into the car he left: its seat of the car's template acts (6), the car is where he came
    // from and the last-left id is spent; entering again finds no left car and keeps the ids.
    EXPECT_EQ(engine->getLeftVehicleId(), int32_t(car->getId()));
    const size_t actionsBefore = client->prediction().getObjectActions().size();
    ASSERT_TRUE(client->prediction().enterVehicleAt(engine, car, false, 0));
    EXPECT_EQ(client->prediction().getObjectActions().size(), actionsBefore + 1);
    EXPECT_EQ(client->prediction().getObjectActions().back(), 6);
    EXPECT_EQ(alice->game().cameFromVehicleId, int32_t(car->getId()));
    EXPECT_EQ(engine->getLeftVehicleId(), -1);
    ASSERT_TRUE(client->prediction().enterVehicleAt(engine, car, false, 0));
    EXPECT_EQ(alice->game().cameFromVehicleId, int32_t(car->getId()));
    EXPECT_TRUE(client->prediction().exitVehicle(engine, true, nullptr));

    carTemplate->m_cameraDelayTime = 0.0f;
    carTemplate->m_cameraDelayDistance = 0.0f;
    client->release();
    world::setCurrentGame(serverGame);
    m_server->objects().destroyObject(car);
    if (network != nullptr) {
        io::networkManager = nullptr;
        network.reset();
    }
}

#include "Engine/WorldObjTemplVehicle/Engine.h"

namespace {

world::Engine* engineIn(world::IObject* object)
{
    if (auto* engine = dynamic_cast<world::Engine*>(object))
        return engine;
    for (world::IObject* child = object->getFirstChild(); child != nullptr; child = child->getNextSibling())
        if (world::Engine* found = engineIn(child))
            return found;
    return nullptr;
}

} // namespace

// A client seats its player only from the server's events, never through the
// server's own enter: the car must still know its driver, so that his leaving
// sets him back on his feet and stops the car's engine (and its sound).
TEST_F(RoundRulesTest, TheClientsCarStopsItsEngineWhenItsDriverLeaves)
{
    ASSERT_NE(m_server, nullptr);
    world::IObjectTemplate* carTemplate = world::objectTemplateManager->getTemplateByName("DemoCar");
    ASSERT_NE(carTemplate, nullptr);
    startRound();
    TWPlayer* alice = addChoosing("Alice", 1, 3);
    ASSERT_TRUE(spawnWithin3(alice));
    world::IObject* soldier = alice->getVehicle();
    ASSERT_NE(soldier, nullptr);
    world::IObject* car = m_server->createObject(carTemplate, Vec3(110.0f, 31.0f, 130.0f), Vec3());
    ASSERT_NE(car, nullptr);
    world::Engine* engine = engineIn(car);
    ASSERT_NE(engine, nullptr);
    world::IGame* serverGame = world::getCurrentGame();
    auto* client = dynamic_cast<tovi::tw::GameClient*>(static_cast<world::IGame*>(
        classManager->createInstance(tovi::tw::GameClient::c_classId, world::IGame::c_iid, nullptr)));
    ASSERT_NE(client, nullptr);

    // Twice: the second time the car is one its driver has left before.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(client->prediction().enterVehicleAt(alice, car, false, 0));
        ASSERT_EQ(alice->getVehicle(), car);
        EXPECT_TRUE(engine->isRunning());
        EXPECT_TRUE(client->prediction().exitVehicle(alice, false, nullptr));
        EXPECT_EQ(alice->getVehicle(), soldier);
        EXPECT_FALSE(engine->isRunning());
    }

    client->release();
    world::setCurrentGame(serverGame);
    m_server->objects().destroyObject(car);
}

// The client seats its player in a soldier the server made: the soldier must
// know him, or it cannot tell that its local player looks through its eyes.
TEST_F(RoundRulesTest, TheClientsSoldierKnowsThePlayerSpawnedIntoIt)
{
    ASSERT_NE(m_server, nullptr);
    world::IObjectTemplate* soldierTemplate = world::objectTemplateManager->getTemplateByName("DemoSoldier");
    ASSERT_NE(soldierTemplate, nullptr);
    startRound();
    TWPlayer* alice = addChoosing("Alice", 1, 3);
    world::IObject* soldier = m_server->createObject(soldierTemplate, Vec3(110.0f, 31.0f, 130.0f), Vec3());
    ASSERT_NE(soldier, nullptr);
    world::IGame* serverGame = world::getCurrentGame();
    auto* client = dynamic_cast<tovi::tw::GameClient*>(static_cast<world::IGame*>(
        classManager->createInstance(tovi::tw::GameClient::c_classId, world::IGame::c_iid, nullptr)));
    ASSERT_NE(client, nullptr);

    EXPECT_TRUE(client->prediction().enterVehicleAt(alice, soldier, true, 0));
    EXPECT_EQ(alice->getVehicle(), soldier);
    auto* position = static_cast<world::IPlayerControlObject*>(soldier->queryInterface(world::IPlayerControlObject::c_iid));
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->getPlayer(), alice);

    client->release();
    world::setCurrentGame(serverGame);
    m_server->objects().destroyObject(soldier);
}

// ---- the multiplayer gate's round, on the server's own players ----

#include "Engine/World/IObjectManager.h"
#include "WorldObjTemplTW/ControlPoint.h"

namespace {

// A frame as the program runs it: the game's update, then the object
// manager's, where control points are taken.
void roundGateFrame(GameServer* server)
{
    server->update(1, c_roundTick);
    world::objectManager->update(c_roundTick);
}

} // namespace

// Alice spawns inside the neutral DemoPoint and takes it that tick; team 2
// then loses a ticket a second, the last ten seconds later, while Bob's
// rifle kills Alice; the round ends by tickets and, the last, names the mod
// the server restarts with.
TEST_F(RoundRulesTest, AliceTakesTheDemoPointAndTeamTwoBleedsOutInTenSecondsWhileBobKillsHer)
{
    ASSERT_NE(m_server, nullptr);
    m_server->setModName("Halvo");
    m_server->round().setNrOfRounds(1);
    m_server->round().setTimeBeforeRestartMap(1.0f);
    // The level's loss of 60 a minute, scaled by this server's 16 players as
    // the program's settings, read before the level, have it: the fixture
    // sized the server after the level's script.
    m_server->rounds().setTicketLostPerMin(1, 60.0f);
    m_server->rounds().setTicketLostPerMin(2, 60.0f);
    world::ControlPoint* point = demoPoint();
    ASSERT_NE(point, nullptr);
    startRound();
    EXPECT_EQ(point->getControlTeam(), 0) << "neutral at the start";
    TWPlayer* alice = addChoosing("Alice", 1, 3);
    TWPlayer* bob = addChoosing("Bob", 2, 4);
    bob->setKit(1);

    int tick = 0;
    int spawned = -1;
    int captured = -1;
    for (; tick < 10 && captured < 0; ++tick) {
        roundGateFrame(m_server);
        if (spawned < 0 && alice->isAlive())
            spawned = tick;
        if (point->getControlTeam() == 1)
            captured = tick;
    }
    ASSERT_GE(captured, 0) << "DemoPoint never taken";
    EXPECT_EQ(spawned, captured) << "taken in the tick she spawns";

    io::PlayerInput fire;
    fire.setInputBit(io::PIFire, true);
    fire.setInput(io::PIFire, 1.0f);
    int nine = -1;
    int zero = -1;
    int over = -1;
    halvo::test::MessageCapture capture;
    for (int i = 0; i < 320; ++i, ++tick) {
        if (bob->isAlive())
            m_server->addPlayerInput(bob->getId(), fire);
        roundGateFrame(m_server);
        if (nine < 0 && tickets(2) == 9)
            nine = tick;
        if (zero < 0 && tickets(2) == 0)
            zero = tick;
        if (over < 0 && m_server->getRoundState() == GameServer::c_roundStateOver)
            over = tick;
    }
    // The point is taken after the game's update of its tick: the bleed
    // starts with the next, a ticket every 30th tick from there.
    EXPECT_EQ(nine - captured, 30);
    EXPECT_EQ(zero - captured, 300);
    EXPECT_EQ(over - captured, 300) << "the tick the last ticket goes";
    EXPECT_EQ(world::scoreManager->getWinningTeam(), 1);
    EXPECT_EQ(world::scoreManager->getVictoryType(), 3);
    EXPECT_EQ(tickets(1), 9) << "Alice's death";
    EXPECT_EQ(tickets(2), 0);
    EXPECT_FALSE(alice->isAlive());
    EXPECT_EQ(bob->counters().kills, 1);
    EXPECT_TRUE(capture.contains(DTDebug, "Next mod: Halvo"));
}
