/*
 * Drives a NetServer with hand-built datagrams and checks the replies, the events and the
 * counters. In the fixture tests a TestPeer puts packets on a simulated network, poll() lets the
 * server process them, drain() takes the resulting events, and the peer then reads its answers.
 * Time moves only when a test advances the clock, so time-outs need an advance followed by a poll.
 * The events and the peer's inbox keep filling until read, which is why tests empty them before
 * the step they examine. The last test instead uses real sockets and the server's own receive
 * thread.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Core/ByteOrder.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/IModule.h"
#include "Engine/IoNetwork/SocketLayer.h"
#include "ServerFixture.h"
#include "support/TestSupport.h"

namespace tovi::kov2 {
// Defined elsewhere and declared by hand, so its namespace, name and parameters must stay in step
// with the definition or the tests no longer link.
IModule* createModule_Engine_IoNetworkProtocolNew();
}

using namespace tovi::kov2;
using namespace tovi::kov2::io;
using namespace halvo::test;

namespace {

using ServerTest = ServerFixture;

} // namespace

TEST_F(ServerTest, HandshakeGivesIdZeroAndAgainAfterRemoval)
{
    start();
    TestPeer a(c_ip2, 5000);
    auto reply = request(a);
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->size(), 13u);
    EXPECT_EQ(packetType(reply->data()), PTConnectAccept);
    EXPECT_EQ((*reply)[0], 0);
    EXPECT_EQ((*reply)[8], 0); // the id
    // The request alone already takes an id, but the connection stays half-open until the accept
    // is acknowledged.
    EXPECT_EQ(server->getHalfOpenCount(), 1u);
    // The acknowledgement counts only with the accept's proof value.
    const uint32_t proof = readProof(reply->data());
    EXPECT_NE(proof, 0u);
    // Zero and a value one bit off are both ignored without an event. The half-open connection
    // survives them, since the correct acknowledgement below still completes it.
    for (uint32_t wrong : {0u, proof ^ 1u}) {
        a.send(c_serverAddress, makeConnectAcceptAck(0, wrong));
        poll();
        EXPECT_TRUE(drain().empty()) << wrong;
    }
    a.send(c_serverAddress, makeConnectAcceptAck(0, proof));
    poll();
    EXPECT_EQ(drain(), (std::vector<Event>{{0, PRNewConnection, ""}}));
    EXPECT_EQ(server->getHalfOpenCount(), 0u);

    std::string text;
    EXPECT_TRUE(server->getAddressText(0, text));
    EXPECT_EQ(text, "127.0.0.2:5000");
    EXPECT_EQ(server->getIp(0), 0x0200007fu);
    EXPECT_EQ(server->getHostAddress(), "127.0.0.1");

    // Disconnecting tells the peer three times; a second disconnect does nothing.
    EXPECT_EQ(server->disconnect(0, PRKicked, "bye"), PROk);
    // Empties the capture so that it can only show packets caused by the second disconnect. The
    // goodbyes of the first one still wait in the peer's inbox and are read below.
    net.clearCaptured();
    EXPECT_EQ(server->disconnect(0, PRKicked, "bye"), PRFailed);
    EXPECT_TRUE(net.captured().empty());
    auto goodbyes = ofType(a.receiveAll(), PTDisconnect);
    ASSERT_EQ(goodbyes.size(), 3u);
    // An 8-byte header, the 4-byte reason at offset 8 and a fixed 512-byte text field at offset 12
    // make 524, however short the text is.
    EXPECT_EQ(goodbyes[0].size(), 524u);
    EXPECT_EQ(readLE32(goodbyes[0].data() + 8), uint32_t(PRKicked));
    EXPECT_EQ(readTextField(goodbyes[0].data() + 12, 512), "bye");
    EXPECT_EQ(readProof(goodbyes[0].data()), proof); // its client believes only that
    EXPECT_EQ(server->getConnectionCount(), 1u); // until the next update
    poll();
    EXPECT_EQ(server->getConnectionCount(), 0u);

    TestPeer b(c_ip3, 5000);
    // Id 0 is free again only because the poll above removed the old connection. The next peer
    // then gets 1, although it shares the IP address and differs just in its port.
    EXPECT_EQ(connect(b), 0);
    TestPeer c(c_ip3, 5001);
    EXPECT_EQ(connect(c), 1);
}

TEST_F(ServerTest, VersionsAndMalformedRequests)
{
    start();
    TestPeer peer(c_ip2, 5000);
    struct Case {
        uint32_t protocol, version;
        int reason;
    } cases[] = {{4097, 1600, 23}, {4099, 1600, 24}, {4098, 1599, 23}, {4098, 1601, 24}};
    for (const Case& c : cases) {
        auto reply = request(peer, c.version, "", "", c.protocol);
        ASSERT_TRUE(reply);
        ConnectDeniedPacket denied = makeConnectDenied(0, c.reason);
        EXPECT_EQ(*reply, std::vector<uint8_t>(denied.begin(), denied.end()));
    }
    // Requests of 83 and 85 bytes are not requests.
    auto good = makeConnectRequest(1600, "", "");
    // A valid request is 84 bytes; dropping the last byte gives 83, and appending one to a full
    // copy gives 85.
    peer.send(c_serverAddress, std::vector<uint8_t>(good.begin(), good.end() - 1));
    std::vector<uint8_t> longer(good.begin(), good.end());
    longer.push_back(0);
    peer.send(c_serverAddress, longer);
    peer.send(c_serverAddress, std::vector<uint8_t>{1, 0}); // shorter than a header
    poll();
    EXPECT_TRUE(peer.receiveAll().empty());
    EXPECT_EQ(server->getConnectionCount(), 0u);
    // Four refused requests plus three malformed packets: the counter includes datagrams that are
    // dropped without an answer.
    EXPECT_EQ(server->getTotalPacketsReceived(), 7u);
}

TEST_F(ServerTest, ARepeatedRequestGetsTheSameIdAndDataBeforeTheAckGetsTheAcceptAgain)
{
    start();
    TestPeer a(c_ip2, 5000);
    ASSERT_TRUE(request(a));
    net.clock().advance(300);
    auto again = request(a);
    ASSERT_TRUE(again);
    // The repeat finds the existing half-open connection, so it gets id 0 again and the count
    // stays at 1.
    EXPECT_EQ((*again)[8], 0);
    EXPECT_EQ(server->getConnectionCount(), 1u);

    net.clock().advance(300);
    // Data from a half-open peer suggests that the accept went missing, so the server repeats it
    // and discards the payload.
    a.send(c_serverAddress, dataPacket(0, 1, 0, 0, "early", 0));
    poll();
    auto replies = a.receiveAll();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(packetType(replies[0].data()), PTConnectAccept);
    EXPECT_TRUE(drain().empty()); // not queued
}

TEST_F(ServerTest, PayloadsBothWaysWithDeliveryStatuses)
{
    start();
    TestPeer a(c_ip2, 5000);
    ASSERT_EQ(connect(a), 0);
    drain();
    // The arguments after the id are the packet's serial, the last serial it acknowledges, the
    // status mask, the payload and the proof. Serials start at 1 here, and 0, 0 acknowledges
    // nothing.
    a.send(c_serverAddress, dataPacket(0, 1, 0, 0, "hello", proof));
    a.send(c_serverAddress, dataPacket(0, 2, 0, 0, "world", proof));
    poll();
    EXPECT_EQ(drain(), (std::vector<Event>{{0, PROk, "hello"}, {0, PROk, "world"}}));

    EXPECT_EQ(server->send(0, "reply", 5, 0), PROk);
    EXPECT_EQ(server->send(7, "reply", 5, 0), PRInvalidParam);
    EXPECT_EQ(server->flush(7), PRFailed);
    EXPECT_EQ(server->flush(0), PROk);
    auto data = ofType(a.receiveAll(), PTData);
    ASSERT_EQ(data.size(), 1u);
    PacketHeader h = readHeader(data[0].data());
    EXPECT_EQ(h.serial, 1);
    EXPECT_EQ(h.ackSerial, 2);
    // Serials 1 and 2 both arrived, so two status bits are set alongside ackSerial 2.
    EXPECT_EQ(h.ackMask, 0b11u);
    EXPECT_EQ(std::string(data[0].begin() + c_dataHeaderSize, data[0].end()), "reply");
    EXPECT_TRUE(isSealed(data[0].data(), uint32_t(data[0].size()), proof));

    // The 9 is a value the server does not report here, so the later check for 1 proves that the
    // status was really written.
    uint8_t status = 9;
    EXPECT_FALSE(server->getPacketStatus(0, status));
    a.send(c_serverAddress, dataPacket(0, 3, 1, 1, "ack", proof));
    poll();
    EXPECT_TRUE(server->getPacketStatus(0, status));
    EXPECT_EQ(status, 1);
    drain();

    // More statuses than packets sent: anybody may have sent it, so it is
    // dropped untaken and the connection goes on.
    a.send(c_serverAddress, dataPacket(0, 4, 5, 0xff, "liar", proof));
    poll();
    EXPECT_TRUE(drain().empty());
    a.send(c_serverAddress, dataPacket(0, 4, 1, 1, "true", proof));
    poll();
    EXPECT_EQ(drain(), (std::vector<Event>{{0, PROk, "true"}}));
}

TEST_F(ServerTest, PingsLatencyTimeOutsAndThePeersDisconnect)
{
    start();
    TestPeer a(c_ip2, 5000);
    ASSERT_EQ(connect(a), 0);
    drain();
    a.receiveAll();

    net.clock().advance(3001);
    poll();
    auto pings = ofType(a.receiveAll(), PTPingRequest);
    ASSERT_EQ(pings.size(), 1u);
    ASSERT_EQ(pings[0].size(), 17u);
    EXPECT_TRUE(isSealed(pings[0].data(), 17, proof));
    uint32_t sentAt = readLE32(pings[0].data() + 8);
    EXPECT_EQ(pings[0][12], 0); // nothing sent yet
    net.clock().advance(40);
    // Latency is the current time minus the echoed send time. The clock moved 40 ms between ping
    // and response, hence 40.
    a.send(c_serverAddress, sealed(makePingResponse(0, sentAt, 0), proof));
    poll();
    uint32_t latency = 0;
    EXPECT_TRUE(server->getLatency(0, latency));
    EXPECT_EQ(latency, 40u);

    // A ping of the peer is answered, echoing its time.
    a.send(c_serverAddress, sealed(makePingRequest(0, 777), proof));
    poll();
    auto responses = ofType(a.receiveAll(), PTPingResponse);
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(readLE32(responses[0].data() + 8), 777u);
    EXPECT_EQ(responses[0].size(), 21u);
    EXPECT_TRUE(drain().empty());

    // Silent for longer than the time-out: PRTimeOut at every update until disconnected.
    net.clock().advance(30001);
    poll();
    poll();
    EXPECT_EQ(drain(), (std::vector<Event>{{0, PRTimeOut, ""}, {0, PRTimeOut, ""}}));
    // The time-out only reports; the connection keeps its id until it is disconnected here and the
    // following poll removes it.
    EXPECT_EQ(server->disconnect(0, PRTimeOut, ""), PROk);
    poll();
    EXPECT_EQ(server->getConnectionCount(), 0u);

    TestPeer b(c_ip3, 5000);
    ASSERT_EQ(connect(b), 0);
    drain();
    b.send(c_serverAddress, makeDisconnect(0, 55, "", proof));
    poll();
    // A goodbye from the peer yields two events: first the reason it sent, then PRDisconnect.
    EXPECT_EQ(drain(), (std::vector<Event>{{0, 55, ""}, {0, PRDisconnect, ""}}));
}

TEST_F(ServerTest, ReservedSlotsTable)
{
    ASSERT_TRUE(server->setReservedPassword("vip", 2));
    start(4);
    TestPeer peers[] = {{c_ip2, 1}, {c_ip2, 2}, {c_ip2, 3}, {c_ip2, 4}, {c_ip2, 5}, {c_ip2, 6}};
    // With 4 places and 2 reserved, two clients without the password fit and the third gets -30
    // even though ids 2 and 3 are free. Those go to "vip" clients, and once they are taken even
    // the password gives -2. connect() returns the id, or a negative value on refusal.
    EXPECT_EQ(connect(peers[0]), 0);
    EXPECT_EQ(connect(peers[1]), 1);
    EXPECT_EQ(connect(peers[2]), -30);
    EXPECT_EQ(connect(peers[3], "vip"), 2);
    EXPECT_EQ(connect(peers[4], "vip"), 3);
    EXPECT_EQ(connect(peers[5], "vip"), -2);
    EXPECT_EQ(server->getFreeReservedSlots(), 0);
    // A reserved client leaving gives its slot back.
    server->disconnect(2, PRDisconnect, "");
    poll();
    EXPECT_EQ(server->getFreeReservedSlots(), 1);
    EXPECT_EQ(connect(peers[5], "vip"), 2);
}

TEST_F(ServerTest, ReconnectSlotsAreHeldForThreeMinutes)
{
    ASSERT_TRUE(server->setReconnectPassword("rc", 2));
    // The refused call leaves the earlier setting untouched: "rc" and its two places still apply
    // below.
    EXPECT_FALSE(server->setReconnectPassword("toolong", 1));
    start(3);
    TestPeer a(c_ip2, 1), b(c_ip2, 2), c(c_ip2, 3);
    // Two places are held: one client without the password finds the server full.
    EXPECT_EQ(connect(a), 0);
    EXPECT_EQ(connect(b), -2);
    EXPECT_EQ(connect(b, "", "rc"), 1);
    EXPECT_EQ(server->getReconnectSlots(), 1);
    // Three minutes are 180000 ms, so this is just past the limit. The two connected clients have
    // also been silent too long, but they keep ids 0 and 1 because nobody disconnects them, so the
    // newcomer gets 2.
    net.clock().advance(180001);
    poll();
    EXPECT_EQ(server->getReconnectSlots(), 0);
    EXPECT_EQ(connect(c), 2);
}

TEST_F(ServerTest, PasswordsAndTheirLimits)
{
    // The limit is 32 characters inclusive, and a later accepted password replaces the earlier
    // one.
    EXPECT_FALSE(server->setPassword(std::string(33, 'p')));
    ASSERT_TRUE(server->setPassword(std::string(32, 'p')));
    ASSERT_TRUE(server->setPassword("secret"));
    EXPECT_FALSE(server->setReservedPassword(std::string(33, 'r'), 1));
    start();
    TestPeer a(c_ip2, 5000);
    EXPECT_EQ(connect(a, "wrong"), -17);
    // A correct beginning is not enough; the whole password must match. Refusals use up no id, so
    // the same peer still gets 0 afterwards.
    EXPECT_EQ(connect(a, "secre"), -17);
    EXPECT_EQ(connect(a, "secret"), 0);
}

TEST_F(ServerTest, InfoRequestsAnswerWithTheInfoText)
{
    start();
    server->setInfoText("Halvo server");
    TestPeer a(c_ip2, 5000);
    a.send(c_serverAddress, std::vector<uint8_t>{1, 0x00, 0x90, 0, 0, 0, 0}); // 7 bytes are enough
    poll();
    auto reply = a.receive();
    ASSERT_TRUE(reply);
    // The 8-byte header and a fixed 128-byte text field. The asking peer has no connection and
    // needs none.
    ASSERT_EQ(reply->size(), 136u);
    EXPECT_EQ((*reply)[0], 1);
    EXPECT_EQ(packetType(reply->data()), PTInfoReply);
    EXPECT_EQ(readTextField(reply->data() + 8, 128), "Halvo server");
}

TEST_F(ServerTest, ShutdownDisconnectsEveryoneAndLogs)
{
    start();
    TestPeer a(c_ip2, 5000), b(c_ip3, 5000);
    ASSERT_EQ(connect(a), 0);
    ASSERT_EQ(request(b)->size(), 13u); // half-open
    MessageCapture capture;
    server->shutdown();
    EXPECT_EQ(ofType(a.receiveAll(), PTDisconnect).size(), 3u);
    EXPECT_TRUE(b.receiveAll().empty()); // never answered: hears nothing
    EXPECT_TRUE(capture.contains(DTDebug, "Netserver shutdown"));
    // Two from the first peer, its request and its acknowledgement, and one from the second, which
    // only sent a request.
    EXPECT_TRUE(capture.contains(DTDebug, " Server:Total Packets received 3"));
    EXPECT_FALSE(server->isInitialised());
    poll(); // harmless
    EXPECT_EQ(server->flushAll(), PRFailed);
}

TEST_F(ServerTest, InitFailuresAndTheClassRegistration)
{
    MessageCapture capture;
    // Occupies the port first, so that the server's own bind fails.
    TestPeer squatter(0x7f000001, 14567);
    EXPECT_EQ(server->init("127.0.0.1", 14567, false), PRSocketFailed);
    EXPECT_TRUE(capture.contains(DTWarning, "Failed to bind socket"));
    EXPECT_TRUE(capture.contains(DTError, "UDP port 14567 on 127.0.0.1 is taken or cannot be bound"));
    EXPECT_FALSE(server->addAddressBan("1.2.3.4", "")); // no socket yet

    net.setStartupFails(true);
    // A different port, so that the failure comes from the socket layer's startup and not from the
    // occupied port.
    EXPECT_EQ(server->init("127.0.0.1", 14568, false), PRSocketFailed);
    EXPECT_TRUE(capture.contains(DTWarning, "Failed to initialize socketlayer"));

    IModule* module = createModule_Engine_IoNetworkProtocolNew();
    std::vector<ClassInfo> classes;
    module->getClasses(classes);
    ASSERT_EQ(classes.size(), 2u); // the client comes first
    EXPECT_EQ(classes[1].classId, 0x68ec88feu);
    EXPECT_EQ(classes[1].classIdentifier, "tovi.kov2.io.NetServer.Standard");
    IBase* made = classes[1].factory(INetServer::c_iid, nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->queryInterface(1), made->queryInterface(INetServer::c_iid));
    made->release();
    // An interface id that the class does not support gives null instead of an object.
    EXPECT_EQ(classes[1].factory(12345, nullptr), nullptr);
    module->release();
}

// The receive thread on the real socket layer: a client is answered without
// polling, and shutting down stops the thread at once.
TEST(NetServerThread, AnswersOnItsOwnAndStops)
{
    // This test does not use the fixture, so it fills the global socketLayer itself and has to
    // clear it again at the end.
    ASSERT_TRUE(io::createSocketLayer());
    MessageCapture capture;
    auto* server = new NetServer();
    server->setGameVersion(1600);
    // Port 0 lets the system choose a free port, which getBoundAddress then reports for the client
    // to connect to.
    ASSERT_EQ(server->init("127.0.0.1", 0, true), PROk);
    ASSERT_TRUE(server->usesThreads());
    SocketAddress bound;
    ASSERT_TRUE(server->getBoundAddress(bound));
    std::unique_ptr<UDPSocket> client =
        socketLayer->createConnectedSocket("127.0.0.1:" + std::to_string(bound.port), false);
    ASSERT_TRUE(client);
    auto request = makeConnectRequest(1600, "", "");
    client->send(request.data(), uint32_t(request.size()));
    std::vector<UDPSocket*> list{client.get()};
    // Waits for the reply without polling the server, so only the receive thread can have produced
    // it.
    ASSERT_EQ(socketLayer->waitForData(list, 5.0f), 1);
    uint8_t reply[64];
    EXPECT_EQ(client->receive(reply, sizeof reply), 13);
    server->shutdown();
    EXPECT_FALSE(server->usesThreads());
    EXPECT_TRUE(capture.contains(DTDebug, "vuq: receive thread successfully shut down"));
    EXPECT_TRUE(capture.contains(DTDebug, "NetServerThread returning from run()"));
    // The server and the client socket go before the layer they were using, and the global is
    // nulled so that later code does not find a dangling pointer.
    server->release();
    client.reset();
    delete socketLayer;
    socketLayer = nullptr;
}
