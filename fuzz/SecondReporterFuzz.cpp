// The second listing service's reporter from arbitrary requests: a fresh
// reporter on the in-memory network (its master on loopback, so
// verification requests are answered) takes the input's datagrams from a
// requester on the master's network or a stranger outside it. Answers must
// be an echo of a ping, a 5-byte verification or status parts of at most
// 1364 bytes, and a stranger is never verified.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ListingInput.h"
#include "Matchmaking/AnswerLimiter.h"
#include "Matchmaking/SecondReporter.h"
#include "Matchmaking/ListingSettings.h"
#include "TransportInput.h"
#include "tests/support/TestNetwork.h"
#include "FuzzTarget.h"

using namespace tovi::matchmaking;
using halvo::test::TestNetwork;
using halvo::test::TestPeer;

namespace {

constexpr tovi::platform::SocketAddress c_secondReporter{0x7f000001, 14690};
int g_rules = 2;

using halvo::fuzz::require;

void serverInfo() { second_add_serverinfo("Alpha", "conquest", "Demo", "v1", true, 2, 16); }
void rules()
{
    for (int i = 0; i < g_rules; ++i)
        second_add_rule("rule" + std::to_string(i), std::string(180, 'r'));
}
void players()
{
    second_add_player("Ann", "1", nullptr, "5 (1/0)", "40", nullptr);
    second_add_player(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void checkAnswers(TestPeer& peer, bool mayVerify)
{
    for (const auto& datagram : peer.receiveAll()) {
        require(!datagram.empty(), "an empty answer");
        if (datagram[0] == 'P')
            require(datagram.size() < 20, "a long ping answer");
        else if (datagram[0] == 'V')
            require(mayVerify && datagram.size() == 5, "a verification");
        else
            require(datagram.size() >= 4 && datagram[0] == 'E' && datagram[1] == 'Y' && datagram[2] == 'E' &&
                        datagram.size() <= 1364,
                    "a status part");
    }
}

} // namespace

HALVO_FUZZ_TARGET(second_reporter)(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    halvo::fuzz::setListingSetting(c_settingSecondMaster, "127.0.0.1");
    TestNetwork net;
    answerLimiter().reset();
    g_rules = (data[0] & halvo::fuzz::c_listingLongTables) ? 40 : 2;
    second_set_hooks({&serverInfo, &rules, &players});
    require(second_start(14567, true, "127.0.0.1"), "start");
    TestPeer local(0x7f000001, 40000), stranger(0x7f000105, 40001);
    halvo::fuzz::forEachDatagram(data, size, [&](uint8_t flags, const uint8_t* bytes, size_t length) {
        net.clock().advance(uint64_t(flags >> 2) * halvo::fuzz::c_transportStepMilliseconds);
        TestPeer& from = (flags & halvo::fuzz::c_fromConnectedPeer) ? local : stranger;
        from.send(c_secondReporter, bytes, length);
        require(second_poll(), "poll");
    });
    checkAnswers(local, true);
    checkAnswers(stranger, false);
    second_stop();
    second_set_hooks({});
    return 0;
}
