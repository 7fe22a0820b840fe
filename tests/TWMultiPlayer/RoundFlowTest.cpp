// A round of the demo level played by two clients over the wire, on the
// in-memory network and a fake clock: the clients join, the second restarts
// the map, they choose teams, groups and kits, Alice takes the demo point,
// Bob's rifle kills her and team 2 bleeds out; each frame runs as the
// program's does (the game's update, then the object manager's frame pass).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "HostedRoundTest.h"
#include "WireClient.h"
#include "support/TestSupport.h"
#include "support/TransportScope.h"

#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Input.h"
#include "Engine/Io/System.h"
#include "Engine/IoNetwork/NetworkManager.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IScoreManager.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/GameEvent.h"
#include "TWMultiPlayer/GameEvents.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/ServerChat.h"
#include "TWMultiPlayer/ServerConnections.h"
#include "TWMultiPlayer/ServerRounds.h"
#include "WorldObjTemplTW/ControlPoint.h"

using namespace tovi::kov2;
using namespace tovi::tw;

namespace {

constexpr int32_t c_flowPort = 16300;
constexpr float c_flowTick = 1.0f / 30.0f;

// The hosted demo level served on the transport, the last round of the run.
class RoundFlowTest : private halvo::test::ServedLevelGlobals, public halvo::test::HostedRoundTest {
protected:
    RoundFlowTest()
    {
        if (m_server == nullptr)
            return;
        m_server->setModName("Halvo");
        m_server->round().setNrOfRounds(1);
        m_server->round().setTimeBeforeRestartMap(1.0f);
        m_started = m_server->StartServer("127.0.0.1", c_flowPort, "", 0);
        // The level's loss of 60 a minute as the program has it for these
        // 16 players (its settings come before the level's script).
        m_server->rounds().setTicketLostPerMin(1, 60.0f);
        m_server->rounds().setTicketLostPerMin(2, 60.0f);
    }
    ~RoundFlowTest() override
    {
        m_clients.clear();
        if (m_server != nullptr)
            m_server->stopServer();
    }

    halvo::test::WireClient& addClient()
    {
        m_clients.push_back(std::make_unique<halvo::test::WireClient>(transport.network.clock()));
        EXPECT_TRUE(m_clients.back()->connect(*m_server, c_flowPort));
        m_clients.back()->send(GEConnectionType(CTLanT1));
        return *m_clients.back();
    }
    // One frame: the server's update of one tick, the frame pass of the
    // objects (where control points are taken), then each client sends what
    // it has and reads what the server sent in this frame.
    void frame()
    {
        transport.network.clock().advance(34);
        m_server->update(1, c_flowTick);
        world::objectManager->update(c_flowTick);
        for (auto& client : m_clients)
            client->pump();
        ++m_tick;
    }
    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            frame();
    }
    // The join: the content answer, the player, the acknowledged databases.
    void join(halvo::test::WireClient& client, const std::string& name)
    {
        client.send(GEAckEvent(0));
        GECreatePlayer request;
        request.setName(name);
        client.send(request);
        client.send(GEDatabaseCompleteAck());
        frames(30);
    }
    // Frames until the round that two joins start is being played.
    bool untilPlaying()
    {
        for (int i = 0; i < 300 && m_server->getRoundState() != GameServer::c_roundStatePlaying; ++i)
            frame();
        return m_server->getRoundState() == GameServer::c_roundStatePlaying;
    }
    TWPlayer* playerOf(const halvo::test::WireClient& client) const
    {
        ClientConnection* connection = m_server->connections().getConnection(client.id());
        return connection != nullptr ? TWPlayer::from(connection->getPlayer()) : nullptr;
    }
    // The statuses of the GEGameStatus events the client holds, in order.
    static std::vector<int> statuses(const halvo::test::WireClient& client)
    {
        std::vector<int> list;
        for (const GEGameStatus* event : client.all<GEGameStatus>(GameEventType::GEGameStatus))
            list.push_back(event->status);
        return list;
    }
    static bool holds(const halvo::test::WireClient& client, int status)
    {
        const std::vector<int> list = statuses(client);
        return std::find(list.begin(), list.end(), status) != list.end();
    }

    bool m_started = false;
    std::vector<std::unique_ptr<halvo::test::WireClient>> m_clients;
    int m_tick = 0;
};

// The hosted level before its transport starts.
class RoundFlowStartTest : private halvo::test::ServedLevelGlobals, public halvo::test::HostedRoundTest {
protected:
    ~RoundFlowStartTest() override
    {
        if (m_server != nullptr)
            m_server->stopServer();
    }
};

} // namespace

// The point is taken in the objects' frame pass, after the game's update of
// that frame: team 2's bleed starts with the next tick and loses its ticket
// every 30th tick from there, the last at the 300th, which ends the round.
TEST_F(RoundFlowTest, AliceTakesTheDemoPointOverTheWireAndTeamTwoBleedsOutInTenSecondsWhileBobKillsHer)
{
    ASSERT_NE(m_server, nullptr);
    ASSERT_TRUE(m_started);
    halvo::test::MessageCapture capture;
    halvo::test::WireClient& a = addClient();
    halvo::test::WireClient& b = addClient();
    join(a, "Alice");
    const size_t aliceStatuses = statuses(a).size();
    join(b, "Bob");
    // The second player restarts the map; its countdown ends in the round.
    ASSERT_TRUE(untilPlaying());
    EXPECT_TRUE(capture.contains(DTLog, "conn:0 Ghosting is disabled"));
    EXPECT_TRUE(capture.contains(DTLog, "conn:1 Ghosting is disabled"));
    const std::vector<int> sinceBob = statuses(a);
    ASSERT_GT(sinceBob.size(), aliceStatuses);
    EXPECT_EQ(sinceBob[aliceStatuses], GameServer::c_roundStatePreRound) << "the restart's countdown";
    EXPECT_EQ(sinceBob.back(), GameServer::c_roundStatePlaying);

    TWPlayer* alice = playerOf(a);
    TWPlayer* bob = playerOf(b);
    ASSERT_NE(alice, nullptr);
    ASSERT_NE(bob, nullptr);
    world::ControlPoint* point = demoPoint();
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->getControlTeam(), 0) << "neutral at the start";
    EXPECT_EQ(tickets(1), 10);
    EXPECT_EQ(tickets(2), 10);

    a.send(GESetTeam(1, a.id()));
    b.send(GESetTeam(2, b.id()));
    a.send(GESpawnRequest(3, 0));
    b.send(GESpawnRequest(4, 1));
    int spawned = -1;
    int captured = -1;
    for (int i = 0; i < 30 && captured < 0; ++i) {
        frame();
        if (spawned < 0 && alice->isAlive())
            spawned = m_tick;
        if (point->getControlTeam() == 1)
            captured = m_tick;
    }
    EXPECT_EQ(alice->getTeam(), 1);
    EXPECT_EQ(bob->getTeam(), 2);
    ASSERT_GE(captured, 0) << "DemoPoint never taken";
    const int t = captured;
    EXPECT_EQ(spawned, t) << "taken in the frame she spawns";
    EXPECT_EQ(tickets(2), 10) << "no bleed in the capture's own tick";

    io::PlayerInput fire;
    fire.setInputBit(io::PIFire, true);
    fire.setInput(io::PIFire, 1.0f);
    int nine = -1;
    int zero = -1;
    int over = -1;
    int received[2] = {-1, -1};
    for (int i = 0; i < 320; ++i) {
        if (bob->isAlive())
            b.act(fire);
        frame();
        if (nine < 0 && tickets(2) == 9)
            nine = m_tick;
        if (zero < 0 && tickets(2) == 0)
            zero = m_tick;
        if (over < 0 && m_server->getRoundState() == GameServer::c_roundStateOver)
            over = m_tick;
        for (int c = 0; c < 2; ++c)
            if (received[c] < 0 && holds(c == 0 ? a : b, GameServer::c_roundStateOver))
                received[c] = m_tick;
    }
    EXPECT_EQ(nine - t, 30);
    EXPECT_EQ(zero - t, 300);
    EXPECT_EQ(over - t, 300) << "the tick the last ticket goes sends GEGameStatus 2";
    EXPECT_EQ(world::scoreManager->getWinningTeam(), 1);
    EXPECT_EQ(world::scoreManager->getVictoryType(), 3);
    EXPECT_EQ(tickets(1), 9) << "Alice's death";
    EXPECT_EQ(tickets(2), 0);
    EXPECT_FALSE(alice->isAlive());
    EXPECT_EQ(bob->counters().kills, 1);
    // A LAN connection gets 20 packets a second: the next of the frame or the one after.
    for (int c = 0; c < 2; ++c) {
        EXPECT_GE(received[c] - t, 300) << "client " << c;
        EXPECT_LE(received[c] - t, 301) << "client " << c;
    }
    // The last round announces the restart with its mod before the round's end.
    for (halvo::test::WireClient* client : {&a, &b}) {
        const std::vector<int> list = statuses(*client);
        ASSERT_GE(list.size(), 2u);
        EXPECT_EQ(list[list.size() - 2], GameServer::c_roundStateOverRestart) << "conn:" << int(client->id());
        EXPECT_EQ(list.back(), GameServer::c_roundStateOver) << "conn:" << int(client->id());
        const auto events = client->all<GEGameStatus>(GameEventType::GEGameStatus);
        EXPECT_STREQ(events[events.size() - 2]->modName, "Halvo");
        EXPECT_EQ(client->closedWith, 0);
    }
    EXPECT_TRUE(capture.contains(DTDebug, "Next mod: Halvo"));
}

// Players joining without a team, as the clients do after the server's
// restart onto the next map, are placed one on each team; a spawn request
// for the other team's group is refused with a warning and clears the
// choice, and one for the player's own group spawns him.
TEST_F(RoundFlowTest, JoinsWithoutATeamAreBalancedAndTheOtherTeamsGroupIsRefusedAloud)
{
    ASSERT_NE(m_server, nullptr);
    ASSERT_TRUE(m_started);
    halvo::test::MessageCapture capture;
    halvo::test::WireClient& a = addClient();
    halvo::test::WireClient& b = addClient();
    join(a, "Alice");
    join(b, "Bob");
    ASSERT_TRUE(untilPlaying());
    TWPlayer* alice = playerOf(a);
    TWPlayer* bob = playerOf(b);
    ASSERT_NE(alice, nullptr);
    ASSERT_NE(bob, nullptr);
    EXPECT_EQ(alice->getTeam() + bob->getTeam(), 3) << alice->getTeam() << " and " << bob->getTeam();

    // Group 3 is team 1's, group 4 team 2's.
    const int32_t own = alice->getTeam() == 1 ? 3 : 4;
    const int32_t other = 7 - own;
    a.send(GESpawnRequest(uint8_t(other), 1));
    frames(6);
    EXPECT_FALSE(alice->isAlive());
    EXPECT_EQ(alice->getSpawnGroup(), 0);
    EXPECT_TRUE(capture.contains(DTWarning, "player Alice of team " + std::to_string(alice->getTeam()) +
                                                 " cannot spawn in spawn group " + std::to_string(other) +
                                                 " of team " + std::to_string(3 - alice->getTeam()) +
                                                 ": choice cleared"));
    a.send(GESpawnRequest(uint8_t(own), 1));
    for (int i = 0; i < 6 && !alice->isAlive(); ++i)
        frame();
    EXPECT_TRUE(alice->isAlive());
}

// A spawned player's kit changes make a kit and its weapons on the server
// and every client: a thousand asked for within a second make no more than
// the rate allows, and the kit in hand asked for again makes none.
TEST_F(RoundFlowTest, AKitChangeFloodMakesNoMoreKitsThanTheRateAllows)
{
    ASSERT_NE(m_server, nullptr);
    ASSERT_TRUE(m_started);
    halvo::test::WireClient& a = addClient();
    halvo::test::WireClient& b = addClient();
    join(a, "Alice");
    join(b, "Bob");
    ASSERT_TRUE(untilPlaying());
    // Team 2 has both kits (0 and 1) here: its player floods, group 4 is its own.
    const bool aliceOnTwo = playerOf(a) != nullptr && playerOf(a)->getTeam() == 2;
    halvo::test::WireClient& flooder = aliceOnTwo ? a : b;
    halvo::test::WireClient& other = aliceOnTwo ? b : a;
    TWPlayer* player = playerOf(flooder);
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(player->getTeam(), 2);
    flooder.send(GESpawnRequest(4, 0));
    for (int i = 0; i < 30 && !player->isAlive(); ++i)
        frame();
    ASSERT_TRUE(player->isAlive());
    frames(2);

    auto objects = [] { return world::objectManager->getAllObjects().size(); };
    auto created = [&] {
        return std::vector<size_t>{flooder.all<GECreateObject>(GameEventType::GECreateObject).size(),
                                   other.all<GECreateObject>(GameEventType::GECreateObject).size()};
    };
    auto grown = [](const std::vector<size_t>& before, const std::vector<size_t>& after) {
        return std::vector<size_t>{after[0] - before[0], after[1] - before[1]};
    };
    // A change a second, to each kit: one kit on every client each, and the most one kit is on the server.
    size_t objectsBefore = 0;
    std::vector<size_t> createdBefore;
    size_t perKit = 0;
    for (uint8_t kit : {1, 0}) {
        objectsBefore = objects();
        createdBefore = created();
        flooder.send(GEClientOption(kit));
        frames(3);
        ASSERT_EQ(player->getKit(), kit);
        EXPECT_EQ(grown(createdBefore, created()), (std::vector<size_t>{1, 1}));
        perKit = std::max(perKit, objects() - objectsBefore);
        frames(31);
    }
    ASSERT_GT(perKit, 0u);

    // A thousand within a second: the first window's one, and one more where the next window opens.
    objectsBefore = objects();
    createdBefore = created();
    for (int frame = 0; frame < 30; ++frame) {
        for (int i = 0; i < 34; ++i)
            flooder.send(GEClientOption(uint8_t((frame * 34 + i + 1) % 2)));
        this->frame();
    }
    frames(3);
    constexpr size_t c_most = ServerChat::c_kitChangesPerSecond * 2;
    for (size_t each : grown(createdBefore, created()))
        EXPECT_LE(each, c_most);
    EXPECT_LE(objects() - objectsBefore, perKit * c_most);
    EXPECT_GT(objects(), objectsBefore) << "a change within the rate still goes through";

    // The kit in hand asked for again.
    frames(31);
    objectsBefore = objects();
    createdBefore = created();
    flooder.send(GEClientOption(uint8_t(player->getKit())));
    frames(3);
    EXPECT_EQ(objects(), objectsBefore);
    EXPECT_EQ(grown(createdBefore, created()), (std::vector<size_t>{0, 0}));
}

// Starting the transport on a level the server hosts already, as here or
// after "game.disconnect" stopped it, loads nothing again: a second load
// would free the templates the level's objects use and make every object
// anew beside the old ones.
TEST_F(RoundFlowStartTest, StartingTheServerOnItsHostedLevelKeepsTheWorld)
{
    ASSERT_NE(m_server, nullptr);
    world::ControlPoint* point = demoPoint();
    ASSERT_NE(point, nullptr);
    const size_t points = world::objectManager->getControlPoints().size();
    for (int start = 0; start < 2; ++start) {
        m_server->stopServer();
        ASSERT_TRUE(m_server->StartServer("127.0.0.1", c_flowPort, "", 0)) << "start " << start;
        EXPECT_EQ(world::objectManager->getControlPoints().size(), points);
        EXPECT_EQ(demoPoint(), point);
        // The objects' ticks and frame passes read their templates.
        for (int i = 0; i < 3; ++i) {
            m_server->update(1, c_flowTick);
            world::objectManager->update(c_flowTick);
        }
    }
    EXPECT_EQ(point->getControlTeam(), 0);
}
