// The multiplayer lobby's join half: LAN answers and the stand-in master's
// list becoming rows of the browser's lists on the in-memory network, the
// rows' cells, colours and filters, and the selected server's panel lists.
#include <algorithm>
#include <string>
#include <vector>

#include "Matchmaking/ListingFixture.h"
#include "Engine/IoFile/Win32FileSystem.h"
#include "Matchmaking/KeyMap.h"
#include "Matchmaking/ListingSettings.h"
#include "Matchmaking/Matchmaking.h"
#include "Matchmaking/ServerBrowser.h"
#include "TWMainNewRend/GameSession.h"
#include "TWMainNewRend/ProcessInfo.h"
#include "TWMainNewRend/TWMultiplayerLobby.h"
#include "support/ScopedEnvironment.h"
#include "support/SetupFixture.h"
#include "support/TransportScope.h"

using namespace tovi::matchmaking;
using halvo::test::TestPeer;
using tovi::platform::SocketAddress;
using tovi::tw::TWMultiplayerLobby;

namespace {

// Joins a lobby to a browser and an in-memory network. Tests either let the join services find
// servers by polling think(), or file a record by hand and pass it to onServerUpdate; both ways
// end in the rows of the browser's lists.
class LobbyRowsTest : public SetupTest {
protected:
    LobbyRowsTest()
    {
        // The limiter is not a member of the fixture, so it is put back to its start before each
        // test.
        answerLimiter().reset();
        // The search target is written before the services start and points at loopback, where the
        // test peers sit.
        EXPECT_TRUE(tovi::platform::writeRegistryValue(c_settingLanTarget, "127.0.0.1"));
        m_lobby.setBrowser(&m_browser);
        m_lobby.initJoinServices();
    }

    JoinMatchmaking& join() { return *m_lobby.getJoinObject(); }
    // Polls the lobby for a while; the peer answers every query with its values.
    void thinkFor(uint32_t milliseconds, TestPeer* answering = nullptr, const std::string& values = "")
    {
        // Time is the network's own clock, moved in steps of 10 ms, so 3500 means 350 rounds
        // without real waiting. The peer answers before think() runs, which lets the lobby read
        // the answer in the same round.
        for (uint32_t t = 0; t < milliseconds; t += 10) {
            m_transport.network.clock().advance(10);
            SocketAddress from;
            // With empty values the queries are still taken from the peer's queue but get no
            // answer, which plays a server fallen silent. Without a peer nothing is read.
            while (answering != nullptr && answering->receive(&from))
                if (!values.empty())
                    answering->send(from, values);
            m_lobby.think();
        }
    }
    // A record as a join service files it, with info values.
    ServerRecord* record(const std::string& service, const std::string& address, int queryPort,
                         const std::vector<std::pair<std::string, std::string>>& values)
    {
        // Looks the record up by address and query port first, so a second call for the same
        // server changes its values instead of filing a duplicate.
        ServerRecord* made = join().findServer(address, queryPort);
        if (made == nullptr)
            made = join().addServer(service, 1, address, queryPort, nullptr);
        for (const auto& [key, value] : values)
            made->setValue(ServerRecord::TInfo, key, value);
        return made;
    }
    void expectOnlyLoopback()
    {
        for (const auto& datagram : m_transport.network.captured())
            EXPECT_EQ(datagram.to.ip, listingtest::c_loopback);
    }

    // Comes before the setup and the lobby, so whatever they look up under the data folder lands
    // in the test's own directory.
    halvo::test::ScopedEnvironment m_data{"XDG_DATA_HOME", m_dir.path() + "/data"};
    halvo::test::TransportScope m_transport{true};
    HandlerScope m_handlers;
    // The mod icons are looked up in the working folder.
    FileManagerScope m_files{new tovi::kov2::Win32FileSystem};
    AppSetup m_setup;
    ServerBrowser m_browser;
    // Declared last and so destroyed first: it holds pointers to the setup and the browser, which
    // must outlive it.
    TWMultiplayerLobby m_lobby{nullptr, &m_setup};
};

// A reply is a chain of backslash, key, backslash, value, closed by "final". It carries this
// build's own version text and has no "gameId".
std::string lanValues(const std::string& name)
{
    return "\\gamename\\tidehalvo\\hostname\\" + name + "\\numplayers\\3\\maxplayers\\8\\hostport\\14567" +
           "\\gametype\\conquest\\mapname\\demo\\password\\1\\dedicated\\linux\\status\\3\\version\\" +
           tovi::tw::getVersionText() + "\\final\\";
}

TEST_F(LobbyRowsTest, ALanAnswerFillsOneRowThatAgesOutWhenTheServerFallsSilent)
{
    TestPeer server(listingtest::c_loopback, 22000);
    const std::string values = lanValues(std::string("Al\x01pha") + std::string(200, 'x'));
    join().updateServerList("lan");
    thinkFor(3500, &server, values);
    RowList& lan = m_browser.lanList;
    ASSERT_EQ(lan.getRowCount(), 1);
    // The control character becomes a space and the name is cut to 127 characters: the 6 of "Al
    // pha" and 121 of the 200 x's. The "> " in front is not counted in that.
    EXPECT_EQ(lan.getString(SCName, 0), "> Al pha" + std::string(121, 'x'));
    EXPECT_EQ(lan.getString(SCPlayers, 0), "3/8");
    EXPECT_FALSE(lan.getString(SCPing, 0).empty());
    EXPECT_NE(lan.getString(SCPing, 0), "9999");
    EXPECT_EQ(lan.getString(SCGameType, 0), "CONQUEST");
    EXPECT_EQ(lan.getString(SCAddress, 0), "127.0.0.1");
    EXPECT_EQ(lan.getString(SCPort, 0), "14567");
    EXPECT_EQ(lan.getString(SCState, 0), "Found");
    EXPECT_EQ(lan.getString(SCMod, 0), "Halvo"); // no "gameId": the default game
    // Stops the test here if the cell is missing, as the next line reads through the pointer. The
    // icon follows "dedicated" (linux), and the one after it follows "password" (1).
    ASSERT_NE(lan.cellAt(SCTypeIcon, 0), nullptr);
    EXPECT_EQ(lan.cellAt(SCTypeIcon, 0)->picture, "Menu/serverinfo/menu_icon_linux_green_16x16.tga");
    EXPECT_EQ(lan.cellAt(SCPasswordIcon, 0)->picture, "Menu/serverinfo/menu_icon_password_16x16.tga");
    EXPECT_EQ(m_browser.internetList.getRowCount(), 0);
    EXPECT_EQ(m_browser.info.serverCount, 1);
    EXPECT_EQ(m_browser.info.playerCount, 3);

    // An answering server comes back to "Found", even while it is the selected row.
    ageLanRows(m_browser);
    // One ageing step takes "Found" to "Search". The next answer must set it back in the same row,
    // not add a second one.
    EXPECT_EQ(lan.getString(SCState, 0), "Search");
    join().updateServerList("lan");
    thinkFor(3500, &server, values);
    ASSERT_EQ(lan.getRowCount(), 1);
    EXPECT_EQ(lan.getString(SCState, 0), "Found");

    // The peer gets no values here, so it stays silent. Each ageing moves the row one state on,
    // and the unanswered search in between changes nothing. The fourth ageing, after the loop,
    // removes the row.
    for (const char* aged : {"Search", "TimeOut1", "TimeOut2"}) {
        ageLanRows(m_browser);
        EXPECT_EQ(lan.getString(SCState, 0), aged);
        join().updateServerList("lan");
        thinkFor(3500, &server);
    }
    ageLanRows(m_browser);
    EXPECT_EQ(lan.getRowCount(), 0);

    // The internet browser ignores what the LAN service finds.
    m_browser.internetMode = true;
    join().updateServerList("lan");
    thinkFor(3500, &server, values);
    EXPECT_EQ(lan.getRowCount(), 0);
    EXPECT_EQ(m_browser.internetList.getRowCount(), 0);
    expectOnlyLoopback();
}

TEST_F(LobbyRowsTest, TheStandInMastersListFillsTheInternetRows)
{
    EXPECT_TRUE(tovi::platform::writeRegistryValue(c_settingMaster, "127.0.0.1"));
    listingtest::MasterStandIn master(m_transport.network);
    TestPeer first(listingtest::c_loopback, 23000), second(listingtest::c_loopback, 23001);
    m_browser.internetMode = true;
    join().updateServerList("internet");
    // The list is built in plain form, one address and query port per server and a closing
    // "final", then encoded as a whole before it is sent.
    std::vector<uint8_t> plain;
    listingtest::appendRecord(plain, listingtest::c_loopback, 23000);
    listingtest::appendRecord(plain, listingtest::c_loopback, 23001);
    listingtest::appendText(plain, "\\final\\");
    master.sendAll(master.encode(plain));
    // The polling is written out because thinkFor() serves one peer and here two must answer with
    // different values. 400 rounds make 4 simulated seconds.
    for (int t = 0; t < 400; ++t) {
        m_transport.network.clock().advance(10);
        SocketAddress from;
        while (first.receive(&from))
            first.send(from, std::string("\\hostname\\One\\hostport\\14567\\numplayers\\2\\maxplayers\\16\\final\\"));
        while (second.receive(&from))
            second.send(from, std::string("\\hostname\\Two\\hostport\\14568\\numplayers\\0\\maxplayers\\8\\final\\"));
        m_lobby.think();
    }
    RowList& list = m_browser.internetList;
    ASSERT_EQ(list.getRowCount(), 2);
    // The names are sorted since the order of the rows is not part of what is tested.
    std::vector<std::string> names = {list.getString(SCName, 0), list.getString(SCName, 1)};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"> One", "> Two"}));
    EXPECT_EQ(m_browser.allServers.size(), 2u);
    // Servers are keyed by address and game port, the "hostport" of the reply (14567), not by the
    // query port in the master's list (23000). The entry's rowIndex then leads to its row,
    // wherever it was placed.
    const ServerRow& one = m_browser.allServers.at({"127.0.0.1", 14567});
    EXPECT_EQ(one.queryPort, 23000);
    EXPECT_EQ(list.getString(SCPlayers, one.rowIndex), "2/16");
    EXPECT_EQ(list.getString(SCState, one.rowIndex), "Found");
    EXPECT_EQ(m_browser.info.serverCount, 2);
    EXPECT_EQ(m_browser.info.playerCount, 2);
    EXPECT_EQ(m_browser.lanList.getRowCount(), 0);
    expectOnlyLoopback();
}

TEST_F(LobbyRowsTest, RowsShowPlayersColoursAndTheFiltersChoice)
{
    m_browser.internetMode = true;
    const std::string version = tovi::tw::getVersionText();
    // Favourites are found by address and game port, so an otherwise empty row is enough to mark
    // 10.0.0.3.
    m_browser.favourites[{"10.0.0.3", 14567}] = ServerRow();
    // Another version or a mod that is not installed turns a row grey, but a favourite keeps its
    // own colour even with version "0.1". Reserved slots show only as a real count: "4" gives
    // "12/32(4)", while "0", "(NONE)" and an empty text add nothing.
    struct Case {
        const char* address;
        const char* version;
        const char* reserved;
        const char* gameId;
        const char* players;
        std::string cell;
        RowColour colour;
    } const cases[] = {
        {"10.0.0.1", version.c_str(), "0", "", "12/32", "Halvo", {0.6796f, 0.7109f, 0.5195f, 1.0f}},
        {"10.0.0.2", "0.1", "4", "Halvo", "12/32(4)", "Halvo", {0.5f, 0.5f, 0.5f, 1.0f}},
        {"10.0.0.3", "0.1", "(NONE)", "Halvo", "12/32", "Halvo", {1.0f, 1.0f, 0.8f, 1.0f}},
        {"10.0.0.4", version.c_str(), "", "NotInstalledMod", "12/32", "NotInstalledMod", {0.5f, 0.5f, 0.5f, 1.0f}},
    };
    for (const Case& c : cases) {
        ServerRecord* made = record("internet", c.address, 23000,
                                    {{"hostname", c.address}, {"hostport", "14567"}, {"numplayers", "12"},
                                     {"maxplayers", "32"}, {"reservedslots", c.reserved}, {"version", c.version},
                                     {"gameId", c.gameId}, {"mapId", "Other"}});
        // Calls the update callback directly, with the lobby as its context, so no polling or
        // network traffic is needed to get the row.
        TWMultiplayerLobby::onServerUpdate(made, 50, true, &m_lobby);
        // The new row is the last one. The check below keeps an empty list from being read at row
        // -1.
        const int row = m_browser.internetList.getRowCount() - 1;
        ASSERT_GE(row, 0);
        EXPECT_EQ(m_browser.internetList.getString(SCPlayers, row), c.players) << c.address;
        EXPECT_EQ(m_browser.internetList.getString(SCMod, row), c.cell) << c.address;
        EXPECT_EQ(m_browser.internetList.cellAt(SCName, row)->colour, c.colour) << c.address;
    }
    EXPECT_EQ(m_browser.info.serverCount, 4);
    EXPECT_EQ(m_browser.info.expectedServers, 8); // 4 of 50 %

    // The applied filter keeps rows out: a custom game by its first letters, the boxes by exact texts.
    m_browser.filter.options[ServerFilter::ONonPassword] = true;
    m_browser.filter.applyFilter("NOTI");
    // "NOTI" is compared as a beginning, without case: "notinstalledmod" passes, "Not" is too
    // short and "Halvo" differs. The third server has the right game but a password, which the
    // ONonPassword box keeps out.
    struct FilterCase {
        const char* address;
        const char* gameId;
        const char* password;
        bool shown;
    } const filtered[] = {
        {"10.1.0.1", "notinstalledmod", "0", true},
        {"10.1.0.2", "Not", "0", false},
        {"10.1.0.3", "NotInstalledMod", "1", false},
        {"10.1.0.4", "Halvo", "0", false},
    };
    for (const FilterCase& c : filtered) {
        // Only the difference is tested, so rows already in the list do not matter.
        const int before = m_browser.internetList.getRowCount();
        ServerRecord* made = record("internet", c.address, 23000,
                                    {{"hostname", "S"}, {"hostport", "14567"}, {"gameId", c.gameId},
                                     {"password", c.password}});
        TWMultiplayerLobby::onServerUpdate(made, 50, true, &m_lobby);
        EXPECT_EQ(m_browser.internetList.getRowCount() - before, c.shown ? 1 : 0) << c.address;
    }
    // The add dialog's awaited server passes whatever the filters say.
    m_browser.addPending = true;
    // The awaited server is known by its address and game port. Its record has no "gameId", so the
    // "NOTI" filter would otherwise drop it. Its arrival ends the waiting and selects the new row.
    m_browser.pendingAddress = "10.1.0.9";
    m_browser.pendingPort = "14567";
    TWMultiplayerLobby::onServerUpdate(record("internet", "10.1.0.9", 23000, {{"hostname", "S"}, {"hostport", "14567"}}),
                                       50, true, &m_lobby);
    EXPECT_FALSE(m_browser.addPending);
    EXPECT_EQ(m_browser.internetList.getSelectedRow(), m_browser.internetList.getRowCount() - 1);
    EXPECT_EQ(m_browser.internetList.getSelectedString(SCAddress), "10.1.0.9");

    // An internet browser's update from the LAN service is ignored.
    const int rows = m_browser.internetList.getRowCount();
    TWMultiplayerLobby::onServerUpdate(record("lan", "10.2.0.1", 22000, {{"hostname", "L"}, {"hostport", "1"}}), 100,
                                       true, &m_lobby);
    EXPECT_EQ(m_browser.internetList.getRowCount(), rows);
    EXPECT_EQ(m_browser.lanList.getRowCount(), 0);
}

TEST_F(LobbyRowsTest, TheSelectedServersPanelListsItsPlayersAndRules)
{
    m_browser.info.panelShown = true;
    ServerRecord* made = record("lan", "127.0.0.1", 22001, {{"hostname", "Alpha"}, {"hostport", "14567"}, {"numplayers", "10"}});
    for (int n = 0; n < 10; ++n)
        made->setIndexedValue(ServerRecord::TPlayers, n, "playername", "P" + std::to_string(n));
    made->setIndexedValue(ServerRecord::TPlayers, 3, "kills", "7");
    made->setValue(ServerRecord::TRules, "active_mods", "Halvo  Extra");
    made->setValue(ServerRecord::TRules, "time_limit", "unlimited");
    made->setValue(ServerRecord::TRules, "tk_mode", "(NONE)");
    TWMultiplayerLobby::onServerUpdate(made, 100, true, &m_lobby); // listed first
    // The panel shows the selected server, so the row must be listed and selected before the
    // second update can fill the player and rule lists.
    m_browser.lanList.setSelectedRow(0);
    TWMultiplayerLobby::onServerUpdate(made, 100, false, &m_lobby);
    RowList& players = m_browser.lanPlayerList;
    ASSERT_EQ(players.getRowCount(), 10);
    // Cells are addressed by column, then row. The first column counts from one, so the player at
    // index 3 reads "4  P3". A value the server did not report shows as "-", as in the column
    // beside the kills.
    EXPECT_EQ(players.getString(0, 3), "4  P3");
    EXPECT_EQ(players.getString(2, 3), "7");
    EXPECT_EQ(players.getString(1, 3), "-");

    // The record still holds ten players, but the list follows "numplayers" and shrinks to 7. Row
    // 2 still exists, so it must stay selected through the refill.
    made->setValue(ServerRecord::TInfo, "numplayers", "7");
    players.setSelectedRow(2);
    TWMultiplayerLobby::onServerUpdate(made, 100, false, &m_lobby);
    EXPECT_EQ(players.getRowCount(), 7);
    EXPECT_EQ(players.getSelectedRow(), 2);
    EXPECT_EQ(m_browser.lanList.getRowCount(), 1);
    // The address text uses the game port from "hostport", not the query port 22001 the record is
    // filed under.
    EXPECT_EQ(m_browser.info.addressText, "127.0.0.1:14567");

    RowList& rules = m_browser.lanRulesList;
    ASSERT_EQ(rules.getRowCount(), 3); // two words of the mods, the time limit; "(NONE)" skipped
    // The expected label is taken from the key map itself, so the test does not depend on its
    // wording. The label stands only beside the first mod; the second row's is blank, and the
    // double space gives no empty row.
    EXPECT_EQ(rules.getString(0, 0), KeyMap::instance().convertKey("active_mods") + ":");
    EXPECT_EQ(rules.getString(2, 0), "Halvo");
    EXPECT_EQ(rules.getString(0, 1), "");
    EXPECT_EQ(rules.getString(2, 1), "Extra");
    EXPECT_EQ(rules.getString(2, 2), "unlimited");
    EXPECT_TRUE(m_browser.playerList.getRowCount() == 0 && m_browser.rulesList.getRowCount() == 0);
}

TEST_F(LobbyRowsTest, TheJoinScreensLobbyRecoloursANewFavouritesRow)
{
    // The lobby the application makes for the join screens' browser.
    ServerBrowser browser;
    browser.internetMode = true;
    // This lobby belongs to the session and fills the local browser, not the fixture's. The record
    // is still filed through the fixture's services, but the update goes to whichever lobby is
    // passed as context.
    m_setup.session().makeJoinLobby(&browser);
    TWMultiplayerLobby::onServerUpdate(record("internet", "10.0.0.7", 23000, {{"hostname", "Seven"}, {"hostport", "14567"}}),
                                       50, true, m_setup.session().getLobby());
    ASSERT_EQ(browser.internetList.getRowCount(), 1);
    // The colour must change at once, with no further update from the server.
    EXPECT_TRUE(browser.addFavorite());
    EXPECT_EQ(browser.internetList.cellAt(SCName, 0)->colour, (RowColour{1.0f, 1.0f, 0.8f, 1.0f}));
}

} // namespace
