// What a joined player's client is sent on the hosted demo level, over the
// in-memory network and a fake clock: its own soldier's state through the
// corrections, and the ghosts of what the player sees from where he looks
// (on foot through his soldier's camera, in a car through the car's, dead
// through his free camera), up to the ghost id limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "HostedRoundTest.h"
#include "WireClient.h"
#include "support/TestSupport.h"
#include "support/TransportScope.h"

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Io/Console.h"
#include "Engine/Io/Input.h"
#include "Engine/Io/System.h"
#include "Engine/IoNetwork/NetworkManager.h"
#include "Engine/World/IArmor.h"
#include "Engine/World/ICamera.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/Networkable.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/GameClient.h"
#include "TWMultiPlayer/GameEvents.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/GhostManager.h"
#include "TWMultiPlayer/ServerAdministration.h"
#include "TWMultiPlayer/ServerConnections.h"
#include "TWMultiPlayer/ServerDamage.h"
#include "TWMultiPlayer/ServerGhosts.h"
#include "TWMultiPlayer/ServerRounds.h"

using namespace tovi::kov2;
using namespace tovi::tw;

namespace {

constexpr int32_t c_ghostsPort = 16400;
constexpr float c_ghostsTick = 1.0f / 30.0f;

world::IArmor* armorOf(world::IObject* object)
{
    return object != nullptr ? static_cast<world::IArmor*>(world::findArmor(object)) : nullptr;
}

class PlayerGhostsTest : private halvo::test::ServedLevelGlobals, public halvo::test::HostedRoundTest {
protected:
    PlayerGhostsTest()
    {
        if (m_server == nullptr)
            return;
        m_server->setModName("Halvo");
        // The round is under way as the players come: no arrival restarts the map.
        m_server->round().minimumReached = true;
        m_started = m_server->StartServer("127.0.0.1", c_ghostsPort, "", 0);
    }
    ~PlayerGhostsTest() override
    {
        m_clients.clear();
        if (m_server != nullptr)
            m_server->stopServer();
    }

    // A client that has joined as the name, on team 1, spawned on foot at
    // the spawn group (or seated, when the group's point enters a car).
    halvo::test::WireClient* joinAndSpawn(const std::string& name, uint8_t group)
    {
        m_clients.push_back(std::make_unique<halvo::test::WireClient>(transport.network.clock()));
        halvo::test::WireClient& client = *m_clients.back();
        if (!client.connect(*m_server, c_ghostsPort))
            return nullptr;
        client.send(GEConnectionType(CTLanT1));
        client.send(GEAckEvent(0));
        GECreatePlayer request;
        request.setName(name);
        client.send(request);
        client.send(GEDatabaseCompleteAck());
        frames(30);
        TWPlayer* player = playerOf(client);
        if (player == nullptr)
            return nullptr;
        client.send(GESetTeam(1, client.id()));
        client.send(GESpawnRequest(group, 0));
        for (int i = 0; i < 30 && !player->isAlive(); ++i)
            frame();
        return player->isAlive() ? &client : nullptr;
    }
    TWPlayer* playerOf(const halvo::test::WireClient& client) const
    {
        ClientConnection* connection = m_server->connections().getConnection(client.id());
        return connection != nullptr ? TWPlayer::from(connection->getPlayer()) : nullptr;
    }
    // One frame as the program runs it; each client sends an action (the
    // server answers the newest it applied with a correction), then reads.
    void frame()
    {
        transport.network.clock().advance(34);
        m_server->update(1, c_ghostsTick);
        world::objectManager->update(c_ghostsTick);
        for (auto& client : m_clients) {
            client->act(io::PlayerInput());
            client->pump();
        }
    }
    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            frame();
    }

    bool m_started = false;
    std::vector<std::unique_ptr<halvo::test::WireClient>> m_clients;
};

// One process has one world: the client's copy of a soldier is made as the
// client makes every object the server announces, and reads what the wire
// carries for the server's soldier beside the server's own networkable.
class ClientCopy {
public:
    ClientCopy(GameServer& server, world::IObject* original, uint16_t networkId) : m_copyId(networkId)
    {
        auto* game = static_cast<world::IGame*>(classManager->createInstance(GameClient::c_classId, 120000, nullptr));
        m_client = RefPtr<GameClient>(dynamic_cast<GameClient*>(game));
        // The client installs itself as the game: the server stays the one.
        world::setCurrentGame(static_cast<world::IGame*>(server.queryInterface(world::IGame::c_iid)));
        world::Networkable* own = original != nullptr ? world::networkableOf(original) : nullptr;
        if (m_client.get() == nullptr || own == nullptr || original->getTemplate() == nullptr)
            return;
        m_originalId = own->getNetworkId();
        if (m_client->prediction().createNetworkObject(uint32_t(original->getTemplate()->getId()), Vec3(),
                                          original->getAbsolutePosition(), networkId))
            listen(true);
    }
    ~ClientCopy() { listen(false); }
    ClientCopy(const ClientCopy&) = delete;
    ClientCopy& operator=(const ClientCopy&) = delete;

    world::IObject* copy() const { return io::networkManager->getObject(m_copyId); }

private:
    void listen(bool on)
    {
        io::NetworkableDescriptor* descriptor = io::networkManager->getDescriptor(m_originalId);
        world::Networkable* reader = world::networkableOf(copy());
        if (descriptor == nullptr || reader == nullptr)
            return;
        for (io::NetworkableGroup& group : descriptor->groups) {
            if (group.empty() || group.front()->getNetworkId() != m_originalId)
                continue;
            if (on)
                group.push_back(reader);
            else
                std::erase(group, reader);
        }
    }

    RefPtr<GameClient> m_client;
    uint16_t m_originalId = 0;
    uint16_t m_copyId;
};

// The object of the template below the root, breadth first; null without one.
world::IObject* partNamed(world::IObject* root, const std::string& templateName)
{
    std::vector<world::IObject*> level{root};
    while (!level.empty()) {
        std::vector<world::IObject*> next;
        for (world::IObject* object : level)
            for (world::IObject* child = object->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
                if (child->getTemplate() != nullptr && child->getTemplate()->getName() == templateName)
                    return child;
                next.push_back(child);
            }
        level = std::move(next);
    }
    return nullptr;
}

// A crate that is networked and nothing else, made by the server's spawn.
constexpr const char* c_crate = "PlayerGhostsCrate";

void makeCrateTemplate()
{
    std::string result;
    if (world::objectTemplateManager->getTemplateByName(c_crate) == nullptr)
        io::mainConsole->execute("NetworkableInfo.createNewInfo PlayerGhostsCrateInfo\n"
                                 "NetworkableInfo.setBasePriority 1\n"
                                 "ObjectTemplate.create SimpleObject PlayerGhostsCrate\n"
                                 "ObjectTemplate.networkableInfo PlayerGhostsCrateInfo\n",
                                 result, EFNone);
}

// The network id of the object the server spawned last of the crate template.
uint16_t lastCrateId()
{
    uint16_t last = 0;
    for (const auto& [id, object] : io::networkManager->getObjects())
        if (object != nullptr && object->getTemplate() != nullptr && object->getTemplate()->getName() == c_crate)
            last = std::max(last, id);
    return last;
}

} // namespace

// Where the relevance pass looks from is where the player looks from: on
// foot his soldier's camera, in a car the car's camera, dead his free
// camera (the death camera, which the server moves).
TEST_F(PlayerGhostsTest, EachPlayerIsJudgedFromWhereHeLooks)
{
    ASSERT_NE(m_server, nullptr);
    ASSERT_TRUE(m_started);
    ASSERT_NE(joinAndSpawn("Ann", 1), nullptr);
    ASSERT_NE(joinAndSpawn("Carl", 5), nullptr);
    ASSERT_NE(joinAndSpawn("Dora", 1), nullptr);
    TWPlayer* ann = playerOf(*m_clients[0]);
    TWPlayer* carl = playerOf(*m_clients[1]);
    TWPlayer* dora = playerOf(*m_clients[2]);
    ASSERT_EQ(carl->getVehicle()->getName(), "DemoCar1");
    m_server->rounds().killPlayer(dora, false);
    frames(30);
    ASSERT_FALSE(dora->isAlive());

    struct Case {
        const char* state;
        TWPlayer* player;
        world::IObject* eye;
    } cases[] = {
        {"on foot", ann, partNamed(ann->getVehicle(), "DemoSoldierCamera")},
        {"in a car", carl, partNamed(carl->getVehicle(), "DemoCarCamera")},
        {"dead", dora, dora->getFreeCamera()},
    };
    // Turned away from the world's axes, so that a view skewed towards one
    // of them shows.
    for (TWPlayer* player : {ann, carl}) {
        world::IObject* body = player->getVehicle();
        Mat4 turned;
        turned.setRotationY(70.0f);
        turned.setRow(3, body->getAbsolutePosition());
        body->setAbsoluteMatrix(turned);
    }
    for (const Case& c : cases) {
        ASSERT_NE(c.eye, nullptr) << c.state;
        ServerGhosts::GhostViewer viewer;
        ASSERT_TRUE(ServerGhosts::viewOf(c.player, 20.0f, viewer)) << c.state;
        EXPECT_LT(viewer.position.distance(c.eye->getAbsolutePosition()), 1e-3f) << c.state;
        // The server draws no view: his is where his camera looks, whatever
        // a camera keeps of the last view drawn through it.
        Vec3 looks = c.eye->getAbsoluteMatrix().getRow(2);
        looks.normalize();
        EXPECT_GT(dot(viewer.direction, looks), 0.9999f) << c.state;
        EXPECT_EQ(viewer.limit, 520.0f) << c.state << ": the view distance and the pass's margin";
    }
    EXPECT_GT(cases[0].eye->getAbsolutePosition().y, ann->getVehicle()->getAbsolutePosition().y + 0.5f)
        << "a soldier looks from above his centre";
}

// A player on foot is sent the ghosts of what lies within his view
// distance, as many as the ghost ids go, and nothing beyond it.
TEST_F(PlayerGhostsTest, ObjectsInRangeFillTheGhostIdsAndThoseBeyondItStayUnsent)
{
    ASSERT_NE(m_server, nullptr);
    ASSERT_TRUE(m_started);
    halvo::test::MessageCapture capture;
    halvo::test::WireClient* client = joinAndSpawn("Ann", 1);
    ASSERT_NE(client, nullptr);
    const Vec3 soldier = playerOf(*client)->getVehicle()->getAbsolutePosition();
    GhostManager* ghosts = m_server->connections().getGhostManager(client->id());
    ASSERT_NE(ghosts, nullptr);
    makeCrateTemplate();

    // The view distance and the relevance pass's margin.
    constexpr float c_limit = 500.0f + 20.0f;
    const Vec3 beyond = soldier + Vec3(c_limit + 30.0f, 0.0f, 0.0f);
    ASSERT_TRUE(m_server->administration().spawnObjectAt(c_crate, beyond, Vec3()));
    const uint16_t far = lastCrateId();
    const Vec3 within = soldier + Vec3(0.0f, 0.0f, 263.0f);
    ASSERT_TRUE(m_server->administration().spawnObjectAt(c_crate, within, Vec3()));
    const uint16_t near = lastCrateId();
    frames(6);
    EXPECT_EQ(ghosts->findGhost(far), nullptr) << "beyond the view distance";
    EXPECT_NE(ghosts->findGhost(near), nullptr) << "263 units away";
    EXPECT_FALSE(capture.contains(DTWarning, "Out of ghost ids"));

    for (int i = 0; i < 1100; ++i)
        ASSERT_TRUE(m_server->administration().spawnObjectAt(c_crate, within + Vec3(float(i % 40), 0.0f, float(i / 40)), Vec3()));
    frames(6);
    EXPECT_TRUE(capture.contains(DTWarning, "Out of ghost ids"));
    EXPECT_EQ(ghosts->getGhostCount(), size_t(GhostManager::c_ghostIdCount));
    EXPECT_EQ(ghosts->findGhost(far), nullptr);
    EXPECT_EQ(client->closedWith, 0) << "the full scope is sent as it always is";
}

// The server damages the joined player's soldier, then heals him (as a
// supply depot does); the client's copy of the soldier has the same hit
// points (the server's rounded up, as the wire carries them) within half a
// second of each change, and keeps them.
TEST_F(PlayerGhostsTest, TheClientsOwnSoldierTakesItsHitPointsFromTheServer)
{
    ASSERT_NE(m_server, nullptr);
    ASSERT_TRUE(m_started);
    halvo::test::WireClient* client = joinAndSpawn("Alice", 1);
    ASSERT_NE(client, nullptr);
    TWPlayer* alice = playerOf(*client);
    world::IObject* soldier = alice->getVehicle();
    ASSERT_NE(soldier, nullptr);
    ASSERT_EQ(soldier, alice->getBodyObject()) << "on foot";
    world::IArmor* armor = armorOf(soldier);
    ASSERT_NE(armor, nullptr);

    ClientCopy clientSide(*m_server, soldier, 60000);
    ASSERT_NE(clientSide.copy(), nullptr);
    world::IArmor* seen = armorOf(clientSide.copy());
    ASSERT_NE(seen, nullptr);
    struct Case {
        float damage;
        float healed;
    } cases[] = {{33.3f, 10.0f}, {80.0f, 25.5f}};
    for (const Case& c : cases) {
        armor->setHitPoints(armor->getMaxHitPoints());
        frames(15);
        ASSERT_EQ(seen->getHitPoints(), armor->getMaxHitPoints()) << "full again before " << c.damage;
        m_server->damage().applyDamage(soldier, c.damage, -1, -1, -1, Vec3(), -1, false, false);
        ASSERT_LT(armor->getHitPoints(), armor->getMaxHitPoints()) << c.damage;
        frames(15);
        EXPECT_EQ(seen->getHitPoints(), std::ceil(armor->getHitPoints())) << "half a second after " << c.damage;
        armor->repair(c.healed);
        frames(15);
        EXPECT_EQ(seen->getHitPoints(), std::ceil(armor->getHitPoints())) << "healed after " << c.damage;
        frames(30);
        EXPECT_EQ(seen->getHitPoints(), std::ceil(armor->getHitPoints())) << "a second on, " << c.damage;
    }
    EXPECT_EQ(client->closedWith, 0);
}
