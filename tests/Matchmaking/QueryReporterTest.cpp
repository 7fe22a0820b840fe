// The query reporter on the in-memory network: what a query gets back, how
// replies are cut into datagrams, the load limits, the heartbeats and the
// port it binds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ListingFixture.h"
#include "Matchmaking/QueryReporter.h"

using namespace tovi::matchmaking;
using namespace listingtest;
using halvo::test::TestPeer;

namespace {

constexpr SocketAddress c_query{c_loopback, 22000};

// The texts each part's callback gives, one a call, then an empty one.
struct PartTexts {
    std::vector<std::string> texts[4];
    size_t next[4] = {};
};
PartTexts g_parts;

template <int N>
void part(char* buffer, int size, void*)
{
    auto& texts = g_parts.texts[N];
    size_t& next = g_parts.next[N];
    if (next < texts.size()) {
        const std::string& text = texts[next++];
        const size_t length = std::min(text.size(), size_t(size - 1));
        text.copy(buffer, length);
        buffer[length] = '\0';
    } else {
        buffer[0] = '\0';
        next = 0;
    }
}

// 100 characters: "\k<nn>\" and a value.
std::string entry(int n)
{
    const std::string key = "k" + std::to_string(100 + n);
    return "\\" + key + "\\" + std::string(100 - key.size() - 2, char('a' + n % 26));
}

SocketAddress g_lastBind;
bool (*g_realBind)(tovi::platform::SocketHandle, const SocketAddress&) = nullptr;
bool recordingBind(tovi::platform::SocketHandle socket, const SocketAddress& address)
{
    g_lastBind = address;
    return g_realBind(socket, address);
}

class QueryReporterTest : public ListingTest {
protected:
    QueryReporterTest()
    {
        g_parts = PartTexts{};
        g_parts.texts[0] = {"\\gamename\\tidehalvo"};
        g_parts.texts[1] = {"\\hostname\\A"};
        g_parts.texts[2] = {"\\r\\1"};
        g_parts.texts[3] = {"\\player_0\\x"};
    }
    ~QueryReporterTest() override { qr_close(); }

    int init(const char* address = "127.0.0.1", int port = 22000)
    {
        return qr_init(address, port, "tidehalvo", listingSecretKey().c_str(), &part<0>, &part<1>, &part<2>,
                       &part<3>, nullptr);
    }
    std::vector<std::string> ask(TestPeer& peer, const std::string& query)
    {
        peer.send(c_query, query);
        qr_poll_queries();
        return receivedTexts(peer);
    }

    TestPeer client{c_loopback, 40000};
};

} // namespace

TEST_F(QueryReporterTest, AStatusQueryGetsEveryPartInOrderAndOneFinal)
{
    ASSERT_EQ(init(), QROk);
    EXPECT_EQ(qr_query_port(), 22000);
    EXPECT_EQ(ask(client, "\\status\\"),
              std::vector<std::string>{"\\gamename\\tidehalvo\\hostname\\A\\r\\1\\player_0\\x\\final\\\\queryid\\2.1"});
    EXPECT_EQ(ask(client, "\\players\\\\basic\\"),
              std::vector<std::string>{"\\gamename\\tidehalvo\\player_0\\x\\final\\\\queryid\\3.1"});
    EXPECT_EQ(ask(client, "\\nothing\\"), std::vector<std::string>{"\\final\\\\queryid\\4.1"});
    expectOnlyLoopback();
}

TEST_F(QueryReporterTest, EchoesChallengesAndTheFourKeyLimit)
{
    ASSERT_EQ(init(), QROk);
    const std::string fifty(50, 'e');
    EXPECT_EQ(ask(client, "\\echo\\" + fifty), std::vector<std::string>{"\\echoresponse\\" + fifty +
                                                                        "\\final\\\\queryid\\2.1"});
    EXPECT_EQ(ask(client, "\\echo\\" + fifty + "e"), std::vector<std::string>{"\\final\\\\queryid\\3.1"});
    // basic, info, rules and players are four keys: the challenge is not looked at.
    EXPECT_EQ(ask(client, "\\basic\\\\info\\\\rules\\\\players\\\\secure\\abcdef"),
              std::vector<std::string>{"\\gamename\\tidehalvo\\hostname\\A\\r\\1\\player_0\\x\\final\\\\queryid\\4.1"});
    const auto replies = ask(client, "\\basic\\\\secure\\abcdef");
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0], "\\gamename\\tidehalvo\\validate\\" + queryValidationAnswer("abcdef", listingSecretKey()) +
                              "\\weight\\" + std::to_string(qr_status().weight) + "\\final\\\\queryid\\5.1");
    EXPECT_EQ(ask(client, "\\secure\\" + std::string(129, 'c')), std::vector<std::string>{"\\final\\\\queryid\\6.1"});
}

TEST_F(QueryReporterTest, LongRepliesAreCutAtKeyBoundaries)
{
    ASSERT_EQ(init(), QROk);
    std::string all;
    g_parts.texts[0].clear();
    for (int t = 0; t < 3; ++t) {
        std::string text;
        for (int e = 0; e < 10; ++e)
            text += entry(t * 10 + e);
        g_parts.texts[0].push_back(text);
        all += text;
    }
    auto replies = ask(client, "\\basic\\");
    ASSERT_EQ(replies.size(), 3u);
    std::string joined;
    for (size_t i = 0; i < replies.size(); ++i) {
        const std::string ending = "\\queryid\\2." + std::to_string(i + 1);
        ASSERT_GE(replies[i].size(), ending.size());
        EXPECT_EQ(replies[i].substr(replies[i].size() - ending.size()), ending);
        const std::string body = replies[i].substr(0, replies[i].size() - ending.size());
        EXPECT_LE(body.size(), size_t(c_queryPacketLimit));
        EXPECT_EQ(body[0], '\\');
        joined += body;
    }
    EXPECT_EQ(joined, all + "\\final\\");

    // One text above a packet is split at its last key before the limit.
    std::string big;
    for (int e = 0; e < 13; ++e)
        big += entry(e);
    big += entry(13).substr(0, 60);
    g_parts.texts[0] = {big};
    replies = ask(client, "\\basic\\");
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0], big.substr(0, 1300) + "\\queryid\\3.1");
    EXPECT_EQ(replies[1], big.substr(1300) + "\\final\\\\queryid\\3.2");

    // A single key and value no packet holds is left out.
    g_parts.texts[0] = {"\\huge\\" + std::string(1395, 'h')};
    EXPECT_EQ(ask(client, "\\basic\\"), std::vector<std::string>{"\\final\\\\queryid\\4.1"});
}

TEST_F(QueryReporterTest, ALoadedReporterAnswersF)
{
    ASSERT_EQ(init(), QROk);
    int full = 0, overloaded = 0;
    for (int i = 0; i < 300; ++i) {
        net.clock().advance(3);
        for (const std::string& reply : ask(client, "\\status\\"))
            (reply == "\\f\\" ? overloaded : full) += 1;
    }
    EXPECT_GT(qr_status().weight, 2500u);
    // The limiter answered this one source 8 times and 4 a second after, "\f\" included.
    EXPECT_GT(full, 0);
    EXPECT_LE(full + overloaded, 8 + 4);
    TestPeer other(0x7f000002, 40001);
    EXPECT_EQ(ask(other, "\\status\\"), std::vector<std::string>{"\\f\\"});
    // The load decays by 150 a second.
    net.clock().advance(3000);
    EXPECT_NE(ask(other, "\\status\\"), std::vector<std::string>{"\\f\\"});
}

// Overloaded, the reporter still answers only queries, and only within the
// limiter's rates: an empty datagram, junk or another reporter's "\f\"
// (which would start a loop between two loaded servers) get nothing.
TEST_F(QueryReporterTest, AnOverloadedReporterAnswersOnlyQueriesWithinTheLimit)
{
    ASSERT_EQ(init(), QROk);
    // Within one millisecond nothing decays: the weight stays above the limit.
    TestPeer loader(0x7f000003, 40002);
    for (int i = 0; i < 260; ++i) {
        loader.send(c_query, std::string("\\basic\\"));
        qr_poll_queries();
    }
    ASSERT_GT(qr_status().weight, 2500u);
    for (const std::string& datagram : {std::string(), std::string("x"), std::string("\\f\\"),
                                        std::string("\\status\\\\queryid\\3.1")})
        EXPECT_TRUE(ask(client, datagram).empty()) << "'" << datagram << "'";
    EXPECT_EQ(ask(client, "\\status\\"), std::vector<std::string>{"\\f\\"});
    for (int i = 0; i < 20; ++i)
        client.send(c_query, std::string("\\status\\"));
    qr_poll_queries();
    EXPECT_EQ(client.receiveAll().size(), 7u) << "eight answers at once for one source";
}

TEST_F(QueryReporterTest, AnotherServersReplyIsWeighedButNotAnswered)
{
    ASSERT_EQ(init(), QROk);
    EXPECT_TRUE(ask(client, "\\hostname\\x\\final\\\\queryid\\5.1").empty());
    EXPECT_EQ(qr_status().weight, 10u);
    EXPECT_EQ(qr_status().queryCounter, 2);
}

TEST_F(QueryReporterTest, OneSourceGetsEightAnswersAtOnceAndFourASecond)
{
    ASSERT_EQ(init(), QROk);
    for (int i = 0; i < 20; ++i)
        client.send(c_query, std::string("\\basic\\"));
    qr_poll_queries();
    EXPECT_EQ(client.receiveAll().size(), 8u);
    net.clock().advance(1000);
    for (int i = 0; i < 20; ++i)
        client.send(c_query, std::string("\\basic\\"));
    qr_poll_queries();
    EXPECT_EQ(client.receiveAll().size(), 4u);
    TestPeer other(0x7f000002, 40001); // another source address
    EXPECT_EQ(ask(other, "\\basic\\").size(), 1u);
}

TEST_F(QueryReporterTest, HeartbeatsEveryThirtySecondsTenTimesThenEveryFiveMinutes)
{
    setSetting(c_settingMaster, "127.0.0.1");
    TestPeer master(c_loopback, c_masterHeartbeatPort);
    ASSERT_EQ(init(), QROk);
    std::vector<uint64_t> times;
    for (int second = 0; second < 700; ++second) {
        qr_poll();
        for (const auto& heartbeat : master.receiveAll()) {
            EXPECT_EQ(text(heartbeat), "\\heartbeat\\22000\\gamename\\tidehalvo");
            times.push_back(net.clock().milliseconds());
        }
        net.clock().advance(1000);
    }
    ASSERT_EQ(times.size(), 12u);
    for (size_t i = 1; i <= 10; ++i)
        EXPECT_EQ(times[i] - times[i - 1], 31000u) << i;
    EXPECT_EQ(times[11] - times[10], 301000u);
    expectOnlyLoopback();
}

TEST_F(QueryReporterTest, AQueryEndsTheFastHeartbeats)
{
    setSetting(c_settingMaster, "127.0.0.1");
    TestPeer master(c_loopback, c_masterHeartbeatPort);
    ASSERT_EQ(init(), QROk);
    qr_poll();
    EXPECT_EQ(master.receiveAll().size(), 1u);
    ask(client, "\\basic\\");
    for (int second = 0; second < 299; ++second) {
        net.clock().advance(1000);
        qr_poll();
    }
    EXPECT_TRUE(master.receiveAll().empty());
    net.clock().advance(2000);
    qr_poll();
    EXPECT_EQ(master.receiveAll().size(), 1u);

    qr_state_changed();
    qr_exiting();
    const auto last = master.receiveAll();
    ASSERT_EQ(last.size(), 2u);
    EXPECT_EQ(text(last[0]), "\\heartbeat\\22000\\gamename\\tidehalvo\\statechanged\\1");
    EXPECT_EQ(text(last[1]), "\\heartbeat\\22000\\gamename\\tidehalvo\\statechanged\\2");
}

TEST_F(QueryReporterTest, WithoutAMasterNoHeartbeatLeaves)
{
    ASSERT_EQ(init(), QROk);
    for (int second = 0; second < 100; ++second) {
        qr_poll();
        net.clock().advance(1000);
    }
    qr_exiting();
    EXPECT_TRUE(net.captured().empty());
}

// A server kept on loopback answers there only; an empty address is every address.
TEST_F(QueryReporterTest, TheBindAddressIsTakenAsGiven)
{
    g_realBind = tovi::kov2::socketLayer->bind;
    tovi::kov2::socketLayer->bind = &recordingBind;
    ASSERT_EQ(init("127.0.0.1"), QROk);
    EXPECT_EQ(g_lastBind.ip, c_loopback);
    ASSERT_EQ(init(nullptr), QROk);
    EXPECT_EQ(g_lastBind.ip, 0u);
    ASSERT_EQ(init("localhost"), QROk);
    EXPECT_EQ(g_lastBind.ip, c_loopback);
    EXPECT_EQ(init("no.such.host"), QRNoPort);
    tovi::kov2::socketLayer->bind = g_realBind;
}

TEST_F(QueryReporterTest, TakenPortsAreSkippedAHundredAtMost)
{
    TestPeer holder(c_loopback, 22000);
    ASSERT_EQ(init(), QROk);
    EXPECT_EQ(qr_query_port(), 22001);
    ASSERT_EQ(init("127.0.0.1", 0), QROk);
    EXPECT_GE(qr_query_port(), 49152);
    std::vector<std::unique_ptr<TestPeer>> holders;
    for (uint16_t port = 30000; port < 30100; ++port)
        holders.push_back(std::make_unique<TestPeer>(c_loopback, port));
    EXPECT_EQ(init("127.0.0.1", 30000), QRNoPort);
    EXPECT_EQ(qr_query_port(), 0);
    holders.pop_back();
    ASSERT_EQ(init("127.0.0.1", 30000), QROk);
    EXPECT_EQ(qr_query_port(), 30099);
}
