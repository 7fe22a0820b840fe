#include "TWMainNewRend/Setup.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "AI/AISettings.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/LoadStat.h"
#include "Engine/Core/Profiler.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Io/Console.h"
#include "Engine/Io/System.h"
#include "Engine/Geom/IGeometryTemplate.h"
#include "Engine/Rend/IShader.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/RendPCOpenGL/VideoModes.h"
#include "Engine/Tool/ConsoleHandlers.h"
#include "Engine/WorldObjTemplFx/EffectServices.h"
#include "Engine/ToolRayTracer/RayTracer.h"
#include "Platform/Platform.h"
#include "Platform/PlatformFile.h"
#include "Platform/PlatformLineReader.h"
#include "Platform/PlatformProcess.h"
#include "Platform/PlatformSystem.h"
#include "Platform/PlatformThread.h"
#include "Platform/PlatformTime.h"
#include "TWGame/SettingsScript.h"
#include "TWMainNewRend/AppWindow.h"
#include "TWMainNewRend/CommandLineActions.h"
#include "TWMainNewRend/CommandLineTools.h"
#include "TWMainNewRend/EngineStart.h"
#include "TWMainNewRend/Installation.h"
#include "TWMainNewRend/LogHandler.h"
#include "TWMainNewRend/MenuOptions.h"
#include "TWMainNewRend/ProcessRestart.h"
#include "TWMainNewRend/SinglePlayerGames.h"
#include "TWMainNewRend/HostStart.h"
#include "TWMainNewRend/InGamePanels.h"
#include "TWMainNewRend/InputSetup.h"
#include "TWMainNewRend/MenuHostSetup.h"
#include "TWMainNewRend/WindowRenderer.h"
#include "TWMainNewRend/MenuPointer.h"
#include "TWMainNewRend/MenuPreview.h"
#include "TWMainNewRend/NameTagDrawer.h"
#include "TWMainNewRend/RenderSetup.h"
#include "TWMainNewRend/ServerShell.h"
#include "TWMainNewRend/SoundServices.h"
#include "TWMainNewRend/SoundSetup.h"
#include "TWMainNewRend/TextConsole.h"
#include "TWMenu/LoadMenu.h"
#include "TWMenu/TWMenu.h"
#include "TWSoundEngine/SoundScriptParser.h"
#include "Engine/World/IGame.h"
#include "TWMainNewRend/SimpleParser.h"
#include "TWMainNewRend/ToolManager.h"
#include "TWMainNewRend/TWMultiplayerLobby.h"
#include "TWThreadedInput/ThreadedInput.h"

namespace tovi::tw {

using namespace kov2;

Setup* theSetup = nullptr;

namespace {

constexpr const char* c_setupSource = "TWMainNewRend\\Setup";

// What a restart of a full-screen client leaves: the desktop's display mode.
constexpr const char* c_displayModeCache = "cache/orgDisplayMode.dat";
constexpr size_t c_displayModeRecordSize = 156;

// Lines of standard input waiting for the frame; a flood waits in the pipe.
} // namespace

std::string getVersionText() { return formatString("Community Debug v%d.%d", 1, 6); }

std::string getFullVersionText() { return "Halvo " + getVersionText(); }

std::string getBuildStamp() { return "Halvo (Ver: " __DATE__ " " __TIME__ ")"; }

Setup::Setup()
    : m_commandLine(std::make_unique<CommandLineActions>(*this)),
      m_commandLineTools(std::make_unique<CommandLineTools>(*this)),
      m_session(*this),
      m_logHandler(std::make_unique<LogHandler>(*this)),
      m_installation(std::make_unique<Installation>(*this)),
      m_processRestart(std::make_unique<ProcessRestart>(*this)),
      m_singlePlayer(std::make_unique<SinglePlayerGames>(*this)), m_hostStart(std::make_unique<HostStart>(*this)),
      m_panels(std::make_unique<InGamePanels>(*this)), m_pointer(std::make_unique<MenuPointer>(*this)),
      m_input(std::make_unique<InputSetup>(*this)), m_windowRenderer(std::make_unique<WindowRenderer>(*this)),
      m_menuHostSetup(std::make_unique<MenuHostSetup>(*this)), m_textConsole(std::make_unique<TextConsole>(*this)),
      m_clientShell(rend::isHeadless()),
      m_menuOptions(std::make_unique<MenuOptions>(*this)), m_serverShell(*this),
      m_window(std::make_unique<AppWindow>(*this))
{
    m_serverShell.m_consoleRun = std::make_unique<ConsoleRunHandler>(*io::secondaryConsole);
    m_serverShell.m_consoleMessage = std::make_unique<ConsoleMessageHandler>(*io::secondaryConsole);
    m_serverShell.m_consoleInfo = std::make_unique<ConsoleInfoHandler>(*io::secondaryConsole);
    theSetup = this;
    world::setGameSetup(this);
    setGameApplication(this);
    world::setIntensityScaleSource(
        [] { return theSetup != nullptr ? theSetup->clientShell().m_intensityScale : 1.0f; });
    getRenderSetup()->m_pumpMessages = [this] { m_window->pumpMessages(); };
    getRenderSetup()->loadProgress().m_blockSystemKeys = [this](bool restore) { m_input->setSystemKeysBlocked(restore); };
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // The file layer reports to the load statistics from the first file on.
    if (loadStat == nullptr)
        loadStat = new LoadStat();
}

Setup::~Setup()
{
    // The listing services say goodbye while the sockets and the game still exist.
    m_session.dropLobby();
    m_textConsole->stop();
    m_serverShell.m_remoteConsole.reset();
    if (m_game != nullptr)
        m_game->release();
    m_logHandler->closeLogFiles();
    if (world::getGameSetup() == this)
        world::setGameSetup(nullptr);
    if (getGameApplication() == this)
        setGameApplication(nullptr);
    if (theSetup == this) {
        theSetup = nullptr;
        world::setIntensityScaleSource(nullptr);
    }
}

int Setup::run(const std::string& commandLine)
{
    // The quit event of a server manager: here SIGINT and SIGTERM, caught
    // before anything else so an early signal is not fatal.
    if (!platform::catchQuitSignals())
        DebugMessage(DTError, c_setupSource, __LINE__)
            << "Couldn't create quit event with name '" << c_quitEventName << "'";
    // A folder that is no game folder gets nothing written into it.
    if (!m_commandLine->findGameFolder(commandLine))
        return 1;
    // A second process in the folder would write over the first one's logs
    // and process-id file: it stops before it touches either.
    if (!lockProcessIdFile())
        return 1;
    writeProcessIdFile(false);

    SimpleParser parser('+');
    addCommandLineOptions(parser);
    std::printf("cmd:%s\n", parser.maskSecrets(commandLine).c_str());
    std::fflush(stdout);
    m_textConsole->start();
    CommandLineActions::OptionResult options = m_commandLine->processCommandLine(commandLine);
    m_processRestart->takeHandedOverPassword();
    if (options.finished) {
        m_textConsole->stop();
        return options.exitCode;
    }

    int exitCode = 1;
    if (init()) {
        if (start(commandLine)) {
            runStartupScript();
            // The loads below draw their progress through the menus, which
            // the frame's inputs name: the first frame has not filled them.
            fillFrameInputs();
            m_session.runPendingJoin();
            m_hostStart->runPending();
            m_singlePlayer->runPending();
            mainLoop();
            m_session.deleteAllRegisteredObjects();
            exitCode = m_launch.m_exitCode;
        }
        serverShell().closeEventLog();
        serverShell().stopRemoteConsole();
    }
    shutdown(true);
    m_textConsole->stop();
    return exitCode;
}

bool Setup::init()
{
    LogHandler::installLogHandlers();
    if (m_launch.m_start.hostServer || m_launch.m_dedicated) {
        if (m_launch.m_dedicated) {
            // The headless renderer switch also keeps the world from making visual parts.
            m_clientShell.m_showMenu = false;
            m_clientShell.m_rendering = false;
            rend::setHeadless(true);
            getRenderSetup()->setHeadless(true);
            // No strategic map pictures without graphics.
            AISettings::setApplicationFlag(false);
            m_clientShell.m_frameRateLimit = 2.0f * c_inputSampleRate;
        }
        if (!m_launch.m_contentCrcRequest && !m_launch.m_mapListForCrcRequest)
            serverShell().chooseModFromMapList();
    }
    if (!m_launch.m_dedicated && !startWindowSystem(*getRenderSetup()))
        startHeadlessClient();
    if (!registerEngineModules())
        return false;
    io::mainConsole->setUseRelativePaths(true);
    if (!initNetworking() || !m_installation->setTextLanguage() || !m_logHandler->openLogFiles())
        return false;
    m_mods.loadCustomGames();
    m_mods.mountArchives(m_mods.m_currentModName);
    restoreDisplayModeCache();
    logSystemInfo();
    if (!initWindowAndInput())
        return false;
    m_clientShell.makeNameTagDrawer();
    m_menuHostSetup->createMenuHost();
    if (!createEditorTools())
        return false;
    return m_window->waitForWindowFocus();
}

void Setup::startHeadlessClient()
{
    // A client without a display keeps rendering on but runs on the
    // headless window, the null renderer and the null input.
    // Without a menu host a command-line request counts without a restart.
    rend::setHeadless(true);
    getRenderSetup()->setHeadless(true);
    m_clientShell.m_headlessClient = true;
    m_clientShell.m_frameRateLimit = 2.0f * c_inputSampleRate;
}

void Setup::restoreDisplayModeCache()
{
    // A restart of a full-screen client leaves the desktop's mode here. This
    // program never changes the display mode, so the record is only checked
    // and the file always goes: a stale one must not outlive a second start.
    if (io::fileManager == nullptr || !io::fileManager->exists(c_displayModeCache))
        return;
    if (getRenderSetup()->getFullScreen()) {
        uint8_t record[c_displayModeRecordSize] = {};
        uint32_t read = 0;
        if (!io::fileManager->readFile(c_displayModeCache, record, sizeof record, read))
            read = 0;
        // A short record or absurd sizes are refused with a Warning.
        rend::DisplayMode saved;
        rend::readDisplayModeRecord(record, read, saved);
    }
    io::fileManager->deleteFile(c_displayModeCache);
}

void Setup::logSystemInfo()
{
    DebugMessage(DTLog, c_setupSource, __LINE__) << "SystemInfo:";
    DebugMessage(DTLog, c_setupSource, __LINE__) << "-----------\n";
    if (!io::detectProcessor())
        return;
    DebugMessage(DTLog, c_setupSource, __LINE__) << "Cpu:";
    DebugMessage(DTLog, c_setupSource, __LINE__)
        << "Running on " << io::getProcessorName() << " at " << io::getProcessorMHz() << " MHz";
    if (io::has3DNow())
        DebugMessage(DTLog, c_setupSource, __LINE__) << "Supports AMD 3DNow";
    if (io::hasMMX())
        DebugMessage(DTLog, c_setupSource, __LINE__) << "Supports MMX";
    if (io::hasSSE())
        DebugMessage(DTLog, c_setupSource, __LINE__) << "Supports SSE";
    if (io::hasSSE2())
        DebugMessage(DTLog, c_setupSource, __LINE__) << "Supports SSE2";
    DebugMessage(DTLog, c_setupSource, __LINE__) << "";
}

bool Setup::start(const std::string&)
{
    if (m_clientShell.m_rendering && !getRenderSetup()->fonts().load())
        return false;
    // The console shows only over its band.
    if (m_clientShell.m_rendering)
        getRenderSetup()->consoleBand().set(true);
    // Without a sound driver the game runs silent.
    if (SoundServices::wantsDevice(m_launch.m_dedicated, m_clientShell.m_headlessClient))
        m_clientShell.installSoundServices();
    // Clients parse their templates' sound scripts, with a device or
    // without; a dedicated server keeps the paths only.
    if (!m_launch.m_dedicated)
        sound::installSoundScriptLoader();
    initSound();
    if (!loadSettings())
        return false;
    getSoundSetup()->initVoiceManager();
    // The menus' sound options would apply the profile's voice count; they do not exist yet.
    getSoundSetup()->applyVoiceCount();
    io::initTime();
    m_pacer.reset();
    if (!m_clientShell.initMenuState())
        return false;
    m_menuHostSetup->startMenuHost();
    m_mods.m_productId = m_mods.m_currentModName.empty() ? "halvo" : m_mods.m_currentModName;
    // The menus' level list is what the batch covers; there is none yet.
    if (m_launch.m_mapListForCrcRequest)
        serverShell().writeContentCrcBatch({});
    if (m_game != nullptr || (!m_launch.m_dedicated && m_clientShell.m_rendering)) {
        startClient();
        return true;
    }
    return startDedicatedServer();
}

void Setup::startClient()
{
    // Only the first request that applies: the menu host opens a requested
    // interface, hosts, or continues a skirmish or a campaign.
    if (m_session.m_gameRunning)
        return;
    // Taking the interface request clears its number.
    const int interfaceId = m_launch.m_start.interfaceId;
    switch (m_launch.m_start.takeFirst()) {
    case StartRequests::Join:
        DebugMessage(DTDebug, c_setupSource, __LINE__) << "mJoinServer: " << m_launch.m_start.joinAddress;
        if (!m_launch.m_start.joinPassword.empty())
            DebugMessage(DTDebug, c_setupSource, __LINE__) << "mMenu->setPassword: " << SimpleParser::c_mask;
        if (m_launch.m_start.joinInternet) {
            DebugMessage(DTError, c_setupSource, __LINE__) << "This executable doesn't support internet games.";
            m_logHandler->closeLogFiles();
            platform::exitProcess(1);
        }
        // The LAN menu joins in its next frame, after the start-up script
        // (which may define the player's control map); without menus the
        // join runs there too.
        if (!m_menuHostSetup->joinThroughMenus(m_launch.m_start.joinAddress, m_launch.m_start.joinPassword))
            m_launch.m_joinPending = true;
        break;
    case StartRequests::Host:
        DebugMessage(DTDebug, c_setupSource, __LINE__) << "Starting server: " << (m_launch.m_dedicated ? 1 : 0);
        // The create-game screen's restart: the menus host after the start-up script.
        if (m_clientShell.getMenuHost() != nullptr)
            m_launch.m_hostPending = true;
        break;
    case StartRequests::ContinueSkirmish:
        m_singlePlayer->continueSkirmish();
        break;
    case StartRequests::ContinueCampaign:
        m_singlePlayer->continueCampaign();
        break;
    case StartRequests::Interface:
        if (TWMenu* menu = m_clientShell.getMenuHost())
            menu->goToInterface(interfaceId);
        break;
    default:
        break;
    }
}

bool Setup::startDedicatedServer()
{
    DebugMessage(DTDebug, c_setupSource, __LINE__) << "Dedicated Server, textbased running..";
    ServerSettings settings;
    serverShell().loadServerSettings(settings);
    serverShell().reloadMapList();
    serverShell().openEventLog();
    m_hostStart->continueStartHost();
    return true;
}

bool Setup::loadSettings()
{
    m_installation->setUpProfiles();
    m_installation->makeSettingsFilesWritable();
    std::string result;
    io::mainConsole->run(getReadPath("Settings/Default.con"), {}, result);
    // The player's profile is the menus' business: a dedicated server has
    // neither. Profiles are shared: they may set settings only.
    if (!m_launch.m_dedicated)
        runSettingsFile(getReadPath("Settings/Profile.con"), result);
    // The current profile's sound options, which its Sound.con names.
    runSettingsFile(getReadPath("Settings/Sound.con"), result);
    // The menus that take the settings over do not exist yet.
    if (m_inputState.m_threadedInput != nullptr)
        m_inputState.m_threadedInput->setDefaultControlMap(ThreadedInput::c_defaultGameControlMap);
    return true;
}

bool Setup::shutdown(bool restoreDisplay)
{
    m_clientShell.m_rendering = false;
    // The lobby and the preview go with the menus; there is no menu host besides them.
    m_session.dropLobby();
    m_clientShell.menuPreview().close();
    m_menuHostSetup->destroyMenuHost();
    deleteNetworkManager();
    m_clientShell.dropNameTagDrawer();
    // What the light-map tracer made on the renderer goes before the renderer does.
    if (rayTracer != nullptr) {
        rayTracer->releaseDeviceObjects();
        rayTracer->setWindow(nullptr, nullptr);
    }
    getRenderSetup()->release();
    // Objects call their templates as they go, so objects made outside a
    // game (console, editors) go first.
    if (world::objectManager != nullptr)
        world::objectManager->clearWorld();
    if (world::objectTemplateManager != nullptr)
        world::objectTemplateManager->removeAllTemplates();
    if (geom::geometryTemplateManager != nullptr)
        geom::geometryTemplateManager->releaseAll();
    DebugMessage(DTWarning, c_setupSource, __LINE__)
        << "geom::geometryTemplateManager->deleteAll() temporarly removed, must be put back in order to restart levels";
    if (rend::shaderManager != nullptr)
        rend::shaderManager->unloadAll();
    if (rend::textureManager != nullptr)
        rend::textureManager->unloadAll();
    if (getWindow() != nullptr)
        getWindow()->close();
    m_input->releaseInput();
    getSoundSetup()->shutdownSound();
    sound::removeSoundScriptLoader();
    destroyTheProfiler();
    if (rend::renderer != nullptr)
        rend::renderer->shutdown();
    // The display mode is never changed here, so there is none to restore.
    (void)restoreDisplay;
    toolManager().clear();
    shutdownEngineModules();
    m_input->setSystemKeysBlocked(true);
    return true;
}

void Setup::setGame(IGame* game)
{
    if (m_game != nullptr)
        m_game->release();
    m_game = game;
}

void Setup::runStartupScript()
{
    if (m_launch.m_restart || m_launch.m_start.interfaceId >= 0)
        return;
    const bool french =
        compareNoCase(m_mods.m_language, "French") == 0 && compareNoCase(m_mods.m_currentModName, "virev2") == 0;
    std::string result;
    io::mainConsole->run(french ? "Common/StartupFrench.con" : "Common/Startup.con", {}, result);
}

bool Setup::initWindowAndInput()
{
    m_windowRenderer->registerTextureHandlers();
    // A process that draws nothing (a dedicated server) loads no texture.
    if (rend::textureManager != nullptr)
        rend::textureManager->setDisabled(!m_clientShell.m_rendering);
    m_windowRenderer->registerShaderHandler();
    // The renderer's start opens the window, once the display mode is known.
    if (!m_windowRenderer->initRenderer() || !m_input->tryInitInput())
        return false;
    // The decal manager's class may be missing: the game then has no decals.
    getRenderSetup()->createShadowManager();
    getRenderSetup()->createDecalManager();
    getRenderSetup()->createPatchShaderBuilder();
    getRenderSetup()->createObjectDrawer();
    return m_textConsole->installQuitHandlers();
}

void Setup::mainLoop()
{
    m_textConsole->startTypedLines();
    static unsigned s_mainSlot = Profiler::NoTimerId;
    for (bool more = true; more;) {
        if (theProfiler != nullptr)
            theProfiler->startGlobalTimer();
        {
            ProfileScope main("Main", &s_mainSlot);
            more = updateFrame();
        }
        // A restart in the frame may have shut the profiler down.
        if (theProfiler != nullptr)
            theProfiler->stopGlobalTimer();
    }
}

std::string Setup::getReadPath(const std::string& name) { return m_installation->getReadPath(name); }

std::string Setup::getWritePath(const std::string& name) { return m_installation->getWritePath(name); }

void Setup::applyBloodSetting() { m_installation->applyBloodSetting(); }

void Setup::requestRestart(const std::string& arguments, const std::string& mod)
{
    m_processRestart->request(arguments, mod);
}

void Setup::writeAuditLine(const std::string& text) { m_logHandler->writeAuditLine(text); }

void Setup::addConsoleInfoLine(const std::string& line) { m_serverShell.addConsoleInfoLine(line); }

int Setup::getServerContentCheck() const { return m_serverShell.getServerContentCheck(); }

bool Setup::saveBanList() { return m_serverShell.saveBanList(); }

void Setup::loadAdminSettings() { m_serverShell.loadAdminSettings(); }

bool Setup::writeContentCrc(uint32_t crc) { return m_serverShell.writeContentCrc(crc); }

std::vector<uint32_t> Setup::getContentCrcs(const std::string& menuKey) const
{
    return m_serverShell.getContentCrcs(menuKey);
}

bool lockProcessIdFile()
{
    switch (platform::lockProcessIdFile(Setup::c_processIdFile)) {
    case platform::ProcessIdLock::Held:
        return true;
    case platform::ProcessIdLock::HeldByOther:
        DebugMessage(DTError, c_setupSource, __LINE__)
            << "Another Halvo runs in this folder (it holds " << Setup::c_processIdFile
            << "): give each server a folder of its own";
        return false;
    default:
        DebugMessage(DTWarning, c_setupSource, __LINE__)
            << "Couldn't lock " << Setup::c_processIdFile << ": a second server in this folder would go unnoticed";
        return true;
    }
}

bool writeProcessIdFile(bool ending)
{
    std::string content = ending ? std::string("-1")
                                 : std::to_string(platform::currentProcessId()) + "\n" +
                                       std::to_string(platform::currentThreadSystemId());
    // In place under the lock; without one (it could not be taken), replaced whole.
    if (platform::rewriteLockedProcessIdFile(content) ||
        platform::replaceFileContents(Setup::c_processIdFile, content, 0644))
        return true;
    DebugMessage(DTWarning, c_setupSource, __LINE__) << "Couldn't write " << Setup::c_processIdFile;
    return false;
}

} // namespace tovi::tw
