// The game client fed arbitrary game event blocks: a client connected to a
// server on the in-memory network reads each part as a block of its event
// stream and hands every delivered event to handleGameEvent, as its frame
// does, with a sink of its notices installed. An event that ends the join
// leaves the client disconnected; it connects again before the next part.
// The input is that of the event manager target: an option byte, then
// parts, each a u16 size and its bytes.
//
//     runGameClientInput(data, size, &sink, [&] { checkTheSink(); });
#pragma once

#include <functional>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/IModule.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Io/BitStream.h"
#include "Engine/Io/System.h"
#include "Engine/IoNetworkProtocolNew/INetServer.h"
#include "Engine/IoNetworkProtocolNew/NetClient.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldPlayer/PlayerManager.h"
#include "StreamPartsInput.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/GameClient.h"
#include "TWMultiPlayer/GameEventManager.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/ServerConnections.h"
#include "tests/support/TestNetwork.h"
#include "FuzzTarget.h"

namespace halvo::fuzz {

using namespace tovi::kov2;
using namespace tovi::tw;

namespace gameClientInputLocal {

constexpr int32_t c_port = 14567;

using halvo::fuzz::require;

using halvo::fuzz::quiet;

// The classes the client makes: its transport and its players.
class ClientFuzzModule : public Module {
public:
    ClientFuzzModule() : Module("GameClientFuzz") {}
    void getClasses(std::vector<ClassInfo>& classes) override
    {
        addClass<io::NetClient>(classes);
        addClass<TWPlayer>(classes);
    }
};

inline void registerClasses()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    classManager->registerModule(new ClientFuzzModule());
}

inline bool connect(GameClient& client, GameServer& server, halvo::test::TestNetwork& net)
{
    client.session().setConnectWait([&] {
        net.clock().advance(10);
        server.connections().ProcessReceivedPackets();
    });
    return client.session().connectToServer("127.0.0.1", c_port, "", 30.0f) == 1;
}

} // namespace gameClientInputLocal

// A part's events have all been handled when afterPart runs.
inline void runGameClientInput(const uint8_t* data, size_t size, IClientViewSink* sink,
                               const std::function<void()>& afterPart = {})
{
    using namespace gameClientInputLocal;
    for (int type = 0; type < c_debugTypeCount; ++type)
        setDebugHandler(type, &quiet);
    halvo::fuzz::registerGameEvents();
    registerClasses();
    io::setTransportThreadsEnabled(false);
    {
        halvo::test::TestNetwork net;
        io::initTime();
        auto* players = new world::PlayerManager();
        world::playerManager = players;
        auto* server = new GameServer();
        server->init();
        server->setMaxNrOfPlayers(8);
        require(server->StartServer("127.0.0.1", c_port, "", 0), "server start");
        auto* client = new GameClient();
        client->init();
        client->view().views().setSink(sink);
        require(connect(*client, *server, net), "client connect");

        RefPtr<GameEventManager> reader(new GameEventManager());
        size_t at = 1;
        while (at + 2 <= size) {
            size_t length = size_t(data[at]) | (size_t(data[at + 1]) << 8);
            at += 2;
            length = std::min(length, size - at);
            BitStream in(uint32_t(length) + 1);
            in.setData(data + at, uint32_t(length));
            in.seek(0);
            in.setMode(BitStream::c_modeRead);
            at += length;
            if (client->session().getNetClient() == nullptr)
                require(connect(*client, *server, net), "client reconnect");
            const bool read = reader->read(in);
            while (GameEvent* event = reader->nextReceivedEvent()) {
                std::unique_ptr<GameEvent> owned(event);
                require(client->events().handleGameEvent(event), "an event handler returned false");
            }
            if (afterPart)
                afterPart();
            if (!read)
                reader = RefPtr<GameEventManager>(new GameEventManager());
        }
        client->view().views().setSink(nullptr);
        client->release();
        server->stopServer();
        server->release();
        world::playerManager = nullptr;
        players->release();
    }
    io::setTransportThreadsEnabled(true);
}

} // namespace halvo::fuzz
