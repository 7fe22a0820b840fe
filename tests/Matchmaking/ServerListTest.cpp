// The server list against stand-ins on the in-memory network: the master
// list over TCP, servers answering queries, the LAN search, the bounds on
// what peers send.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ListingFixture.h"
#include "Matchmaking/ServerList.h"

using namespace tovi::matchmaking;
using namespace listingtest;
using halvo::test::TestPeer;

namespace {

struct ListReports {
    std::vector<int> states;
    std::vector<std::pair<ListedServer*, int>> servers;
};

// The list hands back the pointer it was built with, which leads to the test's reports. Any
// message other than a state change is filed as a server report with its progress.
void record(ServerList* list, int message, void* instance, ListedServer* server, int progress)
{
    auto& reports = *static_cast<ListReports*>(instance);
    if (message == ServerList::SLStateChanged)
        reports.states.push_back(list->state());
    else
        reports.servers.emplace_back(server, progress);
}

// Every query waiting at the peer gets the replies, in order.
int answer(TestPeer& peer, const std::vector<std::string>& replies)
{
    int queries = 0;
    SocketAddress from;
    // The sender's address is taken from each query, because the replies have to go back to the
    // port it came from.
    while (peer.receive(&from)) {
        ++queries;
        for (const std::string& reply : replies)
            peer.send(from, reply);
    }
    return queries;
}

class ServerListTest : public ListingTest {
protected:
    // The list is already built when the setting is written, and another test changes it between
    // requests: the master's address is looked up on each request.
    ServerListTest() { setSetting(c_settingMaster, "127.0.0.1"); }

    // The clock moves before each poll, so a time-out is noticed in the step in which it falls
    // due.
    void pollFor(uint32_t milliseconds, uint32_t step = 10)
    {
        for (uint32_t t = 0; t < milliseconds; t += step) {
            net.clock().advance(step);
            list.poll();
        }
    }
    // Without the closing "\final\" the master's list stays unfinished, which the test of a lost
    // connection needs.
    std::vector<uint8_t> records(const std::vector<std::pair<uint32_t, uint16_t>>& servers, bool final = true)
    {
        std::vector<uint8_t> plain;
        for (const auto& [ip, port] : servers)
            appendRecord(plain, ip, port);
        if (final)
            appendText(plain, "\\final\\");
        return plain;
    }

    ListReports reports;
    // The list keeps a pointer to the reports, so they are declared before it: they are built
    // first and destroyed last.
    ServerList list{"tidehalvo", "tidehalvo", listingSecretKey(), 4, &record, &reports};
};

} // namespace

TEST_F(ServerListTest, AListUpdateFilesEachRecordOnceEvenWhenReadsSplitARecord)
{
    MasterStandIn master(net);
    ASSERT_EQ(list.requestList(true, "", LTStatus), ServerList::SLOk);
    EXPECT_EQ(list.state(), ServerList::SLReceivingList);
    const std::string hello = master.received();
    // The greeting answers the master's challenge and asks for the encoded form, and the list
    // request follows directly. It holds no "\where\" because the filter is empty.
    EXPECT_EQ(hello, "\\gamename\\tidehalvo\\gamever\\2\\location\\0\\validate\\" +
                         listValidationAnswer(MasterStandIn::c_challenge, listingSecretKey()) +
                         "\\enctype\\2\\final\\\\queryid\\1.1\\\\list\\cmp\\gamename\\tidehalvo\\final\\");

    // Two servers, the first twice in one update: both copies are kept.
    const auto wire = master.encode(records({{c_loopback, 23000}, {c_loopback, 23001}, {c_loopback, 23000}}));
    // The encoded data has 11 bytes in front of the records. Four bytes further no record is
    // complete, so nothing may be listed yet; at nine the first is complete and the second has
    // begun.
    const size_t header = 11;
    master.send(wire, 0, header + 4); // the header and part of the first record
    list.poll();
    EXPECT_EQ(list.count(), 0);
    master.send(wire, header + 4, header + 9);
    list.poll();
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.serverAt(0)->addressText(), "127.0.0.1");
    EXPECT_EQ(list.serverAt(0)->port(), 23000);
    // A listed server has the value for "no ping" until it answers a query itself.
    EXPECT_EQ(list.serverAt(0)->ping(), ListedServer::c_noPing);
    // The remaining bytes complete the second record, whose start came with the previous read, so
    // the split part has to be kept between polls.
    master.send(wire, header + 9, wire.size());
    list.poll();
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list.state(), ServerList::SLQuerying);

    // Nobody answers: after the time-out every server keeps its ping 9999 and the list is idle.
    pollFor(3200);
    EXPECT_EQ(list.state(), ServerList::SLIdle);
    // The states are receiving, querying and idle, each reported once.
    EXPECT_EQ(reports.states, (std::vector<int>{1, 3, 0}));
    EXPECT_FALSE(list.serverAt(1)->hasValues());

    // The next update knows these servers: the master's repeat adds none.
    ASSERT_EQ(list.requestList(true, "", LTStatus), ServerList::SLOk);
    // Port 23001 is known from the first update and 23002 is new, so the count goes from 3 to 4.
    master.sendAll(master.encode(records({{c_loopback, 23001}, {c_loopback, 23002}})));
    list.poll();
    EXPECT_EQ(list.count(), 4);
    // Each list request opens a connection of its own.
    EXPECT_EQ(master.connections(), 2);
    expectOnlyLoopback();
}

TEST_F(ServerListTest, ListRequestsFailWithTheirCodes)
{
    {
        // An empty name and one that cannot be resolved give the same code.
        setSetting(c_settingMaster, "");
        EXPECT_EQ(list.requestList(true, "", LTStatus), ServerList::SLNotResolved);
        setSetting(c_settingMaster, "no.such.master");
        EXPECT_EQ(list.requestList(true, "", LTStatus), ServerList::SLNotResolved);
    }
    setSetting(c_settingMaster, "127.0.0.1");
    EXPECT_EQ(list.requestList(true, "", LTStatus), ServerList::SLConnectionFailed); // nobody listens
    {
        MasterStandIn master(net, "\\basic\\");
        EXPECT_EQ(list.requestList(true, "", LTStatus), ServerList::SLNoChallenge);
    }
    EXPECT_EQ(list.state(), ServerList::SLIdle);
    // The failed requests never left the idle state, so no change was reported.
    EXPECT_TRUE(reports.states.empty());
    MasterStandIn master(net);
    ASSERT_EQ(list.requestList(true, "(numplayers>0)", LTInfo), ServerList::SLOk);
    // A filter travels as the value of "\where\" inside the list request.
    EXPECT_NE(master.received().find("\\list\\cmp\\gamename\\tidehalvo\\where\\(numplayers>0)\\final\\"),
              std::string::npos);
    // The transfer is still open, so neither a second request nor a clear is accepted.
    EXPECT_EQ(list.requestList(true, "", LTStatus), ServerList::SLBusy);
    EXPECT_EQ(list.clear(), ServerList::SLBusy);
}

TEST_F(ServerListTest, ALostConnectionEndsTheTransfer)
{
    MasterStandIn master(net);
    ASSERT_EQ(list.requestList(true, "", LTStatus), ServerList::SLOk);
    // The record arrives complete but the list does not, so only the hang-up can end the transfer.
    master.sendAll(master.encode(records({{c_loopback, 23000}}, false)));
    list.poll();
    master.hangUp();
    list.poll();
    // The first poll after the loss leaves the transfer and the next one ends in idle. The clock
    // has not moved, so no query time-out is involved, and the server that had arrived stays
    // listed.
    EXPECT_EQ(list.state(), ServerList::SLQuerying);
    list.poll();
    EXPECT_EQ(list.state(), ServerList::SLIdle);
    EXPECT_EQ(reports.states, (std::vector<int>{1, 3, 0}));
    EXPECT_EQ(list.count(), 1);
}

TEST_F(ServerListTest, QueryRepliesAreMergedAndOnlyTheQueriedAddressCounts)
{
    TestPeer server(c_loopback, 23000);
    TestPeer stranger(c_loopback, 23999);
    ASSERT_EQ(list.queryOne("127.0.0.1", 23000, true, LTStatus), ServerList::SLOk);
    EXPECT_EQ(list.state(), ServerList::SLQuerying);
    // queryOne() only queues the query. It leaves in this poll, and the ping counts from here.
    list.poll(); // the query leaves
    net.clock().advance(25);
    SocketAddress from;
    ASSERT_TRUE(server.receive(&from));
    // The stranger has the same IP address but another port. Its reply comes first and is
    // complete, so if it were accepted it would show as the host name.
    stranger.send(from, std::string("\\hostname\\Forged\\final\\"));
    // There is no "\final\" yet, so the values are kept but the server is not reported, however
    // often the list is polled.
    server.send(from, std::string("\\hostname\\Alpha\\numplayers\\2"));
    list.poll();
    list.poll();
    EXPECT_TRUE(reports.servers.empty());
    // The second part completes the reply, and the values of both parts belong to one server. The
    // query id is protocol data and is not stored as a value.
    server.send(from, std::string("\\mapname\\Demo\\final\\\\queryid\\2.2"));
    list.poll();
    ASSERT_EQ(reports.servers.size(), 1u);
    const ListedServer* listed = reports.servers[0].first;
    EXPECT_EQ(listed->value("hostname", ""), "Alpha");
    EXPECT_EQ(listed->value("HOSTNAME", ""), "Alpha"); // key names without regard to case
    EXPECT_EQ(listed->value("mapname", ""), "Demo");
    EXPECT_EQ(listed->intValue("numplayers", -1), 2);
    EXPECT_EQ(listed->value("queryid", "none"), "none");
    // No reply contained this key; the value is the server's own address.
    EXPECT_EQ(listed->value("hostaddr", ""), "127.0.0.1");
    // The clock moved 25 ms between the query and the replies and has stood still since.
    EXPECT_EQ(listed->ping(), 25);
    EXPECT_EQ(reports.servers[0].second, 100);
    list.poll();
    EXPECT_EQ(list.state(), ServerList::SLIdle);
}

TEST_F(ServerListTest, SortingByPingPutsTheSilentLastAndClearWaitsForIdle)
{
    TestPeer fast(c_loopback, 23000);
    TestPeer slow(c_loopback, 23001);
    // The silent server is added first and the fastest last, so the ascending sort has to turn the
    // order round.
    list.queryOne("127.0.0.1", 23002, true, LTBasic); // never answers
    list.queryOne("127.0.0.1", 23001, true, LTBasic);
    list.queryOne("127.0.0.1", 23000, true, LTBasic);
    // Queries are waiting, so clearing is refused and the three servers stay.
    EXPECT_EQ(list.clear(), ServerList::SLBusy);
    EXPECT_EQ(list.count(), 3);
    list.poll(); // the queries leave
    net.clock().advance(10);
    answer(fast, {"\\hostname\\B\\final\\"});
    list.poll();
    // The slow server answers 10 + 30 = 40 ms after the queries left.
    net.clock().advance(30);
    answer(slow, {"\\hostname\\a\\final\\"});
    list.poll();
    // The silent server has to run into its time-out, or the list would not get back to idle.
    pollFor(3100);
    ASSERT_EQ(list.state(), ServerList::SLIdle);
    list.sort(true, "ping", STInteger);
    EXPECT_EQ(list.serverAt(0)->port(), 23000);
    EXPECT_EQ(list.serverAt(1)->port(), 23001);
    EXPECT_EQ(list.serverAt(2)->ping(), ListedServer::c_noPing);
    EXPECT_EQ(list.serverAt(0)->ping(), 10);
    EXPECT_EQ(list.serverAt(1)->ping(), 40);
    // The silent server has no host name and sorts as empty text, in front, so the named ones are
    // at 1 and 2.
    list.sort(true, "hostname", STTextNoCase);
    EXPECT_EQ(list.serverAt(1)->value("hostname", ""), "a");
    EXPECT_EQ(list.serverAt(2)->value("hostname", ""), "B");
    // With regard to case 'B' (0x42) comes before 'a' (0x61); without it, 'a' comes first.
    list.sort(true, "hostname", STText);
    EXPECT_EQ(list.serverAt(1)->value("hostname", ""), "B");
    list.sort(false, "hostname", STText);
    EXPECT_EQ(list.serverAt(0)->value("hostname", ""), "a");
    EXPECT_EQ(list.clear(), ServerList::SLOk);
    EXPECT_EQ(list.count(), 0);
    // Clearing also forgets the key names that the servers shared.
    EXPECT_EQ(list.keyNameCount(), 0);
}

TEST_F(ServerListTest, ATextListReportsEachServerAsItArrives)
{
    MasterStandIn master(net);
    ASSERT_EQ(list.requestList(true, "", LTInfo2), ServerList::SLOk);
    EXPECT_NE(master.received().find("\\list\\info2\\gamename\\tidehalvo\\final\\"), std::string::npos);
    std::vector<uint8_t> plain;
    // The text names the number of fields, then the fields, then three values for each server in
    // that order. The "ip" value holds the address and the port together.
    appendText(plain, "\\fieldcount\\3\\ip\\hostname\\numplayers\\127.0.0.1:23000\\Alpha\\4"
                      "\\127.0.0.1:23001\\Beta\\0\\final\\");
    const auto wire = master.encode(plain);
    // The first 40 bytes end before the first server's values, so nothing can be reported yet.
    master.send(wire, 0, 40);
    list.poll();
    EXPECT_TRUE(reports.servers.empty());
    master.send(wire, 40, wire.size());
    list.poll();
    ASSERT_EQ(reports.servers.size(), 2u);
    EXPECT_EQ(reports.servers[0].first->addressText(), "127.0.0.1");
    EXPECT_EQ(reports.servers[0].first->port(), 23000);
    EXPECT_EQ(reports.servers[0].first->value("hostname", ""), "Alpha");
    EXPECT_EQ(reports.servers[1].first->intValue("numplayers", -1), 0);
    // Servers that come with the master's list are reported with progress 0, while a finished
    // query reported 100.
    EXPECT_EQ(reports.servers[1].second, 0);
    // The values came with the list, so no querying state follows.
    EXPECT_EQ(list.state(), ServerList::SLIdle);
}

TEST_F(ServerListTest, TextListsOfTooManyFieldsEndTheTransfer)
{
    // More fields than allowed, none at all, and a count that is not a number: each has to end the
    // transfer without adding a server, although field names follow.
    for (const char* count : {"21", "0", "x"}) {
        MasterStandIn master(net);
        ASSERT_EQ(list.requestList(true, "", LTInfo2), ServerList::SLOk);
        std::vector<uint8_t> plain;
        appendText(plain, std::string("\\fieldcount\\") + count + "\\ip\\a\\b\\c\\d\\e\\f");
        master.sendAll(master.encode(plain));
        list.poll();
        list.poll();
        EXPECT_EQ(list.state(), ServerList::SLIdle) << count;
        EXPECT_EQ(list.count(), 0);
    }
}

// A peer that sends more than a server can have is cut off at the bounds.
TEST_F(ServerListTest, RepliesAreHeldToTheirBounds)
{
    ListedServer* server = list.addWithValues("127.0.0.1", 23000, 40, "\\a\\1");
    ASSERT_NE(server, nullptr);
    // One value is set already and 1500 more are offered. Exactly the limit is kept, so the
    // surplus is dropped and the server remains usable.
    for (int i = 0; i < 1500; ++i)
        server->setValue(("key" + std::to_string(i)).c_str(), "v");
    EXPECT_EQ(server->valueCount(), ServerList::c_maxValues);
    for (int other = 1; other <= 4; ++other) {
        ListedServer* more = list.addWithValues("127.0.0.1", uint16_t(23000 + other), 40, "");
        // The server's number is part of each name, so no two servers share one. About 4000
        // further names are offered to the table that all servers share, which fills up to its own
        // limit.
        for (int i = 0; i < 1000; ++i)
            more->setValue(("s" + std::to_string(other) + "k" + std::to_string(i)).c_str(), "v");
    }
    EXPECT_EQ(list.keyNameCount(), ServerList::c_maxKeyNames);
    // A text that is no address adds no server, and the caller gets a null pointer to check for.
    EXPECT_EQ(list.addWithValues("not an address", 1, 1, ""), nullptr);
    // A player key of 40 characters that was never set returns the default.
    EXPECT_EQ(server->playerValue(3, std::string(40, 'k'), "none"), "none");
    EXPECT_EQ(server->ping(), 40);
    EXPECT_EQ(server->queryType(), LTInfo);
}

// A host that answers a LAN search from many ports is listed from eight of
// them; another host beside it is listed all the same.
TEST_F(ServerListTest, OneAddressAnswersALanSearchWithAtMostEightServers)
{
    // The search goes to the address in this setting, where the listener waits on the one port
    // searched.
    setSetting(c_settingLanTarget, "127.0.0.1");
    TestPeer listener(c_loopback, 22000);
    ASSERT_EQ(list.scanLan(true, 22000, 22000, 1), ServerList::SLOk);
    // The listener is there only to learn where the search came from, so that the other peers can
    // answer it from ports of their own.
    SocketAddress searcher;
    ASSERT_TRUE(listener.receive(&searcher));
    std::vector<std::unique_ptr<TestPeer>> answering;
    // Forty peers on ports 23000 to 23039 each claim another game port, so every answer looks like
    // a separate server.
    for (uint16_t i = 0; i < 40; ++i) {
        answering.push_back(std::make_unique<TestPeer>(c_loopback, uint16_t(23000 + i)));
        answering.back()->send(searcher, "\\hostport\\" + std::to_string(14567 + i) + "\\final\\");
    }
    TestPeer other(0x7f000002, 23000);
    other.send(searcher, std::string("\\final\\"));
    pollFor(100);
    // Each comparison adds 1 for a server of the first address.
    int fromFirst = 0;
    for (int i = 0; i < list.count(); ++i)
        fromFirst += list.serverAt(i)->address() == c_loopback;
    EXPECT_EQ(fromFirst, ServerList::c_maxLanServersPerAddress);
    EXPECT_EQ(list.count(), ServerList::c_maxLanServersPerAddress + 1);
    list.halt();
}
