// One pass of the main loop: messages, quit, pacing, input, game, text
// output, the per-frame updates and the dedicated server's sleep.
#include <algorithm>
#include <cmath>

#include "Engine/Core/Profiler.h"
#include "Engine/FxVisual/NewSky.h"
#include "Engine/Io/InputDevice.h"
#include "Engine/Io/System.h"
#include "Engine/IoFile/IFileChangeManager.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/Io/RemoteConsoleServer.h"
#include "Engine/Tool/IToolBenchmark.h"
#include "Engine/ToolTerrain/TerrainEditor.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/Game.h"
#include "TWMainNewRend/GameSession.h"
#include "TWMainNewRend/LogHandler.h"
#include "TWMainNewRend/InGamePanels.h"
#include "TWMainNewRend/AppWindow.h"
#include "TWMainNewRend/InputSetup.h"
#include "TWMainNewRend/MenuHostSetup.h"
#include "TWMainNewRend/SoundSetup.h"
#include "TWMainNewRend/TextConsole.h"
#include "TWMainNewRend/WindowRenderer.h"
#include "TWMainNewRend/MenuPointer.h"
#include "TWMainNewRend/MenuPreview.h"
#include "TWMainNewRend/NameTagDrawer.h"
#include "TWMainNewRend/ProcessRestart.h"
#include "TWMainNewRend/RenderSetup.h"
#include "TWMainNewRend/HostStart.h"
#include "TWMainNewRend/Setup.h"
#include "TWMainNewRend/SinglePlayerGames.h"
#include "TWMainNewRend/TWMultiplayerLobby.h"
#include "TWMainNewRend/TypedChars.h"
#include "TWMainNewRend/MenuOptions.h"
#include "TWMenu/ControlsMenu.h"
#include "TWMenu/MenuComponents.h"
#include "TWMenu/SpawnInterface.h"
#include "TWMenu/TWMenu.h"
#include "TWThreadedInput/ThreadedInput.h"
#include "Platform/PlatformTime.h"

namespace tovi::tw {

using namespace kov2;

namespace {

// The game's state while it is ending (no name tags).
constexpr int32_t c_gameStateEnding = 6;

float g_lastGameUpdateTime = 0.0f;
// The time of the previous frame while a film plays.
double g_filmClock = 0.0;
constexpr float c_longestFilmSoundStep = 0.25f;

// Profiler slots of the frame's sections, in the order they run.
unsigned s_inputSlot = Profiler::NoTimerId;
unsigned s_gameSlot = Profiler::NoTimerId;
unsigned s_objectManagerSlot = Profiler::NoTimerId;
unsigned s_fileManagerSlot = Profiler::NoTimerId;
unsigned s_fileChangeSlot = Profiler::NoTimerId;
unsigned s_consoleSlot = Profiler::NoTimerId;
unsigned s_standardUpdateSlot = Profiler::NoTimerId;
unsigned s_terrainEditorSlot = Profiler::NoTimerId;

// The fly-through benchmark moves the world's camera object once a frame
// while it runs; the first local player's view is drawn from that camera
// then (RenderSetup::preparePlayerView).
void flyToolBenchmark(float frameTime, bool hasLocalPlayer)
{
    if (toolBenchmark == nullptr || !toolBenchmark->isRunning() || !hasLocalPlayer || world::objectManager == nullptr)
        return;
    toolBenchmark->setCamera(world::objectManager->getCamera());
    toolBenchmark->advance(frameTime);
}

} // namespace

float Setup::getLastGameUpdateTime() { return g_lastGameUpdateTime; }

void Setup::fillFrameInputs()
{
    FrameInputs& in = getRenderSetup()->frameInputs();
    in.game = m_game;
    in.localPlayerIds = m_inputState.m_localPlayerIds;
    in.menuActive = m_clientShell.isMenuShown();
    in.menuPreview = m_clientShell.menuPreview().isOpen() ? &m_clientShell.menuPreview() : nullptr;
    in.menuHost = m_clientShell.getMenuHost();
    in.useMenu = m_clientShell.m_useMenu;
    // Spawn screen: with "RenderWhenSpawnMenu" off it hides the world.
    TWMenu* menu = m_clientShell.getMenuHost();
    in.spawnScreenUp = menu != nullptr && menu->inGameComponents() != nullptr && m_menuOptions &&
                       menu->inGameComponents()->spawnInterface().coversWorld(
                           m_menuOptions->values.video.current.renderWhenSpawnMenu);
    in.dedicatedServer = m_launch.m_dedicated;
    in.consoleShown = m_inputState.m_consoleShown;
    in.showFPS = m_clientShell.m_showFPS;
    in.showStats = m_clientShell.m_showStats;
    in.showNetGraph = m_clientShell.m_showNetGraph;
    in.showAIStats = m_clientShell.m_showAIStats;
    in.aiPathfindingDebugging = m_clientShell.m_aiPathfindingDebuggingActive;
    in.aiSensingDebugging = m_clientShell.m_aiSensingDebuggingActive;
    in.shadowsOn = m_clientShell.m_shadows;
    in.tickLength = m_inputState.m_tickLength;
    in.inputTicks = m_inputState.m_sampleCount;
    in.inputTickRate = float(InputState::c_sampleRate);
    in.frameRateLimit = &m_clientShell.m_frameRateLimit;
    in.soundVolume = m_clientShell.m_soundOptionsVolume;
    in.nameTags = getNameTagDrawer();
    in.sound = getSoundSetup();
    in.terrainEditorEnabled = tool::TerrainEditor::isEnabled();
    const std::string* texts[3] = {&tool::TerrainEditor::getStatusText(), &tool::TerrainEditor::getModeText(),
                                   &tool::TerrainEditor::getValueText()};
    for (int i = 0; i < 3; ++i)
        in.editorStatus[i] = {*texts[i], !texts[i]->empty()};
    in.editorCamera = tool::TerrainEditor::getCameraMatrix();
}

void Setup::setFrameClock(const FrameClock& clock) { m_pacer.setClock(clock); }

void Setup::sleepUntilNextSample()
{
    const double period = 1.0 / double(c_inputSampleRate);
    const double wait = std::min(SamplingClock::instance().nextSampleTime - SamplingClock::now(), period);
    platform::sleepMilliseconds(uint32_t(std::max(1.0, std::ceil(wait * 1000.0))));
}

bool Setup::updateFrame()
{
    m_window->pumpMessages();
    // The quit event of a dedicated server is a signal here; the pump has
    // already turned it into the quit flag.
    if (m_quit)
        return false;
    // While a film plays the frame only draws it, and clocks sound: the
    // film's sound plays on a voice that the sound update hands out.
    if (m_clientShell.m_rendering && getRenderSetup()->isPlayingBink()) {
        const double t = m_pacer.now();
        const float frameTime = float((t - g_filmClock) * double(m_session.m_engineSpeed));
        g_filmClock = t;
        getRenderSetup()->frameInputs().frameTime = std::max(frameTime, 0.01f);
        getRenderSetup()->renderFrame();
        // The first film frame's time runs from the last film: not a sound step.
        getSoundSetup()->updateSound(std::clamp(frameTime, 0.0f, c_longestFilmSoundStep));
        return true;
    }
    return runFrameBody();
}

bool Setup::runFrameBody()
{
    const bool headless = m_launch.m_dedicated || m_clientShell.m_headlessClient;
    const double t = m_pacer.beginFrame(m_clientShell.m_frameRateLimit, headless);
    const float frameTime = m_pacer.getFrameTime();

    // The menu host's update: the lobby's listing services, which a
    // dedicated server drives without menus.
    if (TWMultiplayerLobby* lobby = m_session.getLobby())
        lobby->think();
    // A join the menus asked for runs here, outside their update.
    m_session.runPendingJoin();
    m_hostStart->runPending();
    m_singlePlayer->runPending();
    m_menuHostSetup->forwardJoinReports();
    if (io::inputDeviceManager != nullptr && getWindow() != nullptr) {
        const io::InputDeviceFlags devices = io::inputDeviceManager->getDevices();
        if (getWindow()->hasFocus())
            io::inputDeviceManager->acquire(devices);
        else
            io::inputDeviceManager->unacquire(devices);
    }

    {
        ProfileScope section("Input", &s_inputSlot);
        for (m_input->pollInput(); m_inputState.m_sampleCount == 0 && !getRenderSetup()->m_extrapolateFrame &&
             m_inputState.m_threadedInput != nullptr && !m_quit;
             m_input->pollInput()) {
            // A headless client sleeps until the next sample is due rather than polling the clock.
            if (m_clientShell.m_headlessClient)
                sleepUntilNextSample();
        }
    }

    if (TWMenu* menu = m_clientShell.getMenuHost()) {
        if (m_clientShell.isMenuShown())
            menu->updateFrontEnd(m_inputState.m_tickLength, float(m_inputState.m_sampleCount));
        menu->setFrameTime(frameTime);
        menu->update();
        m_panels->update(frameTime);
    }
    if (m_clientShell.m_rendering)
        fillFrameInputs();
    if (m_game != nullptr) {
        ProfileScope section("Game", &s_gameSlot);
        const double before = m_pacer.now();
        // Frame interpolation starts from where the drawn objects are before the step.
        if (m_clientShell.m_rendering && m_inputState.m_sampleCount > 0)
            getRenderSetup()->saveStep();
        Game* game = dynamic_cast<Game*>(m_game);
        const bool server = m_game->queryInterface(world::IGameServer::c_iid) != nullptr;
        if (game != nullptr && (m_inputState.m_sampleCount > 0 || server))
            game->update(m_inputState.m_sampleCount, m_inputState.m_tickLength);
        if (m_inputState.m_sampleCount > 0)
            g_lastGameUpdateTime = float(m_pacer.now() - before);
        // Every client follows a restarted server, in a window or not.
        m_session.joinAgainWhenAsked();
    }

    // The graphs are drawn with the frame, once a renderer draws frames.
    m_windowRenderer->updateNetworkGraphs();
    if (m_clientShell.m_rendering) {
        // The scene's light comes from the sky's sun, as the level set it.
        if (fx::sky() != nullptr)
            getRenderSetup()->setSunVector(fx::sky()->getSunLightDirection());
        // Trees and patch terrain are not drawn yet; name tags are.
        if (getNameTagDrawer() != nullptr && m_game != nullptr && m_game->getGameState() != c_gameStateEnding)
            getNameTagDrawer()->update(frameTime);
    } else {
        m_windowRenderer->drawTextModeStatistics(frameTime);
    }

    if (m_clientShell.m_rendering) {
        flyToolBenchmark(frameTime, m_input->hasLocalPlayer());
        m_clientShell.menuPreview().update(frameTime);
        getRenderSetup()->frameInputs().gameUpdateTime = g_lastGameUpdateTime;
        getRenderSetup()->frameInputs().frameTime = frameTime;
        getRenderSetup()->renderFrame();
    }
    getSoundSetup()->updateSound(frameTime);
    m_pacer.markFrameStart(t);
    m_pointer->update();

    if (m_game != nullptr && m_game->getGameState() != c_gameStatePaused && world::objectManager != nullptr) {
        ProfileScope section("ObjectManagerFrameUpdate", &s_objectManagerSlot);
        world::objectManager->update(frameTime);
    }
    {
        ProfileScope section("fileManagerUpdate", &s_fileManagerSlot);
        if (io::fileManager != nullptr)
            io::fileManager->update();
    }
    {
        ProfileScope section("fileChangeManagerUpdate", &s_fileChangeSlot);
        if (io::fileChangeManager != nullptr)
            io::fileChangeManager->update();
    }
    {
        ProfileScope section("Console", &s_consoleSlot);
        m_textConsole->update();
    }

    if (isConsoleShown()) {
        if (m_quit)
            return false;
    } else if (m_clientShell.menuPreview().isOpen()) {
        // Typed characters reach the previewed screen's fields.
        for (char c = readTypedChar(); c != 0; c = readTypedChar())
            m_clientShell.menuPreview().typeCharacter(static_cast<unsigned char>(c));
    } else if (tool::TerrainEditor::isEnabled()) {
        // The editor's keys; its camera is the object manager's since the input step.
        ProfileScope section("TerrainEditor", &s_terrainEditorSlot);
        if (m_input->hasLocalPlayer())
            tool::TerrainEditor::handleKeys(&readTypedChar);
    } else {
        // The standard update, whose player cameras come with the players.
        ProfileScope section("StandardUpdate", &s_standardUpdateSlot);
    }

    if (m_session.m_togglePause)
        m_session.toggleGamePause(m_session.m_pauseOutputMessage);
    if (m_processRestart->isRequested())
        m_processRestart->runRequested();
    if (m_serverShell.m_remoteConsoleStarted && m_serverShell.m_remoteConsole != nullptr)
        m_serverShell.m_remoteConsole->update();
    // A message that stopped repeating gets its count line though no other follows.
    logHandler().flushRepeatedMessages();

    if (headless)
        m_pacer.sleepOutFrame();
    return !m_quit;
}

} // namespace tovi::tw
