/*
 * Vertex and index blocks in plain memory, made through the class registry
 * only ("tovi.kov2.rend.VertexBlock.Memory", "tovi.kov2.rend.IndexBlock.Memory")
 * and sized by init. They serve code that builds geometry without a device
 * buffer. Locks and writes that would reach past the end of the block are
 * refused.
 *
 * A dynamic index block (flag 2) starts without storage and grows to the
 * size of each lock or write, which must start at offset 0; growing drops
 * the old contents.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "Engine/Core/IBase.h"
#include "Engine/Rend/VertexBlock.h"

namespace tovi::kov2::rend {

class IMemVertexBlock : public VertexBlock {
public:
    static constexpr uint32_t c_iid = 684731723;
    using ParentInterface = VertexBlock;

    // Frees the old data and allocates count × stride bytes (contents undefined).
    virtual bool init(uint32_t flags, uint32_t vertexFormat, uint32_t vertexCount) = 0;
    virtual void* getData() = 0;

protected:
    ~IMemVertexBlock() = default;
};

class IMemIndexBlock : public IndexBlock {
public:
    static constexpr uint32_t c_iid = 548158321;
    using ParentInterface = IndexBlock;

    // 16-bit values unless is32Bit is non-zero; a dynamic block allocates nothing yet.
    virtual bool init(uint32_t flags, int is32Bit, uint32_t indexCount) = 0;
    // 16-byte aligned.
    virtual void* getData() = 0;

protected:
    ~IMemIndexBlock() = default;
};

class MemVertexBlock : public RefCounted<IMemVertexBlock> {
public:
    static constexpr uint32_t c_classId = 3217567133u;
    static constexpr const char* c_classIdentifier = "tovi.kov2.rend.VertexBlock.Memory";

    bool lock(void** data, uint32_t offset, uint32_t size) override;
    bool unlock(bool) override { return true; }
    bool write(const void* source, uint32_t offset, uint32_t size) override;
    uint32_t getVertexFormat() override { return m_vertexFormat; }
    uint32_t getFlags() override { return m_flags; }
    uint32_t getStride() override { return m_stride; }
    uint32_t getSizeBytes() override { return m_sizeBytes; }
    uint32_t getVertexCount() override { return m_vertexCount; }
    bool init(uint32_t flags, uint32_t vertexFormat, uint32_t vertexCount) override;
    void* getData() override { return m_data.get(); }

private:
    std::unique_ptr<uint8_t[]> m_data;
    uint32_t m_vertexCount = 0;
    uint32_t m_vertexFormat = 0;
    uint32_t m_flags = 0;
    uint32_t m_sizeBytes = 0;
    uint32_t m_stride = 0;
};

class MemIndexBlock : public RefCounted<IMemIndexBlock> {
public:
    static constexpr uint32_t c_classId = 648317435;
    static constexpr const char* c_classIdentifier = "tovi.kov2.rend.IndexBlock.Memory";

    bool lock(void** data, uint32_t offset, uint32_t size) override;
    bool unlock() override { return true; }
    bool write(const void* source, uint32_t offset, uint32_t size) override;
    uint32_t getIndexCount() override { return m_indexCount; }
    uint32_t getSizeBytes() override { return m_indexCount * m_indexSize; }
    uint32_t getStride() override { return m_indexSize; }
    uint32_t getFlags() override { return m_flags; }
    int is32Bit() override { return m_is32Bit; }
    bool init(uint32_t flags, int is32Bit, uint32_t indexCount) override;
    void* getData() override { return m_data; }

private:
    void allocate();
    // A dynamic block grows to hold the size asked for.
    void prepareDynamic(uint32_t offset, uint32_t size);

    std::unique_ptr<uint8_t[]> m_allocation;
    uint8_t* m_data = nullptr;
    uint32_t m_indexCount = 0;
    uint32_t m_indexSize = 2;
    uint32_t m_flags = 0;
    int m_is32Bit = 0;
};

} // namespace tovi::kov2::rend
