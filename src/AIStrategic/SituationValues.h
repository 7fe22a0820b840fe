/*
 * The situation entries 17 to 46 of a side's friendly and enemy tables:
 * tickets, control points, time, the side's attacks and defences, and counts
 * of the strategic areas by their status for the side, their neighbours and
 * their object types. The side's force map asks for them at the end of each
 * update, with what the strategic AI knows of the round:
 *
 *     SituationInputs inputs{ownTickets, otherTickets, ownPoints, otherPoints, time, strategyAge, 0, 0};
 *     AI::computeStrategicValues(AI::getStrategicAreaView(), side, inputs, friendly, enemy);
 */
#pragma once

#include <cstdint>

#include "AIStrategic/StrategyCondition.h"

namespace tovi::tw {

class IStrategicAreaView;

struct SituationInputs {
    float ownTickets = 0.0f;
    float otherTickets = 0.0f;
    float ownControlPoints = 0.0f;
    float otherControlPoints = 0.0f;
    float time = 0.0f;
    // Time since the current strategy began; 0 without one.
    float strategyAge = 0.0f;
    int32_t attacks = 0;
    int32_t defences = 0;
};

namespace AI {

// A null view counts no areas.
void computeStrategicValues(const IStrategicAreaView* view, int32_t side, const SituationInputs& inputs,
                            SituationTable& friendly, SituationTable& enemy);

} // namespace AI

} // namespace tovi::tw
