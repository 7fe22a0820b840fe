// The game client against the game server in the same process, on the
// in-memory network and a fake clock: connecting and its codes, the frame
// (ticks, the action-buffer checks, packets both ways), the transport's
// reports that end the connection and the status texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Console.h"
#include "Engine/Io/Crc32.h"
#include "Engine/Io/System.h"
#include "Engine/IoNetwork/NetworkManager.h"
#include "Engine/IoNetwork/SocketLayer.h"
#include "Engine/IoNetworkProtocolNew/INetClient.h"
#include "Engine/IoNetworkProtocolNew/NetServer.h"
#include "Engine/World/IItem.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/Networkable.h"
#include "Engine/World/ObjectRef.h"
#include "Engine/World/IScoreManager.h"
#include "Engine/World/ISpawnPoint.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplNetwork/NetworkableInfoManager.h"
#include "Engine/RendMisc/RenderView.h"
#include "Engine/World/ICamera.h"
#include "TWGame/GameEnums.h"
#include "TWGame/PlayerAction.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/ClientConnection.h"
#include "TWMultiPlayer/GameClient.h"
#include "TWMultiPlayer/GameEvents.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/ServerPlayers.h"
#include "TWMultiPlayer/ServerConnections.h"
#include "TWMultiPlayer/GhostManager.h"
#include "TWMultiPlayer/ServerObjects.h"
#include "WorldObjTemplTW/Kit.h"
#include "WorldObjTemplTW/TWSoldier.h"
#include "support/DemoLevel.h"
#include "support/DiskFiles.h"
#include "support/GameApplicationStub.h"
#include "support/SetupFixture.h"
#include "support/TransportScope.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Io/BitStream.h"
#include "Engine/World/IPlayerControlObject.h"
#include "Engine/WorldObjTemplBase/Camera.h"
#include "TWMultiPlayer/GameEventManager.h"

using namespace tovi::kov2;
using namespace tovi::kov2::io;
using namespace tovi::tw;
using halvo::test::MessageCapture;

namespace {

// The server of each test listens here. Tests that want an address without an answer use the next
// port, 16201, or 16299.
constexpr int32_t c_clientPort = 16200;
// One frame is 33.3 ms, while run() steps the clock by 34 ms, so a whole frame of fake time has
// passed before the next one begins.
constexpr float c_clientFrame = 1.0f / 30.0f;

// rfind with position 0 looks only at the beginning, which makes it a prefix test: "C:0 T:5"
// starts with "C:0 T:", while the same words later in a text do not count.
bool containsStart(const MessageCapture& capture, int type, const std::string& start)
{
    for (const std::string& text : capture.texts(type))
        if (text.rfind(start, 0) == 0)
            return true;
    return false;
}

// Only whole texts count, so a message with anything added is left out. Tests use this where a
// message must come an exact number of times.
int countOf(const MessageCapture& capture, int type, const std::string& text)
{
    int count = 0;
    for (const std::string& t : capture.texts(type))
        count += t == text ? 1 : 0;
    return count;
}

// Holds one server and one client that share the process's world, network and console managers. An
// object made through the server is therefore at once visible to the client by its network id, and
// tests must remove what they add or it reaches the next test. The members are made in the
// constructor in a fixed order and taken down in the reverse sense in the destructor.
class GameClientTest : public SetupTest {
protected:
    GameClientTest()
    {
        // m_transport is built by its member initialiser before this body runs, so the in-memory
        // network and its fake clock are already there when the time is initialised.
        initTime();
        // The tests read what each side received from its traces.
        turnOnDebug(DTDebug, c_eventTraceDirectory);
        // A manager is made only when none exists, and the flag remembers it, so the destructor
        // removes just what this fixture made.
        if (world::networkableInfoManager == nullptr) {
            world::networkableInfoManager = new world::NetworkableInfoManager();
            m_ownInfos = true;
        }
        if (networkManager == nullptr) {
            networkManager = new NetworkManager();
            m_ownNetworkManager = true;
        }
        std::string result;
        // The info has to exist before the template below names it. The template is created only
        // when no earlier test has left one under that name.
        mainConsole->execute("NetworkableInfo.createNewInfo ClientTestCamera\n", result, EFNone);
        if (world::objectTemplateManager->getTemplateByName("MultiPlayerFreeCamera") == nullptr)
            mainConsole->execute("ObjectTemplate.create FreeCamera MultiPlayerFreeCamera\n"
                                 "ObjectTemplate.networkableInfo ClientTestCamera\n",
                                 result, EFNone);
        // The server is made before the client. Console commands such as admin.* address the game
        // made last, and the remote command test relies on that being the client.
        m_server = make<GameServer>();
        m_server->init();
        m_server->setMaxNrOfPlayers(8);
        m_server->setServerIdText("CT");
        // A constructor cannot use ASSERT, so the result is kept in a member; tests that depend on
        // a running server assert m_started first.
        m_started = m_server->StartServer("127.0.0.1", c_clientPort, "", 0);
        // The level the welcome names; the client finds its archive in its mod folder.
        m_server->setMapName("Levels/Demo/");
        m_server->setModName("Halvo");
        m_modFolder.writeFile("Levels/Demo.rfa", "archive");
        m_client = make<GameClient>();
        m_client->init();
        m_client->session().setModPaths({m_modFolder.path()});
        // With loading off, a level event is answered without building the level, which keeps most
        // tests small. The second-level-event test switches it on.
        m_client->session().setLevelLoading(false);
        // The connect runs the server while it waits.
        m_client->session().setConnectWait([this] {
            // connectToServer blocks on the only thread. Without this hook the server would never
            // read the request and the fake clock would stand still, so neither an answer nor the
            // time-out could come. Each wait is 10 ms of fake time.
            clock().advance(10);
            m_server->connections().ProcessReceivedPackets();
        });
        // The countdown is static and outlives a client. Starting it afresh lets the first
        // connected frame of each test write its statistics line, whatever ran before.
        ClientSession::resetStatisticsCountdown();
    }
    // The client goes first, while the server and the network still exist. Then the server stops,
    // its players go and it is released; the managers it used follow, and the transport under all
    // of them comes last.
    ~GameClientTest() override
    {
        if (m_client != nullptr)
            m_client->release();
        m_server->stopServer();
        // Ids 0 to 7 are the eight slots set with setMaxNrOfPlayers(8) in the constructor; both
        // numbers have to change together.
        for (int32_t id = 0; id < 8; ++id)
            m_server->players().destroyPlayer(m_server->getPlayer(id));
        m_server->release();
        if (m_ownNetworkManager) {
            delete networkManager;
            networkManager = nullptr;
        }
        if (m_ownInfos) {
            world::networkableInfoManager->release();
            world::networkableInfoManager = nullptr;
        }
        // The transport scope ends before the time is initialised again, so the time base is not
        // taken from a network that is about to disappear.
        m_transport.reset();
        initTime();
    }
    // The registry creates the instance and hands it out as interface 120000, which is IGame here.
    // dynamic_cast then finds the concrete class, or null if the registry made something else. The
    // fixture releases the result in its destructor.
    template <class T>
    T* make()
    {
        auto* made = static_cast<world::IGame*>(classManager->createInstance(T::c_classId, 120000, nullptr));
        return dynamic_cast<T*>(made);
    }
    halvo::test::FakeClock& clock() { return m_transport->network.clock(); }
    // connectToServer answers 1 for a connection, 0 when none was made and 2 for a refusal; here
    // everything but 1 counts as failure.
    bool connect() { return m_client->session().connectToServer("127.0.0.1", c_clientPort, "", 30.0f) == 1; }
    // Frames of both sides, each a 30th of a second later.
    void run(int frames = 30, int32_t ticks = 1)
    {
        // The client's packet of a frame can reach the server in that same frame, since the clock
        // moves between the two updates. The server's answer is read in the client's next frame,
        // so a round trip needs at least two. The default 30 frames are 1.02 s of fake time. Only
        // the client takes the tick count; the server runs one tick a frame.
        for (int i = 0; i < frames; ++i) {
            m_client->update(ticks, c_clientFrame);
            clock().advance(34);
            m_server->update(1, c_clientFrame);
        }
    }

    // The server announces a player to the client: a remote one, or the client's own.
    void announce(const char* name, uint8_t id, uint32_t team = 0, bool remote = false)
    {
        // The event goes straight into the client's handler and not over the wire, so the server
        // knows nothing of this player. With remote false the client takes the player as its own.
        GECreatePlayer player;
        player.setName(name);
        player.playerId = id;
        player.team = team;
        player.remote = remote;
        m_client->events().handleGameEvent(&player);
    }
    // Connected, three frames on, and the server's announcement of the local
    // player Bob taken; null when the connect failed.
    world::IPlayer* joinAsBob(uint8_t id, uint32_t team = 0)
    {
        // ADD_FAILURE does not leave the function, so null is returned explicitly and callers have
        // to check for it. The three frames give the server's join events time to arrive before
        // Bob is announced.
        if (!connect()) {
            ADD_FAILURE() << "no connection";
            return nullptr;
        }
        run(3);
        announce("Bob", id, team);
        return m_client->session().getLocalPlayer();
    }

    // Declared first, so it is built before the other members; the constructor body already uses
    // its clock.
    std::unique_ptr<halvo::test::TransportScope> m_transport = std::make_unique<halvo::test::TransportScope>(true);
    halvo::test::TempDir m_modFolder;
    GameServer* m_server = nullptr;
    GameClient* m_client = nullptr;
    bool m_started = false;
    bool m_ownNetworkManager = false;
    bool m_ownInfos = false;
};

} // namespace

TEST_F(GameClientTest, TheClassRegistryMakesTheClientWithItsInterfaces)
{
    ASSERT_NE(m_client, nullptr);
    // Ids 120000 and 1 give one pointer, 120002 and 120003 another: two interface faces of the
    // same client object. 120001 is not answered at all.
    IBase* game = m_client->queryInterface(120000);
    EXPECT_EQ(m_client->queryInterface(1), game);
    IBase* client = m_client->queryInterface(120002);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(m_client->queryInterface(120003), client);
    EXPECT_NE(client, game);
    EXPECT_EQ(m_client->queryInterface(120001), nullptr);
    // Contacts show their effect, removals and chat happen here too; the server's own interfaces stay unanswered.
    EXPECT_NE(m_client->queryInterface(world::IContactDamage::c_iid), nullptr);
    EXPECT_NE(m_client->queryInterface(world::IObjectRemoval::c_iid), nullptr);
    EXPECT_NE(m_client->queryInterface(world::IChatMessages::c_iid), nullptr);
    // A null answer lets callers tell a client from a server: code that asks for a server
    // interface finds none here and does nothing on the client.
    for (uint32_t iid : {world::IServerDamage::c_iid, world::IServerObjects::c_iid, world::IServerPlayers::c_iid,
                         world::IServerScore::c_iid})
        EXPECT_EQ(m_client->queryInterface(iid), nullptr) << iid;
    EXPECT_EQ(m_client->session().getStatusText(), "Not connected");
    EXPECT_EQ(classManager->createInstance(GameClient::c_classId, 120000, client), nullptr) << "no aggregation";
}

TEST_F(GameClientTest, ConnectsToTheServerAndExchangesPackets)
{
    ASSERT_TRUE(m_started);
    // The capture starts before the connect because the warnings checked below are written during
    // that call.
    MessageCapture capture;
    ASSERT_TRUE(connect());
    EXPECT_TRUE(capture.contains(DTWarning, "connectToServer"));
    EXPECT_TRUE(capture.contains(DTWarning, "Connection ok"));
    EXPECT_EQ(m_client->session().getStatusText(), "Connected");
    EXPECT_EQ(m_client->session().getServerAddress(), "127.0.0.1:" + std::to_string(c_clientPort));
    EXPECT_EQ(m_client->session().getMessages().getLine(3), "Connecting to server");
    EXPECT_EQ(m_client->session().getMessages().getLine(4), "Connection ok");
    EXPECT_EQ(m_client->session().getConnectionType(), 0);

    // Connected already: nothing changes.
    EXPECT_EQ(m_client->session().connectToServer("127.0.0.1", c_clientPort + 1, "", 30.0f), 0);
    EXPECT_TRUE(capture.contains(DTWarning, "Already connected"));
    EXPECT_EQ(m_client->session().getServerAddress(), "127.0.0.1:" + std::to_string(c_clientPort));

    // A LAN type: the client sends thirty packets a second and the server hears the type.
    m_client->session().setConnectionType(CTLanT1);
    EXPECT_EQ(m_client->session().getCommandRate(), 30);
    run();
    EXPECT_EQ(m_server->connections().getConnections().size(), 1u);
    EXPECT_TRUE(capture.contains(DTWarning, "SetConnectionType for client 0 type " + std::to_string(int(CTLanT1))));
    EXPECT_TRUE(containsStart(capture, DTLog, "C:0 T:")) << "the first connected frame writes the statistics";

    // Leaving: the server closes the connection.
    m_client->session().disconnect(0);
    // disconnect() changes the client's own state immediately: status, message, cancelled join
    // with reason 1 and game state 6. The server still lists the connection until it has read the
    // farewell, hence the three frames before the last check.
    EXPECT_EQ(m_client->session().getStatusText(), "Not connected");
    EXPECT_EQ(m_client->session().getMessages().getLine(4), "Disconnected");
    EXPECT_TRUE(m_client->view().views().joinCancelled);
    EXPECT_EQ(m_client->view().views().cancelReason, 1);
    EXPECT_EQ(m_client->getGameState(), 6);
    run(3);
    EXPECT_EQ(m_server->connections().getConnections().size(), 0u);
}

TEST_F(GameClientTest, RefusedConnectsGiveTheirCodes)
{
    ASSERT_TRUE(m_started);
    m_server->connections().setPassword("secret");
    // The wrong password gives code 2 and leaves no net client behind, so the same session can
    // connect again straight away. The successful connect clears the failure text of the one
    // before.
    EXPECT_EQ(m_client->session().connectToServer("127.0.0.1", c_clientPort, "wrong", 30.0f), 2);
    EXPECT_EQ(m_client->session().getNetClient(), nullptr);
    EXPECT_EQ(m_client->session().getStatusText(), "Not connected");
    EXPECT_EQ(m_client->session().getConnectFailureText(), "wrong password");
    EXPECT_EQ(m_client->session().connectToServer("127.0.0.1", c_clientPort, "secret", 30.0f), 1);
    EXPECT_EQ(m_client->session().getConnectFailureText(), "");
}

TEST_F(GameClientTest, AFailedConnectSaysWhyInWords)
{
    ASSERT_TRUE(m_started);
    // Nobody answers on the port next to the server's.
    EXPECT_EQ(m_client->session().connectToServer("127.0.0.1", c_clientPort + 1, "", 0.06f), 0);
    EXPECT_EQ(m_client->session().getConnectFailureText(), "no answer from 127.0.0.1:" + std::to_string(c_clientPort + 1));

    // The texts for a full server and for wrong passwords stand alone, while the others name the
    // address that was tried. A transport result without its own sentence falls back to its
    // symbolic name, as PRFailed shows.
    const std::pair<int32_t, const char*> cases[] = {
        {io::PRServerIsFull, "server full"},
        {io::PRInvalidPassword, "wrong password"},
        {io::PRInvalidReservedPassword, "wrong reserved-slot password"},
        {io::PROldVersion, "this client is older than the server at 127.0.0.9:14567"},
        {io::PRNewVersion, "this client is newer than the server at 127.0.0.9:14567"},
        {io::PRKicked, "kicked from the server at 127.0.0.9:14567"},
        {io::PRBanned, "banned from the server at 127.0.0.9:14567"},
        {io::PRSocketFailed, "no network socket for 127.0.0.9:14567"},
        {io::PRConnectFailed, "no answer from 127.0.0.9:14567"},
        {io::PRFailed, "transport failure PRFailed with 127.0.0.9:14567"},
    };
    for (const auto& [result, text] : cases)
        EXPECT_EQ(ClientSession::connectFailureText(result, "127.0.0.9", 14567), text) << result;
    // A name the resolver does not know: no socket could be made for it.
    ASSERT_NE(socketLayer, nullptr);
    // The resolver is replaced by one that knows no host. The same PRConnectFailed that read "no
    // answer from" above then becomes "unknown host". The original is put back because the layer
    // is still used when the fixture closes its connections.
    const auto resolveHost = socketLayer->resolveHost;
    socketLayer->resolveHost = [](const std::string&, std::vector<uint32_t>&) { return false; };
    EXPECT_EQ(ClientSession::connectFailureText(io::PRConnectFailed, "nowhere", 14567), "unknown host nowhere");
    socketLayer->resolveHost = resolveHost;
}

TEST_F(GameClientTest, TheReconnectPasswordIsNotLogged)
{
    ASSERT_TRUE(m_started);
    MessageCapture capture;
    // The password is set before the connect because it is then that the session logs it. The log
    // has to show the starred text and never the word itself.
    m_client->setReconnectPassword("hidden");
    ASSERT_TRUE(connect());
    EXPECT_TRUE(capture.contains(DTWarning, "*** reconnect password ****"));
    EXPECT_FALSE(capture.contains(DTWarning, "hidden"));
}

TEST_F(GameClientTest, ABigTickRunsOneTick)
{
    ASSERT_TRUE(connect());
    m_client->session().setSimulationRunning(true);
    MessageCapture capture;
    // Ten ticks in one update are the most that pass without a warning; eleven are reported. The
    // count reads 10 and then 11, not 21, so it follows the ticks of the last update and does not
    // add them up.
    m_client->update(10, c_clientFrame);
    EXPECT_EQ(m_client->prediction().getWorldTicks(), 10u);
    EXPECT_FALSE(capture.contains(DTWarning, "Big tick 10"));
    m_client->update(11, c_clientFrame);
    EXPECT_EQ(m_client->prediction().getWorldTicks(), 11u);
    EXPECT_TRUE(capture.contains(DTWarning, "Big tick 11"));
}

TEST_F(GameClientTest, AKickEndsTheConnectionWithReasonFour)
{
    ASSERT_TRUE(connect());
    // The join is settled and the capture opened only afterwards, so the messages found below
    // belong to the kick.
    run(5);
    MessageCapture capture;
    // Connection 0 is the only client. Its log line and the views are written on the client's
    // side, once the close has crossed the network within the next five frames.
    m_server->connections().closeConnection(0, PRKicked, "");
    run(5);
    EXPECT_TRUE(capture.contains(DTWarning, "Got kicked from server!"));
    EXPECT_TRUE(capture.contains(DTLog, " Conn:0 disconnected from server"));
    EXPECT_EQ(m_client->session().getNetClient(), nullptr);
    EXPECT_EQ(m_client->view().views().cancelReason, 4);
    // back() on an empty list is undefined, so emptiness is asserted first and ends the test
    // before the access.
    ASSERT_FALSE(m_client->view().views().chatAreaLines.empty());
    EXPECT_EQ(m_client->view().views().chatAreaLines.back(), "DISCONNECTED_FROM_SERVER");
    EXPECT_EQ(m_client->view().views().gameMessage, "GAME_MESSAGE_DISCONNECTED");
}

TEST_F(GameClientTest, ARestartingServerStartsTheWaitWithoutMessages)
{
    ASSERT_TRUE(connect());
    run(5);
    // The close works as in the kick test, but this code leads to waiting: the net client goes,
    // yet the join is not cancelled, no chat line is added and the game message stays empty.
    m_server->connections().closeConnection(0, 25, "");
    run(5);
    EXPECT_EQ(m_client->session().getNetClient(), nullptr);
    EXPECT_TRUE(m_client->session().isWaitingForServer());
    EXPECT_FALSE(m_client->view().views().joinCancelled);
    EXPECT_TRUE(m_client->view().views().chatAreaLines.empty());
    EXPECT_EQ(m_client->view().views().gameMessage, "");
}

TEST_F(GameClientTest, TheServerLeavingEndsTheConnection)
{
    ASSERT_TRUE(connect());
    run(5);
    MessageCapture capture;
    m_server->stopServer();
    // Only the client is updated here, since the server has already been stopped. The clock still
    // has to move for its farewell to be delivered.
    for (int i = 0; i < 5; ++i) {
        m_client->update(1, c_clientFrame);
        clock().advance(34);
    }
    EXPECT_TRUE(capture.contains(DTLog, " Conn:0 disconnected from server"));
    EXPECT_EQ(m_client->session().getStatusText(), "Not connected");
}

// The client judges the link by how many actions wait in the local player's buffer. Up to 45 is
// normal, 46 shows the connection problem, 450 is still tolerated and 451 closes the connection.
// At 30 ticks a second those limits lie at 1.5 s and 15 s without an answer.
TEST_F(GameClientTest, UnacknowledgedActionsWarnThenEndTheConnection)
{
    ASSERT_TRUE(connect());
    m_client->session().setSimulationRunning(true);
    auto* player = new TWPlayer();
    m_client->session().setLocalPlayer(player);
    // Fills up to a total and does not add that many: after fill(45), fill(46) pushes one action.
    // Each limit is thus tested exactly on both of its sides.
    auto fill = [player](size_t count) {
        while (player->getActionBuffer()->size() < count)
            player->getActionBuffer()->push(PlayerAction());
    };
    fill(45);
    m_client->update(1, c_clientFrame);
    EXPECT_EQ(m_client->view().views().gameMessage, "");
    EXPECT_FALSE(m_client->session().hasConnectionProblem());
    fill(46);
    m_client->update(1, c_clientFrame);
    EXPECT_EQ(m_client->view().views().gameMessage, "GAME_MESSAGE_CONNECTION_PROBLEM");
    EXPECT_TRUE(m_client->session().hasConnectionProblem());
    fill(450);
    m_client->update(1, c_clientFrame);
    EXPECT_NE(m_client->session().getNetClient(), nullptr);
    fill(451);
    m_client->update(1, c_clientFrame);
    EXPECT_EQ(m_client->session().getNetClient(), nullptr);
    EXPECT_EQ(m_client->view().views().cancelReason, 1);
    EXPECT_EQ(m_client->view().views().gameMessage, "GAME_MESSAGE_DISCONNECTED");
    // The session lets go of the player before the test releases it, so it keeps no pointer to a
    // freed object.
    m_client->session().setLocalPlayer(nullptr);
    player->release();
}

// A link that carries nothing any more: a client that plays notices once
// the server has answered none of its last 450 actions (15 s of ticks), one
// that does not play at the transport's time-out (30 s); either way it
// closes the connection, says so in its log and tells the loading menu.
TEST_F(GameClientTest, ALinkThatCarriesNothingIsNoticedAndLogged)
{
    for (bool playing : {false, true}) {
        SCOPED_TRACE(playing ? "playing" : "not playing");
        if (playing) {
            ASSERT_NE(joinAsBob(0), nullptr);
            m_client->session().setSimulationRunning(true);
        } else {
            ASSERT_TRUE(connect());
        }
        // A second of normal traffic first, so the silence is measured from a link that has
        // worked.
        run(30);
        ASSERT_NE(m_client->session().getNetClient(), nullptr);
        MessageCapture capture;
        // A loss of 1.0 drops every datagram in both directions. No farewell can arrive either, so
        // the client has only its own counting to go by.
        m_transport->network.setFaults({.loss = 1.0});
        int frames = 0;
        // The bound of 1200 frames is 40.8 s of fake time, beyond both expected limits. A client
        // that never notices therefore fails the checks below instead of hanging the test.
        while (m_client->session().getNetClient() != nullptr && frames < 40 * 30) {
            // The tick's action, which this stand-in of a player does not push itself.
            if (TWPlayer* bob = TWPlayer::from(m_client->session().getLocalPlayer()))
                bob->getActionBuffer()->push(PlayerAction());
            run(1);
            ++frames;
        }
        // A playing client adds one action a frame, so the 451st comes after about 451 x 0.034 =
        // 15.3 s, inside the window of 14 to 16 s. The idle one waits for the 30 s time-out,
        // inside 29 to 31 s.
        const double seconds = frames * 0.034;
        EXPECT_EQ(m_client->session().getNetClient(), nullptr) << "still connected after " << seconds << " s";
        EXPECT_LE(seconds, playing ? 16.0 : 31.0);
        EXPECT_GE(seconds, playing ? 14.0 : 29.0);
        EXPECT_TRUE(capture.contains(DTLog, " Conn:0 disconnected from server"));
        EXPECT_TRUE(capture.contains(DTWarning, playing ? "Connection lost: 451 player actions unacknowledged"
                                                        : "Connection Timed out"));
        EXPECT_TRUE(m_client->view().views().joinCancelled);
        EXPECT_EQ(m_client->view().views().gameMessage, "GAME_MESSAGE_DISCONNECTED");
        // The second pass reuses the same client, so the faults and the view values that the first
        // pass left must be cleared, or its checks would pass on old results.
        m_transport->network.setFaults({});
        m_client->view().views().joinCancelled = false;
        m_client->view().views().gameMessage.clear();
        // The server, which heard nothing either, lets the connection go.
        run(30 * 16);
    }
}

TEST_F(GameClientTest, DebugNumbersThatSkipOneAreReported)
{
    MessageCapture capture;
    // From 1 to 2 is a step of one and passes; from 2 to 4 skips 3 and is reported once. The first
    // number, 1, is accepted by a fresh client. No connection is needed, as the handler is called
    // directly.
    for (int32_t number : {1, 2, 4}) {
        GEDebugEvent event(number);
        m_client->events().handleGameEvent(&event);
    }
    EXPECT_EQ(countOf(capture, DTError, "Debug Number out of range!!!!!"), 1);
}

// The server picks the numbers: a jump across the whole range is compared
// without overflowing, and only the jump up is reported.
TEST_F(GameClientTest, DebugNumbersAtTheEndsOfTheirRangeAreComparedWithoutOverflow)
{
    MessageCapture capture;
    // The first 4 skips numbers on a fresh client and is reported. The fall to INT32_MIN is not,
    // and the climb to INT32_MAX is, which makes two. The difference of the last two does not fit
    // into 32 bits, so a plain subtraction would overflow.
    for (int32_t number : {4, INT32_MIN, INT32_MAX}) {
        GEDebugEvent event(number);
        m_client->events().handleGameEvent(&event);
    }
    EXPECT_EQ(countOf(capture, DTError, "Debug Number out of range!!!!!"), 2);
}

TEST_F(GameClientTest, TheLevelEventAnswersTheContentCheckOnlyWhenTheArchiveIsThere)
{
    ASSERT_TRUE(connect());
    run(5);
    halvo::test::TempDir mods;
    // The mod paths are tried in turn: the first does not exist, the second gets its archive only
    // later in the test, and the third is the fixture's folder with the Demo level alone.
    m_client->session().setModPaths({"/nonexistent", mods.path(), m_modFolder.path()});
    SetLevelRecord record;
    record.levelPath = "Levels/Missing/";
    record.modName = "Halvo";
    MessageCapture capture;
    {
        GESetLevel level(record);
        m_client->events().handleGameEvent(&level);
    }
    // The frames give an acknowledgement every chance to arrive, so its absence below means that
    // none was sent.
    run(10);
    EXPECT_EQ(m_client->session().getNetClient(), nullptr) << "no archive: the join ends";
    EXPECT_EQ(m_client->view().views().cancelReason, 11);
    EXPECT_FALSE(containsStart(capture, DTWarning, "Got CrcAck from client"));

    // The archive now exists, and the client that gave up can join again. The capture is cleared
    // after the new join so that only the second level event is judged.
    mods.writeFile("Levels/Present.rfa", "archive");
    ASSERT_TRUE(connect());
    run(5);
    capture.clear();
    record.levelPath = "Levels/Present/";
    record.value1 = 12;
    {
        GESetLevel level(record);
        m_client->events().handleGameEvent(&level);
    }
    EXPECT_EQ(m_client->getDesertionLimit(), 12) << "the server's desertion limit";
    // The checksum covers the texture value (0 here) and the console's script checksum after the load.
    const uint32_t checksum = m_client->session().getContentChecksum();
    // The expected value is built from the same two inputs, in the same order. The console's
    // checksum covers the scripts run so far, so it must be read here, with no command executed
    // between the event and the comparison.
    EXPECT_EQ(checksum, crc32OfIntPair(0, int32_t(io::mainConsole->getCrc())));
    EXPECT_TRUE(capture.contains(DTWarning, "Client checksum is " + std::to_string(checksum)));
    run(10);
    // The blank after the number is part of the prefix: without it, a longer number that begins
    // with the same digits would match too.
    EXPECT_TRUE(containsStart(capture, DTWarning, "Got CrcAck from client " + std::to_string(checksum) + " "));
    EXPECT_EQ(m_client->session().getLevelName(), "Levels/Present/");
    EXPECT_EQ(m_client->session().getModName(), "Halvo");
}

// A listen server with the content check on computes its checksum as its
// clients do, so a client with the same content passes; a checksum run
// hands it to the application. A dedicated server keeps 0 (it checks
// against stored checksums).
TEST_F(GameClientTest, AListenServerChecksClientsAgainstItsOwnContent)
{
    // The overrides read plain members, so the test can change the application's answers halfway
    // through. Every checksum handed over is stored, which shows both the value and the number of
    // times it was written.
    struct ListenApp final : halvo::test::GameApplicationStub {
        int getServerContentCheck() const override { return check; }
        bool isContentCrcRequested() const override { return requested; }
        bool writeContentCrc(uint32_t crc) override
        {
            written.push_back(crc);
            return true;
        }
        int check = 1;
        bool requested = false;
        std::vector<uint32_t> written;
    } app;
    MessageCapture capture;
    // The console's checksum enters the result, so client and host agree only as long as no
    // further script command runs in this process between the two computations.
    m_server->computeHostChecksum(); // as host() does after loading the level
    const uint32_t host = m_server->connections().getContentChecksum();
    EXPECT_EQ(host, crc32OfIntPair(0, int32_t(io::mainConsole->getCrc())));
    EXPECT_TRUE(capture.contains(DTWarning, "non-dedicated server using crc: texture=0 console=" +
                                                std::to_string(io::mainConsole->getCrc())));
    EXPECT_TRUE(capture.contains(DTWarning, "QXV: local Content Crc32 : " + std::to_string(host)));
    EXPECT_TRUE(app.written.empty());

    ASSERT_TRUE(connect());
    run(5);
    SetLevelRecord record;
    record.levelPath = "Levels/Demo/";
    record.modName = "Halvo";
    {
        // The client computes its checksum on this event and sends it; the ten frames below carry
        // it to the server, which compares it with its own and marks the connection.
        GESetLevel level(record);
        m_client->events().handleGameEvent(&level);
    }
    EXPECT_EQ(m_client->session().getContentChecksum(), host);
    run(10);
    EXPECT_TRUE(capture.contains(DTWarning, "non-dedicated: local crc matches remote"));
    ASSERT_NE(m_server->connections().getConnection(0), nullptr);
    EXPECT_TRUE(m_server->connections().getConnection(0)->hasPassedContentCheck());

    // With the check off but a checksum run requested, the value is still computed and handed to
    // the application. The stored value is set to 0 first, so an old result cannot pass for a new
    // one.
    app.check = 0;
    app.requested = true;
    m_server->connections().setContentChecksum(0);
    m_server->computeHostChecksum();
    EXPECT_EQ(app.written, std::vector<uint32_t>{host});
    // On a dedicated server the same call leaves the stored value at 0 and writes nothing: the
    // list still has its one entry.
    app.dedicated = true;
    m_server->connections().setContentChecksum(0);
    m_server->computeHostChecksum();
    EXPECT_EQ(m_server->connections().getContentChecksum(), 0u);
    EXPECT_EQ(app.written.size(), 1u);
}

TEST_F(GameClientTest, LevelAndNamesFromTheServerMustBeSafe)
{
    ASSERT_TRUE(connect());
    m_client->session().setModPaths({::testing::TempDir()});
    // Each path breaks the form "Levels/<name>/" in its own way: a climb out of the folder, an
    // absolute path, one folder too many, an empty name and another root. All end the join with
    // reason 11 before a file is looked for by that name.
    for (const char* path : {"Levels/../../etc/", "/etc/", "Levels/a/b/", "Levels//", "Other/Demo/"}) {
        // Each refused path ends the connection, so every round but the first has to connect anew
        // before it can test the next one.
        ASSERT_TRUE(m_client->session().getNetClient() != nullptr || connect());
        SetLevelRecord record;
        record.levelPath = path;
        record.modName = "Halvo";
        GESetLevel level(record);
        m_client->events().handleGameEvent(&level);
        EXPECT_EQ(m_client->session().getNetClient(), nullptr) << path;
        EXPECT_EQ(m_client->view().views().cancelReason, 11) << path;
    }
    ASSERT_TRUE(connect());
    MessageCapture capture;
    // The session id follows the same caution: one with a path in it is ignored and the old, empty
    // value stays, while a plain one is taken.
    GESessionId session("../x");
    m_client->events().handleGameEvent(&session);
    EXPECT_EQ(m_client->session().getSessionId(), "");
    GESessionId good("CT_ClientID_0");
    m_client->events().handleGameEvent(&good);
    EXPECT_EQ(m_client->session().getSessionId(), "CT_ClientID_0");
    // The line holds an escape byte. It is dropped as a whole and not shown with the byte cut out,
    // so the list of welcome lines stays empty.
    GEWelcomeLine line(0, "bad\x1b[2Jline");
    m_client->events().handleGameEvent(&line);
    EXPECT_TRUE(m_client->view().views().welcomeLines.empty());
    EXPECT_TRUE(capture.contains(DTWarning, "welcome line with control bytes ignored"));
}

TEST_F(GameClientTest, AnUpdateRateOfZeroIsIgnored)
{
    ASSERT_TRUE(connect());
    m_client->session().setConnectionType(CTLanT1);
    // The value is read before the event, since it depends on the connection type just set. A zero
    // must leave exactly this number in place, while the 5 below replaces it.
    const int32_t before = m_client->session().getConnection()->getConnectionTypeValue(ClientConnection::c_rowServerUpdateRate);
    MessageCapture capture;
    GEUpdateRate zero(0);
    m_client->events().handleGameEvent(&zero);
    EXPECT_TRUE(capture.contains(DTWarning, "update rate 0 ignored"));
    EXPECT_EQ(m_client->session().getConnection()->getConnectionTypeValue(ClientConnection::c_rowServerUpdateRate), before);
    GEUpdateRate five(5);
    m_client->events().handleGameEvent(&five);
    EXPECT_EQ(m_client->session().getConnection()->getConnectionTypeValue(ClientConnection::c_rowServerUpdateRate), 5);
}

TEST_F(GameClientTest, TheEndOfTheDatabasesRegistersTheManagersUnderTheServersIds)
{
    ASSERT_TRUE(connect());
    MessageCapture capture;
    // The event carries the ids under which the server registered its spawn and score managers.
    // The client must use the same two, or later updates for them would find no object.
    GEDatabaseComplete complete(700, 701);
    m_client->events().handleGameEvent(&complete);
    EXPECT_TRUE(capture.contains(DTDebug, "adding networkable for spawnManager with id 700"));
    EXPECT_TRUE(capture.contains(DTDebug, "adding networkable for scoreManager"));
    const std::pair<IBase*, uint16_t> managers[] = {{world::spawnPointManager, 700}, {world::scoreManager, 701}};
    for (const auto& [manager, id] : managers) {
        ASSERT_NE(manager, nullptr);
        // A manager has its network side behind an interface query. Both directions are checked:
        // the part knows its id, and the id's descriptor leads back to the same part.
        auto* part = static_cast<world::Networkable*>(manager->queryInterface(world::Networkable::c_iid));
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->getNetworkId(), id);
        ASSERT_NE(networkManager->getDescriptor(id), nullptr);
        EXPECT_EQ(networkManager->getDescriptor(id)->getFirstNetworkable(), part);
        // The managers outlive this client: the next test finds them unregistered.
        networkManager->removeObject(id);
        part->setNetworkId(0);
    }
}

TEST_F(GameClientTest, TheServerAnnouncesTheLocalPlayerWhichIsAcknowledged)
{
    ASSERT_TRUE(connect());
    run(5);
    MessageCapture capture;
    // Without the remote flag the client takes the player as its own: the session, the connection
    // and the lookup by id must then all give the same object.
    announce("Bob", 7, 2);
    EXPECT_TRUE(capture.contains(DTInfo, "Local Player named Bob with id 7 created ok"));
    EXPECT_TRUE(capture.contains(DTInfo, "Sending ack to server"));
    ASSERT_NE(m_client->session().getLocalPlayer(), nullptr);
    EXPECT_EQ(m_client->session().getConnection()->getPlayer(), m_client->session().getLocalPlayer());
    EXPECT_EQ(m_client->session().findPlayer(7), m_client->session().getLocalPlayer());

    // A remote player is only added to the list, marked as a network player, and the local player
    // stays as it was.
    announce("Ann", 9, 0, true);
    ASSERT_NE(m_client->session().findPlayer(9), nullptr);
    EXPECT_TRUE(m_client->session().findPlayer(9)->testFlags(world::c_playerIsNetwork));
    EXPECT_EQ(m_client->session().getMessages().getLine(4), "Player Ann joined the game on team 0");
    GEDestroyPlayer gone(9);
    m_client->events().handleGameEvent(&gone);
    EXPECT_EQ(m_client->session().findPlayer(9), nullptr);
    EXPECT_TRUE(capture.contains(DTDebug, "player 9 not found"));
    // Destroying the own id is handled as well: the session must drop its pointer along with the
    // player, or it would keep one to an object that is gone.
    GEDestroyPlayer self(7);
    m_client->events().handleGameEvent(&self);
    EXPECT_EQ(m_client->session().getLocalPlayer(), nullptr);
}

TEST_F(GameClientTest, UnknownTypesAreLoggedAndIgnored)
{
    MessageCapture capture;
    // This event travels only from client to server, so the client has no handler for it. It names
    // the type number in a warning and goes on, without a connection being needed.
    GEConnectionType onlyClientsSend(3);
    m_client->events().handleGameEvent(&onlyClientsSend);
    EXPECT_TRUE(capture.contains(DTWarning, "unrecognized game event 15"));
}

TEST_F(GameClientTest, TheProbeAsksAfterSixteenSecondsThenEveryThreeAndGivesUpAtThreeMinutes)
{
    // The probe is used alone, without a client. Nobody listens at its address, so every request
    // stays unanswered and the time-out has to end it.
    WaitServer probe;
    ASSERT_TRUE(probe.start("127.0.0.1:16299", 180.0f));
    MessageCapture capture;
    std::vector<int> requestSeconds;
    WaitServer::Result result = WaitServer::WSWaiting;
    int second = 0;
    // One step is one second, so the step number is the elapsed time. The bound of 200 lies above
    // the 180 s limit and only catches a probe that never gives up.
    while (result == WaitServer::WSWaiting && second < 200) {
        ++second;
        // Clearing before each step ties a found request to the second in which it was sent. The
        // list then reads 16, 19, 22 and so on: the first after sixteen seconds and the next ones
        // three apart.
        capture.clear();
        result = probe.update(1.0f);
        if (containsStart(capture, DTWarning, "Sending serverinfo req "))
            requestSeconds.push_back(second);
    }
    EXPECT_EQ(result, WaitServer::WSTimedOut);
    EXPECT_EQ(second, 180);
    ASSERT_GE(requestSeconds.size(), 3u);
    EXPECT_EQ(requestSeconds[0], 16);
    EXPECT_EQ(requestSeconds[1], 19);
    EXPECT_EQ(requestSeconds[2], 22);
    EXPECT_TRUE(probe.isIdle());
}

TEST_F(GameClientTest, AnAnsweringServerEndsTheWaitWithARejoinOnlyWhenTheNextModIsInstalled)
{
    ASSERT_TRUE(m_started);
    halvo::test::TempDir folder;
    // A mod counts as installed when its init.con is found under mods/ in the working folder. Only
    // NextMod has one, so "Other" is the case that is not installed.
    folder.writeFile("mods/NextMod/init.con", "rem\n");
    const std::string address = "127.0.0.1:" + std::to_string(c_clientPort);
    for (bool installed : {true, false}) {
        // Both rounds use the same client; fresh views keep the rejoin recorded in the first from
        // showing up in the second.
        m_client->view().views() = ClientViews();
        m_client->session().setServerAddress(address);
        m_client->session().setNextMod(installed ? "NextMod" : "Other");
        m_client->session().setWaitingForServer(true);
        // The folder is changed for one round only, and the object sets it back when the round
        // ends, before the temporary folder is removed.
        halvo::test::WorkingFolder inFolder(folder.path());
        MessageCapture capture;
        // Up to 600 frames of 34 ms make 20.4 s, enough for the probe's first request at 16 s and
        // its answer. The server must run too, as it is the one that answers.
        for (int i = 0; i < 30 * 20 && m_client->session().isWaitingForServer(); ++i) {
            m_client->update(1, c_clientFrame);
            clock().advance(34);
            m_server->update(1, c_clientFrame);
        }
        EXPECT_FALSE(m_client->session().isWaitingForServer());
        EXPECT_TRUE(capture.contains(DTWarning, "Should restart exe and reconnect to server " + address));
        if (installed) {
            EXPECT_EQ(m_client->view().views().joinsAgain, std::vector<std::string>{address});
            EXPECT_FALSE(m_client->view().views().joinCancelled);
        } else {
            EXPECT_TRUE(m_client->view().views().joinsAgain.empty());
            EXPECT_EQ(m_client->view().views().cancelReason, 11);
        }
    }
}

// A hostile server repeats an event as often as it likes: the map list keeps
// its first entries (a map vote names one by its place), the lines keep the
// most recent.
TEST_F(GameClientTest, AServerCannotGrowTheClientsListsWithoutBound)
{
    ASSERT_TRUE(connect());
    run(3);
    // Eve is remote with id 4 and Bob is local with id 3. The chat, radio and kill cases below
    // refer to them by these ids, and the expected texts contain their names.
    announce("Eve", 4, 2, true);
    announce("Bob", 3, 1);
    // back() on an empty list is undefined; an empty string makes such a case fail with a readable
    // comparison instead.
    auto lastOf = [](const std::vector<std::string>& list) { return list.empty() ? std::string() : list.back(); };
    const ClientViews& views = m_client->view().views();
    // One row per list: send produces the i-th entry, list returns a reference and is therefore
    // read after the sending, and kept and last say how many entries stay and which one ends the
    // list.
    struct Case {
        const char* what;
        std::function<void(int)> send;
        std::function<const std::vector<std::string>&()> list;
        size_t kept;
        std::string last;
    };
    const Case cases[] = {
        {"map list",
         [&](int i) {
             // This list keeps the first entries: numbered from Map0, the last one kept is Map255,
             // and the 44 maps after it are dropped. An index used in a vote so keeps its meaning.
             GEMap map(true, "Map" + std::to_string(i), 0, "Halvo");
             m_client->events().handleGameEvent(&map);
         },
         [&]() -> const std::vector<std::string>& { return m_client->session().getMapList(); }, GameClient::c_maxMaps, "Map255"},
        {"message lines", [&](int i) { m_client->events().chatMessage(true, "line " + std::to_string(i), 6, 4, false, false); },
         [&]() -> const std::vector<std::string>& { return views.messageLines; }, ClientViews::c_linesKept,
         "Eve: line 299"},
        {"server messages",
         [&](int i) { m_client->events().chatMessage(true, "notice " + std::to_string(i), 8, -1, true, true); },
         [&]() -> const std::vector<std::string>& { return views.serverMessages; }, ClientViews::c_linesKept,
         "notice 299"},
        {"radio lines",
         [&](int i) {
             GERadioMessage radio(uint16_t(i), true, 4);
             m_client->events().handleGameEvent(&radio);
         },
         [&]() -> const std::vector<std::string>& { return views.radioMessages; }, ClientViews::c_linesKept,
         "Eve 299 all"},
        {"kill lines",
         [&](int i) {
             // The last of the 300 events names Bob and the others Eve, so the expected last line
             // proves that the newest entry was kept.
             GEScoreMsg teamKill(GEScoreMsg::c_teamKill, i == 299 ? 3 : 4, 3);
             m_client->events().handleGameEvent(&teamKill);
         },
         [&]() -> const std::vector<std::string>& { return views.killLines; }, ClientViews::c_linesKept,
         "Bob TEAM_KILL (0)"},
    };
    for (const Case& c : cases) {
        // 300 lies above each of the limits. The lists that keep the most recent lines must
        // therefore end with number 299.
        for (int i = 0; i < 300; ++i)
            c.send(i);
        EXPECT_EQ(c.list().size(), c.kept) << c.what;
        EXPECT_EQ(lastOf(c.list()), c.last) << c.what;
    }
    // The panels' radio records: the last ones kept, every one counted.
    EXPECT_EQ(views.radioRecordCount, 300);
    // The counter goes on to 300 while the list stays at its limit, so a reader can tell from the
    // two that older records have been dropped.
    ASSERT_EQ(views.radioRecords.size(), ClientViews::c_linesKept);
    EXPECT_EQ(views.radioRecords.back().id, 299);
    EXPECT_TRUE(views.radioRecords.back().team);
    EXPECT_EQ(m_client->session().getMapList().front(), "Map0");
}

// What a windowed client's HUD hears, one line a notice.
struct RecordingViewSink final : IClientViewSink {
    // One notice becomes one string, for example "chat hello 9 all". With all kinds in one list, a
    // comparison also checks the order between chat, server messages and team changes.
    void chatLine(const std::string& text, int32_t sender, bool toAll, bool fromServer) override
    {
        lines.push_back("chat " + text + " " + std::to_string(sender) + (toAll ? " all" : " team") +
                        (fromServer ? " server" : ""));
    }
    void serverMessage(const std::string& text) override { lines.push_back("server " + text); }
    void playerJoinedTeam(int32_t player, int32_t team) override
    {
        lines.push_back("joined " + std::to_string(player) + " " + std::to_string(team));
    }
    std::vector<std::string> lines;
};

TEST_F(GameClientTest, ChatTeamsAndTheServerModReachTheViews)
{
    ASSERT_TRUE(connect());
    // The sink lives on this function's stack while the views keep a bare pointer to it, so it is
    // taken out again before the test ends.
    RecordingViewSink sink;
    m_client->view().views().setSink(&sink);
    announce("Ann", 9, 0, true);
    GESetTeam team(2, 9);
    m_client->events().handleGameEvent(&team);
    // Team 3 is ignored: it produces neither a chat line nor a notice to the sink, so both hold
    // just the two changes to team 2.
    GESetTeam odd(3, 9);
    m_client->events().handleGameEvent(&odd);
    EXPECT_EQ(m_client->view().views().messageLines, std::vector<std::string>{"Ann JOINED_THE ALLIED_TEAM"});
    m_client->events().handleGameEvent(&team);
    // The first argument tells all from team, the fourth is the sender's id and the fifth marks
    // server text. Team chat gets the team's tag after the name, server text appears without a
    // name, and the one with sender -1 goes to the server messages instead of the chat lines.
    m_client->events().chatMessage(true, "hello", 5, 9, false, false);
    m_client->events().chatMessage(false, "go", 2, 9, false, false);
    m_client->events().chatMessage(true, "notice", 6, 9, true, false);
    m_client->events().chatMessage(true, "to all", 6, -1, true, true);
    // The server is a peer: what it relays shows without controls or reordering marks.
    m_client->events().chatMessage(true, "ring\x07\xe2\x80\xae" "gnir", 12, 9, false, false);
    const std::vector<std::string> lines = {"Ann JOINED_THE ALLIED_TEAM", "Ann JOINED_THE ALLIED_TEAM", "Ann: hello",
                                            "Ann [TEAM_CHAT_ALLIES]: go", "notice", "Ann: ringgnir"};
    // The sink gets the bare text with the sender's id, while the views get the finished line with
    // the name. Both are compared, as they are filled from the same calls.
    EXPECT_EQ(m_client->view().views().messageLines, lines);
    EXPECT_EQ(m_client->view().views().serverMessages, std::vector<std::string>{"to all"});
    EXPECT_EQ(m_client->session().getMessages().getLine(4), "Ann: ringgnir");
    EXPECT_EQ(sink.lines, (std::vector<std::string>{"joined 9 2", "joined 9 2", "chat hello 9 all", "chat go 9 team",
                                                    "chat notice 9 all server", "server to all", "chat ringgnir 9 all"}));
    m_client->view().views().setSink(nullptr);

    m_client->session().setRegisteredMods({"Halvo", "VIrev2"});
    // Mod names are compared without regard to case. A client in the variant may join a server of
    // the base mod, but a client in the base mod needs a restart for a server of the variant.
    m_client->session().setCurrentMod("VIrev2");
    m_client->session().checkServerMod("halvo");
    EXPECT_EQ(m_client->view().views().restartMod, "") << "the base mod serves its variants";
    m_client->session().setCurrentMod("Halvo");
    m_client->session().checkServerMod("VIREV2");
    EXPECT_EQ(m_client->view().views().restartMod, "VIREV2");
    m_client->session().destroyClientPlayer(9);
    run(5);
    MessageCapture capture;
    GEServerInfoEvent unknown("game", "Elsewhere", "map");
    // This event really crosses the network to connection 0, unlike those handed to the handler
    // above. The mod is not among the registered ones, so the client leaves with reason 11.
    m_server->connections().sendEventTo(0, unknown);
    run(10);
    EXPECT_TRUE(capture.contains(DTWarning, "vuq: disconnecting, mod 'Elsewhere' not installed"));
    EXPECT_EQ(m_client->session().getNetClient(), nullptr) << "the join ends after the packet";
    EXPECT_EQ(m_client->view().views().cancelReason, 11);
}

namespace {

// The client's own player with actions 0 .. count-1 waiting for the server.
TWPlayer* predictionPlayer(GameClient& client, int32_t count)
{
    // The caller owns the player: it has to clear the session's local player first and release it
    // afterwards. The buffer numbers the pushed actions itself, from 0 upwards.
    auto* player = new TWPlayer();
    client.session().setLocalPlayer(player);
    for (int32_t i = 0; i < count; ++i)
        player->getActionBuffer()->push(PlayerAction());
    return player;
}

} // namespace

TEST_F(GameClientTest, CorrectionsDropAnsweredActionsAndReplayTheRest)
{
    ASSERT_TRUE(connect());
    // The buffer now holds the actions 0 to 9. Each correction below names the action it answers,
    // and the front of the buffer shows what was dropped.
    TWPlayer* player = predictionPlayer(*m_client, 10);
    ActionBuffer& buffer = *player->getActionBuffer();
    MessageCapture capture;
    // An object this client does not know: the answered actions go, nothing is replayed.
    EXPECT_TRUE(m_client->prediction().correct(4000, 5, 90, c_clientFrame));
    // After the correction for action 5 of an unknown object, 0 to 4 are gone and 5 still stands
    // at the front.
    EXPECT_EQ(m_client->prediction().getLastCorrectionFrame(), 5);
    ASSERT_FALSE(buffer.empty());
    EXPECT_EQ(buffer.front().sequence, 5);
    // Not newer: reported, then applied all the same.
    EXPECT_TRUE(m_client->prediction().correct(4000, 3, 91, c_clientFrame));
    EXPECT_TRUE(capture.contains(DTWarning, "This should not happend index 3, mlastCorrFrame 5"));
    // The older number does become the last correction, but it brings nothing back: the buffer
    // still begins at 5 when the next case is checked.
    EXPECT_EQ(m_client->prediction().getLastCorrectionFrame(), 3);
    // A negative action number from the peer names nothing.
    EXPECT_TRUE(m_client->prediction().correct(4000, -7, 92, c_clientFrame));
    EXPECT_EQ(m_client->prediction().getLastCorrectionFrame(), 3);
    EXPECT_EQ(buffer.front().sequence, 5);
    EXPECT_EQ(m_client->prediction().getReplayCount(), 0u);

    // A known object: its answered action leaves, the three after it are simulated again.
    world::IObjectTemplate* camera = world::objectTemplateManager->getTemplateByName("MultiPlayerFreeCamera");
    ASSERT_NE(camera, nullptr);
    // The object is made through the server but lives in the shared managers, so the client's
    // prediction finds it by its network id. An id of 0 would mean that it has no network part.
    world::IObject* object = m_server->objects().createObjectOnAllClients(camera, Vec3(), Vec3(), false, 0);
    ASSERT_NE(object, nullptr);
    const uint16_t id = world::networkableOf(object) != nullptr ? world::networkableOf(object)->getNetworkId() : 0;
    ASSERT_NE(id, 0);
    // Answering action 6 removes 5 and 6 and leaves 7, 8 and 9. These three are simulated again as
    // one replay, which is why the replay count is 1 and not 3.
    EXPECT_TRUE(m_client->prediction().correct(id, 6, 100, c_clientFrame));
    EXPECT_EQ(m_client->prediction().getReplayCount(), 1u);
    EXPECT_EQ(buffer.size(), 3u);
    EXPECT_EQ(buffer.front().sequence, 7);
    EXPECT_EQ(m_client->prediction().getCurrentActionSequence(), 9) << "the replay ends on the newest action";
    EXPECT_EQ(m_client->clock().ticks(), 100u) << "round state 3: the replay does not count ticks";
    // Without the local simulation nothing is replayed.
    m_client->prediction().setLocalSimulation(false);
    // The correction for action 7 is accepted with the simulation off, but the replay count stays
    // at 1.
    EXPECT_TRUE(m_client->prediction().correct(id, 7, 101, c_clientFrame));
    EXPECT_EQ(m_client->prediction().getReplayCount(), 1u);
    m_server->objects().destroyObject(object);
    // The session lets go of the player before it is released, for it holds the pointer as its
    // local player.
    m_client->session().setLocalPlayer(nullptr);
    player->release();
}

// The session's connection hands what its ghost part reads to the
// prediction: a correction the server writes on the wire answers the
// client's actions.
TEST_F(GameClientTest, ACorrectionFromTheWireReachesThePrediction)
{
    ASSERT_TRUE(connect());
    run(3);
    world::IObjectTemplate* camera = world::objectTemplateManager->getTemplateByName("MultiPlayerFreeCamera");
    ASSERT_NE(camera, nullptr);
    world::IObject* object = m_server->objects().createObjectOnAllClients(camera, Vec3(), Vec3(), false, 0);
    ASSERT_NE(object, nullptr);
    const uint16_t id = world::networkableOf(object) != nullptr ? world::networkableOf(object)->getNetworkId() : 0;
    // The server's side of the connection, from which its ghost part is taken. The two are checked
    // for null step by step, so a failed join is reported as such and does not crash the test.
    ClientConnection* served = m_server->connections().getConnection(0);
    auto* ghosts = served != nullptr ? dynamic_cast<GhostManager*>(served->getStreamManager(ClientConnection::c_ghosts))
                                     : nullptr;
    ASSERT_NE(id, 0);
    ASSERT_NE(ghosts, nullptr);
    // The join is taken as done: the server ghosts this connection.
    served->setReady(true);
    served->setGhostingEnabled(true);
    // The object has to be ghosted to the client first; a correction names it by id, and the ten
    // frames give the client time to get its state.
    ghosts->forceInScope(id);
    run(10);
    // The server declares that action 4 has been applied to this object. That pair is what must
    // come out of the wire as a correction on the client.
    ghosts->setControlObject(4, id);
    TWPlayer* player = predictionPlayer(*m_client, 10);
    // The correction goes out with some later packet, so the loop waits for its effect for up to
    // 30 frames instead of counting on a fixed one.
    for (int i = 0; i < 30 && m_client->prediction().getLastCorrectionFrame() != 4; ++i)
        run(1);
    EXPECT_EQ(m_client->prediction().getLastCorrectionFrame(), 4);
    // How many actions are left depends on how many corrections arrived; what must hold is that
    // nothing up to action 4 is still waiting.
    EXPECT_TRUE(player->getActionBuffer()->empty() || player->getActionBuffer()->front().sequence > 4)
        << "the answered actions are gone";
    m_server->objects().destroyObject(object);
    m_client->session().setLocalPlayer(nullptr);
    player->release();
}

// An object the server announces (a parked vehicle, whom nobody enters)
// waits out of the world view only until its first state arrives, then it
// stands in the drawn world where the server has it.
TEST_F(GameClientTest, AnAnnouncedObjectJoinsTheWorldWithItsFirstState)
{
    ASSERT_TRUE(connect());
    run(3);
    world::IObjectTemplate* camera = world::objectTemplateManager->getTemplateByName("MultiPlayerFreeCamera");
    ASSERT_NE(camera, nullptr);
    // The object is made on the client's side only, as an announcement would do it, under id 900.
    // No state follows by itself, so the time before the first state can be examined.
    ASSERT_TRUE(m_client->prediction().createNetworkObject(uint32_t(camera->getId()), Vec3(), Vec3(10, 2, 30), 900));
    world::IObject* object = networkManager->getObject(900);
    ASSERT_NE(object, nullptr);
    // The client's ghost part keeps the list of ids without a state. The removed flag and this
    // list have to agree: both set now, both cleared after the first state.
    auto* received = dynamic_cast<GhostManager*>(m_client->session().getConnection()->getStreamManager(ClientConnection::c_ghosts));
    ASSERT_NE(received, nullptr);
    EXPECT_NE(object->getFlags() & world::OFRemoved, 0u) << "no state yet";
    EXPECT_EQ(received->getOutOfScope().count(900), 1u);

    ClientConnection* served = m_server->connections().getConnection(0);
    auto* ghosts = served != nullptr ? dynamic_cast<GhostManager*>(served->getStreamManager(ClientConnection::c_ghosts))
                                     : nullptr;
    ASSERT_NE(ghosts, nullptr);
    served->setReady(true);
    served->setGhostingEnabled(true);
    // Descriptors are shared in this process, so the server's ghost part can send the very object
    // the client has made. Only this step brings a state, until then the object stays out of the
    // world.
    ghosts->addGhost(networkManager->getDescriptor(900), -1.0f, false);
    for (int i = 0; i < 30 && received->getOutOfScope().count(900) != 0; ++i)
        run(1);
    EXPECT_EQ(received->getOutOfScope().count(900), 0u);
    EXPECT_EQ(object->getFlags() & world::OFRemoved, 0u) << "its first state brought it into the world";
    GEDestroyObject gone(900);
    m_client->events().handleGameEvent(&gone);
    // The destroy event only queues the object. Running the list now frees it while its template
    // still exists.
    world::objectManager->processRemovalList();
}

TEST_F(GameClientTest, EveryTickSendsOneActionEvenWithoutLocalSimulation)
{
    ASSERT_NE(joinAsBob(7), nullptr);
    // A reference into the player's own buffer: it stays valid because the session keeps Bob for
    // the whole test.
    ActionBuffer& buffer = *TWPlayer::from(m_client->session().getLocalPlayer())->getActionBuffer();
    m_client->prediction().setLocalSimulation(false);
    io::PlayerInput throttle;
    // Both the bit and the value are needed: the bit says that an input was given, the value how
    // far.
    throttle.setInputBit(io::PIThrottle, true);
    throttle.values[io::PIThrottle] = 1.0f;
    m_client->addPlayerInput(7, throttle);
    // The frames of the join may already have left actions, so the count is compared with the size
    // before and not with a fixed number.
    const size_t before = buffer.size();
    // The ticks are called directly, without an update and without packets, so no answer can take
    // actions out of the buffer between them.
    for (int i = 0; i < 3; ++i)
        m_client->prediction().worldTick(c_clientFrame);
    ASSERT_EQ(buffer.size(), before + 3);
    EXPECT_EQ(m_client->prediction().getLastActionSequence(), buffer.at(buffer.size() - 1).sequence);
    // The sampled throttle, quantised as the server will see it, then two ticks without input.
    EXPECT_FLOAT_EQ(actionToInput(buffer.at(before).action).getInput(io::PIThrottle), 1.0f);
    // An input is used up by the first tick that takes it. Later ticks without a new sample send a
    // zero action and do not repeat the old throttle.
    EXPECT_FLOAT_EQ(actionToInput(buffer.at(before + 1).action).getInput(io::PIThrottle), 0.0f);
    EXPECT_TRUE(m_client->prediction().getObjectActions().empty()) << "nothing is simulated";
}

TEST_F(GameClientTest, RequestsAndServerOrdersWithBadValuesDoNothing)
{
    world::IPlayer* local = joinAsBob(7);
    ASSERT_NE(local, nullptr);
    MessageCapture capture;
    // The negative team is refused before anything is sent, as the missing trace shows. Team 2
    // passes, and so does spawn point 4, while 0 is no spawn point.
    EXPECT_FALSE(m_client->requests().requestTeam(local, -1));
    EXPECT_FALSE(capture.contains(DTDebug, "Setteam request -1"));
    EXPECT_TRUE(m_client->requests().requestTeam(local, 2));
    EXPECT_TRUE(capture.contains(DTDebug, "Setteam request 2"));
    EXPECT_FALSE(m_client->requests().requestSpawn(local, 0));
    EXPECT_TRUE(m_client->requests().requestSpawn(local, 4));
    // The return value is true even when no vehicle is found: the order counts as handled, an
    // error is logged and the player stays where he was. An unknown template id, in contrast,
    // makes createNetworkObject answer false.
    EXPECT_TRUE(m_client->prediction().enterVehicleById(7, 0, true));
    EXPECT_TRUE(capture.contains(DTError, "Should not be called"));
    EXPECT_EQ(local->getVehicle(), nullptr);
    EXPECT_TRUE(m_client->prediction().enterVehicleById(7, 4001, true));
    EXPECT_TRUE(capture.contains(DTError, "player 7Failed to find vehicle4001 default 1"));
    EXPECT_FALSE(m_client->prediction().createNetworkObject(999999, Vec3(), Vec3(), 4002));
    EXPECT_TRUE(capture.contains(DTError, "Template id 999999 not found"));

    // Fire and reload act in a normal tick; a replay repeats only what may act twice.
    io::PlayerInput input;
    // The four inputs give the actions 6, 9, 7 and 11 in this order in a normal tick. The replay
    // adds only 7 and 11, so fire and reload, 6 and 9, do not happen a second time when a
    // correction simulates old ticks again.
    for (int index : {io::PIFire, io::PIReload, io::PIAltFire, io::PIMenuSelect2}) {
        input.setInputBit(uint32_t(index), true);
        input.values[index] = 1.0f;
    }
    // A free camera to sit in (the join's level load started the templates afresh).
    world::IObjectTemplate* camera = world::objectTemplateManager->createTemplateByClassName("FreeCamera", "SeatCamera");
    ASSERT_NE(camera, nullptr);
    world::IObject* seat = m_server->objects().createObjectOnAllClients(camera, Vec3(), Vec3(), false, 0);
    ASSERT_NE(seat, nullptr);
    // Actions are applied to the object the player sits in, so he has to take a seat before the
    // inputs can have an effect.
    ASSERT_TRUE(m_client->prediction().enterVehicleAt(local, seat, true, 0));
    m_client->prediction().applyGameInputs(local, input, GameClient::c_inputModeNormal);
    EXPECT_EQ(m_client->prediction().getObjectActions(), (std::vector<int32_t>{6, 9, 7, 11}));
    m_client->prediction().applyGameInputs(local, input, GameClient::c_inputModeReplay);
    EXPECT_EQ(m_client->prediction().getObjectActions(), (std::vector<int32_t>{6, 9, 7, 11, 7, 11}));
    // The player leaves the seat before it is destroyed, or he would keep a pointer to it as
    // vehicle and as body.
    local->setVehicle(nullptr, -1);
    TWPlayer::from(local)->setBodyObject(nullptr);
    m_server->objects().destroyObject(seat);
}

TEST_F(GameClientTest, ServerEventsReachPlayersObjectsAndViews)
{
    ASSERT_TRUE(connect());
    run(3);
    // The player manager's newest player is its active one: the local player comes last.
    announce("Eve", 4, 2, true);
    announce("Bob", 3, 1);
    auto* bob = TWPlayer::from(m_client->session().getLocalPlayer());
    ASSERT_NE(bob, nullptr);
    MessageCapture capture;

    // The count is the index of the last entry: 0 adds one, 12 all ten.
    for (uint8_t count : {0, 12}) {
        // All entries of the event are filled, but only those up to the count may be taken: count
        // 0 gives one, and 12 is limited to ten. The second event replaces the value for 100 with
        // 13 and does not add it to the earlier 1.
        GEStatsShots shots;
        shots.playerId = 3;
        shots.count = count;
        for (uint32_t i = 0; i < c_statsEntries; ++i)
            shots.entries[i] = {100 + i, uint16_t(count + 1)};
        m_client->events().handleGameEvent(&shots);
        EXPECT_EQ(bob->roundCounters().bulletsFired.size(), count == 0 ? 1u : 10u);
        EXPECT_EQ(bob->roundCounters().bulletsFired.at(100), count + 1);
    }

    // Consecutive ids wrap at 65536.
    world::IObjectTemplate* camera = world::objectTemplateManager->getTemplateByName("MultiPlayerFreeCamera");
    ASSERT_NE(camera, nullptr);
    // Two objects from 65535 on get the ids 65535 and 0, because the id has 16 bits.
    GECreateMultipleObjects many(uint32_t(camera->getId()), 65535, 2);
    m_client->events().handleGameEvent(&many);
    const std::string made = "named MultiPlayerFreeCamera with id ";
    EXPECT_TRUE(capture.contains(DTDebug, "Creating network object from template id:" +
                                              std::to_string(camera->getId()) + " " + made + "65535"));
    EXPECT_TRUE(capture.contains(DTDebug, "Creating network object from template id:" +
                                              std::to_string(camera->getId()) + " " + made + "0"));
    // The objects go again before the templates do.
    std::vector<world::IObject*> cameras;
    // The objects are collected first and destroyed in a second loop, as destroying may change the
    // map that is being walked.
    for (auto& entry : world::objectManager->getAllObjects())
        if (entry.second != nullptr && entry.second->getTemplate() == camera)
            cameras.push_back(entry.second);
    EXPECT_GE(cameras.size(), 2u);
    for (world::IObject* object : cameras)
        m_server->objects().destroyObject(object);
    GEDestroyObject gone(4321);
    m_client->events().handleGameEvent(&gone);
    EXPECT_TRUE(capture.contains(DTError, "Failed to destroy requested object"));

    // A kill with an unknown weapon template names the default text; the victim is dead.
    bob->setAlive(true);
    // Eve, player 4, kills Bob, player 3. The weapon's template id is unknown, so the line uses
    // the default text instead of failing. The second message further down brings Bob back to
    // life.
    GEScoreMsg kill(3, 4, 3, 999999);
    m_client->events().handleGameEvent(&kill);
    EXPECT_FALSE(bob->isAlive());
    ASSERT_EQ(m_client->view().views().killLines.size(), 1u);
    EXPECT_EQ(m_client->view().views().killLines[0], "Eve [DEFAULT_KILL_TEXT] Bob (2)");
    EXPECT_EQ(m_client->view().views().personalLine, "Eve [DEFAULT_KILL_TEXT] Bob");
    GEScoreMsg spawned(7, 3);
    m_client->events().handleGameEvent(&spawned);
    EXPECT_TRUE(bob->isAlive());

    // Flag icons by team; votes fill the map-vote buffer and show.
    GEFlagHolder picked(true, 4);
    // Eve takes a flag and Bob drops one, and each gives an icon next to the player's name. The
    // number belongs to the combination of event and team.
    m_client->events().handleGameEvent(&picked);
    GEFlagHolder dropped(false, 3);
    m_client->events().handleGameEvent(&dropped);
    using Icon = std::pair<std::string, int32_t>;
    EXPECT_EQ(m_client->view().views().gameEventIcons, (std::vector<Icon>{{"Eve", 1}, {"Bob", 7}}));
    GEVote vote;
    vote.m_voteItem = 5;
    vote.m_votesYes = 2;
    m_client->events().handleGameEvent(&vote);
    // The vote's item is the index into the buffer: item 5 with two votes puts a 2 at place 5.
    EXPECT_EQ(m_client->events().getVoteBuffer()[5], 2);
    ASSERT_EQ(m_client->view().views().votes.size(), 1u);
    EXPECT_TRUE(m_client->view().views().votes[0].withBuffer);
    // The panels' copy: every field, the counts by map, a duration that is no number of seconds as 0.
    vote.m_voteTime = std::nanf("");
    // The duration set above is not a number. Converting that to an integer is undefined in C++,
    // so the record has to show 0 instead.
    vote.m_voteStatus = 3;
    vote.m_voteCaster = 7;
    m_client->events().handleGameEvent(&vote);
    ASSERT_EQ(m_client->view().views().voteRecordCount, 2);
    const ClientViews::VoteRecord& record = m_client->view().views().voteRecords.back();
    EXPECT_EQ(record.initiator, 7);
    EXPECT_EQ(record.item, 5);
    EXPECT_EQ(record.status, 3);
    EXPECT_EQ(record.duration, 0);
    // One count for each value a byte can take, so any item from the wire is a valid index.
    ASSERT_EQ(record.counts.size(), 256u);
    EXPECT_EQ(record.counts[5], 2);

    GEHitFromPos hit(2, 255);
    m_client->events().handleGameEvent(&hit);
    ASSERT_EQ(m_client->view().views().hitDirections.size(), 1u);
    // Direction 2 is shown as 3, and the strength byte 255, its highest value, arrives as 1.0.
    EXPECT_EQ(m_client->view().views().hitDirections[0], (std::pair<int32_t, float>(3, 1.0f)));
}

// The create request ends when the program quits and when the server never
// answers within the transport's time-out, rather than waiting for ever.
TEST_F(GameClientTest, TheCreateRequestWaitEndsOnQuitAndOnTheTimeOut)
{
    EXPECT_EQ(m_client->session().addLocalPlayer("Bob", 1), -1) << "no connection";
    ASSERT_TRUE(connect());
    run(3);
    // The hook is asked once in each pass of the wait and ends it by returning true, here in the
    // third. The request then answers -1, as it does for every failure.
    int passes = 0;
    m_client->session().setWaitHook([&] { return ++passes == 3; });
    EXPECT_EQ(m_client->session().addLocalPlayer("Bob", 1), -1);
    EXPECT_EQ(passes, 3);
    EXPECT_NE(m_client->session().getNetClient(), nullptr) << "quitting leaves the connection to the shutdown";

    // The server is never run: no answer comes.
    m_client->session().setWaitHook(nullptr);
    // With a short time-out the silent server is given up soon. Here, unlike after quitting, the
    // connection is closed as well.
    m_client->session().getNetClient()->setTimeout(50);
    EXPECT_EQ(m_client->session().addLocalPlayer("Bob", 1), -1);
    EXPECT_EQ(m_client->session().getNetClient(), nullptr) << "a join without a player has failed";
}

// A server of another installed mod: the program restarts into it and joins
// again over the LAN, and the password is handed to the restart, not put
// into its arguments.
TEST_F(GameClientTest, AnotherInstalledModRestartsWithoutInternetOrPasswordArguments)
{
    m_client->session().setRegisteredMods({"Halvo", "Other"});
    m_client->session().setCurrentMod("Halvo");
    m_client->session().setServerAddress("127.0.0.1:14567");
    std::vector<std::string> restarts;
    // The handler records only the mod and the arguments. The expected string has to match
    // exactly, so anything added to the arguments would fail the test.
    m_client->session().setRestartHandler([&](const std::string& mod, const std::string& arguments, const std::string&) {
        restarts.push_back(mod + "|" + arguments);
    });
    // "HALVO" is the current mod in another spelling and needs no restart. The second call names
    // the other registered mod, also in different letters, and gives one restart.
    m_client->session().checkServerMod("HALVO");
    EXPECT_TRUE(restarts.empty());
    m_client->session().checkServerMod("other");
    EXPECT_EQ(restarts, (std::vector<std::string>{"other|+joinServer 127.0.0.1:14567"}));
}

// Pick-ups and a remote soldier's kit name objects by the server's ids: only
// an item is picked up and only a kit given; any other object is logged and
// left alone.
TEST_F(GameClientTest, PickupsAndRemoteKitsTakeOnlyObjectsOfTheirClass)
{
    ASSERT_NE(joinAsBob(3), nullptr);
    std::string result;
    // Each template gets a networkable info, since without one its objects would have no network
    // id by which the events could name them.
    mainConsole->execute("ObjectTemplate.create Item ClientTestItem\nObjectTemplate.networkableInfo ClientTestCamera\n"
                         "ObjectTemplate.create Kit ClientTestKit\nObjectTemplate.networkableInfo ClientTestCamera\n"
                         "ObjectTemplate.create TWSoldier ClientTestSoldier\n"
                         "ObjectTemplate.networkableInfo ClientTestCamera\n",
                         result, EFNone);
    // A missing template gives null here, and the loop below then reports it before any id is
    // used.
    auto spawn = [this](const char* name) {
        world::IObjectTemplate* t = world::objectTemplateManager->getTemplateByName(name);
        return t != nullptr ? m_server->objects().createObjectOnAllClients(t, Vec3(), Vec3(), false, 0) : nullptr;
    };
    // 0 stands for an object without a network part. The events below would name nothing with it,
    // so all five ids are asserted first.
    auto idOf = [](world::IObject* object) {
        world::Networkable* part = object != nullptr ? world::networkableOf(object) : nullptr;
        return part != nullptr ? part->getNetworkId() : uint16_t(0);
    };
    world::IObject* item = spawn("ClientTestItem");
    world::IObject* kit = spawn("ClientTestKit");
    world::IObject* soldier = spawn("ClientTestSoldier");
    world::IObject* other = spawn("ClientTestSoldier");
    world::IObject* camera = spawn("MultiPlayerFreeCamera");
    for (world::IObject* object : {item, kit, soldier, other, camera}) {
        ASSERT_NE(object, nullptr);
        ASSERT_NE(idOf(object), 0);
    }
    MessageCapture capture;

    // An item goes to the player; a camera's or an unknown id is no item.
    GEHandlePickup pickup(3, idOf(item));
    // The item now belongs to player 3. The two wrong ids after it, a camera's and an unknown one,
    // each add one error, which is how the count reaches 2.
    m_client->events().handleGameEvent(&pickup);
    EXPECT_EQ(queryInterfaceAs<world::IItem>(item)->getOwnerId(), 3);
    EXPECT_EQ(countOf(capture, DTError, "Handle Pickup Failed"), 0);
    for (uint16_t wrong : {idOf(camera), uint16_t(4321)}) {
        GEHandlePickup bad(3, wrong);
        m_client->events().handleGameEvent(&bad);
    }
    EXPECT_EQ(countOf(capture, DTError, "Handle Pickup Failed"), 2);

    // A remote soldier takes his kit and its id; a camera named as kit is refused.
    GECreatePlayer eve;
    eve.setName("Eve");
    eve.playerId = 4;
    eve.remote = true;
    // The soldier is a real one but the kit id is the camera's. The player is still created; only
    // his kit stays at 0 and the soldier's at -1.
    eve.controlledId = idOf(other);
    eve.kitId = idOf(camera);
    m_client->events().handleGameEvent(&eve);
    auto* remote = TWPlayer::from(world::playerManager->getPlayerById(4));
    ASSERT_NE(remote, nullptr);
    EXPECT_TRUE(capture.contains(DTError, "kit id " + std::to_string(idOf(camera)) + " of player Eve is no kit"));
    EXPECT_EQ(remote->getKit(), 0);
    EXPECT_EQ(dynamic_cast<world::TWSoldier*>(other)->getKitId(), -1);

    // A copy of the first event with other names and ids, so it is remote as well. This time the
    // kit id really is a kit's.
    GECreatePlayer dan = eve;
    dan.setName("Dan");
    dan.playerId = 5;
    dan.controlledId = idOf(soldier);
    dan.kitId = idOf(kit);
    m_client->events().handleGameEvent(&dan);
    auto* armed = TWPlayer::from(world::playerManager->getPlayerById(5));
    ASSERT_NE(armed, nullptr);
    EXPECT_EQ(armed->getBodyObject(), soldier);
    // Two different numbers are kept: the player holds the kit's network id and the soldier the
    // kit object's own id. They must not be mixed up when one is compared with the other.
    EXPECT_EQ(armed->getKit(), int32_t(idOf(kit)));
    EXPECT_EQ(dynamic_cast<world::TWSoldier*>(soldier)->getKitId(), int32_t(kit->getId()));
    EXPECT_EQ(countOf(capture, DTError, "Handle Pickup Failed"), 2);

    // The server announces a soldier's kit by the kit's network id; no soldier, no kit.
    auto announcedKit = [](world::IObject* defaultVehicle) {
        auto* fay = new TWPlayer();
        fay->setId(6);
        fay->setDefaultVehicle(defaultVehicle);
        RefPtr<GameEventManager> sender(new GameEventManager()), receiver(new GameEventManager());
        EXPECT_TRUE(sender->sendCreatePlayer(fay, true));
        // sendCreatePlayer has taken what it needs from the player, so he can go before the stream
        // is written.
        fay->release();
        BitStream stream(1024);
        PacketStatus status;
        sender->write(stream, status, 0);
        stream.seek(0);
        stream.setMode(BitStream::c_modeRead);
        EXPECT_TRUE(receiver->read(stream));
        std::unique_ptr<GameEvent> event(receiver->nextReceivedEvent());
        auto* created = dynamic_cast<GECreatePlayer*>(event.get());
        return created != nullptr ? int32_t(created->kitId) : -1;
    };
    EXPECT_EQ(announcedKit(soldier), int32_t(idOf(kit)));
    // 0 is the answer for a soldier without a kit and also for a vehicle that is no soldier.
    EXPECT_EQ(announcedKit(other), 0);
    EXPECT_EQ(announcedKit(camera), 0);

    // Both remote players sit in the soldiers that are destroyed next, so their pointers are
    // cleared first.
    for (TWPlayer* player : {remote, armed}) {
        player->setVehicle(nullptr, -1);
        player->setBodyObject(nullptr);
    }
    for (world::IObject* object : {soldier, other, kit, item, camera})
        m_server->objects().destroyObject(object);
}

// ---- the client's requests, views and vehicles ----

namespace {

// The server's traces of the events it read from the client, in order.
std::vector<std::string> tracedServerReads(const MessageCapture& capture)
{
    // Relies on the event traces that the fixture's constructor turns on. The marker " R_GE:" is
    // found in events read from the stream, so those that were only sent are left out, and the
    // order is that of reading.
    std::vector<std::string> reads;
    for (const std::string& text : capture.texts(DTDebug))
        if (text.find(" R_GE:") != std::string::npos)
            reads.push_back(text);
    return reads;
}

// How many of them name the traced type and fields.
size_t serverReadCount(const MessageCapture& capture, const std::string& traced)
{
    // Searches for a part of the text, so the caller gives just the type name and the fields that
    // matter.
    const std::vector<std::string> reads = tracedServerReads(capture);
    return size_t(std::count_if(reads.begin(), reads.end(),
                                [&](const std::string& text) { return text.find(traced) != std::string::npos; }));
}

bool serverRead(const MessageCapture& capture, const std::string& traced)
{
    return serverReadCount(capture, traced) > 0;
}

} // namespace

TEST_F(GameClientTest, TheClientsRequestsReachTheServerAsItsEvents)
{
    world::IPlayer* local = joinAsBob(7, 1);
    ASSERT_NE(local, nullptr);
    // The team is set on the player himself, since the team chat below takes its tag "[axis]" from
    // it.
    TWPlayer::from(local)->setTeam(1);
    MessageCapture capture;

    EXPECT_TRUE(m_client->requests().changeKit(nullptr, 3)) << "the player argument is not used";
    // Only the states 2 and 3 are requested; 1 is refused on the client and never reaches the
    // server.
    EXPECT_TRUE(m_client->requests().requestPlayerState(2));
    EXPECT_TRUE(m_client->requests().requestPlayerState(3));
    EXPECT_FALSE(m_client->requests().requestPlayerState(1));
    EXPECT_TRUE(m_client->requests().sendRadioMessage(12, true));
    EXPECT_TRUE(m_client->requests().voteMap(4));
    EXPECT_TRUE(m_client->requests().voteKickPlayer(9));
    // The name is looked up among the client's own players. An unknown one is refused here, and
    // "Bob" becomes his id, 7, in the vote that is sent.
    EXPECT_FALSE(m_client->requests().voteKickTeamPlayerByName("Nobody"));
    EXPECT_TRUE(m_client->requests().voteKickTeamPlayerByName("Bob"));
    EXPECT_FALSE(m_client->changePlayerName("Bob")) << "the same name";
    // This is only a request: the chat lines below still begin with "Bob", as the server has not
    // answered with the new name.
    EXPECT_TRUE(m_client->changePlayerName("Robert"));
    EXPECT_TRUE(m_client->requests().say("hi"));
    EXPECT_EQ(m_client->session().getMessages().getLine(4), "Bob: hi");
    EXPECT_TRUE(m_client->requests().sayTeam("go"));
    EXPECT_EQ(m_client->session().getMessages().getLine(4), "Bob [axis]: go");
    run(10);
    // The kit option and the two player states are traced without a type name.
    // The kit option and the two player states, sent just before the radio message, trace without a type name.
    const std::vector<std::string> reads = tracedServerReads(capture);
    auto radio = std::find_if(reads.begin(), reads.end(),
                              [](const std::string& text) { return text.find("GERadioMessage") != std::string::npos; });
    // At least three reads must come before the radio message, or the step back by three would
    // leave the list at its beginning.
    ASSERT_GE(radio - reads.begin(), 3);
    for (auto before = radio - 3; before != radio; ++before)
        EXPECT_NE(before->find(" GENone"), std::string::npos) << *before;
    // The trace shows the values that arrived, and these tell the three votes apart: type 0 for a
    // map, 1 for a player and 2 for a team player.
    EXPECT_TRUE(serverRead(capture, "GERadioMessagePlayerID:7 MessageType:12 broadcast: 1"));
    EXPECT_TRUE(serverRead(capture, "GEVote VoteType:0 voteItem 4"));
    EXPECT_TRUE(serverRead(capture, "GEVote VoteType:1 voteItem 9"));
    EXPECT_TRUE(serverRead(capture, "GEVote VoteType:2 voteItem 7"));
    EXPECT_TRUE(serverRead(capture, "GESetPlayerName PlayerID 0 Name Robert"));
    EXPECT_TRUE(serverRead(capture, "GEChatFragment"));

    // Without a connection nothing is asked.
    m_client->session().disconnect(0);
    // Without a connection each request returns false and sends nothing, even with valid
    // arguments.
    EXPECT_FALSE(m_client->requests().changeKit(local, 1));
    EXPECT_FALSE(m_client->requests().voteMap(1));
    EXPECT_FALSE(m_client->requests().say("lost"));
}

TEST_F(GameClientTest, RemotePlayersFireFlagsActEveryTickAndCameraKeysNeedExternalViews)
{
    world::IPlayer* local = joinAsBob(7);
    announce("Eve", 4, 0, true);
    TWPlayer* eve = TWPlayer::from(m_client->session().findPlayer(4));
    ASSERT_NE(local, nullptr);
    ASSERT_NE(eve, nullptr);
    world::IObjectTemplate* camera = world::objectTemplateManager->getTemplateByName("MultiPlayerFreeCamera");
    ASSERT_NE(camera, nullptr);
    // Eve and the local player each get a free camera of their own, so that the actions recorded
    // below can come from Eve's object while the local one has no input.
    world::IObject* seat = m_server->objects().createObjectOnAllClients(camera, Vec3(), Vec3(), false, 0);
    world::IObject* mine = m_server->objects().createObjectOnAllClients(camera, Vec3(), Vec3(), false, 0);
    ASSERT_NE(seat, nullptr);
    ASSERT_NE(mine, nullptr);
    ASSERT_TRUE(m_client->prediction().enterVehicleAt(eve, seat, true, 0));
    ASSERT_TRUE(m_client->prediction().enterVehicleAt(local, mine, true, 0));

    // Eve fires with both buttons: her object acts 6 and 7 in each of our ticks.
    eve->setFire(true, true);
    m_client->prediction().worldTick(c_clientFrame);
    m_client->prediction().worldTick(c_clientFrame);
    EXPECT_EQ(m_client->prediction().getObjectActions(), (std::vector<int32_t>{6, 7, 6, 7}));
    eve->setFire(false, false);
    m_client->prediction().worldTick(c_clientFrame);
    EXPECT_EQ(m_client->prediction().getObjectActions().size(), 4u);

    // A camera key reaches the camera only with external views (a free camera answers any mode with its one, 0).
    world::ICamera* view = local->getCamera();
    ASSERT_NE(view, nullptr);
    io::PlayerInput chase;
    chase.setInputBit(uint32_t(io::PICameraMode2), true);
    chase.values[io::PICameraMode2] = 1.0f;
    const int32_t before = view->getViewMode();
    // The camera answers every mode with 0. If it already began there, the last check could not
    // show whether the key had reached it.
    ASSERT_NE(before, 0);
    m_client->prediction().applyGameInputs(local, chase, GameClient::c_inputModeNormal);
    EXPECT_EQ(view->getViewMode(), before);
    // The same input is applied twice, and between the two only this switch changes. It alone
    // decides whether the key gets through.
    m_client->view().setExternalViews(true);
    m_client->prediction().applyGameInputs(local, chase, GameClient::c_inputModeNormal);
    EXPECT_EQ(view->getViewMode(), 0);
    // The cast gives both entries the same pointer type, which the list in the loop needs.
    for (world::IPlayer* p : {local, static_cast<world::IPlayer*>(eve)}) {
        p->setVehicle(nullptr, -1);
        TWPlayer::from(p)->setBodyObject(nullptr);
    }
    m_server->objects().destroyObject(seat);
    m_server->objects().destroyObject(mine);
}

TEST_F(GameClientTest, LeavingWithoutAVehicleFailsAndTheExitCameraIsUsedOnce)
{
    world::IPlayer* local = joinAsBob(7);
    ASSERT_NE(local, nullptr);
    EXPECT_FALSE(m_client->prediction().exitVehicle(local, false, nullptr)) << "in nothing";
    EXPECT_FALSE(m_client->prediction().exitVehicle(nullptr, true, nullptr));
    // -1 stands for no stored exit camera. The request for the unknown object 4444 finds none and
    // must leave the value as it is.
    EXPECT_FLOAT_EQ(m_client->view().getExitCameraTime(), -1.0f);
    m_client->view().applyExitCamera(4444);
    EXPECT_FLOAT_EQ(m_client->view().getExitCameraTime(), -1.0f);
    // The scope: an unknown object while none is in use changes nothing.
    m_client->view().scope(-1);
    EXPECT_EQ(m_client->view().getScopeId(), -1);
    EXPECT_FALSE(m_client->view().views().scopeOverlay);
    // No material manager, no object: no effect and no crash.
    Vec3 velocity(0.0f, -3.0f, 0.0f), normal(0.0f, 1.0f, 0.0f), offset;
    // All objects are null here. The call has to return without an effect before it uses one of
    // them, so the list of impact effects stays empty.
    m_client->view().handleCollisionDamage(nullptr, nullptr, &velocity, &normal, &offset, 0, 0);
    EXPECT_TRUE(m_client->view().views().impactEffects.empty());
}

TEST_F(GameClientTest, PredictionMarkersStandOnNetworkedRootsInFrontWithin600Metres)
{
    ASSERT_TRUE(connect());
    run(3);
    world::IObjectTemplate* camera = world::objectTemplateManager->getTemplateByName("MultiPlayerFreeCamera");
    ASSERT_NE(camera, nullptr);
    // The three differ only in z: 10 is in front within range, -10 behind the eye and 601 just
    // over the limit of 600. With the identity matrix the eye stands at the origin and looks along
    // positive z.
    world::IObject* ahead = m_server->objects().createObjectOnAllClients(camera, Vec3(0.0f, 0.0f, 10.0f), Vec3(), false, 0);
    world::IObject* behind = m_server->objects().createObjectOnAllClients(camera, Vec3(0.0f, 0.0f, -10.0f), Vec3(), false, 0);
    world::IObject* far = m_server->objects().createObjectOnAllClients(camera, Vec3(0.0f, 0.0f, 601.0f), Vec3(), false, 0);
    ASSERT_NE(ahead, nullptr);
    ASSERT_NE(behind, nullptr);
    ASSERT_NE(far, nullptr);
    world::Networkable* part = world::networkableOf(ahead);
    ASSERT_NE(part, nullptr);
    ASSERT_NE(part->getInfo(), nullptr);
    // The info is shared by everything made with it and lives longer than these objects, so its
    // mode is saved here and written back after the loop.
    const world::PredictionMode mode = part->getInfo()->getPredictionMode();
    RefPtr<rend::IRenderView> view(new rend::RenderView());
    Mat4 eye;
    eye.setIdentity();
    view->setCameraMatrix(eye);
    // The marker's colour shows the mode: green for cubic prediction and black for none. Changing
    // the info is enough, as the markers are built anew on each call.
    for (auto [set, colour] : {std::pair{world::PMCubic, 0xFF00FF00u}, std::pair{world::PMNone, 0xFF000000u}}) {
        part->getInfo()->setPredictionMode(set);
        const std::vector<PredictionMarker> markers = m_client->view().drawPredictionMarkers(*view, eye, 0.5f);
        ASSERT_EQ(markers.size(), 1u) << "only the one ahead within 600 m";
        EXPECT_EQ(markers[0].colour, colour);
    }
    part->getInfo()->setPredictionMode(mode);
    for (world::IObject* object : {ahead, behind, far})
        m_server->objects().destroyObject(object);
}

// A vote's target travels in a byte: one outside it is refused, not wrapped
// onto another map or player.
TEST_F(GameClientTest, AVoteTargetOutsideAByteIsRefused)
{
    ASSERT_TRUE(connect());
    run(3);
    MessageCapture capture;
    // Cut to a byte, 256 would become map 0 and -1 player 255. Both are refused instead, while
    // 255, the highest value that fits, is sent.
    EXPECT_FALSE(m_client->requests().voteMap(256));
    EXPECT_FALSE(m_client->requests().voteKickPlayer(-1));
    EXPECT_TRUE(m_client->requests().voteKickTeamPlayer(255));
    run(5);
    // Counting the votes on the server proves that the two refused ones did not leave in any form.
    EXPECT_EQ(serverReadCount(capture, "GEVote"), 1u);
}

// The client runs the Admin commands against itself, the last game made.
TEST_F(GameClientTest, RemoteCommandsLeaveOnlyWithRemoteAdministrationAndAShortLine)
{
    ASSERT_TRUE(connect());
    run(5);
    // The server takes remote commands from a joined connection whose
    // content passed the check; a bare player stands in for the join here.
    ClientConnection* joined = m_server->connections().getConnection(0);
    ASSERT_NE(joined, nullptr);
    joined->setContentCheckPassed(true);
    RefPtr<TWPlayer> player(new TWPlayer());
    joined->setPlayer(player.get());
    m_server->enableRemoteAdmin("abcdefgh");
    // 5 characters of "echo " and 58 of x make 63, the longest line that is accepted. The same
    // line with one more x has 64 and is refused.
    const std::string line63 = "echo " + std::string(58, 'x');
    EXPECT_EQ(halvo::test::runQuiet("admin.execRemoteCommand \"" + line63 + "\""), "0") << "remote administration off";
    // The client has to switch on remote administration with the server's password; only then does
    // the same command answer 1 instead of 0.
    halvo::test::runQuiet("admin.enableRemoteAdmin abcdefgh");
    ASSERT_TRUE(m_client->isRemoteAdminEnabled());
    EXPECT_EQ(halvo::test::runQuiet("admin.execRemoteCommand \"" + line63 + "x\""), "0") << "64 characters";
    MessageCapture capture;
    EXPECT_EQ(halvo::test::runQuiet("admin.execRemoteCommand \"" + line63 + "\""), "1");
    run(5);
    EXPECT_TRUE(capture.contains(DTWarning, "Executing remote command: " + line63));
    const std::vector<std::string> warnings = capture.texts(DTWarning);
    EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                            [](const std::string& text) { return text.rfind("Executing remote command", 0) == 0; }),
              1)
        << "the longer line never left";
    // The connection holds a pointer to a player that the RefPtr frees at the end of the test, so
    // it is cleared before that.
    joined->setPlayer(nullptr);
}

// After leaving a vehicle the server names a camera object: the first camera
// of that object's vehicle shows the stored view once; no stored time, no
// view; the local player's new default vehicle drops it.
TEST_F(GameClientTest, TheTemporaryExitCameraShowsOnceWhenATimeIsStored)
{
    ASSERT_NE(joinAsBob(3), nullptr);
    std::string result;
    mainConsole->execute("ObjectTemplate.create Camera ClientTestEye\n", result, EFNone);
    world::IObjectTemplate* holder = world::objectTemplateManager->getTemplateByName("MultiPlayerFreeCamera");
    world::IObjectTemplate* eyeTemplate = world::objectTemplateManager->getTemplateByName("ClientTestEye");
    ASSERT_NE(eyeTemplate, nullptr);
    world::IObject* vehicle = m_server->objects().createObjectOnAllClients(holder, Vec3(), Vec3(), false, 0);
    ASSERT_NE(vehicle, nullptr);
    // The eye hangs under the vehicle as a child, so the vehicle's removal at the end takes it
    // along and the test does not release it itself.
    world::IObject* eye = eyeTemplate->createObject();
    vehicle->addChild(eye);
    eye->init();
    auto* camera = dynamic_cast<world::Camera*>(eye);
    ASSERT_NE(camera, nullptr);
    auto* position = static_cast<world::IPlayerControlObject*>(vehicle->queryInterface(world::IPlayerControlObject::c_iid));
    ASSERT_NE(position, nullptr);
    // The free camera is its own first camera; the test's camera goes first.
    position->getCameras().push_front(camera);
    const uint16_t id = world::networkableOf(vehicle)->getNetworkId();

    Mat4 view = Mat4::identity();
    // Row 3 holds the translation. The point (1, 2, 3) can so be recognised in the camera's
    // matrix, while a zero vector there means that no view was applied.
    view.setRow(3, Vec3(1, 2, 3));
    GESetTempCamera temp(id);
    // Time 0: a vehicle whose delay is 0 shows nothing.
    m_client->view().setExitCamera(0.0f, view);
    m_client->events().handleGameEvent(&temp);
    ASSERT_NE(camera->getExternMatrix(), nullptr);
    EXPECT_EQ(camera->getExternMatrix()->getTranslation(), Vec3());
    // Even with time 0 the stored camera counts as used: the time falls back to -1, so a second
    // event could not show it later.
    EXPECT_EQ(m_client->view().getExitCameraTime(), -1.0f);

    m_client->view().setExitCamera(2.0f, view);
    m_client->events().handleGameEvent(&temp);
    EXPECT_EQ(camera->getExternMatrix()->getTranslation(), Vec3(1, 2, 3));
    EXPECT_EQ(m_client->view().getExitCameraTime(), -1.0f);

    // Entering a default vehicle drops a stored camera (the local player only).
    m_client->view().setExitCamera(2.0f, view);
    // The first event is for player 4, who is not the local one, and leaves the stored time at 2.
    // The second names player 3, Bob, and drops it.
    GESetDefaultVehicle other(4, id);
    m_client->events().handleGameEvent(&other);
    EXPECT_EQ(m_client->view().getExitCameraTime(), 2.0f);
    GESetDefaultVehicle enter(3, id);
    m_client->events().handleGameEvent(&enter);
    EXPECT_EQ(m_client->view().getExitCameraTime(), -1.0f);

    // The test put the camera into the list by hand and takes it out by hand, before the vehicle
    // and the eye under it are destroyed.
    position->getCameras().remove(camera);
    m_client->session().getLocalPlayer()->setVehicle(nullptr, -1);
    if (TWPlayer* bob = TWPlayer::from(m_client->session().getLocalPlayer()))
        bob->setBodyObject(nullptr);
    m_server->objects().destroyObject(vehicle);
}

// A destroyed network object takes its children along: their own network
// ids go with it, so no descriptor keeps a networkable the removal frees
// (the prediction pass read such a one after a round's end).
TEST_F(GameClientTest, ADestroyedObjectsChildrenGiveUpTheirNetworkIds)
{
    std::string result;
    mainConsole->execute("ObjectTemplate.create Bundle GateTestParent\n"
                         "ObjectTemplate.networkableInfo ClientTestCamera\n",
                         result, EFNone);
    world::IObjectTemplate* bundle = world::objectTemplateManager->getTemplateByName("GateTestParent");
    ASSERT_NE(bundle, nullptr);
    // Both objects are made by events under ids of their own, 900 and 901, and only then joined.
    // The child so has a descriptor that its parent's removal has to clear.
    GECreateObject parentMade(uint32_t(bundle->getId()), 900, false, Vec3(), Vec3());
    m_client->events().handleGameEvent(&parentMade);
    GECreateObject childMade(uint32_t(bundle->getId()), 901, false, Vec3(), Vec3());
    m_client->events().handleGameEvent(&childMade);
    world::IObject* parent = networkManager->getObject(900);
    world::IObject* child = networkManager->getObject(901);
    ASSERT_NE(parent, nullptr);
    ASSERT_NE(child, nullptr);
    parent->addChild(child);
    ASSERT_EQ(child->getParent(), parent);

    GEDestroyObject gone(900);
    m_client->events().handleGameEvent(&gone);
    // Both descriptors must be gone before the removal list is processed. The objects still exist
    // at this point, and a descriptor that survived them would point to freed memory.
    EXPECT_EQ(networkManager->getDescriptor(900), nullptr);
    EXPECT_EQ(networkManager->getDescriptor(901), nullptr) << "the child's id goes with its parent";
    world::objectManager->processRemovalList();
}

// A kit's weapons take their ids with the kit. A soldier who took it holds
// the one not in his hands outside both trees; when the server destroys the
// soldier and the kit (a round's end), every weapon id goes at once, or the
// client's highest id stays above the server's at the restart of ghosting.
TEST_F(GameClientTest, ADestroyedKitsWeaponsGiveUpTheirIdsWhereverTheSoldierHoldsThem)
{
    std::string result;
    // Two weapons with different item indices and a kit that contains both. A soldier can hold
    // only one of them in his hands, so the other has to be stowed.
    mainConsole->execute("ObjectTemplate.create HandFireArms ClientTestHeld\nObjectTemplate.itemIndex 2\n"
                         "ObjectTemplate.networkableInfo ClientTestCamera\n"
                         "ObjectTemplate.create HandFireArms ClientTestStowed\nObjectTemplate.itemIndex 5\n"
                         "ObjectTemplate.networkableInfo ClientTestCamera\n"
                         "ObjectTemplate.create Kit ClientTestTwoArmsKit\nObjectTemplate.networkableInfo ClientTestCamera\n"
                         "ObjectTemplate.addTemplate ClientTestHeld\nObjectTemplate.addTemplate ClientTestStowed\n"
                         "ObjectTemplate.create TWSoldier ClientTestKitSoldier\n"
                         "ObjectTemplate.networkableInfo ClientTestCamera\n",
                         result, EFNone);
    world::IObjectTemplate* kitTemplate = world::objectTemplateManager->getTemplateByName("ClientTestTwoArmsKit");
    world::IObjectTemplate* soldierTemplate = world::objectTemplateManager->getTemplateByName("ClientTestKitSoldier");
    ASSERT_NE(kitTemplate, nullptr);
    ASSERT_NE(soldierTemplate, nullptr);
    GECreateObject soldierMade(uint32_t(soldierTemplate->getId()), 900, false, Vec3(), Vec3());
    m_client->events().handleGameEvent(&soldierMade);
    GECreateObject kitMade(uint32_t(kitTemplate->getId()), 901, false, Vec3(), Vec3());
    m_client->events().handleGameEvent(&kitMade);
    auto* soldier = dynamic_cast<world::TWSoldier*>(networkManager->getObject(900));
    world::IObject* kit = networkManager->getObject(901);
    ASSERT_NE(soldier, nullptr);
    ASSERT_NE(kit, nullptr);
    const std::vector<uint16_t> weapons = world::networkKitWeaponIds(kit);
    // The kit's weapons are created together with it and get network ids of their own, which the
    // server has assigned in the same way.
    ASSERT_EQ(weapons.size(), 2u);
    world::IObject* stowed = networkManager->getObject(weapons.back());
    ASSERT_NE(stowed, nullptr);
    ASSERT_TRUE(soldier->addKit(kit));
    // This is the point of the test: without a parent, the stowed weapon cannot be found by
    // walking the soldier's or the kit's children.
    ASSERT_EQ(stowed->getParent(), nullptr) << "the stowed weapon is in neither tree";

    GEDestroyObject soldierGone(900);
    m_client->events().handleGameEvent(&soldierGone);
    GEDestroyObject kitGone(901);
    m_client->events().handleGameEvent(&kitGone);
    for (uint16_t id : weapons)
        EXPECT_EQ(networkManager->getDescriptor(id), nullptr) << "weapon id " << id;
    // With soldier, kit and both weapons gone, nothing from 900 upwards may remain. One forgotten
    // weapon id would keep the highest id above that.
    EXPECT_LT(networkManager->highestId(), 900);
    // The reference follows the object's life and turns null when it is destroyed, so it can be
    // asked after the removal without touching freed memory.
    const world::ObjectRef stowedRef(stowed);
    world::objectManager->processRemovalList();
    EXPECT_EQ(stowedRef.get(), nullptr) << "the stowed weapon goes with the soldier";
}

// The server's status value comes with the restart of ghosting: the client
// sets its id counter back as the server did (the children of the round's
// first objects take the ids the server gave them), and a client whose own
// value differs reports it.
TEST_F(GameClientTest, GhostingWithAnotherStatusValueIsReported)
{
    ASSERT_TRUE(connect());
    // The last round's object took 900; the restart removed it.
    world::IObjectTemplate* camera = world::objectTemplateManager->getTemplateByName("MultiPlayerFreeCamera");
    ASSERT_NE(camera, nullptr);
    ASSERT_TRUE(m_client->prediction().createNetworkObject(uint32_t(camera->getId()), Vec3(), Vec3(), 900));
    GEDestroyObject gone(900);
    m_client->events().handleGameEvent(&gone);
    world::objectManager->processRemovalList();
    // Removing object 900 does not lower the counter: it stays at 901 until ghosting is enabled.
    // The next automatic id would otherwise differ from the server's.
    ASSERT_EQ(networkManager->getCurrentId(), 901);
    MessageCapture capture;
    const int32_t highest = networkManager->highestId();
    GEEnableGhosting same{uint32_t(highest)};
    m_client->events().handleGameEvent(&same);
    EXPECT_TRUE(capture.texts(DTError).empty());
    // The counter goes back to the id after the highest one in use, but never below 512. With a
    // highest id of 700 it would be 701, with 40 it would be 512.
    EXPECT_EQ(networkManager->getCurrentId(), std::max(highest + 1, 512));
    // A value seven above the client's own can only come from a different set of objects. The
    // error names both numbers.
    GEEnableGhosting other(uint32_t(networkManager->highestId() + 7));
    m_client->events().handleGameEvent(&other);
    EXPECT_TRUE(capture.contains(DTError, " Client has invalid regressionstatus " +
                                              std::to_string(networkManager->highestId()) +
                                              " (server):" + std::to_string(networkManager->highestId() + 7)));
}

// A level event again in the same session (a new level normally restarts the
// program, so only a garbled or hostile stream sends one): the client keeps
// the level it loaded, whose objects use its templates, and still answers the
// content check.
TEST_F(GameClientTest, ASecondLevelEventKeepsTheLoadedLevelAndItsTemplates)
{
    halvo::test::DemoLevel demo(HALVO_SOURCE_DIR);
    ASSERT_TRUE(demo.ok());
    // The constructor switched loading off; here the join really loads the level, so there are
    // objects whose templates a second load could destroy.
    m_client->session().setLevelLoading(true);
    m_server->setGamePlayMode(GPM_CQ);
    MessageCapture capture;
    ASSERT_NE(joinAsBob(0), nullptr);
    // One checksum line means that the level event of the join was handled exactly once before the
    // test sends its own.
    ASSERT_EQ(countOf(capture, DTWarning, "Client checksum is " + std::to_string(m_client->session().getContentChecksum())), 1)
        << "the server's level event loads the level";
    m_client->session().setSimulationRunning(true);
    run(5);
    // A reference to the live map, not a copy: its size after the second event shows at once
    // whether objects were added or lost.
    world::ObjectMap& objects = world::objectManager->getCollidableObjects();
    ASSERT_FALSE(objects.empty());
    world::IObjectTemplate* used = objects.begin()->second->getTemplate();
    ASSERT_NE(used, nullptr);
    // The name is copied because the lookup afterwards must work even if the template behind it
    // had been replaced.
    const std::string name = used->getName();
    const size_t count = objects.size();

    SetLevelRecord record;
    record.levelPath = "Levels/Demo/";
    record.modName = "Halvo";
    record.gamePlayMode = GPM_CQ;
    // The time limit differs from the level's first event, so the check below can show that the
    // values of the second one are taken although the level is not loaded again.
    record.timeLimit = 600;
    {
        GESetLevel again(record);
        m_client->events().handleGameEvent(&again);
    }
    // The lookup must return the same pointer as before. A new template under the old name would
    // leave the existing objects with one that no longer exists.
    EXPECT_EQ(world::objectTemplateManager->getTemplateByName(name), used) << "the objects' templates stay";
    EXPECT_EQ(objects.size(), count);
    EXPECT_EQ(m_client->getTimeLimit(), 600) << "the event's values are still taken";
    EXPECT_TRUE(capture.contains(DTWarning, "level already loaded, Levels/Demo/ not loaded again"));
    run(10);
    EXPECT_NE(m_client->session().getNetClient(), nullptr);
    const std::string ack = "Got CrcAck from client " + std::to_string(m_client->session().getContentChecksum()) + " ";
    int acks = 0;
    for (const std::string& text : capture.texts(DTWarning))
        acks += text.rfind(ack, 0) == 0 ? 1 : 0;
    // One acknowledgement comes from the join, as the capture was opened before it, and one from
    // the repeated event.
    EXPECT_EQ(acks, 2) << "both level events are answered";
}
