// Global new and delete in every form, served by the engine's allocator.
// Built only where the pools may take over the heap (not under the
// sanitizers, which need the heap to themselves).
#ifdef HALVO_POOLED_NEW

#include <new>

#include "Engine/Core/Memory.h"

namespace {

// The throwing forms behave as the standard ones do when memory runs out.
void* allocateOrThrow(std::size_t size)
{
    for (;;) {
        if (void* p = tovi::kov2::engineNew(size))
            return p;
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr)
            throw std::bad_alloc();
        handler();
    }
}

void* allocateAlignedOrThrow(std::size_t size, std::align_val_t alignment)
{
    for (;;) {
        if (void* p = tovi::kov2::engineNewAligned(size, static_cast<std::size_t>(alignment)))
            return p;
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr)
            throw std::bad_alloc();
        handler();
    }
}

} // namespace

void* operator new(std::size_t size) { return allocateOrThrow(size); }
void* operator new[](std::size_t size) { return allocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return tovi::kov2::engineNew(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return tovi::kov2::engineNew(size); }

void* operator new(std::size_t size, std::align_val_t alignment) { return allocateAlignedOrThrow(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return allocateAlignedOrThrow(size, alignment); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return tovi::kov2::engineNewAligned(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return tovi::kov2::engineNewAligned(size, static_cast<std::size_t>(alignment));
}

// Every delete asks the pools first: the size a caller passes says nothing
// about where the block came from (it may predate the pools).
void operator delete(void* p) noexcept { tovi::kov2::engineDelete(p); }
void operator delete[](void* p) noexcept { tovi::kov2::engineDelete(p); }
void operator delete(void* p, std::size_t) noexcept { tovi::kov2::engineDelete(p); }
void operator delete[](void* p, std::size_t) noexcept { tovi::kov2::engineDelete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { tovi::kov2::engineDelete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { tovi::kov2::engineDelete(p); }
void operator delete(void* p, std::align_val_t) noexcept { tovi::kov2::engineDelete(p); }
void operator delete[](void* p, std::align_val_t) noexcept { tovi::kov2::engineDelete(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { tovi::kov2::engineDelete(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { tovi::kov2::engineDelete(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { tovi::kov2::engineDelete(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { tovi::kov2::engineDelete(p); }

#endif
