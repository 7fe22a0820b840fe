#include "Engine/Core/PooledObject.h"

#include "Engine/Core/Memory.h"
#include "Engine/Core/MemoryPool.h"

namespace tovi::kov2 {

IMemoryPool* pooledObjectPool = nullptr;

void createPooledObjectPool()
{
    // Objects made from the pool may outlive any module's shutdown, so the
    // pool stays for the rest of the process.
    if (pooledObjectPool == nullptr)
        pooledObjectPool = createMemoryPool(c_pooledObjectSize, c_pooledObjectSize * c_pooledObjectBlockElements, 0,
                                            c_classIdMemoryPoolStandard);
}

void* PooledObject::operator new(size_t size) noexcept
{
    if (size >= c_pooledObjectSize)
        return engineMalloc(size);
    if (pooledObjectPool == nullptr)
        return nullptr;
    return pooledObjectPool->alloc(size);
}

void PooledObject::operator delete(void* memory)
{
    if (memory == nullptr)
        return;
    // The pool hands back to the heap what it does not hold.
    if (pooledObjectPool != nullptr)
        pooledObjectPool->free(memory);
    else
        engineFree(memory);
}

} // namespace tovi::kov2
