// The multiplayer lobby's host half: the services a dedicated server starts,
// their ports, the five reports of the running game, and the ports the
// console shows.
#include <string>
#include <utility>
#include <vector>

#include "Engine/Io/Console.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/WorldManagers.h"
#include "Matchmaking/AnswerLimiter.h"
#include "Matchmaking/ListingSettings.h"
#include "Matchmaking/Matchmaking.h"
#include "Matchmaking/QueryReporter.h"
#include "Platform/PlatformRegistry.h"
#include "TWGame/GameEnums.h"
#include "TWGame/TWPlayer.h"
#include "TWMainNewRend/GameSession.h"
#include "TWMainNewRend/LogHandler.h"
#include "TWMainNewRend/TWMultiplayerLobby.h"
#include "TWMultiPlayer/GameServer.h"
#include "support/ScopedEnvironment.h"
#include "support/SetupFixture.h"
#include "support/TransportScope.h"

using namespace tovi::kov2;
using tovi::matchmaking::ServerRecord;
using tovi::tw::GameServer;
using tovi::tw::GameStartArguments;
using tovi::tw::TWMultiplayerLobby;
using tovi::tw::TWPlayer;

namespace {

constexpr uint32_t c_loopback = 0x7f000001;

// The line break ends the command. The returned text is the command's result; lines it prints are
// read from the console's output instead.
std::string run(const std::string& line)
{
    std::string result;
    io::mainConsole->execute(line + "\n", result, EFQuietErrors);
    return result;
}

// Sets up a dedicated server on loopback, listed on the LAN only, before a game exists. The tests
// change settings, start the game through the session, and then read the host's local record or
// query the server as a client would.
class LobbyTest : public SetupTest {
protected:
    LobbyTest()
    {
        tovi::matchmaking::answerLimiter().reset();
        m_setup.launchOptions().m_dedicated = true;
        m_setup.clientShell().m_rendering = false;
        // With this off only the "lan" service is expected to run; "internet" and "second" stay
        // stopped.
        m_setup.serverShell().m_serverSettings.internet = false;
        m_setup.serverShell().m_serverSettings.serverIP = "127.0.0.1";
        m_setup.serverShell().m_serverSettings.serverName = "Test Host";
        m_setup.serverShell().m_serverSettings.maxPlayers = 8;
        m_setup.mods().m_levelPath = "Levels/Demo/";
        // The name and the player limit stand both in the settings and in the start arguments, so
        // the two are kept the same.
        m_arguments.serverName = "Test Host";
        m_arguments.maxPlayers = 8;
    }
    ~LobbyTest() override
    {
        // Players leave the manager and are released before the game is dropped. The manager is
        // checked because it can be null when no game is running.
        for (IPlayer* player : m_players) {
            if (world::playerManager != nullptr)
                world::playerManager->removePlayer(player);
            player->release();
        }
        m_setup.setGame(nullptr);
    }

    // Gives null without a game or with a game of another type, so the tests check it before use.
    GameServer* server() const { return dynamic_cast<GameServer*>(m_setup.getGame()); }
    // Goes through the session's lobby without a check, so call it only after startGame() has made
    // one.
    tovi::matchmaking::HostMatchmaking& host() const { return *m_setup.session().getLobby()->getHostObject(); }
    ServerRecord& refilled(int table) const
    {
        // The record reads as it was at the last refill, so a changed setting shows only after
        // this call. It is one and the same object each time, which lets tests keep a reference
        // while they refill other tables.
        host().refillTable(table);
        return host().getLocalRecord();
    }
    void addPlayers(int humans, int bots)
    {
        // Humans come first and bots after them, so indexes 0 to humans - 1 are the humans. The
        // flag is what marks a player as a bot.
        for (int i = 0; i < humans + bots; ++i) {
            IPlayer* player =
                world::playerManager->createPlayer(TWPlayer::c_classId, "P" + std::to_string(i), -1);
            ASSERT_NE(player, nullptr);
            if (i >= humans)
                player->setFlagB(true);
            m_players.push_back(player);
        }
    }

    using IPlayer = world::IPlayer;
    halvo::test::ScopedEnvironment m_data{"XDG_DATA_HOME", m_dir.path() + "/data"};
    halvo::test::TransportScope m_transport;
    HandlerScope m_handlers;
    AppSetup m_setup;
    GameStartArguments m_arguments;
    std::vector<IPlayer*> m_players;
};

} // namespace

TEST_F(LobbyTest, ADedicatedLanServerAnswersOnItsLanPortUntilTheGameEnds)
{
    m_setup.serverShell().m_serverSettings.gameSpyLANPort = 22005;
    // Opened before the game starts, or the line about the added service would be missing from the
    // log read below.
    ASSERT_TRUE(m_setup.logHandler().openLogFiles());
    m_setup.session().startGame(m_arguments);
    ASSERT_NE(m_setup.session().getLobby(), nullptr);
    EXPECT_TRUE(host().findService("lan")->isRunning());
    EXPECT_FALSE(host().findService("internet")->isRunning());
    EXPECT_FALSE(host().findService("second")->isRunning());
    EXPECT_EQ(host().getGamePort(), server()->getPort());
    EXPECT_EQ(tovi::matchmaking::qr_query_port(), 22005);

    halvo::test::TestPeer client(c_loopback, 40000);
    // A plain info query, as a browser on the LAN would send it. One think() must read it and
    // answer.
    client.send(tovi::platform::SocketAddress{c_loopback, 22005}, std::string("\\info\\"));
    m_setup.session().getLobby()->think();
    const auto reply = client.receive();
    ASSERT_TRUE(reply);
    const std::string text(reply->begin(), reply->end());
    EXPECT_NE(text.find("\\hostname\\Test Host\\"), std::string::npos) << text;
    EXPECT_NE(text.find("\\numplayers\\0\\"), std::string::npos) << text;
    EXPECT_NE(text.find("\\hostport\\" + std::to_string(server()->getPort()) + "\\"), std::string::npos) << text;
    for (const auto& datagram : m_transport.network.captured())
        EXPECT_EQ(datagram.to.ip, c_loopback);

    EXPECT_NE(log(m_setup.logHandler().getDebugLogName()).find("Adding backend service: lan"), std::string::npos);
    // Ending the game stops the service and sets the query port back to 0. The lobby itself lives
    // on, as host() is still used afterwards.
    EXPECT_TRUE(m_setup.session().deleteAllRegisteredObjects());
    EXPECT_FALSE(host().findService("lan")->isRunning());
    EXPECT_EQ(tovi::matchmaking::qr_query_port(), 0);
}

TEST_F(LobbyTest, ThePortsComeFromTheSettingsOrTheirDefaults)
{
    // No game is needed here: the ports are worked out from the settings at each call, so changes
    // made after the lobby was built still count.
    TWMultiplayerLobby lobby(nullptr, &m_setup);
    EXPECT_EQ(lobby.internetQueryPort(), 23000);
    EXPECT_EQ(lobby.lanQueryPort(), 22000);
    EXPECT_EQ(lobby.secondQueryPort(), 23000);
    m_setup.serverShell().m_serverSettings.asePort = 25000; // alone it does not count
    EXPECT_EQ(lobby.secondQueryPort(), 23000);
    m_setup.serverShell().m_serverSettings.gameSpyPort = 24000;
    m_setup.serverShell().m_serverSettings.gameSpyLANPort = 21000;
    EXPECT_EQ(lobby.internetQueryPort(), 24000);
    EXPECT_EQ(lobby.lanQueryPort(), 21000);
    // The same 25000 that was ignored above is used now that the other query ports are set too.
    EXPECT_EQ(lobby.secondQueryPort(), 25000);
    // Building a lobby makes it the current one.
    EXPECT_EQ(tovi::tw::currentLobby(), &lobby);
}

TEST_F(LobbyTest, TheReportsCountHumansOnly)
{
    m_setup.session().startGame(m_arguments);
    ASSERT_NE(server(), nullptr);
    // 16 players in all, of which the reports may count only the 8 humans.
    addPlayers(8, 8);
    ServerRecord& record = refilled(ServerRecord::TInfo);
    EXPECT_EQ(record.getValue(ServerRecord::TInfo, "numplayers"), "8");
    EXPECT_EQ(record.getValue(ServerRecord::TInfo, "maxplayers"), "8");
    refilled(ServerRecord::TPlayers);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(record.getValue(ServerRecord::TPlayers, i, "playername"), "P" + std::to_string(i));
    // Index 8 would be the first bot. A missing value reads as an empty text.
    EXPECT_EQ(record.getValue(ServerRecord::TPlayers, 8, "playername"), "");
    EXPECT_EQ(record.getValue(ServerRecord::TPlayers, 0, "kills"), "0");

    server()->setRoundState(GameServer::c_roundStatePlaying);
    // 8 humans of 8 places make the server closed. With 16 places it is open, which also shows
    // that bots take no place, since 16 of 16 would be full. Before the round neither word is
    // used.
    EXPECT_EQ(refilled(ServerRecord::TInfo).getValue(ServerRecord::TInfo, "gamemode"), "closedplaying");
    m_setup.serverShell().m_serverSettings.maxPlayers = 16;
    EXPECT_EQ(refilled(ServerRecord::TInfo).getValue(ServerRecord::TInfo, "gamemode"), "openplaying");
    server()->setRoundState(GameServer::c_roundStatePreRound);
    EXPECT_EQ(refilled(ServerRecord::TInfo).getValue(ServerRecord::TInfo, "gamemode"), "pre");
    refilled(ServerRecord::TTeams);
    EXPECT_EQ(record.getValue(ServerRecord::TTeams, 1, "teamname"), "allied");
}

TEST_F(LobbyTest, TheInfoAndRulesReportsFollowThePlayModes)
{
    m_setup.session().startGame(m_arguments);
    ASSERT_NE(server(), nullptr);
    ServerRecord& record = host().getLocalRecord();
    server()->setGamePlayMode(tovi::tw::GPM_CTF);
    refilled(ServerRecord::TInfo);
    EXPECT_EQ(record.getValue(ServerRecord::TInfo, "gametype"), "ctf");
    EXPECT_EQ(record.getValue(ServerRecord::TInfo, "tickets1"), "0");
    // Mode 7 has no type text to report. The ticket values must go as well, though the refill
    // before had written them.
    server()->setGamePlayMode(7);
    refilled(ServerRecord::TInfo);
    EXPECT_EQ(record.getValue(ServerRecord::TInfo, "gametype"), "");
    EXPECT_EQ(record.getValue(ServerRecord::TInfo, "tickets1"), "");
    EXPECT_EQ(record.getValue(ServerRecord::TInfo, "tickets2"), "");
    EXPECT_EQ(record.getValue(ServerRecord::TInfo, "gameId"), m_setup.getCurrentModName());

    auto& settings = m_setup.serverShell().m_serverSettings;
    settings.numberOfRounds = 0;
    settings.listedGamePlayMode = tovi::tw::GPM_CQ;
    settings.scoreLimit = 0;
    // Reported in whole percent: 0.255 becomes "25%".
    settings.kickBack = 0.255f;
    refilled(ServerRecord::TRules);
    EXPECT_EQ(record.getValue(ServerRecord::TRules, "number_of_rounds"), "0");
    EXPECT_EQ(record.getValue(ServerRecord::TRules, "ticket_ratio"), "100%");
    // Looks into the table itself, because getValue() gives an empty text both for a missing key
    // and for an empty value.
    EXPECT_EQ(record.table(ServerRecord::TRules).count({0, "score_limit"}), 0u);
    EXPECT_EQ(record.getValue(ServerRecord::TRules, "kickback"), "25%");
    EXPECT_EQ(record.getValue(ServerRecord::TRules, "time_limit"), "unlimited");
    // For rounds -1 means unlimited and 0 is printed as it is, while a score limit of 0 already
    // means unlimited. The play mode picks the rule listed: conquest has the ticket ratio, team
    // deathmatch the score limit.
    settings.numberOfRounds = -1;
    settings.listedGamePlayMode = tovi::tw::GPM_TDM;
    refilled(ServerRecord::TRules);
    EXPECT_EQ(record.getValue(ServerRecord::TRules, "number_of_rounds"), "unlimited");
    EXPECT_EQ(record.getValue(ServerRecord::TRules, "score_limit"), "unlimited");
    EXPECT_EQ(record.table(ServerRecord::TRules).count({0, "ticket_ratio"}), 0u);
}

// A name holding backslashes would forge keys in every reply.
TEST_F(LobbyTest, ReportedValuesLoseTheirBackslashes)
{
    // Only the backslashes are dropped and the rest of the text stays, so the name becomes one
    // harmless value, "AhostnameForged".
    m_setup.serverShell().m_serverSettings.serverName = "A\\hostname\\Forged";
    m_setup.session().startGame(m_arguments);
    ASSERT_NE(server(), nullptr);
    addPlayers(1, 0);
    // Renamed after joining, so the name must be stripped when the report is filled, whatever
    // happened at creation.
    world::playerManager->renamePlayer(m_players[0], "x\\y");
    EXPECT_EQ(refilled(ServerRecord::TInfo).getValue(ServerRecord::TInfo, "hostname"), "AhostnameForged");
    EXPECT_EQ(refilled(ServerRecord::TPlayers).getValue(ServerRecord::TPlayers, 0, "playername"), "xy");
}

TEST_F(LobbyTest, ShowPortsPrintsTheGameAndQueryPorts)
{
    m_setup.serverShell().m_serverSettings.serverPort = 15000;
    m_setup.serverShell().m_serverSettings.gameSpyLANPort = 22007;
    m_setup.session().startGame(m_arguments);
    run("Chat.showPorts");
    const auto& lines = io::mainConsole->copyOutputLines();
    // Guards the indexes below: with fewer than three lines the unsigned subtraction would wrap
    // round.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 3], "Halvo port: 15000");
    // With the internet listing off in the fixture, this line shows the LAN query port that was
    // set.
    EXPECT_EQ(lines[lines.size() - 2], "Internet query port: 22007");
    // No port is set for the second listing, so it is the game port plus 123: 15000 + 123 = 15123.
    EXPECT_EQ(lines[lines.size() - 1], "Second listing query port: 15123");
}

// Without a usable chat server in the settings the lobby's chat says so
// once, however often the browsers open, and no connection is tried.
TEST_F(LobbyTest, WithoutAChatServerTheChatSaysSoOnce)
{
    // The first setting is empty; the second has a port above 65535, the highest there is.
    const std::pair<const char*, const char*> cases[] = {
        {"", "* No chat server is set"},
        {"127.0.0.1:99999", "* The chat server setting is not host or host:port"},
    };
    for (const auto& [setting, told] : cases) {
        ASSERT_TRUE(tovi::platform::writeRegistryValue(tovi::matchmaking::c_settingChat, setting));
        // A new lobby for each setting, so each has its message still to tell.
        TWMultiplayerLobby lobby(nullptr, &m_setup);
        lobby.startChat("Ann");
        lobby.startChat("Ann");
        lobby.think();
        // The whole list is compared, so a second line from the repeated startChat() or from
        // think() would fail the test.
        EXPECT_EQ(lobby.chat().lines(), std::vector<std::string>{told}) << setting;
        EXPECT_EQ(lobby.chat().state(), tovi::matchmaking::LobbyChat::LCSOff) << setting;
    }
    EXPECT_TRUE(m_transport.network.connections().empty());
}
