// A server's or a client's game connection fed arbitrary game packets: each
// goes through receive and the read of every manager its mask names, as the
// owner does; a packet that fails makes the owner give the connection up,
// and a new one takes its place. The remote player's action buffer is
// trimmed as the server's tick trims it. Nothing may be read past the end
// of a packet, and the buffer never holds more than one packet's worth
// beyond the trim.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "ClientConnectionInput.h"
#include "StreamPartsInput.h"
#include "Engine/World/IPlayer.h"
#include "TWGame/PlayerAction.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/ClientConnection.h"
#include "TWMultiPlayer/PlayerActionManager.h"
#include "FuzzTarget.h"

using namespace tovi::kov2;
using namespace tovi::tw;

namespace {

constexpr size_t c_keptActions = 4;

using halvo::fuzz::require;

std::unique_ptr<ClientConnection> connect(bool clientSide, TWPlayer* player)
{
    auto connection = std::make_unique<ClientConnection>(clientSide ? CSClient : CSServer);
    connection->setConnection(7);
    connection->setPlayer(player);
    return connection;
}

bool anyFailed(const ClientConnection& connection)
{
    for (int32_t id = 0; id < connection.getStreamManagerCount(); ++id)
        if (connection.getStreamManager(id)->hasFailed() != 0)
            return true;
    return false;
}

} // namespace

HALVO_FUZZ_TARGET(client_connection)(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    halvo::fuzz::registerGameEvents();
    const bool clientSide = (data[0] & halvo::fuzz::c_clientSide) != 0;
    auto* player = new TWPlayer();
    if (!clientSide)
        player->setFlags(world::c_playerIsNetwork);
    std::unique_ptr<ClientConnection> connection = connect(clientSide, player);
    ActionBuffer& actions = *player->getActionBuffer();

    size_t at = 1;
    while (at + 2 <= size) {
        size_t length = size_t(data[at]) | (size_t(data[at + 1]) << 8);
        at += 2;
        length = std::min(length, size - at);
        BitStream& in = connection->getInStream();
        in.reset();
        in.setData(data + at, uint32_t(std::min<size_t>(length, ClientConnection::c_streamBytes)));
        in.seek(0);
        in.setMode(BitStream::c_modeRead);
        at += length;

        const bool read = connection->receive() && connection->readParts();
        require(in.getBitPosition() <= in.getSizeInBits(), "read past the end of the packet");
        require(!in.isError(), "a reader left the stream's error set");
        require(!read || !anyFailed(*connection), "a manager failed in a packet that was read");
        if (!read)
            connection = connect(clientSide, player); // the owner gives the connection up
        require(actions.size() <= c_keptActions + PlayerActionManager::c_window, "action buffer");
        while (actions.size() > c_keptActions)
            actions.popFront();
        // The client's connection goes on sending; its verdicts come back.
        if (clientSide && connection->transmit() && connection->getPendingStatusCount() > 0)
            require(connection->handlePacketStatus(1), "verdict");
    }
    connection.reset();
    player->release();
    return 0;
}
