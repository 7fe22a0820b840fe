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
 * console), the mods, the launch options, the game session (starts, joins,
 * pause), the command line, the log handler, the installation's paths, the
 * process restart, the single-player games, the host start, the in-game
 * panels, the menus' pointer and host, the text console, the input, the
 * renderer on the window and the window itself. Each part's header says
 * what it does; Setup keeps the run, the frame and what the game layer asks
 * of the application.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/RefPtr.h"
#include "Engine/Io/FileUtil.h"
#include "Engine/RendWin32/IWindow.h"
#include "Engine/World/IGame.h"
#include "TWGame/EventLogger.h"
#include "TWGame/GameApplication.h"
#include "TWGame/GameEnums.h"
#include "TWGame/ServerSettings.h"
#include "TWMainNewRend/AppWindow.h"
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

namespace tovi::tw {

using kov2::world::IGame;
class CommandLineActions;
class CommandLineTools;
class Installation;
class ProcessRestart;
class SinglePlayerGames;
class HostStart;
class LogHandler;
class InGamePanels;
class MenuPointer;
class InputSetup;
class WindowRenderer;
class MenuHostSetup;
class TextConsole;
class MenuOptions;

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
    // One frame; false once the quit flag is set.
    bool updateFrame();

    // The parts the application is a shell over (see above).
    ClientShell& clientShell() { return m_clientShell; }
    const ClientShell& clientShell() const { return m_clientShell; }
    ServerShell& serverShell() { return m_serverShell; }
    const ServerShell& serverShell() const { return m_serverShell; }
    ModState& mods() { return m_mods; }
    const ModState& mods() const { return m_mods; }
    LaunchOptions& launchOptions() { return m_launch; }
    const LaunchOptions& launchOptions() const { return m_launch; }
    GameSession& session() { return m_session; }
    const GameSession& session() const { return m_session; }
    LogSwitches& logSwitches() { return m_logSwitches; }
    MenuOptions& menuOptions() { return *m_menuOptions; }
    CommandLineActions& commandLine() { return *m_commandLine; }
    CommandLineTools& commandLineTools() { return *m_commandLineTools; }
    LogHandler& logHandler() { return *m_logHandler; }
    Installation& installation() { return *m_installation; }
    ProcessRestart& processRestart() { return *m_processRestart; }
    SinglePlayerGames& singlePlayer() { return *m_singlePlayer; }
    HostStart& hostStart() { return *m_hostStart; }
    InGamePanels& panels() { return *m_panels; }
    MenuPointer& pointer() { return *m_pointer; }
    MenuHostSetup& menuHostSetup() { return *m_menuHostSetup; }
    TextConsole& textConsole() { return *m_textConsole; }
    InputSetup& input() { return *m_input; }
    InputState& inputState() { return m_inputState; }
    WindowRenderer& windowRenderer() { return *m_windowRenderer; }
    AppWindow& window() { return *m_window; }

    // The frame loop (SetupFrame.cpp).
    // The frame loop's clock (FramePacer.h); tests install their own.
    using FrameClock = FramePacer::Clock;
    void setFrameClock(const FrameClock& clock);
    // When the previous frame began, after pacing; the length of the last frame.
    double getFrameStartTime() const { return m_pacer.getFrameStartTime(); }
    float getFrameTime() const { return m_pacer.getFrameTime(); }
    // How long the last game update that consumed samples took.
    static float getLastGameUpdateTime();
    void requestRestart(const std::string& arguments, const std::string& mod) override;
    // A dedicated server never plays a single-player game, whatever the setting says.
    int getGameMode() const override;
    LevelRecord getFollowingLevel() const override { return m_serverShell.getNextLevel(true); }

    std::string getReadPath(const std::string& name) override;
    std::string getWritePath(const std::string& name) override;
    void applyBloodSetting() override;

    EventLogger* getEventLogger() const override { return m_serverShell.m_eventLogger.get(); }

    void setQuit() { m_quit = true; }
    bool getQuit() const { return m_quit; }

    // The window, null until opened.
    kov2::rend::IWindow* getWindow() const { return m_window ? m_window->get() : nullptr; }
    void setConsoleShown(bool shown) { m_inputState.m_consoleShown = shown; }
    bool isConsoleShown() const { return m_inputState.m_consoleShown; }

    // The input state's figures.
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

    // The mod of the current level (the map list's entry).
    const std::string& getCurrentLevelMod() const { return m_serverShell.m_maps.current.mod; }

    int getServerContentCheck() const override;
    bool saveBanList() override;
    void writeAuditLine(const std::string& text) override;
    void addConsoleInfoLine(const std::string& line) override;
    void loadAdminSettings() override;
    bool isContentCrcRequested() const override { return m_launch.m_contentCrcRequest; }
    bool writeContentCrc(uint32_t crc) override;
    std::vector<uint32_t> getContentCrcs(const std::string& menuKey) const override;

    // The render side: settings, text overlays and load progress.
    RenderSetup* getRenderSetup() const { return m_clientShell.getRenderSetup(); }
    bool isNetworkStatisticsOn() const override { return m_clientShell.m_showNetGraph; }
    bool toggleAIStatistics() override { return m_clientShell.m_showAIStats = !m_clientShell.m_showAIStats; }

    // Sound (SoundSetup.h).
    SoundSetup* getSoundSetup() const { return m_clientShell.getSoundSetup(); }
    // Opens the sound device on the window.
    bool initSound();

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
    const kov2::Vec3& getBeforeSpawnCameraPosition(int32_t team) override;
    kov2::Vec2 getWorldSize() override { return kov2::Vec2(m_mods.m_worldSizeValue, m_mods.m_worldSizeValue); }
    std::string getLevelPath() override { return m_mods.m_levelPath; }
    // The first distance set (a level's first) is the maximum the menu's percentage scales.
    void setViewDistance(float distance);
    float getViewDistance() const override;
    void beginLevelSettings() override;
    void endLevelSettings() override;
    // The video options' environment-map switch; the standard meshes' maps follow it.
    void setEnvironmentMaps(bool on);
    bool getEnvironmentMaps() const { return m_clientShell.m_environmentMaps; }
    // The render view keeps the 4:3 ratio whatever it is given.
    static float correctAspectRatio(float) { return 0.75f; }

private:
    void runStartupScript();
    void mainLoop();

    LaunchOptions m_launch;
    std::unique_ptr<CommandLineActions> m_commandLine;
    std::unique_ptr<CommandLineTools> m_commandLineTools;
    ModState m_mods;
    GameSession m_session;
    LogSwitches m_logSwitches;
    std::unique_ptr<LogHandler> m_logHandler;
    std::unique_ptr<Installation> m_installation;
    std::unique_ptr<ProcessRestart> m_processRestart;
    std::unique_ptr<SinglePlayerGames> m_singlePlayer;
    std::unique_ptr<HostStart> m_hostStart;
    std::unique_ptr<InGamePanels> m_panels;
    std::unique_ptr<MenuPointer> m_pointer;
    std::unique_ptr<InputSetup> m_input;
    std::unique_ptr<WindowRenderer> m_windowRenderer;
    std::unique_ptr<MenuHostSetup> m_menuHostSetup;
    std::unique_ptr<TextConsole> m_textConsole;
    ClientShell m_clientShell;
    std::unique_ptr<MenuOptions> m_menuOptions;
    float m_maxViewDistanceBeforeLevel = -1.0f;
    FramePacer m_pacer;
    // A frame past the film check: pacing, input, game, text, updates, the dedicated sleep.
    bool runFrameBody();
    // The display-mode cache a restart leaves and the system information lines.
    void restoreDisplayModeCache();
    void logSystemInfo();
    // start's two branches: the client's first request, or the dedicated server.
    void startClient();
    // A client without a display: the headless window, renderer and input.
    void startHeadlessClient();
    void sleepUntilNextSample();
    bool startDedicatedServer();
    bool m_quit = false;
    IGame* m_game = nullptr;
    ServerShell m_serverShell;
    // Window and console input.
    bool initWindowAndInput();
    std::unique_ptr<AppWindow> m_window;
    InputState m_inputState;
};

// The application object while it exists, else null. Set and cleared on
// the main thread only, outside the lives of the other threads that read it
// (the log handler runs on the sound, film-music and transport threads): they
// start after the Setup is made, and its shutdown ends them.
extern Setup* theSetup;

// The game object the application created last; null without one.
IGame* getCurrentGame();

} // namespace tovi::tw
