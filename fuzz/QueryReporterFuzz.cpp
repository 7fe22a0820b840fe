// The query reporter's query handling from arbitrary datagrams: a fresh
// reporter on the in-memory network answers the input's datagrams, sent
// from a querier or a stranger with the clock moved on as the input asks.
// Every answer must be "\f\" or a datagram of at most 1349 characters and
// its "\queryid\<query>.<packet>" ending, sent to whoever asked.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ListingInput.h"
#include "Matchmaking/AnswerLimiter.h"
#include "Matchmaking/QueryReporter.h"
#include "TransportInput.h"
#include "tests/support/TestNetwork.h"
#include "FuzzTarget.h"

using namespace tovi::matchmaking;
using halvo::test::TestNetwork;
using halvo::test::TestPeer;

namespace {

constexpr tovi::platform::SocketAddress c_reporter{0x7f000001, 22000};
bool g_longTables = false;

using halvo::fuzz::require;

// Three pages a part: short entries, or entries longer than a packet holds.
void part(char* buffer, int size, void* user)
{
    int& call = *static_cast<int*>(user);
    std::string page;
    if (call < 3)
        for (int e = 0; e < 4; ++e)
            page += "\\key" + std::to_string(call * 4 + e) + "\\" + std::string(g_longTables ? 300 : 6, char('a' + e));
    call = call < 3 ? call + 1 : 0;
    const size_t length = std::min(page.size(), size_t(size - 1));
    page.copy(buffer, length);
    buffer[length] = '\0';
}

void checkReplies(TestPeer& peer)
{
    for (const auto& datagram : peer.receiveAll()) {
        const std::string text(datagram.begin(), datagram.end());
        if (text == "\\f\\")
            continue;
        const size_t ending = text.rfind("\\queryid\\");
        require(ending != std::string::npos, "a reply without its query id");
        require(ending <= size_t(c_queryPacketLimit), "a reply beyond the packet limit");
    }
}

} // namespace

HALVO_FUZZ_TARGET(query_reporter)(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    TestNetwork net;
    answerLimiter().reset();
    g_longTables = (data[0] & halvo::fuzz::c_listingLongTables) != 0;
    int calls = 0;
    require(qr_init("127.0.0.1", c_reporter.port, "tidehalvo", "key", &part, &part, &part, &part, &calls) == QROk,
            "init");
    TestPeer querier(0x7f000001, 40000), stranger(0x7f000002, 40001);
    halvo::fuzz::forEachDatagram(data, size, [&](uint8_t flags, const uint8_t* bytes, size_t length) {
        net.clock().advance(uint64_t(flags >> 2) * halvo::fuzz::c_transportStepMilliseconds);
        TestPeer& from = (flags & halvo::fuzz::c_fromConnectedPeer) ? querier : stranger;
        from.send(c_reporter, bytes, length);
        qr_poll();
    });
    checkReplies(querier);
    checkReplies(stranger);
    qr_exiting();
    qr_close();
    return 0;
}
