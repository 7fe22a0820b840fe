/*
 * Packs bits into 32-bit words; get, set and clear all pass their bit number through inside before
 * touching a word.
 */
#include "AIPathFinding/BitBuffer.h"

#include <algorithm>

#include "Engine/Core/DebugMessage.h"

namespace tovi::tw {

void BitBuffer::setSize(uint32_t size)
{
    m_size = size;
    // Rounds up to whole words: 100 bits take 100 / 32 = 3 words and one more for the last 4 bits.
    m_words.assign(size / 32 + (size % 32 != 0 ? 1 : 0), 0u);
}

bool BitBuffer::inside(uint32_t bit) const
{
    if (bit < m_size)
        return true;
    kov2::DebugMessage(kov2::DTAssert, "aipathfinding\\BitBuffer", __LINE__, "bit < m_size")
        << "bit = " << bit << " m_size = " << m_size;
    return false;
}

bool BitBuffer::get(uint32_t bit) const { return inside(bit) && (m_words[bit / 32] >> (bit % 32) & 1u) != 0; }

void BitBuffer::set(uint32_t bit)
{
    if (inside(bit))
        m_words[bit / 32] |= 1u << (bit % 32);
}

void BitBuffer::clear(uint32_t bit)
{
    if (inside(bit))
        m_words[bit / 32] &= ~(1u << (bit % 32));
}

void BitBuffer::clearAll() { std::fill(m_words.begin(), m_words.end(), 0u); }

} // namespace tovi::tw
