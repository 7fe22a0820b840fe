/*
 * Tests UDPSocket from address parsing up to sending, waiting and error reporting. Most tests
 * build a TestNetwork first and then use the global socketLayer without creating one; sends are
 * captured there and time is taken from a test clock. The last two tests create the real layer and
 * must release their sockets, delete the layer and clear the pointer themselves. A socket sends to
 * its current peer address, which receiveFrom, setPeerAddress and setBroadcast change, so the
 * order of calls within a test matters.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/IoNetwork/SocketLayer.h"
#include "Engine/IoNetwork/UDPSocket.h"
#include "support/TestNetwork.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using halvo::test::MessageCapture;
using halvo::test::TestNetwork;
using halvo::test::TestPeer;
using io::SocketAddress;
using io::UDPSocket;

namespace {

constexpr uint32_t c_ip1 = 0x7f000001;
constexpr uint32_t c_ip2 = 0x7f000002;

// Copies the characters without a closing null, which matches the lengths passed to send, such as
// 4 for "back".
std::vector<uint8_t> bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

} // namespace

TEST(UDPSocketAddresses, SplitMakeFormatAndCompare)
{
    // The last colon separates host and port, so "a:b:5" gives host "a:b" and port 5. A port that
    // is missing or not a number becomes 0, but the split still succeeds.
    struct Case {
        const char* text;
        const char* host;
        uint16_t port;
    } cases[] = {{"10.0.0.1", "10.0.0.1", 0}, {"a:b:5", "a:b", 5}, {":14567", "", 14567}, {"host:x", "host", 0}};
    for (const Case& c : cases) {
        std::string host;
        // Starts at a value no case expects, which shows that the port is written even when the
        // text has none.
        uint16_t port = 99;
        EXPECT_TRUE(UDPSocket::splitAddress(c.text, host, port));
        EXPECT_EQ(host, c.host) << c.text;
        EXPECT_EQ(port, c.port) << c.text;
    }

    SocketAddress a;
    UDPSocket::makeAddress(":80", a);
    EXPECT_EQ(a.ip, 0u);
    EXPECT_EQ(a.port, 80);
    UDPSocket::makeAddress("1.2.3.4:5", a);
    EXPECT_EQ(a.ip, 0x01020304u);
    // Unlike resolve, makeAddress does no lookup: a name turns into the broadcast address, which
    // is why binding to "localhost:5001" fails further down.
    UDPSocket::makeAddress("localhost:5", a); // a name is never bound
    EXPECT_EQ(a.ip, 0xffffffffu);

    EXPECT_EQ(UDPSocket::addressToString(SocketAddress{0x01020304, 14567}), "1.2.3.4:14567");
    // Wire order: the first octet in the low byte.
    EXPECT_EQ(UDPSocket::getIp(SocketAddress{0x01020304, 0}), 0x04030201u);
    EXPECT_TRUE(UDPSocket::sameIp({0x01020304, 1}, {0x01020304, 2}));
    EXPECT_FALSE(UDPSocket::sameAddress({0x01020304, 1}, {0x01020304, 2}));
}

TEST(UDPSocketAddresses, ResolveDottedNamedLocalAndTooLong)
{
    TestNetwork net;
    SocketAddress a{9, 9};
    EXPECT_EQ(UDPSocket::resolve("1.2.3.4:80", a), UDPSocket::c_resolveOk);
    EXPECT_EQ(a.ip, 0x01020304u);
    EXPECT_EQ(a.port, 80);
    // An empty host is this machine.
    EXPECT_EQ(UDPSocket::resolve(":14567", a), UDPSocket::c_resolveOk);
    EXPECT_EQ(a.ip, TestNetwork::c_hostIp);
    EXPECT_EQ(a.port, 14567);
    // Leading zeros make a dotted text longer than 15 characters: refused, address untouched.
    a = SocketAddress{9, 9};
    // The host part has 16 characters here and 15 in the next call, so the two calls sit on either
    // side of the limit.
    EXPECT_EQ(UDPSocket::resolve("001.002.003.0004:1", a), UDPSocket::c_resolveTooLong);
    EXPECT_EQ(a.ip, 9u);
    EXPECT_EQ(UDPSocket::resolve("001.002.003.004:1", a), UDPSocket::c_resolveOk);
    EXPECT_EQ(a.ip, 0x01020304u);
    EXPECT_EQ(UDPSocket::resolve("no.such.host:1", a), UDPSocket::c_resolveUnknownHost);
    // An unknown host zeroes the address, whereas the too long text above left the old value in
    // place. Callers cannot count on the same outcome for every failure.
    EXPECT_EQ(a.ip, 0u);
    EXPECT_EQ(a.port, 0);
    std::vector<SocketAddress> more;
    EXPECT_EQ(UDPSocket::resolve("localhost:7", a, &more), UDPSocket::c_resolveOk);
    EXPECT_EQ(a.ip, TestNetwork::c_hostIp);
    EXPECT_TRUE(more.empty());
}

TEST(UDPSocket, PeersAndBroadcastDecideWhereSendsGo)
{
    // Declared before the sockets so that it is destroyed after them.
    TestNetwork net;
    TestPeer other(c_ip2, 6000);
    std::unique_ptr<io::UDPSocket> s = socketLayer->createBoundSocket("127.0.0.1:5000", false);
    ASSERT_TRUE(s);
    EXPECT_FALSE(socketLayer->createBoundSocket("127.0.0.1:5000", false)); // taken
    EXPECT_FALSE(socketLayer->createBoundSocket("localhost:5001", false)); // a name: broadcast, not bindable
    EXPECT_FALSE(socketLayer->createConnectedSocket("", false));

    other.send(SocketAddress{c_ip1, 5000}, bytes("hi"));
    other.send(SocketAddress{c_ip1, 5000}, std::vector<uint8_t>{}); // empty: passed over
    other.send(SocketAddress{c_ip1, 5000}, bytes("again"));
    uint8_t buffer[64];
    // Three datagrams are waiting. The first read returns the 2 bytes of "hi"; the next one skips
    // the empty datagram and returns the 5 bytes of "again". Zero therefore means that nothing is
    // left, not that an empty datagram came in.
    EXPECT_EQ(s->receive(buffer, sizeof buffer), 2);
    EXPECT_EQ(s->peerAddress().port, 0); // receive keeps the peer
    EXPECT_EQ(s->receiveFrom(buffer, sizeof buffer), 5);
    // Unlike receive, receiveFrom makes the sender the new peer, so the following send works as a
    // reply.
    EXPECT_TRUE(UDPSocket::sameAddress(s->peerAddress(), other.address()));
    EXPECT_EQ(s->receiveFrom(buffer, sizeof buffer), 0);

    s->send("back", 4); // to the last sender
    EXPECT_EQ(other.receive(), bytes("back"));
    ASSERT_TRUE(s->setBroadcast(7777));
    s->send("all", 3);
    ASSERT_FALSE(net.captured().empty());
    EXPECT_EQ(net.captured().back().to.ip, 0xffffffffu);
    EXPECT_EQ(net.captured().back().to.port, 7777);
    EXPECT_FALSE(net.captured().back().delivered); // never leaves the test network
    s->setPeerAddress(other.address()); // broadcasting off
    s->send("one", 3);
    EXPECT_EQ(other.receive(), bytes("one"));
    // The sends were "back", "all" and "one". The broadcast counts although it was not delivered.
    EXPECT_EQ(s->getPacketsSent(), 3u);

    io::SocketProperties properties;
    EXPECT_EQ(s->getProperties(properties), 1);
    EXPECT_EQ(properties.values[1], 1448u);
}

TEST(UDPSocket, SimulatedLossDropsWithoutCounting)
{
    TestNetwork net;
    TestPeer other(c_ip2, 6000);
    std::unique_ptr<io::UDPSocket> s = socketLayer->createConnectedSocket("127.0.0.2:6000", false);
    ASSERT_TRUE(s);
    // Loss is a fraction from 0 to 1. The 1.5 is cut to 1, at which every send is dropped before
    // it reaches the network or the counter.
    s->setPacketLoss(1.5f);
    EXPECT_FLOAT_EQ(s->getPacketLoss(), 1.0f);
    s->send("x", 1);
    EXPECT_EQ(s->getPacketsSent(), 0u);
    EXPECT_TRUE(net.captured().empty());

    // A fixed seed keeps the random drops repeatable. At a loss of one half, about 200 of 400
    // sends should get through, and the limits of 140 and 260 leave 60 on either side, so the test
    // does not depend on the exact sequence.
    std::srand(7);
    s->setPacketLoss(0.5f);
    for (int i = 0; i < 400; ++i)
        s->send("x", 1);
    EXPECT_EQ(s->getPacketsSent(), uint32_t(net.captured().size()));
    EXPECT_GT(s->getPacketsSent(), 140u);
    EXPECT_LT(s->getPacketsSent(), 260u);
}

TEST(UDPSocket, WaitingSeesEachSocketOnceAndErrorsBecomeDebugLines)
{
    TestNetwork net;
    MessageCapture capture;
    std::unique_ptr<io::UDPSocket> s = socketLayer->createBoundSocket("127.0.0.1:5000", false);
    ASSERT_TRUE(s);
    TestPeer other(c_ip2, 6000);
    other.send(SocketAddress{c_ip1, 5000}, bytes("x"));
    // The same socket is listed twice, yet the wait must report 1 and not 2.
    std::vector<io::UDPSocket*> list{s.get(), s.get()};
    EXPECT_EQ(socketLayer->waitForData(list, 3.0f), 1);

    uint8_t buffer[8];
    s->receiveFrom(buffer, sizeof buffer);
    EXPECT_EQ(s->receiveFrom(buffer, sizeof buffer), 0); // would block: not reported
    EXPECT_TRUE(capture.texts(DTDebug).empty());
    // Nothing arrives: the wait runs out on the test clock, not the real one.
    EXPECT_EQ(socketLayer->waitForData(list, 3.0f), 0);
    // The first wait found data at once and used no time, so the clock shows just the 3.0 seconds
    // of the second wait.
    EXPECT_EQ(net.clock().milliseconds(), 3000u);

    io::UDPSocket second;
    // The port is still held by s. The failure comes back as false and also as a readable debug
    // line.
    EXPECT_FALSE(second.openAt("127.0.0.1:5000", false));
    EXPECT_TRUE(capture.contains(DTDebug, "WSAEADDRINUSE. Only one usage permitted."));
    EXPECT_STREQ(io::socketErrorText(10093), "WSA not initialized");
    EXPECT_STREQ(io::socketErrorText(12345), "Unknown");
}

TEST(UDPSocket, LocalInterfacesLeaveOutLoopback)
{
    TestNetwork net;
    MessageCapture capture;
    io::UDPSocket s;
    std::vector<SocketAddress> addresses;
    EXPECT_TRUE(s.getLocalInterfaces(addresses));
    ASSERT_EQ(addresses.size(), 1u);
    EXPECT_EQ(addresses[0].ip, c_ip2);
    EXPECT_TRUE(capture.contains(DTWarning, "    is loopBack interface."));
    EXPECT_TRUE(capture.contains(DTWarning, "interface 1ip 127.0.0.2"));

    net.setInterfaces({{c_ip1, true}});
    EXPECT_FALSE(s.getLocalInterfaces(addresses));
    // The list still held the address from the first call, so this also shows that old entries are
    // removed when none are found.
    EXPECT_TRUE(addresses.empty());
    EXPECT_TRUE(capture.contains(DTWarning, " no nonlocal interfaces found"));
}

// The real socket layer: a bound and a connected socket talk over loopback.
TEST(UDPSocket, RealLoopbackRoundTrip)
{
    ASSERT_TRUE(io::createSocketLayer());
    std::unique_ptr<io::UDPSocket> server = socketLayer->createBoundSocket("127.0.0.1:0", false);
    ASSERT_TRUE(server);
    SocketAddress bound;
    // Port 0 lets the system choose, so the real port has to be read back before the client can be
    // pointed at it.
    ASSERT_TRUE(server->localAddress(bound));
    std::unique_ptr<io::UDPSocket> client =
        socketLayer->createConnectedSocket("127.0.0.1:" + std::to_string(bound.port), false);
    ASSERT_TRUE(client);
    client->send("ping", 4);
    std::vector<io::UDPSocket*> list{server.get()};
    ASSERT_EQ(socketLayer->waitForData(list, 2.0f), 1);
    char buffer[16];
    // Must be receiveFrom: it stores the client as the server's peer, and the "pong" is sent
    // there. The client already has its peer from connecting, so plain receive is enough for it.
    ASSERT_EQ(server->receiveFrom(buffer, sizeof buffer), 4);
    server->send("pong", 4);
    list = {client.get()};
    ASSERT_EQ(socketLayer->waitForData(list, 2.0f), 1);
    EXPECT_EQ(client->receive(buffer, sizeof buffer), 4);
    EXPECT_EQ(std::string(buffer, 4), "pong");
    // Both sockets are released while the layer they were made by still exists.
    server.reset();
    client.reset();
    delete socketLayer;
    socketLayer = nullptr;
}

// The real socket layer: a fixed port that one socket holds is refused to a
// second one (two servers must not share a port unnoticed); port 0 always
// gets a port of its own.
TEST(UDPSocket, RealFixedPortIsNotShared)
{
    ASSERT_TRUE(io::createSocketLayer());
    // The probe is opened only to learn a port number that is free, then closed so that the test
    // can ask for that number explicitly.
    std::unique_ptr<io::UDPSocket> probe = socketLayer->createBoundSocket("127.0.0.1:0", false);
    ASSERT_TRUE(probe);
    SocketAddress bound;
    ASSERT_TRUE(probe->localAddress(bound));
    probe.reset();
    const std::string fixed = "127.0.0.1:" + std::to_string(bound.port);
    std::unique_ptr<io::UDPSocket> first = socketLayer->createBoundSocket(fixed, false);
    ASSERT_TRUE(first) << fixed << " was taken by another program meanwhile";
    EXPECT_FALSE(socketLayer->createBoundSocket(fixed, false));
    EXPECT_FALSE(socketLayer->createBoundSocket(":" + std::to_string(bound.port), false));
    std::unique_ptr<io::UDPSocket> any = socketLayer->createBoundSocket("127.0.0.1:0", false);
    ASSERT_TRUE(any);
    first.reset();
    // The socket made here is a temporary and is closed again at the end of the statement, before
    // the layer is deleted.
    EXPECT_TRUE(socketLayer->createBoundSocket(fixed, false)) << "a released port is free again";
    any.reset();
    delete socketLayer;
    socketLayer = nullptr;
}
