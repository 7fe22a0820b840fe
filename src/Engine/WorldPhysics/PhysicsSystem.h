/*
 * The world-wide physics settings (class 50131, singleton
 * "BasicPhysicsSystem"): gravity, wind and the height of zero air density.
 */
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/IBase.h"
#include "Engine/World/IPhysicsSystem.h"

namespace tovi::kov2::world {

// A plain store of world settings: a setter overwrites a value, a getter returns the latest one,
// and nothing is computed from them here. The wind is copied into the caller's vector, so changing
// the result leaves the stored wind as it was.
class PhysicsSystem : public RefCounted<IPhysicsSystem> {
public:
    static constexpr uint32_t c_classId = c_classIdPhysicsSystem;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.PhysicsSystem.Basic";

    PhysicsSystem() = default;

    // The node manager calls this at the start of each update; the time is dropped, as no setting
    // here depends on it.
    void setTickTime(float) override {}
    void setGravity(float gravity) override { m_gravity = gravity; }
    float getGravity() override { return m_gravity; }
    void setWind(float x, float y, float z) override { m_wind = Vec3(x, y, z); }
    Vec3& getWind(Vec3& out) override { return out = m_wind; }
    void setAirDensityZeroAtHeight(float height) override { m_airDensityZeroHeight = height; }
    float getAirDensityZeroAtHeight() override { return m_airDensityZeroHeight; }
    std::string& listPhysicsProperties(std::string& out) override;

protected:
    ~PhysicsSystem() override = default;

private:
    // Negative because y points up.
    float m_gravity = -14.73f;
    Vec3 m_wind;
    float m_airDensityZeroHeight = 1000.0f;
};

} // namespace tovi::kov2::world
