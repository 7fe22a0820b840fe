// The arithmetic of the round rules: bleed, round end, last round, password.
#include "TWMultiPlayer/RoundRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Engine/Core/DebugMessage.h"

#include "Platform/PlatformRandom.h"
#include "TWGame/GameEnums.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_roundRulesSource = "TWMultiPlayer\\RoundRules";
constexpr int32_t c_fullHolding = 100;
constexpr int32_t c_passwordDigits = 4;
// The largest multiple of 10 a byte holds: above it a digit would be biased.
constexpr uint8_t c_uniformByteLimit = 250;

bool bleedsByTickets(int32_t mode) { return mode == GPM_CQ || mode == GPM_COOP || mode == GPM_OBJECTIVEMODE; }

} // namespace

// The timer counts down in seconds and is kept by the caller between calls. Each ticket lost adds
// one period of 60 / rate seconds back to it.
int32_t bleedTickets(float& timer, float dt, const BleedSituation& s, float ownRate, float noSpawnRate)
{
    const bool someoneGroupless = s.ownGroups == 0 || s.opponentGroups == 0;
    const bool withoutLiving = !(someoneGroupless && s.livingPlayer);
    const bool cutOff = s.ownGroups == 0 && !s.changeableGroup;
    float rate = ownRate;
    // Without spawn groups, B bleeds at noSpawnRate whatever the opponent holds, once it has no
    // living player or no changeable group.
    if (s.ownGroups == 0 && (withoutLiving || cutOff)) {
        rate = noSpawnRate;
        if (!(rate > 0.0f))
            return 0;
        timer -= dt;
    } else if (s.opponentHeld >= c_fullHolding) {
        if (!(rate > 0.0f))
            return 0;
        // Time runs at normal speed unless one side has no groups while B has a living player.
        // Then the opponent's holding scales it: 150 drains 1.5 seconds of timer per second.
        timer -= withoutLiving || cutOff ? dt : float(s.opponentHeld) * dt * 0.01f;
    } else {
        // A rate of 0 has no period: the timer rests at 0.
        timer = rate > 0.0f ? 60.0f / rate : 0.0f;
        return 0;
    }
    if (timer >= 0.0f)
        return 0;
    // With a rate of 30 the period is 2 seconds: a timer at -5 has overshot by 2 whole periods, so
    // 3 tickets are lost and the timer goes on at 1. The count is capped before the conversion,
    // since a double outside the int32_t range has no defined result.
    const double period = 60.0 / double(rate);
    const double overshoot = std::trunc(double(-timer) / period);
    const int32_t lost = overshoot >= double(std::numeric_limits<int32_t>::max() - 1) ? std::numeric_limits<int32_t>::max()
                                                                                      : int32_t(overshoot) + 1;
    timer = float(double(timer) + period * double(lost));
    return lost;
}

float ticketFraction(int32_t tickets, double startBase)
{
    return startBase > 0.0 ? float(double(tickets) / startBase) : 0.0f;
}

RoundOutcome decideRoundEnd(const RoundFigures& f)
{
    RoundOutcome out;
    const bool byTickets = bleedsByTickets(f.mode);
    // Running out of tickets ends a round in these two modes only; GPM_OBJECTIVEMODE compares
    // tickets too, but is decided here by time alone.
    if (f.mode == GPM_CQ || f.mode == GPM_COOP) {
        const bool out1 = f.tickets[0] <= 0;
        const bool out2 = f.tickets[1] <= 0;
        if (out1 || out2) {
            out.decided = true;
            out.winner = out1 && out2 ? 0 : out1 ? 2 : 1;
        }
    }
    // Comes after the ticket check, so when both apply in one call the winner chosen here stands.
    // With an assault team set, the other team wins: 3 - 1 = 2.
    if (f.timeUp) {
        out.decided = true;
        if (byTickets && (f.assaultTeam == 1 || f.assaultTeam == 2))
            out.winner = 3 - f.assaultTeam;
        else if (byTickets)
            out.winner = f.fraction[0] > f.fraction[1] ? 1 : f.fraction[1] > f.fraction[0] ? 2 : 0;
        else if (f.mode == GPM_CTF || f.mode == GPM_TDM)
            out.winner = f.score[0] > f.score[1] ? 1 : f.score[1] > f.score[0] ? 2 : 0;
        else
            out.winner = 0;
    }
    if (!out.decided || out.winner == 0)
        return out;
    if (!byTickets) {
        out.victoryType = 1;
        return out;
    }
    // The indices pick the winner's share and then the loser's: for winner 2 they are 1 and 0. A
    // winner by assault rule may have the smaller share, which counts as a difference of 0. With
    // the default limits, 0.7 against 0.2 gives 0.5 and so victory type 2.
    const float difference = f.fraction[out.winner - 1] - f.fraction[2 - out.winner];
    const float d = difference > 0.0f ? difference : 0.0f;
    out.victoryType = d < f.minorVictory ? 1 : d < f.majorVictory ? 2 : 3;
    return out;
}

int32_t checkedSinglePlayerLives(int32_t lives)
{
    if (lives >= 1)
        return lives;
    DebugMessage(DTWarning, c_roundRulesSource, __LINE__)
        << "single-player lives " << lives << " below 1, taken as " << c_defaultSinglePlayerLives;
    return c_defaultSinglePlayerLives;
}

int32_t livesLeft(int32_t lives, int32_t spawns)
{
    if (lives <= 0)
        return -1;
    // Negative spawns count as none, so the result never exceeds the lives given; 5 lives after 2
    // spawns leave 3.
    return spawns >= lives ? 0 : lives - std::max(spawns, 0);
}

bool isLastRound(int32_t roundsLeft, bool forceMapChange) { return forceMapChange || (roundsLeft <= 1 && roundsLeft != -1); }

std::string makeReconnectPassword()
{
    std::string password;
    // Bytes from 250 up are skipped, so 137 gives the digit 7 and 253 gives none. A batch may
    // therefore yield too few digits, and the loop draws another. A failing source discards the
    // digits gathered so far, so the caller gets four digits or an empty string.
    while (int32_t(password.size()) < c_passwordDigits) {
        uint8_t bytes[8];
        if (!platform::systemRandomBytes(bytes, sizeof bytes))
            return std::string();
        for (uint8_t byte : bytes)
            if (byte < c_uniformByteLimit && int32_t(password.size()) < c_passwordDigits)
                password += char('0' + byte % 10);
    }
    return password;
}

} // namespace tovi::tw
