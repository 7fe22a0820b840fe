/*
 * Turns reads and writes at absolute offsets into seeks and transfers on one stream. Both
 * directions go through seekTo and advance the same remembered position, so code that moves the
 * stream by another route makes that position stale.
 */
#include "Engine/IoFile/ArchiveStreamSource.h"

#include <climits>

namespace tovi::kov2::io {

bool StreamSource::seekTo(uint64_t offset)
{
    if (m_stream == nullptr || offset > UINT32_MAX)
        return false;
    if (m_positionKnown && m_position == offset)
        return true;
    // Cleared before the attempt: a failed seek, or a two-step one that stops midway, leaves the
    // position unknown and the next transfer seeks again.
    m_positionKnown = false;
    // Seek offsets are signed 32-bit: reach the upper half in two steps.
    bool ok = offset <= INT32_MAX ? m_stream->seek(SOBegin, static_cast<int32_t>(offset))
                                  : m_stream->seek(SOBegin, INT32_MAX) &&
                                        m_stream->seek(SOCurrent, static_cast<int32_t>(offset - INT32_MAX));
    if (!ok)
        return false;
    m_positionKnown = true;
    m_position = offset;
    return true;
}

uint32_t StreamSource::readAt(uint64_t offset, void* buffer, uint32_t count)
{
    if (count == 0 || !seekTo(offset))
        return 0;
    uint32_t got = m_stream->read(buffer, count);
    // A count above the request can't be true, so it is treated as a failure and the position is
    // no longer relied on.
    if (got > count) {
        m_positionKnown = false;
        return 0;
    }
    m_position += got;
    return got;
}

uint32_t StreamSource::writeAt(uint64_t offset, const void* buffer, uint32_t count)
{
    if (count == 0 || !seekTo(offset))
        return 0;
    uint32_t written = m_stream->write(buffer, count);
    if (written > count) {
        m_positionKnown = false;
        return 0;
    }
    m_position += written;
    return written;
}

} // namespace tovi::kov2::io
