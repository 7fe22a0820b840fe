// The game server without a transport: its interfaces, start, frame update
// and world tick, with the engine's managers and a counting portal manager.
#include "AI/AIObjectPlugIns.h"
#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Console.h"
#include "Engine/IoNetwork/NetworkManager.h"
#include "Engine/World/IPortalManager.h"
#include "Engine/World/ISpawnPoint.h"
#include "Engine/World/Networkable.h"
#include "Engine/World/IScoreManager.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "Engine/WorldPlayer/Player.h"
#include "Engine/WorldPlayer/PlayerManager.h"
#include "TWGame/PlayerAction.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/PeriodTimer.h"
#include "TWMultiPlayer/ServerAdministration.h"
#include "TWMultiPlayer/ServerChat.h"
#include "TWMultiPlayer/ServerConnections.h"
#include "TWMultiPlayer/ServerDamage.h"
#include "TWMultiPlayer/ServerObjects.h"
#include "TWMultiPlayer/ServerPlayers.h"
#include "TWMultiPlayer/ServerScore.h"
#include "TWMultiPlayer/ServerVotes.h"
#include "Engine/IoNetworkProtocolNew/NetServer.h"
#include "support/SetupFixture.h"
#include "support/TransportScope.h"

using namespace tovi::kov2;
using halvo::test::MessageCapture;
using tovi::tw::ActionBuffer;
using tovi::tw::ActionEntry;
using tovi::tw::GameServer;
using tovi::tw::PeriodTimer;
using tovi::tw::TWPlayer;

namespace {

// Takes the portal manager's place during these tests and ignores registrations and settings. Its
// one effect is to count the calls of updatePassing, which shows whether a world tick simulated
// the world: a paused tick leaves passes at 0, a running one raises it. It is reference counted,
// so the fixture lets it go with release.
class PortalManagerDouble : public RefCounted<world::IPortalManager> {
public:
    void addObject(world::IObject*, const Vec3&) override {}
    void removeObject(world::IObject*) override {}
    void addSector(world::IObject*) override {}
    void removeSector(world::IObject*) override {}
    void addListener(int32_t, world::IPortalListener*) override {}
    void removeListener(int32_t, world::IPortalListener*) override {}
    bool addObjectListener(int32_t, world::IObject*, world::IPortalListener*) override { return false; }
    bool removeObjectListener(int32_t, world::IObject*, world::IPortalListener*) override { return false; }
    bool addSectorListener(int32_t, world::IObject*, world::IPortalListener*) override { return false; }
    bool removeSectorListener(int32_t, world::IObject*, world::IPortalListener*) override { return false; }
    void updatePassing(float) override { ++passes; }
    void drawDebug() override {}
    bool getShowStats() override { return false; }
    void setShowStats(bool) override {}
    int32_t getDebugLevel() override { return 0; }
    void setDebugLevel(int32_t) override {}

    int passes = 0;
};

// Gives each test a fresh GameServer over a player manager and a portal manager of its own, both
// installed in the engine's globals for the length of the test. Players are added straight to the
// manager, and their action buffers can be filled by hand, so ticks can be run without any client.
class GameServerTest : public SetupTest {
protected:
    GameServerTest()
    {
        // The globals are replaced before the server is created, so anything it looks up from its
        // construction on is the test's own manager. The previous pointers are already stored,
        // because member initialisers run before this body.
        world::playerManager = m_players;
        world::portalManager = m_portals;
        // The instance is asked for by interface 120000, so it is first treated as an IGame. The
        // dynamic_cast then finds the whole GameServer behind that interface.
        auto* made = static_cast<world::IGame*>(classManager->createInstance(GameServer::c_classId, 120000, nullptr));
        m_server = dynamic_cast<GameServer*>(made);
        m_server->init();
    }
    ~GameServerTest() override
    {
        // The server goes first, while its managers are still installed. The globals are put back
        // before the test's managers are released, so they do not point at released objects.
        m_server->release();
        world::portalManager = m_previousPortals;
        world::playerManager = m_previousPlayers;
        m_players->release();
        m_portals->release();
    }
    // The class is a parameter so that a test can also add a plain world::Player, which has no
    // action buffer. The name follows from the id: 5 gives "P5".
    template <class PlayerClass = TWPlayer>
    PlayerClass* addPlayer(int32_t id, world::PlayerFlags flags = {0, 0})
    {
        auto* player = new PlayerClass;
        player->setName("P" + std::to_string(id));
        player->setId(id);
        player->setFlags(flags);
        m_players->addPlayer(player);
        return player;
    }
    static ActionBuffer& actions(TWPlayer* player) { return *player->getActionBuffer(); }
    // Sequence numbers are set explicitly and run upwards from firstSequence: a count of 3 from 7
    // buffers 7, 8 and 9. Tests can then tell from a number which action was taken or dropped.
    static void bufferActions(TWPlayer* player, int count, int32_t firstSequence)
    {
        for (int i = 0; i < count; ++i)
            actions(player).pushWithSequence(ActionEntry{{}, firstSequence + i});
    }

    halvo::test::TransportScope m_transport;
    world::IPlayerManager* m_previousPlayers = world::playerManager;
    world::IPortalManager* m_previousPortals = world::portalManager;
    world::PlayerManager* m_players = new world::PlayerManager;
    PortalManagerDouble* m_portals = new PortalManagerDouble;
    GameServer* m_server = nullptr;
};

} // namespace

TEST_F(GameServerTest, AnswersTheGameAndServerInterfacesAndInstallsItself)
{
    IBase* game = m_server->queryInterface(120000);
    ASSERT_NE(game, nullptr);
    // Addresses are compared, not just tested for null: 1 and 120000 must give one pointer, 120001
    // and 120003 another, and 120002 none.
    EXPECT_EQ(m_server->queryInterface(1), game);
    EXPECT_EQ(world::getCurrentGame(), game);
    IBase* server = m_server->queryInterface(120001);
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(m_server->queryInterface(120003), server);
    EXPECT_EQ(world::getGameServer(), server);
    EXPECT_EQ(m_server->queryInterface(120002), nullptr);
    EXPECT_EQ(static_cast<world::IGameServer*>(server)->getGameState(), 3);
}

TEST_F(GameServerTest, TheAdministrationPartAnswersItsInterfaceOnTheServersCount)
{
    IBase* game = m_server->queryInterface(1);
    auto* admin = queryInterfaceAs<world::IGameServerAdministration>(game);
    ASSERT_EQ(admin, static_cast<world::IGameServerAdministration*>(&m_server->administration()));
    EXPECT_EQ(admin->queryInterface(1), game) << "one identity for every interface";
    EXPECT_EQ(admin->queryInterface(120001), m_server->queryInterface(120001));
    EXPECT_EQ(admin->queryInterface(world::IGameServerAdministration::c_iid), admin);
    // The count is read from the server but changed through the part. A reference to the part is
    // therefore a reference to the server, and holding the part keeps the server alive.
    const int count = m_server->getRefCount();
    EXPECT_EQ(admin->addRef(), count + 1);
    EXPECT_EQ(admin->release(), count);
    // Set through the interface and read back from the votes part, which shows that the two share
    // one value.
    admin->setVotingTime(90.0f);
    EXPECT_EQ(m_server->votes().getVotingTime(), 90.0f);
    EXPECT_FALSE(admin->hasBanList()) << "no transport before the start";
}

TEST_F(GameServerTest, ThePartsAnswerTheWorldsInterfacesOnTheServersCount)
{
    // Each row pairs an interface id with the address of that interface within its part. The
    // damage and objects parts appear twice because each answers two interfaces, and the cast
    // picks the matching one.
    IBase* game = m_server->queryInterface(1);
    const struct {
        uint32_t iid;
        IBase* part;
    } cases[] = {
        {world::IContactDamage::c_iid, static_cast<world::IContactDamage*>(&m_server->damage())},
        {world::IServerDamage::c_iid, static_cast<world::IServerDamage*>(&m_server->damage())},
        {world::IObjectRemoval::c_iid, static_cast<world::IObjectRemoval*>(&m_server->objects())},
        {world::IServerObjects::c_iid, static_cast<world::IServerObjects*>(&m_server->objects())},
        {world::IServerPlayers::c_iid, static_cast<world::IServerPlayers*>(&m_server->players())},
        {world::IServerScore::c_iid, static_cast<world::IServerScore*>(&m_server->score())},
        {world::IChatMessages::c_iid, static_cast<world::IChatMessages*>(&m_server->chat())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iid);
        IBase* answer = game->queryInterface(c.iid);
        ASSERT_EQ(answer, c.part);
        // An interface queried for itself must give the same pointer, while id 1 and id 120001
        // must lead back to the server. Callers can so get from any part to any other.
        EXPECT_EQ(answer->queryInterface(c.iid), answer);
        EXPECT_EQ(answer->queryInterface(1), game) << "one identity for every interface";
        EXPECT_EQ(answer->queryInterface(120001), m_server->queryInterface(120001));
        const int count = m_server->getRefCount();
        EXPECT_EQ(answer->addRef(), count + 1);
        EXPECT_EQ(answer->release(), count);
    }
    EXPECT_EQ(world::getContactDamage(), static_cast<world::IContactDamage*>(&m_server->damage()))
        << "looked up when the server installed itself";
}

TEST_F(GameServerTest, InitStartsThePreRoundWithTheClockAtZero)
{
    m_server->clock().setTicks(45);
    // The clock counts thirty ticks to the second, so 45 ticks read as 1.5 seconds.
    EXPECT_DOUBLE_EQ(m_server->clock().seconds(), 1.5);
    // The fixture has already called init once. The clock, the AI flag and the round state are
    // moved off their starting values here, so that the second call has something to reset.
    m_server->setIsAiLevel(true);
    m_server->setRoundState(1);
    EXPECT_TRUE(m_server->init());
    EXPECT_EQ(m_server->getRoundState(), 3);
    EXPECT_EQ(m_server->clock().ticks(), 0u);
    EXPECT_FALSE(m_server->isAiLevel());
    EXPECT_FALSE(m_server->round().minimumReached);
}

TEST_F(GameServerTest, PeriodTimerFiresOnlyAfterMoreThanItsPeriod)
{
    struct Case {
        // The comparison is strict: a sum of exactly 0.2 does not fire, 0.21 does. In the last
        // case 0.3 fires and leaves nothing over; a kept remainder of 0.1 would make 0.25 with the
        // next step and fire again.
        std::vector<float> steps;
        std::vector<bool> fired;
    } cases[] = {
        {{0.2f}, {false}},
        {{0.21f}, {true}},
        {{0.1f, 0.1f, 0.01f}, {false, false, true}},
        {{0.3f, 0.15f}, {true, false}}, // the remainder is dropped
    };
    for (const Case& c : cases) {
        // A new timer per case, so no time carries over from the case before.
        PeriodTimer timer(0.2f);
        for (size_t i = 0; i < c.steps.size(); ++i)
            EXPECT_EQ(timer.advance(c.steps[i]), c.fired[i]) << "step " << i;
    }
    // The server's vote display follows the same rule: 0.2 seconds do not trigger it, and the
    // further 0.01 takes the sum past the period. No ticks are pending, so this depends on frame
    // time alone.
    m_server->update(0, 0.2f);
    EXPECT_EQ(m_server->votes().getVoteDisplayCount(), 0u);
    m_server->update(0, 0.01f);
    EXPECT_EQ(m_server->votes().getVoteDisplayCount(), 1u);
}

TEST_F(GameServerTest, UpdateRunsOneWorldTickPerPendingTickUpToNine)
{
    // Pairs of pending ticks and ticks expected to run. Up to nine are all run; 10 and 40 collapse
    // to a single tick, so a long stall is not caught up; a negative count runs none.
    const std::pair<int32_t, int32_t> cases[] = {{0, 0}, {1, 1}, {9, 9}, {10, 1}, {40, 1}, {-3, 0}};
    for (auto [ticks, expected] : cases) {
        // The frame number keeps growing across the cases, so only the difference is compared.
        const int32_t before = m_server->getServerFrame();
        m_server->update(ticks, 1.0f / 30.0f);
        EXPECT_EQ(m_server->getServerFrame() - before, expected) << ticks << " pending ticks";
    }
}

TEST_F(GameServerTest, EveryWorldTickMovesTheGameTimeWithTheFrame)
{
    // Objects time themselves by the game time (spawners, depots, the use
    // key's once a second): it must run on a server, paused ticks included.
    m_server->clock().setTicks(0);
    for (int32_t i = 0; i < 29; ++i)
        m_server->worldTick(1.0f / 30.0f);
    // State 4 is the paused state. The thirtieth tick runs in it, and the clock must still reach
    // 30 ticks, which is 1.0 second of game time.
    m_server->setRoundState(4);
    m_server->worldTick(1.0f / 30.0f);
    EXPECT_EQ(m_server->clock().ticks(), 30u);
    EXPECT_DOUBLE_EQ(m_server->getGameTime(), 1.0);
    EXPECT_EQ(m_server->getServerFrame(), 30);
}

TEST_F(GameServerTest, PausedTickConsumesInputAndOnlyAdvancesTheFrame)
{
    TWPlayer* player = addPlayer(3);
    // Actions 7, 8 and 9 are waiting. The paused tick takes 7 and leaves two, so input does not
    // pile up during a pause, while the portal count of 0 shows that the world was not simulated.
    bufferActions(player, 3, 7);
    m_server->setRoundState(4);
    m_server->worldTick(1.0f / 30.0f);
    EXPECT_EQ(actions(player).size(), 2u);
    EXPECT_EQ(m_server->getCurrentActionNumber(), 7);
    EXPECT_EQ(m_server->getServerFrame(), 1);
    EXPECT_EQ(m_portals->passes, 0);
    EXPECT_TRUE(player->game().ticked);

    // The same player now goes through a running tick. The portal pass happens this time, and
    // ticked is false again by the end because the collision step, which the pause leaves out, has
    // run.
    m_server->setRoundState(1);
    m_server->worldTick(1.0f / 30.0f);
    EXPECT_EQ(m_portals->passes, 1);
    EXPECT_EQ(m_server->getServerFrame(), 2);
    EXPECT_FALSE(player->game().ticked) << "the collision step clears the flag";
}

TEST_F(GameServerTest, AnEmptyBufferGivesANeutralInputNumberedAfterTheLastAction)
{
    TWPlayer* player = addPlayer(4);
    // One action, number 20, for two ticks. The second tick finds the buffer empty and uses number
    // 21 for its neutral input, but the buffer's last taken sequence stays at 20 because nothing
    // was taken from it.
    bufferActions(player, 1, 20);
    m_server->setRoundState(1);
    m_server->worldTick(1.0f / 30.0f);
    EXPECT_EQ(m_server->getCurrentActionNumber(), 20);
    m_server->worldTick(1.0f / 30.0f);
    EXPECT_EQ(m_server->getCurrentActionNumber(), 21);
    EXPECT_EQ(actions(player).getLastTakenSequence(), 20);
}

TEST_F(GameServerTest, LocalInputBecomesActionsStampedWithTheServerFrame)
{
    TWPlayer* human = addPlayer(5);
    TWPlayer* bot = addPlayer(6, world::c_playerIsAi);
    m_server->openInputQueue(5);
    m_server->openInputQueue(6);
    m_server->openInputQueue(77); // no such player: dropped
    // Five ticks bring the server frame to 5, so a stamp made later can be told from the starting
    // value 0.
    m_server->update(5, 1.0f / 30.0f);
    io::PlayerInput input;
    input.setInput(io::PIFire, true);
    for (int id : {5, 6})
        m_server->addPlayerInput(id, input);
    // Paused ticks still take actions, so the stamps can be checked without simulating the
    // players.
    m_server->setRoundState(4);
    m_server->update(2, 1.0f / 30.0f);
    // Two actions for two ticks (the second neutral), both stamped 5 and taken by the ticks.
    EXPECT_EQ(actions(human).getLastTakenSequence(), 5);
    EXPECT_TRUE(actions(human).empty());
    EXPECT_EQ(actions(bot).getLastTakenSequence(), 0) << "a bot's samples make no actions";
    EXPECT_TRUE(m_server->getInputQueue(5)->empty());
    EXPECT_EQ(m_server->getInputQueue(77), nullptr);
}

TEST_F(GameServerTest, ALocalPlayerIsAGamePlayerFedThroughItsOwnBuffer)
{
    std::string result;
    // The template manager outlives a single test, so the camera template is created only if it is
    // not there yet.
    if (world::objectTemplateManager->getTemplateByName("MultiPlayerFreeCamera") == nullptr)
        io::mainConsole->execute("ObjectTemplate.create FreeCamera MultiPlayerFreeCamera\n", result, EFNone);
    m_server->setMaxNrOfPlayers(4);
    const int32_t id = m_server->players().addLocalPlayer("Ann", 1);
    // The first local player gets id 255. The later calls use the returned id to feed and remove
    // him.
    ASSERT_EQ(id, 255);
    TWPlayer* player = TWPlayer::from(m_players->getPlayerById(id));
    ASSERT_NE(player, nullptr);
    // Moves the server frame to 3, the stamp expected on the action that the next update makes.
    m_server->update(3, 1.0f / 30.0f);
    m_server->addPlayerInput(id, io::PlayerInput{});
    m_server->setRoundState(4);
    m_server->update(1, 1.0f / 30.0f);
    EXPECT_EQ(actions(player).getLastTakenSequence(), 3);
    EXPECT_TRUE(player->game().ticked);
    // The free camera leaves the world with the test: its template may not outlive it.
    world::IObject* camera = player->getFreeCamera();
    m_server->players().removeLocalPlayer(id);
    if (camera != nullptr)
        camera->destroy();
    EXPECT_EQ(m_players->getPlayerById(id), nullptr);
    // Removing the player also closes the input queue that addLocalPlayer opened for him.
    EXPECT_EQ(m_server->getInputQueue(id), nullptr);
}

// Only the game's players carry an action buffer and a ticked flag; others
// are neither fed, simulated nor trimmed.
TEST_F(GameServerTest, PlayersOfAnotherClassAreLeftAlone)
{
    TWPlayer* player = addPlayer(20, world::c_playerIsNetwork);
    addPlayer<world::Player>(21, world::c_playerIsNetwork);
    m_server->openInputQueue(21);
    m_server->addPlayerInput(21, io::PlayerInput{});
    // Actions 30 to 35 are buffered. The tick takes 30 and leaves five, and trimming then drops 31
    // to leave four. Trimming first would have discarded 30 and 31, and the tick would have
    // reported 32.
    bufferActions(player, 6, 30);
    m_server->setRoundState(1);
    m_server->update(1, 1.0f / 30.0f);
    EXPECT_EQ(m_server->getCurrentActionNumber(), 30) << "the other player's tick numbered no action";
    EXPECT_EQ(actions(player).size(), 4u);
    EXPECT_FALSE(player->game().ticked);
    // The plain player's queue is emptied although its samples become no actions, so input for
    // such a player does not accumulate.
    EXPECT_TRUE(m_server->getInputQueue(21)->empty());
}

TEST_F(GameServerTest, RemotePlayersKeepFourBufferedActions)
{
    TWPlayer* remote = addPlayer(8, world::c_playerIsNetwork);
    TWPlayer* local = addPlayer(9);
    // Both buffers hold 100 to 106. The remote one loses its oldest three and starts at 103, which
    // limits how far a client's input can lag behind; the local one is left whole. No tick is
    // pending, so trimming belongs to the frame, not to the world tick.
    bufferActions(remote, 7, 100);
    bufferActions(local, 7, 100);
    m_server->update(0, 1.0f / 30.0f);
    EXPECT_EQ(actions(remote).size(), 4u);
    EXPECT_EQ(actions(remote).front().sequence, 103);
    EXPECT_EQ(actions(local).size(), 7u);
}

TEST_F(GameServerTest, APlayerToRemoveWaitsUntilItIsDead)
{
    TWPlayer* player = addPlayer(12);
    player->setName("Zed");
    player->setAlive(true);
    m_server->addToRemovalList(player);
    MessageCapture capture;
    // The warning comes once per frame for as long as the player lives, so two frames give two. He
    // stays on the list in between.
    m_server->update(0, 1.0f / 30.0f);
    m_server->update(0, 1.0f / 30.0f);
    EXPECT_EQ(capture.texts(DTWarning).size(), 2u);
    EXPECT_TRUE(capture.contains(DTWarning, "Player Zed is alive and is to be removed."));
    player->setAlive(false);
    // Cleared so that only messages from after his death are counted.
    capture.clear();
    m_server->update(0, 1.0f / 30.0f);
    m_server->update(0, 1.0f / 30.0f);
    EXPECT_TRUE(capture.texts(DTWarning).empty());
}

TEST_F(GameServerTest, APlayerGoneBeforeHisRemovalIsForgotten)
{
    TWPlayer* player = addPlayer(12);
    player->setAlive(true);
    m_server->addToRemovalList(player);
    // Added twice on purpose: a duplicate must not take a second reference, which the release
    // below checks.
    m_server->addToRemovalList(player);
    // The manager lets him go first; a new player takes his id.
    m_players->removePlayer(player);
    // This gives up the reference from the player's creation. The manager has already dropped its
    // own, so the 1 that remains is the list's, and the pointer stays valid for the next update.
    EXPECT_EQ(player->release(), 1) << "the list keeps one reference";
    // The successor has the same id and is alive. A removal that went by id alone would warn about
    // him or remove him, so the entry has to be matched to the player object itself.
    TWPlayer* successor = addPlayer(12);
    successor->setAlive(true);
    MessageCapture capture;
    m_server->update(0, 1.0f / 30.0f);
    EXPECT_TRUE(capture.texts(DTWarning).empty());
    EXPECT_EQ(m_players->getPlayerById(12), successor);
}

TEST_F(GameServerTest, StartServerHostsTheLevelOnceAndRefusesASecondStart)
{
    MessageCapture capture;
    // The map name has to be set before the start, since without one the server starts but hosts
    // no level.
    m_server->setMapName("Levels/Demo/");
    EXPECT_TRUE(m_server->StartServer("", 16000, "sekret", 0));
    EXPECT_TRUE(m_server->isStarted());
    EXPECT_EQ(m_server->getPort(), 16000);
    EXPECT_TRUE(capture.contains(DTWarning, "Server is up and running"));
    EXPECT_TRUE(capture.texts(DTInfo).empty());
    const std::pair<IBase*, const char*> managers[] = {{world::spawnPointManager, "spawnPointManager"},
                                                       {world::scoreManager, "ScoreManager"}};
    for (const auto& [manager, name] : managers) {
        // A manager the setup did not create, or a missing network manager, leaves nothing to
        // register, so that entry is skipped.
        if (manager == nullptr || io::networkManager == nullptr)
            continue;
        EXPECT_TRUE(capture.contains(DTDebug, std::string("Adding networkable for ") + name));
        auto* networkable = static_cast<world::Networkable*>(manager->queryInterface(world::Networkable::c_iid));
        ASSERT_NE(networkable, nullptr) << name;
        // A network id other than 0 means that the manager has been registered.
        EXPECT_NE(networkable->getNetworkId(), 0) << name;
        EXPECT_FLOAT_EQ(networkable->getBasePriority(), -1.0f) << name;
    }
    // The password is passed to StartServer and must not turn up in a message of any level.
    for (const auto& message : capture.messages())
        EXPECT_EQ(message.text.find("sekret"), std::string::npos) << message.text;

    capture.clear();
    // The refused start must change nothing: the port stays 16000 although 16001 was asked for,
    // and the one warning is the refusal.
    EXPECT_FALSE(m_server->StartServer("", 16001, "", 0));
    EXPECT_EQ(capture.texts(DTWarning), std::vector<std::string>{"Server is already up and running."});
    EXPECT_EQ(m_server->getPort(), 16000);
}

// The transport as StartServer configures and binds it, and the frame that
// takes in its reports until clients join the game.
TEST_F(GameServerTest, TheServerBindsItsTransportAndClosesConnectionsThatEnd)
{
    halvo::test::FakeClock clock; // installed before the transport's clock starts
    using halvo::test::TestPeer;
    MessageCapture capture;
    // These settings are made before the start and read back from the transport below. The limit
    // of two players becomes its connection limit.
    m_server->setMaxNrOfPlayers(2);
    m_server->setReconnectPassword("rc");
    m_server->setReconnectSlots(1);
    ASSERT_TRUE(m_server->StartServer("127.0.0.1", 16000, "Pa55word", 0));
    io::NetServer* transport = m_server->getNetServer();
    ASSERT_NE(transport, nullptr);
    EXPECT_EQ(transport->getGameVersion(), 1600u);
    EXPECT_EQ(transport->getPassword(), "Pa55word");
    EXPECT_EQ(transport->getMaxConnections(), 2u);
    EXPECT_EQ(transport->getReconnectSlots(), 1);
    EXPECT_FALSE(transport->usesThreads());

    // The hexadecimal value is the loopback address that StartServer was given as text. The two
    // peers use neighbouring loopback addresses, so the server sees them as different clients.
    const io::SocketAddress serverAddress{0x7f000001, 16000};
    TestPeer a(0x7f000002, 5000), b(0x7f000003, 5000);
    // Both send the right password, but only the first has the server's game version, 1600. One
    // update then answers both requests.
    a.send(serverAddress, io::makeConnectRequest(1600, "Pa55word", ""));
    b.send(serverAddress, io::makeConnectRequest(1601, "Pa55word", ""));
    m_server->update(0, 1.0f / 30.0f);
    auto accept = a.receive();
    ASSERT_TRUE(accept);
    // The two answers differ in length, and byte 8 carries the result: 0 in the accept,
    // PRNewVersion in the refusal.
    ASSERT_EQ(accept->size(), 13u);
    EXPECT_EQ((*accept)[8], 0);
    auto denied = b.receive();
    ASSERT_TRUE(denied);
    ASSERT_EQ(denied->size(), 16u);
    EXPECT_EQ((*denied)[8], io::PRNewVersion);

    // The client leaves: the next frame closes its connection.
    const uint32_t proof = io::readProof(accept->data());
    a.send(serverAddress, io::makeConnectAcceptAck(0, proof));
    m_server->update(0, 1.0f / 30.0f);
    a.send(serverAddress, io::makeDisconnect(0, io::PRDisconnect, "", proof));
    m_server->update(0, 1.0f / 30.0f);
    EXPECT_TRUE(capture.contains(DTDebug, "conn:0 Disconnect!"));
    // The frame before reported the disconnect. The connection count is checked only after one
    // more frame, and the same holds for the time-out below.
    m_server->update(0, 1.0f / 30.0f);
    EXPECT_EQ(transport->getConnectionCount(), 0u);

    // One that falls silent is closed after the time-out.
    b.send(serverAddress, io::makeConnectRequest(1600, "Pa55word", ""));
    m_server->update(0, 1.0f / 30.0f);
    auto secondAccept = b.receive();
    ASSERT_TRUE(secondAccept);
    b.send(serverAddress, io::makeConnectAcceptAck(0, io::readProof(secondAccept->data())));
    m_server->update(0, 1.0f / 30.0f);
    // One millisecond past thirty seconds, with nothing sent in between, so silence alone ends the
    // connection.
    clock.advance(30001);
    m_server->update(0, 1.0f / 30.0f);
    EXPECT_TRUE(capture.contains(DTDebug, "conn:0 Timed out!"));
    m_server->update(0, 1.0f / 30.0f);
    EXPECT_EQ(transport->getConnectionCount(), 0u);

    // Changed while the server is running: the setting must reach the live transport and not wait
    // for the next start.
    m_server->connections().setReservedSlots("vip", 1);
    EXPECT_EQ(transport->getReservedSlots(), 1);
    m_server->stopServer();
    EXPECT_FALSE(m_server->isStarted());
    EXPECT_TRUE(capture.contains(DTDebug, "Netserver shutdown"));
    for (const auto& message : capture.messages())
        EXPECT_EQ(message.text.find("pw\""), std::string::npos) << message.text;
}

TEST_F(GameServerTest, AStartThatCannotBindOrTakeThePasswordFails)
{
    MessageCapture capture;
    // This peer takes the port first, so the server's bind has to fail.
    halvo::test::TestPeer squatter(0x7f000001, 16000);
    EXPECT_FALSE(m_server->StartServer("127.0.0.1", 16000, "", 0));
    EXPECT_FALSE(m_server->isStarted());
    EXPECT_TRUE(capture.contains(DTWarning, "Failed to bind socket"));
    // A password the transport cannot keep would leave the server open: no start.
    EXPECT_FALSE(m_server->StartServer("127.0.0.1", 16001, std::string(33, 'p'), 0));
    EXPECT_TRUE(capture.contains(DTError, "The server password is longer than 32 characters"));
    EXPECT_TRUE(m_server->StartServer("127.0.0.1", 16001, std::string(32, 'p'), 0));
}

TEST_F(GameServerTest, WithoutAMapTheServerStartsWithoutHosting)
{
    MessageCapture capture;
    // No map name has been set, so host refuses. StartServer still succeeds but skips the
    // registration of the managers as networkables.
    EXPECT_FALSE(m_server->host());
    EXPECT_TRUE(m_server->StartServer("", 14567, "", 0));
    EXPECT_FALSE(capture.contains(DTDebug, "Adding networkable for spawnPointManager"));
}

TEST_F(GameServerTest, SettersWithRules)
{
    // The restart time is held between 1 and 30 seconds: 45 becomes 30 and 0 becomes 1. The
    // running countdown takes the limited value as well.
    m_server->round().setTimeBeforeRestartMap(45.0f);
    EXPECT_FLOAT_EQ(m_server->round().timeBeforeRestartMap, 30.0f);
    EXPECT_FLOAT_EQ(m_server->round().restartCountdown, 30.0f);
    m_server->round().setTimeBeforeRestartMap(0.0f);
    EXPECT_FLOAT_EQ(m_server->round().timeBeforeRestartMap, 1.0f);
    // Setting the number of rounds also sets the rounds left, so a change takes effect on the
    // match in progress.
    m_server->round().setNrOfRounds(3);
    EXPECT_EQ(m_server->round().roundsLeft, 3);
    m_server->round().setNrOfTKToKick(-2.0f);
    EXPECT_FLOAT_EQ(m_server->round().nrOfTKToKick, 0.0f);
    // The character '1' has the value 49, so it is no more a valid team than 7 is. Both give team
    // 0, while the number 2 is kept.
    for (uint8_t team : {uint8_t('1'), uint8_t(7)}) {
        m_server->round().setAssultTeam(team);
        EXPECT_EQ(m_server->round().assultTeam, 0);
    }
    m_server->round().setAssultTeam(2);
    EXPECT_EQ(m_server->round().assultTeam, 2);
    // The call returns the limit actually in force, here 64, not the 100 asked for.
    EXPECT_EQ(m_server->setMaxNrOfPlayers(100), 64);
}

TEST_F(GameServerTest, ANewServerHasTheServersCreationValues)
{
    // Material 7 damages; ground without a material map is material 0
    // everywhere, so any other default refuses every spawn point there.
    EXPECT_EQ(m_server->getMaterialToGiveDamage(), 7);
    const tovi::tw::RoundSettings& r = m_server->round();
    // The integer settings are converted to float so that one table can hold them all, and the
    // name tells which row failed.
    struct Case {
        const char* name;
        float value;
        float expected;
    } cases[] = {
        {"nrOfTKToKick", r.nrOfTKToKick, 5.0f},
        {"spawnDelayPenaltyForTK", r.spawnDelayPenaltyForTK, 1.0f},
        {"spawnDelay", r.spawnDelay, 3.0f},
        {"damageForBeingOutSideWorld", r.damageForBeingOutSideWorld, 5.0f},
        {"timeToNextWave", r.timeToNextWave, 20.0f},
        {"spawnWaveTime", r.spawnWaveTime, 5.0f},
        {"timeBeforeRestartMap", r.timeBeforeRestartMap, 10.0f},
        {"ticketRatio", r.ticketRatio, 1.0f},
        {"minorVictory", r.minorVictory, 0.4f},
        {"majorVictory", r.majorVictory, 0.8f},
        {"minNrOfPlayers", float(r.minNrOfPlayers), 2.0f},
        {"maxAllowedConnectionType", float(m_server->getMaxAllowedConnectionType()), 5.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.value, c.expected) << c.name;
    EXPECT_TRUE(r.autoSpawnBots && r.spawnWaves && r.spawnPlayers);
    EXPECT_FALSE(r.tkPunishMode || r.autoBalanceTeam || r.godMode);
}

namespace {

TEST_F(GameServerTest, SpawnEffectObjectsAreMadeAtTheirPlace)
{
    world::IObjectTemplate* wreck = world::objectTemplateManager->createTemplateByClassName("SimpleObject", "Wreck");
    ASSERT_NE(wreck, nullptr);
    // The interface is queried from the installed game server, the way other engine code would
    // reach it, not taken from the fixture's member.
    auto* server = queryInterfaceAs<world::IServerObjects>(world::getGameServer());
    ASSERT_NE(server, nullptr);
    world::IObject* object = server->createObjectOnAllClients(wreck, Vec3(10.0f, 20.0f, 30.0f), Vec3());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->getAbsolutePosition(), Vec3(10.0f, 20.0f, 30.0f));
    EXPECT_EQ(object->getTemplate(), wreck);
}

// The server's networked objects, under a network manager of the test's own.
class ServerObjectsTest : public GameServerTest {
protected:
    // The base class has already created and initialised the server at this point, so only what a
    // test does afterwards uses this network manager.
    ServerObjectsTest() { io::networkManager = &manager; }
    // This body runs before the members and the base are destroyed. The global is therefore back
    // on the previous manager before this one dies and before the server is released.
    ~ServerObjectsTest() override { io::networkManager = m_previous; }

    // Runs console script lines to set up templates. The result is not examined, so a line that
    // fails shows up only in the null checks on the templates later.
    static void run(const char* lines)
    {
        std::string result;
        io::mainConsole->execute(lines, result, EFNone);
    }

    io::NetworkManager* m_previous = io::networkManager;
    io::NetworkManager manager;
};

TEST_F(ServerObjectsTest, AKitMadeOnAllClientsRegistersItsWeaponsNetworkables)
{
    // The order of the lines matters. The info has to exist before a template names it, each
    // create makes its template the one the following lines apply to, and the rifle must be there
    // before the kit adds it.
    run("NetworkableInfo.createNewInfo ServerKitInfo\n"
        "ObjectTemplate.create HandFireArms ServerKitRifle\n"
        "ObjectTemplate.networkableInfo ServerKitInfo\n"
        "ObjectTemplate.create Kit ServerKit\n"
        "ObjectTemplate.addTemplate ServerKitRifle\n"
        "ObjectTemplate.networkableInfo ServerKitInfo\n");
    world::IObjectTemplate* kitTemplate = world::objectTemplateManager->getTemplateByName("ServerKit");
    ASSERT_NE(kitTemplate, nullptr);
    auto* server = queryInterfaceAs<world::IServerObjects>(world::getGameServer());
    ASSERT_NE(server, nullptr);
    world::IObject* kit = server->createObjectOnAllClients(kitTemplate, Vec3(), Vec3());
    ASSERT_NE(kit, nullptr);
    // The rifle comes into being as the kit's child. Its network id is checked, not the kit's,
    // because registration has to reach down to the children.
    world::IObject* rifle = kit->getFirstChild();
    ASSERT_NE(rifle, nullptr);
    world::Networkable* networkable = world::networkableOf(rifle);
    ASSERT_NE(networkable, nullptr);
    EXPECT_NE(networkable->getNetworkId(), 0);
    EXPECT_EQ(manager.getObject(networkable->getNetworkId()), rifle);
}

// A pooled projectile made on the server alone: announced, it takes a
// network id; withdrawn, it gives the id up and stays in the world, and a
// later announcement takes a new id.
TEST_F(ServerObjectsTest, AnAnnouncedObjectHoldsANetworkIdUntilWithdrawn)
{
    run("NetworkableInfo.createNewInfo ServerMarkInfo\n"
        "ObjectTemplate.create Projectile ServerMark\n"
        "ObjectTemplate.networkableInfo ServerMarkInfo\n");
    world::IObjectTemplate* markTemplate = world::objectTemplateManager->getTemplateByName("ServerMark");
    world::IObjectTemplate* plain = world::objectTemplateManager->createTemplateByClassName("SimpleObject", "Plain");
    ASSERT_NE(markTemplate, nullptr);
    ASSERT_NE(plain, nullptr);
    auto* server = queryInterfaceAs<world::IServerObjects>(world::getGameServer());
    ASSERT_NE(server, nullptr);
    // Made through the world's own function and not through the server, so the object starts
    // without a network id.
    world::IObject* mark = world::createObjectAt(markTemplate, Vec3(1.0f, 2.0f, 3.0f), Vec3());
    world::IObject* other = world::createObjectAt(plain, Vec3(), Vec3());
    ASSERT_NE(mark, nullptr);
    ASSERT_NE(other, nullptr);
    world::Networkable* networkable = world::networkableOf(mark);
    ASSERT_NE(networkable, nullptr);
    ASSERT_EQ(networkable->getNetworkId(), 0);
    EXPECT_FALSE(server->announceObject(other)) << "no network component";
    EXPECT_FALSE(server->announceObject(nullptr));

    ASSERT_TRUE(server->announceObject(mark));
    // Kept for comparison: a repeated announcement must leave this id alone, and one after a
    // withdrawal must replace it.
    const uint16_t first = uint16_t(networkable->getNetworkId());
    ASSERT_NE(first, 0);
    EXPECT_EQ(manager.getObject(first), mark);
    EXPECT_TRUE(manager.getGlobalDescriptors().count(first) != 0) << "in every client's scope";
    EXPECT_TRUE(server->announceObject(mark));
    EXPECT_EQ(networkable->getNetworkId(), first) << "announced once";

    server->withdrawObject(mark);
    EXPECT_EQ(networkable->getNetworkId(), 0);
    EXPECT_EQ(manager.getObject(first), nullptr);
    EXPECT_FALSE(mark->isRemoved());
    // Withdrawing an object a second time, or one that has no network component, must do nothing.
    server->withdrawObject(mark);
    server->withdrawObject(other);
    ASSERT_TRUE(server->announceObject(mark));
    EXPECT_NE(networkable->getNetworkId(), 0);
    EXPECT_NE(networkable->getNetworkId(), first);
    // Withdrawn before it is destroyed, so the network manager does not keep an entry for an
    // object that is gone.
    server->withdrawObject(mark);
    mark->destroy();
    other->destroy();
}

} // namespace

TEST_F(GameServerTest, TheAIsGameQueriesStayUntilTheLastServerGoes)
{
    tovi::tw::IAIGameQueries* queries = tovi::tw::AI::gameQueries();
    ASSERT_NE(queries, nullptr);
    auto* second = dynamic_cast<GameServer*>(
        static_cast<world::IGame*>(classManager->createInstance(GameServer::c_classId, 120000, nullptr)));
    ASSERT_NE(second, nullptr);
    // The fixture's server goes while the second is alive, and the queries must stay. From here
    // until it is assigned again, m_server must not be used.
    m_server->release();
    EXPECT_EQ(tovi::tw::AI::gameQueries(), queries);
    second->release();
    EXPECT_EQ(tovi::tw::AI::gameQueries(), nullptr);
    // A server has to be put back into m_server, because the fixture's destructor releases it.
    // Creating one also installs the queries again, at the same address as before.
    m_server = dynamic_cast<GameServer*>(
        static_cast<world::IGame*>(classManager->createInstance(GameServer::c_classId, 120000, nullptr)));
    ASSERT_NE(m_server, nullptr);
    EXPECT_EQ(tovi::tw::AI::gameQueries(), queries);
}
