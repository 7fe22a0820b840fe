/*
 * The world-wide physics settings, the singleton "BasicPhysicsSystem"
 * (world::physicsSystem): gravity, wind and the height at which the air
 * density reaches zero. Every physics node reads gravity and wind each step;
 * level scripts change them:
 *
 *     world::physicsSystem->setGravity(-9.81f);
 */
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/IBase.h"
#include "Engine/Math/Vector.h"

namespace tovi::kov2::world {

class IPhysicsSystem : public IBase {
public:
    static constexpr uint32_t c_iid = c_iidPhysicsSystem;

    // Called at the start of every physics update; nothing depends on it.
    virtual void setTickTime(float dt) = 0;
    virtual void setGravity(float gravity) = 0;
    virtual float getGravity() = 0;
    virtual void setWind(float x, float y, float z) = 0;
    virtual Vec3& getWind(Vec3& out) = 0;
    virtual void setAirDensityZeroAtHeight(float height) = 0;
    virtual float getAirDensityZeroAtHeight() = 0;
    // The node manager's property list.
    virtual std::string& listPhysicsProperties(std::string& out) = 0;
    virtual ~IPhysicsSystem() = default;
};

// Gravity and wind of the physics system; the defaults while there is none.
float worldGravity();
Vec3 worldWind();

} // namespace tovi::kov2::world
