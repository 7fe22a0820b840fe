/*
 * Pins the wire format byte by byte and the helpers that read it back. Builders such as
 * makeConnectRequest and makeDataPacket return finished packets, which are compared with literal
 * bytes or read again through readHeader, readTextField and readProof. sealPacket and isSealed are
 * tested as a pair keyed by the same proof. The rest covers version comparison, six-bit serial
 * arithmetic and result names. Expected values are written out as numbers, so a changed constant
 * fails here instead of silently changing the protocol.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Engine/IoNetworkProtocolNew/ProtocolResult.h"
#include "Engine/IoNetworkProtocolNew/TransportPackets.h"

using namespace tovi::kov2::io;

namespace {

// Brings the fixed-size packets to the same type as the expected bytes, so one comparison covers
// both length and content.
template <class Packet>
std::vector<uint8_t> asVector(const Packet& p)
{
    return std::vector<uint8_t>(p.begin(), p.end());
}

// Bytes from a list; the rest up to size are zero.
std::vector<uint8_t> expected(std::initializer_list<uint8_t> head, size_t size)
{
    // Zero filling means unused and reserved bytes are compared too, not just the named fields.
    std::vector<uint8_t> bytes(head);
    bytes.resize(size, 0);
    return bytes;
}

} // namespace

TEST(TransportPackets, ControlPacketsAreByteExact)
{
    // Header word: serial 0-5, acknowledged serial 6-11, type 12-15, little-endian.
    EXPECT_EQ(makeHeaderWord(5, 9, 7), uint16_t(5 | 9 << 6 | 7 << 12));

    auto request = makeConnectRequest(1600, "secret", "ab");
    // Type 1 in the top four bits gives the bytes 00 10. Further on, 02 10 is protocol 4098 and 40
    // 06 is version 1600, both little-endian.
    std::vector<uint8_t> want = expected({1, 0x00, 0x10, 0, 0, 0, 0, 0, 0x02, 0x10, 0, 0, 0x40, 0x06, 0, 0}, 84);
    for (int i = 0; i < 6; ++i)
        want[16 + i] = uint8_t("secret"[i]);
    want[80] = 'a';
    want[81] = 'b';
    EXPECT_EQ(asVector(request), want);

    // The id being handed out, 7, sits in byte 8; byte 0 is the id the packet is addressed with,
    // still 0.
    EXPECT_EQ(asVector(makeConnectAccept(0, 7, 0x11223344)),
              expected({0, 0x00, 0x20, 0, 0, 0, 0, 0, 7, 0x44, 0x33, 0x22, 0x11}, 13));
    EXPECT_EQ(asVector(makeConnectDenied(0, PRNewVersion)), expected({0, 0x00, 0x30, 0, 0, 0, 0, 0, 24}, 16));
    EXPECT_EQ(asVector(makeConnectAcceptAck(3)), expected({3, 0x00, 0x40}, 8));
    // The proof value takes bytes 3-6 of the accept, its acknowledgement and a disconnect.
    EXPECT_EQ(asVector(makeConnectAccept(0, 7, 0x11223344, 0xa1b2c3d4)),
              expected({0, 0x00, 0x20, 0xd4, 0xc3, 0xb2, 0xa1, 0, 7, 0x44, 0x33, 0x22, 0x11}, 13));
    EXPECT_EQ(asVector(makeConnectAcceptAck(3, 0xa1b2c3d4)), expected({3, 0x00, 0x40, 0xd4, 0xc3, 0xb2, 0xa1}, 8));
    auto proved = makeDisconnect(3, PRDisconnect, "", 0xa1b2c3d4);
    EXPECT_EQ(std::vector<uint8_t>(proved.begin(), proved.begin() + 9),
              (std::vector<uint8_t>{3, 0x00, 0x50, 0xd4, 0xc3, 0xb2, 0xa1, 0, 13}));
    EXPECT_EQ(readProof(proved.data()), 0xa1b2c3d4u);
    // Pings end in their check, which the connection fills in when it sends them.
    EXPECT_EQ(asVector(makePingRequest(0, 0x0102)), expected({0, 0x00, 0x70, 0, 0, 0, 0, 0, 0x02, 0x01}, 17));
    EXPECT_EQ(asVector(makePingResponse(0, 1, 2)), expected({0, 0x00, 0x80, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2}, 21));
    EXPECT_EQ(asVector(makeInfoRequest()), expected({1, 0x00, 0x90}, 8));
    auto reply = makeInfoReply("Halvo");
    EXPECT_EQ(reply.size(), 136u);
    EXPECT_EQ(reply[0], 1);
    EXPECT_EQ(readTextField(reply.data() + c_infoTextOffset, c_infoTextSize), "Halvo");

    // A text that fills its field has no terminating zero.
    std::string full(512, 'x');
    // The text is 515 characters long, so the last three are dropped to fit the field of 512.
    auto disconnect = makeDisconnect(0, PRDisconnect, full + "cut");
    EXPECT_EQ(disconnect.size(), 524u);
    EXPECT_EQ(readTextField(disconnect.data() + c_disconnectTextOffset, c_disconnectTextSize), full);
    EXPECT_EQ(disconnect[8], 13);

    // The type is given as 0 here, yet the packet reads back as PTData: makeDataPacket sets the
    // type itself.
    PacketHeader header{4, 1, 2, 0, 0xdeadbeef};
    // Header, length, the check of the bytes before it keyed by the proof, payload.
    std::vector<uint8_t> data = makeDataPacket(header, "abc", 3, 0xa1b2c3d4);
    // The word is 1 + (2 << 6) + (15 << 12) = 0xf081, stored as 81 f0. The mask follows in bytes
    // 3-6, the length in 7-8, the check in 9-12, and the payload starts at 13.
    EXPECT_EQ(data, (std::vector<uint8_t>{4, 0x81, 0xf0, 0xef, 0xbe, 0xad, 0xde, 3, 0, 0x17, 0xe5, 0x2d, 0x6e, 'a',
                                          'b', 'c'}));
    PacketHeader read = readHeader(data.data());
    EXPECT_EQ(read.connectionId, 4);
    EXPECT_EQ(read.serial, 1);
    EXPECT_EQ(read.ackSerial, 2);
    EXPECT_EQ(read.type, PTData);
    EXPECT_EQ(read.ackMask, 0xdeadbeefu);
}

TEST(TransportPackets, ChecksBindTheProofAndEveryCoveredByte)
{
    const uint32_t proof = 0x5eed1234;
    auto ping = makePingRequest(2, 77);
    sealPacket(ping.data(), c_pingRequestSize, proof);
    auto response = makePingResponse(2, 77, 78);
    sealPacket(response.data(), c_pingResponseSize, proof);
    std::vector<uint8_t> data = makeDataPacket(PacketHeader{2, 9, 8, PTData, 0x0f0f0f0f}, "payload", 7, proof);
    struct Case {
        const char* name;
        std::vector<uint8_t> packet;
    } cases[] = {{"data", data}, {"ping request", asVector(ping)}, {"ping response", asVector(response)}};
    for (const Case& c : cases) {
        const uint32_t size = uint32_t(c.packet.size());
        EXPECT_TRUE(isSealed(c.packet.data(), size, proof)) << c.name;
        EXPECT_FALSE(isSealed(c.packet.data(), size, proof ^ 1)) << c.name;
        // A proof of 0 is treated like any other wrong key and does not switch the check off.
        EXPECT_FALSE(isSealed(c.packet.data(), size, 0)) << c.name;
        // Any covered byte changed, the check and the proof no longer agree.
        const size_t covered = checkOffset(packetType(c.packet.data()));
        // The range includes the check's own bytes. For the data packet that is 9 covered bytes
        // plus 4 of check, so bytes 0 to 12 are changed in turn.
        for (size_t i = 0; i < covered + c_checkSize; ++i) {
            std::vector<uint8_t> changed = c.packet;
            // Flipping the lowest bit leaves the type alone, even in byte 2, where the type fills
            // the upper four bits. The check is therefore still looked for at the same offset.
            changed[i] ^= 0x01;
            EXPECT_FALSE(isSealed(changed.data(), size, proof)) << c.name << " byte " << i;
        }
        // Cut before its end, the check is not there to read.
        EXPECT_FALSE(isSealed(c.packet.data(), uint32_t(covered + c_checkSize - 1), proof)) << c.name;
    }
    // The payload is not covered: the header and serial are what a forger must get right.
    std::vector<uint8_t> otherPayload = data;
    otherPayload.back() ^= 0xff;
    EXPECT_TRUE(isSealed(otherPayload.data(), uint32_t(otherPayload.size()), proof));
    // Types without a check are never sealed, and sealing leaves them as they are.
    auto ack = makeConnectAcceptAck(2, proof);
    // The acknowledgement carries the proof in plain form and has no room for a check, so this
    // call must leave its bytes untouched.
    sealPacket(ack.data(), c_connectAcceptAckSize, proof);
    EXPECT_EQ(asVector(ack), asVector(makeConnectAcceptAck(2, proof)));
    EXPECT_FALSE(isSealed(ack.data(), c_connectAcceptAckSize, proof));
}

TEST(TransportPackets, PasswordsTravelUpToTheirFieldAndStopAtZero)
{
    std::string password31(31, 'p');
    auto request = makeConnectRequest(1600, password31, "toolong");
    EXPECT_EQ(readTextField(request.data() + c_requestPasswordOffset, c_passwordFieldSize), password31);
    // The reconnect field holds 4 characters, so "toolong" arrives as "tool" without a terminating
    // zero, and readTextField has to stop at the field size.
    EXPECT_EQ(readTextField(request.data() + c_requestReconnectOffset, c_reconnectFieldSize), "tool");
    uint8_t field[4] = {'a', 0, 'b', 'c'};
    EXPECT_EQ(readTextField(field, 4), "a");
}

TEST(TransportPackets, VersionCheckAndSerialArithmetic)
{
    // A protocol or client older than the server's gives 23, a newer one 24, and a match 0. The
    // client 0xffffffff must count as newer, which needs an unsigned comparison; as a signed value
    // it would be -1 and look older.
    struct Case {
        uint32_t protocol, client, server;
        int32_t result;
    } cases[] = {{4097, 1600, 1600, 23}, {4099, 1600, 1600, 24}, {4098, 1599, 1600, 23},
                 {4098, 1601, 1600, 24}, {4098, 1600, 1600, 0},  {4098, 0xffffffffu, 1600, 24}};
    for (const Case& c : cases)
        EXPECT_EQ(checkVersion(c.protocol, c.client, c.server), c.result) << c.protocol << " " << c.client;

    EXPECT_TRUE(isNewSerial(0, 63));   // one ahead across the wrap
    // Half of the 64 serials lie ahead and half behind, so 31 is the furthest that still counts as
    // new. The send window of 30 stays inside that.
    EXPECT_FALSE(isNewSerial(32, 0));  // 32 ahead counts as old
    EXPECT_TRUE(isNewSerial(31, 0));
    EXPECT_FALSE(isNewSerial(5, 5));
    // Counted forward across the wrap: 2 + 64 - 60 = 6.
    EXPECT_EQ(serialDistance(2, 60), 6u);
    EXPECT_EQ(c_maxPayloadSize + c_dataHeaderSize, 1472u);
}

TEST(TransportPackets, ResultsPrintTheirNames)
{
    struct Case {
        int32_t value;
        // Values without a name, gaps such as 3 and 25 included, must print as "Unknown" rather
        // than fail.
        const char* name;
    } cases[] = {{0, "PROk"},     {1, "PRNewConnection"},   {8, "PRNoPacket"},         {13, "PRDisconnect"},
                 {30, "PRInvalidReservedPassword"}, {3, "Unknown"}, {25, "Unknown"}, {22, "Unknown"}};
    for (const Case& c : cases) {
        std::ostringstream out;
        out << ProtocolResult(c.value);
        EXPECT_EQ(out.str(), c.name) << c.value;
    }
    // Reason 22 has a denial text although ProtocolResult prints it as "Unknown": the two tables
    // are separate, and a new reason may need an entry in both.
    EXPECT_STREQ(connectDeniedText(22), "Connection Denied, Banned from Server");
    EXPECT_STREQ(connectDeniedText(99), "Connection Denied. Unknown Reason");
}
