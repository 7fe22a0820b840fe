/*
 * The stand-in for a stream manager whose part of the game packet does not
 * exist yet: it writes nothing, so its bit never appears in a packet it
 * sends, and it fails every read, since a part nobody reads cannot be
 * skipped (the owner then gives the connection up).
 *
 *     connection.addStreamManager(new NullStreamManager());
 */
#pragma once

#include "TWMultiPlayer/IStreamManager.h"

namespace tovi::tw {

class NullStreamManager : public StreamManagerBase {
public:
    static constexpr int32_t c_failed = 1;

    // Logs a warning, fails the manager and returns false.
    bool read(kov2::BitStream& stream) override;
    void handlePacketStatus(const PacketStatus&, uint8_t) override {}
    uint32_t write(kov2::BitStream&, PacketStatus&, uint32_t) override { return 0; }
};

} // namespace tovi::tw
