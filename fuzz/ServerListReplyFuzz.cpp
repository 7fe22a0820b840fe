// Server list reply parsing from arbitrary datagrams: the list queries one
// server on the in-memory network, and the input's datagrams come back from
// that server or from a stranger, with the clock moved on as the input asks
// (a query times out after 3 s). The input is also read as the values of a
// cached server. The list must keep its bounds: one server, at most 1024
// values and 4096 key names, and what a stranger sends never counts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Matchmaking/ServerList.h"
#include "TransportInput.h"
#include "tests/support/TestNetwork.h"
#include "FuzzTarget.h"

using namespace tovi::matchmaking;
using halvo::test::TestNetwork;
using halvo::test::TestPeer;

namespace {

using halvo::fuzz::require;

int g_reports = 0;
void count(ServerList*, int message, void*, ListedServer*, int)
{
    if (message == ServerList::SLServerUpdated)
        ++g_reports;
}

} // namespace

HALVO_FUZZ_TARGET(server_list)(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    TestNetwork net;
    g_reports = 0;
    ServerList list("tidehalvo", "tidehalvo", "key", 2, &count, nullptr);
    TestPeer server(0x7f000001, 23000), stranger(0x7f000001, 23999);
    require(list.queryOne("127.0.0.1", 23000, true, data[0] % 6) == ServerList::SLOk, "query");
    list.poll();
    tovi::platform::SocketAddress slot{};
    server.receive(&slot);
    bool strangerOnly = true;
    halvo::fuzz::forEachDatagram(data, size, [&](uint8_t flags, const uint8_t* bytes, size_t length) {
        net.clock().advance(uint64_t(flags >> 2) * halvo::fuzz::c_transportStepMilliseconds);
        const bool fromServer = (flags & halvo::fuzz::c_fromConnectedPeer) != 0;
        strangerOnly = strangerOnly && !fromServer;
        (fromServer ? server : stranger).send(slot, bytes, length);
        list.poll();
    });
    require(list.count() == 1, "one server");
    const ListedServer* listed = list.serverAt(0);
    require(listed->valueCount() <= ServerList::c_maxValues, "values beyond their bound");
    require(!strangerOnly || (!listed->hasValues() && g_reports == 0), "a stranger's reply counted");
    require(g_reports <= 1, "a server reported twice for one query");

    const std::string text(reinterpret_cast<const char*>(data), size);
    ListedServer* cached = list.addWithValues("127.0.0.1", 23001, 40, text);
    require(cached != nullptr && cached->valueCount() <= ServerList::c_maxValues, "cached values");
    require(list.keyNameCount() <= ServerList::c_maxKeyNames, "key names beyond their bound");
    cached->playerValue(0, text, "");
    cached->intValue(text, 0);
    cached->floatValue(text, 0.0);
    return 0;
}
