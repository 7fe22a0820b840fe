/*
 * The join screens' components: ServerInfo (the details panel both join
 * screens share, path "ServerInfo" and "Join"), LanMenu ("Join/Lan") and
 * InternetMenu ("Join/Internet", "Join/AddServer", "Headings"). The panel
 * owns the ServerBrowser, the plain lists the lobby fills as servers answer;
 * each frame the components show those lists in their registered list boxes
 * (BoundList) and take the player's selection back:
 *
 *     ServerInfo info;
 *     LanMenu lan(&info);
 *     ... attach, registerData, registerActions, then lan.linkLists() ...
 *     lan.startLanJoin();             // the application's lobby gets the browser
 *     ... every frame: lan.update(dt);
 *     lan.joinLanGame();              // the selected row's server, in this process or by restart
 *
 * The join front object and the join itself are the application's
 * (IMenuApplication); without a menu host or a front object the actions
 * send nothing. Main thread only.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

#include "Matchmaking/ServerBrowser.h"
#include "TWMenu/MenuComponent.h"

namespace tovi::lumo {
class TwListBoxData;
}

namespace tovi::tw {


// Shows a RowList in a registered list box: rows are copied when the list
// changed, and the player's pick is taken back before the component reads it.
class BoundList {
public:
    void bind(matchmaking::RowList* rows, lumo::TwListBoxData* box) { m_rows = rows, m_box = box, m_shown = ~0ull; }
    // The box's selected row becomes the list's.
    void takeSelection();
    // Copies the rows when the list changed since the last copy.
    void show(lumo::System* system);
    lumo::TwListBoxData* box() const { return m_box; }

private:
    matchmaking::RowList* m_rows = nullptr;
    lumo::TwListBoxData* m_box = nullptr;
    uint64_t m_shown = ~0ull;
};

// A list box with visible columns at the places and hidden ones after them.
lumo::TwListBoxData* registerListBox(lumo::System* system, const char* name, const char* path,
                                     std::initializer_list<int> columns, int hidden);
// A menu's scroll action on a list box: without one nothing moves; handled
// either way.
bool scrollListBox(lumo::TwListBoxData* box, bool up);
// A server list box: columns 1-11 visible at the server columns' places,
// 12-15 hidden.
lumo::TwListBoxData* registerServerListBox(lumo::System* system, const char* name, const char* path);

class ServerInfo : public MenuComponent {
public:
    // The screen whose update refreshes the panel.
    enum JoinScreen : int { JSNone = 0, JSLan = 1, JSInternet = 2 };

    bool registerData() override;
    bool registerActions() override;
    // Per frame: the panel's data and lists from the browser.
    void show();

    bool showServerInfo();
    bool hideServerInfo();
    // Queries the selected row's server when it is not the one shown.
    void querySelected(bool internet);
    // Sets the panel's texts from the browser's selected row.
    void showServer();

    // The application's front object for the browser (made on first need); null without one.
    matchmaking::JoinMatchmaking* joinObject();

    matchmaking::ServerBrowser browser;
    int currentJoinScreen = JSNone;

private:
    void takeSelections();
    BoundList m_lanList, m_internetList, m_players, m_rules, m_lanPlayers, m_lanRules;
    int m_serverCount = 0, m_totalServers = 0, m_playerCount = 0;
    bool m_panelShown = false;
    lumo::Data* m_address = nullptr;
    lumo::Data* m_name = nullptr;
    lumo::Data* m_ping = nullptr;
    matchmaking::JoinMatchmaking* m_join = nullptr;

    friend class LanMenu;
    friend class InternetMenu;
};

class LanMenu : public MenuComponent {
public:
    explicit LanMenu(ServerInfo* info) : m_info(info) {}
    bool registerData() override;
    bool registerActions() override;
    void update(float dt);

    bool startLanJoin();
    bool updateLanServers();
    bool joinLanGame();
    bool selectLanServer();
    bool clearLanServers();
    bool postHideLanServers();
    bool scrollUp();
    bool scrollDown();
    // Into the loading screen; the application joins "<address>:<port>".
    void continueLanJoin(const std::string& address);

    int joinConfirm = 0;

private:
    ServerInfo* m_info;
    std::function<void()> m_loadFilter, m_saveFilter;
};

class InternetMenu : public MenuComponent {
public:
    // Servers moved into the list a frame.
    static constexpr int c_deliveryStep = 30;
    static constexpr const char* c_serverListFile = "ServerList.dat";
    static constexpr const char* c_favouritesFile = "ServerListFavorites.dat";

    explicit InternetMenu(ServerInfo* info) : m_info(info) {}
    bool registerData() override;
    bool registerActions() override;
    void update(float dt);

    bool startInternetJoin();
    bool updateInternetServers();
    bool refreshInternetServers();
    bool joinInternetGame();
    bool selectInternetServer();
    bool postHideInternetServers();
    bool loadInternetServers();
    bool addFavorite();
    bool remFavorite();
    bool addServer();
    bool joinAddServer();
    bool scrollUp();
    bool scrollDown();
    // Enter on the screen: false while a confirmation or the large error box
    // is open; applies the filter while one of its fields has the focus,
    // else joins the selected server.
    bool enterAction();
    // The server rental page: asks first; confirmed, opens the page and ends the program.
    bool rentServer();
    // A confirmation or the large error box is open.
    bool isBusy() const;

    // The favourites (or all servers) into the list: favourites at once,
    // all servers c_deliveryStep a frame.
    void showServers(bool favourites);
    // One delivery step; false when nothing is left.
    bool deliverStep();
    bool isDelivering() const { return m_delivering; }
    // The list files in the profile folder; false: not read (missing, or a
    // size that is no multiple of the record size).
    bool loadServerFile(const std::string& path, matchmaking::ServerBrowser::ServerMap& servers);
    bool saveServerFile(const std::string& path, const matchmaking::ServerBrowser::ServerMap& servers);
    std::string profilePath(const char* file) const;
    // The sort heading actions: key and key type.
    bool sortBy(bool ascending, const char* key, int keyType);
    // The master's list again (an applied filter's refresh).
    bool refresh();
    // Options, profiles and controls: after a profile switch, the new
    // profile's lists, once the screen has been started.
    bool reloadServers();
    bool isStarted() const { return m_started; }

    bool updating = false;
    bool enableAddFavorite = true;
    int joinConfirm = 0;
    int addJoinConfirm = 0;
    int rentConfirm = 0;
    bool showLegend = false;
    int typedPort = 14567;
    lumo::Data* typedAddress = nullptr;
    // The profile folder the list files live in without the application's profiles.
    std::string profileFolder = "Settings/Profiles/Custom/";
    // The filter fields of the screen (their component's load and save): loaded with
    // the lists, saved when the screen goes; none by default.
    void setFilterHooks(std::function<void()> load, std::function<void()> save)
    {
        m_loadFilter = std::move(load);
        m_saveFilter = std::move(save);
    }
    // Enter in the filter's fields: whether one has the focus, and the filter applied.
    void setFilterEnterHooks(std::function<bool()> focused, std::function<void()> apply)
    {
        m_filterFocused = std::move(focused);
        m_applyFilter = std::move(apply);
    }

private:
    bool sortServerAsc() { return sortBy(true, "hostname", 2); }
    bool sortServerDesc() { return sortBy(false, "hostname", 2); }
    bool sortPlayersAsc() { return sortBy(true, "numplayers", 0); }
    bool sortPlayersDesc() { return sortBy(false, "numplayers", 0); }
    bool sortPingAsc() { return sortBy(true, "ping", 0); }
    bool sortPingDesc() { return sortBy(false, "ping", 0); }
    bool sortGameAsc() { return sortBy(true, "gametype", 3); }
    bool sortGameDesc() { return sortBy(false, "gametype", 3); }
    bool sortMapAsc() { return sortBy(true, "mapname", 3); }
    bool sortMapDesc() { return sortBy(false, "mapname", 3); }
    void stopDelivery() { m_delivering = false; }
    // An internet game: this program refuses them, and the menu says so.
    void refuseInternetGame();
    // The list box emptied for an answer of the master that replaces it.
    void clearForServiceDelivery();

    ServerInfo* m_info;
    std::function<void()> m_loadFilter, m_saveFilter;
    std::function<bool()> m_filterFocused;
    std::function<void()> m_applyFilter;
    bool m_delivering = false;
    bool m_deliverFavourites = false;
    matchmaking::ServerBrowser::ServerKey m_nextKey;
    bool m_started = false;
    int m_serviceDelivery = 0;
};

} // namespace tovi::tw
