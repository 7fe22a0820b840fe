/*
 * Memory pools: fixed-size elements carved from large blocks, for classes
 * that create many objects of one size. Pools are created through the class
 * registry behind IMemoryPool:
 *
 *     IMemoryPool* pool = createMemoryPool(sizeof(Node), sizeof(Node) * 4096, 0, 0);
 *     void* p = pool->alloc(sizeof(Node));
 *     pool->free(p);
 *     pool->release();
 *
 * Three classes: the Standard free-list pool (the default), the Indexable
 * pool whose elements can also be reached by index, and the Null pool that
 * passes everything to the global allocator. A full pool chains a further
 * pool with the same parameters, so allocation never fails for lack of room.
 * A pool is used by one thread at a time.
 *
 * A Standard pool's block is reserved address space: slots never used yet are
 * handed out in order behind a bump pointer once the free list of released
 * slots is empty, so a pool costs memory only for the pages its elements have
 * touched. A chained pool gives its block back when its last element is freed.
 */
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/IBase.h"

namespace tovi::kov2 {

class IMemoryPool : public IBase {
public:
    static constexpr uint32_t c_iid = 40005;

    // The source position is accepted for callers that pass it and ignored.
    virtual void* alloc(size_t size, const char* file, int line) = 0;
    virtual void* alloc(size_t size) = 0;
    virtual void free(void* p, const char* file, int line) = 0;
    virtual void free(void* p) = 0;
    // amount is the block size in bytes (Standard) or the element count (Indexable).
    virtual void init(uint32_t elementSize, uint32_t amount, uint8_t flag) = 0;

protected:
    virtual ~IMemoryPool() = default;
};

constexpr uint32_t c_classIdMemoryPoolIndexable = 40050;
constexpr uint32_t c_classIdMemoryPoolStandard = 40051;
constexpr uint32_t c_classIdMemoryPoolNull = 40052;

#if defined(HALVO_SANITIZE)
constexpr bool c_poolsUseHeapBlocks = true;
#else
constexpr bool c_poolsUseHeapBlocks = false;
#endif

// Elements hold the free-list link and must be aligned as global new aligns.
constexpr size_t c_poolElementAlignment = alignof(std::max_align_t) > 16 ? alignof(std::max_align_t) : 16;

// The free-list pool. Element sizes are rounded up to a multiple of 4 for the
// capacity (block bytes / rounded size elements), and each element takes a
// slot of at least a pointer, aligned to c_poolElementAlignment. Released
// slots form the free list; slots never used lie in [m_untouched, m_blockEnd).
class MemoryPool : public RefCounted<IMemoryPool> {
public:
    MemoryPool();

    int release() override;
    void* alloc(size_t size, const char*, int) override { return allocate(size); }
    void* alloc(size_t size) override { return allocate(size); }
    void free(void* p, const char*, int) override { free(p); }
    // Gives p back to the pool that holds it, or to the heap when none does.
    void free(void* p) override;
    void init(uint32_t elementSize, uint32_t chunkSize, uint8_t flag) override;

    // The common case inline: a released or never-used slot of this pool's
    // own block.
    void* allocate(size_t size)
    {
        if (size <= mMaxAllocSize) {
            uint8_t* head = mCurrentMemoryPtr;
            if (head != nullptr) {
                if (holds(head)) {
                    mCurrentMemoryPtr = *reinterpret_cast<uint8_t**>(head);
                    ++m_numAllocs;
                    return head;
                }
            } else if (m_untouched != m_blockEnd) {
                uint8_t* slot = m_untouched;
                m_untouched += m_elementStride;
                ++m_numAllocs;
                return slot;
            }
        }
        return allocateSlow(size);
    }
    // Takes p back when this pool or one chained to it holds it.
    bool freeIfOwned(void* p)
    {
        if (holds(p)) {
            push(p);
            if (m_numAllocs == 0 && m_ownerPool != nullptr)
                releaseBlock();
            return true;
        }
        MemoryPool* next = mNextPool.load(std::memory_order_relaxed);
        return next != nullptr && next->freeIfOwned(p);
    }
    // Whether p lies in a block of this pool or its chain, or is one of its
    // heap elements. Safe to call from any thread for a pointer that thread
    // was handed, except on a pool of heap elements (its own thread only).
    bool owns(const void* p) const;

    uint32_t getMaxAllocSize() const { return mMaxAllocSize; }
    int32_t getMaxNumAllocs() const { return mMaxNumAllocs; }
    int32_t getNumAllocs() const { return m_numAllocs; }
    // Whether the block is reserved (from the first allocation until a
    // chained pool empties).
    bool hasBlock() const { return mMemory.load(std::memory_order_relaxed) != nullptr; }
    size_t getElementStride() const { return m_elementStride; }
    size_t getBlockBytes() const { return m_blockBytes; }
    // Gives the pool a range of getBlockBytes() reserved by the caller, to be
    // its block from the first allocation on; the pool never releases it.
    void placeBlock(uint8_t* memory) { m_placedBlock = memory; }
    MemoryPool* getNextPool() const { return mNextPool.load(std::memory_order_acquire); }
    // Each element a heap block of its own from now on (or again slots of
    // the block); only before the first allocation.
    void useHeapBlocks(bool on);
    bool usesHeapBlocks() const { return m_heapElements != nullptr; }

protected:
    ~MemoryPool() override;

private:
    struct HeapElements;

    void* allocateSlow(size_t size);
    void* allocateFromHeap(size_t size);
    uint8_t* createBlock();
    void releaseBlock();
    // A slot of the block once it exists and the pool is not full.
    void* takeSlot(size_t size);
    MemoryPool* chainPool();
    // The range is the block of stride-sized slots, which may be shorter than
    // the chunk size given to init: nothing past it belongs to the pool.
    bool holds(const void* p, std::memory_order order = std::memory_order_relaxed) const
    {
        uintptr_t memory = reinterpret_cast<uintptr_t>(mMemory.load(order));
        return memory != 0 && reinterpret_cast<uintptr_t>(p) - memory < m_blockBytes;
    }
    void push(void* p)
    {
        *static_cast<uint8_t**>(p) = mCurrentMemoryPtr;
        mCurrentMemoryPtr = static_cast<uint8_t*>(p);
        --m_numAllocs;
    }

    uint32_t mMaxAllocSize = 0;
    uint32_t mMaxAllocChunkSize = 0;
    uint8_t m_poolFlag = 0;
    // Written by the owning thread only; read from other threads by owns().
    std::atomic<MemoryPool*> mNextPool{nullptr};
    MemoryPool* m_ownerPool = nullptr;
    std::atomic<uint8_t*> mMemory{nullptr};
    uint8_t* mCurrentMemoryPtr = nullptr; // the free list of released slots
    uint8_t* m_untouched = nullptr;       // the first slot never handed out
    uint8_t* m_blockEnd = nullptr;
    uint8_t* m_placedBlock = nullptr;
    int32_t m_numAllocs = 0;
    int32_t mMaxNumAllocs = 0;
    size_t m_elementStride = 0;
    size_t m_blockBytes = 0;
    // The elements handed out as heap blocks; null while the pool uses slots.
    HeapElements* m_heapElements = nullptr;
};

// Elements addressed by index, their use kept in a bitmap. Elements lie at
// mMemory + index * object size.
class MemoryPoolIndexable : public RefCounted<IMemoryPool> {
public:
    MemoryPoolIndexable() = default;

    void* alloc(size_t size, const char*, int) override { return alloc(size); }
    void* alloc(size_t size) override;
    void free(void* p, const char*, int) override { free(p); }
    void free(void* p) override;
    // With the flag set, an emptied pool at the end of the chain is released.
    void init(uint32_t objectSize, uint32_t count, uint8_t flag) override;

    // The element at an index counted across the chain, null when not in use.
    void* getAt(int32_t index);
    // Index of an element counted across the chain; -1 when no pool holds it.
    int32_t indexOf(const void* p) const;
    // First index at or after fromIndex whose element is in use; -1 if none.
    int32_t findNextUsed(int32_t fromIndex) const;

    int32_t getCount() const { return m_count; }
    MemoryPoolIndexable* getNextPool() const { return mNextPool; }

protected:
    ~MemoryPoolIndexable() override;

private:
    bool isMemoryBusy(int32_t index) const { return (m_busy[index / 32] >> (index % 32)) & 1u; }
    int32_t localIndex(const void* p) const;
    void releaseEmptyTail();

    MemoryPoolIndexable* mNextPool = nullptr;
    MemoryPoolIndexable* m_previousPool = nullptr;
    int32_t m_firstFree = 0;
    int32_t m_lastIndex = -1;
    uint32_t mObjectSize = 0;
    int32_t m_count = 0;
    uint8_t* mMemory = nullptr;
    uint32_t* m_busy = nullptr;
    int32_t m_used = 0;
    uint8_t m_releaseFlag = 0;
};

// Pass-through to the global allocator.
class NullMemoryPool : public RefCounted<IMemoryPool> {
public:
    void* alloc(size_t size, const char*, int) override { return alloc(size); }
    void* alloc(size_t size) override;
    void free(void* p, const char*, int) override { free(p); }
    void free(void* p) override;
    void init(uint32_t, uint32_t, uint8_t) override {}
};

// Creates a pool of the class (the interface's default class for 0) and
// initialises it; null when the class cannot be created.
IMemoryPool* createMemoryPool(uint32_t elementSize, uint32_t amount, uint8_t flag, uint32_t classId);

} // namespace tovi::kov2
