/*
 * Turns packet fields into bytes at fixed offsets and back. Control packets start as a zeroed
 * array with its header written, and each builder then lays its own fields over it, so bytes it
 * does not set go out as zero. Data packets are sealed as they are built, while pings leave here
 * unsealed because their check covers bytes that are filled in later. The readers and packetType()
 * do no size checks of their own; sealPacket() and isSealed() do.
 */
#include "Engine/IoNetworkProtocolNew/TransportPackets.h"

#include <algorithm>
#include <cstring>

#include "Engine/Core/ByteOrder.h"
#include "Engine/IoNetworkProtocolNew/ProtocolResult.h"

namespace tovi::kov2::io {

namespace {

// Serial, acknowledged serial and mask stay 0 here. The header write covers bytes 0 to 6, so
// builders that put a proof in the mask's place must do so after this call.
template <size_t N>
std::array<uint8_t, N> controlPacket(uint8_t senderId, PacketType type)
{
    std::array<uint8_t, N> packet{};
    PacketHeader header;
    header.connectionId = senderId;
    header.type = type;
    writeHeader(packet.data(), header);
    return packet;
}

} // namespace

uint16_t makeHeaderWord(uint32_t serial, uint32_t ackSerial, uint32_t type)
{
    // Masking keeps an oversized value out of its neighbour's bits: serial 64 becomes 0. Serial 5,
    // acknowledged serial 3 and type 15 give 5 + 192 + 61440 = 0xF0C5.
    return uint16_t((serial & c_serialMask) | ((ackSerial & c_serialMask) << 6) | ((type & 0xfu) << 12));
}

void writeHeader(uint8_t* packet, const PacketHeader& header)
{
    packet[0] = header.connectionId;
    writeLE16(packet + 1, makeHeaderWord(header.serial, header.ackSerial, header.type));
    writeLE32(packet + 3, header.ackMask);
}

PacketHeader readHeader(const uint8_t* packet)
{
    PacketHeader header;
    header.connectionId = packet[0];
    uint16_t word = readLE16(packet + 1);
    header.serial = uint8_t(word & c_serialMask);
    header.ackSerial = uint8_t((word >> 6) & c_serialMask);
    // The top four bits are all that is left of a 16-bit word after the shift, so no mask is
    // needed.
    header.type = uint8_t(word >> 12);
    header.ackMask = readLE32(packet + 3);
    return header;
}

// Reads bytes 1 and 2 only, which lets a caller learn the type before choosing which size to test
// for.
uint8_t packetType(const uint8_t* packet) { return uint8_t(readLE16(packet + 1) >> 12); }

void writeTextField(uint8_t* field, size_t width, std::string_view text)
{
    // A text as long as the field or longer fills it with no closing zero, so such a field has to
    // be read with its width, as readTextField() does.
    size_t length = std::min(width, text.size());
    std::memcpy(field, text.data(), length);
    std::memset(field + length, 0, width - length);
}

std::string readTextField(const uint8_t* field, size_t width)
{
    // Without a zero, find() returns the field's end and the whole width becomes the text.
    const uint8_t* end = std::find(field, field + width, uint8_t(0));
    return std::string(reinterpret_cast<const char*>(field), size_t(end - field));
}

ConnectRequestPacket makeConnectRequest(uint32_t gameVersion, std::string_view password,
                                        std::string_view reconnectPassword, uint32_t protocol)
{
    auto packet = controlPacket<c_connectRequestSize>(c_requestConnectionId, PTConnectRequest);
    writeLE32(packet.data() + c_requestProtocolOffset, protocol);
    writeLE32(packet.data() + c_requestVersionOffset, gameVersion);
    writeTextField(packet.data() + c_requestPasswordOffset, c_passwordFieldSize, password);
    writeTextField(packet.data() + c_requestReconnectOffset, c_reconnectFieldSize, reconnectPassword);
    return packet;
}

ConnectAcceptPacket makeConnectAccept(uint8_t serverId, uint8_t connectionId, uint32_t serverTime, uint32_t proof)
{
    auto packet = controlPacket<c_connectAcceptSize>(serverId, PTConnectAccept);
    // Replaces the acknowledgement mask in bytes 3 to 6. The connection id in the header is the
    // server's own; the one given to the client goes in byte 8.
    writeLE32(packet.data() + c_proofOffset, proof);
    packet[c_acceptIdOffset] = connectionId;
    writeLE32(packet.data() + c_acceptTimeOffset, serverTime);
    return packet;
}

ConnectDeniedPacket makeConnectDenied(uint8_t serverId, int32_t reason, uint32_t proof)
{
    auto packet = controlPacket<c_connectDeniedSize>(serverId, PTConnectDenied);
    writeLE32(packet.data() + c_proofOffset, proof);
    // The cast keeps the bit pattern, so a negative reason survives the trip if the reader casts
    // it back to a signed value.
    writeLE32(packet.data() + c_deniedReasonOffset, uint32_t(reason));
    return packet;
}

ConnectAcceptAckPacket makeConnectAcceptAck(uint8_t connectionId, uint32_t proof)
{
    auto packet = controlPacket<c_connectAcceptAckSize>(connectionId, PTConnectAcceptAck);
    writeLE32(packet.data() + c_proofOffset, proof);
    return packet;
}

DisconnectPacket makeDisconnect(uint8_t senderId, int32_t reason, std::string_view text, uint32_t proof)
{
    auto packet = controlPacket<c_disconnectSize>(senderId, PTDisconnect);
    writeLE32(packet.data() + c_proofOffset, proof);
    writeLE32(packet.data() + c_disconnectReasonOffset, uint32_t(reason));
    writeTextField(packet.data() + c_disconnectTextOffset, c_disconnectTextSize, text);
    return packet;
}

PingRequestPacket makePingRequest(uint8_t senderId, uint32_t time)
{
    auto packet = controlPacket<c_pingRequestSize>(senderId, PTPingRequest);
    // Byte 12 (the flag) and the check at 13 to 16 are still zero. Sealing must wait until the
    // serials and flag are set, because the check covers bytes 0 to 12.
    writeLE32(packet.data() + c_pingTimeOffset, time);
    return packet;
}

PingResponsePacket makePingResponse(uint8_t senderId, uint32_t echoedTime, uint32_t time)
{
    auto packet = controlPacket<c_pingResponseSize>(senderId, PTPingResponse);
    // The echoed time goes where the request carried it, and the responder's own time follows at
    // byte 12.
    writeLE32(packet.data() + c_pingTimeOffset, echoedTime);
    writeLE32(packet.data() + c_pingResponseTimeOffset, time);
    return packet;
}

uint32_t readProof(const uint8_t* packet) { return readLE32(packet + c_proofOffset); }

InfoRequestPacket makeInfoRequest() { return controlPacket<c_infoRequestSize>(c_requestConnectionId, PTInfoRequest); }

InfoReplyPacket makeInfoReply(std::string_view infoText)
{
    auto packet = controlPacket<c_infoReplySize>(c_requestConnectionId, PTInfoReply);
    writeTextField(packet.data() + c_infoTextOffset, c_infoTextSize, infoText);
    return packet;
}

std::vector<uint8_t> makeDataPacket(const PacketHeader& header, const void* payload, uint16_t length, uint32_t proof)
{
    // A longer payload is cut to 1459 bytes (1472 - 13) without notice, and the length field then
    // holds the cut length.
    length = uint16_t(std::min<uint32_t>(length, c_maxPayloadSize));
    std::vector<uint8_t> packet(c_dataHeaderSize + length);
    PacketHeader dataHeader = header;
    // Whatever type the caller's header holds is replaced, in a copy, so the caller's header stays
    // as it was.
    dataHeader.type = PTData;
    writeHeader(packet.data(), dataHeader);
    writeLE16(packet.data() + c_dataLengthOffset, length);
    // An empty payload may come with a null pointer, which memcpy must not be given.
    if (length > 0)
        std::memcpy(packet.data() + c_dataHeaderSize, payload, length);
    // Has to come after the header and length are written, since the check is computed from those
    // nine bytes.
    sealPacket(packet.data(), uint32_t(packet.size()), proof);
    return packet;
}

// Both ends must compute this identically, so any change to its constants or order makes peers
// reject each other's packets. Arithmetic wraps modulo 2^32.
uint32_t packetCheck(uint32_t proof, const uint8_t* bytes, size_t count)
{
    // The key goes in first and again before the final mix, so that no byte
    // of the packet can be moved without changing every bit of the result.
    uint32_t h = proof ^ 0x811c9dc5u;
    for (size_t i = 0; i < count; ++i)
        h = (h ^ bytes[i]) * 0x01000193u;
    // Mixes in the proof with its 16-bit halves swapped.
    h ^= (proof << 16) | (proof >> 16);
    // Each step from here on can be undone (shifts folded in by xor, products with odd constants),
    // so two different values of h stay different to the end.
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

size_t checkOffset(uint8_t type)
{
    switch (type) {
    case PTData: return c_dataCheckOffset;
    case PTPingRequest: return c_pingRequestCheckOffset;
    case PTPingResponse: return c_pingResponseCheckOffset;
    // 0 can stand for "no check" because byte 0 is always the connection id. A new type that needs
    // a check has to be added here for both sealing and verifying.
    default: return 0;
    }
}

void sealPacket(uint8_t* packet, uint32_t size, uint32_t proof)
{
    if (size < c_packetHeaderSize)
        return;
    const size_t at = checkOffset(packetType(packet));
    // A ping request's check sits at 13, so it needs at least 17 bytes; a shorter packet is left
    // unchanged. Altering any byte before the check afterwards means sealing again.
    if (at != 0 && size >= at + c_checkSize)
        writeLE32(packet + at, packetCheck(proof, packet, at));
}

bool isSealed(const uint8_t* packet, uint32_t size, uint32_t proof)
{
    if (size < c_packetHeaderSize)
        return false;
    const size_t at = checkOffset(packetType(packet));
    // The order matters: the length is tested before the check is read. Types without a check give
    // false, so handshake and info packets cannot be put through this test. Extra bytes after the
    // check do not fail it, so exact sizes are the caller's to compare.
    return at != 0 && size >= at + c_checkSize && readLE32(packet + at) == packetCheck(proof, packet, at);
}

int32_t checkVersion(uint32_t protocol, uint32_t clientVersion, uint32_t serverVersion)
{
    // The protocol decides before the game version is looked at: protocol 4097 gives PROldVersion
    // even when both game versions are equal. With protocol 4098, client 1500 against server 1600
    // is old and 1700 is new.
    if (protocol != c_connectProtocol)
        return protocol < c_connectProtocol ? PROldVersion : PRNewVersion;
    if (clientVersion == serverVersion)
        return PROk;
    return clientVersion < serverVersion ? PROldVersion : PRNewVersion;
}

} // namespace tovi::kov2::io
