// The score manager: points and counters of scoring events for players and
// teams, winners and rounds won, the round reset, tickets and the console.
#include <gtest/gtest.h>

#include <string>

#include "../TWGame/TestGame.h"
#include "Engine/Core/ClassManager.h"
#include "Engine/Core/ConsoleMethodRegistry.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Console.h"
#include "TWGame/TWPlayer.h"
#include "TWScoreSystem/ScoreConsole.h"
#include "TWScoreSystem/ScoreManager.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using tovi::tw::TWPlayer;

namespace {

// Scoring events are fed to a real score manager and read back from player counters, team scores
// and the console. The fixture installs its manager as the global one for the length of a test and
// puts the game into state 1, in which points count. Players made through the helper belong to the
// fixture, which releases them together with the manager at the end. Console lines run with full
// access against the same global manager, so settings made there show up in its getters.
class ScoreManagerTest : public ::testing::Test {
protected:
    ScoreManagerTest() : m_scope(&game)
    {
        // The fixture is constructed anew for each test, but the method registry is a single
        // instance for the whole process; the static flag keeps the methods from being registered
        // again.
        static bool registered = false;
        if (!registered)
            ConsoleMethodRegistry::instance().registerMethods(scoreConsoleMethods());
        registered = true;
        m_saved = scoreManager;
        scoreManager = manager;
        game.setState(1);
    }
    ~ScoreManagerTest() override
    {
        // The global pointer is put back before the release, so it does not point at a manager
        // that may be gone.
        scoreManager = m_saved;
        manager->release();
        for (TWPlayer* p : m_players)
            p->release();
    }

    TWPlayer* player(int32_t team)
    {
        auto* p = new TWPlayer();
        // Team 0 leaves the player as constructed, which the tests use as a player without a team.
        if (team > 0)
            p->setTeam(team);
        m_players.push_back(p);
        return p;
    }

    std::string run(const std::string& line)
    {
        std::string result;
        // A failed line is reported but does not end the test; the caller still gets the result
        // text.
        EXPECT_NE(console.executeLine(line, result, c_totalAccess), LOError) << line << ": " << result;
        return result;
    }

    // The game is declared before the scope that takes its address, so it is constructed earlier
    // and destroyed later than that scope.
    TestGame game;
    ScoreManager* manager = new ScoreManager();
    Console console{true};

private:
    CurrentGameScope m_scope;
    IScoreManager* m_saved;
    std::vector<TWPlayer*> m_players;
};

TEST_F(ScoreManagerTest, AKillCountsForThePlayersRoundAndGameAndForHisTeamOnly)
{
    TWPlayer* p = player(2);
    manager->addScore(p, STKill);
    EXPECT_EQ(p->counters().kills, 1);
    EXPECT_EQ(p->counters().score, 3);
    // A kill is booked twice for the player, in the counters of the round and in those of the
    // game.
    EXPECT_EQ(p->game().gameCounters.kills, 1);
    EXPECT_EQ(p->game().gameCounters.score, 3);
    EXPECT_EQ(manager->getTeamScore(2).getKills(), 1);
    EXPECT_EQ(manager->getTeamScore(2).getScore(), 3);
    EXPECT_EQ(manager->getTeamScore(1).getKills(), 0);
    EXPECT_EQ(manager->getTeamScore(1).getScore(), 0);
}

TEST_F(ScoreManagerTest, EachTypeAdvancesItsCounterByItsSetting)
{
    struct Case {
        int32_t type;
        int32_t (TeamScore::*counter)() const;
        int32_t points;
    };
    // Both death types advance the same counter and cost the same point. The points are the
    // manager's default settings.
    const Case cases[] = {
        {STFlagCapture, &TeamScore::getCaptures, 20}, {STAttack, &TeamScore::getAttacks, 5},
        {STDefence, &TeamScore::getDefences, 5},      {STKill, &TeamScore::getKills, 3},
        {STDeath, &TeamScore::getDeaths, -1},         {STDeathNoMsg, &TeamScore::getDeaths, -1},
        {STTK, &TeamScore::getTKs, -3},               {STObjective, &TeamScore::getObjectives, 5},
        {STObjectiveTK, &TeamScore::getObjectiveTKs, -15},
    };
    for (const Case& c : cases) {
        // Without the reset the team total would carry over: after a capture, an attack would read
        // 25 instead of 5. The new player in each pass does the same for the player's score.
        manager->resetRound();
        TWPlayer* p = player(1);
        manager->addScore(p, c.type);
        const TeamScore& team = manager->getTeamScore(1);
        EXPECT_EQ((team.*c.counter)(), 1) << scoreTypeName(c.type);
        EXPECT_EQ(team.getScore(), c.points) << scoreTypeName(c.type);
        EXPECT_EQ(p->counters().score, c.points) << scoreTypeName(c.type);
    }
}

TEST_F(ScoreManagerTest, NothingCountsWithoutATeamForSpawnedUnknownTypesOrWhileTheRoundIsOver)
{
    TWPlayer* noTeam = player(0);
    TWPlayer* p = player(1);
    manager->addScore(nullptr, STKill);
    manager->addScore(noTeam, STKill);
    manager->addScore(p, STSpawned);
    manager->addScore(p, 10);
    manager->addScore(p, -1);
    // In states 2 and 5 neither points nor a winner are taken, so the winning team stays 0 and no
    // round is counted.
    for (int32_t state : {2, 5}) {
        game.setState(state);
        manager->addScore(p, STKill);
        manager->setWinningTeam(1);
    }
    EXPECT_EQ(p->counters().score, 0);
    EXPECT_EQ(noTeam->counters().kills, 0);
    EXPECT_EQ(manager->getTeamScore(1).getScore(), 0);
    EXPECT_EQ(manager->getTeamScore(1).getRoundsWon(), 0);
    EXPECT_EQ(manager->getWinningTeam(), 0);
}

TEST_F(ScoreManagerTest, AChangedSettingCountsForLaterEventsOnly)
{
    TWPlayer* p = player(1);
    manager->addScore(p, STKill);
    manager->setKill(10);
    manager->addScore(p, STKill);
    // 3 points at the old setting and 10 at the new one make 13. Points are added when the event
    // happens and are not worked out again from the kill count, which would give 20.
    EXPECT_EQ(p->counters().score, 13);
    EXPECT_EQ(manager->getTeamScore(1).getScore(), 13);
}

TEST_F(ScoreManagerTest, WinningTeamsCountRoundsWonWhichTheRoundResetKeeps)
{
    manager->setWinningTeam(0);
    EXPECT_EQ(manager->getWinningTeam(), 0);
    EXPECT_EQ(manager->getTeamScore(1).getRoundsWon() + manager->getTeamScore(2).getRoundsWon(), 0);
    // Each call counts a round, even for the same team again, so a caller must report a winner
    // just once per round.
    manager->setWinningTeam(2);
    manager->setWinningTeam(2);
    manager->setVictoryType(3);
    manager->addScore(player(1), STDeath);
    manager->getTeamScore(1).setTickets(40);
    EXPECT_EQ(manager->getTeamScore(2).getRoundsWon(), 2);
    // The event logger's score source gives the same winner and tickets as the manager, though the
    // fixture never connects the two itself.
    EXPECT_EQ(tovi::tw::EventLogger::getScoreSource()->getWinningTeam(), 2);
    EXPECT_EQ(tovi::tw::EventLogger::getScoreSource()->getTickets(1), 40);

    manager->resetRound();
    EXPECT_EQ(manager->getWinningTeam(), 0);
    EXPECT_EQ(manager->getVictoryType(), IScoreManager::c_noVictoryType);
    EXPECT_EQ(manager->getTeamScore(1).getDeaths(), 0);
    EXPECT_EQ(manager->getTeamScore(1).getScore(), 0);
    EXPECT_EQ(manager->getTeamScore(1).getTickets(), 0);
    EXPECT_EQ(manager->getTeamScore(2).getRoundsWon(), 2);
}

TEST_F(ScoreManagerTest, TicketsNeverGoBelowZero)
{
    TeamScore& team = manager->getTeamScore(1);
    team.setTickets(-5);
    EXPECT_EQ(team.getTickets(), 0);
    team.setTickets(4);
    team.subtractTickets(10);
    EXPECT_EQ(team.getTickets(), 0);
    team.setTickets(4);
    // Subtracting a negative number adds. 4 + 2147483648 is beyond the 32-bit range, so the result
    // stops at INT32_MAX instead of wrapping to a negative count.
    team.subtractTickets(INT32_MIN);
    EXPECT_EQ(team.getTickets(), INT32_MAX);
}

TEST_F(ScoreManagerTest, AnotherTeamNumberIsRefusedWithAnError)
{
    halvo::test::MessageCapture capture;
    // The call returns a reference, so a wrong number still has to yield a usable object. What is
    // written to it must not reach team 1 or 2.
    TeamScore& spare = manager->getTeamScore(3);
    spare.addKill();
    EXPECT_TRUE(capture.contains(DTError, "QXV: Incorrect team number 3"));
    EXPECT_EQ(manager->getTeamScore(1).getKills(), 0);
    EXPECT_EQ(manager->getTeamScore(2).getKills(), 0);
}

TEST_F(ScoreManagerTest, TheConsoleReadsAndSetsEveryPointSetting)
{
    const std::pair<const char*, int32_t (IScoreManager::*)()> settings[] = {
        {"death", &IScoreManager::getDeath},     {"kill", &IScoreManager::getKill},
        {"TK", &IScoreManager::getTK},           {"attack", &IScoreManager::getAttack},
        {"defence", &IScoreManager::getDefence}, {"capture", &IScoreManager::getCapture},
        {"Objective", &IScoreManager::getObjective}, {"ObjectiveTK", &IScoreManager::getObjectiveTK},
    };
    // Read before the loop changes anything, so this is the default.
    EXPECT_EQ(run("ScoreManager.ObjectiveTK"), "-15");
    int32_t value = 11;
    // The values run from 11 to 18, one for each setting, so a command tied to a different setting
    // than its getter would show a wrong number.
    for (const auto& [name, get] : settings) {
        run(std::string("ScoreManager.") + name + " " + std::to_string(value));
        EXPECT_EQ((manager->*get)(), value) << name;
        EXPECT_EQ(run(std::string("ScoreManager.") + name), std::to_string(value)) << name;
        ++value;
    }
}

TEST_F(ScoreManagerTest, TheClassIsMadeByItsIdAndAnswersItsInterfaces)
{
    // The cast goes through IScoreManager because the manager has a Networkable base as well, and
    // the comparison needs the IBase pointer of this particular base.
    IBase* self = static_cast<IScoreManager*>(manager);
    EXPECT_EQ(manager->queryInterface(1), self);
    EXPECT_EQ(manager->queryInterface(IScoreManager::c_iid), self);
    EXPECT_EQ(manager->queryInterface(50361), nullptr);
    // With an object passed as the second argument, creation gives null instead of an instance.
    EXPECT_EQ(createClassInstance<ScoreManager>(IScoreManager::c_iid, self), nullptr);
}

} // namespace
