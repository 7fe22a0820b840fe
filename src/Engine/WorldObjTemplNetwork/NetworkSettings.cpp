#include "Engine/WorldObjTemplNetwork/NetworkSettings.h"

namespace tovi::kov2::world {

namespace {

NetworkPredictionValues& standIns()
{
    static NetworkPredictionValues values;
    return values;
}

} // namespace

bool hasNetworkManager() { return false; }

NetworkPredictionValues getNetworkPredictionValues() { return standIns(); }

void setNetworkPredictionValues(const NetworkPredictionValues& values) { standIns() = values; }

void setGlobalPredictionMode(PredictionMode mode) { standIns().globalPredictionMode = mode; }

} // namespace tovi::kov2::world
