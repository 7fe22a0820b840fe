/*
 * Puts a read buffer and a write buffer in front of another stream, so that small transfers cost
 * few calls to it. The buffers are never both in use: reading, skipping and seeking flush pending
 * writes first, and writing discards bytes read ahead. While read-ahead exists, the wrapped stream
 * stands past the position the caller sees, and the position, skip and size calls correct for
 * that. Seeking and asynchronous transfers work only if the wrapped stream offers those
 * interfaces.
 */
#include "Engine/IoFile/BufferedStream.h"

#include <cstring>
#include <new>
#include <utility>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/StreamUtil.h"

namespace tovi::kov2 {

namespace {
const char* const c_bufferedStreamSource = "Engine\\IoFile\\BufferedStream";
}

// The write buffer is made by the first small write: most streams only read.
BufferedStream::BufferedStream() : m_readData(new uint8_t[c_bufferSize]) {}

BufferedStream::~BufferedStream()
{
    // Pending bytes must go out while the buffer and the stream still exist.
    flushWrite();
    delete[] m_readData;
    delete[] m_writeData;
}

void BufferedStream::setStream(IStream* stream)
{
    // Waiting bytes belong to the old stream, so they are written before it is replaced. This
    // happens for a null argument too, which otherwise keeps the current stream.
    flushWrite();
    if (stream == nullptr) {
        DebugMessage(DTAssert, c_bufferedStreamSource, __LINE__, "stream != 0");
        return;
    }
    // Taken before the old ones go, in case it is the stream we hold.
    RefPtr<IStream> held = RefPtr<IStream>::share(stream);
    m_async.reset();
    m_nonlinear.reset();
    m_stream = std::move(held);
    m_nonlinear = RefPtr<INonlinearStream>::share(queryInterfaceAs<INonlinearStream>(stream));
    m_async = RefPtr<IAsyncStream>::share(queryInterfaceAs<IAsyncStream>(stream));
}

// Bytes already buffered stay readable after a change. A size of 0 turns read buffering off, since
// no request is then smaller than the buffer.
void BufferedStream::setReadBufferSize(uint32_t size)
{
    // The buffer is never reallocated, so a refill may not ask for more.
    m_readSize = size < c_bufferSize ? size : c_bufferSize;
}

void BufferedStream::flushWrite()
{
    if (m_writeCount == 0)
        return;
    if (m_stream)
        m_stream->write(m_writeData, m_writeCount);
    m_writeCount = 0;
}

void BufferedStream::dropReadBuffer()
{
    m_readFilled = 0;
    m_readPosition = 0;
}

// Subtracts the unread bytes from the stream's own position: with the stream at 1000 and 300 of
// 400 buffered bytes used, the caller is at 900. Needs m_nonlinear, and pending writes must be
// flushed beforehand, as they are not counted here.
uint32_t BufferedStream::logicalPosition()
{
    return m_nonlinear->getPosition() - (m_readFilled - m_readPosition);
}

uint32_t BufferedStream::read(void* buffer, uint32_t count)
{
    // Written bytes must reach the stream before it is read, or the read would start at the wrong
    // place and miss them.
    flushWrite();
    if (!m_stream) {
        DebugMessage(DTAssert, c_bufferedStreamSource, __LINE__, "m_stream != 0");
        return 0;
    }
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint32_t copied = 0;
    if (m_readPosition < m_readFilled) {
        uint32_t n = m_readFilled - m_readPosition;
        // Enough is buffered, so the stream isn't touched.
        if (n >= count) {
            std::memcpy(out, m_readData + m_readPosition, count);
            m_readPosition += count;
            return count;
        }
        std::memcpy(out, m_readData + m_readPosition, n);
        m_readPosition += n;
        copied = n;
        count -= n;
    }
    // Refills the buffer for a small remainder. With a read size of 1024 and 200 bytes left, a
    // read of 500 copies 200, refills, copies 300 and leaves m_readPosition at 300. If the refill
    // is short, the returned count is short too.
    if (count < m_readSize) {
        uint32_t filled = m_stream->read(m_readData, m_readSize);
        if (filled > m_readSize)
            filled = 0; // a misbehaving stream must not make us read past the buffer
        uint32_t n = filled < count ? filled : count;
        std::memcpy(out + copied, m_readData, n);
        m_readFilled = filled;
        m_readPosition = n;
        return copied + n;
    }
    // The buffer has been used up by now. Its counters are cleared because the direct read moves
    // the stream on without it.
    dropReadBuffer();
    return copied + m_stream->read(out + copied, count);
}

uint32_t BufferedStream::write(const void* buffer, uint32_t count)
{
    if (!m_stream) {
        DebugMessage(DTAssert, c_bufferedStreamSource, __LINE__, "m_stream != 0");
        return 0;
    }
    // Bytes read ahead into the buffer put the stream past the logical
    // position; move it back so the write lands where the caller is.
    if (m_readFilled != 0) {
        uint32_t ahead = m_readFilled - m_readPosition;
        if (ahead != 0 && m_nonlinear)
            m_nonlinear->seek(SOCurrent, -int32_t(ahead));
        dropReadBuffer();
    }
    if (m_writeData == nullptr && count < m_writeSize)
        m_writeData = new (std::nothrow) uint8_t[c_bufferSize]; // without one, writes go straight through
    if (count < m_writeSize && m_writeData != nullptr) {
        // Flushes only when the new bytes don't fit. With a write size of 1024 and 900 bytes
        // waiting, adding 200 sends the 900 and then holds the 200. Since count is below
        // m_writeSize, it always fits after a flush.
        if (m_writeCount + count > m_writeSize)
            flushWrite();
        std::memcpy(m_writeData + m_writeCount, buffer, count);
        m_writeCount += count;
        // Reports the bytes as written although they are only buffered; a later flush passes them
        // on.
        return count;
    }
    // Earlier small writes go first, so the bytes keep their order in the stream.
    flushWrite();
    return m_stream->write(buffer, count);
}

bool BufferedStream::skip(uint32_t count)
{
    flushWrite();
    if (!m_stream) {
        DebugMessage(DTAssert, c_bufferedStreamSource, __LINE__, "m_stream != 0");
        return false;
    }
    uint32_t left = m_readFilled - m_readPosition;
    if (count < left) {
        m_readPosition += count;
        return true;
    }
    // The stream is already past the buffered bytes, so it skips only the rest: with 100 left,
    // skip(250) moves it by 150.
    dropReadBuffer();
    return m_stream->skip(count - left);
}

uint32_t BufferedStream::getBytesLeft()
{
    flushWrite();
    if (!m_stream) {
        DebugMessage(DTAssert, c_bufferedStreamSource, __LINE__, "m_stream != 0");
        return 0;
    }
    // The stream counts read-ahead bytes as consumed, but the caller hasn't had them yet.
    return m_stream->getBytesLeft() + (m_readFilled - m_readPosition);
}

IStream* BufferedStream::clone()
{
    DebugMessage(DTError, c_bufferedStreamSource, __LINE__) << "BufferedStream doesn't support cloning yet";
    return nullptr;
}

bool BufferedStream::canRead()
{
    if (!m_stream) {
        DebugMessage(DTAssert, c_bufferedStreamSource, __LINE__, "m_stream != 0");
        return false;
    }
    return m_stream->canRead();
}

bool BufferedStream::canWrite()
{
    if (!m_stream) {
        DebugMessage(DTAssert, c_bufferedStreamSource, __LINE__, "m_stream != 0");
        return false;
    }
    return m_stream->canWrite();
}

bool BufferedStream::seek(int origin, int32_t offset)
{
    // Pending bytes belong at the old position, so they leave before the move.
    flushWrite();
    if (!m_nonlinear)
        return false;
    uint32_t target = 0;
    // A relative seek counts from the caller's position, not from the stream's, which may be
    // ahead. It is resolved to an absolute target while the read counters are still intact, and a
    // refused target leaves the buffer usable.
    if (origin == SOCurrent) {
        target = logicalPosition();
        if (!resolveSeekPosition(SOCurrent, offset, m_nonlinear->getSize(), target))
            return false;
    }
    dropReadBuffer();
    if (origin == SOCurrent)
        return m_nonlinear->seek(SOBegin, int32_t(target));
    return m_nonlinear->seek(origin, offset);
}

uint32_t BufferedStream::getPosition()
{
    // Flushing first lets the stream's position include bytes still waiting to be written.
    flushWrite();
    if (!m_nonlinear)
        return 0;
    return logicalPosition();
}

uint32_t BufferedStream::getSize()
{
    // Waiting bytes may extend the stream, so they are written before it is measured.
    flushWrite();
    if (!m_nonlinear)
        return 0;
    return m_nonlinear->getSize();
}

// Asynchronous calls carry their own offset and go directly to the stream, leaving both buffers
// and their counters as they are. Without asynchronous support the begin calls return null and the
// end calls 0.
IAsyncRequest* BufferedStream::beginRead(void* buffer, uint32_t offset, uint32_t count)
{
    return m_async ? m_async->beginRead(buffer, offset, count) : nullptr;
}

uint32_t BufferedStream::endRead(IAsyncRequest* request)
{
    return m_async ? m_async->endRead(request) : 0;
}

IAsyncRequest* BufferedStream::beginWrite(const void* buffer, uint32_t offset, uint32_t count)
{
    return m_async ? m_async->beginWrite(buffer, offset, count) : nullptr;
}

uint32_t BufferedStream::endWrite(IAsyncRequest* request)
{
    return m_async ? m_async->endWrite(request) : 0;
}

} // namespace tovi::kov2
