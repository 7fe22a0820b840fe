/*
 * Keeps vertex and index data in plain heap memory behind lock and write calls. Both kinds of
 * block are sized by init, and each access passes one shared range check before a pointer is
 * handed out or bytes are copied. A dynamic index block differs: it gets its storage later, from
 * the lock or write that asks for more than it holds.
 */
#include "Engine/RendMisc/MemBlocks.h"

#include <cstring>

#include "Engine/Core/DebugMessage.h"

namespace tovi::kov2::rend {

namespace {

const char* const c_memBlocksSource = "Engine\\RendMisc\\MemBlocks";

// The storage of a block must hold offset + size bytes; a range past its
// end is refused rather than written. Summed in 64 bits so it can't wrap.
bool checkRange(uint8_t* data, uint32_t offset, uint32_t size, uint32_t sizeBytes)
{
    bool fits = data != nullptr && uint64_t(offset) + size <= sizeBytes;
    if (!fits)
        DebugMessage(DTAssert, c_memBlocksSource, __LINE__, "offset + size <= sizeBytes")
            << "Block range " << offset << "+" << size << " outside its " << sizeBytes << " bytes";
    return fits;
}

bool copyIntoBlock(uint8_t* data, const void* source, uint32_t offset, uint32_t size, uint32_t sizeBytes)
{
    // Size 0 stands for the whole block, so it goes with offset 0: on a block of 100 bytes, offset
    // 4 with size 0 asks for 104 and is refused.
    if (size == 0)
        size = sizeBytes;
    if (!checkRange(data, offset, size, sizeBytes))
        return false;
    if (size > 0)
        std::memcpy(data + offset, source, size);
    return true;
}

} // namespace

bool MemVertexBlock::init(uint32_t flags, uint32_t vertexFormat, uint32_t vertexCount)
{
    // The old storage is freed first, so pointers from earlier locks end here.
    m_data.reset();
    m_flags = flags;
    m_vertexFormat = vertexFormat;
    m_vertexCount = vertexCount;
    KOV2_ASSERT_MSG(c_memBlocksSource, vertexCount > 0, "");
    m_stride = getVertexFormatInfo(vertexFormat).engineStride;
    m_sizeBytes = vertexCount * m_stride;
    // At least one byte is allocated, which keeps the pointer non-null for an empty block. The
    // contents are undefined until written.
    m_data.reset(new uint8_t[m_sizeBytes > 0 ? m_sizeBytes : 1]);
    return true;
}

bool MemVertexBlock::lock(void** data, uint32_t offset, uint32_t size)
{
    if (!checkRange(m_data.get(), offset, size, m_sizeBytes))
        return false;
    *data = m_data.get() + offset;
    return true;
}

bool MemVertexBlock::write(const void* source, uint32_t offset, uint32_t size)
{
    return copyIntoBlock(m_data.get(), source, offset, size, m_sizeBytes);
}

bool MemIndexBlock::init(uint32_t flags, int is32Bit, uint32_t indexCount)
{
    m_allocation.reset();
    m_data = nullptr;
    m_flags = flags;
    m_is32Bit = is32Bit;
    m_indexSize = is32Bit != 0 ? 4 : 2;
    m_indexCount = indexCount;
    // Dynamic blocks leave without storage; prepareDynamic allocates it.
    if (flags & BLDynamic)
        return true;
    KOV2_ASSERT_MSG(c_memBlocksSource, m_indexCount > 0, "");
    allocate();
    return true;
}

void MemIndexBlock::allocate()
{
    m_allocation.reset(new uint8_t[m_indexCount * m_indexSize + 16]);
    uintptr_t address = reinterpret_cast<uintptr_t>(m_allocation.get());
    // Moves up to the next multiple of 16: an address ending in 8 moves by 8, an aligned one by 0.
    // The shift is at most 15, which the 16 spare bytes cover. m_allocation keeps the original
    // pointer for freeing.
    m_data = m_allocation.get() + ((16 - address % 16) % 16);
}

void MemIndexBlock::prepareDynamic(uint32_t offset, uint32_t size)
{
    if (!(m_flags & BLDynamic))
        return;
    KOV2_ASSERT_MSG(c_memBlocksSource, offset == 0, "");
    KOV2_ASSERT_MSG(c_memBlocksSource, size > 0, "");
    // The block grows but does not shrink, and growing drops the old contents. With 2-byte indices
    // and a count of 100, a request of 300 bytes raises the count to 150.
    if (size / m_indexSize > m_indexCount) {
        m_indexCount = size / m_indexSize;
        allocate();
    }
}

bool MemIndexBlock::lock(void** data, uint32_t offset, uint32_t size)
{
    // Must come before the range check, since it can replace both the storage and the count.
    prepareDynamic(offset, size);
    if (!checkRange(m_data, offset, size, getSizeBytes()))
        return false;
    *data = m_data + offset;
    return true;
}

bool MemIndexBlock::write(const void* source, uint32_t offset, uint32_t size)
{
    prepareDynamic(offset, size);
    return copyIntoBlock(m_data, source, offset, size, getSizeBytes());
}

} // namespace tovi::kov2::rend
