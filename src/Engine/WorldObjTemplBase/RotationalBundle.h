/*
 * Rotational bundles: bundle parts that turn about their pivot under player
 * input (turrets, gun barrels, periscopes, steering columns). The template
 * (class 38013, class name "RotationalBundle") maps player inputs to yaw,
 * pitch and roll and gives, per axis (x yaw, y pitch, z roll; degrees and
 * seconds), speeds, accelerations and limits. The object integrates its
 * three angles in every group update and rebuilds its matrix relative to the
 * parent as pivot translation x rotation x the rest matrix of its entry:
 *
 *     ObjectTemplate.create RotationalBundle Turret
 *     ObjectTemplate.setInputToYaw c_PIMouseLookX
 *     ObjectTemplate.setMaxSpeed 30/0/0
 *     ObjectTemplate.setAcceleration 300/0/0
 *
 * The axis step (updateRotationAxis) also serves other vehicle parts on
 * rotation fields of their own. Cameras derive from both classes.
 */
#pragma once

#include <cstdint>

#include "Engine/Core/ClassIds.h"
#include "Engine/Io/Input.h"
#include "Engine/WorldObjTemplBase/Bundle.h"

namespace tovi::kov2::world {

class RotationalBundleTemplate : public BundleTemplate {
public:
    static constexpr uint32_t c_classId = c_templateClassRotationalBundle;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.ObjectTemplate.RotationalBundle";
    static constexpr const char* c_className = "RotationalBundle";

    uint32_t getClassId() override { return c_classId; }
    IObjectTemplate* queryImplementation(uint32_t classId) override;
    IObject* createObject() override;
    // The bundle's lines, then the rotation properties that differ from their defaults.
    bool save(IStream* stream) override;

    // Stores only values above 0, which switch the lesser yaw at speed on.
    void setLesserYawAtSpeed(float speed);

    Vec3 m_minRotation;
    Vec3 m_maxRotation;
    Vec3 m_pivotPosition;
    Vec3 m_maxSpeed{1.0f, 1.0f, 1.0f};
    Vec3 m_acceleration{0.1f, 0.1f, 0.1f};
    Vec3 m_continousRotationSpeed;
    // Player input indexes; c_PINone (55) reads 0.
    int32_t m_inputToYaw = io::PINone;
    int32_t m_inputToPitch = io::PINone;
    int32_t m_inputToRoll = io::PINone;
    bool m_automaticReset = false;
    // Stored and saved; nothing here reads them.
    bool m_automaticYawStabilization = false;
    bool m_automaticPitchStabilization = false;
    bool m_rememberExcessInput = false;
    bool m_hasLesserYawAtSpeed = false;
    float m_lesserYawAtSpeed = 0.0f;

protected:
    ~RotationalBundleTemplate() override = default;
};

// The turning state of a part, per axis.
struct RotationState {
    Vec3 rotation;
    // Degrees a second; used without automatic reset.
    Vec3 rotationSpeed;
    Vec3 input;
    // Input kept for later updates (rememberExcessInput).
    Vec3 excessInput;
    // No axis moved freely in the last update.
    bool stalled = false;
};

// One axis (0 yaw, 1 pitch, 2 roll) of one update: the input turned into a
// target angle (automatic reset) or speed, approached at the acceleration,
// then held at the limits or wrapped into -180 .. 180.
void updateRotationAxis(const RotationalBundleTemplate& t, int axis, float dt, RotationState& state);

class RotationalBundle : public Bundle {
public:
    explicit RotationalBundle(RotationalBundleTemplate* objectTemplate);

    // Reads the template's inputs; a critically damaged part takes a fifth of them.
    void handlePlayerInput(IPlayer* player, const io::PlayerInput* input, float dt) override;
    // A player leaving (event 3) releases the input.
    void handleEvent(int32_t type, const void* data) override;
    void updateInGroup(float dt, uint32_t updateFlags) override;
    void createNetworkable() override;

    // Clamps the angles (with automatic reset) and rebuilds the relative matrix.
    void applyRotation();
    // Starts or stops the turning sound with the fastest axis.
    virtual void updateRotationSound();

    const Vec3& getRotation() const { return m_state.rotation; }
    void setRotation(const Vec3& rotation) { m_state.rotation = rotation; }
    const RotationState& getRotationState() const { return m_state; }
    // The whole turning state, for the networkables that carry it.
    RotationState& rotationState() { return m_state; }
    void setForward(const Vec3& forward) { m_forward = forward; }
    // The forward axis of the absolute matrix after the last update.
    const Vec3& getForward() const { return m_forward; }

protected:
    ~RotationalBundle() override = default;

    RotationalBundleTemplate* rotationalTemplate() const
    {
        return static_cast<RotationalBundleTemplate*>(m_template);
    }
    void buildRelativeMatrix();

    RotationState m_state;
    Vec3 m_forward{0.0f, 0.0f, 1.0f};
    bool m_needsMatrix = true;

private:
    void applyLesserYawAtSpeed();
};
static_assert(fitsObjectPool<RotationalBundle>, "RotationalBundle is larger than an object pool element");

} // namespace tovi::kov2::world
