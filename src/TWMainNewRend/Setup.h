/*
 * Setup: the one application object. The program entry constructs it, runs
 * it with the command line and returns what run returns as the exit code:
 *
 *     Setup setup;
 *     return setup.run("+dedicated 1 +game redaz1");
 *
 * run writes the process-id file, prints "cmd:" and the command line, acts
 * on the plus-prefixed options in order (tool options do their job and end
 * the run), then init, start, the start-up script, the frame loop until the
 * quit flag is set, and shutdown. Its constructor sets theSetup, which the
 * log handler, the game's console commands and the menus read.
 *
 * Exit codes: 0 after a normal quit and for finished tools and patch
 * checks; 1 when init or start fail, a tool fails, or a fatal message ends
 * the process (a missing mod "init.con"; an Error or Assert while error
 * windows are switched off).
 *
 * The start requests given on the command line (join, host, continue,
 * interface) take effect only together with "+restart 1".
 *
 * Setup is a shell over its parts, each handed out by accessor: the client
 * shell (render, sound, name tags, menus: what a windowed client needs),
 * the server shell (server settings, map list, administration, remote
 * console), the mods, the launch options, the game session, the input
 * state and the log switches.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/MessageRepeatFilter.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Io/FileUtil.h"
#include "Engine/RendWin32/IWindow.h"
#include "Engine/World/IGame.h"
#include "TWGame/EventLogger.h"
#include "TWGame/GameApplication.h"
#include "TWGame/GameEnums.h"
#include "TWGame/ServerSettings.h"
#include "TWMainNewRend/ClientShell.h"
#include "TWMainNewRend/CommandLine.h"
#include "TWMainNewRend/ContentCrcFile.h"
#include "TWMainNewRend/EngineStart.h"
#include "TWMainNewRend/FramePacer.h"
#include "TWMainNewRend/GameSession.h"
#include "TWMainNewRend/InputState.h"
#include "TWMainNewRend/LaunchOptions.h"
#include "TWMainNewRend/MapList.h"
#include "TWMainNewRend/ModState.h"
#include "TWMainNewRend/ProcessInfo.h"
#include "TWMainNewRend/ServerShell.h"
#include "TWMainNewRend/StartRequests.h"
#include "TWMainNewRend/TextLogs.h"
#include "TWMainNewRend/TypedChars.h"

namespace tovi::kov2::io {
class GameInput;
class PlayerInput;
} // namespace tovi::kov2::io

namespace tovi::matchmaking {
class JoinMatchmaking;
struct ServerBrowser;
} // namespace tovi::matchmaking

namespace tovi::tw {

using kov2::world::IGame;
class SimpleParser;
class TWMultiplayerLobby;
class IPanelGame;
class SetupPanels;
struct HostGameRequest;
struct SinglePlayerStart;
class MenuOptions;
class GameClient;

// The game's state while it is paused (the object manager stands still).
constexpr int32_t c_gameStatePaused = 4;

class Setup : public kov2::world::IGameSetup, public IGameApplication {
public:
    static constexpr const char* c_quitEventName = "halvo_server_quit_event";
    static constexpr const char* c_processIdFile = "Halvo.pid";
    static constexpr int c_inputSampleRate = InputState::c_sampleRate;

    // The command line's options (CommandLine.h) are Setup's option ids.
    using CommandLineOption = tw::CommandLineOption;
    using enum tw::CommandLineOption;

    Setup();
    virtual ~Setup();
    Setup(const Setup&) = delete;
    Setup& operator=(const Setup&) = delete;

    // The whole run (see above); the process exit code.
    int run(const std::string& commandLine);

    // Start-up and shutdown.
    bool init();
    bool start(const std::string& commandLine);
    // The settings step of start: profiles, settings scripts, default
    // control map. Always true.
    bool loadSettings();
    bool shutdown(bool restoreDisplay);
    // The menu host (SetupMenu.cpp): made in init for a windowed client,
    // started with the settings, dropped at shutdown.
    void createMenuHost();
    void startMenuHost();
    void destroyMenuHost();
    // In-game panels (SetupPanels.cpp): what the scoreboard, map vote and
    // radio ask of the game, their keys and their part of the frame.
    IPanelGame* panelGame();
    void updatePanels(float frameTime);
    // The menus' mouse settings while the menu shows.
    void updateMenuMouse();
    // The desktop's pointer (SetupPointer.cpp): the window keeps the mouse
    // while it turns the player's view, and else keeps the desktop's pointer
    // under the menus' own.
    void updatePointerCapture();
    // A living local player's view follows the mouse: no menu, panel,
    // console or editor takes it.
    bool mouseTurnsView();
    // The menus' pointer is on the picture (a menu or an in-game panel wants it).
    bool menuPointerShown();
    void handlePanelKeys(const kov2::io::GameInput& input);
    // The camera keys take the item keys out of the input they handle.
    void handlePanelPlayerKeys(kov2::io::PlayerInput& input);
    // A game has started under the menus: the briefing of its level shows.
    void activateBriefing();
    // Single-player screens (SetupSinglePlayer.cpp): the skirmish or
    // campaign the menus asked for starts in the next frame, outside their
    // update; "+continueSkirmish 1" starts the saved skirmish.
    bool requestSinglePlayer(const SinglePlayerStart& start);
    void runPendingSinglePlayer();
    void continueSkirmish();
    void continueCampaign();
    // The campaign's map list, its slot's files, the server's campaign file and map restart.
    void setCampaignMapList(const std::vector<std::string>& maps);
    void removeGameFiles(const std::string& folder);
    bool saveCampaign(const std::string& profile);
    bool restartMap();
    // A round over: the debriefing shows once with the score manager's
    // winner, over any panel the player latched open.
    void showRoundEndDebriefing();
    // One frame; false once the quit flag is set.
    bool updateFrame();

    // The parts the application is a shell over: the windowed client's
    // render, sound and menu set-up; the hosted server's settings and map
    // list; the mods; the command line's options; the game being played;
    // the log handler's switches.
    ClientShell& clientShell() { return m_clientShell; }
    const ClientShell& clientShell() const { return m_clientShell; }
    // The player's options and profiles that the settings files restore.
    MenuOptions& menuOptions() { return *m_menuOptions; }
    // The local player's name for a game this program starts or joins: the
    // command line's "+playerName", else the profile's (the general options').
    std::string playerNameForGame();
    ServerShell& serverShell() { return m_serverShell; }
    const ServerShell& serverShell() const { return m_serverShell; }
    ModState& mods() { return m_mods; }
    const ModState& mods() const { return m_mods; }
    LaunchOptions& launchOptions() { return m_launch; }
    const LaunchOptions& launchOptions() const { return m_launch; }
    GameSession& session() { return m_session; }
    const GameSession& session() const { return m_session; }
    LogSwitches& logSwitches() { return m_logSwitches; }

    // Start-up, frame loop and restart (SetupFrame.cpp, SetupRestart.cpp).
    // Reads the map list's current-level line for its mod and play mode,
    // before the engine starts; a missing or corrupt list leaves both.
    void chooseModFromMapList();
    // The frame loop's clock (FramePacer.h); tests install their own.
    using FrameClock = FramePacer::Clock;
    void setFrameClock(const FrameClock& clock);
    // When the previous frame began, after pacing; the length of the last frame.
    double getFrameStartTime() const { return m_pacer.getFrameStartTime(); }
    float getFrameTime() const { return m_pacer.getFrameTime(); }
    // How long the last game update that consumed samples took.
    static float getLastGameUpdateTime();
    // Pumps messages during long operations; a quit request ends the process.
    void serviceWindow();
    // Replaces the process by a new run of the program that knows it is a
    // restart (or, with exitAtRestart, ends it with 0). arguments are
    // "+option value" pairs, each value checked against its option's rule;
    // refused arguments log an Error and the process goes on (false).
    bool restart(const std::string& arguments, const std::string& modId);
    // The argument vector of the new process after the program name, and
    // apart from it the "+reconnectPassword" value (empty without one), which
    // goes in the environment (c_reconnectPasswordVariable); false (with the
    // offending text in error) when a value breaks its rule.
    bool buildRestartArguments(const std::string& arguments, const std::string& modId, std::vector<std::string>& out,
                               std::string& reconnectPassword, std::string& error) const;
    // A game's restart request (the last round of a server) runs at the end
    // of the frame, once the game's update has returned.
    void requestRestart(const std::string& arguments, const std::string& mod) override;
    bool isRestartRequested() const { return m_launch.m_restartRequested; }
    void runRequestedRestart();
    // A dedicated server never plays a single-player game, whatever the setting says.
    int getGameMode() const override;
    LevelRecord getFollowingLevel() const override { return m_serverShell.getNextLevel(true); }

    // The command line: a parser with every option registered, and the
    // action of one option. A tool option or a patch check finishes the run;
    // exitCode is then the process's.
    static void addCommandLineOptions(SimpleParser& parser);
    struct OptionResult {
        bool finished = false;
        int exitCode = 0;
    };
    OptionResult actOnOption(int id, const std::string& value);
    // Parses the command line and acts on its options in order; then,
    // unless "+restart 1" was given, resets the start requests.
    OptionResult processCommandLine(const std::string& commandLine);

    // Log handler (installed for all six levels) and its switches; any
    // thread may log. The same message from the same place within a second
    // is held back and counted; the count is written once the second is over
    // (with the next message, from the frame) and when the logs close.
    static bool installLogHandlers();
    static void reportLogMessage(int type, const std::string& module, const std::string& fileName, int line,
                                 const std::string& expression, const std::string& text, const std::string& file);
    // A console line that the terminal's copy of the console leaves out:
    // traces would bury the answers to typed lines there.
    static void printOffTerminal(const std::string& text);
    // Writes the count lines of the messages whose second is over.
    void flushRepeatedMessages();
    void writeHeldRepeats(const std::vector<kov2::MessageRepeatFilter::HeldRepeats>& repeats);

    // Text logs under the current mod's "Logs/"; written from any thread.
    // Closing writes the held repeat counts first.
    bool openLogFiles();
    void renameLogFiles(const std::string& suffix);
    void writeGameLog(const char* text);
    void writeDebugLog(const char* text);
    void closeLogFiles();
    void showErrorWindow(const std::string& text);
    const std::string& getDebugLogName() const { return m_logs.getDebugName(); }
    const std::string& getGameLogName() const { return m_logs.getGameName(); }
    const std::string& getComputerName() const { return m_computerName; }

    // Settings paths, language, blood setting, patch check.
    std::string getReadPath(const std::string& name) override;
    std::string getWritePath(const std::string& name) override;
    bool isSettingsFolderReadOnly();
    std::string getWritableSettingsFolder();
    // The settings and profile folders, the built-in profiles "Default" and
    // "Custom" and the five top-level settings files, in the per-user folder
    // when the installation cannot be written.
    void setUpProfiles();
    // A profile's option and control files from the default files; machine
    // class 1 low, 2 medium, 3 high picks the video, sound and general
    // options (others copy none). Failed copies are skipped.
    void copyDefaultOptionFiles(const std::string& source, const std::string& profile, int machineClass);
    int getLanguageId();
    std::string getLanguage();
    bool setTextLanguage();
    void applyBloodSetting() override;
    void checkForPatch();
    void checkForAvailablePatch();
    // Answers of the online version check (patchOffered, location).
    static void onPatchAvailableResult(bool patchOffered, const std::string& location);
    void onPatchDownloadResult(bool patchOffered, const std::string& location);

    // Services (remote console, running game).
    bool initServices(const std::string& user, const std::string& password, int port);
    bool enableRemoteConsole(const std::string& user, const std::string& password, int port);
    bool disableRemoteConsole();
    bool stopRemoteConsole();
    bool deleteAllRegisteredObjects();
    // With event logging on: creates the event logger, names it after the
    // port and the local time under the mod's "Logs/" and writes its
    // opening; a log that cannot be opened is logged and dropped.
    void openEventLog();
    // Ends the document and drops the logger; true.
    bool closeEventLog();
    EventLogger* getEventLogger() const override { return m_serverShell.m_eventLogger.get(); }
    // The local time event logs are named after.
    void setWallClock(std::time_t (*clock)()) { m_serverShell.m_wallClock = clock; }
    kov2::RemoteConsoleServer* getRemoteConsole() const { return m_serverShell.m_remoteConsole.get(); }
    bool isRemoteConsoleStarted() const { return m_serverShell.m_remoteConsoleStarted; }

    // The consoles' quit commands set the quit flag.
    bool installQuitHandlers();
    void setQuit() { m_quit = true; }
    bool getQuit() const { return m_quit; }

    // The window, the message pump and console input (SetupPump.cpp).
    // Creates and opens the window with the client size of the chosen
    // display mode and adds the message listener.
    bool openWindow(int32_t width, int32_t height, bool fullScreen);
    kov2::rend::IWindow* getWindow() const { return m_window.get(); }
    // Pumps messages until the window has the focus; false once the quit
    // flag is set. A process without a window does not wait.
    bool waitForWindowFocus();
    // Drains the platform's event queue without waiting. A quit event, SIGINT
    // or SIGTERM sets the quit flag. Lines typed on standard input stay
    // queued: only updateConsole runs them, so a pump inside a load never
    // re-enters the console.
    void pumpMessages();
    // The window listener's work; 1 when the message was handled.
    int onWindowMessage(uint32_t message, uintptr_t wParam);
    // Once per frame: the lines typed on standard input in order, then the
    // pending remote console line and the typed characters. Always false.
    bool updateConsole();
    // The next frame makes the text the second console's input line.
    void setRemoteConsoleCurrentLine(const std::string& text);
    void setConsoleShown(bool shown) { m_inputState.m_consoleShown = shown; }
    bool isConsoleShown() const { return m_inputState.m_consoleShown; }

    // Input devices, input samples and game keys (SetupInput.cpp).
    // Creates the input devices (keyboard only on a dedicated server) and the
    // threaded input; false when no device or no threaded input can be had.
    bool tryInitInput();
    void releaseInput();
    // Handles every sample queued since the last call; true.
    bool pollInput();
    // pollInput while the terrain editor runs: each sample drives the editor.
    void pollTerrainEditorInput();
    void handleGameKeys(kov2::io::GameInput& input);
    // The application keys that need the local player (menu hidden, no editor tool active).
    void handleLocalPlayerKeys(const kov2::io::GameInput& input);
    // The first local player id names a player of the player manager.
    bool hasLocalPlayer() const;
    // The active editor tools' turn at a sample of the first local player.
    void handleToolInput(kov2::io::PlayerInput& playerInput, kov2::io::GameInput& gameInput, int playerId);
    void filterPlayerInput(kov2::io::PlayerInput& input, int playerId);
    void setPlayerControlMap(const std::string& name, int playerId);
    // Keeps the system's task-switch keys from a full-screen game; nothing
    // without a display.
    void setSystemKeysBlocked(bool restore);
    ThreadedInput* getThreadedInput() const { return m_inputState.m_threadedInput.get(); }
    float getTickLength() const { return m_inputState.m_tickLength; }
    // Hands the render set-up what its frame reads of the application.
    void fillFrameInputs();
    int getSampleCount() const { return m_inputState.m_sampleCount; }
    // The players whose input this process samples; the first is the local player.
    std::vector<int>& localPlayerIds() { return m_inputState.m_localPlayerIds; }
    // What input set-up waits with between its tries.
    void setInputRetrySleep(void (*sleep)(uint32_t milliseconds)) { m_inputState.m_inputRetrySleep = sleep; }

    // The game object (owned; one reference) and its flags.
    void setGame(IGame* game);
    IGame* getGame() const { return m_game; }
    // Starts a hosted game (nothing while a game runs). An internet game or
    // a server that cannot start ends the process with exit code 1.
    void startGame(const GameStartArguments& arguments);
    // Starting games (SetupGameStart.cpp). Releases the current game and
    // makes a new one of the class for the game interface; null on failure.
    IGame* createGame(uint32_t classId);
    // Ends a running game, marks a game as running and runs "Common/Init.con".
    void prepareLevel(const std::string& unused);
    // The same for a joined game: the settings' dedicated flag, which that
    // script turns into the process's, is off while it runs.
    void prepareClientLevel();
    // kind 1 skirmish, 2 campaign: a server without network; false when refused.
    bool startSinglePlayer(int team, int kind, int teamRatio1, int teamRatio2, int count, float botSkill);
    bool startJoinGame(const std::string& address, const std::string& playerName, int team,
                       const std::string& password);
    // Connects the game client to "host[:port]" (port 14567 by default); the
    // transport's result, 1 when connected. Without a game client a general failure.
    int connectToServer(const std::string& address, const std::string& playerName, int team,
                        const std::string& password);
    // Joins the last server again; false without one or when it refuses.
    bool reconnect(const std::string& password);
    // A player of this machine with its control map; false when the game or the input refuses it.
    // The control map a local player's input goes through.
    static constexpr const char* c_playerControlMap = "defaultPlayerInputControlMap";
    bool createLocalPlayer(const std::string& name, int team, const std::string& controlMap);
    // What a game client takes from the application: the mod paths, the
    // installed mods, the restart into another mod and the wait's quit test.
    void configureClient(GameClient& client);
    // The join menu's status and error after a failed join (1 to 3; 1, 2 or 4).
    void showJoinFailure(int result, bool reconnecting);
    // Restarts into another installed mod to join the server again; the
    // password goes to the new process through its environment, never its
    // argument vector (returns only when the restart is refused).
    void restartIntoMod(const std::string& mod, const std::string& arguments, const std::string& password);
    static constexpr const char* c_joinPasswordVariable = "HALVO_JOIN_PASSWORD";
    // The reconnect password of a client that restarts to join a restarted server.
    static constexpr const char* c_reconnectPasswordVariable = "HALVO_RECONNECT_PASSWORD";
    // The join and reconnect passwords a restart handed over; taken once, at start.
    void takeHandedOverPassword();
    // startGame's part between the loading state and the lighting refresh.
    void hostGame(const GameStartArguments& arguments);
    // The multiplayer lobby; a dedicated server, which has no menus, makes
    // it when it first hosts and starts the host services the menus would.
    TWMultiplayerLobby* getLobby() const { return m_lobby.get(); }
    // The lobby of a client's join screens: made on first need, with the browser the screens show.
    matchmaking::JoinMatchmaking* makeJoinLobby(matchmaking::ServerBrowser* browser);
    // A join of the menus, run in the next frame; a failure goes back to the menus.
    void requestMenuJoin(const std::string& address, const std::string& password);
    // The command line's join (a restart after the server changed its map,
    // or into another mod) as the LAN menu joins: the loading screen shows
    // the server and the progress. False without menus.
    bool joinThroughMenus(const std::string& address, const std::string& password);
    // The loading screen's answers and the client's reports each frame: a
    // typed password joins the same server again; a disconnect or cancelled
    // join shows its message there.
    void forwardJoinReports();
    // A host start of the create-game screen: the map list and the server
    // settings written, then hosting in the next frame, or a restart with
    // "+hostServer 1" while a game object exists; false when refused.
    bool hostFromMenus(const HostGameRequest& request);
    // The create-game screen's fields from the saved server settings (no password).
    void fillHostRequest(HostGameRequest& out);
    // Reads the server settings and the map list again (the file then names
    // the level after this one) and hosts the current level behind the
    // loading screen.
    bool restartStartHost();
    // Hosts with the loaded server settings; the "lan" listing starts with
    // it, but for a single-player game (which has no network).
    bool continueStartHost(bool singlePlayer = false);
    void startListingServices(int gamePort);
    // "Halvo port: ", "Internet query port: ", "Second listing query port: " on the console.
    void printPorts();
    bool isGameRunning() const { return m_session.m_gameRunning; }
    bool isGameStarted() const { return m_session.m_gameStarted; }
    void setGameStarted(bool started) { m_session.m_gameStarted = started; }
    void setGameRunning(bool running) { m_session.m_gameRunning = running; }

    // The mod of the current level (the map list's entry).
    const std::string& getCurrentLevelMod() const { return m_serverShell.m_maps.current.mod; }

    // Server settings and their file (SetupServerSettings.cpp).
    // Resets the record, runs the settings file (in a restarted process
    // then the settings the restart carried over) and tidies what it set;
    // the record is copied to out.
    bool loadServerSettings(ServerSettings& out);
    // Writes the record as the settings file, then loads it again; nothing
    // while a load runs. The only writer of the settings file: the operator
    // edits it too.
    void saveServerSettings(ServerSettings settings);
    // What a restart carries over to the new process: the settings the
    // record holds unlike the settings file as last loaded (typed on the
    // console meanwhile), written to "Settings/Restart/"; the file stays
    // as the operator left it.
    void keepServerSettingsForRestart();
    static bool isLoadingServerSettings();
    // Sets the record's value and the process's dedicated flag.
    void setServerDedicated(bool dedicated);
    // 0 for an unpure current mod, else the record's level.
    int getServerContentCheck() const override;
    // Rewrites "Settings/banlist.con" from the running server's ban list.
    bool saveBanList() override;
    // Written to the debug log and the console even while quiet messages are off.
    void writeAuditLine(const std::string& text) override;
    // The remote console's ConsoleInfo service: while on, the server's chat lines are queued for it.
    void addConsoleInfoLine(const std::string& line) override;

    // The level commands the server shell leaves to the application
    // (ServerShell.cpp).
    void setGamePlayMode(int mode);
    void loadAdminSettings() override;
    // One batch line per level and mode of the current mod; sets the quit flag.
    bool writeContentCrcBatch(const std::vector<LevelRecord>& levels);
    bool isContentCrcRequested() const override { return m_launch.m_contentCrcRequest; }
    // Appends the checksum line to "mods/<mod>/contentCrc32.con" as a whole
    // line or not at all; sets the quit flag.
    bool writeContentCrc(uint32_t crc) override;
    std::vector<uint32_t> getContentCrcs(const std::string& menuKey) const override;

    // The render side: settings, text overlays and load progress.
    RenderSetup* getRenderSetup() const { return m_clientShell.getRenderSetup(); }
    // Renderer start-up on the window (SetupRender.cpp); false ends start-up.
    bool registerTextureHandlers();
    bool registerShaderHandler();
    bool initRenderer();
    // Text-mode statistics of a process that does not render: frame rate
    // (console.showFPS) or all statistics (console.showStats).
    void drawTextModeStatistics(float frameTime);
    // While console.showNetGraph is on, a joined client's transport rates
    // go to the network graphs once a frame.
    void updateNetworkGraphs();
    bool isNetworkStatisticsOn() const override { return m_clientShell.m_showNetGraph; }
    bool toggleAIStatistics() override { return m_clientShell.m_showAIStats = !m_clientShell.m_showAIStats; }

    // Sound (SoundSetup.h).
    SoundSetup* getSoundSetup() const { return m_clientShell.getSoundSetup(); }
    bool initSound();
    // After the settings files: the primary format and the voice pool.
    bool initVoiceManager();
    void updateSound(float seconds);
    void shutdownSound();

    // The name-tag drawer Setup::init makes; null before.
    NameTagDrawer* getNameTagDrawer() const { return m_clientShell.getNameTagDrawer(); }
    void setNameTagDistance(float distance, float scope);

    // What the game layer reads and changes of the application.
    bool isDedicatedServer() const override { return m_launch.m_dedicated; }
    const std::vector<LevelRecord>& getMapList() const override { return m_serverShell.m_maps.levels; }
    // A voted or administered map change.
    bool changeLevel(const LevelRecord& level) override;
    const LevelRecord& getCurrentLevel() const override { return m_serverShell.m_maps.current; }
    const std::string& getCurrentModName() const override { return m_mods.m_currentModName; }
    int getGamePlayMode() const override { return m_session.m_gamePlayMode; }
    const ServerSettings& getServerSettings() const override { return m_serverShell.m_serverSettings; }
    void onRemoteAdminEnabled(const std::string& password) override;
    void onRemoteAdminDisabled() override { m_serverShell.m_remoteAdminEnabled = false; }
    void limitNameTagDistance(float distance, float scope) override;

    // Application properties and pause (SetupProperties.cpp).
    // Team below 1 counts as 1, above 2 as 2.
    void setBeforeSpawnCameraPosition(int team, const kov2::Vec3& position);
    const kov2::Vec3& getBeforeSpawnCameraPosition(int32_t team) override;
    kov2::Vec2 getWorldSize() override { return kov2::Vec2(m_mods.m_worldSizeValue, m_mods.m_worldSizeValue); }
    std::string getLevelPath() override { return m_mods.m_levelPath; }
    // The first distance set (or the first a level's settings set) is the
    // maximum that the menu's view distance percentage scales.
    void setViewDistance(float distance);
    float getViewDistance() const override;
    void beginLevelSettings() override;
    void endLevelSettings() override;
    // The video options' environment-map switch: stored, and the standard
    // meshes' environment maps follow it.
    void setEnvironmentMaps(bool on);
    bool getEnvironmentMaps() const { return m_clientShell.m_environmentMaps; }
    // A request marks the toggle; the end of the frame carries it out.
    bool toggleGamePause(bool outputMessage);
    bool isTogglePausePending() const { return m_session.m_togglePause; }
    // The render view keeps the 4:3 ratio whatever it is given.
    static float correctAspectRatio(float) { return 0.75f; }

private:
    // What every tool option does first: the log handler, the null
    // renderer, the engine and the text logs.
    bool startEngineForTool();
    OptionResult runTool(int id, const std::string& value);
    // The light-map tool: mode 0 traces the terrain of the level named by
    // text, mode 2 merges its traced light maps (text: level, brightness,
    // shadow threshold). Starts and shuts down the engine itself.
    OptionResult traceLightmaps(const std::string& text, int mode);
    bool loadLevelForLightmaps(const std::string& levelPath, int mode);
    // Traces the loaded level's terrain (mode 0) or objects (mode 1): on the
    // renderer when the process has one, else on the processor.
    bool traceLevelLightmaps(int mode);
    // The value of a +game or +config option may name a file or folder.
    static bool isSafeNameOption(const char* option, const std::string& value);
    // Why such a value is refused; null when it is not.
    static const char* nameOptionProblem(const std::string& value);
    // Whether the working folder holds the start script of the mod the
    // command line chooses; an Error when it does not.
    bool findGameFolder(const std::string& commandLine) const;
    void runStartupScript();
    void mainLoop();
    // The stand-in console of a process without a window: typed lines from
    // standard input, console output on standard output.
    void startTextConsole();
    void stopTextConsole();
    void runTypedLines();
    void reportAssertion(const std::string& module, const std::string& file, int line,
                         const std::string& expression, const std::string& text);
    void reportError(const std::string& module, const std::string& file, int line, const std::string& expression,
                     const std::string& text);

    LaunchOptions m_launch;
    ModState m_mods;
    GameSession m_session;
    LogSwitches m_logSwitches;
    kov2::MessageRepeatFilter m_repeatedMessages;
    ClientShell m_clientShell;
    std::unique_ptr<MenuOptions> m_menuOptions;
    float m_maxViewDistanceBeforeLevel = -1.0f;
    // The say key opened the HUD's chat line on this input sample: its own
    // character is not typed into it.
    bool m_chatOpenedThisSample = false;
    std::unique_ptr<TWMultiplayerLobby> m_lobby;
    // In-game panels: shared, as their type is SetupPanels.cpp's own.
    std::shared_ptr<SetupPanels> m_panels;
    // Single-player screens: the start asked for (shared, as the type is the menus').
    std::shared_ptr<SinglePlayerStart> m_pendingSinglePlayer;
    FramePacer m_pacer;
    // A frame past the film check: pacing, input, game, text output, updates
    // and the dedicated sleep.
    bool runFrameBody();
    // The display-mode cache a restart leaves and the system information lines.
    void restoreDisplayModeCache();
    void logSystemInfo();
    // start's two branches: the client's first request, or the dedicated server.
    void startClient();
    // A client without a display: the headless window, renderer and input.
    void startHeadlessClient();
    // The join the command line asked for, carried out before the first frame.
    void runPendingJoin();
    // The host start the menus or "+hostServer 1" asked for.
    void runPendingHost();
    // Empties the map list, runs "Settings/maplist.con" and writes it back
    // naming the level after the current one.
    void reloadMapList();
    // A headless client joins a restarted server again when its client asks
    // (what the loading menu does in a menu build).
    void joinAgainWhenAsked();
    void sleepUntilNextSample();
    bool startDedicatedServer();
    void makeSettingsFilesWritable();
    // The file a restart keeps the server settings in, and its removal
    // (the per-user copy and the installed one).
    std::string restartSettingsName() const;
    void removeRestartSettings();
    bool m_quit = false;
    // The menu showed in the last frame, with the common tab's sensitivity then.
    bool m_menuMouseShown = false;
    float m_menuMouseSensitivity = -1.0f;
    // The window holds the mouse in relative mode.
    bool m_mouseKept = false;
    IGame* m_game = nullptr;

    TextLogs m_logs;
    std::string m_computerName = "unknown";

    ServerShell m_serverShell;

    // Window and console input.
    bool initWindowAndInput();
    kov2::InterfacePtr<kov2::rend::IWindow> m_window;
    InputState m_inputState;

    // Input.
    // Asks the device manager for the wanted devices, retrying while none
    // comes; the devices made, 0 for none.
    int initInputDevices(int wanted);
    // The console key works when the menus allow it or on a dedicated server with a game.
    bool isConsoleToggleAllowed() const;
};

// The application object while it exists, else null. Set and cleared on
// the main thread only, outside the lives of the other threads that read it
// (the log handler runs on the sound, film-music and transport threads): they
// start after the Setup is made, and its shutdown ends them.
extern Setup* theSetup;

// The game object the application created last; null without one.
IGame* getCurrentGame();

} // namespace tovi::tw
