/*
 * Virtual memory pages: committing read-write pages and taking all access
 * away from a range of them. The engine's debug allocator uses these to put
 * a watched object right in front of a guard page.
 */
#pragma once

#include <cstddef>

namespace tovi::platform {

// Size of a virtual memory page in bytes.
size_t memoryPageSize();
// Commits zero-filled read-write memory of the given size (a multiple of the
// page size); null on failure. The pages are never given back.
void* commitPages(size_t bytes);
// Makes [address, address + bytes) inaccessible; address must be page-aligned.
bool protectNoAccess(void* address, size_t bytes);
// Code of the last failed memory call of the calling thread.
int lastMemoryError();

} // namespace tovi::platform
