// The input of the transport fuzz targets, shared with the seed writer:
//
//   u8 setup: for the server, bit 0 a server password ("pw"), bit 1 two
//             reserved slots ("vip"), bit 2 two reconnect slots ("rc"); for
//             the client, bit 0 it sends a data packet before the datagrams
//   then datagrams, each: u8 flags (bit 0: from the connected peer (the
//   client's server), else from an unknown address; bit 1: the target reads
//   before this one; bits 2-7: the clock moves on by that many times 250 ms
//   first), u16 size (little-endian), the bytes (cut at the end of the input).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Core/ByteOrder.h"
#include "Engine/IoNetworkProtocolNew/TransportPackets.h"

namespace halvo::fuzz {

constexpr uint8_t c_transportPassword = 1;
constexpr uint8_t c_transportReserved = 2;
constexpr uint8_t c_transportReconnect = 4;
constexpr uint8_t c_clientSendsFirst = 1;
constexpr uint8_t c_fromConnectedPeer = 1;
constexpr uint8_t c_readFirst = 2;
constexpr uint32_t c_transportStepMilliseconds = 250;
// In a proof field (acknowledgements, disconnects, denials): "the proof I was
// given"; in the check field of data and pings: "sealed with the proof I hold".
constexpr uint32_t c_givenProof = 0xffffffffu;

// Data or a ping whose check field reads c_givenProof gets the check of the
// proof its sender holds, and an acknowledgement, disconnect or denial whose
// proof field reads it gets that proof, so that inputs reach what a proved
// peer can do.
inline void applyGivenProof(std::vector<uint8_t>& datagram, uint32_t proof)
{
    using namespace tovi::kov2::io;
    if (datagram.size() < c_packetHeaderSize)
        return;
    const uint8_t type = packetType(datagram.data());
    if ((type == PTConnectAcceptAck || type == PTDisconnect || type == PTConnectDenied) &&
        readProof(datagram.data()) == c_givenProof)
        tovi::kov2::writeLE32(datagram.data() + c_proofOffset, proof);
    const size_t at = checkOffset(type);
    if (at != 0 && datagram.size() >= at + c_checkSize && tovi::kov2::readLE32(datagram.data() + at) == c_givenProof)
        sealPacket(datagram.data(), uint32_t(datagram.size()), proof);
}

// The packet with c_givenProof in its check field, for the seeds.
template <class Packet>
std::vector<uint8_t> askSealed(const Packet& packet)
{
    using namespace tovi::kov2::io;
    std::vector<uint8_t> bytes(packet.begin(), packet.end());
    const size_t at = bytes.size() >= c_packetHeaderSize ? checkOffset(packetType(bytes.data())) : 0;
    if (at != 0 && bytes.size() >= at + c_checkSize)
        tovi::kov2::writeLE32(bytes.data() + at, c_givenProof);
    return bytes;
}

class TransportStream {
public:
    explicit TransportStream(uint8_t setup) { m_bytes += char(setup); }

    template <class Bytes>
    TransportStream& datagram(const Bytes& bytes, uint8_t flags = c_fromConnectedPeer, uint8_t steps = 0)
    {
        m_bytes += char(flags | (steps << 2));
        m_bytes += char(bytes.size() & 0xff);
        m_bytes += char((bytes.size() >> 8) & 0xff);
        m_bytes.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return *this;
    }
    const std::string& str() const { return m_bytes; }

private:
    std::string m_bytes;
};

// Reads the datagrams behind the setup byte: visit(flags, bytes, size) for each.
template <class Visit>
void forEachDatagram(const uint8_t* data, size_t size, Visit&& visit)
{
    size_t at = 1;
    while (at + 3 <= size) {
        const uint8_t flags = data[at];
        const size_t length = std::min(size_t(data[at + 1]) | (size_t(data[at + 2]) << 8), size - at - 3);
        at += 3;
        visit(flags, data + at, length);
        at += length;
    }
}

} // namespace halvo::fuzz
