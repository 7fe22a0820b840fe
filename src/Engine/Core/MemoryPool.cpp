/*
 * Hands out fixed-size elements from blocks and grows by chaining another pool when one is full.
 * MemoryPool::init only works out the sizes; allocateSlow gets the block at the first request that
 * needs it, and takeSlot serves freed slots before untouched ones. MemoryPoolIndexable marks its
 * elements in a bitmap instead, so that they can be numbered and walked across the chain, while
 * NullMemoryPool goes straight to global new and delete. What a MemoryPool cannot place comes from
 * the heap, and its free sends pointers it does not own back there. init has to run before the
 * first allocation.
 */
#include "Engine/Core/MemoryPool.h"

#include <cstring>
#include <new>
#include <unordered_set>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Memory.h"

namespace tovi::kov2 {

namespace {

constexpr const char* c_memoryPoolSource = "Engine\\Core\\MemoryPool";

uintptr_t address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

size_t roundUpToMultiple(size_t value, size_t multiple) { return (value + multiple - 1) / multiple * multiple; }

} // namespace

// ---------------------------------------------------------------------------
// MemoryPool

struct MemoryPool::HeapElements {
    // The elements handed out in heap mode and not yet freed.
    std::unordered_set<void*> live;
};

MemoryPool::MemoryPool() { addPoolObjectStatistic(); }

MemoryPool::~MemoryPool()
{
    // Elements still out go as a block's would.
    if (m_heapElements != nullptr) {
        for (void* p : m_heapElements->live)
            engineFree(p);
        delete m_heapElements;
    }
    // Dropping the last reference to the next pool runs its destructor in turn, so the rest of the
    // chain follows.
    if (MemoryPool* next = mNextPool.exchange(nullptr, std::memory_order_relaxed))
        next->release();
    uint8_t* memory = mMemory.exchange(nullptr, std::memory_order_relaxed);
    // A placed block was supplied from outside and is not the pool's to give back; only a block it
    // reserved itself is released.
    if (memory != m_placedBlock)
        releasePoolBlock(memory, m_blockBytes);
}

int MemoryPool::release()
{
    int count = --m_refCount;
    if (count > 0)
        return count;
    if (m_ownerPool != nullptr) {
        // Chained pools live in heap memory of their own, outside global new.
        this->~MemoryPool();
        engineFree(this);
    } else {
        delete this;
    }
    return 0;
}

void MemoryPool::init(uint32_t elementSize, uint32_t chunkSize, uint8_t flag)
{
    m_poolFlag = flag;
    mMaxAllocChunkSize = chunkSize;
    m_numAllocs = 0;
    mMaxAllocSize = static_cast<uint32_t>(roundUpToMultiple(elementSize, 4));
    // Divides by the rounded size: elementSize 6 and chunkSize 540000 give elements of 8 bytes and
    // a count of 67500, not 90000. An element size of 0 gives a count of 0 instead of a division
    // by zero.
    int64_t count = mMaxAllocSize != 0 ? int64_t(chunkSize) / int64_t(mMaxAllocSize) : 0;
    mMaxNumAllocs = static_cast<int32_t>(count > INT32_MAX ? INT32_MAX : count);
    // The capacity stays that of the given sizes; on a 64-bit build a slot
    // needs room for the free-list link and new's alignment.
    m_elementStride = roundUpToMultiple(mMaxAllocSize > sizeof(void*) ? mMaxAllocSize : sizeof(void*), c_poolElementAlignment);
    // Can exceed chunkSize, because the stride can exceed the element size. If the alignment is
    // 16, elements of 12 bytes with a chunkSize of 1200 make 100 slots and a block of 1600 bytes.
    m_blockBytes = mMaxNumAllocs > 0 ? m_elementStride * size_t(mMaxNumAllocs) : 0;
    if (mMaxNumAllocs <= 0)
        DebugMessage(DTAssert, c_memoryPoolSource, __LINE__, "mMaxNumAllocs > 0") << "allocChunkSize < allocMaxSize";
    addPoolBytesStatistic(m_blockBytes);
}

void MemoryPool::useHeapBlocks(bool on)
{
    // The mode changes only while no element is out and no block exists, since each mode finds its
    // elements in its own way; otherwise the call does nothing.
    if (on == usesHeapBlocks() || m_numAllocs != 0 || hasBlock())
        return;
    if (on) {
        m_heapElements = new HeapElements();
    } else {
        delete m_heapElements;
        m_heapElements = nullptr;
    }
}

void* MemoryPool::allocateFromHeap(size_t size)
{
    // Not one of ours: free() hands it back to the heap.
    return heapAllocate(size);
}

uint8_t* MemoryPool::createBlock()
{
    // Out of memory the caller gets null, unreported: a report would itself
    // allocate, possibly from this very pool.
    uint8_t* memory = static_cast<uint8_t*>(reservePoolBlock(m_blockBytes, m_placedBlock));
    if (memory == nullptr)
        return nullptr;
    // Nothing is written into the block: its pages stay untouched until
    // their slots are handed out.
    mCurrentMemoryPtr = nullptr;
    // Slots from here to m_blockEnd have never been handed out; takeSlot moves this mark up one
    // stride at a time.
    m_untouched = memory;
    m_blockEnd = memory + m_blockBytes;
    mMemory.store(memory, std::memory_order_release);
    return memory;
}

void MemoryPool::releaseBlock()
{
    // owns() on another thread may still read the old range; it never
    // dereferences it, and no element of it is in use.
    uint8_t* memory = mMemory.exchange(nullptr, std::memory_order_acq_rel);
    mCurrentMemoryPtr = nullptr;
    m_untouched = nullptr;
    m_blockEnd = nullptr;
    if (memory != m_placedBlock)
        releasePoolBlock(memory, m_blockBytes);
}

MemoryPool* MemoryPool::chainPool()
{
    // Must be heap memory that engineFree accepts, because release() ends a chained pool that way.
    void* storage = heapAllocate(sizeof(MemoryPool));
    if (storage == nullptr)
        return nullptr;
    MemoryPool* next = new (storage) MemoryPool();
    // mMaxAllocSize is already a multiple of 4, so the new pool gets the same element size and
    // count as this one. Its block waits until a slot is needed.
    next->init(mMaxAllocSize, mMaxAllocChunkSize, m_poolFlag);
    next->m_ownerPool = this;
    // Published last and with release order, so that owns() on another thread finds a fully
    // initialised pool behind the pointer.
    mNextPool.store(next, std::memory_order_release);
    return next;
}

void* MemoryPool::allocateSlow(size_t size)
{
    if (size > mMaxAllocSize) {
        DebugMessage(DTAssert, c_memoryPoolSource, __LINE__, "size <= (size_t) mMaxAllocSize")
            << "MemoryPool: request of " << size << " bytes for elements of " << mMaxAllocSize;
        return allocateFromHeap(size);
    }
    if (mMaxNumAllocs <= 0)
        return allocateFromHeap(size); // holds nothing, and neither would a chained pool
    // Heap mode returns before the capacity test, so it has no upper limit and chains no pool.
    if (m_heapElements != nullptr) {
        void* p = heapAllocate(size);
        if (p != nullptr) {
            m_heapElements->live.insert(p);
            ++m_numAllocs;
        }
        return p;
    }
    MemoryPool* pool = this;
    // Finds the first pool in the chain with room, adding one at the end if all are full. With 100
    // elements each, 100 in use in the first and 40 in the second, the second serves the request.
    while (pool->m_numAllocs >= pool->mMaxNumAllocs) {
        MemoryPool* next = pool->mNextPool.load(std::memory_order_relaxed);
        if (next == nullptr && (next = pool->chainPool()) == nullptr)
            return nullptr;
        pool = next;
    }
    if (pool->mMemory.load(std::memory_order_relaxed) == nullptr && pool->createBlock() == nullptr)
        return nullptr;
    return pool->takeSlot(size);
}

void* MemoryPool::takeSlot(size_t size)
{
    uint8_t* head = mCurrentMemoryPtr;
    // The link to the next free slot lies in the freed slot itself, where a write after the free
    // can overwrite it. The range test stops a head outside the block from being followed.
    if (head != nullptr && holds(head)) {
        mCurrentMemoryPtr = *reinterpret_cast<uint8_t**>(head);
        ++m_numAllocs;
        return head;
    }
    // Untouched slots are used only when the free list is empty, which keeps the number of pages
    // in use low.
    if (head == nullptr && m_untouched != m_blockEnd) {
        uint8_t* slot = m_untouched;
        m_untouched += m_elementStride;
        ++m_numAllocs;
        return slot;
    }
    // The list cannot be trusted (or the count no longer matches the free
    // slots): drop the list and the slots never used, counting them all as
    // in use, before the report (whose own text may come from this pool).
    // Elements freed later make a new list.
    mCurrentMemoryPtr = nullptr;
    m_untouched = m_blockEnd;
    // A pool counted as full makes allocateSlow go on to the chain at the next request instead of
    // coming back here.
    m_numAllocs = mMaxNumAllocs;
    if (head != nullptr)
        DebugMessage(DTAssert, c_memoryPoolSource, __LINE__,
                     "mCurrentMemoryPtr >= mMemory && mCurrentMemoryPtr < mMemory + mMaxAllocChunkSize")
            << "Overwritten memory in pool??";
    return allocateFromHeap(size);
}

bool MemoryPool::owns(const void* p) const
{
    if (m_heapElements != nullptr && m_heapElements->live.count(const_cast<void*>(p)) != 0)
        return true;
    for (const MemoryPool* pool = this; pool != nullptr; pool = pool->mNextPool.load(std::memory_order_acquire))
        if (pool->holds(p, std::memory_order_acquire))
            return true;
    return false;
}

void MemoryPool::free(void* p)
{
    if (p == nullptr)
        return;
    if (m_heapElements != nullptr && m_heapElements->live.erase(p) != 0) {
        --m_numAllocs;
        engineFree(p);
        return;
    }
    // Blocks from allocateFromHeap end up in engineFree here: requests above the element size,
    // requests to a pool without capacity, and those served when takeSlot gave up its list.
    if (!freeIfOwned(p))
        engineFree(p);
}

// ---------------------------------------------------------------------------
// MemoryPoolIndexable

MemoryPoolIndexable::~MemoryPoolIndexable()
{
    if (mNextPool != nullptr) {
        // Cut first, so that a next pool which outlives this one through another reference does
        // not point back to a destroyed object.
        mNextPool->m_previousPool = nullptr;
        mNextPool->release();
    }
    delete[] mMemory;
    delete[] m_busy;
}

// The second argument is a number of elements, whereas MemoryPool::init takes bytes: 32 and 3200
// give 3200 elements here, but 100 there.
void MemoryPoolIndexable::init(uint32_t objectSize, uint32_t count, uint8_t flag)
{
    mObjectSize = objectSize;
    m_releaseFlag = flag;
    // No element below m_firstFree is free: alloc starts its search there, and free moves it back
    // when a lower element returns.
    m_firstFree = 0;
    m_used = 0;
    int32_t n = count > uint32_t(INT32_MAX) ? INT32_MAX : int32_t(count);
    mMemory = new (std::nothrow) uint8_t[size_t(objectSize) * size_t(n)];
    // One bit per element, all cleared by the trailing parentheses. The extra word covers a
    // remainder: 40 elements need 40 / 32 + 1 = 2 words.
    m_busy = new (std::nothrow) uint32_t[size_t(n) / 32 + 1]();
    if (mMemory == nullptr || m_busy == nullptr) {
        DebugMessage(DTError, c_memoryPoolSource, __LINE__) << "MemoryPoolIndexable: no memory for " << n << " elements of "
                                                  << objectSize << " bytes";
        // With no elements, alloc returns null and localIndex accepts no pointer, so the missing
        // arrays are not touched.
        n = 0;
    }
    m_count = n;
    m_lastIndex = n - 1;
}

void* MemoryPoolIndexable::alloc(size_t size)
{
    if (size > mObjectSize) {
        DebugMessage(DTAssert, c_memoryPoolSource, __LINE__, "size <= (size_t) mObjectSize")
            << "MemoryPoolIndexable: request of " << size << " bytes for elements of " << mObjectSize;
        return nullptr;
    }
    // An empty pool would chain empty pools without end.
    if (m_count <= 0)
        return nullptr;
    for (int32_t index = m_firstFree; index <= m_lastIndex;) {
        // Skips 32 busy elements at once. Bits past the last element stay 0, so a partly used last
        // word is not taken for a full one.
        if (index % 32 == 0 && m_busy[index / 32] == 0xffffffffu) {
            index += 32;
            continue;
        }
        if (!isMemoryBusy(index)) {
            m_busy[index / 32] |= 1u << (index % 32);
            ++m_used;
            m_firstFree = index + 1;
            return mMemory + size_t(index) * mObjectSize;
        }
        ++index;
    }
    // Past the end, so later calls go straight to the next pool until an element here is freed.
    m_firstFree = m_lastIndex + 1;
    if (mNextPool == nullptr) {
        MemoryPoolIndexable* next = new (std::nothrow) MemoryPoolIndexable();
        if (next == nullptr)
            return nullptr;
        next->init(mObjectSize, uint32_t(m_count), m_releaseFlag);
        next->m_previousPool = this;
        mNextPool = next;
    }
    return mNextPool->alloc(size);
}

int32_t MemoryPoolIndexable::localIndex(const void* p) const
{
    // A range test first: signed division alone would take a pointer just
    // below the block for element 0.
    if (mMemory == nullptr || address(p) < address(mMemory) ||
        address(p) >= address(mMemory) + size_t(m_count) * mObjectSize || mObjectSize == 0)
        return -1;
    // An address inside an element counts as that element: with 24-byte elements, offset 50 gives
    // index 2.
    return int32_t((address(p) - address(mMemory)) / mObjectSize);
}

void MemoryPoolIndexable::free(void* p)
{
    if (p == nullptr)
        return;
    MemoryPoolIndexable* pool = this;
    int32_t index = pool->localIndex(p);
    while (index < 0) {
        if (pool->mNextPool == nullptr) {
            DebugMessage(DTAssert, c_memoryPoolSource, __LINE__, "mNextPool != 0")
                << "MemoryPoolIndexable: freeing memory that no pool holds";
            return;
        }
        pool = pool->mNextPool;
        index = pool->localIndex(p);
    }
    // A second free of the same element is only reported; m_used must not drop twice, as
    // releaseEmptyTail relies on it.
    if (!pool->isMemoryBusy(index)) {
        DebugMessage(DTAssert, c_memoryPoolSource, __LINE__, "isMemoryBusy(index)")
            << "MemoryPoolIndexable: freeing element " << index << " that is not in use";
    } else {
        pool->m_busy[index / 32] &= ~(1u << (index % 32));
        --pool->m_used;
    }
    if (index < pool->m_firstFree)
        pool->m_firstFree = index;
    if (m_releaseFlag != 0)
        releaseEmptyTail();
}

void MemoryPoolIndexable::releaseEmptyTail()
{
    // Only the end of the chain goes, so no other element changes its index.
    MemoryPoolIndexable* tail = this;
    while (tail->mNextPool != nullptr)
        tail = tail->mNextPool;
    // The first pool has no previous one and stays even when empty. Use counts of 5, 0, 0 lose
    // both empty pools; 5, 0, 3 lose none, because the tail is in use.
    while (tail->m_previousPool != nullptr && tail->m_used == 0) {
        MemoryPoolIndexable* previous = tail->m_previousPool;
        // Unlinked before the release, or the previous pool's destructor would release the same
        // pool again.
        previous->mNextPool = nullptr;
        tail->m_previousPool = nullptr;
        tail->release();
        tail = previous;
    }
}

void* MemoryPoolIndexable::getAt(int32_t index)
{
    if (index < 0) {
        DebugMessage(DTAssert, c_memoryPoolSource, __LINE__, "index >= 0") << "MemoryPoolIndexable: negative index " << index;
        return nullptr;
    }
    MemoryPoolIndexable* pool = this;
    // Turns the chain-wide index into one within a pool: with pools of 100 elements, 250 becomes
    // element 50 of the third.
    while (pool != nullptr && index >= pool->m_count) {
        index -= pool->m_count;
        pool = pool->mNextPool;
    }
    if (pool == nullptr || !pool->isMemoryBusy(index))
        return nullptr;
    return pool->mMemory + size_t(index) * pool->mObjectSize;
}

// The reverse of getAt, except that it does not ask whether the element is in use.
int32_t MemoryPoolIndexable::indexOf(const void* p) const
{
    int32_t before = 0;
    for (const MemoryPoolIndexable* pool = this; pool != nullptr; pool = pool->mNextPool) {
        int32_t index = pool->localIndex(p);
        if (index >= 0)
            return before + index;
        before += pool->m_count;
    }
    return -1;
}

// To visit the elements in use, start at 0 and go on from the last result plus 1 until -1 comes
// back.
int32_t MemoryPoolIndexable::findNextUsed(int32_t fromIndex) const
{
    if (fromIndex < 0) {
        DebugMessage(DTAssert, c_memoryPoolSource, __LINE__, "fromIndex >= 0")
            << "MemoryPoolIndexable: negative start index " << fromIndex;
        fromIndex = 0;
    }
    int32_t before = 0;
    for (const MemoryPoolIndexable* pool = this; pool != nullptr; pool = pool->mNextPool) {
        // With pools of 100 elements, a fromIndex of 130 skips the first pool and starts at 30 in
        // the second; later pools start at 0.
        for (int32_t index = fromIndex > before ? fromIndex - before : 0; index < pool->m_count; ++index) {
            if (index % 32 == 0 && pool->m_busy[index / 32] == 0) {
                // Together with the loop's own increment this skips the 32 elements of an empty
                // word.
                index += 31;
                continue;
            }
            if (pool->isMemoryBusy(index))
                return before + index;
        }
        before += pool->m_count;
    }
    return -1;
}

// ---------------------------------------------------------------------------
// NullMemoryPool

void* NullMemoryPool::alloc(size_t size) { return ::operator new[](size, std::nothrow); }

// The array form matches the operator new[] in alloc.
void NullMemoryPool::free(void* p) { ::operator delete[](p); }

// ---------------------------------------------------------------------------

IMemoryPool* createMemoryPool(uint32_t elementSize, uint32_t amount, uint8_t flag, uint32_t classId)
{
    IBase* object = classId == 0 ? classManager->createDefaultInstance(IMemoryPool::c_iid, nullptr)
                                 : classManager->createInstance(classId, IMemoryPool::c_iid, nullptr);
    IMemoryPool* pool = static_cast<IMemoryPool*>(object);
    if (pool == nullptr)
        return nullptr;
    // The class id may name another kind of pool, which has no heap mode, hence the cast. A
    // MemoryPool is switched while it is still new, because useHeapBlocks ignores the call once
    // elements are out or a block exists.
    if (auto* standard = dynamic_cast<MemoryPool*>(pool); standard != nullptr && c_poolsUseHeapBlocks)
        standard->useHeapBlocks(true);
    pool->init(elementSize, amount, flag);
    return pool;
}

} // namespace tovi::kov2
