// The arithmetic of a round: how fast a team bleeds tickets, who wins at the
// end and by how much, which round is the last, and the reconnect password.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/TestSupport.h"

#include "Engine/Core/DebugMessage.h"
#include "TWGame/GameEnums.h"
#include "TWMultiPlayer/RoundRules.h"

using namespace tovi::tw;

namespace {

// Team B bleeds 60 a minute (one ticket a second) unless the case says otherwise.
struct BleedCase {
    const char* name;
    BleedSituation situation;
    float rate;
    float timer;
    float dt;
    int32_t lost;
    float timerAfter;
};

BleedSituation decisionSituation(int32_t held, int32_t own, int32_t other, bool living)
{
    BleedSituation s;
    s.opponentHeld = held;
    s.ownGroups = own;
    s.opponentGroups = other;
    s.changeableGroup = true;
    s.livingPlayer = living;
    return s;
}

} // namespace

TEST(RoundDecisionTest, BleedFollowsTheHoldingsTheSpawnGroupsAndTheRate)
{
    const BleedCase cases[] = {
        {"99 held: no bleed, the timer waits a full period", decisionSituation(99, 2, 2, true), 60.0f, 0.2f, 0.5f, 0, 1.0f},
        {"100 held: full speed while both teams have groups", decisionSituation(100, 2, 2, true), 60.0f, 0.2f, 0.5f, 1, 0.7f},
        {"250 held bleeds 2.5 x when the opponent has no group and B lives", decisionSituation(250, 2, 0, true), 60.0f,
         1.0f, 0.2f, 0, 0.5f},
        {"the same without a living player of B bleeds at 1 x", decisionSituation(250, 2, 0, false), 60.0f, 1.0f, 0.2f,
         0, 0.8f},
        {"an overshoot of several periods takes several tickets", decisionSituation(100, 2, 2, true), 60.0f, 0.5f, 3.2f,
         3, 0.3f},
        {"no group and nobody alive: the no-spawn rate whatever is held", decisionSituation(0, 0, 2, false), 60.0f, 0.01f,
         0.1f, 2, 0.03f},
        {"a rate of 0 bleeds nothing", decisionSituation(100, 2, 2, true), 0.0f, 0.0f, 5.0f, 0, 0.0f},
        {"a negative rate bleeds nothing", decisionSituation(500, 2, 2, true), -30.0f, 0.0f, 5.0f, 0, 0.0f},
    };
    for (const BleedCase& c : cases) {
        float timer = c.timer;
        // The no-spawn rate: 1000 a minute.
        EXPECT_EQ(bleedTickets(timer, c.dt, c.situation, c.rate, 1000.0f), c.lost) << c.name;
        EXPECT_NEAR(timer, c.timerAfter, 0.02f) << c.name;
    }
}

TEST(RoundDecisionTest, TheRoundEndsByTicketsOrTimeWithAWinnerAndAVictoryType)
{
    RoundFigures f;
    f.mode = GPM_CQ;
    f.tickets[0] = 10;
    f.tickets[1] = 4;
    f.fraction[0] = 1.0f;
    f.fraction[1] = 0.4f;
    EXPECT_FALSE(decideRoundEnd(f).decided) << "both teams have tickets";

    f.tickets[1] = 0;
    f.fraction[1] = 0.0f;
    RoundOutcome end = decideRoundEnd(f);
    EXPECT_TRUE(end.decided);
    EXPECT_EQ(end.winner, 1);
    EXPECT_EQ(end.victoryType, 3) << "a difference of 1 is total";
    f.fraction[0] = 0.5f;
    EXPECT_EQ(decideRoundEnd(f).victoryType, 2);
    f.fraction[0] = 0.3f;
    EXPECT_EQ(decideRoundEnd(f).victoryType, 1);

    f.tickets[0] = 0;
    end = decideRoundEnd(f);
    EXPECT_TRUE(end.decided);
    EXPECT_EQ(end.winner, 0) << "both out: a draw";
    EXPECT_EQ(end.victoryType, 0);

    // At the time limit equal fractions draw; an assault team hands the win to the other.
    f.tickets[0] = 5;
    f.tickets[1] = 5;
    f.fraction[0] = f.fraction[1] = 0.5f;
    f.timeUp = true;
    end = decideRoundEnd(f);
    EXPECT_TRUE(end.decided);
    EXPECT_EQ(end.winner, 0);
    EXPECT_EQ(end.victoryType, 0);
    f.assaultTeam = 2;
    end = decideRoundEnd(f);
    EXPECT_EQ(end.winner, 1);
    EXPECT_EQ(end.victoryType, 1) << "no difference: minor";
    f.assaultTeam = 0;
    f.fraction[1] = 0.6f;
    EXPECT_EQ(decideRoundEnd(f).winner, 2);

    // Objective mode never ends by tickets, only by time.
    f.mode = GPM_OBJECTIVEMODE;
    f.timeUp = false;
    f.tickets[0] = 0;
    EXPECT_FALSE(decideRoundEnd(f).decided);

    // Capture the flag and deathmatch compare scores at the time limit; a winner is a minor victory.
    f.mode = GPM_TDM;
    f.timeUp = true;
    f.score[0] = 3;
    f.score[1] = 7;
    end = decideRoundEnd(f);
    EXPECT_EQ(end.winner, 2);
    EXPECT_EQ(end.victoryType, 1);
    f.score[0] = 7;
    EXPECT_EQ(decideRoundEnd(f).winner, 0);
}

TEST(RoundDecisionTest, EndlessRoundsAreNeverTheLastWithoutAForcedMapChange)
{
    EXPECT_FALSE(isLastRound(-1, false));
    EXPECT_TRUE(isLastRound(-1, true));
    EXPECT_TRUE(isLastRound(1, false));
    EXPECT_TRUE(isLastRound(0, false));
    EXPECT_FALSE(isLastRound(2, false));
    EXPECT_TRUE(isLastRound(2, true));
    EXPECT_EQ(ticketFraction(5, 0.0), 0.0f) << "no start base";
    EXPECT_EQ(ticketFraction(5, 10.0), 0.5f);
}

// A single-player game's lives count its human's spawns of a round; other
// games count none, and a value below 1 is refused aloud.
TEST(RoundDecisionTest, LivesCountTheRoundsSpawnsAndBelowOneBecomeTheDefault)
{
    const struct {
        int32_t lives, spawns, left;
    } cases[] = {{0, 0, -1}, {0, 50, -1}, {1, 0, 1}, {1, 1, 0}, {5, 3, 2}, {5, 5, 0}, {5, 9, 0}, {20, -1, 20}};
    for (const auto& c : cases)
        EXPECT_EQ(livesLeft(c.lives, c.spawns), c.left) << c.lives << " lives, " << c.spawns << " spawns";

    for (int32_t good : {1, 5, 20})
        EXPECT_EQ(checkedSinglePlayerLives(good), good);
    for (int32_t bad : {0, -3}) {
        halvo::test::MessageCapture capture;
        EXPECT_EQ(checkedSinglePlayerLives(bad), c_defaultSinglePlayerLives) << bad;
        EXPECT_TRUE(capture.contains(tovi::kov2::DTWarning, "single-player lives " + std::to_string(bad) +
                                                                 " below 1, taken as 5"));
    }
}

TEST(RoundDecisionTest, TheReconnectPasswordIsFourRandomDigits)
{
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const std::string password = makeReconnectPassword();
        ASSERT_EQ(password.size(), 4u);
        for (char c : password)
            EXPECT_TRUE(c >= '0' && c <= '9') << password;
        seen.insert(password);
    }
    EXPECT_GT(seen.size(), 40u) << "fifty draws of 10000 values rarely repeat";
}
