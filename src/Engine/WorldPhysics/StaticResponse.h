/*
 * The collision response of an object that never moves (class 50223): it
 * offers its faces to others, keeps its collision groups and the chain of
 * its collidable descendants, and does nothing else.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "Engine/WorldPhysics/PhysicsPools.h"
#include "Engine/WorldPhysics/ResponseBase.h"

namespace tovi::kov2::world {

class StaticResponse : public ContactlessResponse {
public:
    static constexpr uint32_t c_classId = c_classIdStaticResponse;

    static void* operator new(size_t size) noexcept { return allocatePoolMemory(staticResponsePool, size); }
    static void operator delete(void* memory) { freePoolMemory(staticResponsePool, memory); }

    StaticResponse();

    void applyCorrection(IPhysicsNode*) override {}
    void collisionTestVsTerrain(float) override {}
    void setLastCheckId(int32_t) override {}
    int32_t getLastCheckId() override { return 0; }
    void collisionTest(IObject*, IObject*, float, float) override {}
    int32_t getClassId() override { return c_classId; }

protected:
    ~StaticResponse() override = default;
};

} // namespace tovi::kov2::world
