/*
 * Fills the host screen's lists from the level manager, lets rows travel between the available
 * levels and the rotation, and turns the edited fields into a HostGameRequest for the application.
 * initCreateGame runs selectGameType and then loadHostSettings; from then on the list actions
 * change the rotation until hostGame checks and sends it. The level rows carry the untranslated
 * display name as key, which leads back to the level manager's record for pictures and for the
 * rotation. At most one of the two level lists is meant to have a valid selection, and the picture
 * follows that one.
 */
#include "TWMenu/CreateGameMenu.h"

#include <new>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Locale.h"
#include "Engine/Core/StringUtil.h"
#include "TWMenu/JoinMenus.h"
#include "TWMenu/LevelManager.h"
#include "TWMenu/OptionsPages.h"
#include "TWMenu/MenuHost.h"
#include "TWMenu/MenuApplication.h"
#include "TWMenu/MenuSounds.h"
#include "TwLumo/ListBox.h"
#include "TwLumo/TwEdit.h"

namespace tovi::tw {

using namespace kov2;

namespace {
namespace createGameLocal {

constexpr const char* c_createSource = "TWMenu\\CreateGame";

constexpr const char* c_path = "Host/Create";
// Level rows: 0 icon, 1 shown name, 3 the display name as key.
constexpr int c_levelKey = 3;
// Game type rows: 0 shown name, 1 empty, 2 the level manager's own name for the type, which
// selectGameType compares with each level's types.
constexpr int c_gameTypeKey = 2;

// Without a menu host the call is silent, so the actions can play sounds without a check of their
// own.
void playSound(MenuHost* menu, int n)
{
    if (menu != nullptr)
        menu->sounds().playMenuSound(n);
}

std::u16string shownName(const std::string& key)
{
    std::u16string text = Locale::instance().getWString(key);
    underscoresToBlanks(text);
    return text;
}

// Every column gets a cell, the unused ones an empty text, so that the columns stay equally long
// and one row index fits them all. The display name goes in twice: translated for the player and
// raw as the key that findLevel is asked for later.
void addLevelRow(lumo::TwListBoxData& list, const MenuLevelRecord& level)
{
    list.addString(0, "", 1, 1, 1, 1);
    list.addWideString(1, Locale::instance().getWString(level.displayName), 1, 1, 1, 1);
    list.addString(2, "", 1, 1, 1, 1);
    list.addString(c_levelKey, level.displayName, 1, 1, 1, 1);
}

// The row's cells go to row "to" of the list without it (the end when to is
// the row count). Pictures stay with their rows in the lists' own column 0.
void moveLevelRow(lumo::TwListBoxData& list, int from, int to)
{
    // Both texts are copied out first, because after removeRow the index belongs to the next row.
    const std::u16string name = list.getWideString(1, from);
    const std::string key = list.getString(c_levelKey, from);
    list.removeRow(from);
    // The count is already one smaller here. With three rows, moving row 1 down gives to = 2, two
    // rows remain, and the row is appended; moving row 2 up gives to = 1, which is inserted before
    // the row now at 1.
    if (to >= list.getRowCount()) {
        DebugMessage(DTDebug, c_createSource, __LINE__) << "AddCellData!";
        list.addString(0, "", 1, 1, 1, 1);
        list.addWideString(1, name, 1, 1, 1, 1);
        list.addString(2, "", 1, 1, 1, 1);
        list.addString(c_levelKey, key, 1, 1, 1, 1);
    } else {
        list.insertString(0, to, "", 1, 1, 1, 1);
        list.insertWideString(1, to, name, 1, 1, 1, 1);
        list.insertString(2, to, "", 1, 1, 1, 1);
        list.insertString(c_levelKey, to, key, 1, 1, 1, 1);
    }
    // The selection goes along with the moved row, so repeated presses keep moving the same level.
    list.setSelectedRowQuiet(to);
}

} // namespace createGameLocal
} // namespace

using namespace createGameLocal;

bool CreateGameMenu::registerData()
{
    lumo::System* s = m_system;
    m_levelPicture = registerStringData(s, "", "LevelPicture", c_path);
    m_serverName = registerStringData(s, "", "ServerName", c_path);
    // The numbers are registered by the address of their members, so the screen's data and these
    // fields are the same values, and this component must stay in place while they are registered.
    const std::pair<int*, const char*> ints[] = {
        {&scoreLimit, "ScoreLimit"},         {&rotationTime, "RotationTime"},
        {&numberOfRounds, "NrOfRounds"},     {&spawnTime, "SpawnTime"},
        {&gameTime, "GameTime"},             {&maxPlayers, "MaxPlayers"},
        {&friendlyFire, "FriendlyFire"},     {&tickets, "Tickets"},
        {&attackerTicketsModifier, "AttackerTicketsModifier"},
        {&gameStartDelay, "GameStartDelay"}, {&alliedTeamRatio, "AlliedTeamRatio"},
        {&axisTeamRatio, "AxisTeamRatio"},   {&gameType, "GameType"},
    };
    for (const auto& [member, name] : ints)
        registerIntData(s, member, name, c_path);
    registerBoolData(s, &dedicated, "Dedicated", c_path);
    m_password = registerStringData(s, "", "Password", c_path);
    // The box's field draws stars: it may stand for the saved password.
    auto* passwordEdit = new (std::nothrow) lumo::TwEditData("PasswordEditData");
    // If the allocation fails, only this edit object is left out; the remaining data are
    // registered all the same.
    if (passwordEdit != nullptr) {
        passwordEdit->setHideText(true);
        s->registerObject(passwordEdit, c_path);
    }
    registerBoolData(s, &passwordKept, "PasswordKept", c_path);
    registerIntData(s, &coopAiSkill, "CoopAiSkill", "Host/Create/Coop");
    registerIntData(s, &coopCpu, "CoopCpu", "Host/Create/Coop");
    registerIntData(s, &lanHostConfirm, "ShowLanHostDisconnectConfirm", "Host/Lan");
    registerIntData(s, &internetHostConfirm, "ShowInternetHostDisconnectConfirm", "Host/Internet");
    m_levels = registerListBox(s, "LevelsList", c_path, {8, 200}, 1);
    m_selectedLevels = registerListBox(s, "SelectedLevelsList", c_path, {8, 200}, 1);
    m_gameTypes = registerListBox(s, "GameTypeList", c_path, {200}, 1);
    return true;
}

bool CreateGameMenu::registerActions()
{
    registerAction(m_system, this, &CreateGameMenu::hostInternetGame, "HostInternetGame", "Host/Internet");
    registerAction(m_system, this, &CreateGameMenu::hostLanGame, "HostLanGame", "Host/Lan");
    registerAction(m_system, this, &CreateGameMenu::scrollUpLevels, "ScrollUpLevelsList", c_path);
    registerAction(m_system, this, &CreateGameMenu::scrollDownLevels, "ScrollDownLevelsList", c_path);
    registerAction(m_system, this, &CreateGameMenu::scrollUpSelectedLevels, "ScrollUpSelectedLevelsList", c_path);
    registerAction(m_system, this, &CreateGameMenu::scrollDownSelectedLevels, "ScrollDownSelectedLevelsList", c_path);
    registerAction(m_system, this, &CreateGameMenu::initCreateGame, "InitCreateGame", c_path);
    registerAction(m_system, this, &CreateGameMenu::selectGameType, "SelectGameType", c_path);
    registerAction(m_system, this, &CreateGameMenu::selectLevel, "SelectLevel", c_path);
    registerAction(m_system, this, &CreateGameMenu::selectSelectedLevel, "SelectSelectedLevel", c_path);
    registerAction(m_system, this, &CreateGameMenu::addLevel, "AddLevel", c_path);
    registerAction(m_system, this, &CreateGameMenu::removeLevel, "RemoveLevel", c_path);
    registerAction(m_system, this, &CreateGameMenu::moveUpLevel, "MoveUpLevelsList", c_path);
    registerAction(m_system, this, &CreateGameMenu::moveDownLevel, "MoveDownLevelsList", c_path);
    return true;
}

bool CreateGameMenu::scrollUpLevels() { return scrollListBox(m_levels, true); }
bool CreateGameMenu::scrollDownLevels() { return scrollListBox(m_levels, false); }
bool CreateGameMenu::scrollUpSelectedLevels() { return scrollListBox(m_selectedLevels, true); }
bool CreateGameMenu::scrollDownSelectedLevels() { return scrollListBox(m_selectedLevels, false); }

int CreateGameMenu::gameTypeOf(const std::string& key)
{
    static const std::pair<const char*, int> types[] = {
        {"CONQUEST", 2}, {"CTF", 1}, {"TDM", 3}, {"COOP", 4}, {"OBJECTIVEMODE", 5}};
    for (const auto& [name, mode] : types)
        if (compareNoCase(key, name) == 0)
            return mode;
    return 2;
}

// Mode 2 has no case of its own and shares the default with unknown modes: 2 and 9 both give
// "GPM_CQ". This matches the fallback of gameTypeOf, so an unknown type gets Conquest as number
// and as name.
const char* CreateGameMenu::gamePlayModeName(int mode)
{
    switch (mode) {
    case 1: return "GPM_CTF";
    case 3: return "GPM_TDM";
    case 4: return "GPM_COOP";
    case 5: return "GPM_OBJECTIVEMODE";
    default: return "GPM_CQ";
    }
}

// The search for a blank starts at index 1: "ab c" and "a " are refused by it, while " abc" passes
// this half of the test. hostGame takes the mask out of the request before it asks here, so a box
// that stands for the saved password is not judged by its mask.
bool CreateGameMenu::isPasswordRefused(const std::string& password)
{
    // A control character would reach the server's settings file and the
    // joining players' lines as it is.
    return (password.size() > 1 && password.find(' ', 1) != std::string::npos) || !isPrintableText(password);
}

// Does its work once. The flag is set only after the level manager was there to ask, so a call
// that comes too early changes nothing and a later one still fills the screen. After that, opening
// the screen again keeps the rotation and the fields as the player left them.
bool CreateGameMenu::initCreateGame()
{
    if (!m_initialised && m_gameTypes != nullptr && m_menu != nullptr && m_menu->levels() != nullptr) {
        m_gameTypes->clear();
        int row = 0;
        for (const std::string& name : m_menu->levels()->getGameTypes()) {
            if (name == "Conquest")
                m_gameTypes->setSelectedRowQuiet(row);
            m_gameTypes->addWideString(0, shownName(name), 1, 1, 1, 1);
            m_gameTypes->addString(1, "", 1, 1, 1, 1);
            m_gameTypes->addString(c_gameTypeKey, name, 1, 1, 1, 1);
            ++row;
        }
        // Fills the level list for the selected type and sets gameType from it; the load that
        // follows may replace gameType with the saved mode.
        selectGameType();
        loadHostSettings();
        // Set after the load, so a saved dedicated flag does not carry over into the freshly
        // opened screen.
        dedicated = false;
        m_initialised = true;
    }
    return true;
}

// Choosing a type starts over: the available levels are listed anew and the rotation is emptied,
// so the rotation holds levels of one game type only. It also runs during initCreateGame, not just
// when the player clicks.
bool CreateGameMenu::selectGameType()
{
    if (m_levels == nullptr || m_selectedLevels == nullptr)
        return true;
    m_levels->clear();
    m_selectedLevels->clear();
    const std::string key = m_gameTypes->getSelectedString(c_gameTypeKey);
    if (LevelManager* manager = m_menu != nullptr ? m_menu->levels() : nullptr)
        for (const auto& level : manager->getLevels())
            for (const std::string& type : level->gameTypes)
                if (type == key)
                    addLevelRow(*m_levels, *level);
    // The first level becomes the selected one so that selectLevel below has a row whose picture
    // it can show.
    m_levels->setSelectedRowQuiet(0);
    gameType = gameTypeOf(key);
    playSound(m_menu, 8);
    return selectLevel();
}

bool CreateGameMenu::selectLevel()
{
    const std::string key = m_levels != nullptr ? m_levels->getSelectedString(c_levelKey) : std::string();
    LevelManager* manager = m_menu != nullptr ? m_menu->levels() : nullptr;
    if (const MenuLevelRecord* level = manager != nullptr ? manager->findLevel(key) : nullptr) {
        setDataText(m_system, m_levelPicture, level->thumbnail);
        // A selected row equal to the row count lies past the last row and means no selection.
        // Clearing the other list this way leaves one list in charge of the picture;
        // selectSelectedLevel does the same in the other direction. With an unknown key neither
        // the picture nor the other list changes.
        m_selectedLevels->setSelectedRowQuiet(m_selectedLevels->getRowCount());
    }
    return true;
}

bool CreateGameMenu::selectSelectedLevel()
{
    const std::string key = m_selectedLevels != nullptr ? m_selectedLevels->getSelectedString(c_levelKey) : "";
    LevelManager* manager = m_menu != nullptr ? m_menu->levels() : nullptr;
    if (const MenuLevelRecord* level = manager != nullptr ? manager->findLevel(key) : nullptr) {
        setDataText(m_system, m_levelPicture, level->thumbnail);
        m_levels->setSelectedRowQuiet(m_levels->getRowCount());
    }
    return true;
}

// Sets the picture again from whichever list has a real selection, the available levels first. In
// a list of five rows, 0 to 4 count as selected, while 5, the value the select methods use to
// clear a list, does not.
void CreateGameMenu::refreshLevelPicture()
{
    auto hasSelection = [](const lumo::TwListBoxData* list) {
        return list != nullptr && list->getSelectedRow() >= 0 && list->getSelectedRow() < list->getRowCount();
    };
    if (hasSelection(m_levels))
        selectLevel();
    else if (hasSelection(m_selectedLevels))
        selectSelectedLevel();
}

void CreateGameMenu::setListLanguageValue(float value)
{
    for (lumo::TwListBoxData* list : {m_levels, m_selectedLevels, m_gameTypes})
        if (list != nullptr)
            list->languageValue = value;
}

// m_listing is raised only once the application has been told to start; without a menu it keeps
// its value.
void CreateGameMenu::startHost(const std::string& serverAddress, int gamePort, bool internetListing)
{
    if (m_menu == nullptr)
        return;
    DebugMessage(DTDebug, c_createSource, __LINE__)
        << (internetListing ? "Starting internet listing" : "Starting lan listing");
    m_menu->application().startHostListing(serverAddress, gamePort, internetListing);
    m_listing = true;
}

// Drops the listing flag even without a menu; only the call to the application depends on one.
void CreateGameMenu::stopHost()
{
    DebugMessage(DTDebug, c_createSource, __LINE__) << "StopHost";
    m_listing = false;
    // The application stops whatever listing its lobby runs, none when it has no lobby yet.
    if (m_menu != nullptr)
        m_menu->application().stopHostListing();
}

// Takes the selected row out of one level list and appends it to the other, where it becomes the
// selected row. Both lists use the same column layout, so addLevel and removeLevel differ only in
// the direction they pass.
void CreateGameMenu::moveRow(lumo::TwListBoxData* from, lumo::TwListBoxData* to)
{
    if (from == nullptr || to == nullptr)
        return;
    const int row = from->getSelectedRow();
    const std::u16string name = from->getWideString(1, row);
    // An empty name ends the move before either list is touched, which also keeps the sound from
    // playing.
    if (name.empty())
        return;
    const std::string key = from->getString(c_levelKey, row);
    to->addString(0, "", 1, 1, 1, 1);
    to->addWideString(1, name, 1, 1, 1, 1);
    to->addString(2, "", 1, 1, 1, 1);
    to->addString(c_levelKey, key, 1, 1, 1, 1);
    to->setSelectedRowQuiet(to->getRowCount() - 1);
    from->removeRow(row);
    // The old index now names the following row. Taking row 4 of five leaves four rows, so row 3
    // is selected and the list scrolls up one; taking row 2 selects row 1, and taking row 0 stays
    // at 0. When the last remaining row goes, the selection becomes -1.
    if (row >= from->getRowCount()) {
        from->setSelectedRowQuiet(from->getRowCount() - 1);
        from->scrollUp();
    } else {
        from->setSelectedRowQuiet(row > 0 ? row - 1 : 0);
    }
    playSound(m_menu, 5);
}

bool CreateGameMenu::addLevel()
{
    // The row moves instead of being copied, so a listed level cannot be put into the rotation a
    // second time.
    moveRow(m_levels, m_selectedLevels);
    m_selectionToggle = true;
    return true;
}

bool CreateGameMenu::removeLevel()
{
    // The level returns to the end of the available list, not to its former place.
    moveRow(m_selectedLevels, m_levels);
    m_selectionToggle = false;
    return true;
}

bool CreateGameMenu::moveUpLevel()
{
    lumo::TwListBoxData* list = m_selectedLevels;
    const int row = list != nullptr ? list->getSelectedRow() : -1;
    // A missing list gives row -1 and leaves through the first test, before the pointer is used.
    // Row 0 has nothing above it, and a row at or past the count is a cleared selection.
    if (row <= 0 || row >= list->getRowCount())
        return true;
    moveLevelRow(*list, row, row - 1);
    return true;
}

bool CreateGameMenu::moveDownLevel()
{
    lumo::TwListBoxData* list = m_selectedLevels;
    const int row = list != nullptr ? list->getSelectedRow() : -1;
    DebugMessage(DTDebug, c_createSource, __LINE__) << "row: " << row << " nrOfRows: " << (list ? list->getRowCount() : 0);
    // The last row cannot go further down: with three rows, row 2 meets 2 >= 2 and stays. The test
    // for a negative row comes first because it also covers a missing list.
    if (row < 0 || row >= list->getRowCount() - 1)
        return true;
    moveLevelRow(*list, row, row + 1);
    return true;
}

bool CreateGameMenu::hostInternetGame()
{
    DebugMessage(DTDebug, c_createSource, __LINE__) << "HostInternetGame";
    // Has to be set before hostGame, which copies the flag into the request.
    internet = true;
    return hostGame();
}

bool CreateGameMenu::hostLanGame()
{
    DebugMessage(DTDebug, c_createSource, __LINE__) << "HostLanGame";
    MenuHost* menu = m_menu;
    // While a game is starting or running, the first call only raises the confirm value for the
    // screen and hosts nothing, though it returns true. The next call finds the value nonzero and
    // goes on.
    if (menu != nullptr && menu->getStartingGame() != SGNone && lanHostConfirm == 0) {
        lanHostConfirm = 1;
        playSound(m_menu, 6);
        return true;
    }
    // Back to 0, so that a later host start over a game asks again.
    lanHostConfirm = 0;
    internet = false;
    return hostGame();
}

// Passes the current fields through the application's saved settings and takes the result back.
// The rotation is not among the values taken back, so it stays as the player built it.
void CreateGameMenu::loadHostSettings()
{
    MenuHost* menu = m_menu;
    if (menu == nullptr)
        return;
    // An application without saved settings leaves every field as it is.
    HostGameRequest saved;
    saved.serverName = getDataText(m_system, m_serverName);
    saved.maxPlayers = maxPlayers, saved.scoreLimit = scoreLimit, saved.gameTime = gameTime;
    saved.numberOfRounds = numberOfRounds, saved.spawnTime = spawnTime, saved.friendlyFire = friendlyFire;
    saved.tickets = tickets, saved.attackerTicketsModifier = attackerTicketsModifier;
    saved.gameStartDelay = gameStartDelay, saved.alliedTeamRatio = alliedTeamRatio;
    saved.axisTeamRatio = axisTeamRatio, saved.gamePlayMode = gameType, saved.dedicated = dedicated;
    saved.internet = internet;
    menu->application().loadHostSettings(saved);
    setDataText(m_system, m_serverName, saved.serverName);
    // The saved password itself never comes into the menus.
    passwordKept = saved.passwordSaved;
    setDataText(m_system, m_password, passwordKept ? c_savedPasswordMask : "");
    maxPlayers = saved.maxPlayers, scoreLimit = saved.scoreLimit, gameTime = saved.gameTime;
    numberOfRounds = saved.numberOfRounds, spawnTime = saved.spawnTime, friendlyFire = saved.friendlyFire;
    tickets = saved.tickets, attackerTicketsModifier = saved.attackerTicketsModifier;
    gameStartDelay = saved.gameStartDelay, alliedTeamRatio = saved.alliedTeamRatio;
    axisTeamRatio = saved.axisTeamRatio, gameType = saved.gamePlayMode, dedicated = saved.dedicated;
    internet = saved.internet;
}

// Returns false when a field is refused or the application does not start the host. True does not
// prove a start: an empty resolved rotation or a missing menu also ends with true.
bool CreateGameMenu::hostGame()
{
    MenuHost* menu = m_menu;
    HostGameRequest request;
    request.serverName = getDataText(m_system, m_serverName);
    request.password = getDataText(m_system, m_password);
    // Both conditions count. An untouched box still holds the mask and asks for the saved
    // password; typed text differs and is sent as it is; an emptied box sends an empty password
    // with passwordSaved false.
    if (passwordKept && request.password == c_savedPasswordMask) {
        request.passwordSaved = true;
        request.password.clear();
    }
    // The first failing check decides the message: a refused password with maxPlayers 0 reports
    // only the password. Past this point m_selectedLevels exists and has at least one row.
    const char* refusal = isPasswordRefused(request.password) ? "ERROR_PASSWORD"
                        : maxPlayers < 1                      ? "ERROR_MAX_PLAYERS"
                        : m_selectedLevels == nullptr || m_selectedLevels->getRowCount() == 0 ? "ERROR_SERVER_LIST"
                                                                                              : nullptr;
    if (refusal != nullptr) {
        if (menu != nullptr)
            menu->showErrorText(refusal);
        playSound(m_menu, 9);
        return false;
    }
    saveGeneralSettings(m_menu); // options: the player's name outlives a restart
    // The mode comes from the selected row and not from gameType, which loadHostSettings may have
    // set to a saved mode that differs from the list.
    request.gamePlayMode = gameTypeOf(m_gameTypes->getSelectedString(c_gameTypeKey));
    request.gamePlayModeName = gamePlayModeName(request.gamePlayMode);
    // Rows are resolved in list order, which is the order of play; a row whose key the manager
    // does not know is left out and the others close up.
    if (LevelManager* manager = m_menu != nullptr ? m_menu->levels() : nullptr)
        for (int row = 0; row < m_selectedLevels->getRowCount(); ++row)
            if (const MenuLevelRecord* level = manager->findLevel(m_selectedLevels->getString(c_levelKey, row)))
                request.rotation.push_back({level->folderName, level->mapId});
    // A rotation the level manager does not know hosts nothing.
    if (request.rotation.empty() || menu == nullptr)
        return true;
    gameType = request.gamePlayMode;
    request.maxPlayers = maxPlayers, request.scoreLimit = scoreLimit, request.gameTime = gameTime;
    // Only the request carries -1 for 0 rounds; the field on the screen keeps its 0, and 5 goes
    // out as 5.
    request.numberOfRounds = numberOfRounds == 0 ? -1 : numberOfRounds;
    request.spawnTime = spawnTime, request.friendlyFire = friendlyFire, request.tickets = tickets;
    request.attackerTicketsModifier = attackerTicketsModifier, request.gameStartDelay = gameStartDelay;
    request.alliedTeamRatio = alliedTeamRatio, request.axisTeamRatio = axisTeamRatio;
    request.dedicated = dedicated, request.internet = internet;
    menu->setStartingGame(SGHosted);
    playSound(m_menu, 5);
    // A failed start leaves the password box and passwordKept untouched, so the player's typed
    // text is still there for another try.
    if (!menu->application().hostGame(request))
        return false;
    // What was hosted is the saved password now; the box stands for it
    // instead of holding the typed text.
    passwordKept = request.passwordSaved || !request.password.empty();
    setDataText(m_system, m_password, passwordKept ? c_savedPasswordMask : "");
    return true;
}

} // namespace tovi::tw
