/*
 * Serves archive bytes from memory and reads any ArchiveSource in sequence through a cached
 * window. SourceCursor first checks a request against the remaining length, then copies from the
 * window, refilling it when the position lies outside. Small fields thus share one source read,
 * while pieces of a full window or more bypass it. The cursor's position moves only when a whole
 * request has succeeded.
 */
#include "Engine/IoFile/ArchiveSource.h"

#include <algorithm>
#include <cstring>

namespace tovi::kov2::io {

namespace {
constexpr uint32_t c_windowSize = 65536;
}

uint32_t MemorySource::readAt(uint64_t offset, void* buffer, uint32_t count)
{
    // Comes before the subtraction below, which would wrap for an offset past the end.
    if (offset >= m_size)
        return 0;
    uint64_t n = std::min<uint64_t>(count, m_size - offset);
    std::memcpy(buffer, m_data + offset, static_cast<size_t>(n));
    return static_cast<uint32_t>(n);
}

SourceCursor::SourceCursor(ArchiveSource& source, uint64_t start)
    : m_source(source), m_size(source.size()), m_position(start)
{
}

bool SourceCursor::read(void* buffer, uint32_t count)
{
    if (count > remaining())
        return false;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    // Works on a local position, so a failure halfway leaves m_position alone; the caller's buffer
    // may still be partly filled.
    uint64_t position = m_position;
    uint32_t left = count;
    while (left > 0) {
        bool inWindow = position >= m_windowStart && position < m_windowStart + m_windowLength;
        if (!inWindow) {
            // Tested only outside the window, so cached bytes are used up first. With 100 bytes
            // cached, a read of 70000 copies those 100 and fetches the other 69900 directly.
            if (left >= c_windowSize) {
                // Large pieces go straight to the caller.
                uint32_t got = m_source.readAt(position, out, left);
                if (got != left)
                    return false;
                position += got;
                left = 0;
                break;
            }
            m_window.resize(c_windowSize);
            m_windowStart = position;
            m_windowLength = m_source.readAt(position, m_window.data(), c_windowSize);
            // A refill may be short near the end of the source, but an empty one would leave the
            // loop without progress.
            if (m_windowLength == 0)
                return false;
        }
        uint32_t at = static_cast<uint32_t>(position - m_windowStart);
        uint32_t n = std::min(left, m_windowLength - at);
        std::memcpy(out, m_window.data() + at, n);
        out += n;
        position += n;
        left -= n;
    }
    m_position = position;
    return true;
}

bool SourceCursor::readU32(uint32_t& value)
{
    uint8_t bytes[4];
    if (!read(bytes, 4))
        return false;
    value = readLE32(bytes);
    return true;
}

bool SourceCursor::readI32(int32_t& value)
{
    uint32_t raw;
    if (!readU32(raw))
        return false;
    value = static_cast<int32_t>(raw);
    return true;
}

bool SourceCursor::skip(uint64_t count)
{
    // Comparing with remaining() avoids adding a huge count to the position, which could overflow.
    if (count > remaining())
        return false;
    m_position += count;
    return true;
}

} // namespace tovi::kov2::io
