/*
 * Wraps mmap, munmap and mprotect, reporting failure as null or false. A failure leaves its errno
 * in a per-thread variable for lastMemoryError, so other threads cannot overwrite it; a success
 * does not reset it, so the code means something only right after a failure.
 */
#include "Platform/PlatformMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

namespace tovi::platform {

namespace {
thread_local int t_memoryLastError = 0;
}

size_t memoryPageSize()
{
    // Asked once, on the first call; 4096 stands in if sysconf gives no size.
    static const size_t size = [] {
        long s = sysconf(_SC_PAGESIZE);
        return s > 0 ? static_cast<size_t>(s) : size_t(4096);
    }();
    return size;
}

namespace {

void* mapPages(size_t bytes, int flags)
{
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | flags, -1, 0);
    // mmap signals failure with MAP_FAILED, which is not null, so it is translated for callers.
    if (p == MAP_FAILED) {
        t_memoryLastError = errno;
        return nullptr;
    }
    return p;
}

} // namespace

void* commitPages(size_t bytes) { return mapPages(bytes, 0); }

// Anonymous pages are backed on first touch anyway; MAP_NORESERVE also keeps
// large untouched ranges out of the commit charge.
void* reservePages(size_t bytes) { return mapPages(bytes, MAP_NORESERVE); }

bool releasePages(void* address, size_t bytes)
{
    if (munmap(address, bytes) != 0) {
        t_memoryLastError = errno;
        return false;
    }
    return true;
}

bool protectNoAccess(void* address, size_t bytes)
{
    if (mprotect(address, bytes, PROT_NONE) != 0) {
        t_memoryLastError = errno;
        return false;
    }
    return true;
}

int lastMemoryError() { return t_memoryLastError; }

} // namespace tovi::platform
