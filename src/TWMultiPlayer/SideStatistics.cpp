// The statistics overlays' view of the server: its transport rates and its
// debug lines.
#include "Engine/IoNetworkProtocolNew/NetServer.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/ServerDamage.h"

namespace tovi::tw {

// A remote player's id is its connection's.
bool GameServer::connectionStats(int32_t playerId, kov2::io::ConnectionStats& stats) const
{
    return m_netServer != nullptr && m_netServer->getStats(playerId, stats);
}

void GameServer::drawDebugLines() { m_damage->drawDebugLines(); }

} // namespace tovi::tw
