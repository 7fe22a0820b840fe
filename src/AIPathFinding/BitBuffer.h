/*
 * A bit array of fixed size in 32-bit words, the scratch picture of the
 * pathfinding maps and the cells of a brush. Bit i is bit (i mod 32), from
 * the least significant, of word i / 32. A bit number not below the size is
 * reported as an assertion and touches nothing.
 *
 *     BitBuffer bits(100);     // 100 bits, all clear
 *     bits.set(42);
 *     bool on = bits.get(42);
 */
#pragma once

#include <cstdint>
#include <vector>

namespace tovi::tw {

class BitBuffer {
public:
    explicit BitBuffer(uint32_t size = 0) { setSize(size); }

    // Sizes the array to size bits, every bit clear (also when the size stays).
    void setSize(uint32_t size);
    uint32_t getSize() const { return m_size; }

    bool get(uint32_t bit) const;
    void set(uint32_t bit);
    void clear(uint32_t bit);
    void clearAll();

private:
    bool inside(uint32_t bit) const;

    uint32_t m_size = 0;
    std::vector<uint32_t> m_words;
};

} // namespace tovi::tw
