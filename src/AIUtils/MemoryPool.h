/*
 * The AI's fixed-size block pools. Every AI class that is created and
 * destroyed often during a game has a static pool of its own and routes its
 * class-level new and delete to it:
 *
 *     static AI::MemoryPool s_pool(sizeof(Memory), 64, -1);   // constant data, no memory yet
 *     void* Memory::operator new(size_t size) { return s_pool.allocate(size); }
 *     void Memory::operator delete(void* p, size_t size) { s_pool.deallocate(p, size); }
 *
 * A pool grows by whole chunks from the global allocator and keeps them until
 * it is cleared (at exit). Freed blocks are reused oldest-freed first, behind
 * the blocks already free. A request of another size than the pool's (a
 * derived class without a pool of its own) goes to the global allocator.
 * Main thread only.
 */
#pragma once

#include <cstddef>
#include <cstdint>

// Defines the class's new and delete (declared in the class) on the pool.
#define HALVO_AI_POOL_OPERATORS(Name, pool)                                                                           \
    void* Name::operator new(size_t size) noexcept { return pool.allocate(size); }                                    \
    void Name::operator delete(void* block, size_t size) { pool.deallocate(block, size); }

namespace tovi::tw::AI {

class MemoryPool {
public:
    // chunkLimit -1: no limit. Constant-initialised, so static pools exist
    // before any code runs and hold nothing until their first allocation.
    // keepInUse: a static pool whose blocks may still be in use at exit, by
    // objects that live until the process ends (plans of the AI main
    // object's bots), keeps its chunks then.
    constexpr MemoryPool(int32_t blockSize, int32_t blocksPerChunk, int32_t chunkLimit, bool keepInUse = false)
        : m_blockSize(blockSize), m_blocksPerChunk(blocksPerChunk < 2 ? 2 : blocksPerChunk), m_chunkLimit(chunkLimit),
          m_keepInUse(keepInUse)
    {
    }
    ~MemoryPool()
    {
        if (m_inUse == 0 || !m_keepInUse)
            clear();
    }
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    // A block, or null when the chunk limit is reached and none is free (or
    // the global allocator fails).
    void* allocate(size_t size);
    // Null is ignored; a size other than the block size is reported and the
    // memory goes back to the global allocator.
    void deallocate(void* pointer, size_t size);
    // Frees every chunk, newest first; blocks in use become invalid.
    void clear();

    int32_t getBlockSize() const { return m_blockSize; }
    int32_t getBlocksPerChunk() const { return m_blocksPerChunk; }
    int32_t getChunkLimit() const { return m_chunkLimit; }
    int32_t getChunkCount() const { return m_chunkCount; }
    // Blocks handed out and not yet given back.
    int32_t getBlocksInUse() const { return m_inUse; }

private:
    // One slot: the link that chains it while its block is free, then the
    // block. Blocks keep the global allocator's 16-byte alignment.
    struct Slot {
        Slot* next;
    };
    static constexpr size_t c_alignment = 16;
    static constexpr size_t c_linkSize = sizeof(void*);

    size_t slotStride() const;
    static void* blockOf(Slot* slot) { return reinterpret_cast<char*>(slot) + c_linkSize; }
    static Slot* slotOf(void* block) { return reinterpret_cast<Slot*>(static_cast<char*>(block) - c_linkSize); }
    void appendFree(Slot* slot);

    int32_t m_blockSize;
    int32_t m_blocksPerChunk;
    int32_t m_chunkLimit;
    bool m_keepInUse;
    int32_t m_chunkCount = 0;
    int32_t m_inUse = 0;
    // Newest chunk; each chunk begins with a link to the next older one.
    void* m_chunks = nullptr;
    Slot* m_freeHead = nullptr;
    Slot* m_freeTail = nullptr;
};

} // namespace tovi::tw::AI
