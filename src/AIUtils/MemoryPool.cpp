#include "AIUtils/MemoryPool.h"

#include <new>

#include "Engine/Core/DebugMessage.h"

namespace tovi::tw::AI {

using kov2::DebugMessage;
using kov2::DTAssert;

namespace {

const char* const c_memoryPoolSource = "AIUtils\\MemoryPool";

} // namespace

// A chunk: its link word padded to 8 bytes, then the slots. Each slot's block
// starts on a 16-byte boundary since the chunk does and the stride is a
// multiple of 16.
size_t MemoryPool::slotStride() const
{
    size_t bytes = c_linkSize + static_cast<size_t>(m_blockSize);
    return (bytes + c_alignment - 1) / c_alignment * c_alignment;
}

void* MemoryPool::allocate(size_t size)
{
    if (size != static_cast<size_t>(m_blockSize))
        return ::operator new(size, std::nothrow);
    if (m_freeHead != nullptr) {
        Slot* slot = m_freeHead;
        m_freeHead = slot->next;
        if (m_freeHead == nullptr)
            m_freeTail = nullptr;
        ++m_inUse;
        return blockOf(slot);
    }
    if (m_chunkCount == m_chunkLimit)
        return nullptr;
    size_t stride = slotStride();
    auto* chunk = static_cast<char*>(::operator new(c_linkSize + stride * size_t(m_blocksPerChunk), std::nothrow));
    if (chunk == nullptr)
        return nullptr;
    ++m_chunkCount;
    *reinterpret_cast<void**>(chunk) = m_chunks;
    m_chunks = chunk;
    // The list was empty: slots 2 to N become the whole free list, in address order.
    char* first = chunk + c_linkSize;
    m_freeHead = reinterpret_cast<Slot*>(first + stride);
    for (int32_t i = 1; i < m_blocksPerChunk; ++i) {
        auto* slot = reinterpret_cast<Slot*>(first + stride * size_t(i));
        slot->next = i + 1 < m_blocksPerChunk ? reinterpret_cast<Slot*>(first + stride * size_t(i + 1)) : nullptr;
        m_freeTail = slot;
    }
    ++m_inUse;
    return blockOf(reinterpret_cast<Slot*>(first));
}

void MemoryPool::deallocate(void* pointer, size_t size)
{
    if (pointer == nullptr)
        return;
    if (size != static_cast<size_t>(m_blockSize)) {
        DebugMessage(DTAssert, c_memoryPoolSource, __LINE__, "false") << "Unallowed delete.";
        ::operator delete(pointer);
        return;
    }
    --m_inUse;
    appendFree(slotOf(pointer));
}

void MemoryPool::appendFree(Slot* slot)
{
    slot->next = nullptr;
    if (m_freeTail != nullptr)
        m_freeTail->next = slot;
    else
        m_freeHead = slot;
    m_freeTail = slot;
}

void MemoryPool::clear()
{
    while (m_chunks != nullptr) {
        void* older = *static_cast<void**>(m_chunks);
        ::operator delete(m_chunks);
        m_chunks = older;
    }
    m_freeHead = nullptr;
    m_freeTail = nullptr;
    m_chunkCount = 0;
    m_inUse = 0;
}

} // namespace tovi::tw::AI
