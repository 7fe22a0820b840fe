// Two real client connections exchange 300 game events each way over the
// transport: on the in-memory network with seeded loss and reordering, and
// over real UDP on 127.0.0.1. Every event arrives once and in order, and the
// sender's confirmations come in send order.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/BitStream.h"
#include "Engine/IoNetwork/SocketLayer.h"
#include "Engine/IoNetworkProtocolNew/NetClient.h"
#include "Engine/IoNetworkProtocolNew/NetServer.h"
#include "TWMultiPlayer/ClientConnection.h"
#include "TWMultiPlayer/GameEventManager.h"
#include "TWMultiPlayer/GameEvents.h"
#include "support/FakeClock.h"
#include "support/NetworkDoubles.h"
#include "support/TestSupport.h"
#include "support/TransportScope.h"

using namespace tovi::kov2;
using namespace tovi::kov2::io;
using namespace tovi::tw;
using halvo::test::FakeClock;
using tovi::platform::SocketAddress;

namespace {

// Both directions use this count. The first ids below give object ids 1000 to 1299 from the server
// and 3000 to 3299 from the client; the ranges never meet, so an event on the wrong side shows up
// as a wrong id.
constexpr int c_events = 300;
constexpr uint16_t c_fromServer = 1000;
constexpr uint16_t c_fromClient = 3000;
constexpr int32_t c_clientConnection = 100; // the client side's id in log lines and confirmations

// A server and a client transport with one game connection each; settle()
// lets the sent datagrams reach their socket.
class EventLink {
public:
    // The clock is held by reference and must outlive the link. settle runs after each clock step:
    // nothing on the in-memory network, a short sleep on real UDP.
    EventLink(FakeClock& clock, std::function<void()> settle) : m_clock(clock), m_settle(std::move(settle)) {}
    // connect() can stop at a failed ASSERT with one or both ends still unmade, hence the null
    // checks. The client closes while the server still exists.
    ~EventLink()
    {
        if (m_client != nullptr) {
            m_client->close();
            m_client->release();
        }
        if (m_server != nullptr) {
            m_server->shutdown();
            m_server->release();
        }
    }

    // The ASSERTs leave only this function, so a caller has to ask HasFatalFailure() before using
    // the link. Port 0 lets the system choose a port; the bound address then tells the client
    // where to go.
    void connect(uint16_t port)
    {
        m_server = new NetServer();
        m_server->setGameVersion(1600);
        ASSERT_EQ(m_server->init("127.0.0.1", port, false), PROk);
        SocketAddress bound;
        ASSERT_TRUE(m_server->getBoundAddress(bound));
        m_client = new NetClient();
        m_client->setGameVersion(1600);
        ASSERT_EQ(m_client->init(false), PROk);
        ProtocolResult result = PRConnecting;
        // The same connect call is repeated for as long as it answers PRConnecting. Fifty tries of
        // 30 ms bound the handshake at 1.5 s of fake time.
        for (int i = 0; i < 50 && result == PRConnecting; ++i) {
            result = m_client->connect("127.0.0.1", bound.port, false, "", 30000, "");
            advance();
        }
        ASSERT_EQ(result, PROk);
        std::vector<uint8_t> buffer(m_server->getMaxPacketSize());
        uint32_t length = 0;
        ProtocolResult joined = PRNoPacket;
        // receive() writes the new connection's id into m_id, which every later server call needs.
        // Time moves only when nothing is waiting, so other results are consumed without a clock
        // step.
        for (int i = 0; i < 50 && joined != PRNewConnection; ++i) {
            joined = m_server->receive(m_id, buffer.data(), length);
            if (joined == PRNoPacket)
                advance();
        }
        ASSERT_EQ(joined, PRNewConnection);
        // The two ends carry different ids because one recorder collects the confirmations of both
        // and tells them apart by connection.
        serverSide.setConnection(m_id);
        clientSide.setConnection(c_clientConnection);
    }

    // One update of both sides: each builds and sends its packet, then both
    // read what arrived and take their delivery verdicts.
    void tick()
    {
        // Both packets leave before the clock moves, so neither side can react within this tick to
        // what the other has just sent.
        send(clientSide, [&](BitStream& s) { return m_client->sendBitStream(s, 0); }, [&] { m_client->flush(); });
        send(serverSide, [&](BitStream& s) { return m_server->sendBitStream(m_id, s, 0); },
             [&] { m_server->flush(m_id); });
        advance();
        std::vector<uint8_t> buffer(m_server->getMaxPacketSize());
        uint32_t length = 0;
        int32_t id = -1;
        // Each side is drained until PRNoPacket, or packets would pile up over the ticks. Results
        // other than PROk, and other connections' packets, are dropped unread.
        for (ProtocolResult r; (r = m_server->receive(id, buffer.data(), length)) != PRNoPacket;)
            if (r == PROk && id == m_id)
                take(serverSide, buffer.data(), length, fromClient);
        // The client has to process its incoming datagrams before receive() can hand them out; the
        // server's were polled in advance().
        while (m_client->processIncoming() != PRNoPacket) {
        }
        for (ProtocolResult r; (r = m_client->receive(buffer.data(), length)) != PRNoPacket;)
            if (r == PROk)
                take(clientSide, buffer.data(), length, fromServer);
        uint32_t latency = 0;
        uint8_t verdict = 0;
        // The round trip is set before the verdicts are handled, so the connection has the current
        // value when it learns the fate of its packets. Verdicts are taken one at a time until
        // none is left.
        m_server->getLatency(m_id, latency);
        serverSide.setLastRoundTripMs(int32_t(latency));
        while (m_server->getPacketStatus(m_id, verdict))
            ASSERT_TRUE(serverSide.handlePacketStatus(verdict));
        m_client->getLatency(latency);
        clientSide.setLastRoundTripMs(int32_t(latency));
        while (m_client->getPacketStatus(verdict))
            ASSERT_TRUE(clientSide.handlePacketStatus(verdict));
    }

    int32_t serverConnectionId() const { return m_id; }

    ClientConnection serverSide{CSServer};
    ClientConnection clientSide{CSClient};
    std::vector<int32_t> fromClient; // object ids the server received, in order
    std::vector<int32_t> fromServer;

private:
    void advance()
    {
        m_clock.advance(30);
        m_settle();
        int32_t ignored = -1;
        m_server->poll(ignored);
    }

    template <class Send, class Flush>
    void send(ClientConnection& connection, Send sendStream, Flush flush)
    {
        // transmit() fills the out stream and may leave it empty, in which case no packet goes
        // out. A full send buffer is a normal result here: it suspends the connection's sending,
        // and the next send with another result lifts that again.
        ASSERT_TRUE(connection.transmit());
        BitStream& out = connection.getOutStream();
        if (out.getSizeInBytes() == 0)
            return;
        const ProtocolResult sent = sendStream(out);
        connection.setSendSuspended(sent == PRSendBufferOverflow);
        ASSERT_TRUE(sent == PROk || sent == PRSendBufferOverflow) << sent;
        flush();
    }

    static void take(ClientConnection& connection, const uint8_t* bytes, uint32_t length, std::vector<int32_t>& got)
    {
        // The stream is emptied, filled, rewound and only then switched to reading; receive()
        // handles the packet before readParts() takes its contents apart.
        BitStream& in = connection.getInStream();
        in.reset();
        ASSERT_TRUE(in.setData(bytes, length));
        in.seek(0);
        in.setMode(BitStream::c_modeRead);
        ASSERT_TRUE(connection.receive());
        ASSERT_TRUE(connection.readParts());
        // The caller owns each event handed out, so the unique_ptr frees it even when the type
        // check leaves the function early.
        while (GameEvent* event = connection.getGameEventManager()->nextReceivedEvent()) {
            std::unique_ptr<GameEvent> owned(event);
            ASSERT_EQ(event->getType(), GameEventType::GECreateObject);
            got.push_back(static_cast<GECreateObject*>(event)->objectId);
        }
    }

    FakeClock& m_clock;
    std::function<void()> m_settle;
    NetServer* m_server = nullptr;
    NetClient* m_client = nullptr;
    int32_t m_id = -1;
};

void queueObjects(ClientConnection& connection, uint16_t first)
{
    for (int i = 0; i < c_events; ++i)
        ASSERT_TRUE(connection.getGameEventManager()->sendCreateObject(7, uint16_t(first + i), false, Vec3(), Vec3()));
}

std::vector<int32_t> range(int32_t first)
{
    std::vector<int32_t> ids(c_events);
    for (int i = 0; i < c_events; ++i)
        ids[size_t(i)] = first + i;
    return ids;
}

// Confirmations of one side: the object ids it was told of, in order.
std::vector<int32_t> confirmed(const halvo::test::RecordingServer& server, int32_t connectionId)
{
    std::vector<int32_t> ids;
    for (const auto& [connection, id] : server.inScope)
        if (connection == connectionId)
            ids.push_back(id);
    return ids;
}

void exchange(EventLink& link, const halvo::test::RecordingServer& recorder, int maxTicks)
{
    queueObjects(link.serverSide, c_fromServer);
    queueObjects(link.clientSide, c_fromClient);
    int ticks = 0;
    auto done = [&] {
        // The sizes are compared with >= so that a duplicate ends the loop as well; the exact
        // comparisons after it then fail on the extra id.
        return link.fromClient.size() >= size_t(c_events) && link.fromServer.size() >= size_t(c_events) &&
               confirmed(recorder, link.serverConnectionId()).size() >= size_t(c_events) &&
               confirmed(recorder, c_clientConnection).size() >= size_t(c_events);
    };
    // At 30 ms a tick, 3000 ticks are 90 s of fake time. A stream that stalls ends here and fails
    // the comparisons instead of running for ever.
    while (!done() && ticks++ < maxTicks) {
        link.tick();
        // An ASSERT inside tick() leaves only tick(), so the loop must look for the failure
        // itself.
        if (::testing::Test::HasFatalFailure())
            return;
    }
    EXPECT_EQ(link.fromClient, range(c_fromClient));
    EXPECT_EQ(link.fromServer, range(c_fromServer));
    EXPECT_EQ(confirmed(recorder, link.serverConnectionId()), range(c_fromServer));
    EXPECT_EQ(confirmed(recorder, c_clientConnection), range(c_fromClient));
    for (ClientConnection* side : {&link.serverSide, &link.clientSide})
        for (int32_t id = 0; id < side->getStreamManagerCount(); ++id)
            EXPECT_EQ(side->getStreamManager(id)->hasFailed(), 0);
}

} // namespace

TEST(EventStreamTransport, ThreeHundredEventsEachWayThroughLossAndReordering)
{
    registerGameEventTypes();
    halvo::test::MessageCapture quiet;
    halvo::test::RecordingServer recorder;
    halvo::test::TransportScope scope(true);
    EventLink link(scope.network.clock(), [] {});
    link.connect(14567);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    // Faults start after the handshake, so loss strikes the event stream and not the connect.
    scope.network.setFaults({.loss = 0.1, .reorder = 0.1, .latency = 10, .reorderDelay = 40});
    exchange(link, recorder, 3000);
    // Blocks were lost and written again on both sides.
    EXPECT_TRUE(quiet.contains(DTDebug, "conn 100 Resending events"));
    EXPECT_TRUE(quiet.contains(DTDebug, "conn " + std::to_string(link.serverConnectionId()) + " Resending events"));
}

TEST(EventStreamTransport, ThreeHundredEventsEachWayOverUdp)
{
    registerGameEventTypes();
    SocketLayer* previous = socketLayer;
    socketLayer = nullptr; // not deleted: the real layer is ours alone
    ASSERT_TRUE(io::createSocketLayer());
    setTransportThreadsEnabled(false);
    {
        // This inner scope ends before the socket layer is deleted: the link's destructor still
        // closes its two ends through that layer.
        halvo::test::MessageCapture quiet;
        halvo::test::RecordingServer recorder;
        halvo::test::FakeClock clock;
        // Loopback datagrams are there at once; a moment's wait covers a busy machine.
        EventLink link(clock, [] { std::this_thread::sleep_for(std::chrono::microseconds(200)); });
        link.connect(0);
        // The failure is tested with an if, not a return, because the threads and the previous
        // socket layer below must be restored for the tests that follow.
        if (!::testing::Test::HasFatalFailure())
            exchange(link, recorder, 3000);
    }
    setTransportThreadsEnabled(true);
    delete socketLayer;
    socketLayer = previous;
}
