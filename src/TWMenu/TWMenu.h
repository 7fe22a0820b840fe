/*
 * TWMenu: the menu host of a windowed client. It owns the engine's menu
 * System (an 800 x 600 virtual screen, origin at its centre), the two
 * component holders, the level manager and the menus' sounds; it loads the
 * three menu files, switches between its four screens (main menu, in-game
 * menu, map, load menu) by pointing the "Path" node at a screen's target
 * node, moves the pointer by the mouse, feeds the menu buttons and typed
 * characters, and paints over the frame. The application makes one in
 * Setup::init (never on a dedicated server or a headless client):
 *
 *     TWMenu menu(application);       // the System, the host's data and actions, the holders
 *     menu.start();                   // the level manager
 *     menu.loadMenus(1);              // a full start: the main menu is requested
 *     ... every input sample: menu.handleMouse(gameInput); menu.setGameInput(gameInput);
 *     ... every frame: menu.updateFrontEnd(tick, ticks); menu.update(); menu.paint();
 *
 * Components request screens (requestScreen); the switch happens in paint.
 * Main thread only.
 */
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Engine/GameMenu/Kov2System.h"
#include "Engine/Io/Input.h"
#include "TWMenu/CampaignFiles.h"
#include "TWMenu/HudScreenHooks.h"
#include "TWMenu/LobbyChatLists.h"
#include "TWMenu/MenuApplication.h"
#include "TWMenu/MenuHost.h"
#include "TWMenu/MenuSounds.h"

namespace tovi::lumo {
class Data;
class Node;
class System;
} // namespace tovi::lumo


namespace tovi::tw {

class InGameComponents;
class LevelManager;
class LoadMenu;
class MenuComponents;
struct HudFrame;

class TWMenu : public MenuHost, public IMenuSoundHost {
public:
    static constexpr float c_virtualWidth = 800.0f;
    static constexpr float c_virtualHeight = 600.0f;
    // The pointer moves this many units per unit of the mouse axes.
    static constexpr float c_pointerSpeed = 40.0f;
    static constexpr int c_programVersion = 1600;
    static constexpr const char* c_pointerPicture = "mouse_s2.tga";

    // The application outlives the host.
    explicit TWMenu(IMenuApplication& application);
    // The same over a System of the caller's (a recording one in tests).
    TWMenu(IMenuApplication& application, std::unique_ptr<kov2::menu::Kov2System> system);
    ~TWMenu() override;
    TWMenu(const TWMenu&) = delete;
    TWMenu& operator=(const TWMenu&) = delete;

    // The level manager over "Levels/" (once a run).
    void start();
    // Loads the three menu files; bit 0 of flags: a full start, which
    // requests the main menu (else the load menu).
    void loadMenus(int flags);
    // Per frame: the components and the pending requests.
    void update();
    // Per frame: the pointer, a pending screen switch, then the System's
    // group, step and drawing.
    void paint();
    // One input sample's mouse axes move the pointer.
    void handleMouse(const kov2::io::GameInput& input);
    // One input sample's menu buttons (the ticks between two frames count together).
    void setGameInput(const kov2::io::GameInput& input);
    // The front end's part of the frame (volumes, typed characters, the pointer delay).
    void updateFrontEnd(float tickLength, float tickCount);
    // The frame's time, by which paint steps the System.
    void setFrameTime(float dt) { m_frameTime = dt; }

    // Points the path node named from at the node named to.
    bool path(const std::string& from, const std::string& to);
    void postShowEvent();
    // True on every third call.
    bool nextCycle();

    // Screens. A request outside 0-3 is kept and never switched to.
    int getCurrentScreen() const { return m_currentScreen; }
    int getRequestedScreen() const { return m_requestedScreen; }
    void requestScreen(int screen) override { m_requestedScreen = screen; }
    // "TidewarMenu", "InGame", "Map", "LoadMenu"; null outside 0-3.
    static const char* getScreenTarget(int screen);
    // The System's group (and picture tag) of a screen: 1, 2 or 4 (the map
    // shares the in-game group); 0 outside.
    static int getScreenGroup(int screen);
    int getLoadedMenuFiles() const { return m_loadedFiles; }
    float getPointerX() const { return m_pointer[0]; }
    float getPointerY() const { return m_pointer[1]; }
    bool hasPointer() const { return m_cursor != nullptr; }
    // The pixel of a client area of that size under the pointer (the menus'
    // screen stretched over it); false without a pointer or area.
    bool pointerPixel(int32_t width, int32_t height, int32_t& x, int32_t& y) const;
    // "screen <n> target <node> group <g> pointer <x> <y>".
    std::string stateLine() const;

    // Interfaces and leaving a game. goToInterface runs the interface's
    // entry operation and shows its screen (the front-end file's node of
    // that name) once the front end shows; only the skirmish (0) has both yet.
    void goToInterface(int id);
    static const char* getInterfaceScreen(int id);
    bool disconnect();
    bool playIntro();
    int getStartingGame() const override { return m_startingGame; }
    void setStartingGame(int kind) override { m_startingGame = kind; }
    int getStartInterface() const { return m_startInterface; }
    int getRequestedMenuState() const override { return m_requestedMenuState; }
    void setRequestedMenuState(int state) override { m_requestedMenuState = state; }
    int getPointerState() const { return m_pointerState; }
    float getPointerDelay() const { return m_pointerDelay; }
    bool isPointerReleased() const { return m_pointerReleased; }

    // Message boxes of the menus, by lexicon key.
    void showErrorText(const std::string& key) override { showMessage(m_showErrorText, m_errorText, 1, key); }
    void showErrorText2(const std::string& key) override { showMessage(m_showErrorText, m_errorText, 2, key); }
    void showInfoText(const std::string& key) override { showMessage(m_showInfoText, m_infoText, 1, key); }
    void showInfoText2(const std::string& key) override { showMessage(m_showInfoText, m_infoText, 2, key); }
    void showInfoText3(const std::string& key) override { showMessage(m_showInfoText, m_infoText, 3, key); }
    void showBigError(const std::string& titleKey, const std::string& text) override;
    // HUD timers.
    void setTimerText(const std::u16string& text, int value);
    void setOutsideText(const std::u16string& text, int value);
    void setOutsideTime(int value) { m_outsideTime = value; }
    void setCameraTimerText(const std::u16string& text, int value);
    void setCameraTimer(int value) { m_cameraTimer = value; }
    // The desertion warning: "Outside/OutsideText" and "OutsideTime", shown
    // on its screen ("Outside/ShowDesertionScreen").
    void setDesertionSeconds(int seconds) override;
    void setDesertionMessage(const std::u16string& text, int seconds) override { setOutsideText(text, seconds); }
    void openDesertionScreen() override;
    bool& desertionScreenFlag() override { return m_desertionScreenArmed; }
    bool isDesertionScreenShown() const { return m_showDesertionScreen; }
    // In-game panels: the placed cameras (MenuCameras.cpp). The toggle shows
    // the selected camera or hides a shown one; next and previous step
    // through the team's cameras; each fades the camera view in.
    bool toggleCamera();
    bool nextCamera();
    bool previousCamera();
    bool isCameraViewAvailable();
    // A scope was switched on: the next toggle shows the camera again.
    void clearCameraSelected();
    // The local player placed a camera: his team hears his call for artillery.
    void playerCalledForArtillery();

    // The chat list's blend factors by name ("SRC_ALPHA", any case); an
    // unknown name gives 0, which reads back as an empty name.
    static int blendFactorCode(const std::string& name);
    static std::string blendFactorName(int code);
    void setChatSrcBlendFunc(const std::string& name) { m_chatSrcBlend = blendFactorCode(name); }
    void setChatDstBlendFunc(const std::string& name) { m_chatDstBlend = blendFactorCode(name); }
    std::string getChatSrcBlendFunc() const { return blendFactorName(m_chatSrcBlend); }
    std::string getChatDstBlendFunc() const { return blendFactorName(m_chatDstBlend); }

    // "Halvo Community Debug v1.6" for 1600; "Beta v<n-100>" above 100, else "Alpha v<n-10>".
    static std::string makeBuildText(int version);
    const std::string& getBuildText() const { return m_buildText; }
    // The build stamp, a blank and the build text (the "Version" data).
    const std::string& getVersionText() const { return m_versionText; }

    // The console's menu rows: what the game object prints, while a local player exists.
    std::string getIp() const;
    std::string getLevelName() const;
    std::string getServerName() const;

    // The check rows' view of the data: a data object's text, or false when
    // there is none at the path.
    bool getDataText(const std::string& path, std::string& text) override;
    bool setDataText(const std::string& path, const std::string& text) override;
    // The general options' file written again (a join, a hosted game, a typed
    // server, a single-player start): what the page holds, the player name
    // first, outlives the restart that may follow. Or read back from the
    // profile (a join or a game start): what the game takes is what the file holds.
    void saveGeneralSettings() override;
    void loadGeneralSettings() override;
    // The Function at the path: "true", "false" or "not found".
    std::string callAction(const std::string& path);
    // A list's rows, one a line, cells tab-separated; "not found" for a path
    // that holds no list.
    std::string listRows(const std::string& path);

    lumo::System* getSystem() const;
    MenuSounds& sounds() override { return *m_sounds; }
    // The sound values the menus play by: the sound page's, taken every
    // front-end frame and at each apply of the page.
    MenuSoundOptionValues& soundOptions() { return m_soundOptions; }
    void applySoundVolumes() override;
    MenuComponents* menuComponents() const override { return m_menuComponents.get(); }
    InGameComponents* inGameComponents() const override { return m_inGameComponents.get(); }
    LevelManager* levels() const override { return m_levels.get(); }
    LoadMenu* loadMenu() const override;
    IMenuApplication& application() override { return m_app; }
    // The steps of the start as they ran: "System", "Host", "InGameComponents",
    // "MenuComponents", "linkComponents".
    const std::vector<const char*>& getStartSteps() const { return m_startSteps; }

    // HUD: the per-frame update over the game's frame (while a local player
    // exists); answers IconLookRotation, 0 on its early exits.
    float updateHud(float frameTime, float timeScale, const HudFrame& frame, const float cameraForward[3]);
    HudScreenHooks& hudScreenHooks() { return m_hudHooks; }
    // A new level: the level set-up runs at the next update.
    void levelStarted() { m_levelHudReady = false, m_restartShown = false; }
    void setHitDirection(int sector, float alpha);
    void closeChatBox();
    // The HUD's chat line (HudChatLine.cpp): the say keys open it to all or
    // to the team; typed characters go into "Chat/ChatBox" (control
    // characters skipped, backspace deletes); Enter sends it and closes it (true).
    // The tool-tip key: closes the shown tip, else switches the option (saved); false while the spawn screen shows.
    bool pressToolTipKey();
    void openChatBox(bool team);
    bool isChatBoxOpen() const { return m_chatBoxSayAll || m_chatBoxSayTeam; }
    bool typeChat(const std::string& typed);
    bool toggleFullScreenMap();
    bool isFullScreenMap() const { return m_fullScreenMap; }
    // The grid square ("A1".."H8") of a position.
    static std::string gridReference(const HudFrame& frame);
    int getTextRefreshCounter() const { return m_textRefresh; }
    // In-game panels and host utilities: a skirmish or campaign game (kinds 0, 1 and 4);
    // the message boxes closed; the edit fields' keyboard focus given up;
    // the map id of the level manager's current level ("" without one).
    bool isSinglePlayerGame() const
    {
        return m_startingGame == SGSkirmish || m_startingGame == SGCampaign || m_startingGame == SGCampaign2;
    }
    void closeInfoText() { m_showInfoText = 0; }
    void closeMessageTexts() { m_showInfoText = m_showErrorText = m_showBigErrorText = 0; }
    void releaseEditFocus();
    std::string getCurrentMapId() const;
    // The level manager's current level becomes the one the application
    // runs (its folder name, any case); none when no level has that name.
    void selectCurrentLevel();
    // The folder of the level named by the key (its name, or its root and
    // folder with a closing "/", any case) whose archives a load mounts; "" for none.
    std::string getLevelArchivePath(const std::string& key) const;

    // The in-game menu's mode: MMNone, else 0-4. The menus take the keys
    // (the game's input is free of them) in modes 0, 1 and 4.
    enum InGameMenuMode { MMNone = -1 };
    int getInGameMenuMode() const { return m_inGameMenuMode; }
    void setInGameMenuMode(int mode) { m_inGameMenuMode = mode; }
    bool isMenuInputFree() const { return m_inGameMenuMode == 0 || m_inGameMenuMode == 1 || m_inGameMenuMode == 4; }

    // A played level's saved statistics, cleared before the read; the file
    // is read for its values, never run.
    bool loadStatistics(const std::string& profile, int id, const std::string& name) override;
    const CampaignLevelStatistics& getStatistics() const override { return m_statistics; }

    // The layout value of the languages whose texts need their own spacing
    // ("Chinese", "Japanese", "Korean"; 0 each until set); 0 for any other.
    static int layoutLanguageIndex(const std::string& language);
    void setLanguageLayoutValue(const std::string& language, float value);
    float getLanguageLayoutValue(const std::string& language) const;

    // IMenuSoundHost.
    int getMenuContext() override { return m_requestedMenuState; }
    bool isLevelHudReady() override { return m_levelHudReady; }
    int getFilmCount() override { return m_app.getFilmCount(); }
    std::string getModPath() override { return m_app.getModPath(); }
    std::string getTeamSkinName(int team) override { return m_app.getTeamSkinName(team); }

private:
    bool registerHostData();
    bool registerHostActions();
    void showMessage(int& state, lumo::Data* text, int style, const std::string& key);
    void switchScreen();
    void showInterfaceScreen();
    bool wantsPointer() const;
    void takeSoundOptions();
    void attachPointer();
    void detachPointer();
    void feedTypedCharacters();

    // Host actions.
    bool exitAction();
    bool exitWhenError();
    bool doNothing() { return true; }
    bool postShowEventAction();
    bool rentAServer();
    bool splashscreenUrl();

    IMenuApplication& m_app;
    std::unique_ptr<kov2::menu::Kov2System> m_system;
    std::unique_ptr<InGameComponents> m_inGameComponents;
    std::unique_ptr<MenuComponents> m_menuComponents;
    std::unique_ptr<LevelManager> m_levels;
    MenuSoundOptionValues m_soundOptions;
    std::unique_ptr<MenuSounds> m_sounds;
    LobbyChatLists m_lobbyChat;
    std::vector<const char*> m_startSteps;

    int m_currentScreen = MSNone;
    int m_requestedScreen = MSNone;
    int m_loadedFiles = 0;
    int m_cycle = 1;
    bool m_firstPaint = true;
    bool m_started = false;
    float m_pointer[2] = {0, 0};
    lumo::Node* m_cursor = nullptr;
    float m_introTimer = 0.0f;
    bool m_introShown = false;
    double m_lastPaint = -1.0;
    kov2::menu::GameInputTicks m_ticks;

    int m_startingGame = SGNone;
    int m_startInterface = -1;
    // The screen node goToInterface asked for, shown by the next paint of the front end.
    std::string m_interfaceScreen;
    int m_requestedMenuState = 0;
    int m_pointerState = -1;
    float m_pointerDelay = 0.0f;
    bool m_pointerReleased = false;
    bool m_filmPlaying = false;
    float m_frameTime = 0.0f;
    // Seconds before the tool-tip key counts again.
    static constexpr float c_toolTipKeyWait = 0.25f;
    float m_toolTipKeyWait = 0.0f;

    int m_inGameMenuMode = MMNone;
    CampaignLevelStatistics m_statistics;
    std::array<float, 3> m_languageLayout = {0.0f, 0.0f, 0.0f};

    int m_chatSrcBlend = 7;
    int m_chatDstBlend = 8;
    std::string m_buildText;
    std::string m_versionText;

    // Host data bound by member.
    int m_inhibitMenuBehavior = 0;
    int m_initEffect = 0;
    bool m_isMainMenu = true;
    int m_navigate = 0;
    int m_guiIndex = 0;
    bool m_axisFlagIcon = false;
    bool m_alliedFlagIcon = false;
    bool m_showTicket = false;
    int m_timer = 0;
    bool m_isSplashscreen = false;
    bool m_showBackground = false;
    int m_showConfirmText = 0;
    int m_showErrorText = 0;
    int m_showInfoText = 0;
    int m_showBigErrorText = 0;
    int m_isInMultiplayerMenu = 0;
    int m_showDisconnect = 0;
    bool m_showIngameChat = false;
    bool m_chatBoxSayAll = false;
    bool m_chatBoxSayTeam = false;
    std::array<int, 6> m_chatDivider = {};
    bool m_showTime = false;
    int m_outsideTime = 0;
    bool m_showDesertionScreen = false, m_desertionScreenArmed = false;
    int m_hitFromDir = 0;
    bool m_showChaseCamera = false;
    int m_cameraFade = 0;
    int m_cameraTimer = 0;
    bool m_showStatusMessage = false;
    bool m_showPauseMessage = false;
    bool m_showDisconnectMessage = false;
    bool m_showServerMessage = false;
    bool m_showKillMessage = false;

    // HUD.
    void levelSetUp();
    void setTeamPictures();
    // The controls' mouse: the common page's sensitivity, not inverted, while a screen covers the game.
    void applyMouseSettings(bool invert, float sensitivity);
    void applyCommonMouseSettings();
    void applyVehicleMouseSettings(const HudFrame& frame, bool spawnOpen);
    void updateAliveOrDead(const HudFrame& frame, float frameTime);
    void applyLevelViewDistance();
    void vehicleChanged(const HudFrame& frame);
    void queueSpawnToolTips(int kit);
    // The player's tool-tip option, or (waiting) the radio tool-tip option
    // that lets waiting tips show; both on without an options host.
    bool toolTipOption(bool waiting) const;
    void applyToolTipOptions(bool spawnOpen);
    void setFloatData(const char* path, float value);
    void setWideText(lumo::Data* data, std::u16string& cache, const std::u16string& text);
    HudScreenHooks m_hudHooks;
    // "MedPack", "ExpPack", "LandmineProjectile", "RepairPack", "Detonator"; looked up once a run.
    std::array<int, 5> m_itemIds{-1, -1, -1, -1, -1};
    // The game's level the HUD was last set up for.
    std::string m_hudLevelPath;
    bool m_levelHudReady = false;
    bool m_restartShown = false;
    float m_restartTimer = 0.0f;
    int m_mapZoom = 0;
    bool m_fullScreenMap = false;
    bool m_wasAlive = false;
    bool m_endMusic = false;
    int m_textRefresh = 0;
    int m_tipsCounted = 0;
    // The vehicle the HUD shows (-1 on foot).
    int m_hudVehicle = -1;
    float m_iconLookRotation = 0.0f;
    std::string m_timeText;
    std::u16string m_chaseName, m_timerTextValue;
    lumo::Data* m_timeData = nullptr;
    lumo::Data* m_chaseNameData = nullptr;
    lumo::Data* m_chaseToggleData = nullptr;

    lumo::Data* m_errorText = nullptr;
    lumo::Data* m_infoText = nullptr;
    lumo::Data* m_bigErrorText = nullptr;
    lumo::Data* m_bigErrorTitle = nullptr;
    lumo::Data* m_timerText = nullptr;
    lumo::Data* m_outsideText = nullptr;
    lumo::Data* m_cameraTimerText = nullptr;
};

} // namespace tovi::tw
