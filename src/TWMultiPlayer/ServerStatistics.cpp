/*
 * Answers the statistics overlays by passing each question on: connection rates come from the net
 * server, giving false when there is none, and the debug lines come from the damage rules.
 */
#include "TWMultiPlayer/ServerStatistics.h"

#include "Engine/IoNetworkProtocolNew/NetServer.h"
#include "TWMultiPlayer/ServerDamage.h"
#include "TWMultiPlayer/ServerHost.h"

namespace tovi::tw {

bool ServerStatistics::hasTransport() const { return m_host.getNetServer() != nullptr; }

bool ServerStatistics::connectionStats(int32_t playerId, kov2::io::ConnectionStats& stats) const
{
    kov2::io::NetServer* transport = m_host.getNetServer();
    return transport != nullptr && transport->getStats(playerId, stats);
}

void ServerStatistics::drawDebugLines() { m_host.damage().drawDebugLines(); }

} // namespace tovi::tw
