/*
 * Element pools of the cullers: 2048 elements a block, each element as
 * large as the record of the 32-bit design or our own record, whichever is
 * larger. Records are constructed in place and destroyed before they go
 * back.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

#include "Engine/Core/MemoryPool.h"

namespace tovi::kov2::world {

constexpr uint32_t c_cullerPoolBlockElements = 2048;

template <class T, uint32_t DesignSize>
constexpr uint32_t cullerPoolElementSize = std::max<uint32_t>(DesignSize, sizeof(T));

// A pool for records of T; null when no class registry can make one.
template <class T, uint32_t DesignSize>
IMemoryPool* createCullerPool()
{
    if (classManager == nullptr)
        return nullptr;
    constexpr uint32_t size = cullerPoolElementSize<T, DesignSize>;
    return createMemoryPool(size, size * c_cullerPoolBlockElements, 0, c_classIdMemoryPoolStandard);
}

// A record built in an element of the pool; null without a pool.
template <class T, class... Args>
T* constructIn(IMemoryPool* pool, Args&&... args)
{
    if (pool == nullptr)
        return nullptr;
    void* memory = pool->alloc(sizeof(T));
    return memory != nullptr ? new (memory) T(std::forward<Args>(args)...) : nullptr;
}

template <class T>
void destroyIn(IMemoryPool* pool, T* record)
{
    record->~T();
    pool->free(record);
}

} // namespace tovi::kov2::world
