/*
 * ServerStatistics: the server's side for the statistics overlays, the
 * transport's rates per connection and the damage rules' debug lines. It
 * reads the parts through the host and no part calls it, so it stands above
 * them all.
 */
#pragma once

#include "TWGame/GameStatistics.h"

namespace tovi::tw {

class ServerHost;

class ServerStatistics final : public GameStatistics {
public:
    explicit ServerStatistics(ServerHost& host) : m_host(host) {}

    bool isHost() const override { return true; }
    bool hasTransport() const override;
    // A remote player's id is its connection's.
    bool connectionStats(int32_t playerId, kov2::io::ConnectionStats& stats) const override;
    void drawDebugLines() override;

private:
    ServerHost& m_host;
};

} // namespace tovi::tw
