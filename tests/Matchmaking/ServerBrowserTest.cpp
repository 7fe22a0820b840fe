// The server browser's plain parts: the filter's expression, number filters
// and local matching, the server list files, and the LAN rows: their
// ageing, their cleaned texts and how many one host may have.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ListingFixture.h"
#include "Matchmaking/Matchmaking.h"
#include "Matchmaking/ServerBrowser.h"
#include "Matchmaking/ServerFilter.h"
#include "Matchmaking/ServerRowWriter.h"
#include "Matchmaking/ServerRows.h"

using namespace tovi::matchmaking;

namespace {

// Five filter texts as a user types them, then the outcome. The expression is compared only for
// valid cases.
struct ExpressionCase {
    const char* server;
    const char* players;
    const char* ping;
    const char* gameType;
    const char* map;
    bool valid;
    const char* expression;
};

TEST(ServerFilter, TextsBecomeTheMastersExpression)
{
    // A bare text becomes a LIKE with a trailing wildcard and a bare number a "greater than"; an
    // operator in the text replaces that default. Filters left empty add nothing, and the others
    // are joined with "and" in the order of the fields. An operator without a value is refused. So
    // are backslashes and line breaks: the expression travels to the master as one value between
    // backslashes, where a further backslash would start a new key.
    const ExpressionCase cases[] = {
        {"abc", "", "", "", "", true, "hostname LIKE 'abc%'"},
        {"", "5", "", "", "", true, "numplayers>5"},
        {"", "", "", "=ctf or =tdm", "", true, "gametype='ctf' or gametype='tdm'"},
        {"abc", "5", "", "=ctf or =tdm", "", true,
         "hostname LIKE 'abc%' and numplayers>5 and gametype='ctf' or gametype='tdm'"},
        {"", "", "100", "", "", true, "ping>100"},
        {"", "<= 20", "", "", "", true, "numplayers<=20"},
        {"", "", "", "", "~de*", true, "mapname LIKE 'de%'"},
        // A blank ends an unquoted value; quotes keep the words together.
        {"two words", "", "", "", "", true, "hostname LIKE 'two%'"},
        {"'two words'", "", "", "", "", true, "hostname LIKE 'two words%'"},
        {"!=abc and ~x", "", "", "", "", true, "hostname!='abc' and hostname LIKE 'x%'"},
        {"", "x", "", "", "", false, ""},
        {"", "5a", "", "", "", false, ""},
        {"", "", ">", "", "", false, ""},
        {"=", "", "", "", "", false, ""},
        {"a\\where\\x", "", "", "", "", false, ""},
        {"ab\ncd", "", "", "", "", false, ""},
    };
    for (const ExpressionCase& c : cases) {
        ServerFilter filter;
        filter.serverFilter = c.server;
        filter.playersFilter = c.players;
        filter.pingFilter = c.ping;
        filter.gameTypeFilter = c.gameType;
        filter.mapFilter = c.map;
        // The stale text has to be replaced, so a call that reports success without writing an
        // expression fails the comparison.
        std::string expression = "stale";
        EXPECT_EQ(filter.buildExpression(expression), c.valid) << c.server << "|" << c.players << "|" << c.ping;
        // This holds for the refused filters too: a failed attempt also counts as just applied.
        EXPECT_TRUE(filter.wasJustApplied());
        if (c.valid) {
            EXPECT_EQ(expression, c.expression);
        }
        else {
            EXPECT_EQ(filter.error(), "ERROR_INVALID_FILTER");
        }
    }
}

TEST(ServerFilter, NumberFiltersParseWithTheirDefault)
{
    // A number without an operator takes the comparison passed in, here FCAtLeast. Blanks between
    // operator and number are allowed. On failure the outputs are set to -1 and FCNone and do not
    // keep what they held. 9999999999 is all digits but does not fit a 32-bit int, so it counts as
    // invalid.
    struct Case {
        const char* text;
        bool valid;
        int value;
        int comparison;
    } const cases[] = {
        {"5", true, 5, FCAtLeast},   {"120", true, 120, FCAtLeast}, {"<50", true, 50, FCLess},
        {"> 50", true, 50, FCGreater}, {"<=7", true, 7, FCAtMost},  {">= 7", true, 7, FCAtLeast},
        {"=0", true, 0, FCEqual},    {"0", true, 0, FCAtLeast},     {"x", false, -1, FCNone},
        {"", false, -1, FCNone},     {"<", false, -1, FCNone},      {"<a", false, -1, FCNone},
        {"9999999999", false, -1, FCNone},
    };
    for (const Case& c : cases) {
        // The value starts at 0, so the -1 expected for bad input can only have been written by
        // the call.
        int value = 0, comparison = 0;
        EXPECT_EQ(parseNumberFilter(c.text, FCAtLeast, value, comparison), c.valid) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(comparison, c.comparison) << c.text;
    }
}

TEST(ServerFilter, LocalMatchingUsesTheNumberDefaultsAndWildcards)
{
    ServerFilter filter;
    filter.playersFilter = "5";
    filter.pingFilter = "100";
    // This turns the filter texts into the numbers that the local match compares, so it comes
    // before matches().
    ASSERT_TRUE(filter.validateNumbers());
    // The master is asked for more than 5; locally 5 or more pass, a ping of at most 100.
    EXPECT_TRUE(filter.matches("any", 5, "CTF", 100, "DEMO"));
    // One player too few and one millisecond too many: the two limits are tested from their outer
    // side, the call above sits exactly on both.
    EXPECT_FALSE(filter.matches("any", 4, "CTF", 100, "DEMO"));
    EXPECT_FALSE(filter.matches("any", 5, "CTF", 101, "DEMO"));

    // The server pattern has to match from the start of the name, without regard to case, and the
    // name may go on after it. "MY%32SERVER here" passes because "%32" counts as a blank and '?'
    // stands for the 'E'. "the MY SERVER" fails because the pattern is not at its start.
    filter.serverFilter = "my s?rv";
    filter.mapFilter = "de*o";
    EXPECT_TRUE(filter.matches("MY%32SERVER here", 9, "CTF", 10, "Demo"));
    EXPECT_FALSE(filter.matches("the MY SERVER", 9, "CTF", 10, "Demo"));
    // Here the name fits and the map does not: "de*o" needs a text beginning with "de", and one
    // mismatch is enough to reject a server.
    EXPECT_FALSE(filter.matches("MY SERVER", 9, "CTF", 10, "Ridge"));

    filter.playersFilter = "x";
    EXPECT_FALSE(filter.validateNumbers());
    EXPECT_EQ(filter.error(), "ERROR_INVALID_FILTER");
    // The 5 parsed earlier is not kept after a failure.
    EXPECT_EQ(filter.playersValue, -1);

    EXPECT_TRUE(matchesWildcard("", "*"));
    EXPECT_TRUE(matchesWildcard("aXbXc", "a*b*c"));
    // '?' has to stand for one character, unlike '*', which may stand for none; "ab" has nothing
    // between its two letters.
    EXPECT_FALSE(matchesWildcard("ab", "a?b"));
}

TEST(ServerFilter, ApplyingSwitchesToFavouritesOrRefreshesAndSavesItsScript)
{
    ServerFilter filter;
    filter.options[ServerFilter::OFavoritesOnly] = true;
    filter.options[ServerFilter::OPureOnly] = true;
    // The result depends on what changed since the last apply. Switching favourites on shows them,
    // applying the same options again only refreshes, and switching them off goes back to all
    // servers.
    EXPECT_EQ(filter.applyFilter("MyMod"), ServerFilter::ARShowFavorites);
    // The applied state records the options and the mod name as they were at the apply, apart from
    // the fields that are still being edited.
    EXPECT_TRUE(filter.getAppliedState().options[ServerFilter::OPureOnly]);
    EXPECT_EQ(filter.getAppliedState().customGameFilter, "MyMod");
    EXPECT_EQ(filter.applyFilter("MyMod"), ServerFilter::ARRefresh);
    filter.options[ServerFilter::OFavoritesOnly] = false;
    EXPECT_EQ(filter.applyFilter(""), ServerFilter::ARShowAllServers);
    filter.playersFilter = "x";
    // A players filter that is not a number is caught on apply as well, not only by
    // validateNumbers().
    EXPECT_EQ(filter.applyFilter(""), ServerFilter::ARInvalid);

    filter.playersFilter = "5";
    // The quote is dropped on saving, because it would end the quoted argument early and leave ";
    // quit" outside it as script text. The semicolon may stay, since it is now inside the quotes.
    filter.serverFilter = "a\"b; quit";
    filter.customGameFilter = "MyMod";
    // Options are written as 0 or 1 and empty filters as empty quotes, so running the script also
    // resets what is not set. The pure option is still 1 from the start of the test, while
    // favourites was switched off before.
    EXPECT_EQ(filter.saveText(), "rem *** Saved Filters ***\n"
                                 "game.setServerFilter \"ab; quit\"\n"
                                 "game.setPlayersFilter \"5\"\n"
                                 "game.setPingFilter \"\"\n"
                                 "game.setGameTypeFilter \"\"\n"
                                 "game.setMapFilter \"\"\n"
                                 "game.setNonPasswordOnlyFilter 0\n"
                                 "game.setDedicatedOnlyFilter 0\n"
                                 "game.setNonEmptyOnlyFilter 0\n"
                                 "game.setFavoritesOnlyFilter 0\n"
                                 "game.setPureOnlyFilter 1\n"
                                 "game.setOfficialStatsOnlyFilter 0\n"
                                 "game.setCustomGameFilter \"MyMod\"\n");
    filter.clearFilter();
    EXPECT_TRUE(filter.playersFilter.empty());
    // Clearing resets the applied state too: the last successful apply had recorded this option as
    // on.
    EXPECT_FALSE(filter.getAppliedState().options[ServerFilter::OPureOnly]);
}

// The name and the address are longer than their fields in the file, 130 characters against 127
// and 18 against 15, so that a round trip shows where they are cut.
ServerRow sampleServer()
{
    ServerRow server;
    server.hostName = std::string(130, 'n');
    server.address = "127.0.0.1234567890";
    server.port = "14567";
    server.queryPort = 23001;
    server.mapName = "DEMO";
    server.playerCount = "12";
    server.maxPlayers = "32";
    server.gameType = "CONQUEST";
    server.pingText = "40";
    server.password = "1";
    server.dedicated = "linux";
    server.version = "1.0";
    server.gameId = "Halvo";
    server.reservedSlots = "4";
    return server;
}

TEST(ServerListFile, RecordsRoundTripCutToTheirFields)
{
    std::vector<ServerRow> read;
    // An empty file is a valid list without servers.
    EXPECT_TRUE(readServerListFile({}, read));
    EXPECT_TRUE(read.empty());
    // 335 bytes do not make up whole records, so the read fails and hands out no rows.
    EXPECT_FALSE(readServerListFile(std::vector<uint8_t>(335, 0), read));
    EXPECT_TRUE(read.empty());

    const std::vector<uint8_t> bytes = writeServerListFile({sampleServer(), ServerRow()});
    ASSERT_EQ(bytes.size(), 2 * c_serverRecordSize);
    // The name takes 128 bytes and the address 16, which puts the port at 144, and its field of
    // eight puts the query port at 152. Both are stored as text. Building a string from the
    // pointer relies on the zero byte that ends each field.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[144])), "14567");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[152])), "23001");
    ASSERT_TRUE(readServerListFile(bytes, read));
    ASSERT_EQ(read.size(), 2u);
    // A field of 128 bytes keeps 127 characters and its closing zero; in the same way the address
    // keeps 15 of 16.
    EXPECT_EQ(read[0].hostName, std::string(127, 'n'));
    EXPECT_EQ(read[0].address, "127.0.0.1234567");
    EXPECT_EQ(read[0].queryPort, 23001);
    EXPECT_EQ(read[0].gameType, "CONQUEST");
    EXPECT_EQ(read[0].dedicated, "linux");
    EXPECT_EQ(read[0].reservedSlots, "4");
    // A default row survives the round trip as empty texts.
    EXPECT_EQ(read[1].hostName, "");

    // A record without a single zero byte: every field stops at its end,
    // control characters show as blanks.
    std::vector<uint8_t> garbled(c_serverRecordSize, 'A');
    // The bell character at index 3 has to come back as a blank: "AAA", a blank and 123 more
    // letters fill the 127 characters a name may have.
    garbled[3] = 0x07;
    // The rows of the earlier read are replaced, so index 0 is the garbled record and not the
    // sample server.
    ASSERT_TRUE(readServerListFile(garbled, read));
    EXPECT_EQ(read[0].hostName, "AAA " + std::string(123, 'A'));
    EXPECT_EQ(read[0].address, std::string(15, 'A'));
    // The field for reserved slots has room for one character, which is the last thing read from a
    // record without any zeros.
    EXPECT_EQ(read[0].reservedSlots, "A");
    // A query port text that is not a number reads as 0.
    EXPECT_EQ(read[0].queryPort, 0);
}

TEST(ServerListFile, KeyTextKeepsItsKeysWhateverTheValues)
{
    ServerRow server = sampleServer();
    // The backslash separates keys from values. Left in, it would end the host name after "evil"
    // and add a second numplayers key with the value 99.
    server.hostName = "evil\\numplayers\\99";
    server.multiMod = "1";
    const std::string text = serverKeyText(server);
    // A search with rfind from position 0 can only match at the very start, so this tests the
    // prefix. Keys whose value is empty are written all the same.
    EXPECT_EQ(text.rfind("\\status\\\\mapId\\\\gameName\\\\version\\1.0\\active_mods\\,\\", 0), 0u) << text;
    EXPECT_NE(text.find("\\hostname\\evilnumplayers99\\ping\\40\\"), std::string::npos) << text;
    EXPECT_EQ(text.find("\\numplayers\\99"), std::string::npos);
    // Both control characters become blanks, and the cut at 4 leaves "a", two blanks and "b". The
    // literal is split because the 'b' would otherwise be read as a further digit of the hex
    // escape.
    EXPECT_EQ(peerText("a\x01\x7f" "b\tc", 4), "a  b");
}

// Peer texts as rows show them: ill-formed UTF-8 as U+FFFD, the characters
// that reorder or hide text dropped, controls (C1 too) as blanks, and a cut
// that never splits a character.
TEST(LanRows, PeerTextsAreCleanedAndCutAtACharacter)
{
    // The length limit counts bytes, not characters.
    struct Case {
        std::string text;
        size_t maxLength;
        std::string shown;
    };
    // In order: U+202E, which reverses the display, is dropped; a stray byte and a truncated
    // sequence each become U+FFFD; zero-width characters vanish; the control U+0085 becomes a
    // blank. In the last case two characters of two bytes each meet a limit of 3, and since the
    // second would be split, only 2 bytes are kept.
    const Case cases[] = {
        {"Evil\xe2\x80\xae" "exe.txt", 63, "Evilexe.txt"},
        {"A\xff" "B\xc3", 63, "A\xef\xbf\xbd" "B\xef\xbf\xbd"},
        {"zero\xe2\x80\x8bwidth\xef\xbb\xbf", 63, "zerowidth"},
        {"\xc2\x85" "next", 63, " next"},
        {"\xc3\xa9\xc3\xa9", 3, "\xc3\xa9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(peerText(c.text, c.maxLength), c.shown) << c.text;

    ServerBrowser browser;
    ServerRowWriter rows;
    rows.setBrowser(&browser);
    ServerRecord record(nullptr, "lan", 1, "127.0.0.1", 22000, nullptr);
    // The override character is dropped, and the invalid byte after it becomes U+FFFD. "Admin" and
    // "nimda" therefore stay in the order they were sent.
    record.setValue(ServerRecord::TInfo, "hostname", "Admin\xe2\x80\xae\xff" "nimda");
    record.setValue(ServerRecord::TInfo, "mapname", "m\xe2\x81\xa6" "ap");
    record.setValue(ServerRecord::TInfo, "hostport", "14567");
    rows.onServerUpdate(&record, 100, true);
    ASSERT_EQ(browser.lanList.getRowCount(), 1);
    // The row writer puts "> " in front of the name and shows the map in capitals, on top of the
    // cleaning.
    EXPECT_EQ(browser.lanList.getString(SCName, 0), "> Admin\xef\xbf\xbdnimda");
    EXPECT_EQ(browser.lanList.getString(SCMap, 0), "MAP");
}

// A host answering from many ports, each claiming another game port, gets
// at most eight rows; the answers of one port keep their row whatever game
// port they claim, and another host still gets its own.
TEST(LanRows, OneHostHasAtMostEightRowsEachKeyedByItsAnsweringPort)
{
    ServerBrowser browser;
    ServerRowWriter rows;
    rows.setBrowser(&browser);
    // The port the answer came from and the game port it claims are separate arguments, because
    // only the first decides which row is used.
    auto answer = [&](const std::string& address, int from, int gamePort) {
        ServerRecord record(nullptr, "lan", from, address, from, nullptr);
        record.setValue(ServerRecord::TInfo, "hostname", "Host " + std::to_string(from));
        record.setValue(ServerRecord::TInfo, "hostport", std::to_string(gamePort));
        rows.onServerUpdate(&record, 100, true);
    };
    // Twenty answering ports claim the game ports 14567 to 14586; the answers past the limit add
    // no row.
    for (int from = 22000; from < 22020; ++from)
        answer("127.0.0.1", from, 14567 + from - 22000);
    EXPECT_EQ(browser.lanList.getRowCount(), ServerRowWriter::c_maxLanRowsPerAddress);
    // Port 22000 already has row 0, so five new claims change that row's port cell and add
    // nothing. The last claim, 30004, is the one that stays, and the name still comes from the
    // answering port.
    for (int gamePort = 30000; gamePort < 30005; ++gamePort)
        answer("127.0.0.1", 22000, gamePort);
    EXPECT_EQ(browser.lanList.getRowCount(), ServerRowWriter::c_maxLanRowsPerAddress);
    EXPECT_EQ(browser.lanList.getString(SCPort, 0), "30004");
    EXPECT_EQ(browser.lanList.getString(SCName, 0), "> Host 22000");
    answer("127.0.0.2", 22000, 14567);
    EXPECT_EQ(browser.lanList.getRowCount(), ServerRowWriter::c_maxLanRowsPerAddress + 1);
}

// A LAN list row with its state and address.
void addLanRow(ServerBrowser& browser, const std::string& address, const std::string& state)
{
    // The cells are addressed by column number, so the row needs its full width before any of them
    // is set.
    RowList::Row cells(16);
    cells[SCPlayers] = RowCell::makeText("3/8", c_white);
    cells[SCAddress] = RowCell::makeText(address, c_white);
    cells[SCPort] = RowCell::makeText("14567", c_white);
    cells[SCState] = RowCell::makeText(state, c_white);
    browser.lanList.appendRow(std::move(cells));
}

// Joins address and state for each row, so that one comparison covers which rows are left, their
// order and their age.
std::vector<std::string> states(const ServerBrowser& browser)
{
    std::vector<std::string> result;
    for (int row = 0; row < browser.lanList.getRowCount(); ++row)
        result.push_back(browser.lanList.getString(SCAddress, row) + ":" + browser.lanList.getString(SCState, row));
    return result;
}

TEST(LanRows, SilentServersAgeAndGoAtTheFourthSearch)
{
    ServerBrowser browser;
    // Each search moves a silent server one step: Found, Search, TimeOut1, TimeOut2, then gone.
    // Two rows start at the last step, one at the front and one at the end, so removal is tested
    // in both places.
    addLanRow(browser, "10.0.0.1", "TimeOut2");
    addLanRow(browser, "10.0.0.2", "TimeOut1");
    addLanRow(browser, "10.0.0.3", "Found");
    addLanRow(browser, "10.0.0.4", "TimeOut2");
    browser.info.shownAddress = "10.0.0.3";
    browser.info.shownPort = "14567";
    ageLanRows(browser);
    // The row that moves into a removed row's place is aged in the same pass.
    EXPECT_EQ(states(browser), (std::vector<std::string>{"10.0.0.2:TimeOut2", "10.0.0.3:Search"}));
    // The panel's server was at row 2 and is now at row 1. The selection follows its address and
    // port, not its old row number.
    EXPECT_EQ(browser.lanList.getSelectedRow(), 1);
    EXPECT_EQ(browser.lanList.getTopRow(), 1);

    // The player list and the name are filled so that their emptying can be seen when the panel's
    // server goes.
    browser.lanPlayerList.appendRow(RowList::Row(3));
    browser.info.nameText = "Three";
    ageLanRows(browser);
    ageLanRows(browser);
    EXPECT_EQ(states(browser), (std::vector<std::string>{"10.0.0.3:TimeOut2"}));
    ageLanRows(browser);
    EXPECT_EQ(browser.lanList.getRowCount(), 0);
    // The panel's server went: the panel forgets it.
    EXPECT_EQ(browser.info.shownAddress, "");
    EXPECT_EQ(browser.info.nameText, "");
    EXPECT_EQ(browser.lanPlayerList.getRowCount(), 0);
}

TEST(LanRows, PanelCountsAndTimers)
{
    ServerBrowser browser;
    addLanRow(browser, "10.0.0.1", "Found");
    addLanRow(browser, "10.0.0.2", "Found");
    browser.lanList.setText(SCPlayers, 1, "7", c_white); // no "/": no players
    browser.lanList.setText(SCName, 0, "> Alpha", c_white);
    browser.lanList.setText(SCPing, 0, "12", c_white);
    // The panel's texts are taken from the row with this address and port, while the two counts
    // cover the whole list. The players add up to 3, from "3/8" in the first row and nothing from
    // the second.
    browser.info.showServer("10.0.0.1", "14567", browser.lanList, "ms");
    EXPECT_EQ(browser.info.serverCount, 2);
    EXPECT_EQ(browser.info.playerCount, 3);
    EXPECT_EQ(browser.info.addressText, "10.0.0.1:14567");
    EXPECT_EQ(browser.info.nameText, "> Alpha");
    EXPECT_EQ(browser.info.pingText, "12 ms");

    LanBrowserClock clock;
    EXPECT_FALSE(clock.takeSearch());
    // 5.5 seconds are enough to make a search due but not an automatic refresh, which the result
    // of update() reports.
    EXPECT_FALSE(clock.update(5.5f, true));
    EXPECT_TRUE(clock.takeSearch());
    // Taking the search uses it up, so one wait starts one search.
    EXPECT_FALSE(clock.takeSearch());
    EXPECT_TRUE(clock.update(10.0f, true)); // 15.5 s with the panel open
    EXPECT_FALSE(clock.update(10.0f, false));
    // The ten seconds with the panel closed were not counted.
    EXPECT_EQ(clock.autoRefreshTimer, 0.0f);

    EXPECT_EQ(portNumber("14567"), 14567);
    // 0 stands for a text that is no port, which is why "0" itself is refused. 65536 is the first
    // number too large for 16 bits.
    for (const char* bad : {"", "0", "65536", "12a", "-1", "123456"})
        EXPECT_EQ(portNumber(bad), 0) << bad;
}

// The test that uses these two judges by the datagrams sent and the results returned, so the
// reports can be ignored.
void ignoreServer(ServerRecord*, int, bool, void*) {}
void ignoreState(int, void*) {}

using AddServerTest = listingtest::ListingTest;

TEST_F(AddServerTest, ATypedServerIsProbedOnceAtItsHundredQueryPortsOfOneHostOnly)
{
    JoinMatchmaking join(&ignoreServer, &ignoreState, nullptr, 10, "tidehalvo", "tidehalvo");
    ASSERT_TRUE(join.addService("internet"));
    ServerBrowser browser;
    // Broadcast, multicast and unspecified addresses would reach more or other than one host. The
    // rest are not four numbers of 0 to 255; even a trailing blank is refused.
    for (const char* address : {"255.255.255.255", "224.0.0.1", "239.1.2.3", "0.0.0.0", "10.0.0", "1.2.3.256",
                                "a.b.c.d", "127.0.0.1 "})
        EXPECT_EQ(browser.addServer(&join, address, "14567"), ServerBrowser::ARRefused) << address;
    for (const char* port : {"0", "65536", "14a", ""})
        EXPECT_EQ(browser.addServer(&join, "127.0.0.1", port), ServerBrowser::ARRefused) << port;
    // A refusal leaves nothing pending, or the valid add below would be told the browser is busy.
    EXPECT_FALSE(browser.addPending);

    EXPECT_EQ(browser.addServer(&join, "127.0.0.1", "14567"), ServerBrowser::ARProbing);
    EXPECT_EQ(browser.addServer(&join, "127.0.0.1", "14567"), ServerBrowser::ARBusy);
    std::vector<int> ports;
    // The probes are spread over time, so the clock moves in steps of 10 ms. The round limit keeps
    // the test from hanging if some port is never probed.
    for (int t = 0; t < 4000 && ports.size() < 100; ++t) {
        net.clock().advance(10);
        join.think();
        // Each port counts once, however often a datagram to it turns up. The range 23000 to 23099
        // has exactly 100 ports, so reaching 100 means that all of them were probed.
        for (const auto& datagram : net.captured())
            if (datagram.to.ip == listingtest::c_loopback && datagram.to.port >= 23000 && datagram.to.port < 23100 &&
                std::find(ports.begin(), ports.end(), datagram.to.port) == ports.end())
                ports.push_back(datagram.to.port);
    }
    EXPECT_EQ(ports.size(), 100u);
    expectOnlyLoopback();

    // No answer in 6 s: the add times out once.
    bool timedOut = false;
    // Seventy steps of 0.1 s are 7 s, past the 6 s limit. The call stands left of the "||" so that
    // it still runs in every step after the time-out was seen.
    for (int step = 0; step < 70; ++step)
        timedOut = browser.updateAdd(0.1f) || timedOut;
    EXPECT_TRUE(timedOut);
    EXPECT_FALSE(browser.addPending);

    // Known servers are selected, LAN ones refused, and a flood of adds meets the listing limit.
    browser.allServers[{"127.0.0.2", 14567}] = ServerRow();
    RowList::Row cells(16);
    cells[SCAddress] = RowCell::makeText("127.0.0.2", c_white);
    cells[SCPort] = RowCell::makeText("14567", c_white);
    // An empty row goes first, so the known server sits at row 1 and the selection below cannot be
    // mistaken for a default of 0.
    browser.internetList.appendRow(RowList::Row(16));
    browser.internetList.appendRow(cells);
    EXPECT_EQ(browser.addServer(&join, "127.0.0.2", "14567"), ServerBrowser::ARSelected);
    EXPECT_EQ(browser.internetList.getSelectedRow(), 1);
    browser.lanList.appendRow(cells);
    // The LAN row has port 14567 and the request names port 1, so a LAN server is recognised by
    // its address alone.
    EXPECT_EQ(browser.addServer(&join, "127.0.0.2", "1"), ServerBrowser::ARExistsLocal);
    int probes = 0;
    for (int i = 0; i < 20; ++i) {
        // A comparison adds 1 for each add that gets through. The pending flag is cleared by hand,
        // because otherwise every add after the first would be stopped as busy and the limit would
        // never be reached.
        probes += browser.addServer(nullptr, "127.0.0.9", "14567") == ServerBrowser::ARProbing;
        browser.addPending = false;
    }
    // The clock stands still during the loop, so no allowance comes back. The bounds leave the
    // exact limit open: some adds pass, but not all 20.
    EXPECT_LT(probes, 20);
    EXPECT_GE(probes, 1);
}

} // namespace
