/*
 * Hands out and takes back the fixed-size blocks of one shared pool, which has to be created
 * first: without it allocation returns null and freeing does nothing.
 */
#include "Engine/WorldObjTemplNetwork/NetworkablePools.h"

#include "Engine/Core/MemoryPool.h"

namespace tovi::kov2::world {

IMemoryPool* networkableStatePool = nullptr;

void createNetworkableStatePool()
{
    // Networkables hold their blocks past any module's shutdown.
    if (networkableStatePool == nullptr)
        networkableStatePool = createMemoryPool(c_historyBlockSize, c_historyBlockSize * c_historyBlocksPerChunk, 0,
                                                c_classIdMemoryPoolStandard);
}

void* allocateHistoryBlock()
{
    return networkableStatePool != nullptr ? networkableStatePool->alloc(c_historyBlockSize) : nullptr;
}

void freeHistoryBlock(void* block)
{
    // A null block is ignored, so a failed allocation can be passed back.
    if (block != nullptr && networkableStatePool != nullptr)
        networkableStatePool->free(block);
}

} // namespace tovi::kov2::world
