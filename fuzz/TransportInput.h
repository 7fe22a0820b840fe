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

namespace halvo::fuzz {

constexpr uint8_t c_transportPassword = 1;
constexpr uint8_t c_transportReserved = 2;
constexpr uint8_t c_transportReconnect = 4;
constexpr uint8_t c_clientSendsFirst = 1;
constexpr uint8_t c_fromConnectedPeer = 1;
constexpr uint8_t c_readFirst = 2;
constexpr uint32_t c_transportStepMilliseconds = 250;
// In the server target's acknowledgements and disconnects: "the proof I was given".
constexpr uint32_t c_givenProof = 0xffffffffu;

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
