/*
 * What the networkables and the Game command read of the network manager:
 * the interpolation delay and the extrapolation limit of prediction, the
 * global prediction mode and whether reads are traced. This is the one place
 * that reaches the manager; until it exists the values are stand-ins with
 * the manager's start values (100 ms, 1200 ms, PMLinear, no trace), and the
 * Game command that sets the global mode is unavailable.
 */
#pragma once

#include <cstdint>

#include "Engine/World/Networkable.h"

namespace tovi::kov2::world {

struct NetworkPredictionValues {
    uint32_t interpolationDelayMs = 100;
    uint32_t extrapolationLimitMs = 1200;
    PredictionMode globalPredictionMode = PMLinear;
    bool traceReads = false;
};

bool hasNetworkManager();
NetworkPredictionValues getNetworkPredictionValues();
// Sets the stand-ins (tests change them; the network manager keeps its own).
void setNetworkPredictionValues(const NetworkPredictionValues& values);
void setGlobalPredictionMode(PredictionMode mode);

} // namespace tovi::kov2::world
