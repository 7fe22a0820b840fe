/*
 * Copies the prediction settings from io::networkManager on each call, so a changed setting counts
 * from the next call on; without a manager the struct's own defaults are returned.
 */
#include "Engine/WorldObjTemplNetwork/NetworkSettings.h"

#include "Engine/IoNetwork/NetworkManager.h"

namespace tovi::kov2::world {

NetworkPredictionValues getNetworkPredictionValues()
{
    NetworkPredictionValues values;
    if (const io::NetworkManager* manager = io::networkManager) {
        values.interpolationDelayMs = manager->m_interpolationDelay;
        values.extrapolationLimitMs = manager->m_extrapolationLimit;
        values.globalPredictionMode = manager->getGlobalPredictionMode();
        values.traceReads = manager->m_debugStats;
    }
    return values;
}

} // namespace tovi::kov2::world
