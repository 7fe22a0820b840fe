// What the server does with peers that lie, flood or guess, and with a clock
// that wraps.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/ByteOrder.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/IoNetworkProtocolNew/ServerGuard.h"
#include "ServerFixture.h"
#include "Engine/IoNetwork/SocketLayer.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::io;
using namespace halvo::test;

namespace {

using ServerSafetyTest = ServerFixture;


template <class Packet>
std::vector<uint8_t> bytes(const Packet& packet)
{
    return std::vector<uint8_t>(packet.begin(), packet.end());
}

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

// Handshakes that make room in a full server are rationed: each /24 block
// has two at once and then one every two seconds, whatever the others do,
// and the server 64 a second in all, 256 at once.
TEST(ServerGuardTest, HandshakesWhileFullAreRationedPerBlockAndInAll)
{
    ServerGuard guard;
    const uint32_t now = 0xfffff000; // across the clock's wrap
    uint32_t allowed = 0;
    for (uint32_t i = 0; i < 10; ++i)
        allowed += guard.allowHandshakeWhileFull(0x0a000001 + i, now);
    EXPECT_EQ(allowed, ServerGuard::c_fullHandshakesPerBlock);
    const uint32_t step = ServerGuard::c_fullBlockPeriod / ServerGuard::c_fullHandshakesPerBlock;
    EXPECT_FALSE(guard.allowHandshakeWhileFull(0x0a000001, now + step - 1));
    EXPECT_TRUE(guard.allowHandshakeWhileFull(0x0a000001, now + step));
    // A churn from 200 blocks spends the server's room; it then comes back
    // steadily.
    for (uint32_t block = 1; block <= 200; ++block)
        for (int i = 0; i < 2; ++i)
            allowed += guard.allowHandshakeWhileFull(0x0b000001 + (block << 8), now + step);
    EXPECT_EQ(allowed, ServerGuard::c_fullHandshakesBurst + ServerGuard::c_fullHandshakesPerBlock - 1);
    EXPECT_FALSE(guard.allowHandshakeWhileFull(0x0c000001, now + step));
    const uint32_t oneUse = (1000 + ServerGuard::c_fullHandshakesPerSecond - 1) / ServerGuard::c_fullHandshakesPerSecond;
    EXPECT_TRUE(guard.allowHandshakeWhileFull(0x0c000001, now + step + oneUse));
}

// A block a churn does not use keeps its room however many blocks the churn
// uses, up to the table's bound and past it.
TEST(ServerGuardTest, AChurnSpendsNoOtherBlocksRoom)
{
    ServerGuard guard;
    uint32_t now = 0;
    uint32_t joined = 0;
    for (int second = 0; second < 30; ++second) {
        for (uint32_t i = 0; i < 50; ++i) // 50 a second from 64 blocks
            guard.allowHandshakeWhileFull(0x0a000001 + ((uint32_t(second) * 50 + i) % 64 << 8), now + i * 20);
        if (second % 5 == 4) // a joiner's block: one every five seconds
            joined += guard.allowHandshakeWhileFull(0x0b000001, now + 999);
        now += 1000;
    }
    EXPECT_EQ(joined, 6u);
    // A spray of more blocks than the table holds: the table stays bounded.
    for (uint32_t block = 0; block < 3 * ServerGuard::c_maxTrackedBlocks; ++block)
        guard.allowHandshakeWhileFull(0x0c000001 + (block << 8), now + block);
    EXPECT_LE(guard.getTrackedBlocks(), ServerGuard::c_maxTrackedBlocks);
}

// The activity table stays bounded however many blocks a flood claims, and
// a spray of blocks that ask once each does not wipe out a busy block's count.
TEST(ServerGuardTest, BlockActivityIsBoundedAndKeepsTheBusiest)
{
    ActivityCounter counter(ServerGuard::c_activityHalfWindow);
    for (int i = 0; i < 50; ++i)
        counter.note(7, 100);
    for (uint32_t key = 1000; key < 5000; ++key) {
        counter.note(key, 200);
        ASSERT_LE(counter.size(), ActivityCounter::c_maxKeys);
    }
    EXPECT_EQ(counter.recent(7, 200), 50u);
    // Halves roll over: the last half and the one before count.
    counter.note(7, 100 + ServerGuard::c_activityHalfWindow);
    EXPECT_EQ(counter.recent(7, 100 + ServerGuard::c_activityHalfWindow), 51u);
    EXPECT_EQ(counter.recent(7, 100 + 2 * ServerGuard::c_activityHalfWindow), 1u);
}

// Five wrong passwords from an address make its later requests prove the
// address before their password is judged: a peer that proves it and is
// still wrong silences the address for 30 s. Nothing logs a password.
TEST_F(ServerSafetyTest, AGuesserWhoProvesHisAddressIsSilenced)
{
    MessageCapture capture;
    ASSERT_TRUE(server->setPassword("s3cret-pass"));
    start();
    TestPeer a(c_ip2, 5000), a2(c_ip2, 5001), b(c_ip3, 5000);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(connect(a, "guess-" + std::to_string(i)), -17);
    // The sixth gets an accept, and its denial only after the proof.
    auto accept = request(a, 1600, "guess-5");
    ASSERT_TRUE(accept);
    EXPECT_EQ(accept->size(), c_connectAcceptSize);
    EXPECT_EQ(server->getConnectionCount(), 1u);
    a.send(c_serverAddress, makeConnectAcceptAck((*accept)[c_acceptIdOffset], readProof(accept->data())));
    poll();
    auto denied = ofType(a.receiveAll(), PTConnectDenied);
    ASSERT_EQ(denied.size(), 1u);
    EXPECT_EQ(readLE32(denied[0].data() + c_deniedReasonOffset), uint32_t(PRInvalidPassword));
    EXPECT_EQ(readProof(denied[0].data()), readProof(accept->data())); // its client believes only that
    EXPECT_TRUE(drain().empty()); // the owner never heard of it
    EXPECT_EQ(server->getConnectionCount(), 0u);
    // Any port of the address now goes unanswered, even with the right password.
    EXPECT_EQ(connect(a2, "s3cret-pass"), -1);
    EXPECT_EQ(connect(b, "s3cret-pass"), 0); // other addresses are not affected
    net.clock().advance(30000);
    EXPECT_EQ(connect(a2, "s3cret-pass"), 1);

    size_t warnings = 0;
    for (const CapturedMessage& m : capture.messages()) {
        EXPECT_EQ(m.text.find("s3cret"), std::string::npos) << m.text;
        EXPECT_EQ(m.text.find("guess"), std::string::npos) << m.text;
        warnings += m.text.find("Too many wrong passwords from 127.0.0.2") != std::string::npos;
        warnings += m.text.find("Wrong password from 127.0.0.2:0 after too many") != std::string::npos;
    }
    EXPECT_EQ(warnings, 2u);

    // Bytes after the text's zero are not part of it.
    auto request = makeConnectRequest(1600, "s3cret-pass", "");
    request[16 + 12] = 'x';
    TestPeer c(0x7f000004, 5000);
    c.send(c_serverAddress, request);
    poll();
    EXPECT_EQ(c.receive()->size(), 13u);
}

// Wrong passwords under a player's source address, from a forger who never
// reads the answers, do not keep the player out.
TEST_F(ServerSafetyTest, ForgedWrongPasswordsLockNobodyOut)
{
    ASSERT_TRUE(server->setPassword("s3cret-pass"));
    start();
    for (uint16_t port = 6000; port < 6012; ++port) {
        TestPeer forged(c_ip2, port);
        request(forged, 1600, "guess");
    }
    EXPECT_EQ(server->getHalfOpenCount(), 2u); // the deferred ones, capped per address
    TestPeer player(c_ip2, 5000);
    const int id = connect(player, "s3cret-pass");
    ASSERT_GE(id, 0);
    EXPECT_EQ(drain(), (std::vector<Event>{{id, PRNewConnection, ""}}));
    // The forger's half-open ones time out unproven, and the player's address is still welcome.
    net.clock().advance(5001);
    poll();
    poll();
    EXPECT_EQ(server->getConnectionCount(), 1u);
    TestPeer later(c_ip2, 5001);
    EXPECT_GE(connect(later, "s3cret-pass"), 0);
    EXPECT_EQ(server->getConnectionCount(), 2u);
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
    writeLE16(lying.data() + c_dataLengthOffset, 1459);
    a.send(c_serverAddress, sealed(lying, proof));
    poll();
    EXPECT_EQ(drain(), (std::vector<Event>{{0, PRFailed, ""}}));
    EXPECT_EQ(server->getConnectionCount(), 1u);
}

namespace {

// A game owner's side of the server: connections told to close are closed,
// and the honest client reports its player.
struct IdleFixture : ServerFixture {
    void SetUp() override
    {
        start(16);
        server->setJoinDeadline(NetServer::c_joinDeadline);
    }
    // Takes the events; closes what timed out. The ids that got a connection.
    std::vector<int32_t> own()
    {
        std::vector<int32_t> connected;
        for (const Event& e : drain()) {
            if (e.result == PRTimeOut)
                server->disconnect(e.id, PRTimeOut, "");
            if (e.result == PRNewConnection)
                connected.push_back(e.id);
        }
        return connected;
    }
    // The whole handshake of a peer that reads the accept: its id or -1.
    int hold(TestPeer& peer)
    {
        int id = connect(peer);
        own();
        return id;
    }
    void pingFrom(TestPeer& peer, int id) { peer.send(c_serverAddress, sealed(makePingRequest(uint8_t(id), 1), proofs[id])); }
};

using IdleConnectionsTest = IdleFixture;

} // namespace

// Sixteen holders that read their accepts and then only ping, from one
// address or from sixteen: an honest seventeenth joins at once and stays,
// and ten seconds on every holder is gone.
TEST_F(IdleConnectionsTest, HoldersThatOnlyPingKeepNobodyOut)
{
    for (uint32_t addresses : {1u, 16u}) {
        SCOPED_TRACE(addresses);
        std::vector<std::unique_ptr<TestPeer>> holders;
        std::vector<int> ids;
        for (uint32_t i = 0; i < 16; ++i) {
            holders.push_back(std::make_unique<TestPeer>(0x0a000001 + (addresses == 1 ? 0 : i) + addresses * 256,
                                                         uint16_t(7000 + i)));
            ids.push_back(hold(*holders.back()));
        }
        poll();
        if (addresses == 1) {
            EXPECT_EQ(server->getConnectionCount(), NetServer::c_maxIdlePerAddress);
        }
        TestPeer honest(c_ip3, uint16_t(5000 + addresses));
        const int id = hold(honest);
        ASSERT_GE(id, 0);
        server->markJoined(id);
        for (int second = 0; second < 11; ++second) {
            for (size_t i = 0; i < holders.size(); ++i)
                if (ids[i] >= 0)
                    pingFrom(*holders[i], ids[i]);
            pingFrom(honest, id);
            poll();
            own();
            net.clock().advance(1000);
        }
        poll();
        own();
        poll();
        EXPECT_EQ(server->getConnectionCount(), 1u);
        EXPECT_NE(server->findConnection(id), nullptr);
        server->disconnect(id, PRDisconnect, "");
        poll();
    }
}

// A churn of complete handshakes, 300 a second from 64 addresses of one
// block, never asking for a player, fills the server and goes on while an
// honest seventeenth joins, taking two seconds to ask for his player: he is
// never pushed out, and the churn makes room for itself at a rationed pace.
TEST_F(IdleConnectionsTest, AHandshakeChurnPushesNoJoinerOut)
{
    std::vector<int32_t> timedOut;
    auto ownAll = [&] {
        for (const Event& e : drain())
            if (e.result == PRTimeOut) {
                timedOut.push_back(e.id);
                server->disconnect(e.id, PRTimeOut, "");
            }
    };
    uint32_t churned = 0, admitted = 0;
    auto churn = [&] {
        for (int i = 0; i < 3; ++i, ++churned) {
            TestPeer peer(0x0a010001 + churned % 64, uint16_t(10000 + churned / 64));
            admitted += connect(peer) >= 0;
            ownAll();
        }
    };
    for (int step = 0; step < 100; ++step) { // one second: full long before
        churn();
        net.clock().advance(10);
    }
    EXPECT_EQ(server->getConnectionCount(), 16u);
    const uint32_t admittedWhenFull = admitted;
    timedOut.clear(); // ids come again

    TestPeer honest(0x0b000001, 5000);
    const int id = connect(honest);
    ASSERT_GE(id, 0);
    for (int step = 0; step < 200; ++step) {
        churn();
        if (step % 50 == 0)
            honest.send(c_serverAddress, makePingRequest(uint8_t(id), 1));
        poll();
        ownAll();
        net.clock().advance(10);
    }
    server->markJoined(id);
    EXPECT_EQ(std::count(timedOut.begin(), timedOut.end(), id), 0);
    EXPECT_NE(server->findConnection(id), nullptr);
    // Two seconds of churn made room at most twice a second, and 600 tries.
    EXPECT_LE(admitted - admittedWhenFull, 2 * ServerGuard::c_fullHandshakesPerBlock + 2);
}

// A joiner who shook hands a moment before a flood filled the server, and
// whose first data is still on its way (a loaded client sends it a second
// later), is the oldest of those that sent none: the room comes from the
// address block that holds the most idle connections, the flood's own.
TEST_F(IdleConnectionsTest, AFloodMakesRoomFromItsOwnBlock)
{
    TestPeer joiner(0x0b000001, 5000);
    const int joinerId = hold(joiner);
    ASSERT_GE(joinerId, 0);
    std::vector<int32_t> timedOut;
    for (uint32_t i = 0; i < 200; ++i) { // two seconds, from 64 addresses of one block
        TestPeer peer(0x0a000201 + i % 64, uint16_t(7000 + i / 64));
        connect(peer);
        for (const Event& e : drain())
            if (e.result == PRTimeOut) {
                timedOut.push_back(e.id);
                server->disconnect(e.id, PRTimeOut, "");
            }
        net.clock().advance(10);
    }
    EXPECT_GE(timedOut.size(), 2u); // the flood made room, from itself
    std::string address;
    EXPECT_TRUE(server->getAddressText(joinerId, address));
    EXPECT_EQ(address, "11.0.0.1:5000");
    EXPECT_EQ(std::count(timedOut.begin(), timedOut.end(), joinerId), 0);
}

// Full, the room comes from connections that never sent data before one
// that did, however old: a joining client sends data at once.
TEST_F(IdleConnectionsTest, AJoinerThatSentDataGoesAfterTheSilentOnes)
{
    TestPeer joiner(0x0b000001, 5000);
    const int joinerId = hold(joiner);
    ASSERT_GE(joinerId, 0);
    joiner.send(c_serverAddress, dataPacket(uint8_t(joinerId), 1, 0, 0, "hi", proofs[joinerId]));
    poll();
    std::vector<std::unique_ptr<TestPeer>> silent;
    for (uint32_t i = 0; i < 16; ++i) {
        silent.push_back(std::make_unique<TestPeer>(0x0a000001 + (i << 8), 7000));
        ASSERT_GE(hold(*silent.back()), 0);
    }
    poll();
    EXPECT_EQ(server->getConnectionCount(), 16u);
    EXPECT_NE(server->findConnection(joinerId), nullptr);
}

// Full of connections that sent data but have no player yet, a newcomer is
// told the server is full: none of them is pushed out, as each may be a
// player still downloading the level.
TEST_F(IdleConnectionsTest, AFullServerPushesOutNoneThatSentData)
{
    std::vector<std::unique_ptr<TestPeer>> joining;
    for (uint32_t i = 0; i < 16; ++i) {
        joining.push_back(std::make_unique<TestPeer>(0x0a000001 + (i << 8), 7000));
        const int id = hold(*joining.back());
        ASSERT_GE(id, 0);
        joining.back()->send(c_serverAddress, dataPacket(uint8_t(id), 1, 0, 0, "hi", proofs[id]));
    }
    poll();
    TestPeer newcomer(0x0b000001, 5000);
    EXPECT_EQ(connect(newcomer), -PRServerIsFull);
    EXPECT_TRUE(own().empty());
    EXPECT_EQ(server->getConnectionCount(), 16u);
}

// Joined connections count too: sixteen players from one address that only
// ping hold four slots and an honest seventeenth joins. Loopback (all of
// 127/8, and nothing next to it) stays uncapped, and so does any address
// with the cap lifted.
TEST_F(IdleConnectionsTest, OneAddressHoldsAtMostFourConnectionsJoinedOrNot)
{
    struct Case {
        uint32_t ip;
        uint32_t cap;
        uint32_t admitted;
    };
    constexpr uint32_t c_cap = NetServer::c_defaultMaxConnectionsPerAddress;
    for (const Case& c : {Case{0x0a000001, c_cap, 4}, Case{0x7effffff, c_cap, 4}, Case{0x80000001, c_cap, 4},
                          Case{0x7f000009, c_cap, 15}, Case{0x7fffff01, c_cap, 15}, Case{0x0a000001, 0, 15}}) {
        SCOPED_TRACE(c.ip);
        server->setMaxConnectionsPerAddress(c.cap);
        std::vector<std::unique_ptr<TestPeer>> holders;
        std::vector<int> ids;
        for (uint16_t i = 0; i < 16; ++i) {
            holders.push_back(std::make_unique<TestPeer>(c.ip, uint16_t(7000 + i)));
            const int id = hold(*holders.back());
            if (id >= 0) {
                server->markJoined(id);
                ids.push_back(id);
            } else {
                EXPECT_EQ(id, -PRServerIsFull);
            }
            if (holders.size() == 15) {
                TestPeer honest(0x0b000001, 5000);
                const int honestId = hold(honest);
                ASSERT_GE(honestId, 0);
                server->markJoined(honestId);
                ids.push_back(honestId);
            }
        }
        EXPECT_EQ(ids.size(), c.admitted + 1);
        EXPECT_EQ(server->getConnectionCount(), c.admitted + 1);
        for (int id : ids)
            server->disconnect(id, PRDisconnect, "");
        poll();
    }
}

// A blind forger sends connect requests under many sources, then
// acknowledgements for every id and pings, never reading an answer: none of
// its connections is ever made, and an honest client joins meanwhile.
TEST_F(IdleConnectionsTest, ABlindForgerMakesNoConnection)
{
    std::vector<int32_t> made;
    int honestId = -1;
    TestPeer honest(c_ip3, 5000);
    for (int round = 0; round < 12; ++round) {
        for (uint32_t source = 0; source < 12; ++source) {
            TestPeer forged(0x0a010001 + source, 7000);
            forged.send(c_serverAddress, makeConnectRequest(1600, "", ""));
            for (uint8_t id = 0; id < 32; ++id) {
                forged.send(c_serverAddress, makeConnectAcceptAck(id, id == 0 ? 0 : uint32_t(round * 32 + id)));
                forged.send(c_serverAddress, makePingRequest(id, 1));
            }
        }
        poll();
        for (int32_t id : own())
            made.push_back(id);
        if (round == 6) {
            honestId = hold(honest);
            ASSERT_GE(honestId, 0);
            server->markJoined(honestId);
        }
        net.clock().advance(1000);
    }
    EXPECT_TRUE(made.empty());
    EXPECT_LE(server->getHalfOpenCount(), NetServer::c_maxHalfOpen);
    EXPECT_NE(server->findConnection(honestId), nullptr);
}

// A connection that asks for no player gets PRTimeOut once, after ten
// seconds, and is closed by the transport when the owner does not; one that
// asked is left alone. Full, the server makes room from the idle ones.
TEST_F(IdleConnectionsTest, IdleConnectionsGetADeadlineAndMakeRoomWhenFull)
{
    TestPeer idle(c_ip2, 5000), player(c_ip3, 5000);
    const int idleId = connect(idle), playerId = connect(player);
    ASSERT_GE(idleId, 0);
    ASSERT_GE(playerId, 0);
    server->markJoined(playerId);
    drain();
    net.clock().advance(NetServer::c_joinDeadline - 1);
    poll();
    EXPECT_TRUE(drain().empty());
    net.clock().advance(2);
    poll();
    poll();
    EXPECT_EQ(drain(), (std::vector<Event>{{idleId, PRTimeOut, ""}}));
    idle.send(c_serverAddress, dataPacket(uint8_t(idleId), 1, 0, 0, "late", proofs[idleId]));
    poll();
    EXPECT_TRUE(drain().empty()); // no longer heard
    EXPECT_EQ(server->getConnectionCount(), 2u);
    for (int step = 0; step < 4; ++step) {
        net.clock().advance(NetServer::c_defaultTimeout / 4 + 1);
        player.send(c_serverAddress, sealed(makePingRequest(uint8_t(playerId), 1), proofs[playerId]));
        poll();
    }
    poll();
    EXPECT_EQ(server->getConnectionCount(), 1u);
    EXPECT_TRUE(drain().empty());

    // Full of idle peers from sixteen addresses: a newcomer takes the oldest one's place.
    std::vector<std::unique_ptr<TestPeer>> crowd;
    for (uint32_t i = 0; i < 15; ++i) {
        crowd.push_back(std::make_unique<TestPeer>(0x0a000001 + i, 7000));
        ASSERT_GE(connect(*crowd.back()), 0);
    }
    std::vector<Event> events = drain();
    EXPECT_EQ(events.size(), 15u);
    const int oldest = events.front().id;
    TestPeer newcomer(0x0b000001, 7000);
    const int newId = connect(newcomer);
    ASSERT_GE(newId, 0);
    EXPECT_EQ(drain(), (std::vector<Event>{{oldest, PRTimeOut, ""}, {newId, PRNewConnection, ""}}));
}

// Packets under a player's address and port from somebody who never read
// his accept do not end or reset his session; his own still do.
TEST_F(ServerSafetyTest, ForgedPacketsUnderAPlayersAddressLeaveHisSession)
{
    start();
    TestPeer a(c_ip2, 5000);
    ASSERT_EQ(connect(a), 0);
    const uint32_t own = proof;
    drain();
    // These two carry his check: what guards his session is that they acknowledge unsent packets.
    PingRequestPacket lyingPing = makePingRequest(0, 1);
    writeHeader(lyingPing.data(), PacketHeader{0, 0, 5, PTPingRequest, 0xff});
    sealPacket(lyingPing.data(), c_pingRequestSize, own);
    std::vector<uint8_t> garbage = dataPacket(0, 1, 9, 0xffffffff, "\xff\xff\xff", own);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"disconnect without the proof", bytes(makeDisconnect(0, PRKicked, ""))},
        {"disconnect with another proof", bytes(makeDisconnect(0, PRKicked, "", own ^ 0x100))},
        {"data acknowledging unsent packets", garbage},
        {"ping acknowledging unsent packets", bytes(lyingPing)},
        {"a connect request", bytes(makeConnectRequest(1600, "", ""))},
        {"an acknowledgement without the proof", bytes(makeConnectAcceptAck(0, 0))},
        // What his client answers to the accept that request drew.
        {"his acknowledgement with his session's proof", bytes(makeConnectAcceptAck(0, own))},
    };
    net.clock().advance(NetServer::c_acceptResendInterval); // the accept may go out again
    for (const Case& c : cases) {
        a.send(c_serverAddress, c.bytes);
        poll();
        EXPECT_TRUE(drain().empty()) << c.name;
        EXPECT_EQ(server->getConnectionCount(), 1u) << c.name;
    }
    auto accepts = ofType(a.receiveAll(), PTConnectAccept);
    ASSERT_EQ(accepts.size(), 1u);
    const uint32_t renewed = readProof(accepts[0].data());
    EXPECT_NE(renewed, own);
    a.send(c_serverAddress, dataPacket(0, 1, 0, 0, "still here", own));
    poll();
    EXPECT_EQ(drain(), (std::vector<Event>{{0, PROk, "still here"}}));
    // A new session of his on the same port takes the new proof: the
    // connection is new to the owner, serials kept, and the new proof counts.
    a.send(c_serverAddress, makeConnectAcceptAck(0, renewed));
    poll();
    EXPECT_EQ(drain(), (std::vector<Event>{{0, PRNewConnection, ""}}));
    a.send(c_serverAddress, dataPacket(0, 2, 0, 0, "old session", own));
    a.send(c_serverAddress, dataPacket(0, 2, 0, 0, "new session", renewed));
    poll();
    EXPECT_EQ(drain(), (std::vector<Event>{{0, PROk, "new session"}}));
    a.send(c_serverAddress, makeDisconnect(0, PRKicked, "", own));
    poll();
    EXPECT_TRUE(drain().empty());
    a.send(c_serverAddress, makeDisconnect(0, PRKicked, "", renewed));
    poll();
    EXPECT_EQ(drain(), (std::vector<Event>{{0, PRKicked, ""}, {0, PRDisconnect, ""}}));
}

// Somebody who never read the accepts sends under a player's address data
// and pings for every id and serial, with every acknowledgement field set:
// nothing of it reaches the owner, the serials, acknowledgements and timer
// of both players stay theirs, and each player's next packets still arrive.
TEST_F(ServerSafetyTest, ForgedDataAndPingsForEveryIdAndSerialAreDropped)
{
    start();
    TestPeer victim(c_ip2, 5000), other(c_ip3, 5000);
    ASSERT_EQ(connect(victim), 0);
    ASSERT_EQ(connect(other), 1);
    victim.send(c_serverAddress, dataPacket(0, 1, 0, 0, "mine", proofs[0]));
    other.send(c_serverAddress, dataPacket(1, 1, 0, 0, "theirs", proofs[1]));
    poll();
    drain();
    server->send(0, "to him", 6, 0);
    server->flush(0);
    const uint32_t heardAt = server->findConnection(0)->getLastReceiveTime();
    net.clock().advance(500);

    MessageCapture capture;
    for (int id = 0; id < 256; ++id) {
        for (uint32_t serial = 0; serial < 64; ++serial) {
            // Acknowledging the one packet sent to him, and the forged payload a rename would be.
            victim.send(c_serverAddress, dataPacket(uint8_t(id), serial, 1, 1, "forged", 0));
            PingRequestPacket ping = makePingRequest(uint8_t(id), 1);
            writeHeader(ping.data(), PacketHeader{uint8_t(id), uint8_t(serial), 1, PTPingRequest, 1});
            ping[c_pingRequestFlagOffset] = 1; // "I sent up to this serial": would skip his stream ahead
            victim.send(c_serverAddress, ping);
        }
        poll();
    }
    poll();
    EXPECT_TRUE(drain().empty());
    for (int id : {0, 1}) {
        const SWConnection* connection = server->findConnection(id);
        ASSERT_NE(connection, nullptr);
        EXPECT_EQ(connection->getLastReceivedSerial(), 1u) << id;
        EXPECT_EQ(connection->getPacketsLost(), 0u) << id;
        EXPECT_EQ(connection->getPendingStatuses(), 0u) << id;
    }
    EXPECT_EQ(server->findConnection(0)->getLastReceiveTime(), heardAt);
    // His id under his address: the rest name nobody at that address and go nowhere.
    EXPECT_EQ(server->findConnection(0)->getPacketsRefused(), 2u * 64);
    // Counted, and said at most once a second.
    size_t lines = 0;
    for (const std::string& text : capture.texts(DTWarning))
        lines += text.find("without this session's check") != std::string::npos;
    EXPECT_EQ(lines, 1u);

    victim.send(c_serverAddress, dataPacket(0, 2, 1, 1, "mine again", proofs[0]));
    other.send(c_serverAddress, dataPacket(1, 2, 0, 0, "theirs again", proofs[1]));
    poll();
    EXPECT_EQ(drain(), (std::vector<Event>{{0, PROk, "mine again"}, {1, PROk, "theirs again"}}));
    uint8_t status = 0;
    EXPECT_TRUE(server->getPacketStatus(0, status));
    EXPECT_EQ(status, 1);
}

namespace {

std::atomic<int> g_serverReads{0};
int (*g_serverReceiveFrom)(tovi::platform::SocketHandle, void*, uint32_t, SocketAddress&) = nullptr;

int countServerReads(tovi::platform::SocketHandle socket, void* buffer, uint32_t size, SocketAddress& from)
{
    ++g_serverReads;
    return g_serverReceiveFrom(socket, buffer, size, from);
}

} // namespace

// The reader looks whether anything waits before it reads: a pass with
// nothing to read makes no failing read.
TEST_F(ServerSafetyTest, AnIdlePassReadsNothing)
{
    start();
    g_serverReceiveFrom = socketLayer->receiveFrom;
    socketLayer->receiveFrom = countServerReads;
    g_serverReads = 0;
    for (int i = 0; i < 10; ++i)
        poll();
    EXPECT_EQ(g_serverReads, 0);
    TestPeer a(c_ip2, 5000);
    EXPECT_EQ(connect(a), 0);
    EXPECT_EQ(drain(), (std::vector<Event>{{0, PRNewConnection, ""}}));
    socketLayer->receiveFrom = g_serverReceiveFrom;
}
