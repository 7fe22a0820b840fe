/*
 * Hands each geometry near the camera a draw priority: the farther from the
 * camera, the lower. Nothing in the engine creates one; it is made through
 * the class registry (class 50047, interface 50046).
 */
#pragma once

#include <cstdint>

#include "Engine/Core/IBase.h"
#include "Engine/Math/Vector.h"

namespace tovi::kov2::world {

class IObjectPriorityCalculator : public IBase {
public:
    static constexpr uint32_t c_iid = 50046;

    virtual void calculatePriorities() = 0;

protected:
    ~IObjectPriorityCalculator() = default;
};

class ObjectPriorityCalculator : public RefCounted<IObjectPriorityCalculator> {
public:
    static constexpr uint32_t c_classId = 50047;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.ObjectPriorityCalculator.Standard";

    // From the camera of the "RenderView" singleton; nothing without one.
    void calculatePriorities() override;

    // Every object within twice the far distance of the camera whose geometry
    // takes a priority gets (2 * far) / distance; one at the camera gets none.
    static void handOutPriorities(const Vec3& camera, float farDistance);
};

} // namespace tovi::kov2::world
