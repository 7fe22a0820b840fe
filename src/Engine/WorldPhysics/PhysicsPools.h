/*
 * The memory of physics nodes and collision responses: six pools, one per
 * class family, created by the physics module's init and kept to the end of
 * the process (objects release their components after the module's
 * shutdown). Each class takes its memory from its pool through its own
 * operator new; without the pool nothing is created.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "Engine/Core/MemoryPool.h"
#include "Engine/WorldObject/ObjectPools.h"

namespace tovi::kov2::world {

constexpr uint32_t c_physicsPoolBlockElements = 4096;

extern IMemoryPool* pointPhysicsNodePool;
extern IMemoryPool* pointResponsePool;
extern IMemoryPool* physicsNodePool;
extern IMemoryPool* rigidResponsePool;
extern IMemoryPool* staticPhysicsNodePool;
extern IMemoryPool* staticResponsePool;

// Creates the pools that do not exist yet, in the module's order.
void createPhysicsPools();

} // namespace tovi::kov2::world
