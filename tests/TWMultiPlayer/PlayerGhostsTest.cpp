// What a joined player's client is sent on the hosted demo level, over the
// in-memory network and a fake clock: its own soldier's state through the
// corrections, and the ghosts of what the player sees from where he looks
// (on foot through his soldier's camera, in a car through the car's, dead
// through his free camera), up to the ghost id limit.
#include <gtest/gtest.h>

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

using namespace tovi::kov2;
using namespace tovi::tw;

namespace {

constexpr int32_t c_ghostsPort = 16400;
constexpr float c_ghostsTick = 1.0f / 30.0f;

// What the served level needs before it is hosted and after it is gone: the
// event types, the engine clock on the fake one, a network manager.
struct PlayerGhostsGlobals {
    PlayerGhostsGlobals()
    {
        registerGameEventTypes();
        io::initTime();
        if (io::networkManager == nullptr) {
            io::networkManager = new io::NetworkManager();
            ownNetwork = true;
        }
    }
    ~PlayerGhostsGlobals()
    {
        if (ownNetwork) {
            delete io::networkManager;
            io::networkManager = nullptr;
        }
        io::initTime();
    }
    PlayerGhostsGlobals(const PlayerGhostsGlobals&) = delete;
    PlayerGhostsGlobals& operator=(const PlayerGhostsGlobals&) = delete;

    halvo::test::TransportScope transport{true};
    bool ownNetwork = false;
};

world::IArmor* armorOf(world::IObject* object)
{
    return object != nullptr ? static_cast<world::IArmor*>(world::findArmor(object)) : nullptr;
}

class PlayerGhostsTest : private PlayerGhostsGlobals, public halvo::test::HostedRoundTest {
protected:
    PlayerGhostsTest()
    {
        if (m_server == nullptr)
            return;
        m_server->setModName("Halvo");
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
        ClientConnection* connection = m_server->getConnection(client.id());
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
    ClientCopy(GameServer& server, world::IObject* original, uint16_t networkId) : m_original(original)
    {
        auto* game = static_cast<world::IGame*>(classManager->createInstance(GameClient::c_classId, 120000, nullptr));
        m_client = dynamic_cast<GameClient*>(game);
        // The client installs itself as the game: the server stays the one.
        world::setCurrentGame(static_cast<world::IGame*>(server.queryInterface(world::IGame::c_iid)));
        if (m_client == nullptr || original == nullptr || original->getTemplate() == nullptr)
            return;
        if (!m_client->createNetworkObject(uint32_t(original->getTemplate()->getId()), Vec3(),
                                           original->getAbsolutePosition(), networkId))
            return;
        copy = io::networkManager->getObject(networkId);
        listen(true);
    }
    ~ClientCopy()
    {
        listen(false);
        if (m_client != nullptr)
            m_client->release();
    }
    ClientCopy(const ClientCopy&) = delete;
    ClientCopy& operator=(const ClientCopy&) = delete;

    world::IObject* copy = nullptr;

private:
    void listen(bool on)
    {
        world::Networkable* own = world::networkableOf(m_original);
        world::Networkable* reader = world::networkableOf(copy);
        io::NetworkableDescriptor* descriptor =
            own != nullptr ? io::networkManager->getDescriptor(own->getNetworkId()) : nullptr;
        if (descriptor == nullptr || reader == nullptr)
            return;
        for (io::NetworkableGroup& group : descriptor->groups) {
            if (group.empty() || group.front() != own)
                continue;
            if (on)
                group.push_back(reader);
            else
                std::erase(group, reader);
        }
    }

    world::IObject* m_original;
    GameClient* m_client = nullptr;
};

} // namespace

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
    ASSERT_NE(clientSide.copy, nullptr);
    world::IArmor* seen = armorOf(clientSide.copy);
    ASSERT_NE(seen, nullptr);
    struct Case {
        float damage;
        float healed;
    } cases[] = {{33.3f, 10.0f}, {80.0f, 25.5f}};
    for (const Case& c : cases) {
        armor->setHitPoints(armor->getMaxHitPoints());
        frames(15);
        ASSERT_EQ(seen->getHitPoints(), armor->getMaxHitPoints()) << "full again before " << c.damage;
        m_server->applyDamage(soldier, c.damage, -1, -1, -1, Vec3(), -1, false, false);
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
