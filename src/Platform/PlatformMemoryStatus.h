/*
 * The machine's physical memory: how much there is and how much is free for
 * new use (including what the system would give back from its caches).
 */
#pragma once

#include <cstdint>

namespace tovi::platform {

// Bytes of physical memory in all and available now; false when the system cannot tell.
bool queryPhysicalMemory(uint64_t& total, uint64_t& available);

} // namespace tovi::platform
