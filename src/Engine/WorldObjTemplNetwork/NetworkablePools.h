/*
 * The history pool: every networkable keeps its 16 history entries in one
 * block of it, whatever its entry size. The networkable module creates it
 * at init (with the pooled-object pool the networkables themselves come
 * from, Engine/Core/PooledObject.h); it stays for the rest of the process.
 */
#pragma once

#include <algorithm>
#include <cstdint>

#include "Engine/WorldObjTemplNetwork/NetworkableStates.h"

namespace tovi::kov2 {
class IMemoryPool;
}

namespace tovi::kov2::world {

constexpr int32_t c_historyEntries = 16;
// At least the largest history of the 32-bit design (2,304 bytes).
constexpr uint32_t c_historyBlockSize =
    std::max<uint32_t>(2304, static_cast<uint32_t>(sizeof(SimpleObjectState)) * c_historyEntries);
constexpr uint32_t c_historyBlocksPerChunk = 512;

extern IMemoryPool* networkableStatePool;

// Creates the pool on the first call; later calls keep it.
void createNetworkableStatePool();
// One block of c_historyBlockSize bytes; null without the pool.
void* allocateHistoryBlock();
void freeHistoryBlock(void* block);

} // namespace tovi::kov2::world
