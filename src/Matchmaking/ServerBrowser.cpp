#include "Matchmaking/ServerBrowser.h"

#include "Engine/Core/DebugMessage.h"

namespace tovi::matchmaking {

namespace {
constexpr const char* c_browserSource = "Matchmaking\\ServerBrowser";
constexpr float c_updateTimerCap = 20.0f;
} // namespace

int portNumber(const std::string& text)
{
    if (text.empty() || text.size() > 5)
        return 0;
    for (char c : text)
        if (c < '0' || c > '9')
            return 0;
    const int port = std::stoi(text);
    return port >= 1 && port <= 65535 ? port : 0;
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
    serverCount = totalServers = list.getRowCount();
    playerCount = players;
}

void ServerInfoState::showServer(const std::string& address, const std::string& port, const RowList& list,
                                 const std::string& msUnit)
{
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
    if (updateTimer < c_updateTimerCap)
        updateTimer += dt;
    if (!panelShownOnLan) {
        autoRefreshTimer = 0.0f;
        return false;
    }
    autoRefreshTimer += dt;
    if (autoRefreshTimer <= c_refreshInterval)
        return false;
    autoRefreshTimer = 0.0f;
    return true;
}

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
    favourites[key] = kept->second;
    if (saveFavorites)
        saveFavorites();
    return true;
}

void ageLanRows(ServerBrowser& browser)
{
    RowList& list = browser.lanList;
    ServerInfoState& info = browser.info;
    for (int row = 0; row < list.getRowCount();) {
        const std::string state = list.getString(SCState, row);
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
