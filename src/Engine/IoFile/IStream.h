/*
 * Streams: every byte the engine reads or writes goes through a counted
 * stream object.
 *
 *   IStream          sequential read/write/skip at the stream's own position
 *   INonlinearStream IStream + seek, position and size
 *   IAsyncStream     IStream + transfers at an absolute offset that finish
 *                    later through an IAsyncRequest (begin..., then end...)
 *   IMemStream       INonlinearStream over a growable memory buffer
 *
 * Counts, sizes and positions are unsigned 32-bit. A short count from read
 * means the end was reached or the device failed. Objects returned by clone,
 * beginRead and beginWrite carry one reference owned by the caller. A class
 * offering IAsyncStream beside INonlinearStream answers queryInterface with a
 * separate table of the same object; the reference count is shared.
 */
#pragma once

#include <cstdint>

#include "Engine/Core/IBase.h"

namespace tovi::kov2 {

// Seek origins.
enum SeekOrigin : int {
    SOBegin = 0,
    SOCurrent = 1,
    SOEnd = 2,
};

class IStream : public IBase {
public:
    static constexpr uint32_t c_iid = 0x6317c8fe;

    // Copies up to count bytes at the position; returns the number copied.
    virtual uint32_t read(void* buffer, uint32_t count) = 0;
    // Returns the number of bytes written (0 when the stream refuses).
    virtual uint32_t write(const void* buffer, uint32_t count) = 0;
    virtual bool skip(uint32_t count) = 0;
    virtual uint32_t getBytesLeft() = 0;
    // An independent stream over the same data at its start, or null.
    virtual IStream* clone() = 0;
    virtual bool canRead() = 0;
    virtual bool canWrite() = 0;

protected:
    ~IStream() = default;
};

class INonlinearStream : public IStream {
public:
    static constexpr uint32_t c_iid = 0x7ea9fdfd;
    using ParentInterface = IStream;

    // False leaves the position unchanged.
    virtual bool seek(int origin, int32_t offset) = 0;
    virtual uint32_t getPosition() = 0;
    virtual uint32_t getSize() = 0;

protected:
    ~INonlinearStream() = default;
};

class IAsyncRequest : public IBase {
public:
    static constexpr uint32_t c_iid = 0xeaa396fb;

    virtual bool isDone() = 0;
    // Blocks until done or the time has passed; false only on time-out.
    virtual bool wait(uint32_t milliseconds) = 0;

protected:
    ~IAsyncRequest() = default;
};

class IAsyncStream : public IStream {
public:
    static constexpr uint32_t c_iid = 0xb4fa63fc;
    using ParentInterface = IStream;

    // Starts a transfer at an absolute offset; the stream position does not
    // move. Null when nothing was started. The buffer must stay valid until
    // the matching end call has returned.
    virtual IAsyncRequest* beginRead(void* buffer, uint32_t offset, uint32_t count) = 0;
    // Waits for the request and returns the bytes transferred; the caller
    // still releases the request.
    virtual uint32_t endRead(IAsyncRequest* request) = 0;
    virtual IAsyncRequest* beginWrite(const void* buffer, uint32_t offset, uint32_t count) = 0;
    virtual uint32_t endWrite(IAsyncRequest* request) = 0;

protected:
    ~IAsyncStream() = default;
};

class IMemStream : public INonlinearStream {
public:
    static constexpr uint32_t c_iid = 0x9f3e9ffc;
    using ParentInterface = INonlinearStream;

    // Null until something was allocated; invalid after a growing write or setSize.
    virtual uint8_t* getBuffer() = 0;
    virtual void setSize(uint32_t size) = 0;
    // Empties the stream; the allocation stays.
    virtual void clear() = 0;
    // 0 means unlimited.
    virtual void setMaxSize(uint32_t size) = 0;
    virtual uint32_t getMaxSize() = 0;

protected:
    ~IMemStream() = default;
};

// A request that finished when it was made (memory streams, small reads).
class CompletedRequest : public RefCounted<IAsyncRequest> {
public:
    explicit CompletedRequest(uint32_t byteCount) : m_byteCount(byteCount) {}
    bool isDone() override { return true; }
    bool wait(uint32_t) override { return true; }
    uint32_t getByteCount() const { return m_byteCount; }

private:
    uint32_t m_byteCount;
};

} // namespace tovi::kov2
