// The join half's rows: server records become rows of the join screens'
// lists, and the selected server's players and rules fill the panel.
#include "Matchmaking/ServerRowWriter.h"

#include <algorithm>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "Matchmaking/KeyMap.h"
#include "Matchmaking/Matchmaking.h"

namespace tovi::matchmaking {

using kov2::DebugMessage;

namespace {

// A join service reports each server through onServerUpdate, which splits the flow in two. A new
// internet server is kept in the browser's server map and then passes the filters into the list;
// any other answer goes through updateServerInfo, which finds the row it belongs to and refreshes
// or appends it. Both paths fill a ServerRow with fillServerRow and end in addServerRow, which
// turns it into cells. The address and port cells of a row are its identity: later lookups search
// the list by them, and the LAN path also keeps a table from answering port to shown game port.
constexpr const char* c_serverRowsSource = "Matchmaking\\ServerRowWriter";
constexpr const char* c_blankPicture = "Debriefing/medals/empty_8x8.tga";
constexpr const char* c_passwordPicture = "Menu/serverinfo/menu_icon_password_16x16.tga";
constexpr const char* c_purePicture = "Menu/serverinfo/menu_icon_pure_16x16.tga";
constexpr const char* c_playerServerPicture = "Menu/serverinfo/menu_icon_player_16x16.dds";
constexpr size_t c_maxPlayerName = 63;
constexpr size_t c_maxRuleValue = 127;
constexpr RowColour c_favouriteColour = {1.0f, 1.0f, 0.8f, 1.0f};
constexpr RowColour c_greyColour = {0.5f, 0.5f, 0.5f, 1.0f};
// Columns a row fills besides the pictures and the list's own column 0.
constexpr int c_rowColumns = 16;

// Covers both forms of a missing value: an empty text and the record's own "(NONE)".
bool isNone(const std::string& text) { return text.empty() || text == "(NONE)"; }

std::string upper(std::string text)
{
    // Only the bytes a to z change, whatever the locale; digits and bytes above ASCII pass through
    // as they are.
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Mostly the field sizes of the server list file. "(NONE)", which the
// record holds for a value the server did not send, stays whole: the rows'
// rules compare it.
std::string info(const ServerRecord& record, const char* key, size_t maxLength)
{
    // Cut to 3 characters, a missing "reservedslots" would become "(NO", and the test in
    // formatPlayerCount would no longer recognise it.
    const std::string value = record.getValue(ServerRecord::TInfo, key);
    return value == "(NONE)" ? value : peerText(value, maxLength);
}


// The first test sends every value outside the four dedicated ones to the player picture, whatever
// the status. For the rest, family and status make the name: dedicated "2" with status "3" gives
// "Menu/serverinfo/menu_icon_linux_green_16x16.tga", and an unlisted status gives the picture
// without a colour.
std::string serverTypePicture(const ServerRow& row)
{
    const std::string& dedicated = row.dedicated;
    if (dedicated != "yes" && dedicated != "1" && dedicated != "2" && dedicated != "linux")
        return c_playerServerPicture;
    const std::string family =
        dedicated == "2" || dedicated == "linux" ? "Menu/serverinfo/menu_icon_linux" : "Menu/serverinfo/menu_icon_dedicated";
    if (row.status == "1")
        return family + "_red_16x16.tga";
    if (row.status == "2")
        return family + "_yellow_16x16.tga";
    if (row.status == "3" || row.status == "4")
        return family + "_green_16x16.tga";
    return family + "_16x16.tga";
}

bool beginsNoCase(const std::string& text, const std::string& prefix) { return kov2::startsWithNoCase(text, prefix); }

} // namespace

// Leaves address, port, hostName, ping, serviceId and rowIndex alone; the callers set those
// themselves, since they are needed for finding the row.
void ServerRowWriter::fillServerRow(ServerRow& row, const ServerRecord& record)
{
    row.mapName = upper(info(record, "mapname", 63));
    row.playerCount = info(record, "numplayers", 3);
    row.maxPlayers = info(record, "maxplayers", 3);
    row.gameType = upper(info(record, "gametype", 15));
    row.pingText = info(record, "ping", 7);
    // Covers a ping that is empty after cleaning; a "(NONE)" is not empty and stays as it is.
    if (row.pingText.empty())
        row.pingText = "0";
    row.password = info(record, "password", 1);
    row.dedicated = info(record, "dedicated", 7);
    row.contentCheck = info(record, "content_check", 1);
    row.officialStats = info(record, "official_stats", 1);
    // Reads the raw value rather than info(), because a cut could lose the comma that tells a list
    // of mods from a single one.
    row.multiMod = record.getValue(ServerRecord::TInfo, "active_mods").find(',') != std::string::npos ? "1" : "0";
    row.version = info(record, "version", 31);
    row.status = info(record, "status", 1);
    row.mapId = info(record, "mapId", 7);
    row.reservedSlots = info(record, "reservedslots", 3);
    row.gameId = info(record, "gameId", 15);
    // The port the record was queried on, which can differ from row.port, the game port taken from
    // "hostport".
    row.queryPort = record.getPort();
}

std::string ServerRowWriter::formatPlayerCount(const ServerRow& row)
{
    std::string text = row.playerCount + "/" + row.maxPlayers;
    if (!row.reservedSlots.empty() && row.reservedSlots != "0" && row.reservedSlots != "(NONE)")
        text += "(" + row.reservedSlots + ")";
    return text;
}

// Compares the texts of the row as fillServerRow left them, so the row must be filled first.
// Without a browser there is no filter and every row passes.
bool ServerRowWriter::passesFilters(const ServerRow& row) const
{
    if (m_browser == nullptr)
        return true;
    const ServerFilter::AppliedState& applied = m_browser->filter.getAppliedState();
    const std::string& custom = applied.customGameFilter;
    // The custom text is the prefix in both tests. "filter_all" therefore lets every game through,
    // while "hal" keeps a gameId of "Halvo" and drops one of "other".
    if (!custom.empty() && !beginsNoCase("filter_all", custom) && !beginsNoCase(row.gameId, custom))
        return false;
    using F = ServerFilter;
    // This option hides a server only on an explicit "1", so one that sent no password value stays
    // listed. The pure and official options below work the other way round: anything but "1" is
    // hidden, a missing value included.
    if (applied.options[F::ONonPassword] && row.password == "1")
        return false;
    if (applied.options[F::ODedicatedOnly] &&
        (row.dedicated == "no" || row.dedicated == "0" || row.dedicated == "(NONE)"))
        return false;
    if (applied.options[F::ONonEmptyOnly] && row.playerCount == "0")
        return false;
    if (applied.options[F::OPureOnly] && row.contentCheck != "1")
        return false;
    if (applied.options[F::OOfficialOnly] && row.officialStats != "1")
        return false;
    return true;
}

// The favourite test comes first, so a favourite keeps its colour even when its version differs or
// its mod cannot be played.
RowColour ServerRowWriter::getRowColor(const ServerRow& row) const
{
    RowColour colour = rowColour;
    if (m_browser != nullptr && m_browser->isFavorite(row.address, row.port)) {
        colour = c_favouriteColour;
    } else {
        const bool playable = !application.canPlay || application.canPlay(row.gameId, row.mapId);
        if (row.version != application.versionText || !playable)
            colour = c_greyColour;
    }
    // The alpha follows rowColour in every case, so fading the rows through that one field also
    // fades the favourite and grey ones.
    colour[3] = rowColour[3];
    return colour;
}

std::vector<RowCell> ServerRowWriter::rowCells(const ServerRow& row)
{
    // A server with several mods asks for the icon under the fixed name "multiMod" instead of its
    // gameId.
    const std::string modIcon =
        application.modIcon ? application.modIcon(row.multiMod == "1" ? "multiMod" : row.gameId) : std::string();
    const RowColour colour = getRowColor(row);
    std::vector<RowCell> cells(c_rowColumns);
    // A list draws a picture its y offset above the row's line: the icons stand in the row.
    cells[SCModIcon] = RowCell::makePicture(modIcon, 16, 16, -8, 12);
    cells[SCPasswordIcon] = RowCell::makePicture(row.password == "1" ? c_passwordPicture : c_blankPicture, 16, 16, 4, 11);
    cells[SCTypeIcon] = RowCell::makePicture(serverTypePicture(row), 16, 16, 15, 11);
    cells[SCPureIcon] = RowCell::makePicture(row.contentCheck == "1" ? c_purePicture : c_blankPicture, 16, 16, 29, 11);
    cells[SCName] = RowCell::makeText("> " + row.hostName, colour);
    cells[SCPlayers] = RowCell::makeText(formatPlayerCount(row), colour);
    cells[SCPing] = RowCell::makeText(row.pingText, colour);
    cells[SCGameType] = RowCell::makeText(row.gameType, colour);
    cells[SCMap] = RowCell::makeText(row.mapName, colour);
    // recolourRow, findLanRow and the selection test in updateServerInfo recognise a row by these
    // two cells, so they must hold the same texts as the ServerRow.
    cells[SCAddress] = RowCell::makeText(row.address, c_white);
    cells[SCPort] = RowCell::makeText(row.port, c_white);
    // The LAN browser ages its rows by this state and joins by this mod,
    // so its rows carry both as the internet rows do.
    cells[SCState] = RowCell::makeText(ServerBrowser::c_found, c_white);
    cells[SCMod] = RowCell::makeText(row.gameId, c_white);
    return cells;
}

// With replace false the row is appended and row.rowIndex is first reset to -1, which is what
// stays when the filters refuse it. On success row.rowIndex names the row in the list, for the
// next refresh.
bool ServerRowWriter::addServerRow(bool lan, ServerRow& row, bool replace, int rowIndex)
{
    if (m_browser == nullptr)
        return false;
    ServerBrowser& browser = *m_browser;
    RowList& list = lan ? browser.lanList : browser.internetList;
    bool awaited = false;
    bool intoFavourites = false;
    if (!replace) {
        row.rowIndex = -1;
        // A server the user is waiting for is recognised by address and port. It skips the filters
        // below, as do LAN rows.
        awaited = !lan && browser.addPending && row.address == browser.pendingAddress && row.port == browser.pendingPort;
        intoFavourites = awaited && browser.pendingIntoFavourites;
    }
    if (!lan && !awaited) {
        const bool shown = browser.filter.matches(row.hostName, leadingNumber(row.playerCount), row.gameType,
                                                  leadingNumber(row.pingText), row.mapName) &&
                           passesFilters(row);
        if (!shown)
            return false;
    }
    // Must come before rowCells, which uses gameId for the icon, the playable test and the mod
    // cell.
    if (isNone(row.gameId))
        row.gameId = "Halvo";
    if (replace && (rowIndex < 0 || rowIndex >= list.getRowCount()))
        replace = false; // the row went meanwhile: list it anew
    if (!isNone(row.hostName)) {
        std::vector<RowCell> cells = rowCells(row);
        if (replace) {
            // A refresh leaves columns 4, 5 and 11 with what the list already holds; an appended
            // row takes all 16 cells.
            for (int column = 0; column < c_rowColumns; ++column)
                if (column != 4 && column != 5 && column != 11)
                    list.setCell(column, rowIndex, cells[size_t(column)]);
        } else {
            list.appendRow(std::move(cells));
        }
        if (awaited) {
            // The awaited row was just appended, so it is the last one. It is selected and the
            // pending mark cleared before addFavorite runs, which is given no server as an
            // argument.
            list.setSelectedRow(list.getRowCount() - 1);
            list.setTopRow(list.getRowCount() - 1);
            browser.addPending = false;
            if (intoFavourites)
                browser.addFavorite();
        }
        // Keeps the selection and the scroll position on the LAN server the panel shows when its
        // row is written again.
        if (lan && replace && browser.info.shownAddress == row.address && browser.info.shownPort == row.port) {
            list.setSelectedRow(rowIndex);
            list.setTopRow(rowIndex);
        }
    } else if (!replace) {
        // A new server without a name still takes a blank row, so the last row is its own when
        // rowIndex is set below. A refresh without a name leaves the cells untouched.
        list.appendRow(std::vector<RowCell>(c_rowColumns));
    }
    row.rowIndex = replace ? rowIndex : list.getRowCount() - 1;
    return true;
}

void ServerRowWriter::recolourRow(ServerRow& row)
{
    if (m_browser == nullptr)
        return;
    RowList& list = m_browser->internetList;
    // The list may have been sorted or refilled since the row was shown.
    const int index = list.findRow(SCAddress, row.address, SCPort, row.port);
    if (index < 0)
        return;
    const RowColour colour = getRowColor(row);
    // Each text is read back from the list and written again with the new colour, so only the
    // colour changes.
    for (int column : {int(SCName), int(SCPlayers), int(SCPing), int(SCGameType), int(SCMap)})
        list.setText(column, index, list.getString(column, index), colour);
}

// For label "Mods:" and value "a  b" this appends two rows, "Mods:" with "a" and an empty label
// with "b", and raises rowCounter by 2. A value of blanks alone appends nothing, so its label does
// not appear either.
void ServerRowWriter::addWordRows(int& rowCounter, RowList& list, const std::string& label, const std::string& value,
                                     const RowColour& colour)
{
    size_t at = 0;
    bool first = true;
    while (at < value.size()) {
        const size_t begin = value.find_first_not_of(" \t", at);
        if (begin == std::string::npos)
            break;
        const size_t end = value.find_first_of(" \t", begin);
        const std::string word = value.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        std::vector<RowCell> cells(3);
        cells[0] = RowCell::makeText(first ? label : std::string(), c_white);
        cells[2] = RowCell::makeText(word, colour);
        list.appendRow(std::move(cells));
        ++rowCounter;
        first = false;
        // Continues on the blank that ended the word; the next search skips it along with any
        // blanks that follow.
        at = end == std::string::npos ? value.size() : end;
    }
}

// Updates the list in place instead of clearing it. Column 7 is a hidden mark: all rows start as
// "1", those written from this answer become "0", and the rest are removed. With 5 rows and an
// answer of 3 players, rows 0 to 2 are rewritten and rows 3 and 4 go.
void ServerRowWriter::fillPlayerList(const ServerRecord& record, RowList& list)
{
    const int selected = list.getSelectedRow();
    for (int row = 0; row < list.getRowCount(); ++row)
        list.setText(7, row, "1", c_white);
    // The count comes from the server, so it is capped before it decides how many rows are made.
    const int players = std::min(leadingNumber(record.getValue(ServerRecord::TInfo, "numplayers")),
                                 JoinMatchmaking::c_maxPlayers);
    const RowColour colour = rowColour;
    auto value = [&](int player, const char* key) {
        const std::string text = peerText(record.getValue(ServerRecord::TPlayers, player, key), c_maxPlayerName);
        return text.empty() ? std::string("-") : text;
    };
    for (int n = 0; n < players; ++n) {
        if (n >= list.getRowCount())
            list.appendRow(std::vector<RowCell>(8));
        list.setText(0, n, std::to_string(n + 1) + "  " + value(n, "playername"), colour);
        list.setText(1, n, value(n, "score"), colour);
        list.setText(2, n, value(n, "kills"), colour);
        list.setText(3, n, value(n, "deaths"), colour);
        list.setText(4, n, value(n, "ping"), colour);
        list.setText(7, n, "0", c_white);
    }
    // Runs from the end, because removing a row moves up only rows that were already checked.
    for (int row = list.getRowCount() - 1; row >= 0; --row)
        if (list.getString(7, row) != "0")
            list.removeRow(row);
    list.setSelectedRow(selected);
}

// Unlike the player list this one is rebuilt from nothing on each answer, and the selection
// returns to the first row.
void ServerRowWriter::fillRulesList(const ServerRecord& record, RowList& list)
{
    list.clear();
    int rowCounter = 0;
    const RowColour colour = rowColour;
    for (const auto& [indexKey, rawValue] : record.table(ServerRecord::TRules)) {
        const std::string value = peerText(rawValue, c_maxRuleValue);
        if (value == "(NONE)")
            continue;
        const std::string& key = indexKey.second;
        const std::string label = matchmaking::KeyMap::instance().convertKey(key) + ":";
        // These two values can name several mods, so they are spread over one row per word instead
        // of one long line.
        if (key == "active_mods" || key == "unpure_mods") {
            addWordRows(rowCounter, list, label, value, colour);
            continue;
        }
        std::vector<RowCell> cells(3);
        cells[0] = RowCell::makeText(label, c_white);
        cells[2] = RowCell::makeText(value, colour);
        list.appendRow(std::move(cells));
        ++rowCounter;
    }
    list.setSelectedRow(0);
}

void ServerRowWriter::updateServerInfo(const ServerRecord& record)
{
    if (m_browser == nullptr)
        return;
    ServerBrowser& browser = *m_browser;
    const bool lanRecord = record.getServiceId() == "lan";
    // Each mode keeps to its own service's answers: an internet answer has
    // no row in the LAN list, and a LAN answer none in the internet list.
    if (browser.internetMode == lanRecord)
        return;
    RowList& list = browser.currentList();
    const std::string selectedAddress = list.getSelectedString(SCAddress);
    const std::string selectedPort = list.getSelectedString(SCPort);
    const std::string address = peerText(record.getAddress(), 15);
    const std::string port = info(record, "hostport", 7);
    const std::string hostName = info(record, "hostname", 127);
    if (hostName.empty())
        return;
    ServerRow lanRow;
    ServerRow* row = &lanRow;
    if (browser.internetMode) {
        // The key is built as in onServerUpdate, which put the server there when it was new; an
        // answer for a server not in the map is dropped.
        auto kept = browser.currentServerMap().find({address, portNumber(port)});
        if (kept == browser.currentServerMap().end()) {
            DebugMessage(kov2::DTWarning, c_serverRowsSource, __LINE__) << "Expected server not found";
            return;
        }
        // Points at the map's own entry, so the values and the row index written below are kept
        // for the next answer. A LAN row is only a local, found again through the list.
        row = &kept->second;
    } else {
        lanRow.rowIndex = findLanRow(address, record.getPort(), port);
        // The limit stops only new rows: an address that already has 8 can still refresh each of
        // them.
        if (lanRow.rowIndex < 0 && lanRowsOf(address) >= c_maxLanRowsPerAddress)
            return;
    }
    row->address = address;
    row->port = port;
    row->hostName = hostName;
    row->ping = record.getIntValue(ServerRecord::TInfo, "ping");
    row->serviceId = record.getServiceId();
    fillServerRow(*row, record);
    const bool selected = address == selectedAddress && port == selectedPort;
    if (selected && browser.info.panelShown) {
        fillPlayerList(record, browser.currentPlayerList());
        fillRulesList(record, browser.currentRulesList());
        browser.info.addressText = address + ":" + port;
    }
    // The selected row is refreshed too while the panel is closed, or an
    // answering LAN server would age out of the list.
    browser.info.recount(list);
    // A row index of -1 asks for an append. An internet server the filters refused earlier is thus
    // tested again with its new values.
    addServerRow(lanRecord, *row, row->rowIndex >= 0, row->rowIndex);
    // Comes after the row is listed: findLanRow above needed the previous game port, and the
    // clean-up in rememberLanRow drops entries that have no row.
    if (lanRecord)
        rememberLanRow(address, record.getPort(), port);
}

// Say port 22000 answered with game port 5000. If it later reports 5001, the table still leads to
// the row showing 5000, which is then refreshed. If port 22001 first answers with 5000 while that
// row is listed, the result is -1 and it gets a row of its own.
int ServerRowWriter::findLanRow(const std::string& address, int answeredPort, const std::string& gamePort) const
{
    const RowList& list = m_browser->lanList;
    const auto mapped = m_lanRowPorts.find({address, answeredPort});
    // A remembered row may have aged out since; the search then gives a negative index and the
    // server is listed anew.
    if (mapped != m_lanRowPorts.end())
        return list.findRow(SCAddress, address, SCPort, mapped->second);
    // Heard from this port first: the row of its game port, unless another port's answers own it.
    for (const auto& [key, shownPort] : m_lanRowPorts)
        if (key.first == address && shownPort == gamePort && list.findRow(SCAddress, address, SCPort, shownPort) >= 0)
            return -1;
    return list.findRow(SCAddress, address, SCPort, gamePort);
}

int ServerRowWriter::lanRowsOf(const std::string& address) const
{
    const RowList& list = m_browser->lanList;
    int rows = 0;
    for (int row = 0; row < list.getRowCount(); ++row)
        rows += list.getString(SCAddress, row) == address;
    return rows;
}

void ServerRowWriter::rememberLanRow(const std::string& address, int answeredPort, const std::string& gamePort)
{
    // Overwrites the earlier game port of this answering port, so the next lookup searches for the
    // one shown now.
    m_lanRowPorts[{address, answeredPort}] = gamePort;
    // Rows age out of the list; what they were keyed by goes when the table grows.
    if (m_lanRowPorts.size() <= c_maxLanRowKeys)
        return;
    const RowList& list = m_browser->lanList;
    // Entries whose row is still listed stay, so the table can remain above 256 while that many
    // rows exist.
    std::erase_if(m_lanRowPorts, [&](const auto& entry) {
        return list.findRow(SCAddress, entry.first.first, SCPort, entry.second) < 0;
    });
}

// The service hands back a plain pointer, so the context registered with it must be a
// ServerRowWriter and must outlive the service's reports.
void ServerRowWriter::onServerUpdate(ServerRecord* record, int progress, bool isNew, void* context)
{
    static_cast<ServerRowWriter*>(context)->onServerUpdate(record, progress, isNew);
}

void ServerRowWriter::onServerUpdate(ServerRecord* record, int progress, bool isNew)
{
    if (record == nullptr || m_browser == nullptr)
        return;
    ServerBrowser& browser = *m_browser;
    if (isNew && browser.internetMode && record->getServiceId() != "lan") {
        ServerRow row;
        row.hostName = info(*record, "hostname", 127);
        row.address = peerText(record->getAddress(), 15);
        row.port = info(*record, "hostport", 7);
        row.ping = record->getIntValue(ServerRecord::TInfo, "ping");
        const bool addingFavourite = browser.addPending && browser.pendingIntoFavourites;
        // The favourites view takes only favourites, except for a server being added to them right
        // now, which is not one yet.
        if (browser.favouritesShown && !addingFavourite && !browser.isFavorite(row.address, row.port))
            return;
        fillServerRow(row, *record);
        row.serviceId = record->getServiceId();
        // A server reported as new twice replaces its earlier entry. The reference matters:
        // addServerRow stores the row index in the map's copy, where updateServerInfo looks for
        // it.
        ServerRow& kept = browser.currentServerMap()[{row.address, portNumber(row.port)}] = row;
        if (addingFavourite && browser.saveFavorites)
            browser.saveFavorites();
        addServerRow(false, kept, false, 0);
        // Counts the server even when the filters kept its row out of the list.
        browser.info.addCounts(1, leadingNumber(row.playerCount));
        // Progress has two forms. Above 999999 it carries the total itself, offset by
        // c_deliveredProgress. Otherwise it is a percentage: 50 servers counted at progress 25
        // give 50 / 0.25 = 200 expected.
        if (progress > 999999)
            browser.info.expectedServers = progress - JoinMatchmaking::c_deliveredProgress;
        else if (progress > 0) // a progress of 0 tells nothing of the total
            browser.info.expectedServers = int(browser.info.serverCount / (progress * 0.01));
        return;
    }
    // Read before updateServerInfo, which recounts; only the answer that finds the count at zero
    // triggers showSelectedServer.
    const bool noneCounted = browser.info.serverCount == 0;
    updateServerInfo(*record);
    if (noneCounted && browser.showSelectedServer)
        browser.showSelectedServer();
    // Counts again now that addServerRow may have appended or changed a row.
    browser.info.recount(browser.currentList());
}

} // namespace tovi::matchmaking
