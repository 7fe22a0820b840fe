// The join front object and its services, the key map and the records; the
// LAN search finding a hosted server, all on the in-memory network.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "ListingFixture.h"
#include "Matchmaking/JoinServices.h"
#include "Matchmaking/KeyMap.h"
#include "Matchmaking/Matchmaking.h"
#include "Matchmaking/ServerList.h"

using namespace tovi::matchmaking;
using namespace listingtest;
using halvo::test::TestPeer;

namespace {

// One call of the server callback, kept as it came. The record belongs to the join object, so the
// pointer is of use only until that object drops its records.
struct Delivered {
    ServerRecord* record;
    int progress;
    bool isNew;
};

// The user data given to JoinMatchmaking. Both callbacks cast it back, so it must be exactly this
// type.
struct Reports {
    std::vector<Delivered> servers;
    std::vector<int> states;
};

void onServer(ServerRecord* record, int progress, bool isNew, void* data)
{
    static_cast<Reports*>(data)->servers.push_back({record, progress, isNew});
}
void onState(int state, void* data) { static_cast<Reports*>(data)->states.push_back(state); }

// The reports of a hosting game: the user data is the host's own front object.
int fillInfo(void* data, int)
{
    // The data is the address of a pointer, not the host itself, because the host's constructor
    // wants the user data before the host exists. The test fills the pointer in right after
    // construction and before the host thinks.
    auto* host = *static_cast<HostMatchmaking**>(data);
    host->getLocalRecord().setValue(ServerRecord::TInfo, "hostname", "LAN Host");
    host->getLocalRecord().setValue(ServerRecord::TInfo, "numplayers", "1");
    return 0;
}
int fillBasic(void* data, int)
{
    (*static_cast<HostMatchmaking**>(data))->getLocalRecord().setValue(ServerRecord::TBasic, "gamename", "tidehalvo");
    return 0;
}
int fillPlayers(void* data, int)
{
    (*static_cast<HostMatchmaking**>(data))->getLocalRecord().setIndexedValue(ServerRecord::TPlayers, 0, "playername",
                                                                             "Ann");
    return 0;
}

class JoinTest : public ListingTest {
protected:
    // Sends the LAN search to loopback instead of a broadcast address, which keeps the tests on
    // the in-memory network.
    JoinTest() { setSetting(c_settingLanTarget, "127.0.0.1"); }

    // Moves the simulated clock in steps of 10 ms, so thinkFor(50) makes five rounds. The host
    // thinks before the join side, so an answer it sends can be read in the same round.
    void thinkFor(uint32_t milliseconds, HostMatchmaking* host = nullptr)
    {
        for (uint32_t t = 0; t < milliseconds; t += 10) {
            net.clock().advance(10);
            if (host != nullptr)
                host->think();
            join.think();
        }
    }
    // Dereferences the cast directly, so the service must have been added first; the same holds
    // for lan().
    InternetJoin& internet() { return *dynamic_cast<InternetJoin*>(join.findService("internet")); }
    LanJoin& lan() { return *dynamic_cast<LanJoin*>(join.findService("lan")); }

    // Declared before join, which holds its address, so it is built earlier and destroyed later
    // than the object that reports into it.
    Reports reports;
    JoinMatchmaking join{&onServer, &onState, &reports, 5, "tidehalvo", "tidehalvo"};
};

} // namespace

TEST(KeyMap, TranslatesKnownKeysWithCaseAndLogsEachCall)
{
    halvo::test::MessageCapture messages;
    // The lookup respects case: "version" is a key and gives "Version", but "Version" itself is
    // unknown and gives "invalid_key", as the empty key does.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"bot_skill", "AI skill"}, {"hostname", "hostname"}, {"version", "Version"}, {"password", "Password"},
        {"ping", "ping"},          {"Version", "invalid_key"}, {"", "invalid_key"}, {"name_tag_distance_scope", "Name tag scope d."},
    };
    for (const auto& [key, name] : cases)
        EXPECT_EQ(KeyMap::instance().convertKey(key), name) << key;
    const auto lines = messages.texts(tovi::kov2::DTDebug);
    // One log line for each call, whether the key was found or not. It is an ASSERT because the
    // lines below index the result.
    ASSERT_EQ(lines.size(), cases.size());
    EXPECT_EQ(lines[0], "KeyMap::convertKey(\"bot_skill\") -> AI skill");
    EXPECT_EQ(lines[5], "KeyMap::convertKey(\"Version\") -> (invalid)");
    EXPECT_EQ(messages.messages()[0].sourcePath, "Matchmaking\\KeyMap");
    // Pins the size of the table, so adding or removing a key means changing this number too.
    EXPECT_EQ(keyMapTable().size(), 62u);
}

TEST_F(JoinTest, RecordsTakeTheListedValuesAlongTheKeyMap)
{
    ServerList list("tidehalvo", "tidehalvo", "k", 1, nullptr, nullptr);
    // Lists three players but gives names only for numbers 0 and 2, so the gap at 1 has to be
    // filled in.
    ListedServer* listed = list.addWithValues(
        "127.0.0.1", 23000, 30,
        "\\numplayers\\3\\hostname\\Alpha\\playername_0\\Ann\\playername_2\\Cy\\bot_skill\\75\\queryid\\1.1");
    ASSERT_NE(listed, nullptr);
    ServerRecord* record = join.addServer("internet", 1, "127.0.0.1", 23000, listed);
    join.fillRecord(record, listed);
    EXPECT_EQ(record->getValue(ServerRecord::TInfo, "hostname"), "Alpha");
    EXPECT_EQ(record->getIntValue(ServerRecord::TInfo, "numplayers"), 3);
    // A key of the map that the server did not send still gets an entry, with "(NONE)" as its
    // value.
    EXPECT_EQ(record->getValue(ServerRecord::TInfo, "mapname"), "(NONE)");
    EXPECT_EQ(record->getValue(ServerRecord::TRules, "bot_skill"), "75");
    EXPECT_EQ(record->getValue(ServerRecord::TPlayers, 0, "playername"), "Ann");
    EXPECT_EQ(record->getValue(ServerRecord::TPlayers, 1, "playername"), "(NONE)");
    EXPECT_EQ(record->getValue(ServerRecord::TPlayers, 2, "playername"), "Cy");
    // The rows follow numplayers and not the names received, so the unnamed player 1 counts too: 3
    // times 5 makes 15.
    EXPECT_EQ(record->table(ServerRecord::TPlayers).size(), 3u * 5u); // five player keys for each of 0 to 2
    // There is no table 9; a number out of range reads the basic table instead of failing.
    EXPECT_EQ(record->getValue(9, "hostname"), record->getValue(ServerRecord::TBasic, "hostname"));
    EXPECT_EQ(record->getIntValue(ServerRecord::TInfo, "absent"), 0);

    // A server that claims more players than any has gets rows for the most a server has.
    listed->setValue("numplayers", "100000");
    join.fillRecord(record, listed);
    // The claimed 100000 is limited to c_maxPlayers, which bounds the memory a single answer can
    // take up.
    EXPECT_EQ(record->table(ServerRecord::TPlayers).size(), size_t(JoinMatchmaking::c_maxPlayers) * 5u);
    ServerRecord* empty = join.addServer("internet", 2, "127.0.0.1", 23001, nullptr);
    // Without a listed server the record still gets its known keys, each "(NONE)", but no player
    // rows, as no number of players is known.
    join.fillRecord(empty, nullptr);
    EXPECT_EQ(empty->getValue(ServerRecord::TRules, "version"), "(NONE)");
    EXPECT_TRUE(empty->table(ServerRecord::TPlayers).empty());

    // The port is passed as text and comes back as a number only for a server that has a record.
    // Text that is not a number and an address without a record both give 0.
    EXPECT_EQ(join.getServerPort("127.0.0.1", "23001"), 23001);
    EXPECT_EQ(join.getServerPort("127.0.0.1", "x23001"), 0);
    EXPECT_EQ(join.getServerPort("127.0.0.2", "23001"), 0);
}

TEST_F(JoinTest, ServicesAreMadeByIdAndAddressedByIt)
{
    {
        // The inner block ends the capture before the services are used, so it holds only the
        // messages of the failed add.
        halvo::test::MessageCapture messages;
        EXPECT_FALSE(join.addService("second"));
        EXPECT_TRUE(messages.contains(tovi::kov2::DTError, "Unknown service id: second"));
    }
    EXPECT_TRUE(join.addService("internet"));
    EXPECT_TRUE(join.addService("lan"));
    EXPECT_FALSE(join.isUpdating("lan"));
    EXPECT_FALSE(join.isUpdating("nothing"));
    EXPECT_EQ(join.refresh("lan"), 0);
    EXPECT_EQ(join.deliverServers(), 0); // no service addressed yet
    join.updateServerList("lan");
    EXPECT_TRUE(join.isUpdating("lan"));
    // An empty id means the first service, here "internet", which is idle although "lan" is
    // updating.
    EXPECT_FALSE(join.isUpdating(""));
    join.halt("");
    EXPECT_TRUE(join.isUpdating("lan")); // only the first service halts
    // Halting by id also brings the service's list back to idle at once, as the last check shows.
    join.halt("lan");
    EXPECT_FALSE(join.isUpdating("lan"));
    EXPECT_EQ(lan().list().state(), ServerList::SLIdle);
}

// Cached servers are only stored. refresh() or sort() chooses the service and starts a delivery,
// and the callbacks then come from repeated deliverServers() calls.
TEST_F(JoinTest, DeliveryComesInBatchesOfFifty)
{
    ASSERT_TRUE(join.addService("internet"));
    ASSERT_TRUE(join.addService("lan"));
    for (int i = 0; i < 120; ++i)
        join.addCachedServer("internet", "127.0.0.1", 23000 + i, 40 + i, "\\hostname\\s" + std::to_string(i));
    join.addCachedServer("internet", "127.0.0.1", 24000, 10, ""); // no values: never delivered
    EXPECT_TRUE(reports.servers.empty());
    EXPECT_EQ(join.findServer("127.0.0.1", 23005)->getValue(ServerRecord::TInfo, "ping"), "45");
    // Ids count up from 1 in the order of adding, so port 23005, the sixth server, has id 6; its
    // ping is 40 + 5 = 45.
    EXPECT_EQ(join.findServer("127.0.0.1", 23005)->getId(), 6);
    EXPECT_EQ(join.refresh("internet"), 1);
    EXPECT_EQ(join.refresh("lan"), 0); // leaves the addressed service as it is
    std::vector<int> results;
    std::vector<size_t> counts;
    for (int call = 0; call < 3; ++call) {
        const size_t before = reports.servers.size();
        results.push_back(join.deliverServers());
        counts.push_back(reports.servers.size() - before);
    }
    // The result says whether more servers are waiting: 120 go out as 50, 50 and 20, and the last
    // batch returns 0.
    EXPECT_EQ(results, (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(counts, (std::vector<size_t>{50, 50, 20}));
    // The progress counts 121 records, because the server without values is filed even though it
    // is not delivered.
    EXPECT_EQ(reports.servers[0].progress, 121 + JoinMatchmaking::c_deliveredProgress);

    // Sorted by ping, falling: the first delivered is the slowest.
    reports.servers.clear();
    EXPECT_EQ(join.sort("internet", false, "ping", STInteger), 1);
    // sort() has only started a new delivery, so it is drained here until nothing is left.
    while (join.deliverServers() != 0) {
    }
    ASSERT_EQ(reports.servers.size(), 120u);
    // The slowest is the last one added: port 23000 + 119 with a ping of 40 + 119 = 159.
    EXPECT_EQ(reports.servers[0].record->getPort(), 23119);
}

TEST_F(JoinTest, ALanSearchFindsTheHostedServerOnly)
{
    // Filled in after the host is built; the fill callbacks look the host up through it when a
    // query comes in.
    HostMatchmaking* self = nullptr;
    HostMatchmaking host(&fillBasic, &fillInfo, &fillPlayers, nullptr, nullptr, &self, "tidehalvo", "tidehalvo");
    self = &host;
    ASSERT_TRUE(host.addService("lan", "127.0.0.1", 22000));
    // Occupies the service's first choice, so the host moves on to 22001, the port checked below.
    // It has to be there before the start.
    TestPeer holder(c_loopback, 22000); // the service takes the next free port
    host.start("lan");
    ASSERT_TRUE(join.addService("internet"));
    ASSERT_TRUE(join.addService("lan"));
    // Another game's server answers the search too.
    TestPeer otherGame(c_loopback, 22005);

    join.updateServerList("lan");
    SocketAddress from;
    // The search goes out within updateServerList() itself, so the packet is here before any
    // think.
    ASSERT_TRUE(otherGame.receive(&from));
    // This name begins with the searched one, so the check passes only if the whole game name is
    // compared.
    otherGame.send(from, std::string("\\gamename\\tidehalvoxa\\hostname\\Other\\final\\"));
    // Four simulated seconds in steps of 10 ms, enough for the search to run out and end by
    // itself.
    for (int t = 0; t < 400; ++t) {
        net.clock().advance(10);
        host.think();
        join.think();
        // Answers each further query as well, so the other game is turned down for its name and
        // not for staying silent.
        while (otherGame.receive(&from))
            otherGame.send(from, std::string("\\gamename\\tidehalvoxa\\hostname\\Other\\final\\"));
    }
    EXPECT_FALSE(join.isUpdating("lan"));
    ASSERT_EQ(reports.servers.size(), 1u);
    ServerRecord* record = reports.servers[0].record;
    EXPECT_TRUE(reports.servers[0].isNew);
    EXPECT_EQ(record->getAddress(), "127.0.0.1");
    EXPECT_EQ(record->getPort(), 22001);
    EXPECT_EQ(record->getServiceId(), "lan");
    EXPECT_EQ(record->getValue(ServerRecord::TInfo, "hostname"), "LAN Host");
    EXPECT_EQ(record->getValue(ServerRecord::TPlayers, 0, "playername"), "Ann");
    EXPECT_EQ(reports.servers[0].progress, 100);
    // The other server is not merely undelivered, it has no record at all.
    EXPECT_EQ(join.findServer("127.0.0.1", 22005), nullptr);
    EXPECT_EQ(reports.states, (std::vector<int>{4, 1}));
    expectOnlyLoopback();

    // Sorting reports every filed server at once.
    reports.servers.clear();
    // Returns 0 because sorting the LAN list reports at once and leaves nothing for
    // deliverServers().
    EXPECT_EQ(join.sort("lan", true, "hostname", STText), 0);
    EXPECT_EQ(reports.servers.size(), 1u);
    EXPECT_EQ(reports.servers[0].progress, 100);

    // A new list update for "lan" forgets every record.
    join.updateServerList("lan");
    // With the records gone, the pointers still held in reports must not be used from here on.
    EXPECT_EQ(join.serverCount(), 0u);
    host.stop("");
}

TEST_F(JoinTest, ABroadcastTargetIsOnlyEverUsedWhereTheSettingSaysSo)
{
    setSetting(c_settingLanTarget, "");
    ASSERT_TRUE(join.addService("lan"));
    join.updateServerList("lan");
    // With an empty target the search sends no packet at all, and the list stays idle instead of
    // waiting for answers.
    EXPECT_TRUE(net.captured().empty());
    EXPECT_EQ(lan().list().state(), ServerList::SLIdle);
}

TEST_F(JoinTest, AnUpdateWhileTheListIsBusyWaitsForTheList)
{
    setSetting(c_settingMaster, "127.0.0.1");
    // Takes the place of the master server and keeps the transfer open until the test sends the
    // end of the list.
    MasterStandIn master(net);
    ASSERT_TRUE(join.addService("internet"));
    join.updateServerList("internet");
    EXPECT_EQ(reports.states, (std::vector<int>{2}));
    EXPECT_EQ(internet().list().state(), ServerList::SLReceivingList);
    // The list cannot start over during a transfer, so the wish is only noted as pending and
    // nothing is sent yet.
    internet().update();
    EXPECT_EQ(internet().getPending(), 1);
    // The old transfer ends with the next data; its reports are not passed on.
    std::vector<uint8_t> plain;
    // A whole list with one server, closed by the end mark, so the old transfer finishes in the
    // regular way.
    appendRecord(plain, c_loopback, 23000);
    appendText(plain, "\\final\\");
    master.sendAll(master.encode(plain));
    join.think();
    join.think();
    // Still only the first state: the end of the outdated transfer must not look like the end of
    // the new update.
    EXPECT_EQ(reports.states, (std::vector<int>{2}));
    EXPECT_EQ(internet().list().state(), ServerList::SLIdle);
    join.think(); // the update is made again
    EXPECT_EQ(internet().getPending(), 0);
    // The second connection shows that the update was really made again and the old answer not
    // reused.
    EXPECT_EQ(master.connections(), 2);
    EXPECT_EQ(internet().list().state(), ServerList::SLReceivingList);
    EXPECT_TRUE(join.isUpdating("internet"));

    // A filtered update is remembered while the list is busy; queries wait for it.
    internet().updateFiltered("(numplayers>0)", 1);
    // A filtered update is noted with 2, a plain one with 1, so the service knows which kind to
    // repeat.
    EXPECT_EQ(internet().getPending(), 2);
    internet().queryServer("127.0.0.1", 23000, 0);
    // The query added no server, because the list is about to be replaced by the pending update.
    EXPECT_EQ(internet().list().count(), 0);
}

// A master that stops sending cannot hold a halt for ever.
TEST_F(JoinTest, AHaltWaitsForASilentMasterTwoSecondsAtMost)
{
    setSetting(c_settingMaster, "127.0.0.1");
    MasterStandIn master(net);
    ASSERT_TRUE(join.addService("internet"));
    join.updateServerList("internet");
    ASSERT_EQ(internet().list().state(), ServerList::SLReceivingList);
    // This is simulated time, so the difference below is what the halt itself waited and not how
    // fast the test ran.
    const uint64_t start = net.clock().milliseconds();
    join.halt("internet");
    const uint64_t waited = net.clock().milliseconds() - start;
    EXPECT_GE(waited, InternetJoin::c_haltWait);
    // Leaves 50 ms for the step with which the halt looks at the clock; the lower bound shows that
    // it did give the master its time.
    EXPECT_LE(waited, InternetJoin::c_haltWait + 50);
    EXPECT_EQ(internet().list().state(), ServerList::SLIdle);
    EXPECT_FALSE(join.isUpdating("internet"));
    // A halt that ran out of time still reports the end of the list, so a caller waiting for that
    // state is not left hanging.
    EXPECT_EQ(reports.states.back(), JoinMatchmaking::JSListEnded);
}

TEST_F(JoinTest, QueriedServersBecomeRecordsWithTheirPing)
{
    ASSERT_TRUE(join.addService("internet"));
    TestPeer server(c_loopback, 23000);
    join.queryServer("internet", "127.0.0.1", 23000, 1);
    // The query is sent by this think, which is also where the measured time starts.
    join.think();
    // The clock moves only here between query and answer, so the ping is exactly 20.
    net.clock().advance(20);
    SocketAddress from;
    ASSERT_TRUE(server.receive(&from));
    server.send(from, std::string("\\hostname\\Alpha\\final\\"));
    join.think();
    ASSERT_EQ(reports.servers.size(), 1u);
    EXPECT_EQ(reports.servers[0].record->getValue(ServerRecord::TInfo, "ping"), "20");
    EXPECT_EQ(reports.servers[0].record->getId(), 1);
    // Gives the list a few rounds to notice that no query is open, after which the service no
    // longer counts as updating.
    thinkFor(50);
    EXPECT_FALSE(join.isUpdating("internet"));
    // Asked again, the record shows 9999 until the answer comes.
    join.queryServer("internet", "127.0.0.1", 23000, 1);
    // Reads through the pointer from the first delivery: asking again updates the record already
    // filed for this address and port.
    EXPECT_EQ(reports.servers[0].record->getValue(ServerRecord::TInfo, "ping"), "9999");
}
