/*
 * The network transport's memory pool: 1024 elements of 52 bytes, made by
 * the IoNetwork module's init through the interface's default pool class.
 * Null before the module's init and after its shutdown.
 */
#pragma once

#include <cstdint>

namespace tovi::kov2 {

class IMemoryPool;

constexpr uint32_t c_networkPoolElementSize = 52;
constexpr uint32_t c_networkPoolBytes = 53248;

extern IMemoryPool* networkMemoryPool;

} // namespace tovi::kov2
