// The server browser's rows from random keys and values. The input is a
// TransportStream (TransportInput.h): the setup byte sets up the browser
// (bit 0 internet mode, 1 the favourites shown, 2 the panel open, 3 an
// awaited server of the add dialog, 4 text filters, 5 option boxes and a
// custom game, 6 each answer's row selected, 7 a sort after the answers);
// each piece is one server's answer, "\key\value\..." as a join service
// reads it, from the LAN (flags bit 0) or the internet service, from one of
// four servers (bits 2-3), at a progress the bits 4-7 choose. The row
// writer turns each into rows of the lists and the selected server's panel
// lists. Every cell must stay within its field and show no control
// character; the kept servers write a list file that reads back the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ListingInput.h"
#include "Matchmaking/ListingSettings.h"
#include "Matchmaking/Matchmaking.h"
#include "Matchmaking/ServerRowWriter.h"
#include "TransportInput.h"
#include "tests/support/TestNetwork.h"
#include "FuzzTarget.h"

using namespace tovi::matchmaking;

namespace {

// "> " and a name of 127 characters.
constexpr size_t c_longestCell = 129;
constexpr int c_servers = 4;

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "server row fuzz: %s\n", what);
        std::abort();
    }
}

void requireShown(const RowList& list, int maxRows)
{
    require(list.getRowCount() <= maxRows, "more rows than answers");
    for (int row = 0; row < list.getRowCount(); ++row)
        for (int column = 0; column < 16; ++column) {
            const RowCell* cell = list.cellAt(column, row);
            if (cell == nullptr || cell->isPicture)
                continue;
            require(cell->text.size() <= c_longestCell, "a cell longer than its field");
            for (char c : cell->text)
                require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f, "a control character in a cell");
        }
}

// A value the server did not send reads "(NONE)", whatever its field.
bool fits(const std::string& text, size_t maxLength) { return text.size() <= maxLength || text == "(NONE)"; }

void requireKept(const ServerBrowser::ServerMap& servers)
{
    std::vector<ServerRow> rows;
    for (const auto& [key, row] : servers) {
        require(fits(row.hostName, 127) && fits(row.address, 15) && fits(row.mapName, 63) && fits(row.gameId, 15) &&
                    fits(row.playerCount, 3),
                "a kept server's value longer than its field");
        rows.push_back(row);
    }
    std::vector<ServerRow> again;
    require(readServerListFile(writeServerListFile(rows), again) && again.size() == rows.size(), "the list file");
    for (size_t i = 0; i < rows.size(); ++i)
        require(again[i].hostName == rows[i].hostName && again[i].port == rows[i].port, "a record read back differs");
}

} // namespace

HALVO_FUZZ_TARGET(server_row)(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The services talk to nobody here: no master is named, and the LAN
    // search is never started. The settings live in a folder of their own.
    static const bool settings = (halvo::fuzz::setListingSetting(c_settingLanTarget, "127.0.0.1"), true);
    (void)settings;
    halvo::test::TestNetwork net;
    const uint8_t setup = data[0];
    ServerBrowser browser;
    ServerRowWriter rows;
    rows.setBrowser(&browser);
    rows.application.versionText = "1.0";
    rows.application.canPlay = [](const std::string& gameId, const std::string&) { return gameId != "Other"; };
    rows.application.modIcon = [](const std::string& gameId) { return "Menu/icons/" + gameId + ".tga"; };
    browser.addInternetRow = [&rows](ServerRow& row) { rows.addServerRow(false, row, false, -1); };
    JoinMatchmaking join(&ServerRowWriter::onServerUpdate, nullptr, &rows, 10, "tidehalvo", "tidehalvo");
    require(join.addService("lan") && join.addService("internet"), "the join services");

    auto address = [](int server) { return "10.0.0." + std::to_string(server + 1); };
    browser.internetMode = (setup & 1) != 0;
    browser.favouritesShown = (setup & 2) != 0;
    browser.favourites[{address(0), 14567}] = ServerRow();
    browser.info.panelShown = (setup & 4) != 0;
    if (setup & 8) {
        browser.addPending = true;
        browser.pendingAddress = address(1);
        browser.pendingPort = "14567";
        browser.pendingIntoFavourites = browser.favouritesShown;
    }
    if (setup & 16) {
        browser.filter.serverFilter = "s";
        browser.filter.playersFilter = "1";
        browser.filter.pingFilter = "< 500";
        require(browser.filter.validateNumbers(), "the number filters");
    }
    if (setup & 32) {
        for (bool& option : browser.filter.options)
            option = true;
        browser.filter.applyFilter("HAL");
    }

    int answers = 0;
    halvo::fuzz::forEachDatagram(data, size, [&](uint8_t flags, const uint8_t* bytes, size_t length) {
        const std::string service = (flags & 1) != 0 ? "lan" : "internet";
        const int server = (flags >> 2) & (c_servers - 1);
        const int step = flags >> 4;
        const int progress = step < 8 ? step * 15 : JoinMatchmaking::c_deliveredProgress + step;
        const int queryPort = 23000 + server;
        const bool isNew = join.findServer(address(server), queryPort) == nullptr;
        join.addCachedServer(service, address(server), queryPort, 40 + server,
                             std::string(reinterpret_cast<const char*>(bytes), length));
        ServerRecord* record = join.findServer(address(server), queryPort);
        if (record == nullptr)
            return;
        ++answers;
        join.notifyServer(record, progress, isNew);
        if (setup & 64)
            browser.currentList().setSelectedRow(browser.currentList().getRowCount() - 1);
        requireShown(browser.internetList, answers);
        requireShown(browser.lanList, answers);
        require(browser.currentPlayerList().getRowCount() <= JoinMatchmaking::c_maxPlayers, "players past the bound");
        requireShown(browser.currentPlayerList(), JoinMatchmaking::c_maxPlayers);
        requireShown(browser.currentRulesList(), 1 << 16);
    });
    if (setup & 128) {
        // As the sort headings do: the shown list and its servers go, the service delivers them again.
        browser.currentList().clear();
        if (!browser.favouritesShown)
            browser.allServers.clear();
        const std::string service = browser.internetMode ? "internet" : "lan";
        if (join.sort(service, true, "hostname", 2) != 0)
            while (join.deliverServers() != 0) {
            }
        requireShown(browser.currentList(), answers);
    }
    requireKept(browser.allServers);
    requireKept(browser.favourites);
    return 0;
}
