/*
 * The listing service's ciphers as this program speaks them (the master
 * list stand-ins in the tests use the same): the byte-stream cipher behind
 * both validation answers, the base64 text they are sent as, and the
 * encoding of the master list ("enctype 2").
 *
 * Byte-stream cipher: a 256-byte permutation keyed like a classic stream
 * cipher; every data byte steps it once and is mixed into the second index
 * after use, so the output depends on all earlier plain bytes.
 *
 * Master list encoding: byte 0 is the header length h XOR c_listHeaderMask;
 * h header bytes follow, whose first bytes (as many as the key has) were
 * XORed with the key; the header thus recovered seeds a keystream generator
 * (256 32-bit words and a running state, 16 words a block), and every later
 * byte is XORed with the keystream, low byte of each word first.
 *
 *     ListDecoder decoder;
 *     size_t used = 0;
 *     if (decoder.start(data, size, key, used))    // the header is complete
 *         decoder.apply(data + used, size - used);  // now plain list bytes
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tovi::matchmaking {

constexpr uint8_t c_listHeaderMask = 0xec;

class ByteStreamCipher {
public:
    // An empty key counts as one zero byte.
    explicit ByteStreamCipher(const std::string& key);
    uint8_t encipher(uint8_t plain);

private:
    uint8_t m_state[256];
    uint8_t m_i = 0;
    uint8_t m_j = 0;
};

// The standard base64 alphabet, 4 characters per 3 bytes; a last group of 1
// or 2 bytes is completed with zero bits and gets 2 or 3 characters (no fill).
std::string base64NoFill(const uint8_t* data, size_t size);

// The answer to the master's 6-byte challenge: enciphered with the key,
// each byte XORed with the key byte at its place, 8 characters of base64.
std::string listValidationAnswer(const std::string& challenge, const std::string& key);
// The answer a reporter gives to a "secure" challenge: enciphered, base64.
std::string queryValidationAnswer(const std::string& challenge, const std::string& key);

class ListDecoder {
public:
    bool isStarted() const { return m_started; }
    // Reads the header once the data holds more than it; used receives the
    // bytes it took (the length byte and the header). False while incomplete.
    bool start(const uint8_t* data, size_t size, const std::string& key, size_t& used);
    // XORs the bytes with the next keystream bytes (decodes and encodes).
    void apply(uint8_t* data, size_t size);
    void reset() { *this = ListDecoder(); }

private:
    void seed(const std::vector<uint8_t>& header);
    void nextBlock();

    bool m_started = false;
    uint32_t m_table[256] = {};
    uint32_t m_state = 0;
    uint8_t m_block[64] = {};
    size_t m_blockUsed = sizeof m_block;
};

// The encoded form of plain list bytes with the given header (at most 255
// bytes of seed material): what a master sends.
std::vector<uint8_t> encodeMasterList(const std::vector<uint8_t>& header, const std::string& key,
                                      const std::vector<uint8_t>& plain);

} // namespace tovi::matchmaking
