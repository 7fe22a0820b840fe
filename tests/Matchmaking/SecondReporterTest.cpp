// The second listing service's reporter on the in-memory network: pings,
// verification, status replies and their parts, the port it binds and the
// heartbeats.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ListingFixture.h"
#include "Matchmaking/SecondReporter.h"

using namespace tovi::matchmaking;
using namespace listingtest;
using halvo::test::TestPeer;

namespace {

// 14690 is 14567 + 123, the query port a start on game port 14567 binds when it is free.
constexpr SocketAddress c_query{c_loopback, 14690};

// The hooks are plain functions without an instance, so what varies in their answers lives here.
// The fixture's constructor resets both values, or one test's long rule would show up in the next
// test's reply.
std::string g_ruleValue;
int g_rules = 1;

void serverInfo() { second_add_serverinfo("Alpha", "conquest", "Demo", "v1", false, 3, 16); }
void rules()
{
    for (int i = 0; i < g_rules; ++i)
        second_add_rule("rule" + std::to_string(i), g_ruleValue);
}
// A name and a fourth argument are given and the rest are null. The status reply then holds the
// flag byte 0x09, bits 0 and 3, followed by just those two texts.
void players() { second_add_player("Ann", nullptr, nullptr, "5", nullptr, nullptr); }

// The length byte counts itself: "Ann" becomes 4, 'A', 'n', 'n', and an empty text is the single
// byte 1. One byte ends at 255, so 254 characters is the longest text it can describe.
std::string lengthPrefixed(const std::string& text) { return std::string(1, char(text.size() + 1)) + text; }

class SecondReporterTest : public ListingTest {
protected:
    SecondReporterTest()
    {
        g_ruleValue = "on";
        g_rules = 1;
        second_set_hooks({&serverInfo, &rules, &players});
    }
    ~SecondReporterTest() override
    {
        // The reporter is stopped before the hooks are emptied, so it never runs with empty ones.
        second_stop();
        second_set_hooks({});
    }

    std::vector<std::string> ask(TestPeer& peer, const std::string& request)
    {
        peer.send(c_query, request);
        // A true result means the reporter is running, not that it answered: the tests also come
        // through here with requests that get no reply.
        EXPECT_TRUE(second_poll());
        return receivedTexts(peer);
    }

    TestPeer client{c_loopback, 40000};
};

} // namespace

TEST_F(SecondReporterTest, PingsUnderTwentyBytesAreEchoed)
{
    EXPECT_FALSE(second_poll());
    EXPECT_EQ(second_last_error(), "not initialized");
    ASSERT_TRUE(second_start(14567, false, "127.0.0.1"));
    EXPECT_EQ(second_query_port(), 14690);
    // One 'p' and 18 digits are 19 bytes, the longest ping that is echoed; only the first letter
    // changes, to 'P'. One more digit makes 20 bytes and gets silence.
    const std::string ping = "p" + std::string(18, '7');
    EXPECT_EQ(ask(client, ping), std::vector<std::string>{"P" + std::string(18, '7')});
    EXPECT_TRUE(ask(client, ping + "7").empty());
    EXPECT_TRUE(ask(client, "x").empty());
}

TEST_F(SecondReporterTest, VerificationAnswersOnlyTheMastersNetwork)
{
    setSetting(c_settingSecondMaster, "127.0.0.1");
    ASSERT_TRUE(second_start(14567, true, "127.0.0.1"));
    // The request is the letter and eight bytes. None of them may be zero, since the string is
    // built from a C string and would end there.
    const std::string request = "v\x01\x02\x03\x04\x05\x06\x07\x08";
    const auto replies = ask(client, request);
    ASSERT_EQ(replies.size(), 1u);
    ASSERT_EQ(replies[0].size(), 5u);
    EXPECT_EQ(replies[0][0], 'V');
    const uint32_t expected = second_verify_answer(reinterpret_cast<const uint8_t*>(request.data() + 1));
    // The four answer bytes come lowest first: 78 56 34 12 would read as 0x12345678. The cast to
    // uint8_t keeps bytes above 0x7f from being sign-extended over the higher ones.
    uint32_t answer = 0;
    for (int b = 0; b < 4; ++b)
        answer |= uint32_t(uint8_t(replies[0][size_t(1 + b)])) << (8 * b);
    EXPECT_EQ(answer, expected);
    // A tenth byte makes the request invalid, so the length has to match exactly.
    EXPECT_TRUE(ask(client, request + "9").empty());
    TestPeer outside(0x7f000105, 40000); // 127.0.1.5: another /24
    EXPECT_TRUE(ask(outside, request).empty());
}

TEST_F(SecondReporterTest, WithoutAMasterNothingIsVerified)
{
    ASSERT_TRUE(second_start(14567, true, "127.0.0.1"));
    // These are nine bytes, the length that is answered when a master is set, so the silence comes
    // from the missing master.
    EXPECT_TRUE(ask(client, "v12345678").empty());
}

TEST_F(SecondReporterTest, AStatusReplyHoldsItsPartsInOrder)
{
    ASSERT_TRUE(second_start(14567, false, "127.0.0.1"));
    // This is set after the start and still shows in the reply, because the hooks run when the
    // query is handled. The 300 characters are cut to 254, the most a length byte can describe.
    g_ruleValue = std::string(300, 'r');
    const auto replies = ask(client, "s");
    ASSERT_EQ(replies.size(), 1u);
    // The byte 1 after the rules is an empty length-prefixed text and ends their list; the
    // player's flag byte follows. A reply that fits one part has no reply id at its end.
    const std::string expected = "EYE1" + lengthPrefixed("halvo") + lengthPrefixed("14567") + lengthPrefixed("Alpha") +
                                 lengthPrefixed("conquest") + lengthPrefixed("Demo") + lengthPrefixed("v1") +
                                 lengthPrefixed("0") + lengthPrefixed("3") + lengthPrefixed("16") +
                                 lengthPrefixed("rule0") + lengthPrefixed(std::string(254, 'r')) + "\x01" + "\x09" +
                                 lengthPrefixed("Ann") + lengthPrefixed("5");
    EXPECT_EQ(replies[0], expected);
}

TEST_F(SecondReporterTest, LongRepliesGoInNumberedPartsWithOneReplyId)
{
    ASSERT_TRUE(second_start(14567, false, "127.0.0.1"));
    g_ruleValue = std::string(200, 'r');
    // Nine header texts and "EYE1" take 46 bytes, the rules 10 * 207 + 4 * 208 = 2902 and the tail
    // 8. These 2956 bytes need three parts of at most 1356.
    g_rules = 14; // about 3000 bytes
    const auto replies = ask(client, "s");
    ASSERT_EQ(replies.size(), 3u);
    std::string content;
    for (size_t i = 0; i < replies.size(); ++i) {
        EXPECT_EQ(replies[i].substr(0, 4), "EYE" + std::to_string(i + 1));
        EXPECT_EQ(replies[i].substr(replies[i].size() - 4), replies[0].substr(replies[0].size() - 4));
        EXPECT_LE(replies[i].size(), 4u + 1356u + 4u);
        // Each part wraps its content in "EYE" with the part number in front and a four-byte reply
        // id behind, eight bytes to strip. The content has its own "EYE1", so the first part
        // begins with it twice.
        content += replies[i].substr(4, replies[i].size() - 8);
    }
    EXPECT_EQ(content.substr(0, 4), "EYE1");
    EXPECT_GT(content.size(), 2800u);
    EXPECT_EQ(content.substr(content.size() - 6), lengthPrefixed("Ann") + lengthPrefixed("5"));
    // A reply that does not fit the 6144 bytes leaves out what does not fit.
    g_rules = 40;
    // Forty rules would take 8310 bytes. Five parts mean that more than 4 * 1356 = 5424 bytes were
    // still used, so the reply is shortened and not dropped.
    const auto bigger = ask(client, "s");
    size_t total = 0;
    for (const std::string& part : bigger)
        total += part.size() - 8;
    EXPECT_LE(total, 6144u);
    EXPECT_EQ(bigger.size(), 5u);
}

TEST_F(SecondReporterTest, TheQueryPortIsTheGamePortPlus123OrTheNextFree)
{
    std::unique_ptr<TestPeer> holder = std::make_unique<TestPeer>(c_loopback, 14690);
    ASSERT_TRUE(second_start(14567, false, "127.0.0.1"));
    EXPECT_EQ(second_query_port(), 14691);
    // The reporter itself holds 14691 and has to release it before the loop can take that port.
    second_stop();
    std::vector<std::unique_ptr<TestPeer>> holders;
    // These 63 ports and the first holder's 14690 cover all 64 ports the reporter tries, 14690 to
    // 14753.
    for (uint16_t port = 14691; port < 14690 + 64; ++port)
        holders.push_back(std::make_unique<TestPeer>(c_loopback, port));
    EXPECT_FALSE(second_start(14567, false, nullptr));
    EXPECT_EQ(second_last_error(), "bind failed");
    // This frees only 14753, the last port tried, so the next start has to walk the whole range to
    // find it.
    holders.pop_back();
    EXPECT_TRUE(second_start(14567, false, nullptr));
    EXPECT_EQ(second_query_port(), 14690 + 63);
}

TEST_F(SecondReporterTest, HeartbeatsAtZeroFifteenFortyFiveAndAHundredAndFiveSeconds)
{
    setSetting(c_settingSecondMaster, "127.0.0.1");
    TestPeer master(c_loopback, c_masterHeartbeatPort);
    ASSERT_TRUE(second_start(14567, true, "127.0.0.1"));
    std::vector<uint64_t> times;
    // The gaps double: 15, 30, 60, 120. After 225 the next heartbeat would be due at 465, beyond
    // the 400 seconds run here. Polling before the clock moves catches the first one at 0.
    for (int second = 0; second < 400; ++second) {
        second_poll();
        for (const auto& heartbeat : master.receiveAll()) {
            EXPECT_EQ(text(heartbeat), "\\hb\\14690\\halvo");
            times.push_back(net.clock().milliseconds() / 1000);
        }
        net.clock().advance(1000);
    }
    EXPECT_EQ(times, (std::vector<uint64_t>{0, 15, 45, 105, 225}));
    expectOnlyLoopback();
}

TEST_F(SecondReporterTest, OnTheFallbackTheFourthHeartbeatWaitsADay)
{
    setSetting(c_settingSecondFallback, "127.0.0.1");
    TestPeer master(c_loopback, c_masterHeartbeatPort);
    ASSERT_TRUE(second_start(14567, true, "127.0.0.1"));
    std::vector<uint64_t> times;
    // The two extra minutes carry the run past 45 + 86400 = 86445 seconds. Steps of five seconds
    // land on that time exactly.
    for (int minute = 0; minute < 24 * 60 + 2; ++minute) {
        for (int second = 0; second < 60; second += 5) {
            second_poll();
            const size_t heartbeats = master.receiveAll().size();
            for (size_t i = 0; i < heartbeats; ++i)
                times.push_back(net.clock().milliseconds() / 1000);
            net.clock().advance(5000);
        }
    }
    ASSERT_EQ(times.size(), 4u);
    EXPECT_EQ(times[2], 45u);
    EXPECT_EQ(times[3], 45u + 86400u);
}
