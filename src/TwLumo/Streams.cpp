/*
 * Moves bytes between callers and memory, and lets a wrapper take over its inner stream's top.
 * Each memory stream keeps one position that reading or writing advances and setPosition moves, so
 * the next call goes on from there. Requests that do not fit end in a smaller count, a false or a
 * larger buffer, depending on the stream.
 */
#include "TwLumo/Streams.h"

#include <cstring>

namespace tovi::lumo {

namespace {

// A position inside the bytes or at their end; any other is refused.
bool moveTo(int* at, int position, size_t size)
{
    if (position < 0 || position > static_cast<int>(size))
        return false;
    *at = position;
    return true;
}

} // namespace

ForwardingIStream::ForwardingIStream(IStream* inner, bool ownsInner)
    : m_inner(inner), m_innerTop(inner->top), m_ownsInner(ownsInner)
{
    inner->top = this;
}

ForwardingIStream::~ForwardingIStream()
{
    // A borrowed inner stream gets back the top it had at construction, so several wrappers around
    // one stream must go in reverse order of making.
    if (m_ownsInner)
        m_inner->destroy();
    else
        m_inner->top = m_innerTop;
}

MemoryOStream::MemoryOStream(int capacity) : m_buffer(new (std::nothrow) uint8_t[capacity]), m_capacity(capacity)
{
    // Capacity 0 makes later writes store nothing and seeks fail, so the null buffer is not
    // touched.
    if (m_buffer == nullptr)
        m_capacity = 0;
}

MemoryOStream::~MemoryOStream() { delete[] m_buffer; }

int MemoryOStream::writeBytes(const void* buffer, int count)
{
    if (count <= 0)
        return 0;
    // With capacity 10 and position 8, a write of 5 stores 2 and returns 2.
    int stored = count < m_capacity - m_position ? count : m_capacity - m_position;
    if (stored <= 0)
        return 0;
    std::memcpy(m_buffer + m_position, buffer, stored);
    m_position += stored;
    return stored;
}

bool MemoryOStream::setPosition(int position)
{
    if (position < 0 || position >= m_capacity)
        return false;
    m_position = position;
    return true;
}

void MemoryIStream::assign(const void* data, int size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    m_bytes.assign(bytes, bytes + (size > 0 ? size : 0));
    m_position = 0;
}

bool MemoryIStream::skip(int count)
{
    if (count < 0 || count > bytesLeft())
        return false;
    m_position += count;
    return true;
}

int MemoryIStream::readBytes(void* buffer, int count)
{
    if (count <= 0)
        return 0;
    int copied = count < bytesLeft() ? count : bytesLeft();
    if (copied <= 0)
        return 0;
    std::memcpy(buffer, m_bytes.data() + m_position, copied);
    m_position += copied;
    return copied;
}

bool MemoryIStream::setPosition(int position) { return moveTo(&m_position, position, m_bytes.size()); }

int GrowingOStream::writeBytes(const void* buffer, int count)
{
    if (count <= 0)
        return 0;
    // After seeking back, bytes are overwritten in place: at position 4 of 10, writing 3 ends at 7
    // and the size stays 10.
    size_t end = static_cast<size_t>(m_position) + count;
    if (end > m_bytes.size())
        m_bytes.resize(end);
    std::memcpy(m_bytes.data() + m_position, buffer, count);
    m_position = static_cast<int>(end);
    return count;
}

bool GrowingOStream::setPosition(int position) { return moveTo(&m_position, position, m_bytes.size()); }

} // namespace tovi::lumo
