// The input of the client connection fuzz target, shared with the seed writer:
//
//   u8 setup: bit 0 the connection is a client's (its player played here),
//             else a server's (its player a remote one)
//   then game packets, each: u16 size (little-endian), the bytes (cut at the
//   end of the input and at the connection's 1,024-byte stream).
#pragma once

#include <cstdint>
#include <string>

namespace halvo::fuzz {

constexpr uint8_t c_clientSide = 1;

class GamePacketStream {
public:
    explicit GamePacketStream(uint8_t setup) { m_bytes += char(setup); }

    GamePacketStream& packet(const uint8_t* bytes, size_t size)
    {
        m_bytes += char(size & 0xff);
        m_bytes += char((size >> 8) & 0xff);
        m_bytes.append(reinterpret_cast<const char*>(bytes), size);
        return *this;
    }
    template <class Bytes>
    GamePacketStream& packet(const Bytes& bytes)
    {
        return packet(bytes.data(), bytes.size());
    }
    const std::string& str() const { return m_bytes; }

private:
    std::string m_bytes;
};

} // namespace halvo::fuzz
