/*
 * Lists the application's custom games, shows the text and web address of the selected one, and
 * either restarts the program into it or opens its page and quits. The folder name kept in each
 * row ties the list to the records in m_games. While a game is running, both ways out share one
 * confirmation: m_confirmState goes from 0 to 1 to ask, and 2, which comes from outside these
 * methods, lets the action through. m_webPagePending remembers which of the two was asked for.
 */
#include "TWMenu/CustomGamesMenu.h"

#include <new>

#include "Engine/Core/Locale.h"
#include "Engine/Core/StringUtil.h"
#include "TWMenu/JoinMenus.h"
#include "TWMenu/MenuHost.h"
#include "TWMenu/MenuApplication.h"
#include "TwLumo/ListBox.h"

namespace tovi::tw {

using namespace kov2;

namespace {
namespace customGamesLocal {

// initCustomGame writes the folder to this column and selectedFolder reads it there, so the two
// depend on the same index.
constexpr int c_folderColumn = 4;
constexpr float c_currentColour[4] = {0.6796f, 0.7109f, 0.5195f, 1.0f};
constexpr float c_otherColour[4] = {0.8f, 0.8f, 0.8f, 1.0f};

IMenuApplication* application(MenuHost* menu) { return menu != nullptr ? &menu->application() : nullptr; }

} // namespace customGamesLocal
} // namespace

using namespace customGamesLocal;

bool CustomGamesMenu::registerData()
{
    m_infoData = registerWideStringData(m_system, u"", "CustomGameInfo", c_path);
    m_urlData = registerStringData(m_system, "", "CustomGameUrl", c_path);
    auto* list = new (std::nothrow) lumo::TwListBoxData("CustomGameList");
    // m_list stays null on this path, and initCustomGame and selectedFolder both allow for that.
    if (list == nullptr) {
        reportRegisterFailure("CustomGameList", c_path);
        return false;
    }
    list->addColumn(8);
    list->addColumn(170);
    list->addColumn(210);
    list->addHiddenColumn();
    m_system->registerObject(list, c_path);
    m_list = list;
    return registerIntData(m_system, &m_confirmState, "ShowCustomGameDisconnectConfirm", c_path);
}

bool CustomGamesMenu::registerActions()
{
    registerAction(m_system, this, &CustomGamesMenu::initCustomGame, "InitCustomGame", c_path);
    registerAction(m_system, this, &CustomGamesMenu::selectCustomGame, "SelectCustomGame", c_path);
    registerAction(m_system, this, &CustomGamesMenu::activateCustomGame, "ActivateCustomGame", c_path);
    registerAction(m_system, this, &CustomGamesMenu::visitWebPage, "VisitWebPage", c_path);
    registerAction(m_system, this, &CustomGamesMenu::scrollUpCustomGameList, "ScrollUpCustomGameList", c_path);
    registerAction(m_system, this, &CustomGamesMenu::scrollDownCustomGameList, "ScrollDownCustomGameList", c_path);
    return true;
}

bool CustomGamesMenu::initCustomGame()
{
    IMenuApplication* app = application(m_menu);
    if (m_list == nullptr || app == nullptr)
        return true;
    m_list->clear();
    // Replaces the records that findGame's pointers lead into, so such a pointer must not be kept
    // across this call.
    m_games = app->getCustomGames();
    const std::string current = app->getCurrentModName();
    int currentRow = -1;
    for (size_t row = 0; row < m_games.size(); ++row) {
        const MenuCustomGame& game = m_games[row];
        const float* c = game.folder == current ? c_currentColour : c_otherColour;
        m_list->addPicture(0, m_system->getPicture(game.picture.c_str()), 16, 16, -5, 14);
        std::u16string name = Locale::instance().getWString(game.nameKey);
        underscoresToBlanks(name);
        m_list->addWideString(1, name, c[0], c[1], c[2], c[3]);
        m_list->addString(2, game.version, c[0], c[1], c[2], c[3]);
        m_list->addString(c_folderColumn, game.folder, 1, 1, 1, 1);
        // The first matching folder wins, whatever its case. If none matches, currentRow stays -1
        // and the information and address shown before remain.
        if (currentRow < 0 && equalsNoCase(game.folder, current))
            currentRow = int(row);
    }
    if (currentRow >= 0) {
        showGame(m_games[size_t(currentRow)]);
        m_list->setSelectedRow(currentRow);
        selectCustomGame();
    }
    return true;
}

std::string CustomGamesMenu::selectedFolder() const
{
    return m_list != nullptr ? m_list->getSelectedString(c_folderColumn) : std::string();
}

const MenuCustomGame* CustomGamesMenu::findGame(const std::string& folder) const
{
    for (const MenuCustomGame& game : m_games)
        if (equalsNoCase(game.folder, folder))
            return &game;
    return nullptr;
}

// The information text: the lexicon's, else the key with blanks for underscores.
void CustomGamesMenu::showGame(const MenuCustomGame& game)
{
    // Cleared first, so a game without an information key shows an empty text and not the one of
    // the game before.
    m_info.clear();
    if (!game.infoKey.empty()) {
        m_info = Locale::instance().getWString(game.infoKey);
        // A lookup that hands back its own key found no entry: "MY_MOD_INFO" is then shown as "MY
        // MOD INFO". A real lexicon text keeps its underscores.
        if (m_info == widenString(game.infoKey))
            underscoresToBlanks(m_info);
    }
    // Kept for visitWebPage, which opens the address of the game shown last.
    m_url = game.url;
    setWideDataText(m_system, m_infoData, m_info);
    setDataText(m_system, m_urlData, m_url);
}

bool CustomGamesMenu::selectCustomGame()
{
    if (const MenuCustomGame* game = findGame(selectedFolder()))
        showGame(*game);
    return true;
}

bool CustomGamesMenu::activateCustomGame()
{
    const std::string folder = selectedFolder();
    if ((m_menu != nullptr && m_menu->gameRunning())) {
        if (m_confirmState == 0) {
            // Marks the question as one about the restart, so an earlier web page request does not
            // answer in its place.
            m_webPagePending = false;
            m_confirmState = 1;
            return true;
        }
        if (m_confirmState == 2) {
            // The confirmed call arrives here for both actions. The state is still 2 when
            // visitWebPage takes over; with 0 it would ask the question once more.
            if (m_webPagePending)
                return visitWebPage();
            m_confirmState = 0;
        }
    }
    if (IMenuApplication* app = application(m_menu))
        app->restart("+goToInterface 8", folder);
    return true;
}

bool CustomGamesMenu::visitWebPage()
{
    if ((m_menu != nullptr && m_menu->gameRunning())) {
        // Noted before the question is raised, so that the confirmed call to activateCustomGame
        // knows where to go.
        m_webPagePending = true;
        if (m_confirmState == 0) {
            m_confirmState = 1;
            return true;
        }
        if (m_confirmState == 2)
            m_confirmState = 0;
    }
    IMenuApplication* app = application(m_menu);
    if (app == nullptr)
        return true;
    // A game without an address opens no page, but the program still quits.
    if (!m_url.empty())
        app->openWebPage(m_url);
    // The internet server list is saved first once the internet menu exists.
    app->quit();
    return true;
}

bool CustomGamesMenu::scrollUpCustomGameList() { return scrollListBox(m_list, true); }

bool CustomGamesMenu::scrollDownCustomGameList() { return scrollListBox(m_list, false); }

} // namespace tovi::tw
