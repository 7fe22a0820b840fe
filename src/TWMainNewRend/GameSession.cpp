// The game session's starts: the game object, the level preparation, the
// hosted and single-player servers, joins and the local player, the end of
// a running game, the pause and the lobby.
#include "TWMainNewRend/GameSession.h"

#include <cstdlib>
#include <ctime>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Locale.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/FxVisual/NewSky.h"
#include "Engine/FxVisual/NewWeather.h"
#include "Engine/Io/Console.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/World/IGame.h"
#include "Engine/World/WorldManagers.h"
#include "Matchmaking/SecondReporter.h"
#include "Matchmaking/QueryReporter.h"
#include "Platform/PlatformProcess.h"
#include "Platform/PlatformTime.h"
#include "TWMainNewRend/InGamePanels.h"
#include "TWMainNewRend/LogHandler.h"
#include "TWMainNewRend/MenuOptions.h"
#include "TWMainNewRend/ProcessRestart.h"
#include "TWMainNewRend/RenderSetup.h"
#include "TWMainNewRend/SoundSetup.h"
#include "TWMainNewRend/ServerShell.h"
#include "TWMainNewRend/Setup.h"
#include "TWMainNewRend/TextConsole.h"
#include "TWMainNewRend/TWMultiplayerLobby.h"
#include "TWMenu/CreateGameMenu.h"
#include "TWMenu/HudViewSink.h"
#include "TWMenu/LoadMenu.h"
#include "TWMenu/MenuComponents.h"
#include "TWMenu/TWMenu.h"
#include "TWMultiPlayer/GameClient.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/RoundRules.h"
#include "TWMultiPlayer/ServerConnections.h"
#include "TWMultiPlayer/ServerPlayers.h"
#include "TWThreadedInput/ThreadedInput.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_setupGameStartSource = "TWMainNewRend\\SetupGameStart";
// Port 0: the system binds a free one.
constexpr int c_anyFreePort = 0;

// A failed start must not look like a normal quit: the logs are closed so
// the reason reaches the disk.
[[noreturn]] void endProcessAfterFailedStart(Setup& setup)
{
    setup.logHandler().closeLogFiles();
    platform::exitProcess(1);
}

std::tm localNow(std::time_t (*clock)())
{
    return platform::localTime(clock != nullptr ? clock() : std::time(nullptr));
}

void runConsoleFile(const std::string& path)
{
    std::string result;
    io::mainConsole->run(path, {}, result);
}

void runAiScripts()
{
    runConsoleFile("Common/AIDefault.con");
    runConsoleFile("Common/AIBehaviours.con");
}

// A hosted game names its host; a single-player game passes null.
void logGameStart(GameServer& server, const std::string* hostName)
{
    DebugMessage(DTLog, c_setupGameStartSource, __LINE__) << "\nGameStart:";
    DebugMessage(DTLog, c_setupGameStartSource, __LINE__) << "-----------\n";
    if (hostName != nullptr)
        DebugMessage(DTLog, c_setupGameStartSource, __LINE__) << "StartHost:" << *hostName;
    DebugMessage(DTLog, c_setupGameStartSource, __LINE__) << "Level:" << server.getMapName() << " " << server.getModeScript();
}

} // namespace

GameSession::GameSession(Setup& app) : m_app(app) {}

GameSession::~GameSession() = default;

TWMultiplayerLobby& GameSession::lobby()
{
    if (!m_lobby)
        m_lobby = std::make_unique<TWMultiplayerLobby>(m_app.clientShell().getMenuHost(), &m_app);
    return *m_lobby;
}

void GameSession::dropLobby() { m_lobby.reset(); }

IGame* GameSession::createGame(uint32_t classId)
{
    m_app.setGame(nullptr);
    IBase* made = classManager != nullptr ? classManager->createInstance(classId, IGame::c_iid, nullptr) : nullptr;
    m_app.setGame(static_cast<IGame*>(made));
    return m_app.getGame();
}

void GameSession::prepareLevel(const std::string&)
{
    if (m_gameRunning)
        deleteAllRegisteredObjects();
    m_gameRunning = true;
    // The tree renderer's billboards come with the tree renderer.
    runConsoleFile("Common/Init.con");
}

// A client never serves, whatever the server settings it loaded for the
// host screen or a skirmish say: with the flag on, the script would stop
// its rendering and its next restart would come back as a dedicated server.
// The record keeps the file's value for the next hosted game.
void GameSession::prepareClientLevel()
{
    bool& dedicated = m_app.serverShell().m_serverSettings.dedicated;
    const bool kept = dedicated;
    dedicated = false;
    prepareLevel("");
    dedicated = kept;
}

namespace {

// "Time:" in the log and the logs renamed after this machine and the start time.
void nameServerLogs(Setup& setup, std::time_t (*clock)())
{
    const std::tm t = localNow(clock);
    DebugMessage(DTLog, c_setupGameStartSource, __LINE__)
        << formatString("Time:%04d/%02d/%02d:%02d.%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                        t.tm_min);
    const std::string logName = setup.logHandler().getComputerName() + "_" + fileDateStamp(t);
    setup.logHandler().renameLogFiles(logName + "_Server");
}

// The server from the start arguments and the settings record, before it starts.
void configureServer(Setup& setup, GameServer& server, const GameStartArguments& arguments,
                            std::time_t (*clock)())
{
    nameServerLogs(setup, clock);
    server.setServerName(arguments.serverName);
    server.setTimeLimit(gameTimeSeconds(arguments.gameTimeMinutes));
    server.round().scoreLimit = arguments.scoreLimit;
    server.round().minNrOfPlayers = 2;
    server.setMaxNrOfPlayers(arguments.maxPlayers);
    server.setMapName(setup.mods().m_levelPath);
    server.setModName(setup.serverShell().m_maps.current.mod.empty() ? setup.mods().m_currentModName
                                                                     : setup.serverShell().m_maps.current.mod);
    server.setMaxNameTagDistance(setup.clientShell().m_nameTagDistance, setup.clientShell().m_nameTagScope);
    server.round().setNrOfRounds(arguments.numberOfRounds);
    server.round().timeToNextWave = arguments.spawnTime;
    server.round().spawnDelay = float(setup.serverShell().m_serverSettings.spawnDelay);
    server.round().soldierFriendlyFire = arguments.soldierFriendlyFire;
    server.round().vehicleFriendlyFire = arguments.vehicleFriendlyFire;
    server.round().setDelayBeforeStartingGame(arguments.gameStartDelay);
    server.round().ticketRatio = arguments.ticketRatio;
    server.round().objectiveTicketRatio = arguments.objectiveAttackerTicketsModifier;
    server.setReconnectPassword(setup.launchOptions().m_reconnectPassword);
    server.setReconnectSlots(setup.launchOptions().m_reconnectSlots);
    server.round().teamRatio[0] = float(setup.serverShell().m_serverSettings.axisTeamRatio);
    server.round().teamRatio[1] = float(setup.serverShell().m_serverSettings.alliedTeamRatio);
    // The free-camera switch lives with the free camera, which this program part does not reach yet.
    if (setup.session().m_gamePlayMode == GPM_COOP)
        runAiScripts();
    if (const char* script = gamePlayModeScript(setup.session().m_gamePlayMode)) {
        server.setModeScript(script);
        server.setGamePlayMode(setup.session().m_gamePlayMode);
    }
    setup.serverShell().loadContentCrcs();
}

// What the running server takes from the settings record.
void applyServerSettings(Setup& setup, GameServer& server, const GameStartArguments& arguments)
{
    const ServerSettings& settings = setup.serverShell().m_serverSettings;
    server.connections().setPassword(arguments.password);
    if (settings.numReservedSlots > 0)
        server.connections().setReservedSlots(settings.reservedPassword, settings.numReservedSlots);
    server.connections().setBandwidthChokeLimit(settings.bandwidthChokeLimit);
    server.connections().setMaxAllowedConnectionType(settings.maxAllowedConnectionType);
    DebugMessage(DTDebug, c_setupGameStartSource, __LINE__)
        << "setup.getMaxAllowedCT " << connectionTypeName(settings.maxAllowedConnectionType);
    server.connections().setAllowNoseCam(settings.allowNoseCam);
    server.connections().setExternalViews(settings.externalViews);
    server.setMaxNameTagDistance(float(settings.nameTagDistance), float(settings.nameTagDistanceScope));
    server.round().autoBalanceTeam = settings.autoBalanceTeams;
    server.round().kickBack = settings.kickBack;
    server.round().kickBackOnSplash = settings.kickBackOnSplash;
    server.round().soldierFriendlyFireOnSplash = float(settings.soldierFriendlyFireOnSplash) * 0.01f;
    server.round().vehicleFriendlyFireOnSplash = float(settings.vehicleFriendlyFireOnSplash) * 0.01f;
    server.round().tkPunishMode = settings.tkPunishMode;
    server.connections().setCrossHairCenterPoint(settings.crossHairCenterPoint);
    server.setDeathCameraType(settings.deathCameraType);
    logGameStart(server, &arguments.serverName);
    runConsoleFile(setup.getReadPath("Settings/banlist.con"));
}

} // namespace

void GameSession::startGame(const GameStartArguments& arguments)
{
    if (m_gameRunning)
        return;
    if (m_app.serverShell().m_serverSettings.internet) {
        DebugMessage(DTError, c_setupGameStartSource, __LINE__) << "This executable doesn't support internet games.";
        endProcessAfterFailedStart(m_app);
    }
    RenderSetup& render = *m_app.getRenderSetup();
    const bool rendering = m_app.clientShell().m_rendering;
    render.loadProgress().setLoading(true, m_app.mods().m_levelPath);
    if (m_app.launchOptions().m_dedicated || !rendering) {
        rend::setHeadless(true);
        render.setHeadless(true);
    }
    hostGame(arguments);
    if (world::objectManager != nullptr)
        world::objectManager->refreshTerrainSampling();
    // A frame render ends the load phase; without rendering it ends here,
    // or the load statistics would keep counting.
    if (!rendering)
        render.loadProgress().setLoading(false, m_app.mods().m_levelPath);
}

void GameSession::hostGame(const GameStartArguments& arguments)
{
    prepareLevel("");
    m_gameKind = 2;
    IGame* game = createGame(GameServer::c_classId);
    if (game == nullptr || !game->init())
        return;
    auto* server = dynamic_cast<GameServer*>(game);
    if (server == nullptr || queryInterfaceAs<world::IGameServer>(game) == nullptr) {
        DebugMessage(DTError, c_setupGameStartSource, __LINE__) << "server not started";
        return;
    }
    ServerShell& shell = m_app.serverShell();
    configureServer(m_app, *server, arguments, shell.m_wallClock);
    // A single-player game has no use for a port: one another program
    // holds must not end it, so it takes whichever is free.
    const int port = arguments.singlePlayer ? c_anyFreePort : shell.m_serverSettings.serverPort;
    if (!server->StartServer(shell.m_serverSettings.serverIP, port, arguments.password, 0))
        endProcessAfterFailedStart(m_app);
    // Nobody joins a single-player game: its transport goes again at once.
    if (arguments.singlePlayer)
        server->stopServer();
    applyServerSettings(m_app, *server, arguments);
    // A dedicated server lists itself, and so does a game the menus host
    // (but a single-player game).
    const bool dedicated = m_app.launchOptions().m_dedicated;
    TWMenu* menu = m_app.clientShell().getMenuHost();
    if (!arguments.singlePlayer && (dedicated || (menu != nullptr && !menu->isSinglePlayerGame())))
        startListingServices(server->getPort());

    if (dedicated)
        m_app.clientShell().m_showFPS = true;
    else
        createLocalPlayer(playerNameForGame(), m_defaultTeam, c_playerControlMap);
    m_app.clientShell().setMenuShown(false);
    m_gameStarted = true;
    if (shell.m_remoteConsoleRequested &&
        !shell.initServices(shell.m_remoteConsoleUser, shell.m_remoteConsolePassword, shell.m_remoteConsolePort))
        DebugMessage(DTError, c_setupGameStartSource, __LINE__) << "Couldn't initialize remote console services";
}

// The menus' host screen, which keeps track of the listing it started; a dedicated server has none.
static CreateGameMenu* hostScreen(Setup& app)
{
    TWMenu* menu = app.clientShell().getMenuHost();
    return menu != nullptr && menu->menuComponents() != nullptr ? menu->menuComponents()->createGameMenu() : nullptr;
}

void GameSession::startListingServices(int gamePort)
{
    const ServerSettings& settings = m_app.serverShell().m_serverSettings;
    if (CreateGameMenu* create = hostScreen(m_app))
        create->startHost(settings.serverIP, gamePort, settings.internet);
    else
        startHostListing(settings.serverIP, gamePort, settings.internet);
}

void GameSession::startHostListing(const std::string& serverAddress, int gamePort, bool internet)
{
    lobby().initHostServices(serverAddress);
    lobby().startHostServices(internet, gamePort);
}

void GameSession::stopHostListing()
{
    if (m_lobby)
        m_lobby->stopHostServices();
}

void GameSession::printPorts()
{
    const int listingPort = matchmaking::qr_query_port() != 0 ? matchmaking::qr_query_port()
                            : m_lobby                  ? m_lobby->internetQueryPort()
                                                       : TWMultiplayerLobby::c_defaultInternetPort;
    const int secondPort = matchmaking::second_query_port() != 0
        ? matchmaking::second_query_port()
        : m_app.serverShell().m_serverSettings.serverPort + matchmaking::c_secondQueryPortOffset;
    io::mainConsole->print("Halvo port: " + std::to_string(m_app.serverShell().m_serverSettings.serverPort) + "\n");
    io::mainConsole->print("Internet query port: " + std::to_string(listingPort) + "\n");
    io::mainConsole->print("Second listing query port: " + std::to_string(secondPort) + "\n");
}

bool GameSession::startSinglePlayer(int team, int kind, int teamRatio1, int teamRatio2, int count, float)
{
    if (m_gameRunning)
        return false;
    m_app.launchOptions().m_dedicated = false;
    if (team == 0)
        team = m_defaultTeam;
    // The bots' skill goes to the AI once it exists.
    m_app.getRenderSetup()->loadProgress().setLoading(true, m_app.mods().m_levelPath);
    prepareLevel("");
    m_gameKind = 0;
    IGame* game = createGame(GameServer::c_classId);
    if (game == nullptr)
        return false;
    if (!game->init())
        return false;
    auto* server = dynamic_cast<GameServer*>(game);
    if (server == nullptr) {
        DebugMessage(DTError, c_setupGameStartSource, __LINE__) << "server not started";
    } else {
        nameServerLogs(m_app, m_app.serverShell().m_wallClock);
        runAiScripts();
        server->setMapName(m_app.mods().m_levelPath);
        server->setGamePlayMode(GPM_CQ);
        server->setModeScript(team == 1 ? "SinglePlayerAxis.con" : "SinglePlayerAllied.con");
        if (team != 1)
            team = 2;
        m_app.serverShell().m_serverSettings.reset();
        server->round().ticketRatio = 1.0f;
        server->round().teamRatio[0] = float(teamRatio1);
        server->round().teamRatio[1] = float(teamRatio2);
        server->round().soldierFriendlyFire = server->round().vehicleFriendlyFire = 1.0f;
        server->round().soldierFriendlyFireOnSplash = server->round().vehicleFriendlyFireOnSplash = 1.0f;
        m_singlePlayerLives = checkedSinglePlayerLives(count);
        server->round().singlePlayerLives = m_singlePlayerLives;
        server->StartServer("", c_anyFreePort, "", kind);
        // A single-player game accepts no connections.
        server->stopServer();
        logGameStart(*server, nullptr);
    }
    createLocalPlayer(playerNameForGame(), team, c_playerControlMap);
    if (world::objectManager != nullptr)
        world::objectManager->refreshTerrainSampling();
    if (!m_app.clientShell().m_rendering)
        m_app.getRenderSetup()->loadProgress().setLoading(false, m_app.mods().m_levelPath);
    return true;
}

namespace {

// A join without an address goes to this machine.
constexpr const char* c_defaultJoinHost = "127.0.0.1";
// The join menu's states a failed join leaves (the menus are not built).
constexpr int c_joinErrorGeneral = 1;
constexpr int c_joinErrorOldVersion = 2;
constexpr int c_joinErrorServerFull = 4;

std::string defaultPlayerName()
{
    const std::string name = Locale::instance().getString("DEFAULT_PLAYER_NAME");
    return name.empty() ? std::string("DEFAULT_PLAYER_NAME") : name;
}

} // namespace

void GameSession::configureClient(GameClient& client)
{
    // A windowed client's HUD hears of every notice as it arrives.
    if (m_app.clientShell().getMenuHost() != nullptr)
        client.view().views().setSink(hudViewSink());
    client.session().setModPaths(m_app.mods().m_modPaths);
    std::vector<std::string> mods{m_app.mods().m_currentModName};
    for (const CustomGameRecord& game : m_app.mods().m_customGames)
        mods.push_back(game.modName);
    client.session().setRegisteredMods(mods);
    client.session().setCurrentMod(m_app.mods().findModName(m_app.mods().m_currentModName).modName);
    client.session().setRestartHandler([this](const std::string& mod, const std::string& arguments, const std::string& password) {
        m_app.processRestart().restartIntoMod(mod, arguments, password);
    });
    client.session().setWaitHook([this] {
        m_app.window().pumpMessages();
        m_app.textConsole().runTypedLines();
        return m_app.getQuit();
    });
}

void GameSession::showJoinFailure(int result, bool reconnecting)
{
    // The join menu shows these; without menus they are kept and logged.
    m_joinMenuStatus = 0;
    m_joinMenuError = 0;
    if (result == 2)
        m_joinMenuStatus = reconnecting ? 1 : 2;
    else if (result == 3 && !reconnecting)
        m_joinMenuStatus = 3;
    else
        m_joinMenuError = result == 4 ? c_joinErrorOldVersion
            : result == 6                       ? c_joinErrorServerFull
                                                : c_joinErrorGeneral;
}

std::string GameSession::playerNameForGame()
{
    if (!m_app.launchOptions().m_playerName.empty() || m_app.clientShell().getMenuHost() == nullptr)
        return m_app.launchOptions().m_playerName;
    return m_app.menuOptions().values.general.playerName;
}

bool GameSession::startJoinGame(const std::string& address, const std::string& playerName, int team,
                          const std::string& password)
{
    if (m_gameRunning)
        return false;
    m_app.launchOptions().m_dedicated = false;
    m_app.getRenderSetup()->loadProgress().setLoading(true, m_app.mods().m_levelPath);
    prepareClientLevel();
    const std::string name = playerName.empty() ? defaultPlayerName() : playerName;
    m_gameKind = 1;
    IGame* game = createGame(world::c_classIdGameClient);
    bool outcome = false;
    m_joinFailureText = "the game client did not start";
    if (game != nullptr && game->init()) {
        if (auto* client = dynamic_cast<GameClient*>(game))
            configureClient(*client);
        const std::string host = address.empty() ? std::string(c_defaultJoinHost) : address;
        DebugMessage(DTLog, c_setupGameStartSource, __LINE__) << "\nGameStart:";
        DebugMessage(DTLog, c_setupGameStartSource, __LINE__) << "-----------\n";
        DebugMessage(DTLog, c_setupGameStartSource, __LINE__) << "Connecting to:" << host;
        DebugMessage(DTWarning, c_setupGameStartSource, __LINE__) << "*** setting reconnectPassword";
        if (auto* gameBase = dynamic_cast<Game*>(game))
            gameBase->setReconnectPassword(m_app.launchOptions().m_reconnectPassword);
        const int result = connectToServer(host, name, team, password);
        m_reconnectAddress = host;
        m_reconnectName = name;
        if (result == 1) {
            m_app.clientShell().setMenuShown(false);
            if (world::objectManager != nullptr)
                world::objectManager->refreshTerrainSampling();
            outcome = true;
        } else {
            showJoinFailure(result, false);
        }
    }
    m_app.getRenderSetup()->loadProgress().setLoading(false, m_app.mods().m_levelPath);
    return outcome;
}

int GameSession::connectToServer(const std::string& address, const std::string& playerName, int team,
                           const std::string& password)
{
    // The transport's failure without a reason of its own.
    constexpr int c_generalFailure = 9;
    DebugMessage(DTWarning, c_setupGameStartSource, __LINE__) << "Connect to server";
    int result = c_generalFailure;
    m_joinFailureText = "no game client";
    IGameClient* client = m_app.getGame() != nullptr ? queryInterfaceAs<IGameClient>(m_app.getGame()) : nullptr;
    if (m_gameKind == 1 && client != nullptr) {
        const size_t colon = address.find(':');
        const int port = colon == std::string::npos ? GameClient::c_defaultPort
                                                    : std::atoi(address.c_str() + colon + 1);
        result = client->connectToServer(address.substr(0, colon), port, password, m_connectTimeoutSeconds);
        if (result == 1) {
            m_joinFailureText.clear();
            createLocalPlayer(playerName, team, c_playerControlMap);
            return 1;
        }
        m_joinFailureText = client->getConnectFailureText();
    }
    if (m_gameKind != 1)
        DebugMessage(DTWarning, c_setupGameStartSource, __LINE__) << "Invalid GameMode";
    // The code for the menus, the words for whoever reads the log.
    DebugMessage(DTWarning, c_setupGameStartSource, __LINE__)
        << "Failed to connect to server " << printableText(address) << " playerName " << printableText(playerName)
        << ". Reason: " << result << " (" << m_joinFailureText << ")";
    return result;
}

bool GameSession::reconnect(const std::string& password)
{
    // The password never reaches the log.
    DebugMessage(DTDebug, c_setupGameStartSource, __LINE__) << "Reconnect: " << (password.empty() ? "" : "****")
                                                  << " m_reconnectServerName: " << m_reconnectAddress
                                                  << " m_reconnectName: " << m_reconnectName;
    if (m_reconnectAddress.empty())
        return false;
    m_app.launchOptions().m_dedicated = false;
    m_app.getRenderSetup()->loadProgress().setLoading(true, m_app.mods().m_levelPath);
    const int result =
        connectToServer(m_reconnectAddress, m_reconnectName, m_joinTeam, password);
    if (result == 1) {
        m_app.clientShell().setMenuShown(false);
        if (world::objectManager != nullptr)
            world::objectManager->refreshTerrainSampling();
        return true;
    }
    showJoinFailure(result, true);
    m_app.getRenderSetup()->loadProgress().setLoading(false, m_app.mods().m_levelPath);
    return false;
}

void GameSession::joinAgainWhenAsked()
{
    auto* client = dynamic_cast<GameClient*>(m_app.getGame());
    if (client == nullptr || client->view().views().joinsAgain.empty())
        return;
    const std::string address = client->view().views().joinsAgain.back();
    client->view().views().joinsAgain.clear();
    // A fresh process joins the restarted server, as the server itself
    // restarted: nothing of the old game stays behind. The reconnect
    // password the server sent goes over in the environment, never on the
    // command line.
    const std::string password = client->getReconnectPassword();
    if (!password.empty() && !platform::setEnvironmentValue(ProcessRestart::c_reconnectPasswordVariable, password)) {
        DebugMessage(DTError, c_setupGameStartSource, __LINE__) << "Restart refused: the reconnect password cannot be handed over";
        return;
    }
    const std::string mod = client->session().getNextMod().empty() ? m_app.mods().m_currentModName : client->session().getNextMod();
    m_app.processRestart().restartIntoMod(mod, "+joinServer " + address + " +playerName " + m_reconnectName,
                   m_app.launchOptions().m_start.joinPassword);
}

bool GameSession::createLocalPlayer(const std::string& name, int team, const std::string& controlMap)
{
    // The player's render view comes with the renderer's views.
    auto* server = dynamic_cast<GameServer*>(m_app.getGame());
    auto* client = dynamic_cast<GameClient*>(m_app.getGame());
    if (server == nullptr && client == nullptr)
        return false;
    const int32_t id =
        server != nullptr ? server->players().addLocalPlayer(name, team) : client->session().addLocalPlayer(name, team);
    if (id < 0)
        return false;
    if (world::playerManager != nullptr)
        world::playerManager->setLocalPlayerById(id);
    if (m_app.getThreadedInput() == nullptr || !m_app.getThreadedInput()->addPlayerControlMap(controlMap, id)) {
        if (server != nullptr)
            server->players().removeLocalPlayer(id);
        else
            client->session().removeLocalPlayer(id);
        return false;
    }
    m_app.localPlayerIds().push_back(id);
    m_currentLocalPlayer = int(m_app.localPlayerIds().size()) - 1;
    return true;
}

namespace {

constexpr const char* c_sessionSource = "TWMainNewRend\\Setup";
constexpr const char* c_sessionServicesSource = "TWMainNewRend\\SetupServices";
constexpr int32_t c_gameStateNoPause = 2;
constexpr int32_t c_gameStateWaiting = 3;
// The join menu's status of a join the server refused for its password.
constexpr int c_joinStatusPassword = 2;

// The state the game had when it was paused (one game is paused at a time).
int32_t g_statusBeforePause = 0;

int teamIndex(int team) { return team <= 1 ? 0 : 1; }

} // namespace

void GameSession::runPendingJoin()
{
    LaunchOptions& launch = m_app.launchOptions();
    if (!launch.m_joinPending)
        return;
    launch.m_joinPending = false;
    const bool joined = startJoinGame(launch.m_start.joinAddress, playerNameForGame(), m_joinTeam,
                                      launch.m_start.joinPassword);
    launch.m_start.joinPassword.clear();
    if (joined) {
        launch.m_menuJoin = false;
        // The game takes the keys; the in-game screen waits behind it.
        if (TWMenu* menu = m_app.clientShell().getMenuHost()) {
            menu->setStartingGame(SGJoined);
            menu->setRequestedMenuState(1);
            menu->requestScreen(MSInGame);
            m_app.clientShell().setMenuShown(false);
            m_app.panels().activateBriefing();
        }
        return;
    }
    if (launch.m_menuJoin) {
        // The loading screen says so and the player picks another server,
        // or types the password the server asks for (the same server is
        // joined again when it is given).
        launch.m_menuJoin = false;
        if (LoadMenu* load = m_app.clientShell().getLoadMenu()) {
            if (m_joinMenuStatus == c_joinStatusPassword)
                load->askPassword();
            else
                load->showFailedToJoin();
        }
        return;
    }
    // Nobody is there to pick another server: the run ends, and says why.
    DebugMessage(DTWarning, c_sessionSource, __LINE__)
        << "Join of " << printableText(launch.m_start.joinAddress) << " failed: " << m_joinFailureText
        << "; ending with exit code 1";
    launch.m_exitCode = 1;
    m_app.setQuit();
}

bool GameSession::deleteAllRegisteredObjects()
{
    if (!m_gameRunning)
        return false;
    m_gameRunning = false;
    // Hosting ends with the game: nothing is announced for a server that is
    // gone. The menus' host screen stops the listing it started.
    if (CreateGameMenu* create = hostScreen(m_app))
        create->stopHost();
    else
        stopHostListing();
    if (m_app.getGame() != nullptr)
        m_app.getGame()->stop();
    // The sky lets its sun object go while the world still holds it.
    if (fx::sky() != nullptr)
        fx::sky()->closeSky();
    // The weather is the level's too: the next level brings its own.
    if (fx::weather() != nullptr)
        fx::weather()->removeAllWeather();
    IBase* registration = world::objectManager != nullptr
                              ? world::objectManager->queryInterface(world::IObjectManager::c_iidForImpl)
                              : nullptr;
    if (registration != nullptr) {
        DebugMessage(DTDebug, c_sessionServicesSource, __LINE__) << "deleteAllRegisteredObjects start";
        static_cast<world::IObjectManager*>(registration)->clearWorld();
        DebugMessage(DTDebug, c_sessionServicesSource, __LINE__) << "deleteAllRegisteredObjects end";
    }
    if (m_app.getGame() != nullptr) {
        m_app.getGame()->shutdown();
        m_app.setGame(nullptr);
    }
    return true;
}

bool GameSession::toggleGamePause(bool outputMessage)
{
    DebugMessage(DTDebug, c_sessionSource, __LINE__) << "toggleGamePause; outputmessage=" << outputMessage;
    if (m_app.getGame() == nullptr)
        return false;
    const int32_t state = m_app.getGame()->getGameState();
    if (state == c_gameStateNoPause)
        return false;
    if (!m_togglePause) {
        DebugMessage(DTDebug, c_sessionSource, __LINE__) << "toggleGamePause; setting m_togglePause to true";
        m_togglePause = true;
        m_pauseOutputMessage = outputMessage;
        return true;
    }
    // The game is between rounds: the request waits for the next frame.
    if (state == c_gameStateWaiting)
        return true;
    DebugMessage(DTDebug, c_sessionSource, __LINE__) << "toggleGamePause; setting m_togglePause to false";
    m_togglePause = false;
    float volume = 0.0f;
    if (state == c_gameStatePaused) {
        DebugMessage(DTDebug, c_sessionSource, __LINE__)
            << "toggleGamePause; was paused, resetting to previous game status";
        m_app.getGame()->setGameState(g_statusBeforePause);
        volume = m_app.clientShell().m_soundOptionsVolume * 0.01f;
        DebugMessage(DTDebug, c_sessionSource, __LINE__) << "GroupVolumeManager::setVolume: " << volume;
    } else {
        DebugMessage(DTDebug, c_sessionSource, __LINE__) << "toggleGamePause; pausing";
        g_statusBeforePause = state;
        m_app.getGame()->setGameState(c_gameStatePaused);
        DebugMessage(DTDebug, c_sessionSource, __LINE__) << "GroupVolumeManager::setVolume(0.0f)";
    }
    m_app.clientShell().getSoundSetup()->setGroupVolume("Default", volume);
    return true;
}

void GameSession::setBeforeSpawnCameraPosition(int team, const Vec3& position)
{
    m_beforeSpawnCamera[teamIndex(team)] = position;
}

const Vec3& GameSession::getBeforeSpawnCameraPosition(int32_t team) const
{
    return m_beforeSpawnCamera[teamIndex(team)];
}

matchmaking::JoinMatchmaking* GameSession::makeJoinLobby(matchmaking::ServerBrowser* browser)
{
    TWMultiplayerLobby* lobby = &this->lobby();
    lobby->setBrowser(browser);
    if (browser != nullptr) {
        browser->addInternetRow = [lobby](matchmaking::ServerRow& row) { lobby->addServerRow(false, row, false, -1); };
        browser->recolourRow = [lobby](matchmaking::ServerRow& row) { lobby->recolourRow(row); };
    }
    lobby->initJoinServices();
    lobby->startChat(playerNameForGame());
    return lobby->getJoinObject();
}

} // namespace tovi::tw
