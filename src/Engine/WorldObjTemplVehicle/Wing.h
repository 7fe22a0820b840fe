/*
 * The wing: an aerofoil of an aircraft (or a hydrofoil under water). The
 * template (class 38019, class name "Wing") is a rotational bundle template
 * whose pitch lever is the flap. Each physics step the wing's node computes
 * a lift from the air speed at the lift point and the angle between the air
 * flow and the wing's up axis and applies it to the vehicle body; each group
 * update the object turns the wing by its flap. A regulated wing steers its
 * own flap toward a target lift:
 *
 *     ObjectTemplate.create Wing MainWing
 *     ObjectTemplate.setWingLift 2
 *     ObjectTemplate.setRegulateToLift 4.91
 */
#pragma once

#include <cstdint>

#include "Engine/Core/ClassIds.h"
#include "Engine/Math/Mat4.h"
#include "Engine/WorldObjTemplBase/RotationalBundle.h"
#include "Engine/WorldPhysics/PhysicsNode.h"

namespace tovi::kov2::world {

class WingTemplate : public RotationalBundleTemplate {
public:
    static constexpr uint32_t c_classId = c_templateClassWing;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.ObjectTemplate.Wing";
    static constexpr const char* c_className = "Wing";

    uint32_t getClassId() override { return c_classId; }
    IObjectTemplate* queryImplementation(uint32_t classId) override;
    IObject* createObject() override;
    void createPhysicsNodeComponent(IObject* object) override;
    void removePhysicsNodeComponent(IObject* object) override;
    bool save(IStream* stream) override;

    float m_wingLift = 1.0f;
    float m_flapLift = 0.1f;
    // Degrees.
    float m_pitchOffset = 0.0f;
    Vec3 m_positionOffset;
    // Set by setRegulateToLift; nothing clears it.
    bool m_regulate = false;
    float m_regulateToLift = 4.91f;
    float m_wingToRegulatorRatio = 1.0f;

protected:
    ~WingTemplate() override = default;
};

class Wing;

class WingPhysicsNode final : public PhysicsNode {
public:
    explicit WingPhysicsNode(WingTemplate* objectTemplate) : m_template(objectTemplate) {}

    // Lift on the vehicle body; the regulator's next pitch input.
    void update(float dt) override;
    void setWing(Wing* wing) { m_wing = wing; }

    // The wing's orientation at its lift angle; row 1 is the lift axis.
    Mat4 m_liftMatrix = Mat4::identity();

protected:
    ~WingPhysicsNode() override = default;

private:
    void regulate(const Mat4& body, const Vec3& flow, const Vec3& liftAxis, float factor);

    WingTemplate* m_template;
    Wing* m_wing = nullptr;
};
static_assert(fitsPhysicsNodePool<WingPhysicsNode>, "WingPhysicsNode is larger than a node pool element");

class Wing : public RotationalBundle {
public:
    explicit Wing(WingTemplate* objectTemplate);

    // Turns the flap; the lift uses the flap's share of the lifts.
    void updateInGroup(float dt, uint32_t updateFlags) override;
    // 19 restores the lifts, 20 reduces them by where the wing was hit, 21
    // destroys; not passed on.
    void handleEvent(int32_t type, const void* data) override;

    float m_regulatorOutput = 0.0f;
    float m_wingLift;
    float m_flapLift;

protected:
    ~Wing() override = default;

private:
    WingTemplate* wingTemplate() const { return static_cast<WingTemplate*>(m_template); }
};
static_assert(fitsObjectPool<Wing>, "Wing is larger than an object pool element");

// Lift of an air flow v on a wing with the unit up axis n: a term of the
// flow's sine to the wing plane and one of its angle, which peaks at 22.5
// degrees and stalls beyond 45.
float computeLift(const Vec3& v, const Vec3& n, float factor);

} // namespace tovi::kov2::world
