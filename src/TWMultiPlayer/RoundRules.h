/*
 * RoundRules: the arithmetic of a round that needs no world, for the game
 * server's round rules and their tests: the ticket bleed of one team, the
 * decision at the end of a round with its victory type, the last-round
 * test, a single-player game's lives and the reconnect password of a
 * restart.
 *
 *     float timer = 60.0f / rate;
 *     int32_t lost = bleedTickets(timer, dt, situation, rate, noSpawnRate);
 *     RoundOutcome end = decideRoundEnd(figures);
 *     if (end.decided) ...                   // winner 0: a draw
 */
#pragma once

#include <cstdint>
#include <string>

namespace tovi::tw {

// What decides how fast a team (B) bleeds.
struct BleedSituation {
    // The area values of the control points the opponent owns.
    int32_t opponentHeld = 0;
    // Spawn groups of B and of the opponent that hold spawn points.
    int32_t ownGroups = 0;
    int32_t opponentGroups = 0;
    // anyChangeableGroupOfOtherTeam for B.
    bool changeableGroup = false;
    // A living player of B exists.
    bool livingPlayer = false;
};

// One tick of B's bleed timer; returns the tickets B loses (several when
// the timer overshoots several periods). A rate that is no positive number
// loses nothing, as does an opponent holding less than 100.
int32_t bleedTickets(float& timer, float dt, const BleedSituation& situation, float ownRate, float noSpawnRate);

// The figures of a round the end decision reads; index 0 is team 1.
struct RoundFigures {
    int32_t mode = 0;
    int32_t tickets[2] = {0, 0};
    // Tickets left as a share of the round's start tickets.
    float fraction[2] = {0.0f, 0.0f};
    int32_t score[2] = {0, 0};
    bool timeUp = false;
    int32_t assaultTeam = 0;
    float minorVictory = 0.4f;
    float majorVictory = 0.8f;
};

struct RoundOutcome {
    bool decided = false;
    int32_t winner = 0;
    int32_t victoryType = 0;
};

// Tickets over the round's start base; 0 when the base is none.
float ticketFraction(int32_t tickets, double startBase);
RoundOutcome decideRoundEnd(const RoundFigures& figures);

// A single-player game's lives: the spawns its human player has in a round.
// 0 counts none (every other game); lives below 1 are logged and become
// the default of 5.
constexpr int32_t c_defaultSinglePlayerLives = 5;
int32_t checkedSinglePlayerLives(int32_t lives);
// The lives left after this round's spawns, -1 when lives are not counted (0).
int32_t livesLeft(int32_t lives, int32_t spawns);

// Rounds left 1 or fewer (but not the endless -1), or a forced map change.
bool isLastRound(int32_t roundsLeft, bool forceMapChange);

// Four decimal digits from the platform's secure random source, each as
// likely as any other; empty when the source fails.
std::string makeReconnectPassword();

} // namespace tovi::tw
