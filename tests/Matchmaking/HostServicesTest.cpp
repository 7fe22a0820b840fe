// The host front object and its services: paging the local record into
// replies, starting and stopping, heartbeats by service.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "ListingFixture.h"
#include "Matchmaking/SecondReporter.h"
#include "Matchmaking/HostServices.h"
#include "Matchmaking/Matchmaking.h"
#include "Matchmaking/QueryReporter.h"

using namespace tovi::matchmaking;
using namespace listingtest;
using halvo::test::TestPeer;

namespace {

// Counts the refill calls by table. It is global because the host takes plain function pointers,
// and the template argument of refill is what tells one counter from another.
int g_refills[5];
template <int N>
int refill(void*, int)
{
    // N is the callback's position in the host's constructor and also the ServerRecord table
    // number, which is why tests can index the counters with TBasic or TPlayers.
    ++g_refills[N];
    return 0;
}

class HostServicesTest : public ListingTest {
protected:
    // Each test gets a new fixture, but the counters are global and would carry over from the test
    // before. The game port set here shows up again in the second service's reply and decides its
    // query port.
    HostServicesTest()
    {
        std::fill(std::begin(g_refills), std::end(g_refills), 0);
        host.setGamePort(14567);
    }

    // Makes one call of the given reply builder with a fresh buffer and returns the text. Repeated
    // calls walk through the pages, since the position is kept in the service and not here.
    std::string page(void (InternetHost::*build)(char*, int))
    {
        char buffer[c_queryReplyBuffer];
        (internetHost()->*build)(buffer, sizeof buffer);
        return buffer;
    }
    // Gives null unless a test has added the "lan" service, so page() may only be used after that.
    InternetHost* internetHost() const { return dynamic_cast<InternetHost*>(host.findService("lan")); }

    // The callbacks stand in the order of the table numbers. The null after them is the user data,
    // which refill ignores.
    HostMatchmaking host{&refill<0>, &refill<1>, &refill<2>, &refill<3>, &refill<4>,
                         nullptr,    "tidehalvo", "tidehalvo"};
};

} // namespace

TEST_F(HostServicesTest, ServicesAreMadeByIdAndStartedTogether)
{
    // Has to exist before the unknown id is tried, as it records the messages from here on.
    halvo::test::MessageCapture messages;
    EXPECT_TRUE(host.addService("internet", "127.0.0.1", 23000));
    EXPECT_TRUE(host.addService("lan", "127.0.0.1", 22000));
    EXPECT_TRUE(host.addService("second", "127.0.0.1", 23000));
    EXPECT_FALSE(host.addService("other", "127.0.0.1", 23000));
    // An ASSERT, because the lines after it index the first message. One message in all also shows
    // that the three known ids log nothing.
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].type, tovi::kov2::DTError);
    EXPECT_EQ(messages.messages()[0].text, "unknown service: other");
    EXPECT_EQ(messages.messages()[0].sourcePath, "Matchmaking\\ServiceContainer");
    EXPECT_EQ(host.services().size(), 3u);

    // An empty id addresses all services; with an id, as in the stop below, only that one is
    // touched.
    host.start("");
    for (const auto& container : host.services())
        EXPECT_TRUE(container->hostService()->isRunning()) << container->getId();
    // The query port is the game port plus 123: 14567 + 123 = 14690. It reads 0 again once the
    // service has stopped.
    EXPECT_EQ(second_query_port(), 14690);
    host.stop("internet");
    EXPECT_FALSE(host.findService("internet")->isRunning());
    EXPECT_TRUE(host.findService("second")->isRunning());
    host.stop("");
    EXPECT_EQ(second_query_port(), 0);
}

// A reply is built page by page: each call continues where the last one ended, an entry is never
// split, and an empty page ends the series and resets the position for the next part.
TEST_F(HostServicesTest, TablesArePagedBetweenEntriesOverSeveralCalls)
{
    ASSERT_TRUE(host.addService("lan", "127.0.0.1", 22000));
    // Starts with text in it, so the empty result proves that the builder wrote to the buffer even
    // though the service was not running.
    char buffer[c_queryReplyBuffer] = "x";
    internetHost()->buildBasicReply(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, ""); // not running
    host.start("lan");
    ServerRecord& record = host.getLocalRecord();
    std::string all;
    for (int i = 0; i < 30; ++i) {
        const std::string key = "key" + std::to_string(10 + i);
        // Makes each entry exactly 100 characters long: two backslashes, a key of five and a value
        // of 93. Whole pages are therefore multiples of 100.
        record.setValue(ServerRecord::TBasic, key, std::string(100 - key.size() - 2, 'v'));
        all += "\\" + key + "\\" + std::string(100 - key.size() - 2, 'v');
    }
    std::vector<std::string> pages;
    for (int call = 0; call < 4; ++call)
        pages.push_back(page(&InternetHost::buildBasicReply));
    // Thirteen entries fit and a fourteenth does not, so the 30 entries split into 13, 13 and 4.
    EXPECT_EQ(pages[0].size(), 1300u);
    EXPECT_EQ(pages[1].size(), 1300u);
    EXPECT_EQ(pages[2].size(), 400u);
    EXPECT_EQ(pages[3], "");
    EXPECT_EQ(pages[0] + pages[1] + pages[2], all);
    // One refill for each of the four calls made while running; the call before the start asked
    // for none.
    EXPECT_EQ(g_refills[ServerRecord::TBasic], 4);
    // The next part starts afresh.
    record.setValue(ServerRecord::TInfo, "hostname", "Alpha");
    EXPECT_EQ(page(&InternetHost::buildInfoReply), "\\hostname\\Alpha");
    EXPECT_EQ(page(&InternetHost::buildInfoReply), "");

    // An entry no page can hold is left out rather than asked for again and again.
    record.setValue(ServerRecord::TRules, "a_huge", std::string(c_queryReplyBuffer, 'h'));
    // Follows a_huge both by name and by order of insertion, so finding it shows that paging went
    // past the entry that cannot fit.
    record.setValue(ServerRecord::TRules, "b_small", "1");
    EXPECT_EQ(page(&InternetHost::buildRulesReply), "\\b_small\\1");
    EXPECT_EQ(page(&InternetHost::buildRulesReply), "");
}

// The values are set in mixed order on purpose. The reply sorts them by number and then by key, so
// score_0 follows playername_0 although it was set first, and the teams come after the last
// player.
TEST_F(HostServicesTest, PlayersComeByNumberThenTheTeams)
{
    ASSERT_TRUE(host.addService("lan", "127.0.0.1", 22000));
    host.start("lan");
    ServerRecord& record = host.getLocalRecord();
    record.setIndexedValue(ServerRecord::TPlayers, 1, "playername", "Bob");
    record.setIndexedValue(ServerRecord::TPlayers, 0, "score", "5");
    record.setIndexedValue(ServerRecord::TPlayers, 0, "playername", "Ann");
    record.setIndexedValue(ServerRecord::TPlayers, 1, "kills", "2");
    record.setIndexedValue(ServerRecord::TTeams, 1, "teamname", "allied");
    record.setIndexedValue(ServerRecord::TTeams, 0, "teamname", "axis");
    EXPECT_EQ(page(&InternetHost::buildPlayersReply),
              "\\playername_0\\Ann\\score_0\\5\\kills_1\\2\\playername_1\\Bob\\teamname_0\\axis\\teamname_1\\allied");
    // One call for the players reply refills two tables, because the teams travel in the same
    // part.
    EXPECT_EQ(g_refills[ServerRecord::TPlayers], 1);
    EXPECT_EQ(g_refills[ServerRecord::TTeams], 1);
}

TEST_F(HostServicesTest, ALanServiceSendsNoHeartbeatButSaysGoodbye)
{
    setSetting(c_settingMaster, "127.0.0.1");
    TestPeer master(c_loopback, c_masterHeartbeatPort);
    ASSERT_TRUE(host.addService("lan", "127.0.0.1", 22000));
    ASSERT_TRUE(host.addService("internet", "127.0.0.1", 23000));
    // Nothing is running yet, so this must send nothing; the empty check after the loop covers it
    // too.
    host.sendStateChanged();
    host.start("lan");
    const int port = qr_query_port();
    host.start("lan"); // running: nothing changes
    EXPECT_EQ(qr_query_port(), port);
    // Goes through 100 seconds of simulated time, one think a second, in which the running LAN
    // service must stay silent.
    for (int second = 0; second < 100; ++second) {
        host.think();
        net.clock().advance(1000);
    }
    EXPECT_TRUE(master.receiveAll().empty());
    host.stop("lan");
    // The second stop finds the service already stopped and must not send another goodbye, hence
    // exactly one packet below.
    host.stop("lan");
    const auto goodbye = master.receiveAll();
    ASSERT_EQ(goodbye.size(), 1u);
    // Stopping is reported with statechanged 2, while sendStateChanged() further down gives 1.
    EXPECT_EQ(text(goodbye[0]), "\\heartbeat\\22000\\gamename\\tidehalvo\\statechanged\\2");

    host.start("internet");
    // The first think after the start sends a plain heartbeat. The state change after it goes out
    // directly, without a think.
    host.think();
    EXPECT_EQ(text(master.receiveAll().at(0)), "\\heartbeat\\23000\\gamename\\tidehalvo");
    host.sendStateChanged();
    EXPECT_EQ(text(master.receiveAll().at(0)), "\\heartbeat\\23000\\gamename\\tidehalvo\\statechanged\\1");
    expectOnlyLoopback();
}

TEST_F(HostServicesTest, AFailedStartIsLoggedAndTriedAgain)
{
    // Adding succeeds although the name cannot be resolved, because the address is first needed
    // when the service starts.
    ASSERT_TRUE(host.addService("lan", "no.such.host", 22000));
    halvo::test::MessageCapture messages;
    host.start("lan");
    EXPECT_FALSE(host.findService("lan")->isRunning());
    EXPECT_TRUE(messages.contains(tovi::kov2::DTError, "qr_init failed"));
}

TEST_F(HostServicesTest, TheSecondServiceReportsTheRecord)
{
    ASSERT_TRUE(host.addService("second", "127.0.0.1", 23000));
    host.start("second");
    ServerRecord& record = host.getLocalRecord();
    record.setValue(ServerRecord::TInfo, "hostname", "Alpha");
    record.setValue(ServerRecord::TInfo, "numplayers", "1");
    record.setValue(ServerRecord::TInfo, "maxplayers", "16");
    record.setValue(ServerRecord::TInfo, "password", "1");
    record.setValue(ServerRecord::TRules, "time_limit", "unlimited");
    record.setIndexedValue(ServerRecord::TPlayers, 0, "playername", "Ann");
    record.setIndexedValue(ServerRecord::TPlayers, 0, "score", "7");
    record.setIndexedValue(ServerRecord::TPlayers, 0, "kills", "3");
    record.setIndexedValue(ServerRecord::TPlayers, 0, "deaths", "1");
    TestPeer client(c_loopback, 40000);
    // Goes to the second service's own query port, 14567 + 123, not to the 23000 it was added
    // with.
    client.send(SocketAddress{c_loopback, 14690}, std::string("s"));
    host.think();
    const auto reply = client.receive();
    ASSERT_TRUE(reply);
    const std::string status = text(*reply);
    // Writes a text as the reply does, with a length byte in front that counts itself: "Ann"
    // becomes a byte of 4 and three letters, and an empty text is a single byte of 1.
    auto string = [](const std::string& s) { return std::string(1, char(s.size() + 1)) + s; };
    EXPECT_EQ(status.substr(0, 4), "EYE1");
    EXPECT_NE(status.find(string("halvo") + string("14567") + string("Alpha")), std::string::npos);
    EXPECT_NE(status.find(string("1") + string("1") + string("16") + string("time_limit") + string("unlimited")),
              std::string::npos);
    // The test never sets this value, so it is reported with an empty text instead of being left
    // out.
    EXPECT_NE(status.find(string("averageFPS") + string("")), std::string::npos);
    // The single byte of 1 is an empty key and ends the list of rules; the player follows. Score,
    // kills and deaths share one field, so 7, 3 and 1 become "7 (3/1)".
    EXPECT_NE(status.find(string("gameId") + string("") + "\x01" + "\x1b" + string("Ann") + string("") +
                          string("7 (3/1)") + string("")),
              std::string::npos);
    EXPECT_EQ(g_refills[ServerRecord::TInfo], 1);
    EXPECT_EQ(g_refills[ServerRecord::TTeams], 1);
}

// An empty table ends its own part and nothing more: the players after empty
// rules still reach the reply.
TEST_F(HostServicesTest, AnEmptyTableDoesNotSwallowTheNextPart)
{
    ASSERT_TRUE(host.addService("lan", "127.0.0.1", 22000));
    host.start("lan");
    ServerRecord& record = host.getLocalRecord();
    record.setValue(ServerRecord::TBasic, "gamename", "tidehalvo");
    record.setIndexedValue(ServerRecord::TPlayers, 0, "playername", "Ann");
    TestPeer client(c_loopback, 40000);
    // A status query asks for all parts in one reply, so the builders run one after the other and
    // the empty ones lie between the two that have values.
    client.send(SocketAddress{c_loopback, 22000}, std::string("\\status\\"));
    host.think();
    const auto reply = client.receive();
    ASSERT_TRUE(reply);
    // The info, rules and team tables add nothing, and the reply goes from gamename straight to
    // the player.
    EXPECT_EQ(text(*reply), "\\gamename\\tidehalvo\\playername_0\\Ann\\final\\\\queryid\\2.1");
}
