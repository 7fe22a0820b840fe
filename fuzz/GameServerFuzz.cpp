// The game server fed arbitrary game packets: a server on the in-memory
// network with two ready connections, each with its player; the input's
// packets come from the first client's transport, a server frame after
// each, so they pass ProcessReceivedPackets and the event handler as any
// client's would. The input is that of the client connection target: a
// setup byte (unused), then packets, each a u16 size and its bytes. Only the
// sending connection may close: the other one and its player stay.
#include <algorithm>
#include <cstdint>
#include <string>

#include "ClientConnectionInput.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/System.h"
#include "InProcessServer.h"
#include "StreamPartsInput.h"
#include "FuzzTarget.h"

using namespace tovi::kov2;
using namespace tovi::kov2::io;
using tovi::tw::TWPlayer;

namespace {

constexpr int32_t c_port = 14567;
constexpr float c_frame = 1.0f / 30.0f;

using halvo::fuzz::require;

// The server's refusals are expected here, by the thousand.
using halvo::fuzz::quiet;

} // namespace

HALVO_FUZZ_TARGET(game_server)(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    for (int type = 0; type < c_debugTypeCount; ++type)
        setDebugHandler(type, &quiet);
    halvo::fuzz::registerGameEvents();
    setTransportThreadsEnabled(false);
    {
        halvo::fuzz::InProcessServer host(c_port);
        auto* server = host.server;
        NetClient* sender = host.connectClient();
        NetClient* bystander = host.connectClient();
        const int32_t senderId = sender->getConnectionId();
        const int32_t otherId = bystander->getConnectionId();
        host.makeReady(senderId, "Sender", 1);
        TWPlayer* other = host.makeReady(otherId, "Other", 1);

        size_t at = 1;
        while (at + 2 <= size) {
            size_t length = size_t(data[at]) | (size_t(data[at + 1]) << 8);
            at += 2;
            length = std::min(length, size - at);
            if (length > 0 && length <= c_maxPayloadSize) {
                sender->send(data + at, uint32_t(length), 0);
                sender->flush();
            }
            at += length;
            host.net.clock().advance(34);
            server->update(1, c_frame);
            while (bystander->processIncoming() != PRNoPacket) {
            }
        }
        require(server->connections().getConnection(otherId) != nullptr, "the other connection was closed");
        require(server->getPlayer(otherId) == other, "the other player was touched");
        require(other->getName() == "Other" && other->getTeam() == 1, "the other player was changed");
    }
    initTime();
    setTransportThreadsEnabled(true);
    return 0;
}
