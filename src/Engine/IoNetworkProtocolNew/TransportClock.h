/*
 * TransportClock: the millisecond clock of the transport's connections,
 * servers and clients, read from the platform's performance counter (and so
 * from a test's clock when one is installed). restart() makes it 0; now()
 * adds an offset that only a client's clock synchronisation moves, elapsed()
 * leaves it out. Times on the wire and in connections are the low 32 bits of
 * these readings: compare them by unsigned difference, never by order.
 */
#pragma once

#include <cstdint>

namespace tovi::kov2::io {

class TransportClock {
public:
    TransportClock() { restart(); }

    void restart();
    uint32_t now() const { return uint32_t(milliseconds() + int64_t(m_offset)); }
    uint32_t elapsed() const { return uint32_t(milliseconds()); }
    // Whole milliseconds since the restart, without the offset and not cut to 32 bits.
    int64_t milliseconds() const;
    int32_t getOffset() const { return m_offset; }
    // Offsets wrap as the clock's readings do.
    void addOffset(int32_t milliseconds) { m_offset = int32_t(uint32_t(m_offset) + uint32_t(milliseconds)); }

private:
    uint64_t m_start = 0;
    uint64_t m_frequency = 1;
    int32_t m_offset = 0;
};

// True when more than `limit` milliseconds lie between then and now; right
// across the wrap of the 32-bit clock too.
inline bool isLater(uint32_t now, uint32_t then, uint32_t limit) { return uint32_t(now - then) > limit; }

} // namespace tovi::kov2::io
