// The statistics overlays' view of the client: its transport's rates (the
// server's view is its score part's).
#include "Engine/IoNetworkProtocolNew/INetClient.h"
#include "TWMultiPlayer/GameClient.h"

namespace tovi::tw {

bool GameClient::connectionStats(int32_t, kov2::io::ConnectionStats& stats) const
{
    kov2::io::INetClient* transport = getNetClient();
    return transport != nullptr && transport->getStats(stats);
}

} // namespace tovi::tw
