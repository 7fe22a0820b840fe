#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Core/ByteOrder.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/IModule.h"
#include "Engine/Io/BitStream.h"
#include "Engine/IoNetwork/SocketLayer.h"
#include "Engine/IoNetworkProtocolNew/NetClient.h"
#include "ServerFixture.h"
#include "support/TestSupport.h"

namespace tovi::kov2 {
IModule* createModule_Engine_IoNetworkProtocolNew();
}

using namespace tovi::kov2;
using namespace tovi::kov2::io;
using namespace halvo::test;

namespace {

constexpr uint32_t c_strangerIp = 0x7f000009;

// Counts the socket layer's reads (the real function stays behind it).
int (*g_realReceiveFrom)(tovi::platform::SocketHandle, void*, uint32_t, tovi::platform::SocketAddress&) = nullptr;
int g_receiveCalls = 0;
int countingReceiveFrom(tovi::platform::SocketHandle socket, void* buffer, uint32_t size,
                        tovi::platform::SocketAddress& from)
{
    ++g_receiveCalls;
    return g_realReceiveFrom(socket, buffer, size, from);
}

std::vector<uint8_t> bytes(const void* data, size_t size)
{
    const auto* p = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(p, p + size);
}

// A client on the in-memory network, polled by the test, and a raw peer in
// the server's place that speaks the wire format itself.
struct ClientTest : ::testing::Test {
    ClientTest()
    {
        setTransportThreadsEnabled(false);
        client->setGameVersion(1600);
        EXPECT_EQ(client->init(true), PROk);
    }
    ~ClientTest() override
    {
        client->release();
        setTransportThreadsEnabled(true);
    }

    ProtocolResult connectOnce(const std::string& password = "")
    {
        return client->connect("127.0.0.1", c_serverAddress.port, false, password, 9000, "");
    }
    // The request the server got; its sender becomes the client's address.
    std::vector<uint8_t> takeRequest()
    {
        auto request = server.receive(&clientAddress);
        return request ? *request : std::vector<uint8_t>{};
    }
    // The whole handshake without wait: the client is connected with the id
    // and echoes the accept's proof value.
    void connect(uint8_t id = 3, uint32_t serverTime = 1000)
    {
        ASSERT_EQ(connectOnce(), PRConnecting);
        ASSERT_EQ(takeRequest().size(), c_connectRequestSize);
        server.send(clientAddress, makeConnectAccept(0, id, serverTime, c_proof));
        ASSERT_EQ(connectOnce(), PROk);
        ASSERT_TRUE(client->isConnected());
        auto ack = server.receive();
        ASSERT_TRUE(ack);
        EXPECT_EQ(*ack, bytes(makeConnectAcceptAck(id, c_proof).data(), c_connectAcceptAckSize));
    }
    static constexpr uint32_t c_proof = 0x5eed1234;
    // Runs the reader until it has nothing more.
    void pump()
    {
        for (int i = 0; i < 1000 && client->processIncoming() != PRNoPacket; ++i) {
        }
    }
    // Everything the client's receive hands out until PRNoPacket.
    std::vector<int32_t> results()
    {
        std::vector<int32_t> found;
        uint8_t buffer[c_maxPacketSize];
        uint32_t length = 0;
        for (int32_t r; (r = client->receive(buffer, length)) != PRNoPacket;)
            found.push_back(r);
        return found;
    }
    std::vector<CapturedDatagram> sentToServer(uint8_t type) const
    {
        std::vector<CapturedDatagram> found;
        for (const CapturedDatagram& d : net.sentTo(c_serverAddress))
            if (d.bytes.size() >= c_packetHeaderSize && packetType(d.bytes.data()) == type)
                found.push_back(d);
        return found;
    }

    TestNetwork net;
    MessageCapture capture;
    NetClient* client = new NetClient();
    TestPeer server{c_serverAddress.ip, c_serverAddress.port};
    SocketAddress clientAddress;
};

} // namespace

TEST_F(ClientTest, SilentServerGetsThreeRequestsAndTheConnectFailsWithoutSpinning)
{
    g_realReceiveFrom = socketLayer->receiveFrom;
    socketLayer->receiveFrom = &countingReceiveFrom;
    g_receiveCalls = 0;
    const uint64_t start = net.clock().milliseconds();
    EXPECT_EQ(client->connect("127.0.0.1", c_serverAddress.port, true, "", 9000, ""), PRConnectFailed);
    const uint64_t took = net.clock().milliseconds() - start;
    socketLayer->receiveFrom = g_realReceiveFrom;

    auto requests = sentToServer(PTConnectRequest);
    ASSERT_EQ(requests.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(double(requests[i].sentAt - requests[0].sentAt), 3000.0 * double(i), 5.0) << i;
    EXPECT_NEAR(double(took), 9000.0, 10.0);
    EXPECT_TRUE(capture.contains(DTWarning, "Connection Denied, Timed oout"));
    EXPECT_EQ(capture.texts(DTWarning).size(), 4u); // three "Sending connect request" and the end
    EXPECT_FALSE(client->hasSocket());
    // The client slept in the socket wait; it did not read the socket nine
    // seconds long (a busy reader makes thousands of calls even on this clock).
    EXPECT_LT(g_receiveCalls, 30);
}

TEST_F(ClientTest, AcceptSetsTheClockToTheServersTime)
{
    ASSERT_EQ(connectOnce("secret"), PRConnecting);
    auto request = takeRequest();
    ASSERT_EQ(request.size(), c_connectRequestSize);
    EXPECT_EQ(request, bytes(makeConnectRequest(1600, "secret", "").data(), c_connectRequestSize));
    EXPECT_EQ(connectOnce("secret"), PRConnecting); // no answer yet: no second request
    EXPECT_FALSE(server.receive());

    net.clock().advance(40);
    EXPECT_EQ(client->getTime(), 40u);
    server.send(clientAddress, makeConnectAccept(0, 7, 100000));
    ASSERT_EQ(connectOnce("secret"), PROk);
    EXPECT_EQ(client->getTime(), 100000u);
    net.clock().advance(25);
    EXPECT_EQ(client->getTime(), 100025u);
    EXPECT_EQ(client->getConnectionId(), 7);
    EXPECT_TRUE(client->getClockSynchroniser().isSynchronising());
    EXPECT_EQ(server.receive(), bytes(makeConnectAcceptAck(7).data(), c_connectAcceptAckSize));
    EXPECT_FALSE(client->usesThread()); // threads are off for the whole test
}

TEST_F(ClientTest, DenialsEndTheConnectWithTheirReason)
{
    struct Case {
        int32_t reason;
        int32_t result;
        const char* text;
    };
    const Case cases[] = {
        {PRBanned, PRBanned, "Connection Denied, Banned from Server"},
        {PRInvalidPassword, PRInvalidPassword, "Connection Denied, invalid Password"},
        {25, 25, "Connection Denied. Unknown Reason"},
        // A denial must never read as success or as "still connecting".
        {PROk, PRConnectFailed, "Connection Denied. Unknown Reason"},
        {PRConnecting, PRConnectFailed, "Connection Denied. Unknown Reason"},
    };
    for (const Case& c : cases) {
        capture.clear();
        ASSERT_EQ(connectOnce(), PRConnecting);
        takeRequest();
        server.send(clientAddress, makeConnectDenied(0, c.reason));
        EXPECT_EQ(connectOnce(), c.result) << c.reason;
        EXPECT_FALSE(client->hasSocket());
        EXPECT_FALSE(client->isConnected());
        EXPECT_TRUE(capture.contains(DTWarning, c.text)) << c.reason;
    }
    // Accepts and denials of the wrong size come from another version.
    ASSERT_EQ(connectOnce(), PRConnecting);
    takeRequest();
    std::vector<uint8_t> accept = bytes(makeConnectAccept(0, 1, 5).data(), c_connectAcceptSize);
    accept.push_back(0);
    server.send(clientAddress, accept);
    EXPECT_EQ(connectOnce(), PRNewVersion);
}

TEST_F(ClientTest, PasswordsOfThirtyTwoCharactersAreRefusedBeforeSending)
{
    const std::string longest(31, 'p');
    ASSERT_EQ(connectOnce(longest), PRConnecting);
    auto request = takeRequest();
    ASSERT_EQ(request.size(), c_connectRequestSize);
    EXPECT_EQ(readTextField(request.data() + c_requestPasswordOffset, c_passwordFieldSize), longest);
    server.send(clientAddress, makeConnectDenied(0, PRInvalidPassword));
    EXPECT_EQ(connectOnce(longest), PRInvalidPassword);

    net.clearCaptured();
    EXPECT_EQ(connectOnce(std::string(32, 'p')), PRInvalidPassword);
    EXPECT_TRUE(net.captured().empty());
    // The refusal left nothing half made: the next connect starts afresh.
    ASSERT_EQ(connectOnce("ok"), PRConnecting);
    EXPECT_EQ(takeRequest().size(), c_connectRequestSize);
}

TEST_F(ClientTest, DatagramsOfStrangersAreNotRead)
{
    TestPeer stranger(c_strangerIp, 7000);
    ASSERT_EQ(connectOnce(), PRConnecting);
    takeRequest();
    // An accept from anybody else does not connect the client.
    stranger.send(clientAddress, makeConnectAccept(0, 9, 5));
    EXPECT_EQ(connectOnce(), PRConnecting);
    TestPeer sameIp(c_serverAddress.ip, 14568);
    sameIp.send(clientAddress, makeConnectDenied(0, PRBanned));
    EXPECT_EQ(connectOnce(), PRConnecting);
    server.send(clientAddress, makeConnectAccept(0, 2, 5));
    ASSERT_EQ(connectOnce(), PROk);
    server.receive();

    stranger.send(clientAddress, makeDisconnect(0, PRKicked, "forged"));
    auto ping = makePingRequest(0, 77);
    stranger.send(clientAddress, ping);
    sameIp.send(clientAddress, makeDataPacket(PacketHeader{0, 1, 0, PTData, 0}, "x", 1));
    pump();
    EXPECT_TRUE(results().empty());
    EXPECT_EQ(client->getDisconnectText(), "");
    EXPECT_TRUE(stranger.receiveAll().empty()); // no ping answered
    EXPECT_EQ(client->getConnection()->getPacketsReceived(), 0u);
}

TEST_F(ClientTest, ShortControlPacketsReadMissingBytesAsZeros)
{
    connect(4);
    server.send(clientAddress, makeDisconnect(0, 0x33000015, "first text", c_proof));
    pump();
    EXPECT_EQ(client->getDisconnectText(), "first text");
    EXPECT_EQ(results(), (std::vector<int32_t>{0x33000015, PRDisconnect}));

    // A 10-byte disconnect: the reason's high bytes and the text did not come.
    auto shortDisconnect = makeDisconnect(0, 0x0105, "second", c_proof);
    server.send(clientAddress, shortDisconnect.data(), 10);
    pump();
    EXPECT_EQ(client->getDisconnectText(), "");
    EXPECT_EQ(results(), (std::vector<int32_t>{0x0105, PRDisconnect}));
    bool asserted = false;
    for (const CapturedMessage& m : capture.messages())
        asserted |= m.type == DTAssert && m.expression == "size == sizeof(DisconnectPacket)";
    EXPECT_TRUE(asserted);

    // A ping cut before its check is not answered; a whole one is.
    auto shortPing = sealed(makePingRequest(0, 0x11223344), c_proof);
    server.send(clientAddress, shortPing.data(), 10);
    pump();
    EXPECT_TRUE(ofType(server.receiveAll(), PTPingResponse).empty());
    server.send(clientAddress, sealed(makePingRequest(0, 0xaabbccdd), c_proof));
    pump();
    auto answers = ofType(server.receiveAll(), PTPingResponse);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(readLE32(answers[0].data() + c_pingTimeOffset), 0xaabbccddu);
    EXPECT_TRUE(isSealed(answers[0].data(), uint32_t(answers[0].size()), c_proof));

    // A ping response cut after its header changes nothing.
    auto shortResponse = makePingResponse(0, 0, 0);
    server.send(clientAddress, shortResponse.data(), 7);
    pump();
    EXPECT_TRUE(client->isConnected());

    // Too short for a header, or of no known type.
    uint8_t tiny[3] = {0, 0, 0};
    server.send(clientAddress, tiny, sizeof tiny);
    EXPECT_EQ(client->processIncoming(), PRIgnored);
    EXPECT_TRUE(capture.contains(DTDebug, "Invalid packet received"));
    std::vector<uint8_t> odd(12, 0);
    writeLE16(odd.data() + 1, uint16_t(12 << 12));
    server.send(clientAddress, odd);
    EXPECT_EQ(client->processIncoming(), PRIgnored);
    EXPECT_TRUE(capture.contains(DTDebug, "Invalid packet type 12"));
}

TEST_F(ClientTest, PingsEvery200MsUntilTheWindowIsFullThenEvery3sAndTheClockFollowsTheServer)
{
    // The server's clock runs 30 ms ahead of what its accept said.
    const uint64_t serverOffset = 1000000;
    auto serverClock = [&] { return uint32_t(net.clock().milliseconds() + serverOffset); };
    connect(1, serverClock() - 30);
    net.setFaults({.latency = 10});
    net.clearCaptured();
    EXPECT_EQ(client->getTime(), serverClock() - 30);
    for (int ms = 0; ms < 10000; ++ms) {
        net.clock().advance(1);
        pump();
        for (const auto& packet : ofType(server.receiveAll(), PTPingRequest))
            server.send(clientAddress,
                        sealed(makePingResponse(0, readLE32(packet.data() + c_pingTimeOffset), serverClock()), c_proof));
    }
    auto pings = sentToServer(PTPingRequest);
    ASSERT_EQ(pings.size(), 33u);
    for (size_t i = 1; i < 32; ++i)
        EXPECT_NEAR(double(pings[i].sentAt - pings[i - 1].sentAt), 200.0, 2.0) << i;
    EXPECT_NEAR(double(pings[32].sentAt - pings[31].sentAt), 3000.0, 2.0);
    EXPECT_TRUE(client->getClockSynchroniser().isWindowFull());
    EXPECT_EQ(client->getClockSynchroniser().getBound(), 20u);
    // Corrected once the window was full: the client reads the server's clock.
    EXPECT_EQ(client->getTime(), serverClock());
    uint32_t latency = 0;
    ASSERT_TRUE(client->getLatency(latency));
    EXPECT_EQ(latency, 20u);
}

TEST(ClockSynchroniser, CorrectsAheadBeyondTheThresholdAndBehindAtAll)
{
    ClockSynchroniser sync;
    sync.start();
    // Round trips of 0 or of a second and more are not sampled.
    EXPECT_EQ(sync.addRoundTrip(0, 500, 0), 0);
    EXPECT_EQ(sync.addRoundTrip(1000, 500, 0), 0);
    EXPECT_EQ(sync.addRoundTrip(5000, 500, 0), 0);
    EXPECT_EQ(sync.getSampleIndex(), 0u);
    for (uint32_t i = 0; i < 31; ++i)
        EXPECT_EQ(sync.addRoundTrip(20 + i, 10000, 0), 0); // window not full: nothing changes
    EXPECT_FALSE(sync.isWindowFull());
    EXPECT_EQ(sync.addRoundTrip(20, 990, 1000), 0);
    EXPECT_TRUE(sync.isWindowFull());
    EXPECT_EQ(sync.getBound(), 29u); // the 11th smallest of 20, 20, 21 ... 50

    // s + a/2 - c with a = 20: the estimate of the server's clock now.
    struct Case {
        uint32_t server;
        int32_t correction;
    };
    const Case cases[] = {{1000 - 10 + 3, 0}, {1000 - 10 + 5, 0}, {1000 - 10 + 6, 6}, {1000 - 10 - 1, -1},
                          {1000 - 10 - 400, -400}, {1000 - 10 + 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(sync.addRoundTrip(20, c.server, 1000), c.correction) << c.server;
    // A round trip slower than the bound is not trusted.
    EXPECT_EQ(sync.addRoundTrip(400, 50000, 1000), 0);
    // Across the wrap of the 32-bit clock.
    EXPECT_EQ(sync.addRoundTrip(20, 6, 0xfffffffeu), 18);
}

TEST_F(ClientTest, TimesOutAcrossTheClocksWrap)
{
    connect();
    pump();
    EXPECT_TRUE(results().empty());
    // Just before the client's 32-bit clock wraps, the server is heard.
    net.clock().advance(0xffffffffull - 1000 - client->getConnection()->getLastReceiveTime());
    server.send(clientAddress, sealed(makePingRequest(0, 1), c_proof));
    pump();
    results(); // the long silence before the ping timed the connection out once
    capture.clear();
    net.clock().advance(20000);
    pump();
    EXPECT_TRUE(results().empty());
    net.clock().advance(10500);
    pump();
    EXPECT_EQ(results(), (std::vector<int32_t>{PRTimeOut}));
    EXPECT_FALSE(capture.texts(DTDebug).empty());
    bool logged = false;
    for (const std::string& text : capture.texts(DTDebug))
        logged |= text.rfind("Connection Timed out time ", 0) == 0;
    EXPECT_TRUE(logged);
    EXPECT_TRUE(client->isConnected()); // the owner decides what to do
}

// Data and pings from the server's own address without the check of this
// session's proof (a forger off the path, who never saw the accept) change
// nothing: no payload, no serial, no acknowledgement, no time-out reset; nor
// do disconnects and denials without the proof. The server's own still arrive.
TEST_F(ClientTest, DataAndPingsWithoutTheSessionsCheckChangeNothing)
{
    connect(5);
    client->send("mine", 4, 0);
    client->flush();
    server.receiveAll();
    const uint32_t heardAt = client->getConnection()->getLastReceiveTime();
    net.clock().advance(100);
    for (uint32_t serial = 0; serial < 64; ++serial) {
        for (uint32_t proof : {0u, c_proof ^ 0x80000000u}) {
            server.send(clientAddress, dataPacket(0, serial, 1, 1, "forged", proof));
            PingRequestPacket ping = makePingRequest(0, 1);
            writeHeader(ping.data(), PacketHeader{0, uint8_t(serial), 1, PTPingRequest, 1});
            ping[c_pingRequestFlagOffset] = 1;
            server.send(clientAddress, sealed(ping, proof));
        }
    }
    pump();
    EXPECT_TRUE(results().empty());
    EXPECT_TRUE(server.receiveAll().empty()); // no ping answered
    const SWConnection* connection = client->getConnection();
    EXPECT_EQ(connection->getLastReceivedSerial(), 0u);
    EXPECT_EQ(connection->getPendingStatuses(), 0u);
    EXPECT_EQ(connection->getLastReceiveTime(), heardAt);
    EXPECT_EQ(connection->getPacketsRefused(), 4u * 64);
    // Nor do a disconnect or a late denial without the accept's proof end the session.
    server.send(clientAddress, makeDisconnect(0, PRKicked, "forged"));
    server.send(clientAddress, makeDisconnect(0, PRKicked, "forged", c_proof ^ 1));
    server.send(clientAddress, makeConnectDenied(0, PRBanned));
    pump();
    EXPECT_TRUE(results().empty());
    EXPECT_EQ(client->getDisconnectText(), "");

    server.send(clientAddress, dataPacket(0, 1, 1, 1, "real", c_proof));
    pump();
    uint8_t buffer[c_maxPacketSize];
    uint32_t length = 0;
    ASSERT_EQ(client->receive(buffer, length), PROk);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), length), "real");
    uint8_t status = 0;
    EXPECT_TRUE(client->getPacketStatus(status));
    EXPECT_EQ(status, 1);
}

// A server that judged the password only after the proof of address denies
// after its accept: the connection ends with the reason.
TEST_F(ClientTest, ADenialAfterTheAcceptEndsTheConnection)
{
    connect(4);
    server.send(clientAddress, makeConnectDenied(0, PRInvalidPassword));
    pump();
    EXPECT_TRUE(results().empty()) << "a denial without the accept's proof is anybody's";
    server.send(clientAddress, makeConnectDenied(0, PRInvalidPassword, c_proof));
    pump();
    EXPECT_EQ(results(), (std::vector<int32_t>{PRInvalidPassword, PRDisconnect}));
}

TEST_F(ClientTest, ClosingTellsTheServerThreeTimes)
{
    connect(6);
    client->close();
    auto goodbyes = ofType(server.receiveAll(), PTDisconnect);
    ASSERT_EQ(goodbyes.size(), 3u);
    EXPECT_EQ(goodbyes[0], bytes(makeDisconnect(6, PRDisconnect, "", c_proof).data(), c_disconnectSize));
    EXPECT_FALSE(client->isConnected());
    EXPECT_EQ(client->flush(), PRFailed);
    EXPECT_TRUE(capture.contains(DTDebug, "Connection Stats 6"));
}

// Against the real transport server on the in-memory network: payloads both
// ways, delivery statuses from the server's acknowledgements, and a close
// that the server hears.
using ClientServerTest = ServerFixture;

TEST_F(ClientServerTest, ExchangesDataAndLeaves)
{
    ServerFixture& f = *this;
    f.start();
    auto* client = new NetClient();
    client->setGameVersion(1600);
    ASSERT_EQ(client->init(false), PROk);
    ASSERT_EQ(client->connect("127.0.0.1", c_serverAddress.port, false, "", 30000, ""), PRConnecting);
    f.poll();
    ASSERT_EQ(client->connect("127.0.0.1", c_serverAddress.port, false, "", 30000, ""), PROk);
    f.poll();
    EXPECT_EQ(f.drain(), (std::vector<Event>{{0, PRNewConnection, ""}}));

    ASSERT_EQ(client->send("hello", 5, 0), PROk);
    ASSERT_EQ(client->flush(), PROk);
    f.poll();
    EXPECT_EQ(f.drain(), (std::vector<Event>{{0, PROk, "hello"}}));
    ASSERT_EQ(f.server->send(0, "world", 5, 0), PROk);
    f.server->flushAll();
    while (client->processIncoming() != PRNoPacket) {
    }
    BitStream stream(c_maxPacketSize);
    ASSERT_EQ(client->receiveBitStream(stream), PROk);
    EXPECT_EQ(stream.getMode(), BitStream::c_modeRead);
    EXPECT_EQ(stream.getSizeInBytes(), 5u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.getData()), 5), "world");
    EXPECT_EQ(client->receiveBitStream(stream), PRNoPacket);
    uint8_t status = 9;
    ASSERT_TRUE(client->getPacketStatus(status));
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(client->getPacketStatus(status));

    client->close();
    client->release();
    f.poll();
    // Each of the three disconnect packets posts its reason and the disconnect.
    EXPECT_EQ(f.drain(), std::vector<Event>(6, Event{0, PRDisconnect, ""}));
}

// The receive thread on the real socket layer: a waiting connect, then the
// thread reads the server's data without the owner polling; close stops it.
TEST(NetClientThread, ReadsOnItsOwnAndStops)
{
    ASSERT_TRUE(io::createSocketLayer());
    MessageCapture capture;
    auto* server = new NetServer();
    server->setGameVersion(1600);
    ASSERT_EQ(server->init("127.0.0.1", 0, true), PROk);
    SocketAddress bound;
    ASSERT_TRUE(server->getBoundAddress(bound));
    auto* client = new NetClient();
    client->setGameVersion(1600);
    ASSERT_EQ(client->init(true), PROk);
    ASSERT_EQ(client->connect("127.0.0.1", bound.port, true, "", 5000, ""), PROk);
    EXPECT_TRUE(client->usesThread());

    auto until = [](auto done) {
        for (int i = 0; i < 500; ++i) {
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    };
    uint8_t buffer[c_maxPacketSize];
    int32_t id = -1;
    uint32_t length = 0;
    EXPECT_TRUE(until([&] { return server->receive(id, buffer, length) == PRNewConnection; }));
    ASSERT_EQ(server->send(id, "ping!", 5, 0), PROk);
    server->flush(id);
    EXPECT_TRUE(until([&] { return client->receive(buffer, length) == PROk; }));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), length), "ping!");

    client->close();
    EXPECT_FALSE(client->usesThread());
    EXPECT_TRUE(capture.contains(DTDebug, "Exiting clientReceiveThread"));
    EXPECT_TRUE(until([&] { return server->receive(id, buffer, length) == PRDisconnect; }));
    client->release();
    server->shutdown();
    server->release();
    delete socketLayer;
    socketLayer = nullptr;
}

TEST(NetClientRegistration, ClassAndInterfaces)
{
    IModule* module = createModule_Engine_IoNetworkProtocolNew();
    std::vector<ClassInfo> classes;
    module->getClasses(classes);
    ASSERT_EQ(classes.size(), 2u);
    EXPECT_EQ(classes[0].classId, 0x4381bdfeu);
    EXPECT_EQ(classes[0].classIdentifier, "tovi.kov2.io.NetClient.Standard");
    EXPECT_EQ(classes[1].classIdentifier, "tovi.kov2.io.NetServer.Standard");

    IBase* made = classes[0].factory(0x49bff6fe, nullptr);
    ASSERT_NE(made, nullptr);
    auto* client = static_cast<INetClient*>(made);
    EXPECT_EQ(client->getMaxPacketSize(), 1472u);
    EXPECT_EQ(client->getTimeout(), 30000u);
    EXPECT_EQ(made->queryInterface(1), made->queryInterface(INetClient::c_iid));
    EXPECT_EQ(static_cast<INetClient*>(made->queryInterface(INetClient::c_iid)), client);
    EXPECT_EQ(made->queryInterface(INetServer::c_iid), nullptr);
    IBase* base = classes[0].factory(1, nullptr);
    ASSERT_NE(base, nullptr);
    EXPECT_NE(base->queryInterface(INetClient::c_iid), nullptr);
    base->release();
    made->release();
    // Any other interface: nothing, and the object made for it is gone again (the leak check sees it).
    EXPECT_EQ(classes[0].factory(0x2b9243ff, nullptr), nullptr);
    EXPECT_EQ(classes[0].factory(0x49bff6fe, module), nullptr);
    module->release();
}

// A server can move a client's clock as far as it likes; the offset wraps
// with the 32-bit readings instead of overflowing.
TEST(TransportClock, OffsetsWrapWithTheReadings)
{
    FakeClock clock;
    TransportClock transport;
    clock.advance(100);
    transport.addOffset(0x7ffffff0);
    transport.addOffset(0x20);
    EXPECT_EQ(transport.now(), uint32_t(100u + 0x80000010u));
    transport.addOffset(-0x30);
    EXPECT_EQ(transport.now(), uint32_t(100u + 0x7fffffe0u));
}
