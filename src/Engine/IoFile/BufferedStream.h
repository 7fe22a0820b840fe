/*
 * A 64 KB read buffer and a 64 KB write buffer (made on the first write) in
 * front of another stream ("tovi.kov2.io.Stream.Buffered"). Small reads are served from the buffer,
 * refilled in pieces of the read-buffer size; reads of that size or more go
 * straight to the stream. Small writes are gathered and flushed before any
 * read, seek, position or size query. Seeking and the offset transfers of
 * IAsyncStream are offered as far as the underlying stream has them; offset
 * transfers bypass both buffers.
 *
 * Call setStream first; the buffered stream holds its own reference, so the
 * creator usually releases its reference afterwards.
 */
#pragma once

#include <cstdint>

#include "Engine/Core/RefPtr.h"
#include "Engine/IoFile/IStream.h"

namespace tovi::kov2 {

class IBufferedStream : public IStream {
public:
    static constexpr uint32_t c_iid = 0xb78360fc;
    using ParentInterface = IStream;

    virtual void setStream(IStream* stream) = 0;
    // No reference added.
    virtual IStream* getStream() = 0;
    // Bytes a refill asks for; at most 65536.
    virtual void setReadBufferSize(uint32_t size) = 0;
    virtual uint32_t getReadBufferSize() = 0;

protected:
    ~IBufferedStream() = default;
};

class BufferedStream final : public RefCounted<IBufferedStream, INonlinearStream, IAsyncStream> {
public:
    static constexpr uint32_t c_classId = 0xffb8f1fa;
    static constexpr const char* c_className = "tovi.kov2.io.Stream.Buffered";
    static constexpr uint32_t c_bufferSize = 65536;

    BufferedStream();
    ~BufferedStream() override;
    BufferedStream(const BufferedStream&) = delete;
    BufferedStream& operator=(const BufferedStream&) = delete;

    uint32_t read(void* buffer, uint32_t count) override;
    uint32_t write(const void* buffer, uint32_t count) override;
    bool skip(uint32_t count) override;
    uint32_t getBytesLeft() override;
    IStream* clone() override;
    bool canRead() override;
    bool canWrite() override;

    void setStream(IStream* stream) override;
    IStream* getStream() override { return m_stream.get(); }
    void setReadBufferSize(uint32_t size) override;
    uint32_t getReadBufferSize() override { return m_readSize; }

    bool seek(int origin, int32_t offset) override;
    uint32_t getPosition() override;
    uint32_t getSize() override;

    IAsyncRequest* beginRead(void* buffer, uint32_t offset, uint32_t count) override;
    uint32_t endRead(IAsyncRequest* request) override;
    IAsyncRequest* beginWrite(const void* buffer, uint32_t offset, uint32_t count) override;
    uint32_t endWrite(IAsyncRequest* request) override;

private:
    void flushWrite();
    void dropReadBuffer();
    uint32_t logicalPosition();

    // Released in the reverse order: the interfaces before the stream.
    RefPtr<IStream> m_stream;
    RefPtr<INonlinearStream> m_nonlinear;
    RefPtr<IAsyncStream> m_async;

    uint32_t m_readSize = c_bufferSize;
    uint32_t m_readFilled = 0;
    uint32_t m_readPosition = 0;
    uint8_t* m_readData;

    uint32_t m_writeSize = c_bufferSize;
    uint32_t m_writeCount = 0;
    uint8_t* m_writeData = nullptr; // made on the first buffered write
};

} // namespace tovi::kov2
