/*
 * ServerBrowser: what the two server browsers (internet and LAN) and their
 * shared details panel hold, as plain data the lobby fills and the join
 * screens show: the server lists, the selected server's player and rules
 * lists, the internet lists' kept servers (all servers and favourites, by
 * address and game port), the add-server dialog's awaited server, the
 * filter and the panel's counts. The screens own one, hand it to the lobby
 * and show its lists; the lobby writes rows into it as servers answer:
 *
 *     ServerBrowser browser;
 *     lobby.setBrowser(&browser);
 *     browser.internetMode = false;               // the LAN screen opened
 *     join.updateServerList("lan");                // answers become rows of browser.lanList
 *     if (browser.lanClock.update(dt, true)) ...   // the panel's 15 s refresh
 *     ageLanRows(browser);                          // at each new LAN search
 *
 * List columns of a server row: 0-3 pictures (mod, password, server type,
 * pure), 6 name, 7 players, 8 ping, 9 game type, 10 map, 12 address, 13 game
 * port, 14 state ("Found", "Search", "TimeOut1", "TimeOut2"), 15 mod.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "Matchmaking/ServerFilter.h"
#include "Matchmaking/ServerRows.h"

namespace tovi::matchmaking {

class JoinMatchmaking;

enum ServerColumn : int {
    SCModIcon = 0,
    SCPasswordIcon = 1,
    SCTypeIcon = 2,
    SCPureIcon = 3,
    SCName = 6,
    SCPlayers = 7,
    SCPing = 8,
    SCGameType = 9,
    SCMap = 10,
    SCAddress = 12,
    SCPort = 13,
    SCState = 14,
    SCMod = 15,
};

// The details panel's values.
struct ServerInfoState {
    std::string shownAddress;
    std::string shownPort;
    int serverCount = 0;
    int totalServers = 0;
    int playerCount = 0;
    // What a list update expects in all; kept from the last usable progress.
    int expectedServers = 0;
    bool panelShown = false;
    std::string addressText;
    std::string nameText;
    std::string pingText;

    void clearTexts();
    void resetCounts();
    void clearShownServer();
    // Counts the list's rows and the players before the "/" of column 7.
    void recount(const RowList& list);
    void addCounts(int servers, int players) { serverCount += servers, playerCount += players; }
    // The panel's texts from the selected row of the list; msUnit follows the ping.
    void showServer(const std::string& address, const std::string& port, const RowList& list,
                    const std::string& msUnit);
};

// The LAN browser's timers: a search at most every 5 s, the open panel's
// refresh every 15 s.
struct LanBrowserClock {
    static constexpr float c_searchInterval = 5.0f;
    static constexpr float c_refreshInterval = 15.0f;
    float updateTimer = 0.0f;
    float autoRefreshTimer = 0.0f;

    // True when the open panel should query its server again.
    bool update(float dt, bool panelShownOnLan);
    // True (and the timer restarts) when a new search may start.
    bool takeSearch();
};

struct ServerBrowser {
    using ServerKey = std::pair<std::string, int>;
    using ServerMap = std::map<ServerKey, ServerRow>;
    static constexpr const char* c_found = "Found";

    // The owner's mode: the internet browser sets it, the LAN browser clears it.
    bool internetMode = false;
    RowList internetList;
    RowList lanList;
    RowList playerList;
    RowList rulesList;
    RowList lanPlayerList;
    RowList lanRulesList;
    ServerInfoState info;
    ServerFilter filter;
    LanBrowserClock lanClock;

    ServerMap allServers;
    ServerMap favourites;
    bool favouritesShown = false;
    // The add-server dialog's awaited server.
    bool addPending = false;
    std::string pendingAddress;
    std::string pendingPort;
    bool pendingIntoFavourites = false;

    float addTimer = 0.0f;

    // What adding a typed server did.
    enum AddResult : int {
        ARBusy = 0,        // an add is pending already
        ARSelected = 1,    // the shown list has it: its row is selected
        ARExistsLocal = 2, // the LAN list shows it: "ADD_SERVER_ALREADY_EXISTS_LOCAL"
        ARProbing = 3,     // its query ports are being asked
        ARRefused = 4,     // no server address (or asked too often): nothing is sent
    };
    static constexpr int c_probeFirstPort = 23000;
    static constexpr int c_probePorts = 100;
    static constexpr float c_addTimeout = 6.0f;
    // The add dialog's server: a dotted address of one host (never a
    // broadcast or multicast address) and a port of 1 to 65535. A probe asks
    // the "internet" service at the 100 query ports from 23000, once per add.
    AddResult addServer(JoinMatchmaking* join, const std::string& address, const std::string& portText);
    // True once, when the pending add had no answer for 6 s ("ADD_SERVER_TIME_OUT").
    bool updateAdd(float dt);

    // The screens' hooks; each may be empty.
    std::function<void()> saveFavorites;
    // The browser of the current mode shows its selected server in the panel.
    std::function<void()> showSelectedServer;
    // The lobby shows a kept internet server as a row (after the filters).
    std::function<void(ServerRow&)> addInternetRow;
    // The lobby writes a kept internet server's row again from column 6 on (it became or left a favourite).
    std::function<void(ServerRow&)> recolourRow;

    RowList& currentList() { return internetMode ? internetList : lanList; }
    RowList& currentPlayerList() { return internetMode ? playerList : lanPlayerList; }
    RowList& currentRulesList() { return internetMode ? rulesList : lanRulesList; }
    ServerMap& currentServerMap() { return favouritesShown ? favourites : allServers; }
    bool isFavorite(const std::string& address, const std::string& portText) const;
    // The selected internet row's kept server becomes a favourite, and its
    // row shows it; false when it is one already or no kept server matches.
    bool addFavorite();
};

// A dotted IPv4 address of one host as a number; 0 for anything else,
// including broadcast, multicast and "this network" addresses.
uint32_t hostAddress(const std::string& text);
// A port text as a number: 1 to 65535, digits only; 0 for anything else.
int portNumber(const std::string& text);
// One LAN search later: "Found" becomes "Search", then "TimeOut1",
// "TimeOut2"; a "TimeOut2" row goes. When it was the panel's server, the
// panel forgets it; else the shown server's row is selected again.
void ageLanRows(ServerBrowser& browser);

} // namespace tovi::matchmaking
