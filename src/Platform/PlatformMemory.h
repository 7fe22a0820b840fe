/*
 * Virtual memory pages: committing read-write pages, reserving ranges whose
 * pages cost memory only once touched, and taking all access away from a
 * range. The engine's debug allocator uses these to put a watched object
 * right in front of a guard page; its memory pools reserve their blocks.
 */
#pragma once

#include <cstddef>

namespace tovi::platform {

// Size of a virtual memory page in bytes.
size_t memoryPageSize();
// Commits zero-filled read-write memory of the given size (a multiple of the
// page size); null on failure. The pages are never given back.
void* commitPages(size_t bytes);
// Reserves zero-filled read-write memory of the given size (rounded up to
// whole pages) whose pages take memory only when first touched; null on
// failure.
void* reservePages(size_t bytes);
// Gives back a range reservePages returned, with the size it was asked for.
bool releasePages(void* address, size_t bytes);
// Makes [address, address + bytes) inaccessible; address must be page-aligned.
bool protectNoAccess(void* address, size_t bytes);
// Code of the last failed memory call of the calling thread.
int lastMemoryError();

} // namespace tovi::platform
