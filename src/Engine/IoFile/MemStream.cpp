/*
 * Keeps one heap block and a single position shared by reading and writing. The subtractions and
 * copies rely on position <= size <= capacity. write grows the block through reallocate, while
 * beginRead and beginWrite copy at an explicit offset, leave the position alone and cannot extend
 * the data. Their end calls just hand back the byte count stored in the finished request.
 */
#include "Engine/IoFile/MemStream.h"

#include <cstdlib>
#include <cstring>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/StreamUtil.h"

namespace tovi::kov2 {

namespace {
const char* const c_memStreamSource = "Engine\\IoFile\\MemStream";
}

MemStream::~MemStream() { std::free(m_data); }

bool MemStream::reallocate(uint64_t capacity)
{
    // Sizes are 32-bit; a buffer that would pass that is refused like a
    // failed allocation.
    if (capacity > UINT32_MAX)
        return false;
    void* data = std::realloc(m_data, size_t(capacity));
    // On failure realloc leaves the old block valid, so m_data and m_capacity change only after
    // this test and the stream keeps its contents.
    if (data == nullptr && capacity != 0)
        return false;
    m_data = static_cast<uint8_t*>(data);
    m_capacity = uint32_t(capacity);
    return true;
}

uint32_t MemStream::read(void* buffer, uint32_t count)
{
    if (buffer == nullptr) {
        DebugMessage(DTAssert, c_memStreamSource, __LINE__, "buffer != 0");
        return 0;
    }
    // With size 10 and position 7, a read of 5 gives n = 3.
    uint32_t n = count < m_size - m_position ? count : m_size - m_position;
    if (n != 0)
        std::memcpy(buffer, m_data + m_position, n);
    m_position += n;
    return n;
}

uint32_t MemStream::write(const void* buffer, uint32_t count)
{
    if (count == 0)
        return 0;
    if (buffer == nullptr) {
        DebugMessage(DTAssert, c_memStreamSource, __LINE__, "buffer != 0");
        return 0;
    }
    uint64_t end = uint64_t(m_position) + count;
    // A limit of 0 means none. A write that would pass the limit is refused whole, not shortened.
    if (m_maxSize != 0 && end > m_maxSize)
        return 0;
    if (end > m_capacity) {
        // Capacity 16 and a write of 4 at position 16 grow to 32; capacity 0 and a write of 10
        // grow to 20. Both formulas cover end. If that much cannot be had, exactly end bytes are
        // tried.
        uint64_t grown = m_capacity < count ? uint64_t(m_capacity) + 2 * uint64_t(count) : 2 * uint64_t(m_capacity);
        if (!reallocate(grown) && !reallocate(end))
            return 0;
    }
    std::memcpy(m_data + m_position, buffer, count);
    m_position = uint32_t(end);
    if (m_position > m_size)
        m_size = m_position;
    return count;
}

bool MemStream::skip(uint32_t count)
{
    uint32_t left = getBytesLeft();
    if (left == 0)
        return false;
    m_position += count < left ? count : left;
    return true;
}

bool MemStream::seek(int origin, int32_t offset) { return resolveSeekPosition(origin, offset, m_size, m_position); }

void MemStream::setSize(uint32_t size)
{
    if (m_capacity < size && !reallocate(size))
        return;
    m_size = size;
    if (m_position > m_size)
        m_position = m_size;
}

void MemStream::clear()
{
    // The block and its capacity stay for later writes.
    m_size = 0;
    m_position = 0;
}

bool MemStream::inRange(uint32_t offset, uint32_t count) const
{
    // Summed in 64 bits: offset 0xFFFFFFFF with count 2 would wrap to 1 in 32 bits and pass.
    return uint64_t(offset) + count <= m_size;
}

bool MemStream::checkTransfer(const void* buffer, uint32_t offset, uint32_t count) const
{
    if (buffer == nullptr) {
        DebugMessage(DTAssert, c_memStreamSource, __LINE__, "buffer != 0");
        return false;
    }
    // Transfers at an offset never pass the valid bytes.
    if (!inRange(offset, count)) {
        DebugMessage(DTAssert, c_memStreamSource, __LINE__, "offset + count <= size");
        return false;
    }
    return true;
}

IAsyncRequest* MemStream::beginRead(void* buffer, uint32_t offset, uint32_t count)
{
    if (!checkTransfer(buffer, offset, count))
        return nullptr;
    if (count != 0)
        std::memcpy(buffer, m_data + offset, count);
    return new CompletedRequest(count);
}

IAsyncRequest* MemStream::beginWrite(const void* buffer, uint32_t offset, uint32_t count)
{
    if (!checkTransfer(buffer, offset, count))
        return nullptr;
    if (count != 0)
        std::memcpy(m_data + offset, buffer, count);
    return new CompletedRequest(count);
}

uint32_t MemStream::endRead(IAsyncRequest* request)
{
    if (request == nullptr) {
        DebugMessage(DTAssert, c_memStreamSource, __LINE__, "result != 0");
        return 0;
    }
    // The cast holds only for requests made by beginRead or beginWrite. The request is not
    // released here.
    return static_cast<CompletedRequest*>(request)->getByteCount();
}

uint32_t MemStream::endWrite(IAsyncRequest* request) { return endRead(request); }

} // namespace tovi::kov2
