/*
 * The collision response of a rigid body (class 50221). During the
 * collision pass it sweeps its object's collision vertices against the faces
 * of other objects and tests them against the terrain and water, collecting
 * the contacts of the tick; afterwards applyCorrection pushes the body out of
 * what it penetrates and removes the velocity into the faces, and
 * frictionUpdate turns the sliding at the contacts into friction with grip.
 * It also spins wheels.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "Engine/Core/IBase.h"
#include "Engine/Math/Vector.h"
#include "Engine/WorldPhysics/PhysicsPools.h"
#include "Engine/WorldPhysics/ResponseBase.h"

namespace tovi::kov2::world {

// What the wheels' friction asks of an engine's physics node; the vehicle
// parts' engine node answers it through queryInterface (a cast by interface
// id: the friction asks once per wheel and tick).
class IEngineDrive : public IBase {
public:
    static constexpr uint32_t c_iid = 0x2c4e91a3;

    // The drive of the wheel on that side (its x relative to its parent).
    virtual float getDrive(float side) = 0;
    virtual float getGearFactor() = 0;
    virtual float getGearTimer() = 0;
    virtual bool isBraking() = 0;
    // The load of a drive force along the direction.
    virtual float addLoad(const Vec3& force, const Vec3& direction) = 0;

protected:
    ~IEngineDrive() = default;
};

// The writable wheel load of a spring's physics node, answered the same way.
class IWheelLoad : public IBase {
public:
    static constexpr uint32_t c_iid = 0x2c4e91a4;

    virtual void setWheelLoad(float load) = 0;

protected:
    ~IWheelLoad() = default;
};

// Program-wide counts of the collision pass.
struct CollisionStatistics {
    uint32_t verticesTested = 0;
    uint32_t pointsTested = 0;
    uint32_t candidatesExamined = 0;
};
extern CollisionStatistics collisionStatistics;

// Per component: the first value taken as it is, values of one sign keep the
// larger, opposite values add up.
float combineCorrection(float a, float b);
Vec3 combineCorrection(const Vec3& a, const Vec3& b);

class ResponsePhysics : public ResponseBase {
public:
    static constexpr uint32_t c_classId = c_classIdResponsePhysics;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.ResponsePhysics.Basic";

    static void* operator new(size_t size) noexcept { return allocatePoolMemory(rigidResponsePool, size); }
    static void operator delete(void* memory) { freePoolMemory(rigidResponsePool, memory); }

    ResponsePhysics();

    void resetContacts() override;
    void recordContact(const Vec3& point, const Vec3& velocity, const Vec3& normal, float depth, int32_t ownMaterial,
                       int32_t otherMaterial) override;
    void applyCorrection(IPhysicsNode* node) override;
    void frictionUpdate(IPhysicsNode* node, float, float, float, float, int32_t, int32_t) override;
    void collisionTestVsTerrain(float dt) override;
    void setLastCheckId(int32_t id) override { m_lastCheckId = id; }
    int32_t getLastCheckId() override { return m_lastCheckId; }
    void collisionTest(IObject* vertexObject, IObject* faceObject, float dt, float weight) override;
    int32_t getClassId() override { return c_classId; }
    bool getTerrainContact(Vec3& out) override;
    uint8_t getGrip() override { return m_grip; }
    void setGrip(uint8_t grip) override { m_grip = grip; }
    void setFrictionVelocityOffset(const Vec3& offset) override { m_frictionVelocityOffset = offset; }
    const Vec3& getFrictionVelocityOffset() override { return m_frictionVelocityOffset; }
    const Vec3& getPositionCorrection() override { return m_positionCorrection; }
    void setSoldierGroundNormal(const Vec3& normal) override { m_soldierGroundNormal = normal; }

    // Turns the wheel by a rolling distance; the angle is kept within +-360 degrees.
    void rotateWheel(float distance);
    float getWheelAngle() const { return m_wheelAngle; }
    const Vec3& getVelocityCorrection() const { return m_velocityCorrection; }
    int32_t getContactCount() const { return m_contactCount; }
    float getFriction() const { return m_friction; }
    float getElasticity() const { return m_elasticity; }
    float getResistance() const { return m_resistance; }
    uint8_t getContactFlags() const { return m_contactFlags; }

protected:
    ~ResponsePhysics() override = default;

private:
    // Soldiers push each other apart instead of colliding.
    void separateSoldiers(IObject* vertexObject, IObject* faceObject);
    // The tick's velocity change at the contacts as an acceleration.
    Vec3 correctionAcceleration() const;
    void turnProjectile();
    // The engine node above the node, or null.
    IPhysicsNode* findEngineNode(IPhysicsNode* node);

    Vec3 m_positionCorrection;
    Vec3 m_rootPositionCorrection;
    Vec3 m_velocityCorrection;
    Vec3 m_frictionVelocityOffset;
    Vec3 m_averageNormal;
    Vec3 m_averageVelocity;
    Vec3 m_averagePoint;
    Vec3 m_soldierGroundNormal;
    int32_t m_contactCount = 0;
    float m_friction = 1.0f;
    float m_elasticity = 0.0f;
    float m_resistance = 0.0f;
    uint8_t m_contactFlags = 0;
    uint8_t m_grip = 0;
    int32_t m_lastCheckId = 0;
    float m_wheelAngle = 0.0f;
    Vec3 m_terrainContactPoint;
    bool m_terrainContact = false;
};

// The number of collision vertices a test uses: all, or the first alone of a
// mesh of at most three.
uint32_t testedVertexCount(uint32_t count);

} // namespace tovi::kov2::world
