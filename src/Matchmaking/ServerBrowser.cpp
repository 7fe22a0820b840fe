/*
 * Checks typed addresses and ports, keeps the details panel's texts and counts, runs the LAN
 * timers and moves servers through adding, favouring and ageing. Kept servers are keyed by address
 * and the number from portNumber, so lookups in allServers and favourites must convert the port
 * text the same way. Adding takes two steps: addServer stores the awaited server and sends the
 * probes, then repeated updateAdd calls time the wait for as long as addPending stays set. Ageing
 * works on the LAN list alone and clears the panel when the server it shows is dropped.
 */
#include "Matchmaking/ServerBrowser.h"

#include "Engine/Core/DebugMessage.h"
#include "Matchmaking/AnswerLimiter.h"
#include "Matchmaking/Matchmaking.h"

namespace tovi::matchmaking {

namespace {
constexpr const char* c_browserSource = "Matchmaking\\ServerBrowser";
constexpr float c_updateTimerCap = 20.0f;
} // namespace

int portNumber(const std::string& text)
{
    // Five characters at most keep std::stoi within int range: the largest text reaching it is
    // "99999", which the range check then turns into 0. Leading zeros pass, so "080" and "80" give
    // the same key.
    if (text.empty() || text.size() > 5)
        return 0;
    for (char c : text)
        if (c < '0' || c > '9')
            return 0;
    const int port = std::stoi(text);
    return port >= 1 && port <= 65535 ? port : 0;
}

uint32_t hostAddress(const std::string& text)
{
    uint32_t address = 0;
    size_t at = 0;
    for (int part = 0; part < 4; ++part) {
        // The last part runs to the end of the text, so surplus parts fail the digit check: in
        // "1.2.3.4.5" it is "4.5".
        const size_t end = part < 3 ? text.find('.', at) : text.size();
        if (end == std::string::npos || end == at || end - at > 3)
            return 0;
        int octet = 0;
        for (size_t i = at; i < end; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return 0;
            octet = octet * 10 + (text[i] - '0');
        }
        if (octet > 255)
            return 0;
        address = address << 8 | uint32_t(octet);
        at = end + 1;
    }
    const uint32_t first = address >> 24;
    // "This network" (0.x.x.x), multicast (224-239) and the reserved range with the broadcast address.
    return first == 0 || first >= 224 ? 0 : address;
}

// ---- ServerInfoState ----

void ServerInfoState::clearTexts()
{
    addressText.clear();
    nameText.clear();
    pingText.clear();
}

void ServerInfoState::resetCounts()
{
    serverCount = totalServers = playerCount = 0;
    clearTexts();
}

// Leaves the panel's texts alone; ageLanRows calls clearTexts as well when the shown server goes.
void ServerInfoState::clearShownServer()
{
    shownAddress.clear();
    shownPort.clear();
}

void ServerInfoState::recount(const RowList& list)
{
    int players = 0;
    for (int row = 0; row < list.getRowCount(); ++row) {
        const std::string text = list.getString(SCPlayers, row);
        // A text without "/" counts no players.
        if (text.find('/') != std::string::npos)
            players += leadingNumber(text);
    }
    // Overwrites whatever addCounts had summed up, so the counts follow the list again.
    serverCount = totalServers = list.getRowCount();
    playerCount = players;
}

void ServerInfoState::showServer(const std::string& address, const std::string& port, const RowList& list,
                                 const std::string& msUnit)
{
    // The name and ping come from the list's selected row, so the address passed in must belong to
    // that row. An empty address still recounts.
    if (address.empty()) {
        clearTexts();
    } else {
        addressText = address + ":" + port;
        nameText = list.getSelectedString(SCName);
        pingText = list.getSelectedString(SCPing) + " " + msUnit;
    }
    recount(list);
}

// ---- LanBrowserClock ----

bool LanBrowserClock::update(float dt, bool panelShownOnLan)
{
    // Runs with the panel closed too, so the wait between searches goes on. It need only pass
    // c_searchInterval, hence the cap.
    if (updateTimer < c_updateTimerCap)
        updateTimer += dt;
    if (!panelShownOnLan) {
        // A reopened panel waits the full interval again.
        autoRefreshTimer = 0.0f;
        return false;
    }
    autoRefreshTimer += dt;
    if (autoRefreshTimer <= c_refreshInterval)
        return false;
    autoRefreshTimer = 0.0f;
    return true;
}

// A true result uses up the wait, so call it only when a search will really start. The timer
// begins at 0, so the first search waits as well.
bool LanBrowserClock::takeSearch()
{
    if (updateTimer <= c_searchInterval)
        return false;
    updateTimer = 0.0f;
    return true;
}

// ---- ServerBrowser ----

bool ServerBrowser::isFavorite(const std::string& address, const std::string& portText) const
{
    return favourites.count({address, portNumber(portText)}) != 0;
}

bool ServerBrowser::addFavorite()
{
    const std::string address = internetList.getSelectedString(SCAddress);
    const std::string port = internetList.getSelectedString(SCPort);
    // True here means there was nothing to add, not that a favourite was made.
    if (address.empty())
        return true;
    const ServerKey key{address, portNumber(port)};
    if (favourites.count(key) != 0)
        return false;
    const auto kept = allServers.find(key);
    if (kept == allServers.end()) {
        kov2::DebugMessage(kov2::DTWarning, c_browserSource, __LINE__) << "Trying to add nonexisting server to favorites";
        return false;
    }
    // Stored before the hooks run, so isFavorite already answers true while the row is being
    // recoloured.
    favourites[key] = kept->second;
    if (saveFavorites)
        saveFavorites();
    if (recolourRow)
        recolourRow(kept->second);
    return true;
}

ServerBrowser::AddResult ServerBrowser::addServer(JoinMatchmaking* join, const std::string& address,
                                                  const std::string& portText)
{
    if (addPending)
        return ARBusy;
    kov2::DebugMessage(kov2::DTDebug, c_browserSource, __LINE__) << "Adding: " << peerText(address, 64);
    if (currentServerMap().count({address, portNumber(portText)}) != 0) {
        // The server can be kept without having a row; the selection then stays as it was and the
        // result is still ARSelected.
        const int row = internetList.findRow(SCAddress, address, SCPort, portText);
        if (row >= 0) {
            internetList.setSelectedRow(row);
            internetList.setTopRow(row);
        }
        return ARSelected;
    }
    // Compares the address alone, so a LAN row with another port also stops the add.
    if (lanList.findRowInColumn(SCAddress, address) >= 0)
        return ARExistsLocal;
    // The limiter comes last in the condition, so it is asked only about a well-formed address and
    // port.
    const uint32_t host = hostAddress(address);
    // One probe sends 100 datagrams: typed addresses get them at the listing's own pace.
    if (host == 0 || portNumber(portText) == 0 || !answerLimiter().allow(host))
        return ARRefused;
    addPending = true;
    addTimer = 0.0f;
    pendingAddress = address;
    pendingPort = portText;
    // Remembers which list was shown at the start, as the user may switch lists before an answer
    // comes.
    pendingIntoFavourites = favouritesShown;
    if (join != nullptr)
        for (int port = c_probeFirstPort; port < c_probeFirstPort + c_probePorts; ++port)
            join->queryServer("internet", address, port, 5);
    return ARProbing;
}

bool ServerBrowser::updateAdd(float dt)
{
    if (!addPending) {
        addTimer = 0.0f;
        return false;
    }
    // Tested before dt is added, so the timeout shows one call late: with dt 1.0 the seventh call
    // brings the timer to 7 and the eighth returns true.
    if (addTimer > c_addTimeout) {
        addPending = false;
        addTimer = 0.0f;
        return true;
    }
    addTimer += dt;
    return false;
}

void ageLanRows(ServerBrowser& browser)
{
    RowList& list = browser.lanList;
    ServerInfoState& info = browser.info;
    for (int row = 0; row < list.getRowCount();) {
        const std::string state = list.getString(SCState, row);
        // A row that stays silent after "Found" is removed on the fourth pass. Rows with a state
        // outside this chain are left as they are.
        const char* next = state == "Found" ? "Search" : state == "Search" ? "TimeOut1" : state == "TimeOut1" ? "TimeOut2" : nullptr;
        if (next != nullptr) {
            list.setText(SCState, row, next, c_white);
            ++row;
            continue;
        }
        if (state != "TimeOut2") {
            ++row;
            continue;
        }
        // Must be read before removeRow, after which this index stands for another row.
        const bool shown = list.getString(SCAddress, row) == info.shownAddress &&
                           list.getString(SCPort, row) == info.shownPort;
        list.removeRow(row); // the row moving up is aged in this same pass
        if (shown) {
            browser.lanPlayerList.clear();
            browser.lanRulesList.clear();
            info.clearShownServer();
            info.clearTexts();
        } else if (!info.shownAddress.empty()) {
            const int shownRow = list.findRow(SCAddress, info.shownAddress, SCPort, info.shownPort);
            if (shownRow >= 0) {
                list.setSelectedRow(shownRow);
                list.setTopRow(shownRow);
            }
        }
    }
}

} // namespace tovi::matchmaking
