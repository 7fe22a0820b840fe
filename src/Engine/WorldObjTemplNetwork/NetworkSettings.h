/*
 * What the networkables read of the network manager (io::networkManager):
 * the interpolation delay and the extrapolation limit of prediction, the
 * global prediction mode and whether reads are traced. Without a manager
 * (tools, tests of a lone networkable) the manager's start values answer:
 * 100 ms, 1200 ms, PMLinear, no trace.
 *
 *     NetworkPredictionValues values = getNetworkPredictionValues();
 *     predictLinear(timeMs, values.interpolationDelayMs, values.extrapolationLimitMs);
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

NetworkPredictionValues getNetworkPredictionValues();

} // namespace tovi::kov2::world
