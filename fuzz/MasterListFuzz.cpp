// The master list decoder from arbitrary bytes: a list update of the type
// the setup byte names (bits 0-2) talks to a stand-in master on the
// in-memory network, which sends the input's pieces over the connection,
// encoded as a master encodes them or (setup bit 3) as they are. Records,
// text lists and the cipher header all come from the input. The transfer
// then ends; the list must become idle with at most 20000 servers, 4096 key
// names and 1024 values a server.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Engine/IoNetwork/SocketLayer.h"
#include "ListingInput.h"
#include "Matchmaking/ListingCipher.h"
#include "Matchmaking/ListingSettings.h"
#include "Matchmaking/ServerList.h"
#include "TransportInput.h"
#include "tests/support/TestNetwork.h"
#include "FuzzTarget.h"

using namespace tovi::matchmaking;
using halvo::test::TestNetwork;
using tovi::kov2::socketLayer;
using tovi::platform::SocketHandle;

namespace {

constexpr uint8_t c_rawBytes = 8;

using halvo::fuzz::require;

void ignore(ServerList*, int, void*, ListedServer*, int) {}

struct Piece {
    uint8_t flags;
    size_t size;
};

} // namespace

HALVO_FUZZ_TARGET(master_list)(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    halvo::fuzz::setListingSetting(c_settingMaster, "127.0.0.1");
    TestNetwork net;
    SocketHandle listener = socketLayer->createSocket(tovi::platform::SocketType::Stream);
    require(socketLayer->bind(listener, {0x7f000001, c_masterListPort}) && socketLayer->listen(listener, 1), "listen");
    SocketHandle master = tovi::platform::c_invalidSocket;
    net.setConnectHook([&](const tovi::platform::SocketAddress&) {
        tovi::platform::SocketAddress peer;
        master = socketLayer->accept(listener, peer);
        socketLayer->send(master, "\\basic\\\\secure\\Xq7Zp2", 21);
    });

    // The pieces and their bytes, encoded as one stream unless raw.
    std::vector<Piece> pieces;
    std::vector<uint8_t> plain;
    halvo::fuzz::forEachDatagram(data, size, [&](uint8_t flags, const uint8_t* bytes, size_t length) {
        pieces.push_back({flags, length});
        plain.insert(plain.end(), bytes, bytes + length);
    });
    const bool raw = (data[0] & c_rawBytes) != 0;
    std::vector<uint8_t> wire = raw ? plain : encodeMasterList({1, 2, 3, 4, 5, 6, 7, 8}, listingSecretKey(), plain);
    const size_t header = raw ? 0 : wire.size() - plain.size();

    ServerList list("tidehalvo", "tidehalvo", listingSecretKey(), 4, &ignore, nullptr);
    require(list.requestList(true, "", data[0] & 7) == ServerList::SLOk, "request");
    size_t sent = 0;
    if (header > 0) {
        socketLayer->send(master, wire.data(), uint32_t(header));
        sent = header;
    }
    for (const Piece& piece : pieces) {
        net.clock().advance(uint64_t(piece.flags >> 2) * halvo::fuzz::c_transportStepMilliseconds);
        if (piece.size > 0)
            socketLayer->send(master, wire.data() + sent, uint32_t(piece.size));
        sent += piece.size;
        list.poll();
    }
    socketLayer->closeSocket(master);
    // A few query rounds, then a halt: a list of thousands would take hours of queries.
    for (int step = 0; step < 20 && list.state() != ServerList::SLIdle; ++step) {
        net.clock().advance(250);
        list.poll();
    }
    list.halt();
    for (int step = 0; step < 3 && list.state() != ServerList::SLIdle; ++step)
        list.poll();
    require(list.state() == ServerList::SLIdle, "the list never became idle");
    require(list.count() <= ServerList::c_maxServers, "servers beyond their bound");
    require(list.keyNameCount() <= ServerList::c_maxKeyNames, "key names beyond their bound");
    for (int i = 0; i < list.count(); ++i)
        require(list.serverAt(i)->valueCount() <= ServerList::c_maxValues, "a server's values");
    net.setConnectHook(nullptr);
    socketLayer->closeSocket(listener);
    return 0;
}
