// Starting games: the game object, the level preparation, the hosted and
// single-player servers, joins and the local player.
#include <cstdlib>
#include <ctime>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Locale.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Io/Console.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/World/WorldManagers.h"
#include "Matchmaking/SecondReporter.h"
#include "Matchmaking/QueryReporter.h"
#include "Platform/PlatformProcess.h"
#include "Platform/PlatformTime.h"
#include "TWMainNewRend/MenuOptions.h"
#include "TWMainNewRend/RenderSetup.h"
#include "TWMainNewRend/Setup.h"
#include "TWMainNewRend/TWMultiplayerLobby.h"
#include "TWMenu/CreateGameMenu.h"
#include "TWMenu/HudViewSink.h"
#include "TWMenu/MenuComponents.h"
#include "TWMenu/TWMenu.h"
#include "TWMultiPlayer/GameClient.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/ServerConnections.h"
#include "TWMultiPlayer/ServerPlayers.h"
#include "TWThreadedInput/ThreadedInput.h"
#include "TWMainNewRend/MenuOptions.h"

namespace tovi::tw {

using namespace kov2;

namespace {

// Brings a game up in one of three ways, hosted, single-player or joined, and gives it a local
// player unless the process is a dedicated server. The three share one path: mark the game as
// running, run the level's script, create the game object, configure it, then start its server or
// connect its client. Hosting and single player both create a GameServer, while a join creates a
// client object. The session record ties the steps together: its running flag turns away a second
// start, its game kind must be 1 before a connection is tried, and its stored address and name let
// a dropped client reconnect.
constexpr const char* c_setupGameStartSource = "TWMainNewRend\\SetupGameStart";
// Port 0: the system binds a free one.
constexpr int c_anyFreePort = 0;

// A failed start must not look like a normal quit: the logs are closed so
// the reason reaches the disk.
[[noreturn]] void endProcessAfterFailedStart(Setup& setup)
{
    setup.closeLogFiles();
    platform::exitProcess(1);
}

// A null clock means the system's time. A clock passed in decides both the time written to the log
// and the one in the log file names.
std::tm localNow(std::time_t (*clock)())
{
    return platform::localTime(clock != nullptr ? clock() : std::time(nullptr));
}

// The main console must exist by now, as it is used without a test. The script's result text is
// dropped here, so callers learn nothing of how the run went.
void runConsoleFile(const std::string& path)
{
    std::string result;
    io::mainConsole->run(path, {}, result);
}

// Single player runs these for its bots on each start that gets a server; a hosted game runs them
// in co-op mode and skips them in the others.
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
    // Map and mode are read back from the server, so both must have been set on it before this is
    // called.
    DebugMessage(DTLog, c_setupGameStartSource, __LINE__) << "Level:" << server.getMapName() << " " << server.getModeScript();
}

} // namespace

// The old game is let go before the new one is created, so a failed creation leaves no stale game
// behind. Callers must test the result for null.
IGame* Setup::createGame(uint32_t classId)
{
    setGame(nullptr);
    // The instance is asked for by the IGame interface id, which is what makes the plain
    // static_cast below valid. A different id here would need a different cast.
    IBase* made = classManager != nullptr ? classManager->createInstance(classId, IGame::c_iid, nullptr) : nullptr;
    setGame(static_cast<IGame*>(made));
    return m_game;
}

void Setup::prepareLevel(const std::string&)
{
    // The flag has to be tested before it is set below: here it still tells whether an earlier
    // game left registered objects that must go before new ones are loaded.
    if (m_session.m_gameRunning)
        deleteAllRegisteredObjects();
    // From this point startGame, startSinglePlayer and startJoinGame turn down a further start.
    m_session.m_gameRunning = true;
    // The tree renderer's billboards come with the tree renderer.
    runConsoleFile("Common/Init.con");
}

// A client never serves, whatever the server settings it loaded for the
// host screen or a skirmish say: with the flag on, the script would stop
// its rendering and its next restart would come back as a dedicated server.
// The record keeps the file's value for the next hosted game.
void Setup::prepareClientLevel()
{
    // A reference into the record itself, not a copy, so the script that prepareLevel runs sees
    // the cleared flag.
    bool& dedicated = m_serverShell.m_serverSettings.dedicated;
    const bool kept = dedicated;
    dedicated = false;
    prepareLevel("");
    dedicated = kept;
}

namespace {

// "Time:" in the log and the logs renamed after this machine and the start time.
void nameServerLogs(Setup& setup, std::time_t (*clock)())
{
    // The clock is read once, so the log line and the file name carry the same moment.
    const std::tm t = localNow(clock);
    // std::tm counts years from 1900 and months from 0, hence the two additions: a tm_mon of 0
    // prints as 01.
    DebugMessage(DTLog, c_setupGameStartSource, __LINE__)
        << formatString("Time:%04d/%02d/%02d:%02d.%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                        t.tm_min);
    const std::string logName = setup.getComputerName() + "_" + fileDateStamp(t);
    setup.renameLogFiles(logName + "_Server");
}

// The server from the start arguments and the settings record, before it starts.
void configureServer(Setup& setup, GameServer& server, const GameStartArguments& arguments,
                            std::time_t (*clock)())
{
    // The logs get their names first, so whatever the steps below report is written under the new
    // name.
    nameServerLogs(setup, clock);
    server.setServerName(arguments.serverName);
    server.setTimeLimit(gameTimeSeconds(arguments.gameTimeMinutes));
    server.round().scoreLimit = arguments.scoreLimit;
    // Fixed at two for a hosted game; neither the arguments nor the settings record can change it
    // here.
    server.round().minNrOfPlayers = 2;
    server.setMaxNrOfPlayers(arguments.maxPlayers);
    server.setMapName(setup.mods().m_levelPath);
    // The mod of the current map entry wins; the set-up's current mod stands in when that entry
    // names none.
    server.setModName(setup.serverShell().m_maps.current.mod.empty() ? setup.mods().m_currentModName
                                                                     : setup.serverShell().m_maps.current.mod);
    // A first value from the client's own options. applyServerSettings sets the distances again
    // from the settings record once the server runs, and that later call decides.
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
    // Index 0 is the axis side and index 1 the allied side; startSinglePlayer fills the two in the
    // same order.
    server.round().teamRatio[0] = float(setup.serverShell().m_serverSettings.axisTeamRatio);
    server.round().teamRatio[1] = float(setup.serverShell().m_serverSettings.alliedTeamRatio);
    // The free-camera switch lives with the free camera, which this program part does not reach yet.
    if (setup.session().m_gamePlayMode == GPM_COOP)
        runAiScripts();
    // A mode without a script gives null. Script and mode are then both left alone, so the server
    // is not given a new mode with another mode's script.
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
    // The same password already went to StartServer; here it is given to the connections of the
    // server now running.
    server.connections().setPassword(arguments.password);
    // With no slots reserved the call is skipped, so a reserved password in the settings has no
    // effect by itself.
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
    // The record holds percentages and the round wants fractions: 50 becomes 0.5 and 100 becomes
    // 1.0. The direct-hit values set in configureServer come from the arguments and are passed on
    // without this scaling.
    server.round().soldierFriendlyFireOnSplash = float(settings.soldierFriendlyFireOnSplash) * 0.01f;
    server.round().vehicleFriendlyFireOnSplash = float(settings.vehicleFriendlyFireOnSplash) * 0.01f;
    server.round().tkPunishMode = settings.tkPunishMode;
    server.connections().setCrossHairCenterPoint(settings.crossHairCenterPoint);
    server.setDeathCameraType(settings.deathCameraType);
    logGameStart(server, &arguments.serverName);
    // The ban list is a console script too. It runs last, when the server is up and its
    // connections are configured.
    runConsoleFile(setup.getReadPath("Settings/banlist.con"));
}

} // namespace

// Hosts a game, for the menus or as a dedicated server. The steps around hostGame matter: the
// loading state and the headless switch must be in place before it loads anything, and the terrain
// refresh needs the objects it created.
void Setup::startGame(const GameStartArguments& arguments)
{
    if (m_session.m_gameRunning)
        return;
    // Tested before any loading begins. The call below does not return, so an internet setting
    // ends the process instead of falling back to a local game.
    if (m_serverShell.m_serverSettings.internet) {
        DebugMessage(DTError, c_setupGameStartSource, __LINE__) << "This executable doesn't support internet games.";
        endProcessAfterFailedStart(*this);
    }
    getRenderSetup()->loadProgress().setLoading(true, m_mods.m_levelPath);
    // A dedicated server is headless even if rendering is switched on, and a game without
    // rendering is headless even if it is not dedicated. Both the renderer and the render set-up
    // are told.
    if (m_launch.m_dedicated || !m_clientShell.m_rendering) {
        rend::setHeadless(true);
        getRenderSetup()->setHeadless(true);
    }
    hostGame(arguments);
    if (world::objectManager != nullptr)
        world::objectManager->refreshTerrainSampling();
    // A frame render ends the load phase; without rendering it ends here,
    // or the load statistics would keep counting.
    if (!m_clientShell.m_rendering)
        getRenderSetup()->loadProgress().setLoading(false, m_mods.m_levelPath);
}

// Creates and starts the server in a strict order: level script, game object, values needed before
// the start, the start itself, then the values for a running server. Listing follows the start
// because it needs the port the server reports.
void Setup::hostGame(const GameStartArguments& arguments)
{
    prepareLevel("");
    m_session.m_gameKind = 2;
    IGame* game = createGame(GameServer::c_classId);
    if (game == nullptr || !game->init())
        return;
    auto* server = dynamic_cast<GameServer*>(game);
    // The object must be a GameServer and also answer for the IGameServer interface; failing
    // either ends the start with a log line, before any setting is applied.
    if (server == nullptr || queryInterfaceAs<world::IGameServer>(game) == nullptr) {
        DebugMessage(DTError, c_setupGameStartSource, __LINE__) << "server not started";
        return;
    }
    configureServer(*this, *server, arguments, m_serverShell.m_wallClock);
    // A single-player game has no use for a port: one another program
    // holds must not end it, so it takes whichever is free.
    const int port = arguments.singlePlayer ? c_anyFreePort : m_serverShell.m_serverSettings.serverPort;
    // A failed start ends the process with exit code 1 after closing the logs, so the code below
    // can rely on a started server.
    if (!server->StartServer(m_serverShell.m_serverSettings.serverIP, port, arguments.password, 0))
        endProcessAfterFailedStart(*this);
    // Nobody joins a single-player game: its transport goes again at once.
    if (arguments.singlePlayer)
        server->stopServer();
    applyServerSettings(*this, *server, arguments);
    // A dedicated server lists itself, and so does a game the menus host
    // (but a single-player game).
    TWMenu* menu = m_clientShell.getMenuHost();
    // A dedicated server is listed with or without menus. Otherwise a menu host must exist and
    // must not be running a single-player game, so a game hosted from the command line without
    // menus stays unlisted.
    if (!arguments.singlePlayer && (m_launch.m_dedicated || (menu != nullptr && !menu->isSinglePlayerGame())))
        startListingServices(server->getPort());

    // A dedicated server has nobody playing at it, so it gets the frame rate display in place of a
    // local player.
    if (m_launch.m_dedicated)
        m_clientShell.m_showFPS = true;
    else
        createLocalPlayer(playerNameForGame(), m_session.m_defaultTeam, c_playerControlMap);
    m_clientShell.setMenuShown(false);
    m_session.m_gameStarted = true;
    // The second test runs only if a remote console was asked for. Its failure is logged and the
    // game carries on without the console.
    if (m_serverShell.m_remoteConsoleRequested &&
        !initServices(m_serverShell.m_remoteConsoleUser, m_serverShell.m_remoteConsolePassword,
                      m_serverShell.m_remoteConsolePort))
        DebugMessage(DTError, c_setupGameStartSource, __LINE__) << "Couldn't initialize remote console services";
}

void Setup::startListingServices(int gamePort)
{
    const ServerSettings& settings = m_serverShell.m_serverSettings;
    // The menus' host screen keeps track of the listing it started; a dedicated server has none.
    TWMenu* menu = m_clientShell.getMenuHost();
    // Each link may be missing, as on a server without menus. One null anywhere gives a null
    // create, and the listing is then started directly.
    CreateGameMenu* create = menu != nullptr && menu->menuComponents() != nullptr
                                 ? menu->menuComponents()->createGameMenu() : nullptr;
    if (create != nullptr)
        create->startHost(settings.serverIP, gamePort, settings.internet);
    else
        startHostListing(settings.serverIP, gamePort, settings.internet);
}

// The lobby is made on the first listing and kept, so later listings reuse it. Its services must
// be set up for the address before they are started with the port.
void Setup::startHostListing(const std::string& serverAddress, int gamePort, bool internet)
{
    if (!m_lobby)
        m_lobby = std::make_unique<TWMultiplayerLobby>(m_clientShell.getMenuHost(), this);
    m_lobby->initHostServices(serverAddress);
    m_lobby->startHostServices(internet, gamePort);
}

// The lobby object stays after its services stop; without a lobby there is nothing to stop.
void Setup::stopHostListing()
{
    if (m_lobby)
        m_lobby->stopHostServices();
}

void Setup::printPorts()
{
    // The first port that is known wins: a nonzero one from the reporter, else the lobby's, else
    // the default. The second listing below works alike, but falls back to the configured server
    // port plus a fixed offset.
    const int listingPort = matchmaking::qr_query_port() != 0 ? matchmaking::qr_query_port()
                            : m_lobby                  ? m_lobby->internetQueryPort()
                                                       : TWMultiplayerLobby::c_defaultInternetPort;
    const int secondPort = matchmaking::second_query_port() != 0
        ? matchmaking::second_query_port()
        : m_serverShell.m_serverSettings.serverPort + matchmaking::c_secondQueryPortOffset;
    io::mainConsole->print("Halvo port: " + std::to_string(m_serverShell.m_serverSettings.serverPort) + "\n");
    io::mainConsole->print("Internet query port: " + std::to_string(listingPort) + "\n");
    io::mainConsole->print("Second listing query port: " + std::to_string(secondPort) + "\n");
}

// Starts a server for one player and bots. A team of 0 means the session's default, kind is handed
// on to StartServer, and count becomes the number of lives. False means that a game was already
// running or that the game object could not be created or initialised.
bool Setup::startSinglePlayer(int team, int kind, int teamRatio1, int teamRatio2, int count, float)
{
    if (m_session.m_gameRunning)
        return false;
    m_launch.m_dedicated = false;
    if (team == 0)
        team = m_session.m_defaultTeam;
    // The bots' skill goes to the AI once it exists.
    getRenderSetup()->loadProgress().setLoading(true, m_mods.m_levelPath);
    prepareLevel("");
    m_session.m_gameKind = 0;
    IGame* game = createGame(GameServer::c_classId);
    if (game == nullptr)
        return false;
    if (!game->init())
        return false;
    auto* server = dynamic_cast<GameServer*>(game);
    if (server == nullptr) {
        DebugMessage(DTError, c_setupGameStartSource, __LINE__) << "server not started";
    } else {
        nameServerLogs(*this, m_serverShell.m_wallClock);
        runAiScripts();
        server->setMapName(m_mods.m_levelPath);
        server->setGamePlayMode(GPM_CQ);
        // Team 1 plays the axis script and any other value the allied one. The value is then
        // forced to 2, so a team of 5 runs SinglePlayerAllied.con and the player below joins team
        // 2.
        server->setModeScript(team == 1 ? "SinglePlayerAxis.con" : "SinglePlayerAllied.con");
        if (team != 1)
            team = 2;
        // Clears what an earlier host screen may have loaded into the record. The round values
        // below go straight to the server, so the reset does not touch them.
        m_serverShell.m_serverSettings.reset();
        server->round().ticketRatio = 1.0f;
        server->round().teamRatio[0] = float(teamRatio1);
        server->round().teamRatio[1] = float(teamRatio2);
        // Here 1.0 matches a setting of 100 in a hosted game, where applyServerSettings scales
        // percentages by 0.01.
        server->round().soldierFriendlyFire = server->round().vehicleFriendlyFire = 1.0f;
        server->round().soldierFriendlyFireOnSplash = server->round().vehicleFriendlyFireOnSplash = 1.0f;
        m_session.m_singlePlayerLives = count;
        server->StartServer("", c_anyFreePort, "", kind);
        // A single-player game accepts no connections.
        server->stopServer();
        logGameStart(*server, nullptr);
    }
    createLocalPlayer(playerNameForGame(), team, c_playerControlMap);
    if (world::objectManager != nullptr)
        world::objectManager->refreshTerrainSampling();
    if (!m_clientShell.m_rendering)
        getRenderSetup()->loadProgress().setLoading(false, m_mods.m_levelPath);
    return true;
}

namespace {

// A join without an address goes to this machine.
constexpr const char* c_defaultJoinHost = "127.0.0.1";
// The join menu's states a failed join leaves (the menus are not built).
constexpr int c_joinErrorGeneral = 1;
constexpr int c_joinErrorOldVersion = 2;
constexpr int c_joinErrorServerFull = 4;

// Falls back to the key itself when the language has no text for it, so a player's name is not
// left empty.
std::string defaultPlayerName()
{
    const std::string name = Locale::instance().getString("DEFAULT_PLAYER_NAME");
    return name.empty() ? std::string("DEFAULT_PLAYER_NAME") : name;
}

} // namespace

// Runs between the client's init and its connection attempt. The two handlers keep a pointer to
// this Setup, so it must outlive any call the client makes to them.
void Setup::configureClient(GameClient& client)
{
    // A windowed client's HUD hears of every notice as it arrives.
    if (m_clientShell.getMenuHost() != nullptr)
        client.views().setSink(hudViewSink());
    client.setModPaths(m_mods.m_modPaths);
    // The current mod goes first. Nothing removes duplicates, so it appears again if a custom game
    // record names it too.
    std::vector<std::string> mods{m_mods.m_currentModName};
    for (const CustomGameRecord& game : m_mods.m_customGames)
        mods.push_back(game.modName);
    client.setRegisteredMods(mods);
    client.setCurrentMod(m_mods.findModName(m_mods.m_currentModName).modName);
    client.setRestartHandler([this](const std::string& mod, const std::string& arguments, const std::string& password) {
        restartIntoMod(mod, arguments, password);
    });
    // Keeps the window's messages and typed lines moving while the client waits, and hands back
    // m_quit so that a quit asked for meanwhile is seen.
    client.setWaitHook([this] {
        pumpMessages();
        runTypedLines();
        return m_quit;
    });
}

// Both values are cleared first, so exactly one ends up nonzero. Result 2 gives status 1 on a
// reconnect and 2 on a first join; result 3 gives status 3 on a first join but error 1 on a
// reconnect. Result 4 gives error 2, result 6 gives error 4, and others, such as 9, give error 1.
void Setup::showJoinFailure(int result, bool reconnecting)
{
    // The join menu shows these; without menus they are kept and logged.
    m_session.m_joinMenuStatus = 0;
    m_session.m_joinMenuError = 0;
    if (result == 2)
        m_session.m_joinMenuStatus = reconnecting ? 1 : 2;
    else if (result == 3 && !reconnecting)
        m_session.m_joinMenuStatus = 3;
    else
        m_session.m_joinMenuError = result == 4 ? c_joinErrorOldVersion
            : result == 6                       ? c_joinErrorServerFull
                                                : c_joinErrorGeneral;
}

// A name from the launch options wins. Without menus that name is returned even if empty, because
// there are no stored options to ask.
std::string Setup::playerNameForGame()
{
    if (!m_launch.m_playerName.empty() || m_clientShell.getMenuHost() == nullptr)
        return m_launch.m_playerName;
    return menuOptions().values.general.playerName;
}

bool Setup::startJoinGame(const std::string& address, const std::string& playerName, int team,
                          const std::string& password)
{
    if (m_session.m_gameRunning)
        return false;
    m_launch.m_dedicated = false;
    getRenderSetup()->loadProgress().setLoading(true, m_mods.m_levelPath);
    prepareClientLevel();
    const std::string name = playerName.empty() ? defaultPlayerName() : playerName;
    // Must be set before connectToServer, which makes no attempt for any other kind.
    m_session.m_gameKind = 1;
    IGame* game = createGame(world::c_classIdGameClient);
    bool outcome = false;
    // Set in advance for the case where the client cannot be created or initialised;
    // connectToServer replaces or clears it once it is reached.
    m_session.m_joinFailureText = "the game client did not start";
    if (game != nullptr && game->init()) {
        if (auto* client = dynamic_cast<GameClient*>(game))
            configureClient(*client);
        const std::string host = address.empty() ? std::string(c_defaultJoinHost) : address;
        DebugMessage(DTLog, c_setupGameStartSource, __LINE__) << "\nGameStart:";
        DebugMessage(DTLog, c_setupGameStartSource, __LINE__) << "-----------\n";
        DebugMessage(DTLog, c_setupGameStartSource, __LINE__) << "Connecting to:" << host;
        DebugMessage(DTWarning, c_setupGameStartSource, __LINE__) << "*** setting reconnectPassword";
        if (auto* gameBase = dynamic_cast<Game*>(game))
            gameBase->setReconnectPassword(m_launch.m_reconnectPassword);
        const int result = connectToServer(host, name, team, password);
        // Kept whether or not the join worked, so reconnect can try the same server again. The
        // default host is already filled in, so the address is not empty.
        m_session.m_reconnectAddress = host;
        m_session.m_reconnectName = name;
        if (result == 1) {
            m_clientShell.setMenuShown(false);
            if (world::objectManager != nullptr)
                world::objectManager->refreshTerrainSampling();
            outcome = true;
        } else {
            showJoinFailure(result, false);
        }
    }
    getRenderSetup()->loadProgress().setLoading(false, m_mods.m_levelPath);
    return outcome;
}

// Connects the existing game object and adds the local player once the server has accepted. It
// creates no game itself, which lets reconnect use it on the client already there. A result of 1
// is success; if no attempt could be made, the general failure 9 comes back.
int Setup::connectToServer(const std::string& address, const std::string& playerName, int team,
                           const std::string& password)
{
    // The transport's failure without a reason of its own.
    constexpr int c_generalFailure = 9;
    DebugMessage(DTWarning, c_setupGameStartSource, __LINE__) << "Connect to server";
    int result = c_generalFailure;
    m_session.m_joinFailureText = "no game client";
    IGameClient* client = m_game != nullptr ? queryInterfaceAs<IGameClient>(m_game) : nullptr;
    if (m_session.m_gameKind == 1 && client != nullptr) {
        // For "host:1234" the colon is at 4, so the port is 1234 and the host is "host". Without a
        // colon, find gives npos: the default port is used and substr(0, npos) keeps the whole
        // address.
        const size_t colon = address.find(':');
        const int port = colon == std::string::npos ? GameClient::c_defaultPort
                                                    : std::atoi(address.c_str() + colon + 1);
        result = client->connectToServer(address.substr(0, colon), port, password, m_session.m_connectTimeoutSeconds);
        if (result == 1) {
            m_session.m_joinFailureText.clear();
            createLocalPlayer(playerName, team, c_playerControlMap);
            return 1;
        }
        m_session.m_joinFailureText = client->getConnectFailureText();
    }
    if (m_session.m_gameKind != 1)
        DebugMessage(DTWarning, c_setupGameStartSource, __LINE__) << "Invalid GameMode";
    // The code for the menus, the words for whoever reads the log.
    DebugMessage(DTWarning, c_setupGameStartSource, __LINE__)
        << "Failed to connect to server " << printableText(address) << " playerName " << printableText(playerName)
        << ". Reason: " << result << " (" << m_session.m_joinFailureText << ")";
    return result;
}

// Tries the remembered server again with the current game object, without running the level script
// or creating a client. It returns false at once if no join has stored an address yet.
bool Setup::reconnect(const std::string& password)
{
    // The password never reaches the log.
    DebugMessage(DTDebug, c_setupGameStartSource, __LINE__) << "Reconnect: " << (password.empty() ? "" : "****")
                                                  << " m_reconnectServerName: " << m_session.m_reconnectAddress
                                                  << " m_reconnectName: " << m_session.m_reconnectName;
    if (m_session.m_reconnectAddress.empty())
        return false;
    m_launch.m_dedicated = false;
    getRenderSetup()->loadProgress().setLoading(true, m_mods.m_levelPath);
    const int result =
        connectToServer(m_session.m_reconnectAddress, m_session.m_reconnectName, m_session.m_joinTeam, password);
    if (result == 1) {
        m_clientShell.setMenuShown(false);
        if (world::objectManager != nullptr)
            world::objectManager->refreshTerrainSampling();
        return true;
    }
    showJoinFailure(result, true);
    getRenderSetup()->loadProgress().setLoading(false, m_mods.m_levelPath);
    return false;
}

void Setup::joinAgainWhenAsked()
{
    // The cast gives null for a server and also when there is no game, so both leave here.
    auto* client = dynamic_cast<GameClient*>(m_game);
    if (client == nullptr || client->views().joinsAgain.empty())
        return;
    // A copy is needed, since clearing the list destroys the entry. The latest request wins, and
    // clearing before the checks below means each request is acted on at most once, even if the
    // restart is refused.
    const std::string address = client->views().joinsAgain.back();
    client->views().joinsAgain.clear();
    // A fresh process joins the restarted server, as the server itself
    // restarted: nothing of the old game stays behind. The reconnect
    // password the server sent goes over in the environment, never on the
    // command line.
    const std::string password = client->getReconnectPassword();
    // The variable has to be set before the restart so the new process can inherit it. With an
    // empty password nothing is set and the restart goes ahead.
    if (!password.empty() && !platform::setEnvironmentValue(c_reconnectPasswordVariable, password)) {
        DebugMessage(DTError, c_setupGameStartSource, __LINE__) << "Restart refused: the reconnect password cannot be handed over";
        return;
    }
    // The mod the server announced comes first; without one the new process stays with the current
    // mod.
    const std::string mod = client->getNextMod().empty() ? m_mods.m_currentModName : client->getNextMod();
    restartIntoMod(mod, "+joinServer " + address + " +playerName " + m_session.m_reconnectName,
                   m_launch.m_start.joinPassword);
}

// Adds the player to whichever side this process runs, then binds the controls. It returns false
// if there is no game of either kind, if the player is refused, or if the control map cannot be
// added.
bool Setup::createLocalPlayer(const std::string& name, int team, const std::string& controlMap)
{
    // The player's render view comes with the renderer's views.
    auto* server = dynamic_cast<GameServer*>(m_game);
    auto* client = dynamic_cast<GameClient*>(m_game);
    if (server == nullptr && client == nullptr)
        return false;
    const int32_t id =
        server != nullptr ? server->players().addLocalPlayer(name, team) : client->addLocalPlayer(name, team);
    if (id < 0)
        return false;
    if (world::playerManager != nullptr)
        world::playerManager->setLocalPlayerById(id);
    // A player without controls is of no use, so a missing input object or a refused map takes the
    // player out of the game again before its id is recorded.
    if (m_inputState.m_threadedInput == nullptr || !m_inputState.m_threadedInput->addPlayerControlMap(controlMap, id)) {
        if (server != nullptr)
            server->players().removeLocalPlayer(id);
        else
            client->removeLocalPlayer(id);
        return false;
    }
    m_inputState.m_localPlayerIds.push_back(id);
    // This is a position in the list, not a player id: if the first player has id 7, the list
    // holds 7 and the current player is 0.
    m_session.m_currentLocalPlayer = int(m_inputState.m_localPlayerIds.size()) - 1;
    return true;
}

} // namespace tovi::tw
