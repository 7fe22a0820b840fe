/*
 * The arithmetic by which a side's strategic AI shares its bots between
 * attack and defence and picks the areas that gather them: the shares from
 * the side's situation, the attack-or-defence choice of each free bot, and
 * the cuts of the candidate lists (areas sorted by value, largest first).
 * The strategic AI applies them to its areas; they hold no state:
 *
 *     AI::SAIShares shares = AI::distributionShares(friendly, neutral, hostile, aggression);
 *     bool attack = AI::chooseAttack(attackSum, defenceSum, shares);
 *     std::vector<AI::AreaValue> cut = AI::cutDefenceCandidates(list, defences);
 */
#pragma once

#include <cstdint>
#include <vector>

namespace tovi::tw::AI {

struct SAIShares {
    float attack = 0.0f;    // a
    float defence = 0.0f;   // c
};

struct AreaValue {
    int32_t index = -1;
    float value = 0.0f;
};

// No owned area: all attack. Enemy or neutral areas left: the strategy's
// aggression. Else all defence.
SAIShares distributionShares(float friendlyAreas, float neutralAreas, float hostileAreas, float aggression);
// Whether the next free bot attacks, given the strengths booked so far.
bool chooseAttack(int32_t attackSum, int32_t defenceSum, const SAIShares& shares);
// Sorts largest first (equal values keep their order).
void sortCandidates(std::vector<AreaValue>& list);
// Removes and returns what the defence keeps no longer: past 2 × defences,
// from the first value below 0.9 × the value at 2 × defences.
std::vector<AreaValue> cutDefenceCandidates(std::vector<AreaValue>& list, int32_t defences);
// Removes and returns what the attack keeps no longer: past 2 × attacks, or
// past attacks with a value below 0.8 × the value at attacks.
std::vector<AreaValue> cutAttackCandidates(std::vector<AreaValue>& list, int32_t attacks);

} // namespace tovi::tw::AI
