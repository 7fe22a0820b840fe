/*
 * Answers the listing service's challenges and codes the master's list. Challenge answers run
 * through ByteStreamCipher, whose state depends on the key and on every byte fed in so far, and
 * leave as base64 without padding. The list uses a separate keystream: ListDecoder::start reads
 * the header and seeds a table, then apply must see the following bytes in wire order. Since XOR
 * undoes itself, encodeMasterList runs a ListDecoder over its own output.
 */
#include "Matchmaking/ListingCipher.h"

#include <utility>

namespace tovi::matchmaking {

namespace {

constexpr const char* c_base64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Constants of the keystream generator (our own choice, fixed for the wire).
constexpr uint32_t c_seedStart = 0x811c9dc5u;
constexpr uint32_t c_seedPrime = 0x01000193u;
constexpr uint32_t c_tableStep = 0x9e3779b9u;
constexpr uint32_t c_stateMultiplier = 1664525u;
constexpr uint32_t c_stateIncrement = 1013904223u;

// bits must lie in 1 to 31, as a shift by 32 is undefined; the callers pass 7 and 11.
uint32_t rotateLeft(uint32_t value, int bits) { return (value << bits) | (value >> (32 - bits)); }

} // namespace

ByteStreamCipher::ByteStreamCipher(const std::string& key)
{
    // An empty key becomes one zero byte, which keeps the modulo below from dividing by zero.
    const std::string material = key.empty() ? std::string(1, '\0') : key;
    for (int k = 0; k < 256; ++k)
        m_state[k] = uint8_t(k);
    uint8_t j = 0;
    for (int k = 0; k < 256; ++k) {
        j = uint8_t(j + m_state[k] + uint8_t(material[size_t(k) % material.size()]));
        std::swap(m_state[k], m_state[j]);
    }
}

uint8_t ByteStreamCipher::encipher(uint8_t plain)
{
    // The uint8_t casts wrap at 256, so every index stays inside the table without a test.
    m_i = uint8_t(m_i + 1);
    m_j = uint8_t(m_j + m_state[m_i]);
    std::swap(m_state[m_i], m_state[m_j]);
    const uint8_t key = m_state[uint8_t(m_state[m_i] + m_state[m_j])];
    // The plain byte takes part in the next step.
    m_j = uint8_t(m_j + plain);
    return uint8_t(plain ^ key);
}

std::string base64NoFill(const uint8_t* data, size_t size)
{
    std::string text;
    for (size_t i = 0; i < size; i += 3) {
        const size_t left = size - i;
        const uint32_t group = (uint32_t(data[i]) << 16) | (left > 1 ? uint32_t(data[i + 1]) << 8 : 0u) |
                               (left > 2 ? uint32_t(data[i + 2]) : 0u);
        // One byte gives 2 characters, two give 3, three give 4. For example 0x4D alone makes the
        // group 0x4D0000, whose top sextets 19 and 16 read "TQ".
        const size_t characters = left >= 3 ? 4 : left + 1;
        for (size_t c = 0; c < characters; ++c)
            text += c_base64[(group >> (18 - 6 * c)) & 63];
    }
    return text;
}

std::string listValidationAnswer(const std::string& challenge, const std::string& key)
{
    ByteStreamCipher cipher(key);
    // The answer is always built from six bytes, hence 8 characters: a longer challenge is cut, a
    // shorter one leaves zeros at the end.
    uint8_t bytes[6] = {};
    for (size_t i = 0; i < 6 && i < challenge.size(); ++i) {
        // The key is mixed in after enciphering, so the cipher's feedback works on the plain
        // challenge byte.
        bytes[i] = cipher.encipher(uint8_t(challenge[i]));
        if (!key.empty())
            bytes[i] ^= uint8_t(key[i % key.size()]);
    }
    return base64NoFill(bytes, sizeof bytes);
}

std::string queryValidationAnswer(const std::string& challenge, const std::string& key)
{
    ByteStreamCipher cipher(key);
    std::vector<uint8_t> bytes;
    bytes.reserve(challenge.size());
    // Here the whole challenge counts and the key is not mixed in again: 5 bytes give 7
    // characters, none give "".
    for (char c : challenge)
        bytes.push_back(cipher.encipher(uint8_t(c)));
    return base64NoFill(bytes.data(), bytes.size());
}

bool ListDecoder::start(const uint8_t* data, size_t size, const std::string& key, size_t& used)
{
    if (size == 0)
        return false;
    const size_t length = uint8_t(data[0] ^ c_listHeaderMask);
    // The header counts only once more than it has arrived after the length byte.
    if (size - 1 <= length)
        return false;
    std::vector<uint8_t> header(data + 1, data + 1 + length);
    for (size_t i = 0; i < header.size() && i < key.size(); ++i)
        header[i] ^= uint8_t(key[i]);
    seed(header);
    used = 1 + length;
    m_started = true;
    return true;
}

void ListDecoder::seed(const std::vector<uint8_t>& header)
{
    uint32_t x = c_seedStart ^ uint32_t(header.size());
    for (uint8_t byte : header)
        x = (x ^ byte) * c_seedPrime;
    for (uint32_t n = 0; n < 256; ++n) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        m_table[n] = x + n * c_tableStep;
    }
    m_state = x;
    // Marks the block as used up, so the first apply makes a fresh one.
    m_blockUsed = sizeof m_block;
}

void ListDecoder::nextBlock()
{
    for (int w = 0; w < 16; ++w) {
        m_state = m_state * c_stateMultiplier + c_stateIncrement;
        // The top eight bits pick one of 256 entries, which is then replaced; a skipped or
        // repeated block would therefore spoil all that follows.
        uint32_t& entry = m_table[m_state >> 24];
        const uint32_t word = entry ^ rotateLeft(m_state, 11);
        entry = rotateLeft(word, 7) ^ m_state;
        // Low byte first by shifting, so the stream is the same on machines of either byte order.
        for (int b = 0; b < 4; ++b)
            m_block[w * 4 + b] = uint8_t(word >> (8 * b));
    }
    m_blockUsed = 0;
}

void ListDecoder::apply(uint8_t* data, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        // The position survives between calls: after 10 bytes, a call with 60 takes the 54 left in
        // the block and 6 of the next.
        if (m_blockUsed == sizeof m_block)
            nextBlock();
        data[i] ^= m_block[m_blockUsed++];
    }
}

std::vector<uint8_t> encodeMasterList(const std::vector<uint8_t>& header, const std::string& key,
                                      const std::vector<uint8_t>& plain)
{
    std::vector<uint8_t> wire;
    // The length travels in a single byte, so a longer header is cut to 255.
    const size_t length = header.size() > 255 ? 255 : header.size();
    wire.push_back(uint8_t(length ^ c_listHeaderMask));
    for (size_t i = 0; i < length; ++i)
        wire.push_back(uint8_t(header[i] ^ (i < key.size() ? uint8_t(key[i]) : 0)));
    // The decoder needs one byte beyond the header before it starts.
    wire.insert(wire.end(), plain.begin(), plain.end());
    ListDecoder decoder;
    size_t used = 0;
    if (!plain.empty() && decoder.start(wire.data(), wire.size(), key, used))
        decoder.apply(wire.data() + used, wire.size() - used);
    return wire;
}

} // namespace tovi::matchmaking
