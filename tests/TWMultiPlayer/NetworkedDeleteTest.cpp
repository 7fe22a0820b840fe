// Networked objects of the hosted demo level freed by any path while a wire
// client is joined (or before one joins): the server's next ghost pass and
// object database read nothing freed, the client is told of the object once,
// and the network manager keeps no descriptor of a freed object. Run under
// the sanitizers, a freed descriptor read ends the test program.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "HostedRoundTest.h"
#include "TWMultiPlayer/ServerObjects.h"
#include "WireClient.h"
#include "support/TestSupport.h"
#include "support/TransportScope.h"

#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Console.h"
#include "Engine/Io/System.h"
#include "Engine/IoNetwork/NetworkManager.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/Networkable.h"
#include "Engine/World/WorldManagers.h"
#include "TWMultiPlayer/GameEvent.h"
#include "TWMultiPlayer/GameEvents.h"
#include "TWMultiPlayer/GameServer.h"

using namespace tovi::kov2;
using namespace tovi::tw;

namespace {

constexpr int32_t c_deletePort = 16400;
constexpr float c_deleteTick = 1.0f / 30.0f;

void console(const std::string& line)
{
    std::string result;
    io::mainConsole->execute(line + "\n", result, EFNone);
}

class NetworkedDeleteFixture : private halvo::test::ServedLevelGlobals, public halvo::test::HostedRoundTest {
protected:
    NetworkedDeleteFixture()
    {
        if (m_server != nullptr)
            m_started = m_server->StartServer("127.0.0.1", c_deletePort, "", 0);
    }
    ~NetworkedDeleteFixture() override
    {
        m_clients.clear();
        if (m_server != nullptr)
            m_server->stopServer();
    }

    halvo::test::WireClient& addClient()
    {
        m_clients.push_back(std::make_unique<halvo::test::WireClient>(transport.network.clock()));
        EXPECT_TRUE(m_clients.back()->connect(*m_server, c_deletePort));
        m_clients.back()->send(GEConnectionType(CTLanT1));
        return *m_clients.back();
    }
    // The program's frame: the game's update, the objects' frame pass, the clients.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            transport.network.clock().advance(34);
            m_server->update(1, c_deleteTick);
            world::objectManager->update(c_deleteTick);
            for (auto& client : m_clients)
                client->pump();
        }
    }
    // The content answer, a player when named, the acknowledged databases.
    void join(halvo::test::WireClient& client, const std::string& name)
    {
        client.send(GEAckEvent(0));
        if (!name.empty()) {
            GECreatePlayer request;
            request.setName(name);
            client.send(request);
        }
        client.send(GEDatabaseCompleteAck());
        frames(30);
    }
    static int destroyEventsFor(const halvo::test::WireClient& client, uint16_t id)
    {
        int count = 0;
        for (const GEDestroyObject* event : client.all<GEDestroyObject>(GameEventType::GEDestroyObject))
            count += event->objectId == id ? 1 : 0;
        return count;
    }
    static uint16_t networkIdOf(world::IObject* object)
    {
        world::Networkable* networkable = object != nullptr ? world::networkableOf(object) : nullptr;
        return networkable != nullptr ? uint16_t(networkable->getNetworkId()) : 0;
    }
    // Owners of registered descriptors that are no live object (compared as
    // pointers only: a freed one must not be read).
    static std::vector<uint16_t> deadOwners()
    {
        std::set<const world::IObject*> live;
        for (const auto& [id, object] : world::objectManager->getAllObjects())
            live.insert(object);
        std::vector<uint16_t> dead;
        for (const auto& [id, owner] : io::networkManager->getObjects())
            if (live.count(owner) == 0)
                dead.push_back(id);
        return dead;
    }
    bool m_started = false;
    std::vector<std::unique_ptr<halvo::test::WireClient>> m_clients;
};

struct DeletePath {
    const char* name;
    std::function<void(GameServer&, world::IObject* car)> remove;
    // Only the car goes (its one descriptor); else the whole world does,
    // and the client joins without a player (the players' own references to
    // their objects are not the network's).
    bool onlyTheCar;
};

void PrintTo(const DeletePath& path, std::ostream* out) { *out << path.name; }

class NetworkedDeleteTest : public NetworkedDeleteFixture, public ::testing::WithParamInterface<DeletePath> {};

} // namespace

// The car is freed by the path while the client is joined: the frames
// after read nothing freed, the client hears of it once, and
// no descriptor of it (or of any freed object) is left.
TEST_P(NetworkedDeleteTest, TheClientIsToldOnceAndNoDescriptorOutlivesTheCar)
{
    ASSERT_NE(m_server, nullptr);
    ASSERT_TRUE(m_started);
    halvo::test::WireClient& client = addClient();
    join(client, GetParam().onlyTheCar ? "Carl" : "");
    world::IObject* car = world::objectManager->getObjectByName("DemoCar1");
    const uint16_t carId = networkIdOf(car);
    ASSERT_NE(carId, 0);
    ASSERT_NE(io::networkManager->getDescriptor(carId), nullptr);
    const size_t before = io::networkManager->getDescriptors().size();

    GetParam().remove(*m_server, car);
    frames(10);

    EXPECT_EQ(io::networkManager->getDescriptor(carId), nullptr);
    EXPECT_EQ(deadOwners(), std::vector<uint16_t>());
    if (GetParam().onlyTheCar) {
        EXPECT_EQ(io::networkManager->getDescriptors().size(), before - 1);
    }
    EXPECT_EQ(destroyEventsFor(client, carId), 1);
    EXPECT_EQ(client.closedWith, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, NetworkedDeleteTest,
    ::testing::Values(
        DeletePath{"ConsoleDelete", [](GameServer&, world::IObject*) { console("Object.delete DemoCar1"); }, true},
        DeletePath{"RemoveFromWorld", [](GameServer&, world::IObject* car) { car->removeFromWorld(); }, true},
        DeletePath{"TemplateDelete", [](GameServer&, world::IObject*) { console("ObjectTemplate.delete DemoCar"); },
                   true},
        DeletePath{"DestroyObject", [](GameServer& server, world::IObject* car) { server.objects().destroyObject(car); }, true},
        DeletePath{"ConsoleDeleteAll", [](GameServer&, world::IObject*) { console("Object.deleteAll"); }, false},
        DeletePath{"LevelChange",
                   [](GameServer& server, world::IObject*) {
                       server.stop();
                       world::objectManager->clearWorld();
                   },
                   false}),
    [](const ::testing::TestParamInfo<DeletePath>& info) { return std::string(info.param.name); });

// Freed with nobody connected: the object database a joining client gets
// names no freed object, and the join completes.
TEST_F(NetworkedDeleteFixture, AClientJoiningAfterADeleteGetsNoFreedObject)
{
    ASSERT_NE(m_server, nullptr);
    ASSERT_TRUE(m_started);
    const uint16_t carId = networkIdOf(world::objectManager->getObjectByName("DemoCar1"));
    ASSERT_NE(carId, 0);
    console("Object.delete DemoCar1");
    frames(5);
    EXPECT_EQ(io::networkManager->getDescriptor(carId), nullptr);

    halvo::test::WireClient& client = addClient();
    join(client, "Dana");
    for (const GECreateObject* event : client.all<GECreateObject>(GameEventType::GECreateObject))
        EXPECT_NE(event->objectId, carId);
    EXPECT_EQ(client.all<GEDatabaseComplete>(GameEventType::GEDatabaseComplete).size(), 1u);
    EXPECT_EQ(client.closedWith, 0);
}

// An object made on all clients whose template is deleted before the server
// writes its next packet: the creation queued for the joined client goes out
// (and is traced) after the template is gone. It is still sent whole, with
// the template's name in its trace and no assertion, and the client is told
// once that the object is gone.
TEST_F(NetworkedDeleteFixture, ACreationQueuedBeforeItsTemplateIsDeletedIsSentWithoutAnAssertion)
{
    ASSERT_NE(m_server, nullptr);
    ASSERT_TRUE(m_started);
    halvo::test::WireClient& client = addClient();
    join(client, "Erin");
    world::IObjectTemplate* carTemplate = world::objectTemplateManager->getTemplateByName("DemoCar");
    ASSERT_NE(carTemplate, nullptr);
    const uint32_t templateId = uint32_t(carTemplate->getId());
    const uint16_t carId =
        networkIdOf(m_server->objects().createObjectOnAllClients(carTemplate, Vec3(120, 31, 100), Vec3(), false, 0));
    ASSERT_NE(carId, 0);

    halvo::test::MessageCapture capture;
    console("ObjectTemplate.delete DemoCar");
    ASSERT_EQ(world::objectTemplateManager->getTemplateByName("DemoCar"), nullptr);
    frames(10);

    EXPECT_EQ(capture.texts(DTAssert), std::vector<std::string>());
    int created = 0;
    for (const GECreateObject* event : client.all<GECreateObject>(GameEventType::GECreateObject))
        if (event->objectId == carId) {
            ++created;
            EXPECT_EQ(event->templateId, templateId);
        }
    EXPECT_EQ(created, 1);
    EXPECT_EQ(destroyEventsFor(client, carId), 1);
    const std::string traced = "GECreateObjectwith id:" + std::to_string(carId) + " tId:" + std::to_string(templateId);
    std::vector<std::string> traces;
    for (const std::string& line : capture.texts(DTLog))
        if (line.find(traced) != std::string::npos)
            traces.push_back(line.substr(line.find(traced)));
    EXPECT_EQ(traces, std::vector<std::string>{traced + "/DemoCar"});
    EXPECT_EQ(client.closedWith, 0);
}
