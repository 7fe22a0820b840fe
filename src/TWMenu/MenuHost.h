/*
 * MenuHost: what the menus' pages ask of the host that runs them. The host
 * (TWMenu) owns the System, the two component holders, the level manager
 * and the sounds; each holder attaches its components with the System and
 * this interface, and a page asks the host through it:
 *
 *     void LanMenu::attach(lumo::System* system, MenuHost* menu) { ... }
 *     if (m_menu != nullptr) m_menu->showErrorText("ERROR_INTERNET_GAMES");
 *
 * A page attached without a host (a page tested alone) sees no host and
 * does what it did with none. A page reaches another page through the
 * pointers or hooks its holder hands it, never through the holders
 * themselves, which include every page. Main thread only.
 */
#pragma once

#include <string>

namespace tovi::tw {

struct CampaignLevelStatistics;
class IMenuApplication;
class InGameComponents;
class LevelManager;
class LoadMenu;
class MenuComponents;
class MenuSounds;

// The host's screens.
enum MenuScreen {
    MSNone = -1,
    MSMainMenu = 0,
    MSInGame = 1,
    MSMap = 2,
    MSLoadMenu = 3,
    MSCount = 4,
};

// The game kind (StartingGame).
enum StartingGameKind {
    SGNone = -1,
    SGSkirmish = 0,
    SGCampaign = 1,
    SGJoined = 2,
    SGHosted = 3,
    SGCampaign2 = 4,
};

class MenuHost {
public:
    // ---- the application and the sounds ----
    virtual IMenuApplication& application() = 0;
    virtual MenuSounds& sounds() = 0;
    // The sound options changed: the menus take their volumes and music switch again.
    virtual void applySoundVolumes() = 0;

    // ---- the game that starts or runs, and the menu state asked for ----
    // A StartingGameKind; SGNone while no game starts or runs.
    virtual int getStartingGame() const = 0;
    virtual void setStartingGame(int kind) = 0;
    // A game of any kind is starting or runs under the host.
    bool gameRunning() const { return getStartingGame() != SGNone; }
    virtual int getRequestedMenuState() const = 0;
    virtual void setRequestedMenuState(int state) = 0;
    // A screen (MenuScreen) the next paint switches to.
    virtual void requestScreen(int screen) = 0;

    // ---- message boxes, by lexicon key ----
    virtual void showErrorText(const std::string& key) = 0;
    virtual void showErrorText2(const std::string& key) = 0;
    virtual void showInfoText(const std::string& key) = 0;
    virtual void showInfoText2(const std::string& key) = 0;
    virtual void showInfoText3(const std::string& key) = 0;
    virtual void showBigError(const std::string& titleKey, const std::string& text) = 0;

    // ---- the System's data by path ----
    // A data object's text; false when there is none at the path.
    virtual bool getDataText(const std::string& path, std::string& text) = 0;
    virtual bool setDataText(const std::string& path, const std::string& text) = 0;

    // ---- the general options' settings file ----
    // Written (the player's name outlives a restart), or read again; nothing without the page.
    virtual void saveGeneralSettings() = 0;
    virtual void loadGeneralSettings() = 0;

    // ---- a played level's saved statistics ("save/<profile>/<id>/<name>.con") ----
    // False (and the record cleared) when there is no such file to read.
    virtual bool loadStatistics(const std::string& profile, int id, const std::string& name) = 0;
    virtual const CampaignLevelStatistics& getStatistics() const = 0;

    // ---- the parts the host owns; null while absent ----
    // The levels under "Levels/", from the host's start on.
    virtual LevelManager* levels() const = 0;
    virtual LoadMenu* loadMenu() const = 0;
    virtual MenuComponents* menuComponents() const = 0;
    virtual InGameComponents* inGameComponents() const = 0;

    // The HUD's desertion warning, which the map drives: the seconds left
    // (0 clears it), the message with them, and its screen, which opens only
    // while the in-game menu is up; the flag that arms the screen.
    virtual void setDesertionSeconds(int seconds) = 0;
    virtual void setDesertionMessage(const std::u16string& text, int seconds) = 0;
    virtual void openDesertionScreen() = 0;
    virtual bool& desertionScreenFlag() = 0;

protected:
    ~MenuHost() = default;
};

// The general options' settings file through the host; nothing without one.
inline void saveGeneralSettings(MenuHost* menu)
{
    if (menu != nullptr)
        menu->saveGeneralSettings();
}
inline void loadGeneralSettings(MenuHost* menu)
{
    if (menu != nullptr)
        menu->loadGeneralSettings();
}

} // namespace tovi::tw
