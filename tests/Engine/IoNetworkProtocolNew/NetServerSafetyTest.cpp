// What the server does with peers that lie, flood or guess, and with a clock
// that wraps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Core/ByteOrder.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/IoNetworkProtocolNew/ServerGuard.h"
#include "ServerFixture.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::io;
using namespace halvo::test;

namespace {

using ServerSafetyTest = ServerFixture;


size_t countSentOfType(const TestNetwork& net, uint8_t type, size_t size)
{
    size_t count = 0;
    for (const CapturedDatagram& d : net.captured())
        if (d.bytes.size() == size && packetType(d.bytes.data()) == type)
            ++count;
    return count;
}

} // namespace

// The 32-bit millisecond clock wraps after 49.7 days: pings, time-outs and
// the reconnect window go by unsigned differences across it.
TEST_F(ServerSafetyTest, TimesWorkAcrossTheClockWrap)
{
    ASSERT_TRUE(server->setReconnectPassword("rc", 1));
    start();
    net.clock().advance(0x100000000ull - 5000); // the transport clock is 5 s short of the wrap
    TestPeer a(c_ip2, 5000);
    ASSERT_EQ(connect(a), 0);
    poll(); // the first ping
    drain();
    a.receiveAll();
    net.clock().advance(1000);
    poll();
    EXPECT_TRUE(drain().empty());                            // no time-out yet
    EXPECT_TRUE(ofType(a.receiveAll(), PTPingRequest).empty()); // nor a ping every update
    net.clock().advance(6000); // past the wrap
    poll();
    EXPECT_EQ(ofType(a.receiveAll(), PTPingRequest).size(), 1u);
    EXPECT_TRUE(drain().empty());
    net.clock().advance(25000);
    poll();
    EXPECT_EQ(drain(), (std::vector<Event>{{0, PRTimeOut, ""}}));

    // A half-open connection made just before the next wrap lasts its 5 s, not
    // less, and the reconnect window holds across the wrap too.
    net.clock().advance(0x100000000ull - 29000); // 2 s short of the next wrap
    poll();
    ASSERT_TRUE(server->setReconnectPassword("rc", 1));
    TestPeer b(c_ip3, 5000);
    ASSERT_TRUE(request(b));
    net.clock().advance(4000);
    poll();
    EXPECT_EQ(server->getHalfOpenCount(), 1u);
    EXPECT_EQ(server->getReconnectSlots(), 1);
    net.clock().advance(1001);
    poll();
    poll();
    EXPECT_EQ(server->getHalfOpenCount(), 0u);
}

// A reserved or reconnect slot is only taken by a client that gets in: a
// denial after the slot check leaves the slots as they were.
TEST_F(ServerSafetyTest, DeniedClientsTakeNoSlots)
{
    ASSERT_TRUE(server->setReservedPassword("vip", 1));
    start(1);
    TestPeer a(c_ip2, 1), b(c_ip2, 2);
    EXPECT_EQ(connect(a, "vip"), 0);
    EXPECT_EQ(server->getFreeReservedSlots(), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(connect(b, "vip"), -2);
    EXPECT_EQ(server->getFreeReservedSlots(), 0);
    server->disconnect(0, PRDisconnect, "");
    poll();
    EXPECT_EQ(server->getFreeReservedSlots(), 1);
    EXPECT_EQ(connect(b, "vip"), 0);
}

TEST_F(ServerSafetyTest, DeniedClientsTakeNoReconnectSlots)
{
    ASSERT_TRUE(server->setReconnectPassword("rc", 2));
    start(1);
    TestPeer a(c_ip2, 1), b(c_ip2, 2);
    EXPECT_EQ(connect(a, "", "rc"), 0);
    EXPECT_EQ(connect(b, "", "rc"), -2);
    EXPECT_EQ(server->getReconnectSlots(), 1);
}

// A connection whose construction fails part-way is dropped unanswered and its id stays free.
TEST_F(ServerSafetyTest, AConnectionThatCannotBeMadeLeavesNoTrace)
{
    start();
    TestPeer a(c_ip2, 5000);
    for (int failing = 0; failing < 5; ++failing) {
        setTransportAllocationFailure(failing);
        EXPECT_FALSE(request(a)) << failing;
        setTransportAllocationFailure(-1);
        EXPECT_EQ(server->getConnectionCount(), 0u);
    }
    EXPECT_EQ(connect(a), 0);
}

TEST_F(ServerSafetyTest, HalfOpenConnectionsAreFewShortLivedAndNeverToldGoodbye)
{
    start();
    // Three from one address: the third evicts the first.
    TestPeer x1(c_ip2, 1), x2(c_ip2, 2), x3(c_ip2, 3);
    ASSERT_TRUE(request(x1));
    ASSERT_TRUE(request(x2));
    ASSERT_TRUE(request(x3));
    EXPECT_EQ(server->getConnectionCount(), 2u);
    x1.send(c_serverAddress, makeConnectAcceptAck(0));
    poll();
    EXPECT_TRUE(drain().empty()); // its id went to x3, whose address differs

    // From many addresses: never more than eight.
    std::vector<std::unique_ptr<TestPeer>> crowd;
    for (uint32_t i = 0; i < 12; ++i) {
        crowd.push_back(std::make_unique<TestPeer>(0x0a000001 + i, 7000));
        ASSERT_TRUE(request(*crowd.back()));
    }
    EXPECT_EQ(server->getHalfOpenCount(), NetServer::c_maxHalfOpen);
    // A real client still gets in, and stays.
    TestPeer real(c_ip3, 5000);
    ASSERT_GE(connect(real), 0); // its request evicted the oldest
    EXPECT_EQ(server->getHalfOpenCount(), NetServer::c_maxHalfOpen - 1);

    // Five seconds on they are gone, without a single disconnect packet.
    net.clearCaptured();
    net.clock().advance(5001);
    poll();
    poll();
    EXPECT_EQ(server->getHalfOpenCount(), 0u);
    EXPECT_EQ(server->getConnectionCount(), 1u);
    EXPECT_EQ(countSentOfType(net, PTDisconnect, c_disconnectSize), 0u);
}

TEST_F(ServerSafetyTest, AcceptsAreResentAtMostFourTimesASecond)
{
    start();
    TestPeer a(c_ip2, 5000);
    net.clearCaptured();
    ASSERT_TRUE(request(a));
    for (int ms = 0; ms < 1000; ms += 10) {
        a.send(c_serverAddress, makePingRequest(0, 1));
        poll();
        net.clock().advance(10);
    }
    EXPECT_EQ(countSentOfType(net, PTConnectAccept, c_connectAcceptSize), 4u);
}

TEST_F(ServerSafetyTest, InfoRepliesAreRationed)
{
    start();
    InfoRequestPacket info = makeInfoRequest();
    TestPeer a(c_ip2, 5000);
    for (int i = 0; i < 10; ++i)
        a.send(c_serverAddress, info);
    poll();
    EXPECT_EQ(a.receiveAll().size(), ServerGuard::c_infoRepliesPerAddress);

    net.clock().advance(1000); // a new second
    std::vector<std::unique_ptr<TestPeer>> crowd;
    for (uint32_t i = 0; i < 60; ++i) {
        crowd.push_back(std::make_unique<TestPeer>(0x0a000001 + i, 7000));
        for (int k = 0; k < 3; ++k)
            crowd.back()->send(c_serverAddress, info);
    }
    net.clearCaptured();
    poll();
    EXPECT_EQ(countSentOfType(net, PTInfoReply, c_infoReplySize), ServerGuard::c_infoRepliesTotal);
    net.clock().advance(1000); // a new second
    a.send(c_serverAddress, info);
    poll();
    EXPECT_EQ(a.receiveAll().size(), 1u);
}

TEST_F(ServerSafetyTest, WrongPasswordsEarnSilenceAndNoPasswordIsLogged)
{
    MessageCapture capture;
    ASSERT_TRUE(server->setPassword("s3cret-pass"));
    start();
    TestPeer a(c_ip2, 5000), a2(c_ip2, 5001), b(c_ip3, 5000);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(connect(a, "guess-" + std::to_string(i)), -17);
    // Any port of the address now goes unanswered, even with the right password.
    EXPECT_EQ(connect(a2, "s3cret-pass"), -1);
    EXPECT_EQ(connect(a, "guess-5"), -1);
    EXPECT_EQ(connect(b, "s3cret-pass"), 0); // other addresses are not affected
    net.clock().advance(30000);
    EXPECT_EQ(connect(a2, "s3cret-pass"), 1);

    size_t warnings = 0;
    for (const CapturedMessage& m : capture.messages()) {
        EXPECT_EQ(m.text.find("s3cret"), std::string::npos) << m.text;
        EXPECT_EQ(m.text.find("guess"), std::string::npos) << m.text;
        warnings += m.text.find("Too many wrong passwords from 127.0.0.2") != std::string::npos;
    }
    EXPECT_EQ(warnings, 1u);

    // Bytes after the text's zero are not part of it.
    auto request = makeConnectRequest(1600, "s3cret-pass", "");
    request[16 + 12] = 'x';
    TestPeer c(0x7f000004, 5000);
    c.send(c_serverAddress, request);
    poll();
    EXPECT_EQ(c.receive()->size(), 13u);
}

TEST_F(ServerSafetyTest, OneReaderPassTakesAtMost1024Datagrams)
{
    start();
    TestPeer a(c_ip2, 5000);
    std::vector<uint8_t> junk(7, 0);
    for (int i = 0; i < 1500; ++i)
        a.send(c_serverAddress, junk);
    poll();
    EXPECT_EQ(server->getTotalPacketsReceived(), 1024u);
    poll();
    EXPECT_EQ(server->getTotalPacketsReceived(), 1500u);
}

TEST_F(ServerSafetyTest, ForeignAndMalformedDatagramsChangeNothing)
{
    start();
    TestPeer a(c_ip2, 5000), stranger(c_ip3, 5000);
    ASSERT_EQ(connect(a), 0);
    drain();
    // The right id from another address, a wrong size of every control type, an unknown type.
    stranger.send(c_serverAddress, makeDataPacket(PacketHeader{0, 1, 0, PTData, 0}, "x", 1));
    std::vector<uint8_t> pingShort(12, 0), disconnectShort(523, 0), badType(20, 0);
    writeLE16(pingShort.data() + 1, makeHeaderWord(0, 0, PTPingRequest));
    writeLE16(disconnectShort.data() + 1, makeHeaderWord(0, 0, PTDisconnect));
    writeLE16(badType.data() + 1, makeHeaderWord(0, 0, 6));
    for (auto* p : {&pingShort, &disconnectShort, &badType})
        a.send(c_serverAddress, *p);
    // A data packet whose length runs past its end is queued and then refused.
    std::vector<uint8_t> lying = makeDataPacket(PacketHeader{0, 1, 0, PTData, 0}, "abc", 3);
    writeLE16(lying.data() + c_dataLengthOffset, 1463);
    a.send(c_serverAddress, lying);
    poll();
    EXPECT_EQ(drain(), (std::vector<Event>{{0, PRFailed, ""}}));
    EXPECT_EQ(server->getConnectionCount(), 1u);
}
