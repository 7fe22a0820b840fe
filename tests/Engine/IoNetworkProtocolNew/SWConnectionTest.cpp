/*
 * Drives one SWConnection directly, without a server: the fixture binds a socket on the test
 * network and aims the connection at a raw peer. Outgoing traffic runs from queueData through send
 * to the peer, which reads the datagrams back; incoming traffic is built as raw packets, given to
 * takeDataPacket and collected with receive. Acknowledgements tie the two directions together,
 * since processAck opens the send window and what was taken in is reported in the next packet out.
 * Time comes from the test clock or from arguments, so the statistics and log limits are exact.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/ByteOrder.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/IoNetwork/SocketLayer.h"
#include "Engine/IoNetworkProtocolNew/SWConnection.h"
#include "support/TestNetwork.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::io;
using halvo::test::MessageCapture;
using halvo::test::TestNetwork;
using halvo::test::TestPeer;

namespace {

// A connection on a socket of the test network, aimed at a raw peer.
struct ConnectionFixture : ::testing::Test {
    // queueData refuses a connection whose id is unset, so the id is set here; take and the
    // hand-built packets of the tests name the same id, 3.
    ConnectionFixture()
    {
        socket = socketLayer->createBoundSocket("127.0.0.1:5000", false);
        connection = std::make_unique<SWConnection>();
        connection->setAddress(peer.address());
        connection->setId(3);
        connection->setState(SWConnection::c_stateConnected);
    }
    // Serials of the data packets the peer got, in order.
    std::vector<uint32_t> sentSerials()
    {
        // receiveAll empties the peer's inbox, so each call returns just the serials that arrived
        // since the previous read.
        std::vector<uint32_t> serials;
        for (auto& d : peer.receiveAll())
            serials.push_back(readHeader(d.data()).serial);
        return serials;
    }
    // A data packet of the peer with the given serial, acknowledging nothing new.
    ProtocolResult take(uint32_t serial, const std::string& payload = "x")
    {
        // Repeating the last acknowledged serial keeps this packet from moving the send window.
        // The serial is cut to a byte here and has six bits on the wire.
        PacketHeader h{3, uint8_t(serial), uint8_t(connection->getLastAcknowledgedSerial()), PTData, 0};
        std::vector<uint8_t> packet = makeDataPacket(h, payload.data(), uint16_t(payload.size()));
        bool consistent = true;
        return connection->takeDataPacket(packet.data(), uint32_t(packet.size()), 0, consistent);
    }

    // Members are destroyed in reverse order, so the connection goes first, then the socket and
    // the peer, and the network outlives them.
    TestNetwork net;
    TestPeer peer{0x7f000002, 6000};
    std::unique_ptr<UDPSocket> socket;
    std::unique_ptr<SWConnection> connection;
};

} // namespace

TEST_F(ConnectionFixture, SerialsStartAtOneAndTheWindowHoldsThirty)
{
    for (int i = 0; i < 31; ++i)
        ASSERT_EQ(connection->queueData("abc", 3), PROk);
    // Thirty of the 31 queued packets leave and the last stays queued, which makes send report the
    // overflow although it did send.
    EXPECT_EQ(connection->send(socket.get()), PRSendBufferOverflow);
    std::vector<uint32_t> serials = sentSerials();
    ASSERT_EQ(serials.size(), 30u);
    EXPECT_EQ(serials.front(), 1u);
    EXPECT_EQ(serials.back(), 30u);
    EXPECT_EQ(connection->getSendWindowFullCount(), 1u);
    // Nothing new can leave, yet the counter still rises: it counts blocked calls to send, not
    // blocked packets.
    EXPECT_EQ(connection->send(socket.get()), PRSendBufferOverflow); // once per blocked send
    EXPECT_EQ(connection->getSendWindowFullCount(), 2u);

    // Acknowledging 30 opens the window; serial 31 goes and the rest follows up to the 64th, serial 0.
    EXPECT_TRUE(connection->processAck(30, 0xffffffffu));
    EXPECT_EQ(connection->send(socket.get()), PROk);
    EXPECT_EQ(sentSerials(), std::vector<uint32_t>{31});
    for (int i = 32; i < 64; ++i) {
        ASSERT_EQ(connection->queueData("abc", 3), PROk);
        ASSERT_EQ(connection->send(socket.get()), PROk);
        // Acknowledging in every round keeps the window open, so the loop reaches serial 63
        // without an overflow. The all-ones mask of round 32 also confirms serial 31, which was
        // never acknowledged by itself.
        ASSERT_TRUE(connection->processAck(uint32_t(i), 0xffffffffu));
    }
    EXPECT_EQ(sentSerials().back(), 63u);
    ASSERT_EQ(connection->queueData("abc", 3), PROk);
    EXPECT_EQ(connection->send(socket.get()), PROk);
    // Serials have six bits, so 63 is followed by 0, although the very first packet of a
    // connection carried 1.
    EXPECT_EQ(sentSerials(), std::vector<uint32_t>{0});
}

TEST_F(ConnectionFixture, AcknowledgementsBecomeStatusesInSendingOrder)
{
    for (int i = 0; i < 5; ++i)
        connection->queueData("p", 1);
    connection->send(socket.get());
    // Serials 1 to 5; the peer saw 1, 2 and 4 (mask bit k is serial 4 - k), 5 not yet.
    EXPECT_TRUE(connection->processAck(4, 0b1101));
    std::vector<int> statuses;
    uint8_t status;
    while (connection->popPacketStatus(status))
        statuses.push_back(status);
    EXPECT_EQ(statuses, (std::vector<int>{1, 1, 0, 1}));
    EXPECT_EQ(connection->getPacketsNotifiedLost(), 1u);
    // An acknowledgement 32 or more ahead is out of window: ignored with its mask.
    EXPECT_TRUE(connection->processAck(40, 0));
    EXPECT_EQ(connection->getLastAcknowledgedSerial(), 4u);
    EXPECT_FALSE(connection->popPacketStatus(status));

    MessageCapture capture;
    // Serial 10 is only 6 ahead of 4, so it is inside the window and gets examined, but the last
    // serial sent is 5. Confirming something never sent makes processAck return false.
    EXPECT_FALSE(connection->processAck(10, 0xffffffffu)); // six more than were sent
    EXPECT_TRUE(capture.contains(DTError, "numconfirmed > numSent nc: 10 ns: 5"));
    EXPECT_TRUE(capture.contains(DTWarning, "numconfirmed > numSent nc: 10 ns: 5"));
}

TEST_F(ConnectionFixture, ReceivingKeepsTheHistoryOfThePeersSerials)
{
    for (uint32_t s = 1; s <= 4; ++s)
        ASSERT_EQ(take(s), PROk);
    EXPECT_EQ(take(5), PROk);
    EXPECT_EQ(take(6), PROk);
    EXPECT_EQ(take(9), PROk);
    // Bit 0 stands for the newest serial, 9, and bit 4 for 5. The jump from 6 to 9 shifted in
    // zeros for 7 and 8, and both were counted lost at once.
    EXPECT_EQ(connection->getAckMask() & 0x1f, 0b11001u); // oldest first: 1, 1, 0, 0, 1
    EXPECT_EQ(connection->getPacketsLost(), 2u);
    // Serial 8 was already given up when 9 arrived, so coming late it is dropped, just like the
    // repeated 9. Both still count as received, giving 9 received against 7 accepted.
    EXPECT_EQ(take(8), PRIgnored);
    EXPECT_EQ(take(9), PRIgnored);
    EXPECT_EQ(connection->getPacketsReceived(), 9u);
    EXPECT_EQ(connection->getPacketsAccepted(), 7u);

    // A ping naming the peer's last sent serial 12 counts 10, 11 and 12 lost.
    connection->skipTo(12);
    // The 2 lost earlier plus 3 skipped; the late arrival of 8 did not take its loss back.
    EXPECT_EQ(connection->getPacketsLost(), 5u);
    EXPECT_EQ(connection->getLastReceivedSerial(), 12u);
    EXPECT_EQ(connection->getAckMask() & 0x7, 0u);
    connection->skipTo(12); // nothing new
    EXPECT_EQ(connection->getPacketsLost(), 5u);

    // The acknowledgements ride on the next packet sent.
    connection->queueData("q", 1);
    connection->send(socket.get());
    auto sent = peer.receiveAll();
    ASSERT_EQ(sent.size(), 1u);
    PacketHeader h = readHeader(sent[0].data());
    EXPECT_EQ(h.ackSerial, 12);
    EXPECT_EQ(h.ackMask, connection->getAckMask());
}

TEST_F(ConnectionFixture, WhatItSendsCarriesTheSessionCheckAndWhatLacksItIsCountedAndReported)
{
    // take builds its packets without this proof and they are still taken, because takeDataPacket
    // does not look at the check. passesCheck is a separate step for the caller.
    connection->setProof(0x600dcafe);
    take(1);
    take(2);
    // The check is made as the packet leaves, over the acknowledgements of that moment.
    connection->queueData("q", 1);
    connection->send(socket.get());
    PingRequestPacket ping = makePingRequest(3, 10);
    connection->sendPingRequest(ping, socket.get());
    PingResponsePacket response = makePingResponse(3, 10, 11);
    connection->sendPingResponse(response, socket.get());
    auto sent = peer.receiveAll();
    ASSERT_EQ(sent.size(), 3u);
    for (const auto& packet : sent) {
        // The pings were built with no acknowledgement in them, so the 2 is written by the
        // connection when it sends. The check has to be computed after that, since it covers the
        // header.
        EXPECT_EQ(readHeader(packet.data()).ackSerial, 2);
        EXPECT_TRUE(isSealed(packet.data(), uint32_t(packet.size()), 0x600dcafe)) << int(packetType(packet.data()));
    }

    MessageCapture capture;
    // This proof differs from the connection's in a single bit, which is enough for refusal.
    std::vector<uint8_t> forged = makeDataPacket(PacketHeader{3, 3, 0, PTData, 0}, "x", 1, 0x600dcaff);
    EXPECT_TRUE(connection->passesCheck(sent[0].data(), uint32_t(sent[0].size()), 0));
    for (uint32_t now : {0u, 400u, 999u, 1000u, 1001u})
        EXPECT_FALSE(connection->passesCheck(forged.data(), uint32_t(forged.size()), now));
    EXPECT_EQ(connection->getPacketsRefused(), 5u);
    // At most one line a second, each with the count so far.
    std::vector<std::string> lines = capture.texts(DTWarning);
    // The refusal at 0 logs a line, those at 400 and 999 stay silent, 1000 logs again and 1001 is
    // silent. The second line says 4, not 3, because the count runs from the start and is not
    // reset by logging.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("dropped 1 packets"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("dropped 4 packets"), std::string::npos) << lines[1];
}

TEST_F(ConnectionFixture, ReceiveHandsOutPayloadsResultsAndDropsBrokenEntries)
{
    take(1, "hello");
    // An entry whose length field is 0 is dropped with PRFailed.
    PacketHeader h{3, 2, 0, PTData, 0};
    std::vector<uint8_t> empty = makeDataPacket(h, "", 0);
    bool consistent;
    connection->takeDataPacket(empty.data(), uint32_t(empty.size()), 0, consistent);
    // One whose length runs past its end likewise.
    std::vector<uint8_t> lying = makeDataPacket(PacketHeader{3, 3, 0, PTData, 0}, "abc", 3);
    // The packet really holds 3 payload bytes; the length field alone is changed to claim 200.
    writeLE16(lying.data() + c_dataLengthOffset, 200);
    connection->takeDataPacket(lying.data(), uint32_t(lying.size()), 0, consistent);
    // A posted result waits in the same queue as the data, so it is handed out after the three
    // entries before it.
    connection->postResult(PRTimeOut);

    uint8_t buffer[c_maxPayloadSize];
    uint32_t length = 0;
    ASSERT_EQ(connection->receive(buffer, length), PROk);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), length), "hello");
    EXPECT_EQ(connection->receive(buffer, length), PRFailed);
    // Each broken entry uses up one call and is removed, so a caller must not take PRFailed as the
    // end of the queue.
    EXPECT_EQ(connection->receive(buffer, length), PRFailed);
    EXPECT_EQ(connection->receive(buffer, length), PRTimeOut);
    EXPECT_EQ(connection->receive(buffer, length), PRNoPacket);
}

TEST_F(ConnectionFixture, PayloadLimitsAndAnUnsetId)
{
    MessageCapture capture;
    std::vector<uint8_t> payload(1460, 7);
    EXPECT_EQ(connection->queueData(payload.data(), 1460), PRPacketTooBig);
    EXPECT_TRUE(capture.contains(DTError, "Packet to big 1460, packet splitting is not supported."));
    EXPECT_EQ(connection->queueData(payload.data(), 1459), PROk);
    connection->send(socket.get());
    auto sent = peer.receiveAll();
    ASSERT_EQ(sent.size(), 1u);
    // 1459 payload bytes plus the 13-byte data header make 1472, the largest record the packet
    // rings accept.
    EXPECT_EQ(sent[0].size(), 1472u);

    SWConnection fresh;
    EXPECT_EQ(fresh.queueData("x", 1), PRFailed);
    EXPECT_TRUE(capture.contains(DTError, "connection ID must be set"));
}

TEST_F(ConnectionFixture, LatencyStatisticsAndTheReport)
{
    StatsSample sample;
    EXPECT_FALSE(connection->getStats(sample)); // no send yet
    // The first sample sets both bounds; a minimum that started at 0 would never rise to 40.
    connection->addLatencySample(40);
    EXPECT_EQ(connection->getMinLatency(), 40u);
    EXPECT_EQ(connection->getMaxLatency(), 40u);
    connection->addLatencySample(20);
    connection->addLatencySample(60);
    EXPECT_EQ(connection->getMinLatency(), 20u);
    EXPECT_EQ(connection->getMaxLatency(), 60u);

    // The second has to pass before the send, since the rates below are measured over it.
    net.clock().advance(1000);
    for (int i = 0; i < 10; ++i)
        connection->queueData("0123456789", 10); // 23-byte datagrams
    connection->send(socket.get());
    ASSERT_TRUE(connection->getStats(sample));
    // One of ten ring entries: 230 bytes in 1 s, averaged over the ring.
    EXPECT_FLOAT_EQ(sample.bytesSent, 23.0f);
    EXPECT_FLOAT_EQ(sample.packetsSent, 1.0f);
    // Latency is averaged over the ring like the rates: one entry of 60 among ten gives 6.
    EXPECT_EQ(sample.latency, 6u);
    ConnectionStats stats = toConnectionStats(sample);
    EXPECT_FLOAT_EQ(stats.bytesSentPerSecond, 23.0f);

    MessageCapture capture;
    // The destructor writes the report, so the capture is created before the reset.
    connection.reset();
    std::vector<std::string> lines = capture.texts(DTDebug);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "~Connection 3");
    EXPECT_TRUE(capture.contains(DTDebug, "Num Packets Sent 10"));
    // The middle figure is the mean of the samples, (40 + 20 + 60) / 3 = 40.
    EXPECT_TRUE(capture.contains(DTDebug, "max-med-min latency [mS] (60 - 40 - 20)"));
    EXPECT_TRUE(capture.contains(DTDebug, "Time connected 1.000000"));
    // The report divides by the whole connection time, 10 packets in 1 s, and so differs from the
    // ring average of 1.0 above.
    EXPECT_TRUE(capture.contains(DTDebug, "Sent Packets/s 10.000000"));
    EXPECT_TRUE(capture.contains(DTDebug, "Num Times sendwindow full\t0"));
}

TEST(SWConnection, AConstructionThatFailsPartWayIsIncomplete)
{
    // Allocations are counted from 0 in construction order: two for the receive queue, two for the
    // send buffer, then one more. A change in that order or number shifts the expected messages.
    struct Case {
        int failingAllocation;
        const char* error;
    } cases[] = {{0, "Failed to create recv queue"}, {1, "Failed to create recv queue"},
                 {2, "Failed to create send buffer"}, {3, "Failed to create send buffer"},
                 {4, "Failed to allocate memory"}};
    for (const Case& c : cases) {
        MessageCapture capture;
        setTransportAllocationFailure(c.failingAllocation);
        SWConnection connection;
        setTransportAllocationFailure(-1);
        // The constructor reports failure through isComplete instead of throwing, so an owner has
        // to ask before using the object.
        EXPECT_FALSE(connection.isComplete()) << c.failingAllocation;
        EXPECT_TRUE(capture.contains(DTError, c.error)) << c.failingAllocation;
    }
    SWConnection whole;
    EXPECT_TRUE(whole.isComplete());
}
