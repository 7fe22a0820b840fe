/*
 * A growable memory stream ("tovi.kov2.io.Stream.Memory"). Writes grow the
 * buffer (doubling, or by twice the write when that is larger), up to an
 * optional maximum size. The IAsyncStream table completes every transfer at
 * once, inside the current size.
 */
#pragma once

#include <cstdint>

#include "Engine/Core/ClassIds.h"
#include "Engine/IoFile/IStream.h"

namespace tovi::kov2 {

class MemStream final : public RefCounted<IMemStream, IAsyncStream> {
public:
    static constexpr uint32_t c_classId = c_classIdMemoryStream;
    static constexpr const char* c_className = "tovi.kov2.io.Stream.Memory";

    MemStream() = default;
    ~MemStream() override;
    MemStream(const MemStream&) = delete;
    MemStream& operator=(const MemStream&) = delete;

    uint32_t read(void* buffer, uint32_t count) override;
    uint32_t write(const void* buffer, uint32_t count) override;
    bool skip(uint32_t count) override;
    uint32_t getBytesLeft() override { return m_size - m_position; }
    IStream* clone() override { return nullptr; }
    bool canRead() override { return true; }
    bool canWrite() override { return true; }

    bool seek(int origin, int32_t offset) override;
    uint32_t getPosition() override { return m_position; }
    uint32_t getSize() override { return m_size; }

    uint8_t* getBuffer() override { return m_data; }
    void setSize(uint32_t size) override;
    void clear() override;
    void setMaxSize(uint32_t size) override { m_maxSize = size; }
    uint32_t getMaxSize() override { return m_maxSize; }

    IAsyncRequest* beginRead(void* buffer, uint32_t offset, uint32_t count) override;
    uint32_t endRead(IAsyncRequest* request) override;
    IAsyncRequest* beginWrite(const void* buffer, uint32_t offset, uint32_t count) override;
    uint32_t endWrite(IAsyncRequest* request) override;

    uint32_t getCapacity() const { return m_capacity; }

private:
    bool reallocate(uint64_t capacity);
    bool inRange(uint32_t offset, uint32_t count) const;
    // A transfer at an offset needs a buffer and stays within the valid
    // bytes; else an assertion and false.
    bool checkTransfer(const void* buffer, uint32_t offset, uint32_t count) const;

    uint8_t* m_data = nullptr;
    uint32_t m_size = 0;
    uint32_t m_capacity = 0;
    uint32_t m_position = 0;
    uint32_t m_maxSize = 0;
};

} // namespace tovi::kov2
