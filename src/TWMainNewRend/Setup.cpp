#include "TWMainNewRend/Setup.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <list>

#include "AI/AISettings.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/LoadStat.h"
#include "Engine/Core/Profiler.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Io/Console.h"
#include "Engine/Io/Crc32.h"
#include "Engine/Io/System.h"
#include "Engine/Geom/IGeometryTemplate.h"
#include "Engine/GeomBase/GeomBaseSettings.h"
#include "Engine/GeomPatchTerrain/PatchTerrainTemplate.h"
#include "Engine/Rend/IShader.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/RendPCOpenGL/VideoModes.h"
#include "Engine/Tool/ConsoleHandlers.h"
#include "Engine/WorldObjTemplFx/EffectServices.h"
#include "Engine/ToolObject/ObjectTemplateAdm.h"
#include "Engine/ToolRayTracer/RayTracer.h"
#include "Platform/Platform.h"
#include "Platform/PlatformFile.h"
#include "Platform/PlatformLineReader.h"
#include "Platform/PlatformProcess.h"
#include "Platform/PlatformSystem.h"
#include "Platform/PlatformThread.h"
#include "Platform/PlatformTime.h"
#include "TWGame/SettingsScript.h"
#include "TWMainNewRend/EngineStart.h"
#include "TWMainNewRend/MenuOptions.h"
#include "TWMainNewRend/MenuPreview.h"
#include "TWMainNewRend/NameTagDrawer.h"
#include "TWMainNewRend/RenderSetup.h"
#include "TWMainNewRend/SoundServices.h"
#include "TWMainNewRend/SoundSetup.h"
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
constexpr size_t c_maxQueuedInputLines = 256;
// The join menu's status of a join the server refused for its password.
constexpr int c_joinStatusPassword = 2;

std::string g_workingFolder;

bool isFlagSet(const std::string& value) { return value == "1"; }

// C atoi without its undefined overflow: out-of-range numbers clamp.
int toInt(const std::string& value)
{
    long number = std::strtol(value.c_str(), nullptr, 10);
    if (number > INT_MAX)
        return INT_MAX;
    if (number < INT_MIN)
        return INT_MIN;
    return int(number);
}

} // namespace

std::string& workingFolder() { return g_workingFolder; }

std::string joinCommandLine(int argc, const char* const* argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (i > 1)
            line += ' ';
        if (argument.find(' ') == std::string::npos)
            line += argument;
        else if (argument.find('"') == std::string::npos)
            line += '"' + argument + '"';
        else
            line += '\'' + argument + '\'';
    }
    return line;
}

int gamePlayModeFromName(const std::string& name)
{
    struct Entry {
        const char* name;
        int mode;
    };
    static const Entry entries[] = {
        {"GPM_CQ", GPM_CQ},   {"CQ", GPM_CQ},     {"CONQUEST", GPM_CQ},   {"GPM_CTF", GPM_CTF},
        {"CTF", GPM_CTF},     {"GPM_TDM", GPM_TDM}, {"TDM", GPM_TDM},     {"GPM_COOP", GPM_COOP},
        {"COOP", GPM_COOP},   {"GPM_OBJECTIVEMODE", GPM_OBJECTIVEMODE}, {"OBJECTIVEMODE", GPM_OBJECTIVEMODE},
        {"OBJM", GPM_OBJECTIVEMODE},
    };
    std::string upper = toUpperCopy(name);
    for (const Entry& entry : entries)
        if (upper == entry.name)
            return entry.mode;
    DebugMessage(DTError, c_setupSource, __LINE__) << "Game type '" << name << "' undefined.";
    return GPM_CQ;
}

std::string getVersionText() { return formatString("Community Debug v%d.%d", 1, 6); }

std::string getFullVersionText() { return "Halvo " + getVersionText(); }

std::string getBuildStamp() { return "Halvo (Ver: " __DATE__ " " __TIME__ ")"; }

Setup::Setup()
    : m_clientShell(rend::isHeadless()), m_menuOptions(std::make_unique<MenuOptions>(*this)), m_serverShell(*this)
{
    m_serverShell.m_consoleRun = std::make_unique<ConsoleRunHandler>(*io::secondaryConsole);
    m_serverShell.m_consoleMessage = std::make_unique<ConsoleMessageHandler>(*io::secondaryConsole);
    m_serverShell.m_consoleInfo = std::make_unique<ConsoleInfoHandler>(*io::secondaryConsole);
    theSetup = this;
    world::setGameSetup(this);
    setGameApplication(this);
    world::setIntensityScaleSource(
        [] { return theSetup != nullptr ? theSetup->clientShell().m_intensityScale : 1.0f; });
    getRenderSetup()->m_pumpMessages = [this] { pumpMessages(); };
    getRenderSetup()->loadProgress().m_blockSystemKeys = [this](bool restore) { setSystemKeysBlocked(restore); };
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // The file layer reports to the load statistics from the first file on.
    if (loadStat == nullptr)
        loadStat = new LoadStat();
}

Setup::~Setup()
{
    // The menus stop their listing through the lobby, then the listing
    // services say goodbye while the sockets and the game still exist.
    destroyMenuHost();
    m_lobby.reset();
    stopTextConsole();
    m_serverShell.m_remoteConsole.reset();
    if (m_game != nullptr)
        m_game->release();
    closeLogFiles();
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
    if (!findGameFolder(commandLine))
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
    startTextConsole();
    OptionResult options = processCommandLine(commandLine);
    takeHandedOverPassword();
    if (options.finished) {
        stopTextConsole();
        return options.exitCode;
    }

    int exitCode = 1;
    if (init()) {
        if (start(commandLine)) {
            runStartupScript();
            // The loads below draw their progress through the menus, which
            // the frame's inputs name: the first frame has not filled them.
            fillFrameInputs();
            runPendingJoin();
            runPendingHost();
            runPendingSinglePlayer();
            mainLoop();
            deleteAllRegisteredObjects();
            exitCode = m_launch.m_exitCode;
        }
        closeEventLog();
        stopRemoteConsole();
    }
    shutdown(true);
    stopTextConsole();
    return exitCode;
}

Setup::OptionResult Setup::processCommandLine(const std::string& commandLine)
{
    SimpleParser parser('+');
    addCommandLineOptions(parser);
    std::list<SimpleParser::Option> options;
    if (!commandLine.empty() && parser.parseString(commandLine, options)) {
        DebugMessage(DTDebug, c_setupSource, __LINE__) << "CommandString numargs" << options.size();
        for (const SimpleParser::Option& option : options) {
            OptionResult result = actOnOption(option.id, option.value);
            if (result.finished)
                return result;
        }
        m_launch.m_start.record();
    }
    if (!m_launch.m_restart) {
        // The withdrawal is for the menus' sake: without a menu host (this
        // build has none) nothing else could carry a join out.
        const bool join = m_launch.m_start.join;
        m_launch.m_start.reset();
        m_launch.m_start.join = join;
    }
    return {};
}

Setup::OptionResult Setup::actOnOption(int id, const std::string& value)
{
    switch (id) {
    case CLRestart:
        m_launch.m_restart = m_launch.m_restart || isFlagSet(value);
        break;
    case CLDedicated:
        m_launch.m_dedicated = m_launch.m_dedicated || isFlagSet(value);
        break;
    case CLJoinServer:
        m_launch.m_start.joinAddress = value;
        break;
    case CLIsInternet:
        m_launch.m_start.joinInternet = m_launch.m_start.joinInternet || isFlagSet(value);
        break;
    case CLPlayerName:
        m_launch.m_playerName = value;
        break;
    case CLPassword:
        m_launch.m_start.joinPassword = value;
        DebugMessage(DTDebug, c_setupSource, __LINE__) << "SPKPassword: " << SimpleParser::c_mask;
        break;
    case CLCheckForAvailablePatch:
    case CLCheckForPatch:
        if (!isFlagSet(value))
            break;
        if (id == CLCheckForPatch)
            checkForPatch();
        else
            checkForAvailablePatch();
        return {true, 0};
    case CLHostServer:
        m_launch.m_start.hostServer = m_launch.m_start.hostServer || isFlagSet(value);
        break;
    case CLContinueSkirmish:
        m_launch.m_start.continueSkirmish = m_launch.m_start.continueSkirmish || isFlagSet(value);
        break;
    case CLGoToInterface:
        m_launch.m_start.interfaceId = toInt(value);
        break;
    case CLContinueCampaign:
        m_launch.m_start.continueCampaign = m_launch.m_start.continueCampaign || isFlagSet(value);
        break;
    case CLCampaignProfile:
        m_launch.m_start.campaignProfile = value;
        break;
    case CLCampaignId:
        m_launch.m_start.campaignId = toInt(value);
        break;
    case CLNewCampaign:
        m_launch.m_start.newCampaign = m_launch.m_start.newCampaign || isFlagSet(value);
        break;
    case CLConfig:
        if (isSafeNameOption("config", value))
            m_serverShell.m_serverSettingsFile = value;
        break;
    case CLGame:
        if (isSafeNameOption("game", value)) {
            m_mods.m_currentModName = value;
            m_mods.m_currentModPath = "mods/" + value + "/";
        }
        break;
    case CLReconnectPassword:
        m_launch.m_reconnectPassword = value;
        DebugMessage(DTWarning, c_setupSource, __LINE__) << "** got reconnectpasswd " << SimpleParser::c_mask;
        break;
    case CLReconnectSlots:
        m_launch.m_reconnectSlots = toInt(value);
        break;
    case CLGetContentCrc:
        m_launch.m_contentCrcRequest = m_launch.m_contentCrcRequest || isFlagSet(value);
        break;
    case CLGamePlayMode:
        m_session.m_gamePlayMode = m_launch.m_commandLineGamePlayMode = gamePlayModeFromName(value);
        break;
    case CLLevel:
        m_launch.m_levelName = value;
        break;
    case CLGenerateMapListForCrcContent:
        m_launch.m_mapListForCrcRequest = m_launch.m_mapListForCrcRequest || isFlagSet(value);
        break;
    case CLWorkingFolder:
        g_workingFolder = value;
        geom::lightSamplingWorkingFolder = value;
        geom::lightmapWorkingFolder = value;
        break;
    case CLMakeArchive:
    case CLWriteExeCrc:
    case CLRestoreFolder:
    case CLGetExeCrc:
    case CLTraceTerrainShadows:
    case CLMergeTerrainShadows:
    case CLTraceObjectShadows:
        return runTool(id, value);
    default: // statusMonitor, overlayPath, priorityDaemon: accepted, no effect
        break;
    }
    return {};
}

bool Setup::isSafeNameOption(const char* option, const std::string& value)
{
    const char* problem = nameOptionProblem(value);
    if (problem == nullptr)
        return true;
    DebugMessage(DTWarning, c_setupSource, __LINE__)
        << "Command-line option '" << option << "' ignored: its value " << problem;
    return false;
}

const char* Setup::nameOptionProblem(const std::string& value)
{
    const char* problem = nullptr;
    if (value.size() > SimpleParser::c_maxValueLength)
        problem = "is too long";
    else if (value.find_first_of("/\\:") != std::string::npos)
        problem = "holds a path separator or drive";
    else if (value.find("..") != std::string::npos)
        problem = "holds \"..\"";
    for (char c : value)
        if (problem == nullptr && (static_cast<unsigned char>(c) < 0x20 || c == 0x7f))
            problem = "holds a control character";
    return problem;
}

bool Setup::findGameFolder(const std::string& commandLine) const
{
    SimpleParser parser('+');
    addCommandLineOptions(parser);
    std::string mod;
    // The mod "+game" would choose; a refused value leaves the default.
    if (!parser.findLastValue(commandLine, CLGame, mod) || nameOptionProblem(mod) != nullptr)
        mod = m_mods.m_currentModName;
    std::string initScript = "mods/" + mod + "/init.con";
    for (size_t at; (at = initScript.find("//")) != std::string::npos;)
        initScript.erase(at, 1);
    platform::FileStat stat;
    if (platform::statPath(platform::resolvePath(initScript), stat) && !stat.isDirectory)
        return true;
    DebugMessage(DTError, c_setupSource, __LINE__)
        << "Couldn't find: " << initScript << " - Please check your working directory!";
    return false;
}

bool Setup::startEngineForTool()
{
    installLogHandlers();
    rend::setHeadless(true);
    return registerEngineModules() && openLogFiles();
}

Setup::OptionResult Setup::runTool(int id, const std::string& value)
{
    if (id == CLTraceTerrainShadows || id == CLTraceObjectShadows || id == CLMergeTerrainShadows)
        return traceLightmaps(value, id == CLTraceTerrainShadows ? 0 : id == CLTraceObjectShadows ? 1 : 2);
    if (!startEngineForTool())
        return {true, 1};
    switch (id) {
    case CLMakeArchive: {
        int count = objectTemplateAdm().saveFolderToArchive(value, true, true);
        shutdownEngineModules();
        return {true, count > 0 ? 0 : 1};
    }
    case CLRestoreFolder: {
        int count = objectTemplateAdm().restoreFolderFromArchive(value);
        shutdownEngineModules();
        return {true, count > 0 ? 0 : 1};
    }
    case CLWriteExeCrc: {
        uint32_t crc = 0;
        if (!io::fileManager->exists(value) || !computeFileCrc32(value, crc, 0, 0)) {
            DebugMessage(DTError, c_setupSource, __LINE__) << formatString("Couldn't find: %s", value.c_str());
            return {true, 1};
        }
        File checksum("checksum.txt", OMCreate, OAWrite);
        bool written = checksum.writeString(std::to_string(crc));
        return {true, written ? 0 : 1};
    }
    default: { // getExeCRC
        const std::string name = "mods/Halvo_r.exe";
        uint32_t crc = 0;
        if (!io::fileManager->exists(name) || !computeFileCrc32(name, crc, 0, 0)) {
            DebugMessage(DTError, c_setupSource, __LINE__) << formatString("Couldn't find: %s", name.c_str());
            return {true, 1};
        }
        DebugMessage(DTError, c_setupSource, __LINE__) << formatString("Halvo  0x%x", crc);
        return {true, 0};
    }
    }
}

bool Setup::init()
{
    installLogHandlers();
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
            chooseModFromMapList();
    }
    if (!m_launch.m_dedicated && !startWindowSystem(*getRenderSetup()))
        startHeadlessClient();
    if (!registerEngineModules())
        return false;
    io::mainConsole->setUseRelativePaths(true);
    if (!initNetworking() || !setTextLanguage() || !openLogFiles())
        return false;
    m_mods.loadCustomGames();
    m_mods.mountArchives(m_mods.m_currentModName);
    restoreDisplayModeCache();
    logSystemInfo();
    if (!initWindowAndInput())
        return false;
    m_clientShell.makeNameTagDrawer();
    createMenuHost();
    if (!createEditorTools())
        return false;
    return waitForWindowFocus();
}

void Setup::runPendingJoin()
{
    if (!m_launch.m_joinPending)
        return;
    m_launch.m_joinPending = false;
    const bool joined = startJoinGame(m_launch.m_start.joinAddress, playerNameForGame(), m_session.m_joinTeam,
                                      m_launch.m_start.joinPassword);
    m_launch.m_start.joinPassword.clear();
    if (joined) {
        m_launch.m_menuJoin = false;
        // The game takes the keys; the in-game screen waits behind it.
        if (TWMenu* menu = m_clientShell.getMenuHost()) {
            menu->setStartingGame(SGJoined);
            menu->setRequestedMenuState(1);
            menu->requestScreen(MSInGame);
            m_clientShell.setMenuShown(false);
            activateBriefing();
        }
        return;
    }
    if (m_launch.m_menuJoin) {
        // The loading screen says so and the player picks another server,
        // or types the password the server asks for (the same server is
        // joined again when it is given).
        m_launch.m_menuJoin = false;
        if (LoadMenu* load = m_clientShell.getLoadMenu()) {
            if (m_session.m_joinMenuStatus == c_joinStatusPassword)
                load->askPassword();
            else
                load->showFailedToJoin();
        }
        return;
    }
    // Nobody is there to pick another server: the run ends, and says why.
    DebugMessage(DTWarning, c_setupSource, __LINE__)
        << "Join of " << printableText(m_launch.m_start.joinAddress) << " failed: " << m_session.m_joinFailureText
        << "; ending with exit code 1";
    m_launch.m_exitCode = 1;
    m_quit = true;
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
    initVoiceManager();
    // The menus' sound options would apply the profile's voice count; they do not exist yet.
    getSoundSetup()->applyVoiceCount();
    io::initTime();
    m_pacer.reset();
    if (!m_clientShell.initMenuState())
        return false;
    startMenuHost();
    m_mods.m_productId = m_mods.m_currentModName.empty() ? "halvo" : m_mods.m_currentModName;
    // The menus' level list is what the batch covers; there is none yet.
    if (m_launch.m_mapListForCrcRequest)
        writeContentCrcBatch({});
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
            closeLogFiles();
            platform::exitProcess(1);
        }
        // The LAN menu joins in its next frame, after the start-up script
        // (which may define the player's control map); without menus the
        // join runs there too.
        if (!joinThroughMenus(m_launch.m_start.joinAddress, m_launch.m_start.joinPassword))
            m_launch.m_joinPending = true;
        break;
    case StartRequests::Host:
        DebugMessage(DTDebug, c_setupSource, __LINE__) << "Starting server: " << (m_launch.m_dedicated ? 1 : 0);
        // The create-game screen's restart: the menus host after the start-up script.
        if (m_clientShell.getMenuHost() != nullptr)
            m_launch.m_hostPending = true;
        break;
    case StartRequests::ContinueSkirmish:
        continueSkirmish();
        break;
    case StartRequests::ContinueCampaign:
        continueCampaign();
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
    loadServerSettings(settings);
    reloadMapList();
    openEventLog();
    continueStartHost();
    return true;
}

bool Setup::loadSettings()
{
    setUpProfiles();
    makeSettingsFilesWritable();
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

void Setup::makeSettingsFilesWritable()
{
    for (const char* folder : {"Settings/", "Settings/Restart/"}) {
        const std::string path = getWritableSettingsFolder() + folder;
        std::vector<platform::DirectoryEntry> entries;
        if (!platform::listDirectoryEntries(platform::resolvePath(path), entries))
            continue;
        for (const platform::DirectoryEntry& entry : entries)
            if (!entry.stat.isDirectory && !entry.isLink)
                makeFileWritable(path + entry.name);
    }
}

bool Setup::shutdown(bool restoreDisplay)
{
    m_clientShell.m_rendering = false;
    // The lobby and the preview go with the menus; there is no menu host besides them.
    m_lobby.reset();
    m_clientShell.menuPreview().close();
    destroyMenuHost();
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
    if (m_window)
        m_window->close();
    releaseInput();
    shutdownSound();
    sound::removeSoundScriptLoader();
    destroyTheProfiler();
    if (rend::renderer != nullptr)
        rend::renderer->shutdown();
    // The display mode is never changed here, so there is none to restore.
    (void)restoreDisplay;
    toolManager().clear();
    shutdownEngineModules();
    setSystemKeysBlocked(true);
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

void Setup::mainLoop()
{
    if (m_inputState.m_input == nullptr) {
        m_inputState.m_input = std::make_unique<platform::LineReader>();
        m_inputState.m_input->start(0, Console::c_maxLineLength + 1, c_maxQueuedInputLines);
    }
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

void Setup::runTypedLines()
{
    if (m_inputState.m_input == nullptr)
        return;
    std::string line;
    std::string result;
    ExecuteFlags flags = EFEchoInput | EFPrintResults | EFAddToHistory;
    // At most a full queue per frame: a steady flood still lets the frame end.
    for (size_t taken = 0; taken < c_maxQueuedInputLines && !m_quit && m_inputState.m_input->takeLine(line); ++taken) {
        // A terminal shows each line as it is typed: the console's echo of
        // it stays in the console's own display.
        if (taken == 0 && m_inputState.m_input->echoesTyping())
            flags |= EFEchoOffListener;
        line += '\n';
        result.clear();
        io::mainConsole->execute(line, result, flags);
        std::fflush(stdout);
    }
}

void Setup::printOffTerminal(const std::string& text) { io::mainConsole->printOffListener(text); }

void Setup::startTextConsole()
{
    io::mainConsole->setOutputListener([](const std::string& line) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        // A pipe is fully buffered: whoever reads the console sees each line as it comes.
        std::fflush(stdout);
    });
}

void Setup::stopTextConsole()
{
    if (m_inputState.m_input != nullptr) {
        m_inputState.m_input->stop();
        m_inputState.m_input.reset();
    }
    io::mainConsole->setOutputListener(nullptr);
    std::fflush(stdout);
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
