/*
 * Runs the server browser behind the join pages, for LAN and internet. ServerInfo holds the shared
 * browser state and the list boxes bound to its row lists; LanMenu and InternetMenu both work on
 * it through m_info. In a page's update() the boxes' selections are taken into the row lists
 * first, timers and deliveries run next, and show() then copies changed lists, counts and texts to
 * the menu. The matchmaking object is made when first asked for and may be null. LAN joins go on
 * to the load menu or a restart, while internet joins end in an error text.
 */
#include "TWMenu/JoinMenus.h"

#include <new>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Locale.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Io/FileUtil.h"
#include "Matchmaking/Matchmaking.h"
#include "TWMenu/LoadMenu.h"
// Options, profiles and controls.
#include "TWGame/Profiles.h"
#include "TWMenu/OptionsHost.h"
#include "TWMenu/MenuHost.h"
#include "TWMenu/MenuApplication.h"
#include "TWMenu/MenuSounds.h"
#include "TwLumo/ListBox.h"

namespace tovi::tw {

using namespace kov2;
using namespace matchmaking;

namespace {
namespace joinMenusLocal {

constexpr const char* c_joinSource = "TWMenu\\JoinMenus";
constexpr int c_serverColumns[] = {16, 20, 32, 45, 57, 69, 223, 283, 323, 419, 540};
constexpr int c_hiddenServerColumns = 4;
constexpr int c_columnCount = 16;

bool sameModName(const std::string& a, const std::string& b) { return compareNoCase(a, b) == 0; }

} // namespace joinMenusLocal
} // namespace

using namespace joinMenusLocal;

namespace {
namespace joinMenusLocal {

// A scroll action of one of the panel's lists (one row; always handled).
class ScrollFunction : public lumo::Function {
public:
    // Keeps the BoundList and not its box, so the box is looked up at the call and may be bound
    // later. The list must outlive the registered function.
    ScrollFunction(const BoundList* list, bool up, const std::string& name)
        : lumo::Function(name.c_str()), m_list(list), m_up(up)
    {
    }
    bool call(lumo::System*) override { return scrollListBox(m_list->box(), m_up); }

private:
    const BoundList* m_list;
    bool m_up;
};

} // namespace joinMenusLocal
} // namespace

bool scrollListBox(lumo::TwListBoxData* box, bool up)
{
    if (box != nullptr)
        up ? box->scrollUp() : box->scrollDown();
    return true;
}

// Returns null when the allocation fails, after reporting it. Callers bind the result unchecked,
// since BoundList and scrollListBox() pass over a null box. Hidden columns are added behind the
// shown ones.
lumo::TwListBoxData* registerListBox(lumo::System* system, const char* name, const char* path,
                                     std::initializer_list<int> columns, int hidden)
{
    auto* list = new (std::nothrow) lumo::TwListBoxData(name);
    if (list == nullptr) {
        reportRegisterFailure(name, path);
        return nullptr;
    }
    for (int x : columns)
        list->addColumn(x);
    for (int i = 0; i < hidden; ++i)
        list->addHiddenColumn();
    system->registerObject(list, path);
    return list;
}

lumo::TwListBoxData* registerServerListBox(lumo::System* system, const char* name, const char* path)
{
    // The positions sit in an array, which can't be passed as an initializer_list, so the list is
    // registered without columns and gets its eleven shown and four hidden ones afterwards.
    auto* list = registerListBox(system, name, path, {}, 0);
    if (list == nullptr)
        return nullptr;
    for (int x : c_serverColumns)
        list->addColumn(x);
    for (int i = 0; i < c_hiddenServerColumns; ++i)
        list->addHiddenColumn();
    return list;
}

// Copies the box's selected row into the row list, the direction opposite to show(). It has to run
// before show() in a frame, because show() may write the row list's selection back over the box's.
void BoundList::takeSelection()
{
    if (m_rows == nullptr || m_box == nullptr || m_box->getSelectedRow() == m_rows->getSelectedRow())
        return;
    // Whether the box was up to date is asked before the selection is set, since setting it may
    // raise the revision. If it was, m_shown follows: with both at 7 and the revision going to 8,
    // m_shown becomes 8 and show() doesn't refill the box. If the rows had changed already,
    // m_shown stays behind and the refill still happens.
    const bool current = m_shown == m_rows->revision();
    m_rows->setSelectedRow(m_box->getSelectedRow());
    if (current)
        m_shown = m_rows->revision();
}

void BoundList::show(lumo::System* system)
{
    if (m_rows == nullptr || m_box == nullptr || m_shown == m_rows->revision())
        return;
    m_shown = m_rows->revision();
    m_box->clear();
    const int columns = m_box->getColumnCount();
    for (int row = 0; row < m_rows->getRowCount(); ++row) {
        // Every column gets a cell, so that the rows stay aligned.
        for (int column = 0; column < columns; ++column) {
            const RowCell* cell = m_rows->cellAt(column, row);
            if (cell == nullptr) {
                m_box->addString(column, "", 1, 1, 1, 1);
            } else if (cell->isPicture) {
                lumo::MenuTexture* picture = system != nullptr ? system->getPicture(cell->picture.c_str()) : nullptr;
                m_box->addPicture(column, picture, cell->width, cell->height, cell->x, cell->y);
            } else {
                const RowColour& c = cell->colour;
                m_box->addString(column, cell->text, c[0], c[1], c[2], c[3]);
            }
        }
    }
    m_box->setSelectedRowQuiet(m_rows->getSelectedRow());
    if (m_rows->getTopRow() != m_box->getTopRow())
        m_box->setTopRow(m_rows->getTopRow());
}

// ServerInfo

bool ServerInfo::registerData()
{
    // Counts and the panel flag are registered by address, so show() publishes them by plain
    // assignment and this object must stay in place while the System uses them.
    registerIntData(m_system, &m_serverCount, "NumServers", "Join");
    registerIntData(m_system, &m_totalServers, "TotServers", "Join");
    registerIntData(m_system, &m_playerCount, "NumPlayers", "Join");
    registerBoolData(m_system, &m_panelShown, "ShowServerInfo", "Join");
    // With auto, a braced list becomes a std::initializer_list of int, so one set of positions
    // serves both the internet and the LAN box.
    const auto players = {132, 172, 215, 257, 290, 350};
    const auto rules = {110, 112, 220};
    m_players.bind(&browser.playerList, registerListBox(m_system, "PlayerInfoList", "ServerInfo", players, 1));
    m_rules.bind(&browser.rulesList, registerListBox(m_system, "RulesList", "ServerInfo", rules, 0));
    m_lanPlayers.bind(&browser.lanPlayerList, registerListBox(m_system, "LanPlayerInfoList", "ServerInfo", players, 1));
    m_lanRules.bind(&browser.lanRulesList, registerListBox(m_system, "LanRulesList", "ServerInfo", rules, 0));
    m_address = registerStringData(m_system, "", "ServerIpPort", "ServerInfo");
    m_name = registerStringData(m_system, "", "ServerInfoName", "ServerInfo");
    m_ping = registerWideStringData(m_system, u"", "ServerPing", "ServerInfo");
    return true;
}

bool ServerInfo::registerActions()
{
    registerAction(m_system, this, &ServerInfo::showServerInfo, "ShowServerInfo", "ServerInfo");
    registerAction(m_system, this, &ServerInfo::hideServerInfo, "HideServerInfo", "ServerInfo");
    const std::pair<const char*, BoundList*> lists[] = {
        {"PlayerInfoList", &m_players},
        {"RulesList", &m_rules},
        {"LanPlayerInfoList", &m_lanPlayers},
        {"LanRulesList", &m_lanRules},
    };
    // The actions are named from the list, such as ScrollUpRulesList and ScrollDownRulesList, and
    // point at the members, not at this local table.
    for (const auto& [name, list] : lists) {
        m_system->registerObject(new ScrollFunction(list, true, "ScrollUp" + std::string(name)), "ServerInfo");
        m_system->registerObject(new ScrollFunction(list, false, "ScrollDown" + std::string(name)), "ServerInfo");
    }
    return true;
}

JoinMatchmaking* ServerInfo::joinObject()
{
    // Kept after the first success. While there is no menu or the application answers null, the
    // next call tries again, so callers have to test the result.
    if (m_join == nullptr && m_menu != nullptr)
        m_join = m_menu->application().initJoinServices(&browser);
    return m_join;
}

void ServerInfo::takeSelections()
{
    m_lanList.takeSelection();
    m_internetList.takeSelection();
}

void ServerInfo::show()
{
    for (BoundList* list : {&m_lanList, &m_internetList, &m_players, &m_rules, &m_lanPlayers, &m_lanRules})
        list->show(m_system);
    const ServerInfoState& state = browser.info;
    m_serverCount = state.serverCount;
    m_totalServers = state.totalServers;
    m_playerCount = state.playerCount;
    if (m_system == nullptr)
        return;
    // The texts come from peers: written only when they changed.
    if (getDataText(m_system, m_address) != state.addressText)
        setDataText(m_system, m_address, state.addressText);
    if (getDataText(m_system, m_name) != state.nameText)
        setDataText(m_system, m_name, state.nameText);
    setWideDataText(m_system, m_ping, widenString(state.pingText));
}

// Fills the panel from the current list for the address and port in browser.info, which
// querySelected() sets. That is why the callers run querySelected() first.
void ServerInfo::showServer()
{
    takeSelections();
    RowList& list = browser.currentList();
    const std::string msUnit = Locale::instance().getString("MULTIPLAYER_MS");
    browser.info.showServer(browser.info.shownAddress, browser.info.shownPort, list, msUnit);
}

void ServerInfo::querySelected(bool internet)
{
    takeSelections();
    RowList& list = internet ? browser.internetList : browser.lanList;
    const std::string address = list.getSelectedString(SCAddress);
    const std::string port = list.getSelectedString(SCPort);
    if (address.empty() || port.empty())
        return;
    // A server already shown isn't asked again, or repeated calls for the same row would empty its
    // players and rules and send a new query each time.
    if (address == browser.info.shownAddress && port == browser.info.shownPort)
        return;
    browser.info.shownAddress = address;
    browser.info.shownPort = port;
    (internet ? browser.playerList : browser.lanPlayerList).clear();
    (internet ? browser.rulesList : browser.lanRulesList).clear();
    // The address is stored and the old lists are cleared by now, so without a matchmaking object
    // the panel still leaves the previous server, but no query goes out.
    JoinMatchmaking* join = joinObject();
    if (join == nullptr)
        return;
    if (internet)
        list.setText(SCPing, list.getSelectedRow(), "9999", c_white);
    join->queryServer(internet ? "internet" : "lan", address, join->getServerPort(address, port), 5);
    if (m_menu != nullptr)
        m_menu->sounds().playMenuSound(8);
}

bool ServerInfo::showServerInfo()
{
    // Selection first, since the scrolling below depends on it. With row 10 selected and row 0 on
    // top, the top moves to 6, the first value at which 10 is no longer greater than top plus 4.
    takeSelections();
    RowList& list = browser.currentList();
    // The selected row stays visible above the panel.
    while (list.getSelectedRow() > list.getTopRow() + 4)
        list.setTopRow(list.getTopRow() + 1);
    browser.info.panelShown = m_panelShown = true;
    querySelected(browser.internetMode);
    showServer();
    return true;
}

bool ServerInfo::hideServerInfo()
{
    // Pulls each list back so that its last page fills the box once the panel is gone: with 50
    // rows, 20 visible and row 35 on top, the top becomes 30. Without a box, 20 visible rows are
    // assumed.
    for (BoundList* bound : {&m_internetList, &m_lanList}) {
        RowList& list = bound == &m_internetList ? browser.internetList : browser.lanList;
        const int visible = bound->box() != nullptr ? bound->box()->getVisibleRowCount() : 20;
        if (list.getTopRow() >= list.getRowCount() - visible)
            list.setTopRow(list.getRowCount() - visible);
    }
    browser.info.panelShown = m_panelShown = false;
    return true;
}

// LanMenu

bool LanMenu::registerData()
{
    m_info->m_lanList.bind(&m_info->browser.lanList, registerServerListBox(m_system, "LanServerList", "Join/Lan"));
    registerIntData(m_system, &joinConfirm, "ShowLanJoinDisconnectConfirm", "Join/Lan");
    return true;
}

bool LanMenu::registerActions()
{
    const char* path = "Join/Lan";
    registerAction(m_system, this, &LanMenu::startLanJoin, "StartLanJoin", path);
    registerAction(m_system, this, &LanMenu::updateLanServers, "UpdateLanServers", path);
    registerAction(m_system, this, &LanMenu::joinLanGame, "JoinLanGame", path);
    registerAction(m_system, this, &LanMenu::selectLanServer, "SelectLanServer", path);
    registerAction(m_system, this, &LanMenu::clearLanServers, "ClearLanServers", path);
    registerAction(m_system, this, &LanMenu::postHideLanServers, "PostHideLanServers", path);
    registerAction(m_system, this, &LanMenu::scrollUp, "ScrollUpLanServerList", path);
    registerAction(m_system, this, &LanMenu::scrollDown, "ScrollDownLanServerList", path);
    return true;
}

bool LanMenu::scrollUp() { return scrollListBox(m_info->m_lanList.box(), true); }
bool LanMenu::scrollDown() { return scrollListBox(m_info->m_lanList.box(), false); }

void LanMenu::update(float dt)
{
    // The player's click has to reach the row list before the timed selection and show(), which
    // both read the selection from there.
    m_info->takeSelections();
    ServerBrowser& browser = m_info->browser;
    const bool onLan = m_info->currentJoinScreen == ServerInfo::JSLan;
    if (browser.lanClock.update(dt, browser.info.panelShown && onLan))
        selectLanServer();
    m_info->show();
}

bool LanMenu::startLanJoin()
{
    m_info->joinObject();
    // Mode and screen are set before the calls below: updateLanServers() does nothing on another
    // screen, and the mode tells the browser which list is current.
    m_info->browser.internetMode = false;
    m_info->currentJoinScreen = ServerInfo::JSLan;
    // The first search goes out at once.
    m_info->browser.lanClock.updateTimer = LanBrowserClock::c_searchInterval + 1.0f;
    updateLanServers();
    selectLanServer();
    DebugMessage(DTDebug, c_joinSource, __LINE__) << "startLanJoin";
    return true;
}

bool LanMenu::updateLanServers()
{
    ServerBrowser& browser = m_info->browser;
    // The screen is tested first, so on another page takeSearch() isn't called and the clock's
    // pending search isn't used up.
    if (m_info->currentJoinScreen != ServerInfo::JSLan || !browser.lanClock.takeSearch())
        return true;
    DebugMessage(DTDebug, c_joinSource, __LINE__) << "updateLanServers";
    ageLanRows(browser);
    if (JoinMatchmaking* join = m_info->joinObject())
        join->updateServerList("lan");
    return true;
}

bool LanMenu::selectLanServer()
{
    m_info->querySelected(false);
    m_info->showServer();
    return true;
}

bool LanMenu::clearLanServers()
{
    ServerBrowser& browser = m_info->browser;
    browser.lanList.clear();
    browser.lanPlayerList.clear();
    browser.lanRulesList.clear();
    browser.info.resetCounts();
    browser.lanList.setTopRow(0);
    browser.lanList.setSelectedRow(0);
    browser.info.clearShownServer();
    return true;
}

bool LanMenu::postHideLanServers()
{
    if (JoinMatchmaking* join = m_info->joinObject())
        join->halt("lan");
    return true;
}

bool LanMenu::joinLanGame()
{
    // While the box is open (1) the action declines. With a game running and 0 it opens the box
    // and joins nothing; a value other than 0 and 1 passes both tests and joins.
    if (joinConfirm == 1)
        return false;
    if ((m_menu != nullptr && m_menu->gameRunning()) && joinConfirm == 0) {
        joinConfirm = 1;
        return true;
    }
    joinConfirm = 0;
    m_info->takeSelections();
    const RowList& list = m_info->browser.lanList;
    const std::string address = list.getSelectedString(SCAddress);
    const std::string port = list.getSelectedString(SCPort);
    if (address.empty() || m_menu == nullptr)
        return true;
    saveGeneralSettings(m_menu); // options: the player's name outlives a restart
    IMenuApplication& app = m_menu->application();
    const std::string mod = list.getSelectedString(SCMod);
    // Joining inside this process needs that no game exists and that the mod matches; a server
    // that names no mod counts as matching. The password attempts start again from 0 for the new
    // server.
    if (!app.hasGame() && (mod.empty() || sameModName(mod, app.getCurrentModName()))) {
        if (m_menu->loadMenu() != nullptr)
            m_menu->loadMenu()->messages.passwordAttempts = 0;
        continueLanJoin(address + ":" + port);
        return true;
    }
    // Another mod, or a game that must end first: the program starts again.
    m_menu->setStartingGame(SGJoined);
    app.restart("+joinServer " + address + ":" + port + " +isInternet 0", mod);
    return true;
}

// Takes address and port as one text, shows the load screen and leaves the join itself to the
// application. The settings written by joinLanGame() are read back before the request.
void LanMenu::continueLanJoin(const std::string& address)
{
    MenuHost* menu = m_menu;
    if (menu == nullptr)
        return;
    menu->setRequestedMenuState(MSLoadMenu);
    menu->requestScreen(MSLoadMenu);
    m_info->browser.internetMode = false;
    menu->setStartingGame(SGJoined);
    loadGeneralSettings(m_menu); // the join takes the profile's player name
    DebugMessage(DTDebug, c_joinSource, __LINE__) << "Joining LAN game!";
    LoadMenu* load = m_menu->loadMenu();
    std::string password;
    if (load != nullptr) {
        load->startLoading();
        load->setEscapeHint(Locale::instance().getWString("LOADING_PRESS_ESCAPE_TO_CANCEL"));
        load->setLevelName(Locale::instance().getWString("BRIEFING_CONNECT") + u" " + widenString(address));
        load->setShowDefaultPicture(true);
        password = load->getPassword();
    }
    // The application joins in its next frame, outside the menus' update.
    menu->application().requestJoin(address, password);
}

// InternetMenu

bool InternetMenu::registerData()
{
    m_info->m_internetList.bind(&m_info->browser.internetList,
                                registerServerListBox(m_system, "InternetServerList", "Join/Internet"));
    // The three confirmations are numbers rather than flags; above 0 counts as open in isBusy(),
    // which blocks the Enter action.
    registerIntData(m_system, &joinConfirm, "ShowInternetJoinDisconnectConfirm", "Join/Internet");
    registerIntData(m_system, &addJoinConfirm, "ShowInternetJoinAddDisconnectConfirm", "Join/Internet");
    registerIntData(m_system, &rentConfirm, "ShowRentServerExitConfirm", "Join/Internet");
    registerBoolData(m_system, &showLegend, "ShowLegend", "Join/Internet");
    registerBoolData(m_system, &updating, "Updating", "Join/Internet");
    registerBoolData(m_system, &enableAddFavorite, "EnableAddFavorite", "Join/Internet");
    typedAddress = registerStringData(m_system, "", "IP1", "Join/AddServer");
    registerIntData(m_system, &typedPort, "Port", "Join/AddServer");
    return true;
}

bool InternetMenu::registerActions()
{
    const char* path = "Join/Internet";
    registerAction(m_system, this, &InternetMenu::startInternetJoin, "StartInternetJoin", path);
    registerAction(m_system, this, &InternetMenu::updateInternetServers, "UpdateInternetServers", path);
    registerAction(m_system, this, &InternetMenu::refreshInternetServers, "RefreshInternetServers", path);
    registerAction(m_system, this, &InternetMenu::joinInternetGame, "JoinInternetGame", path);
    registerAction(m_system, this, &InternetMenu::selectInternetServer, "SelectInternetServer", path);
    registerAction(m_system, this, &InternetMenu::postHideInternetServers, "PostHideInternetServers", path);
    registerAction(m_system, this, &InternetMenu::loadInternetServers, "LoadInternetServers", path);
    registerAction(m_system, this, &InternetMenu::scrollUp, "ScrollUpInternetServerList", path);
    registerAction(m_system, this, &InternetMenu::scrollDown, "ScrollDownInternetServerList", path);
    registerAction(m_system, this, &InternetMenu::addFavorite, "AddFavorite", path);
    registerAction(m_system, this, &InternetMenu::remFavorite, "RemFavorite", path);
    registerAction(m_system, this, &InternetMenu::enterAction, "EnterAction", path);
    registerAction(m_system, this, &InternetMenu::rentServer, "RentServer", "Join");
    registerAction(m_system, this, &InternetMenu::addServer, "AddServer", "Join/AddServer");
    registerAction(m_system, this, &InternetMenu::joinAddServer, "JoinAddServer", "Join/AddServer");
    registerAction(m_system, this, &InternetMenu::sortServerAsc, "SortServerAsc", "Headings");
    registerAction(m_system, this, &InternetMenu::sortServerDesc, "SortServerDesc", "Headings");
    registerAction(m_system, this, &InternetMenu::sortPlayersAsc, "SortPlayersAsc", "Headings");
    registerAction(m_system, this, &InternetMenu::sortPlayersDesc, "SortPlayersDesc", "Headings");
    registerAction(m_system, this, &InternetMenu::sortPingAsc, "SortPingAsc", "Headings");
    registerAction(m_system, this, &InternetMenu::sortPingDesc, "SortPingDesc", "Headings");
    registerAction(m_system, this, &InternetMenu::sortGameAsc, "SortGameAsc", "Headings");
    registerAction(m_system, this, &InternetMenu::sortGameDesc, "SortGameDesc", "Headings");
    registerAction(m_system, this, &InternetMenu::sortMapAsc, "SortMapAsc", "Headings");
    registerAction(m_system, this, &InternetMenu::sortMapDesc, "SortMapDesc", "Headings");
    return true;
}

bool InternetMenu::isBusy() const
{
    std::string bigError;
    // A missing, empty or "0" text means that no big error is shown; any other text counts as
    // shown.
    const bool bigErrorShown = m_menu != nullptr &&
                               m_menu->getDataText("InfoErrorMessage/ShowBigErrorText", bigError) &&
                               bigError != "0" && !bigError.empty();
    return joinConfirm > 0 || addJoinConfirm > 0 || rentConfirm > 0 || bigErrorShown;
}

bool InternetMenu::enterAction()
{
    // Enter answers an open confirmation or error box first.
    if (isBusy())
        return false;
    // With the focus in the filter fields Enter applies the filter instead of joining. Both hooks
    // may be unset; without m_filterFocused, Enter joins.
    if (m_filterFocused && m_filterFocused()) {
        DebugMessage(DTDebug, c_joinSource, __LINE__) << "Filter was focus";
        if (m_applyFilter)
            m_applyFilter();
        return true;
    }
    joinInternetGame();
    return true;
}

bool InternetMenu::rentServer()
{
    // The first call opens the confirmation, the second carries it out. The program quits even
    // when no rent address is known; then no page is opened.
    if (rentConfirm == 0) {
        rentConfirm = 1;
        return true;
    }
    rentConfirm = 0;
    if (m_menu == nullptr)
        return true;
    IMenuApplication& app = m_menu->application();
    const std::string address = app.getRentServerAddress();
    if (!address.empty())
        app.openWebPage(address);
    // The program ends here: what the list holds is kept for the next run.
    if (!m_info->browser.allServers.empty() && m_info->joinObject() != nullptr)
        saveServerFile(profilePath(c_serverListFile), m_info->browser.allServers);
    app.quit();
    return true;
}

bool InternetMenu::scrollUp() { return scrollListBox(m_info->m_internetList.box(), true); }
bool InternetMenu::scrollDown() { return scrollListBox(m_info->m_internetList.box(), false); }

// Options, profiles and controls: the current profile's folder once the profiles exist.
std::string InternetMenu::profilePath(const char* file) const
{
    // Without a menu or an options host the file name is put behind profileFolder itself, not in a
    // profile's own folder.
    MenuHost* menu = m_menu;
    IOptionsHost* host = menu != nullptr ? menu->application().optionsHost() : nullptr;
    return host != nullptr ? profileFilePath(host->profiles().getProfileName(), file) : profileFolder + file;
}

void InternetMenu::update(float dt)
{
    m_info->takeSelections();
    ServerBrowser& browser = m_info->browser;
    const bool onInternet = m_info->currentJoinScreen == ServerInfo::JSInternet;
    // The panel's refresh shares the LAN clock's rule: 15 s while it is open.
    if (onInternet && browser.info.panelShown) {
        browser.lanClock.autoRefreshTimer += dt;
        if (browser.lanClock.autoRefreshTimer > LanBrowserClock::c_refreshInterval) {
            browser.lanClock.autoRefreshTimer = 0.0f;
            selectInternetServer();
        }
    }
    if (browser.updateAdd(dt) && m_menu != nullptr)
        m_menu->showErrorText("ADD_SERVER_TIME_OUT");
    JoinMatchmaking* join = m_started ? m_info->joinObject() : nullptr;
    if (updating && join != nullptr && !join->isUpdating("internet"))
        updating = false;
    // A delivery by the matchmaking service goes ahead of the menu's own steps, so the two don't
    // mix their rows in one frame. It goes on while the state is 1; any other nonzero state ends
    // it at the next update.
    if (m_serviceDelivery != 0 && join != nullptr)
        m_serviceDelivery = m_serviceDelivery == 1 ? join->deliverServers() : 0;
    else if (m_delivering)
        deliverStep();
    m_info->show();
}

bool InternetMenu::startInternetJoin()
{
    m_info->joinObject();
    // sortBy() and refresh() do nothing until this is set.
    m_started = true;
    m_info->browser.internetMode = true;
    m_info->currentJoinScreen = ServerInfo::JSInternet;
    if (m_loadFilter)
        m_loadFilter();
    // Comes back to the view that was last shown, favourites or all, and restarts its rows before
    // a server is selected from them.
    showServers(m_info->browser.favouritesShown);
    selectInternetServer();
    DebugMessage(DTDebug, c_joinSource, __LINE__) << "startInternetJoin";
    return true;
}

void InternetMenu::showServers(bool favourites)
{
    ServerBrowser& browser = m_info->browser;
    browser.favouritesShown = favourites;
    // Restarts the list from the browser's own maps: the running search is stopped and the
    // service's list emptied first, so that no old rows come in beside the new ones.
    updating = false;
    if (JoinMatchmaking* join = m_info->joinObject()) {
        join->halt("internet");
        join->clearServers("internet");
    }
    browser.internetList.clear();
    browser.info.resetCounts();
    m_delivering = true;
    m_deliverFavourites = favourites;
    // The empty key makes the first step begin at the start of the map. Favourites are delivered
    // completely in this call; the full list gets one step per update, which spreads a long list
    // over several frames.
    m_nextKey = {};
    if (favourites)
        while (deliverStep()) {
        }
}

bool InternetMenu::deliverStep()
{
    if (!m_delivering)
        return false;
    ServerBrowser& browser = m_info->browser;
    ServerBrowser::ServerMap& servers = m_deliverFavourites ? browser.favourites : browser.allServers;
    JoinMatchmaking* join = m_info->joinObject();
    // Finds its place again by key rather than by a kept iterator, so servers added or erased
    // between steps can't invalidate it; if the key itself is gone, the next one follows.
    auto it = servers.lower_bound(m_nextKey);
    int count = 0, players = 0;
    for (; it != servers.end() && count < c_deliveryStep; ++it, ++count) {
        ServerRow& server = it->second;
        // showServers() emptied the service's list, so each server is entered there again for a
        // later sort or refresh to work on.
        if (join != nullptr)
            join->addCachedServer("internet", server.address, server.queryPort, server.ping, serverKeyText(server));
        if (browser.addInternetRow)
            browser.addInternetRow(server);
        players += leadingNumber(server.playerCount);
    }
    browser.info.addCounts(count, players);
    // Tells the caller whether more is left. With a step of 50, 120 servers take three calls
    // answering true, true and false; 100 servers are done at the second call, without an empty
    // third one.
    if (it == servers.end()) {
        m_delivering = false;
        return false;
    }
    m_nextKey = it->first;
    return true;
}

bool InternetMenu::updateInternetServers()
{
    ServerBrowser& browser = m_info->browser;
    std::string expression;
    // A filter that can't be used is reported before anything is cleared, so the list on the page
    // stays as it was.
    if (!browser.filter.buildExpression(expression) || !browser.filter.validateNumbers()) {
        if (m_menu != nullptr)
            m_menu->showErrorText(ServerFilter::c_invalidFilter);
        return true;
    }
    JoinMatchmaking* join = m_info->joinObject();
    if (join == nullptr)
        return true;
    join->clearServers("internet");
    // A delivery still under way would put rows of the old list among the new results.
    stopDelivery();
    browser.internetList.clear();
    browser.info.resetCounts();
    browser.allServers.clear();
    browser.favouritesShown = false;
    browser.filter.options[ServerFilter::OFavoritesOnly] = false;
    if (expression.empty())
        join->updateServerList("internet");
    else
        join->updateFiltered("internet", "(" + expression + ")", 1);
    updating = true;
    return true;
}

bool InternetMenu::refreshInternetServers()
{
    JoinMatchmaking* join = m_info->joinObject();
    if (join == nullptr)
        return true;
    // Stops a running search before the rows are queried one by one, and also saves the filter and
    // a server list that isn't empty.
    postHideInternetServers();
    RowList& list = m_info->browser.internetList;
    ServerBrowser::ServerMap& shown = m_info->browser.currentServerMap();
    for (int row = list.getRowCount() - 1; row >= 0; --row) {
        const RowCell* ping = list.cellAt(SCPing, row);
        list.setText(SCPing, row, "9999", ping != nullptr ? ping->colour : c_white);
        // The query port isn't among the cells read here, so it is looked up by address and port;
        // a row no longer in the map is queried with port 0.
        const auto it = shown.find({list.getString(SCAddress, row), portNumber(list.getString(SCPort, row))});
        join->queryServer("internet", list.getString(SCAddress, row), it != shown.end() ? it->second.queryPort : 0, 5);
    }
    return true;
}

void InternetMenu::clearForServiceDelivery()
{
    ServerBrowser& browser = m_info->browser;
    browser.internetList.clear();
    // In the favourites view allServers isn't what the list shows and stays, or the full list
    // would be lost by sorting the favourites.
    if (!browser.favouritesShown)
        browser.allServers.clear();
    browser.info.resetCounts();
}

bool InternetMenu::sortBy(bool ascending, const char* key, int keyType)
{
    if (!m_started)
        return true;
    clearForServiceDelivery();
    // The service sorts and its answer becomes the delivery state; update() then fetches rows for
    // the emptied list in the following frames.
    if (JoinMatchmaking* join = m_info->joinObject())
        m_serviceDelivery = join->sort("internet", ascending, key, keyType);
    return true;
}

bool InternetMenu::refresh()
{
    if (!m_started)
        return true;
    clearForServiceDelivery();
    if (JoinMatchmaking* join = m_info->joinObject())
        m_serviceDelivery = join->refresh("internet");
    return true;
}

bool InternetMenu::selectInternetServer()
{
    m_info->querySelected(true);
    m_info->showServer();
    const RowList& list = m_info->browser.internetList;
    enableAddFavorite = !m_info->browser.isFavorite(list.getSelectedString(SCAddress), list.getSelectedString(SCPort));
    return true;
}

bool InternetMenu::joinInternetGame()
{
    ServerFilter& fields = m_info->browser.filter;
    // A join right after the filter was applied is swallowed once: the mark is cleared, so the
    // next call goes on.
    if (fields.wasJustApplied()) {
        fields.clearJustApplied();
        return true;
    }
    // A second call with the box open (1) goes on from here, unlike joinLanGame(), which declines
    // at 1.
    if ((m_menu != nullptr && m_menu->gameRunning()) && joinConfirm == 0) {
        joinConfirm = 1;
        return true;
    }
    joinConfirm = 0;
    m_info->takeSelections();
    const RowList& list = m_info->browser.internetList;
    const std::string address = list.getSelectedString(SCAddress);
    const std::string port = list.getSelectedString(SCPort);
    if (address.empty() || m_menu == nullptr)
        return true;
    saveGeneralSettings(m_menu); // options: what the page holds is kept
    refuseInternetGame();
    return true;
}

void InternetMenu::refuseInternetGame()
{
    // This program ends an internet game at its start (exit code 1): the
    // menu says so instead of restarting into that.
    DebugMessage(DTWarning, c_joinSource, __LINE__) << "This executable doesn't support internet games.";
    // m_menu must not be null here; both callers test it first.
    m_menu->showErrorText(IMenuApplication::c_internetGamesError);
}

bool InternetMenu::joinAddServer()
{
    const std::string address = getDataText(m_system, typedAddress);
    if ((m_menu != nullptr && m_menu->gameRunning()) && addJoinConfirm == 0) {
        addJoinConfirm = 1;
        return true;
    }
    addJoinConfirm = 0;
    // An address or port that yields 0 ends the action without a message, after an open
    // confirmation was reset.
    if (hostAddress(address) == 0 || portNumber(std::to_string(typedPort)) == 0 || m_menu == nullptr)
        return true;
    DebugMessage(DTDebug, c_joinSource, __LINE__) << "Joining: " << address;
    saveGeneralSettings(m_menu); // options: what the page holds is kept
    refuseInternetGame();
    return true;
}

bool InternetMenu::addServer()
{
    const std::string address = getDataText(m_system, typedAddress);
    const ServerBrowser::AddResult result =
        m_info->browser.addServer(m_info->joinObject(), address, std::to_string(typedPort));
    // The settings are saved unless the add is busy or the server exists already; the server file
    // is written only for the probing result.
    if (result == ServerBrowser::ARExistsLocal && m_menu != nullptr)
        m_menu->showErrorText("ADD_SERVER_ALREADY_EXISTS_LOCAL");
    // The typed address is one of the general options' values.
    if (result != ServerBrowser::ARBusy && result != ServerBrowser::ARExistsLocal)
        saveGeneralSettings(m_menu);
    if (result == ServerBrowser::ARProbing)
        saveServerFile(profilePath(c_serverListFile), m_info->browser.allServers);
    return true;
}

bool InternetMenu::addFavorite()
{
    if (!m_info->browser.addFavorite())
        return false;
    enableAddFavorite = false;
    return true;
}

bool InternetMenu::remFavorite()
{
    ServerBrowser& browser = m_info->browser;
    m_info->takeSelections();
    const RowList& list = browser.internetList;
    // The selection can lie outside the rows, as in an empty list, so it is checked before its
    // cells are read.
    if (list.getSelectedRow() < 0 || list.getSelectedRow() >= list.getRowCount())
        return false;
    const ServerBrowser::ServerKey key{list.getSelectedString(SCAddress), portNumber(list.getSelectedString(SCPort))};
    const auto it = browser.favourites.find(key);
    if (it == browser.favourites.end())
        return false;
    browser.favourites.erase(it);
    // The favourites view lost a row and is rebuilt; in the full view the server stays and only
    // its row is recoloured, if the map still holds it.
    if (browser.favouritesShown) {
        showServers(true);
    } else if (const auto kept = browser.allServers.find(key); kept != browser.allServers.end() && browser.recolourRow) {
        browser.recolourRow(kept->second);
    }
    // Written even when the last favourite went, or the file would bring it back at the next load.
    saveServerFile(profilePath(c_favouritesFile), browser.favourites);
    enableAddFavorite = true;
    return true;
}

bool InternetMenu::postHideInternetServers()
{
    if (JoinMatchmaking* join = m_info->joinObject())
        join->halt("internet");
    updating = false;
    if (m_saveFilter)
        m_saveFilter();
    // An empty list isn't saved, so leaving the page before any servers are loaded keeps the file
    // as it is.
    if (!m_info->browser.allServers.empty() && m_info->joinObject() != nullptr)
        saveServerFile(profilePath(c_serverListFile), m_info->browser.allServers);
    return true;
}

// Options, profiles and controls.
bool InternetMenu::reloadServers()
{
    // loadInternetServers() reads the favourites file only into an empty map, so without this the
    // favourites held from before would stay.
    m_info->browser.favourites.clear();
    loadInternetServers();
    return startInternetJoin();
}

bool InternetMenu::loadInternetServers()
{
    ServerBrowser& browser = m_info->browser;
    browser.allServers.clear();
    if (browser.favourites.empty()) {
        loadServerFile(profilePath(c_favouritesFile), browser.favourites);
        browser.internetList.clear();
    }
    if (m_loadFilter)
        m_loadFilter();
    JoinMatchmaking* join = m_info->joinObject();
    // Has to be asked before halt() below, which stops that search.
    const bool wasUpdating = join != nullptr && join->isUpdating("internet");
    if (join != nullptr) {
        join->halt("internet");
        join->clearServers("internet");
    }
    loadServerFile(profilePath(c_serverListFile), browser.allServers);
    if (wasUpdating)
        showServers(false);
    else
        updateInternetServers();
    return true;
}

bool InternetMenu::loadServerFile(const std::string& path, ServerBrowser::ServerMap& servers)
{
    File file;
    if (!file.open(path, 2, 0))
        return false;
    std::vector<uint8_t> bytes(file.getSize());
    if (!bytes.empty() && file.read(bytes.data(), uint32_t(bytes.size())) != bytes.size())
        return false;
    // Rows are parsed into a local vector first, so a file that can't be understood leaves the map
    // untouched.
    std::vector<ServerRow> rows;
    if (!readServerListFile(bytes, rows)) {
        DebugMessage(DTWarning, c_joinSource, __LINE__) << "Server list file ignored (size " << bytes.size() << ")";
        return false;
    }
    for (ServerRow& row : rows) {
        // A saved list id isn't taken over; loaded rows start at -1. Entries go in by address and
        // port, so a later row replaces an earlier one with the same key, and entries already in
        // the map stay unless replaced.
        row.listId = -1;
        servers[{row.address, portNumber(row.port)}] = row;
    }
    m_info->browser.info.recount(m_info->browser.currentList());
    return true;
}

bool InternetMenu::saveServerFile(const std::string& path, const ServerBrowser::ServerMap& servers)
{
    std::vector<ServerRow> rows;
    rows.reserve(servers.size());
    for (const auto& entry : servers)
        rows.push_back(entry.second);
    const std::vector<uint8_t> bytes = writeServerListFile(rows);
    File file;
    // Succeeds only if the file opened and every byte was written.
    return file.open(path, 0, 2) && file.write(bytes.data(), uint32_t(bytes.size())) == bytes.size();
}

} // namespace tovi::tw
