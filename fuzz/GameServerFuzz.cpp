// The game server fed arbitrary game packets from one client. One server
// serves many inputs: it is made once, on the in-memory network, with a
// bystander's connection and player that every input must leave as it found
// them. Each input is a client's visit: its connection is made and welcomed
// as on the transport's report of a new peer, its packets go to the
// server's datagram handling directly (no transport and no server frame
// between them), then come three world ticks (a spawn pass), the server's
// packets to it with their delivery verdicts, and it leaves. The clock then
// moves past every window the server keeps (votes, chat and event rates, the
// remote console's back-off) and the bystander's packets are written and
// confirmed, so that the next input finds the server as this one did; a
// visit that ended the round is the server's last.
//
// The input is that of the client connection target: a setup byte, then
// packets, each a u16 size and its bytes. Setup bit 0: the client joins
// (no player yet, it asks for one), else its player is ready; bit 1: the
// server's packets to it are lost, else delivered; bit 2: it comes before
// the round starts (the first tick starts it).
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ClientConnectionInput.h"
#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/IModule.h"
#include "Engine/Io/System.h"
#include "InProcessServer.h"
#include "StreamPartsInput.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/GameEvent.h"
#include "TWMultiPlayer/ServerGhosts.h"
#include "TWMultiPlayer/ServerHost.h"
#include "TWMultiPlayer/ServerVotes.h"
#include "FuzzTarget.h"

using namespace tovi::kov2;
using namespace tovi::kov2::io;
using tovi::kov2::world::IPlayer;
using tovi::tw::ClientConnection;
using tovi::tw::ServerConnections;
using tovi::tw::ServerHost;
using tovi::tw::TWPlayer;

namespace {
namespace gameServerFuzz {

constexpr int32_t c_port = 14567;
constexpr float c_frame = 1.0f / 30.0f;
// Connection ids the transport hands out after the one of the client that
// passes through it at the start.
constexpr int32_t c_otherId = 2;
constexpr int32_t c_visitorId = 3;
constexpr uint8_t c_joins = 1;
constexpr uint8_t c_packetsLost = 2;
constexpr uint8_t c_beforeRound = 4;
constexpr uint8_t c_traced = 8;
// The rounds spawn every third tick: a visit takes three, so each has one spawn pass.
constexpr int c_visitTicks = 3;
// A client sends a packet a frame; the longest window the server keeps is a minute.
constexpr uint64_t c_datagramGapMs = 34;
constexpr uint64_t c_visitGapMs = 10 * 60 * 1000;
// The server's packets come until their events are written, within a bound
// for a queue that keeps growing.
constexpr int c_maxVisitorPackets = 8;
constexpr int c_maxBystanderPackets = 64;

using halvo::fuzz::require;

class VisitedServer {
public:
    VisitedServer() : m_host(c_port)
    {
        passThroughTransport();
        connections().newConnection(c_otherId);
        m_other = m_host.makeReady(c_otherId, "Other", 1);
        // One whole frame: what runs in every frame runs once here.
        server().update(1, c_frame);
        confirmOther();
        m_roundState = server().getRoundState();
        m_ticks = server().clock().ticks();
    }
    ~VisitedServer() { server().players().destroyPlayer(m_other); }
    VisitedServer(const VisitedServer&) = delete;
    VisitedServer& operator=(const VisitedServer&) = delete;

    void arrive(uint8_t setup)
    {
        server().clock().setTicks(m_ticks);
        if ((setup & c_traced) != 0)
            turnOnDebug(DTDebug, tovi::tw::c_eventTraceDirectory);
        else
            turnOffDebug(DTDebug, tovi::tw::c_eventTraceDirectory);
        if ((setup & c_beforeRound) != 0)
            server().setRoundState(ServerHost::c_roundStatePreRound);
        connections().newConnection(c_visitorId);
        if ((setup & c_joins) == 0)
            m_host.makeReady(c_visitorId, "Visitor", 1);
    }

    // The datagram as the transport hands it over; false once the visitor's connection is gone.
    bool receive(const uint8_t* bytes, size_t length)
    {
        if (connections().getConnection(c_visitorId) == nullptr)
            return false;
        connections().takeDatagram(c_visitorId, bytes, uint32_t(length));
        m_host.net.clock().advance(c_datagramGapMs);
        return true;
    }

    void leave(uint8_t setup)
    {
        // What the datagrams asked for: spawning, kicks, votes.
        for (int i = 0; i < c_visitTicks; ++i)
            server().worldTick(c_frame);
        server().votes().updateVotes();
        // Packets with their verdicts until all is written and confirmed;
        // after a loss one resends.
        const bool delivered = (setup & c_packetsLost) == 0;
        for (int i = 0; i < (delivered ? c_maxVisitorPackets : 2); ++i) {
            ClientConnection* visitor = connections().getConnection(c_visitorId);
            if (visitor == nullptr || (delivered && visitor->getGameEventManager()->getUnacknowledgedCount() == 0))
                break;
            sendTo(c_visitorId, *visitor, delivered);
        }
        m_host.net.clock().advance(c_visitGapMs);
        server().votes().updateVotes();
        server().votes().processKicks();
        // The visitor leaves as a client that disconnects does, with what the datagrams closed.
        if (connections().getConnection(c_visitorId) != nullptr)
            connections().queueDisconnect(c_visitorId, ServerHost::c_closeDisconnect);
        connections().ProcessReceivedPackets();
        if (IPlayer* left = server().getPlayer(c_visitorId))
            connections().tearDownPlayer(left);
        confirmOther();
        m_host.net.clearCaptured();
    }

    void check()
    {
        require(connections().getConnection(c_otherId) != nullptr, "the other connection was closed");
        require(server().getPlayer(c_otherId) == m_other, "the other player was touched");
        require(m_other->getName() == "Other" && m_other->getTeam() == 1, "the other player was changed");
        require(server().getPlayer(c_visitorId) == nullptr, "the visitor's player stayed");
    }

    // The next visit finds the server as the first one did.
    bool unchanged() { return server().getRoundState() == m_roundState; }

private:
    tovi::tw::GameServer& server() { return *m_host.server; }
    ServerConnections& connections() { return server().connections(); }

    // A client joins and leaves through the transport once, so that what
    // only the transport's reports start runs once too: a new peer, its
    // packets and their verdicts, its disconnect.
    void passThroughTransport()
    {
        NetClient* client = m_host.connectClient();
        const int32_t id = client->getConnectionId();
        require(id != c_otherId && id != c_visitorId, "the transport gave a visit's id");
        m_host.makeReady(id, "Passer", 1);
        for (int frame = 0; frame < 4; ++frame)
            frameWith(client);
        client->close();
        for (int frame = 0; frame < 4 && connections().getConnection(id) != nullptr; ++frame)
            frameWith(nullptr);
        require(connections().getConnection(id) == nullptr, "the passing client stayed");
    }

    void frameWith(NetClient* client)
    {
        m_host.net.clock().advance(34);
        server().update(1, c_frame);
        while (client != nullptr && client->processIncoming() != PRNoPacket) {
        }
    }

    // One packet of the server's to the connection, with its verdict.
    void sendTo(int32_t id, ClientConnection& connection, bool delivered)
    {
        server().ghosting().updateGhosts(id, connection);
        if (!connection.transmit() || !connection.handlePacketStatus(delivered ? 1 : 0))
            connections().queueDisconnect(id, ServerHost::c_closePacketFailed);
    }

    // The bystander hears what happened and confirms it all.
    void confirmOther()
    {
        ClientConnection* other = connections().getConnection(c_otherId);
        for (int i = 0; i < c_maxBystanderPackets && other != nullptr &&
                        other->getGameEventManager()->getUnacknowledgedCount() > 0;
             ++i)
            sendTo(c_otherId, *other, true);
    }

    halvo::fuzz::InProcessServer m_host;
    TWPlayer* m_other = nullptr;
    int32_t m_roundState = 0;
    uint32_t m_ticks = 0;
};

// The players a joining client asks for: the program's module registers
// their class, which the server makes them by. Without it every request
// failed, after a thousand names tried.
class ServerFuzzModule : public Module {
public:
    ServerFuzzModule() : Module("GameServerFuzz") {}
    void getClasses(std::vector<ClassInfo>& classes) override { addClass<TWPlayer>(classes); }
};

// The server's refusals come by the thousand: no debug handler is installed,
// so they go nowhere.
std::unique_ptr<VisitedServer>& visitedServer()
{
    static std::unique_ptr<VisitedServer>* server = [] {
        halvo::fuzz::registerGameEvents();
        classManager->registerModule(new ServerFuzzModule());
        setTransportThreadsEnabled(false);
        return new std::unique_ptr<VisitedServer>();
    }();
    if (*server == nullptr)
        *server = std::make_unique<VisitedServer>();
    return *server;
}

} // namespace gameServerFuzz
} // namespace

HALVO_FUZZ_TARGET(game_server)(const uint8_t* data, size_t size)
{
    using namespace gameServerFuzz;
    if (size < 1)
        return 0;
    std::unique_ptr<VisitedServer>& server = visitedServer();
    server->arrive(data[0]);
    size_t at = 1;
    while (at + 2 <= size) {
        size_t length = size_t(data[at]) | (size_t(data[at + 1]) << 8);
        at += 2;
        length = std::min(length, size - at);
        if (length > 0 && length <= c_maxPayloadSize && !server->receive(data + at, length))
            break;
        at += length;
    }
    server->leave(data[0]);
    server->check();
    if (!server->unchanged())
        server.reset();
    return 0;
}
