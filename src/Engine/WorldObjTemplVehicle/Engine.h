/*
 * The engine: the vehicle part that turns the throttle into motion. The
 * template (class 38006, class name "Engine") is a rotational bundle
 * template whose roll axis is the throttle lever and whose yaw axis steers
 * tracked vehicles; it adds the engine type, torque, differential, gears,
 * heat and two fixed curves (torque over |rpm|, gear ratio over
 * gear / numberOfGears):
 *
 *     ObjectTemplate.create Engine CarEngine
 *     ObjectTemplate.setEngineType c_ETCar
 *     ObjectTemplate.setInputToRoll c_PIThrottle
 *     ObjectTemplate.setMaxRotation 0/0/1
 *
 * Each group update the object turns its lever into an engine speed (rpm),
 * shifts gears, heats up and drives its sound. Its physics node never moves:
 * a propeller engine pushes the vehicle's root node, and for wheels and
 * tracks it is the source of drive the wheels' friction asks for
 * (IEngineDrive) and where their load is collected.
 */
#pragma once

#include <cstdint>

#include "Engine/Core/ClassIds.h"
#include "Engine/Math/OverTimeDistribution.h"
#include "Engine/WorldObjTemplBase/RotationalBundle.h"
#include "Engine/WorldPhysics/PhysicsNode.h"
#include "Engine/WorldPhysics/ResponsePhysics.h"

namespace tovi::kov2::world {

// Engine type bits; the console constants c_ET* are combinations.
enum EngineTypeBits : int32_t {
    ETBPropeller = 1,
    ETBClampLoad = 2,
    ETBTracked = 4,
    ETBWaterPropeller = 8,
    ETBSelfStarting = 16,
};
constexpr int32_t c_ETPlane = 1;
constexpr int32_t c_ETCar = 2;
constexpr int32_t c_ETTank = 6;
constexpr int32_t c_ETShip = 9;
constexpr int32_t c_ETRocket = 17;
constexpr int32_t c_ETTorpedo = 25;
constexpr int32_t c_maxEngineType = 26;

// The heat bar colours the HUD draws.
constexpr int32_t c_heatBarRed = 4;
constexpr int32_t c_heatBarGreen = 5;
constexpr int32_t c_heatBarBlue = 6;

// Engine events sent by players entering and leaving.
constexpr int32_t c_eventEngineStart = 4;
constexpr int32_t c_eventEngineStop = 5;

class IEngineTemplate : public IBase {
public:
    static constexpr uint32_t c_iid = 574000;

    // Types 0 .. 26; others are refused with a Debug message.
    virtual void setEngineType(int32_t type) = 0;
    virtual int32_t getEngineType() = 0;
    virtual Vec3 getMaxRotation() = 0;

protected:
    ~IEngineTemplate() = default;
};

class EngineTemplate : public RotationalBundleTemplate, public IEngineTemplate {
public:
    static constexpr uint32_t c_classId = c_templateClassEngine;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.ObjectTemplate.Engine";
    static constexpr const char* c_className = "Engine";

    EngineTemplate();

    int addRef() override { return RotationalBundleTemplate::addRef(); }
    int release() override { return RotationalBundleTemplate::release(); }
    IBase* queryInterface(uint32_t iid) override;
    uint32_t getClassId() override { return c_classId; }
    IObjectTemplate* queryImplementation(uint32_t classId) override;
    IObject* createObject() override;
    void createPhysicsNodeComponent(IObject* object) override;
    void removePhysicsNodeComponent(IObject* object) override;
    bool save(IStream* stream) override;

    void setEngineType(int32_t type) override;
    int32_t getEngineType() override { return m_engineType; }
    Vec3 getMaxRotation() override { return m_maxRotation; }
    bool hasTypeBit(int32_t bit) const { return (m_engineType & bit) != 0; }
    // Stored within 1 .. 5.
    void setNumberOfGears(int32_t gears);

    OverTimeDistribution m_torqueCurve;
    int32_t m_numberOfGears = 1;
    float m_differential = 10.0f;
    float m_torque = 60.0f;
    float m_gearUp = 0.7f;
    float m_gearDown = 0.3f;
    float m_gearChangeTime = 1.0f;
    OverTimeDistribution m_gearRatioCurve;
    float m_noPropellerEffectAtSpeed = 100.0f;
    int32_t m_engineType = 0;
    float m_heatIncrement = -1.0f;
    float m_coolingFactor = 0.0f;
    int32_t m_heatBarType = c_heatBarRed;
    bool m_inverseHeatBar = false;

protected:
    ~EngineTemplate() override = default;
};

class EnginePhysicsNode final : public PhysicsNode, public IEngineDrive {
public:
    explicit EnginePhysicsNode(EngineTemplate* objectTemplate) : m_template(objectTemplate) {}

    int addRef() override { return PhysicsNode::addRef(); }
    int release() override { return PhysicsNode::release(); }
    // The node's answers and IEngineDrive.
    IBase* queryInterface(uint32_t iid) override;

    // Never integrated: wakes the vehicle, pushes it with a propeller, spins the propeller.
    void update(float dt) override;

    // Tracks (bit 4) by side with steering, else rpm.
    float getDrive(float side) override;
    float getGearFactor() override;
    float getGearTimer() override { return m_gearTimer; }
    bool isBraking() override { return m_braking; }
    float addLoad(const Vec3& force, const Vec3& direction) override;
    float getTorque();

    float m_rpm = 0.0f;
    float m_load = 0.0f;
    float m_lastLoad = 0.0f;
    float m_loadCount = 0.0f;
    float m_steer = 0.0f;
    bool m_braking = false;
    float m_gearTimer = 1.0f;
    int32_t m_gear = 1;

protected:
    ~EnginePhysicsNode() override = default;

private:
    // The template of the owner's engine, this node's when the owner has none.
    EngineTemplate* engineTemplate();
    void thrust(const Vec3& position);
    void spinPropeller();

    EngineTemplate* m_template;
};
static_assert(fitsPhysicsNodePool<EnginePhysicsNode>, "EnginePhysicsNode is larger than a node pool element");

class Engine : public RotationalBundle {
public:
    explicit Engine(EngineTemplate* objectTemplate);

    void updateInGroup(float dt, uint32_t updateFlags) override;
    void handlePlayerInput(IPlayer* player, const io::PlayerInput* input, float dt) override;
    void handleEvent(int32_t type, const void* data) override;
    void createNetworkable() override;
    void updateRotationSound() override;

    float getHeat() const { return m_heat; }
    bool hasHeat() { return engineTemplate()->m_heatIncrement > 0.0f; }
    bool getInverseHeatBar() { return engineTemplate()->m_inverseHeatBar; }
    int32_t getHeatBarType() { return engineTemplate()->m_heatBarType; }

    bool isRunning() const { return m_running; }
    void setRunning(bool running) { m_running = running; }
    bool isDisabled() const { return m_disabled; }
    void setDisabled(bool disabled) { m_disabled = disabled; }
    void setHeat(float heat) { m_heat = heat; }
    EngineTemplate* engineTemplate() const { return static_cast<EngineTemplate*>(m_template); }
    EnginePhysicsNode* engineNode();

protected:
    ~Engine() override;

private:
    void engineStep(float dt, EnginePhysicsNode& node);

    bool m_running = false;
    bool m_disabled = false;
    float m_heat = 0.0f;
};
static_assert(fitsObjectPool<Engine>, "Engine is larger than an object pool element");

// Sound.startEngines: engine sounds play although the engine does not run.
extern bool startEngines;

// The water surface under (x, z); far below everything without a terrain.
float waterHeightAt(float x, float z);
// The ground under (x, z); far below everything without a terrain.
float groundHeightAt(float x, float z);

} // namespace tovi::kov2::world
