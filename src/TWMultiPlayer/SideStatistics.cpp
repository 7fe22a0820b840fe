// The statistics overlays' view of the server and the client: each side's
// transport rates and the server's debug lines.
#include "Engine/IoNetworkProtocolNew/INetClient.h"
#include "Engine/IoNetworkProtocolNew/NetServer.h"
#include "TWMultiPlayer/GameClient.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/ServerDamage.h"

namespace tovi::tw {

// A remote player's id is its connection's.
bool GameServer::connectionStats(int32_t playerId, kov2::io::ConnectionStats& stats) const
{
    return m_netServer != nullptr && m_netServer->getStats(playerId, stats);
}

void GameServer::drawDebugLines() { m_damage->drawDebugLines(); }

bool GameClient::connectionStats(int32_t, kov2::io::ConnectionStats& stats) const
{
    kov2::io::INetClient* transport = getNetClient();
    return transport != nullptr && transport->getStats(stats);
}

} // namespace tovi::tw
