// Starting a hosted game: the game server it makes and configures, the
// load phase, the fatal refusals and the console rows over the server.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include "Engine/Core/LoadStat.h"
#include "Engine/Io/Console.h"
#include "Engine/IoFile/Win32FileSystem.h"
#include "TWMainNewRend/GameSession.h"
#include "TWMainNewRend/LogHandler.h"
#include "TWMainNewRend/RenderSetup.h"
#include "TWMainNewRend/SinglePlayerGames.h"
#include "TWMenu/SinglePlayerSettings.h"
#include "TWMultiPlayer/GameServer.h"
#include "support/SetupFixture.h"
#include "support/TransportScope.h"

using namespace tovi::kov2;
using tovi::tw::GameServer;
using tovi::tw::GameStartArguments;
using tovi::kov2::world::IGame;

namespace {

using halvo::test::runQuiet;

} // namespace

// Members are destroyed in reverse order of declaration, so m_setup goes before the handlers and
// the transport it runs on. A member that m_setup depends on must stay declared above it.
class SetupGameStartTest : public SetupTest {
protected:
    // The arguments are picked so that a conversion shows: 15 minutes must come out as 900
    // seconds, and 80 players is more than the server takes.
    SetupGameStartTest()
    {
        m_setup.launchOptions().m_dedicated = true;
        m_setup.clientShell().m_rendering = false;
        // A start with the internet flag set ends the whole process, so it is off here and only
        // the exit test turns it on.
        m_setup.serverShell().m_serverSettings.internet = false;
        m_setup.mods().m_levelPath = "Levels/Demo/";
        m_arguments.serverName = "Test Host";
        m_arguments.maxPlayers = 80;
        m_arguments.gameTimeMinutes = 15;
        m_arguments.numberOfRounds = 3;
        m_arguments.password = "joinPass1";
    }
    // The game is dropped in the destructor's body, while the setup, the handlers and the
    // transport are all still alive.
    ~SetupGameStartTest() override { m_setup.setGame(nullptr); }

    // Gives null both when no game is set and when the game is of another type, so tests check it
    // before use.
    GameServer* server() const { return dynamic_cast<GameServer*>(m_setup.getGame()); }
    // Everything the logs folder holds, joined.
    std::string allLogs() const
    {
        std::string text;
        const std::string folder = m_dir.path() + "/mods/Halvo/Logs";
        // directory_iterator throws on a missing folder. A test that opened no log files gets
        // empty text instead.
        if (!std::filesystem::exists(folder))
            return text;
        // The order of the files is unspecified, so callers may search the text for single lines
        // but must not rely on which line comes first.
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            // The file stream and the string stream are new for each entry. Streaming an empty
            // file sets the fail bit of its target, and a shared stream would then drop every file
            // after it.
            std::ifstream file(entry.path());
            std::stringstream content;
            content << file.rdbuf();
            text += content.str();
        }
        return text;
    }

    halvo::test::TransportScope m_transport;
    HandlerScope m_handlers;
    AppSetup m_setup;
    GameStartArguments m_arguments;
};

TEST_F(SetupGameStartTest, ADedicatedStartRunsAConfiguredServer)
{
    // The log files are opened first because the start is expected to move the game log to a name
    // with "_Server.log" in it.
    ASSERT_TRUE(m_setup.logHandler().openLogFiles());
    m_setup.session().startGame(m_arguments);
    GameServer* game = server();
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(game->isStarted());
    EXPECT_TRUE(m_setup.session().m_gameRunning);
    EXPECT_TRUE(m_setup.session().m_gameStarted);
    EXPECT_TRUE(m_setup.clientShell().m_showFPS);
    EXPECT_EQ(m_setup.session().m_gameKind, 2);
    EXPECT_EQ(game->getServerName(), "Test Host");
    EXPECT_EQ(game->getTimeLimit(), 900);
    // The 80 asked for is cut to 64, so the count of the arguments is a wish and not the final
    // value.
    EXPECT_EQ(game->getMaxNrOfPlayers(), 64);
    EXPECT_EQ(game->round().roundsLeft, 3);
    EXPECT_EQ(game->getMapName(), "Levels/Demo/");
    // The start arguments set no port here; it comes from the server settings.
    EXPECT_EQ(game->getPort(), m_setup.serverShell().m_serverSettings.serverPort);
    EXPECT_TRUE(game->hasPassword());
    EXPECT_NE(m_setup.logHandler().getGameLogName().find("_Server.log"), std::string::npos) << m_setup.logHandler().getGameLogName();
}

// The game time in minutes becomes seconds in 64 bits: the longest one gives
// the largest time limit, never a wrapped one.
TEST_F(SetupGameStartTest, LongGameTimesGiveTheLargestTimeLimit)
{
    ASSERT_TRUE(m_setup.logHandler().openLogFiles());
    // 2147483647 minutes are 128849018820 seconds, far beyond 32 bits, so the result is held at
    // 2147483647.
    m_arguments.gameTimeMinutes = 0x7fffffff;
    m_setup.session().startGame(m_arguments);
    ASSERT_NE(server(), nullptr);
    EXPECT_EQ(server()->getTimeLimit(), 0x7fffffff);
    // The longest time that still fits: 35791394 * 60 = 2147483640, seven below the limit. One
    // minute more would be 2147483700 and be cut. A negative time gives 0.
    EXPECT_EQ(tovi::tw::gameTimeSeconds(35791394), 2147483640);
    EXPECT_EQ(tovi::tw::gameTimeSeconds(-5), 0);
}

TEST_F(SetupGameStartTest, TheLoadPhaseEndsWhenTheStartReturnsWithoutRendering)
{
    m_setup.session().startGame(m_arguments);
    EXPECT_FALSE(m_setup.getRenderSetup()->loadProgress().isLoading());
    ASSERT_NE(loadStat, nullptr);
    // The load phase must leave loadStat itself in place but with no callback and a byte count of
    // zero, so the next load starts counting afresh.
    EXPECT_EQ(loadStat->getProgressCallback(), nullptr);
    EXPECT_EQ(loadStat->getBytesRead(), 0u);
}

TEST_F(SetupGameStartTest, PasswordsReachNoLogOrConsoleLine)
{
    // Without open log files the search below would run over empty text and prove nothing about
    // the logs.
    ASSERT_TRUE(m_setup.logHandler().openLogFiles());
    // Each of the four passwords takes its own way in: the start arguments, the launch options,
    // the server settings and the remote admin call. They all differ, so a failure names the way
    // that leaked.
    m_setup.launchOptions().m_reconnectPassword = "rcpw";
    m_setup.serverShell().m_serverSettings.reservedPassword = "resPass2";
    m_setup.serverShell().m_serverSettings.numReservedSlots = 2;
    ASSERT_TRUE(m_setup.serverShell().enableRemoteAdmin("adminPw3"));
    m_setup.session().startGame(m_arguments);
    ASSERT_NE(server(), nullptr);
    // Shows that the password did reach the server; its absence from the logs is then not just a
    // value that was ignored.
    EXPECT_EQ(server()->getReconnectPassword(), "rcpw");
    std::string seen = allLogs();
    // Console output is searched besides the files, since a line may be shown there without being
    // logged.
    for (const std::string& line : io::mainConsole->copyOutputLines())
        seen += line + "\n";
    for (const char* secret : {"joinPass1", "rcpw", "resPass2", "adminPw3"})
        EXPECT_EQ(seen.find(secret), std::string::npos) << secret;
}

TEST_F(SetupGameStartTest, AReconnectLogsNoPasswordAndFailsWithoutAGameClient)
{
    ASSERT_TRUE(m_setup.logHandler().openLogFiles());
    EXPECT_FALSE(m_setup.session().reconnect("4321")); // no earlier join: nothing to do
    // These are the fields a join fills in. Setting them by hand gets past the early return of the
    // first call without a network.
    m_setup.session().m_reconnectAddress = "127.0.0.1:16567";
    m_setup.session().m_reconnectName = "Ann";
    m_setup.session().m_gameKind = 2;
    EXPECT_FALSE(m_setup.session().reconnect("4321"));
    EXPECT_FALSE(m_setup.getRenderSetup()->loadProgress().isLoading());
    const std::string seen = allLogs();
    EXPECT_EQ(seen.find("4321"), std::string::npos);
    // The password is logged as a fixed mask, while the address and the name stay readable.
    EXPECT_NE(seen.find("Reconnect: **** m_reconnectServerName: 127.0.0.1:16567 m_reconnectName: Ann"),
              std::string::npos);
    EXPECT_NE(seen.find("Invalid GameMode"), std::string::npos);
    EXPECT_NE(seen.find("Failed to connect to server 127.0.0.1:16567 playerName Ann. Reason: 9 (no game client)"), std::string::npos);
}

TEST_F(SetupGameStartTest, AStartWhileAGameRunsDoesNothing)
{
    m_setup.session().startGame(m_arguments);
    IGame* first = m_setup.getGame();
    // The changed name would show up if the second start configured the running server again, even
    // with the game pointer unchanged.
    m_arguments.serverName = "Other";
    m_setup.session().startGame(m_arguments);
    EXPECT_EQ(m_setup.getGame(), first);
    EXPECT_EQ(server()->getServerName(), "Test Host");
}

TEST_F(SetupGameStartTest, AnInternetGameEndsTheProcessWithAFailure)
{
    m_setup.serverShell().m_serverSettings.internet = true;
    // EXPECT_EXIT runs the start in a child process and matches its exit code and error output, so
    // the exit does not end the test run and the setup here stays as it was.
    EXPECT_EXIT(m_setup.session().startGame(m_arguments), testing::ExitedWithCode(1),
                "This executable doesn't support internet games.");
}

TEST_F(SetupGameStartTest, AJoinWithoutAServerFailsAndIsRememberedForAReconnect)
{
    ASSERT_TRUE(m_setup.logHandler().openLogFiles());
    // Nobody answers at this address, so the join waits out the whole timeout; a twentieth of a
    // second keeps the test short.
    m_setup.session().m_connectTimeoutSeconds = 0.05f;
    EXPECT_FALSE(m_setup.session().startJoinGame("127.0.0.1:16567", "", 1, "joinPw9"));
    EXPECT_NE(m_setup.getGame(), nullptr) << "the game client stays for the menus";
    EXPECT_EQ(m_setup.session().m_gameKind, 1);
    EXPECT_FALSE(m_setup.getRenderSetup()->loadProgress().isLoading());
    // The logged reason 0 becomes menu error 1, the same pair as in the table of
    // JoinFailuresSetTheJoinMenusStates.
    EXPECT_EQ(m_setup.session().m_joinMenuError, 1);
    EXPECT_EQ(m_setup.session().m_reconnectAddress, "127.0.0.1:16567");
    EXPECT_EQ(m_setup.session().m_reconnectName, "DEFAULT_PLAYER_NAME") << "an empty name is the lexicon's default";
    const std::string seen = allLogs();
    EXPECT_NE(seen.find("Connecting to:127.0.0.1:16567"), std::string::npos);
    EXPECT_NE(seen.find("Failed to connect to server 127.0.0.1:16567 playerName DEFAULT_PLAYER_NAME. Reason: 0 "
                        "(no answer from 127.0.0.1:16567)"),
              std::string::npos);
    EXPECT_EQ(m_setup.session().m_joinFailureText, "no answer from 127.0.0.1:16567");
    EXPECT_EQ(seen.find("joinPw9"), std::string::npos);
    // The client left by the failed join still counts as the game, so another join is refused
    // until it is gone.
    EXPECT_FALSE(m_setup.session().startJoinGame("127.0.0.1:16567", "Ann", 1, "")) << "a game is running";
}

// The demo's common script makes a process whose settings say "dedicated"
// a dedicated server; a windowed client that loaded them (the host screen
// does) and then joins stays a client that draws.
TEST_F(SetupGameStartTest, AJoinStaysAClientWhateverTheSettingsDedicatedFlag)
{
    FileManagerScope files{new tovi::kov2::Win32FileSystem};
    // The script copies the settings flag into v_d and makes the process dedicated when it is 1.
    // The true flag set below makes that branch the one to take.
    m_dir.writeFile("Common/Init.con", "game.serverDedicated -> v_d\nif v_d == 1\ngame.dedicatedServer 1\nendIf\n");
    // Undoes the fixture's dedicated, non-drawing defaults; otherwise the checks after the join
    // would not start from a client.
    m_setup.launchOptions().m_dedicated = false;
    m_setup.clientShell().m_rendering = true;
    m_setup.serverShell().m_serverSettings.dedicated = true;
    m_setup.session().m_connectTimeoutSeconds = 0.05f;
    EXPECT_FALSE(m_setup.session().startJoinGame("127.0.0.1:16567", "Ann", 1, ""));
    EXPECT_FALSE(m_setup.launchOptions().m_dedicated);
    EXPECT_TRUE(m_setup.clientShell().m_rendering);
    EXPECT_TRUE(m_setup.serverShell().m_serverSettings.dedicated) << "the settings keep the file's value";
}

TEST_F(SetupGameStartTest, JoinFailuresSetTheJoinMenusStates)
{
    // Columns are result, reconnecting, expected status, expected error. Just one of the last two
    // is nonzero in each row. Result 2 gives status 2 on a first join but 1 on a reconnect, while
    // 4 and 6 give the same error either way.
    const std::tuple<int, bool, int, int> cases[] = {
        {2, false, 2, 0}, {3, false, 3, 0}, {4, false, 0, 2}, {6, false, 0, 4}, {0, false, 0, 1},
        {2, true, 1, 0},  {4, true, 0, 2},  {6, true, 0, 4},  {9, true, 0, 1},
    };
    for (const auto& [result, reconnecting, status, error] : cases) {
        // One session runs all rows, so each call must also clear the field the row before it set:
        // result 3 leaves status 3, and result 4 then expects status 0 with error 2.
        m_setup.session().showJoinFailure(result, reconnecting);
        EXPECT_EQ(m_setup.session().m_joinMenuStatus, status) << result << " " << reconnecting;
        EXPECT_EQ(m_setup.session().m_joinMenuError, error) << result << " " << reconnecting;
    }
}

TEST_F(SetupGameStartTest, StartServerRowNeedsAGameServer)
{
    // The row finds no object to act on until a game server is set, and the console answers with
    // its general text.
    EXPECT_EQ(runQuiet("game.startServer"), "Unknown object or method!");
    IGame* game = m_setup.session().createGame(GameServer::c_classId);
    ASSERT_NE(game, nullptr);
    game->init();
    EXPECT_EQ(runQuiet("game.startServer"), "1");
    EXPECT_EQ(server()->getPort(), 14567);
    // The server was started by the call above, so this one answers 0 even with an address and
    // port of its own.
    EXPECT_EQ(runQuiet("game.startServer 127.0.0.1 16000"), "0");
    EXPECT_EQ(runQuiet("game.assultTeam 1"), "");
    EXPECT_EQ(server()->round().assultTeam, 0);
    // The value is limited, not refused: 99 reads back as 30.
    runQuiet("game.timeBeforeRestartMap 99");
    EXPECT_EQ(runQuiet("game.timeBeforeRestartMap"), "30");
}

TEST_F(SetupGameStartTest, TheHostServerVariableIsTheStartRequest)
{
    EXPECT_EQ(runQuiet("game.hostServer"), "0");
    runQuiet("game.hostServer 1");
    EXPECT_TRUE(m_setup.launchOptions().m_start.hostServer);
    EXPECT_EQ(runQuiet("game.hostServer"), "1");
}

TEST_F(SetupGameStartTest, ASinglePlayerGameRunsALocalServerWithTheTeamsSideScript)
{
    // Team 1 picks the Axis script and team 2 the Allied one; 5 shows that a number outside the
    // two also ends up with the Allied script.
    const std::pair<int, const char*> cases[] = {{1, "SinglePlayerAxis.con"}, {2, "SinglePlayerAllied.con"},
                                                 {5, "SinglePlayerAllied.con"}};
    for (auto [team, script] : cases) {
        // The session is reused, and a start is refused while this flag is set, as the last check
        // of the test shows. Clearing it lets the next row start.
        m_setup.session().m_gameRunning = false;
        EXPECT_TRUE(m_setup.session().startSinglePlayer(team, 1, 2, 1, 1, 0.5f));
        ASSERT_NE(server(), nullptr);
        EXPECT_EQ(server()->getModeScript(), script) << team;
        EXPECT_EQ(server()->getGamePlayMode(), 2);
        EXPECT_FLOAT_EQ(server()->round().teamRatio[0], 2.0f);
        EXPECT_FALSE(server()->isStarted()) << "a single-player game accepts no connections";
        EXPECT_EQ(m_setup.session().m_singlePlayerLives, 1);
        // The fixture set this flag to true, so the single-player start itself must have turned it
        // off.
        EXPECT_FALSE(m_setup.launchOptions().m_dedicated);
    }
    EXPECT_FALSE(m_setup.session().startSinglePlayer(1, 1, 1, 1, 1, 0.5f)) << "a game runs";
}

// The menus' skirmish has no use for a port: a program holding the one of
// the server settings does not stop it, it keeps no transport, lists
// nothing, and its lives reach the application.
TEST_F(SetupGameStartTest, TheMenusSinglePlayerGameStartsBesideAProgramOnItsPort)
{
    m_setup.launchOptions().m_dedicated = false;
    tovi::tw::ServerSettings& settings = m_setup.serverShell().m_serverSettings;
    settings.serverIP = "127.0.0.1";
    halvo::test::TestPeer holder(halvo::test::TestNetwork::c_hostIp, uint16_t(settings.serverPort));
    // If the port could not be taken, the game would start without any rival and the test would
    // show nothing.
    ASSERT_TRUE(holder.isBound());
    tovi::tw::SinglePlayerStart start;
    start.levelPath = "Levels/Demo/";
    start.ratioA = 4, start.ratioB = 3, start.lives = 10;
    // The request only stores the start; runPending carries it out, so the game is looked up after
    // both calls.
    ASSERT_TRUE(m_setup.singlePlayer().request(start));
    m_setup.singlePlayer().runPending();
    GameServer* game = server();
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(m_setup.session().m_gameStarted);
    EXPECT_FALSE(game->isStarted()) << "its transport is closed again";
    EXPECT_EQ(m_setup.session().getLobby(), nullptr) << "a listing service started";
    EXPECT_FLOAT_EQ(game->round().teamRatio[0], 4.0f);
    EXPECT_EQ(m_setup.session().m_singlePlayerLives, 10);
}
