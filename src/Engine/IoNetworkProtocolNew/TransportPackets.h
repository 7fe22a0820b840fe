/*
 * The wire format of the game transport: one UDP datagram carries one
 * packet, which starts with a 7-byte header (connection id, a 16-bit word of
 * serial, acknowledged serial and type, and a 32-bit acknowledgement mask).
 * Integers are little-endian and unaligned, unused bytes zero, texts
 * fixed-width fields cut at their width and read up to the first zero.
 *
 * The make* functions build each control packet byte for byte; readers take
 * a datagram of known size and look at the fields only after checking that
 * size against the type's:
 *
 *     ConnectRequestPacket request = makeConnectRequest(1600, "secret", "");
 *     if (size >= c_packetHeaderSize && packetType(datagram) == PTConnectAccept && size == c_connectAcceptSize) ...
 *
 * Serials are 6 bits and compared modulo 64.
 */
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tovi::kov2::io {

// The largest datagram; receive buffers are one byte longer.
constexpr uint32_t c_maxPacketSize = 1472;
constexpr uint32_t c_receiveBufferSize = 1473;
constexpr uint32_t c_packetHeaderSize = 7;
// A data packet's header, its 16-bit payload length and its check.
constexpr uint32_t c_dataHeaderSize = 13;
constexpr uint32_t c_maxPayloadSize = c_maxPacketSize - c_dataHeaderSize;
// The protocol value of every connect request.
constexpr uint32_t c_connectProtocol = 4098;
// Byte 0 of connect requests and info replies.
constexpr uint8_t c_requestConnectionId = 1;

enum PacketType : uint8_t {
    PTConnectRequest = 1,
    PTConnectAccept = 2,
    PTConnectDenied = 3,
    PTConnectAcceptAck = 4,
    PTDisconnect = 5,
    PTPingRequest = 7,
    PTPingResponse = 8,
    PTInfoRequest = 9,
    PTInfoReply = 10,
    PTData = 15,
};

constexpr uint32_t c_connectRequestSize = 84;
constexpr uint32_t c_connectAcceptSize = 13;
constexpr uint32_t c_connectDeniedSize = 16;
constexpr uint32_t c_connectAcceptAckSize = 8;
constexpr uint32_t c_disconnectSize = 524;
constexpr uint32_t c_pingRequestSize = 17;
constexpr uint32_t c_pingResponseSize = 21;
constexpr uint32_t c_infoRequestSize = 8;
constexpr uint32_t c_infoReplySize = 136;

// Field offsets and widths.
constexpr size_t c_requestProtocolOffset = 8;
constexpr size_t c_requestVersionOffset = 12;
constexpr size_t c_requestPasswordOffset = 16;
constexpr size_t c_passwordFieldSize = 64;
constexpr size_t c_requestReconnectOffset = 80;
constexpr size_t c_reconnectFieldSize = 4;
constexpr size_t c_acceptIdOffset = 8;
constexpr size_t c_acceptTimeOffset = 9;
constexpr size_t c_deniedReasonOffset = 8;
constexpr size_t c_disconnectReasonOffset = 8;
constexpr size_t c_disconnectTextOffset = 12;
constexpr size_t c_disconnectTextSize = 512;
constexpr size_t c_pingTimeOffset = 8;
constexpr size_t c_pingRequestFlagOffset = 12;
constexpr size_t c_pingResponseTimeOffset = 12;
constexpr size_t c_pingResponseFlagOffset = 16;
constexpr size_t c_infoTextOffset = 8;
constexpr size_t c_infoTextSize = 128;
constexpr size_t c_dataLengthOffset = 7;
// The packets that change a connection's state (data and pings) carry a
// 32-bit check: a keyed hash of the proof value and every byte before the
// check (for data the header and length, not the payload). Whoever did not
// read the accept cannot make one, so forged packets are dropped before they
// touch serials, acknowledgements or timers, and the proof itself never goes
// out again after the handshake.
constexpr size_t c_checkSize = 4;
constexpr size_t c_dataCheckOffset = 9;
constexpr size_t c_pingRequestCheckOffset = 13;
constexpr size_t c_pingResponseCheckOffset = 17;
// The server's proof value: an unpredictable number in the accept that the
// client echoes in its accept acknowledgement and its disconnect packets, so
// that they prove the sender read the accept; the server's disconnects and a
// denial after an accept carry it too. It takes the header's acknowledgement
// mask, which these control packets leave unused.
constexpr size_t c_proofOffset = 3;

using ConnectRequestPacket = std::array<uint8_t, c_connectRequestSize>;
using ConnectAcceptPacket = std::array<uint8_t, c_connectAcceptSize>;
using ConnectDeniedPacket = std::array<uint8_t, c_connectDeniedSize>;
using ConnectAcceptAckPacket = std::array<uint8_t, c_connectAcceptAckSize>;
using DisconnectPacket = std::array<uint8_t, c_disconnectSize>;
using PingRequestPacket = std::array<uint8_t, c_pingRequestSize>;
using PingResponsePacket = std::array<uint8_t, c_pingResponseSize>;
using InfoRequestPacket = std::array<uint8_t, c_infoRequestSize>;
using InfoReplyPacket = std::array<uint8_t, c_infoReplySize>;

constexpr uint32_t c_serialMask = 63;
// How far serial `to` lies ahead of `from`, modulo 64.
inline uint32_t serialDistance(uint32_t to, uint32_t from) { return (to - from) & c_serialMask; }
// A received serial is new when it lies 1 to 31 ahead of the last one taken.
inline bool isNewSerial(uint32_t serial, uint32_t last) { return serial != last && serialDistance(serial, last) < 32; }

struct PacketHeader {
    uint8_t connectionId = 0;
    uint8_t serial = 0;    // 6 bits
    uint8_t ackSerial = 0; // 6 bits
    uint8_t type = 0;      // 4 bits
    uint32_t ackMask = 0;
};

uint16_t makeHeaderWord(uint32_t serial, uint32_t ackSerial, uint32_t type);
// The packet holds at least c_packetHeaderSize bytes.
void writeHeader(uint8_t* packet, const PacketHeader& header);
PacketHeader readHeader(const uint8_t* packet);
uint8_t packetType(const uint8_t* packet);

// The text cut at the field's width, the rest of the field zero.
void writeTextField(uint8_t* field, size_t width, std::string_view text);
// Up to the first zero byte or the end of the field.
std::string readTextField(const uint8_t* field, size_t width);

ConnectRequestPacket makeConnectRequest(uint32_t gameVersion, std::string_view password,
                                        std::string_view reconnectPassword, uint32_t protocol = c_connectProtocol);
ConnectAcceptPacket makeConnectAccept(uint8_t serverId, uint8_t connectionId, uint32_t serverTime, uint32_t proof = 0);
ConnectDeniedPacket makeConnectDenied(uint8_t serverId, int32_t reason, uint32_t proof = 0);
ConnectAcceptAckPacket makeConnectAcceptAck(uint8_t connectionId, uint32_t proof = 0);
DisconnectPacket makeDisconnect(uint8_t senderId, int32_t reason, std::string_view text, uint32_t proof = 0);
// The proof value of an accept, accept acknowledgement, disconnect or denial packet.
uint32_t readProof(const uint8_t* packet);
// Sequence fields and the has-sent flag are the connection's to fill in.
PingRequestPacket makePingRequest(uint8_t senderId, uint32_t time);
PingResponsePacket makePingResponse(uint8_t senderId, uint32_t echoedTime, uint32_t time);
InfoRequestPacket makeInfoRequest();
InfoReplyPacket makeInfoReply(std::string_view infoText);
// A whole data packet, sealed with the proof; the payload is at most c_maxPayloadSize bytes.
std::vector<uint8_t> makeDataPacket(const PacketHeader& header, const void* payload, uint16_t length,
                                    uint32_t proof = 0);

// The keyed hash of a check over count bytes.
uint32_t packetCheck(uint32_t proof, const uint8_t* bytes, size_t count);
// Where a packet of this type carries its check; 0 for types without one.
size_t checkOffset(uint8_t type);
// Writes the check of a data or ping packet of size bytes; others are left as they are.
void sealPacket(uint8_t* packet, uint32_t size, uint32_t proof);
// Whether the packet is of a type with a check, long enough to hold it, and its check is the proof's.
bool isSealed(const uint8_t* packet, uint32_t size, uint32_t proof);

// The server's version check of a connect request: 0 when accepted, else
// PROldVersion or PRNewVersion. Unsigned comparisons throughout.
int32_t checkVersion(uint32_t protocol, uint32_t clientVersion, uint32_t serverVersion);

} // namespace tovi::kov2::io
