/*
 * The landing gear: a rotational bundle part of an aircraft that retracts
 * and extends by itself. The template (class 38062, class name
 * "LandingGear") gives four thresholds: the gear goes up above
 * gearUpHeight while the engine runs at gearUpEngineInput or more, and down
 * below gearDownHeight while it runs at gearDownEngineInput or less; in
 * between it keeps its state. How far and how fast it turns comes from the
 * rotational bundle settings; its sound's first container plays the retract
 * (patch 0) and extend (patch 1) sounds while it moves.
 */
#pragma once

#include <cstdint>

#include "Engine/Core/ClassIds.h"
#include "Engine/WorldObjTemplBase/RotationalBundle.h"

namespace tovi::kov2::world {

class LandingGearTemplate : public RotationalBundleTemplate {
public:
    static constexpr uint32_t c_classId = c_templateClassLandingGear;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.ObjectTemplate.LandingGear";
    static constexpr const char* c_className = "LandingGear";

    uint32_t getClassId() override { return c_classId; }
    IObjectTemplate* queryImplementation(uint32_t classId) override;
    IObject* createObject() override;
    bool save(IStream* stream) override;

    float m_gearDownHeight = 30.0f;
    float m_gearUpHeight = 20.0f;
    float m_gearDownEngineInput = 0.65f;
    float m_gearUpEngineInput = 0.85f;

protected:
    ~LandingGearTemplate() override = default;
};

class LandingGear : public RotationalBundle {
public:
    explicit LandingGear(LandingGearTemplate* objectTemplate);

    // Decides up or down, turns the gear and plays its sounds.
    void updateInGroup(float dt, uint32_t updateFlags) override;

    bool isGearUp() const { return m_gearUp; }

protected:
    ~LandingGear() override = default;

private:
    // The rpm of the first engine up the parent links; gearDownEngineInput without one.
    float engineSpeed();
    void playSound();

    bool m_gearUp = false;
    Vec3 m_lastRotation;
};
static_assert(fitsObjectPool<LandingGear>, "LandingGear is larger than an object pool element");

} // namespace tovi::kov2::world
