/*
 * The floating bundle: a float of a boat or of any vehicle that swims. The
 * template (class 38008, class name "FloatingBundle") is a rotational bundle
 * template; its pitch lever, when the template lets it turn, is a dive
 * control. The float's physics node lifts its parent's node while the float
 * is below its floating line (hullHeight above its position), damps the
 * vertical motion there, and lets a critically damaged float sink a little
 * more every physics step:
 *
 *     ObjectTemplate.create FloatingBundle Float
 *     ObjectTemplate.setHullHeight 1
 *     ObjectTemplate.setFloatMaxLift 12
 */
#pragma once

#include <cstdint>

#include "Engine/Core/ClassIds.h"
#include "Engine/WorldObjTemplBase/RotationalBundle.h"
#include "Engine/WorldPhysics/PhysicsNode.h"

namespace tovi::kov2::world {

class FloatingBundleTemplate : public RotationalBundleTemplate {
public:
    static constexpr uint32_t c_classId = c_templateClassFloatingBundle;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.ObjectTemplate.FloatingBundle";
    static constexpr const char* c_className = "FloatingBundle";

    uint32_t getClassId() override { return c_classId; }
    IObjectTemplate* queryImplementation(uint32_t classId) override;
    IObject* createObject() override;
    void createPhysicsNodeComponent(IObject* object) override;
    void removePhysicsNodeComponent(IObject* object) override;
    bool save(IStream* stream) override;

    // Stored and saved; the water comes from the terrain.
    float m_waterHeight = 0.0f;
    float m_hullHeight = 1.0f;
    float m_floatMaxLift = 10.0f;
    float m_floatMinLift = 10.0f;
    // Stored and saved only.
    float m_dragModifier = 400.0f;
    float m_sinkingSpeedMod = 1.0f;

protected:
    ~FloatingBundleTemplate() override = default;
};

class PhysicsFloatingBundle final : public PhysicsNode {
public:
    explicit PhysicsFloatingBundle(FloatingBundleTemplate* objectTemplate)
        : m_maxLift(objectTemplate->m_floatMaxLift), m_minLift(objectTemplate->m_floatMinLift),
          m_template(objectTemplate)
    {
    }

    // Lifts and damps the parent node; the float itself never moves.
    void update(float dt) override;

    float m_dive = 0.0f;
    float m_maxLift;
    float m_minLift;
    // Metres sunk so far, and added per physics step.
    float m_sinkOffset = 0.0f;
    float m_sinkSpeed = 0.0f;

protected:
    ~PhysicsFloatingBundle() override = default;

private:
    FloatingBundleTemplate* m_template;
};
static_assert(fitsPhysicsNodePool<PhysicsFloatingBundle>, "PhysicsFloatingBundle is larger than a node pool element");

class FloatingBundle : public RotationalBundle {
public:
    explicit FloatingBundle(FloatingBundleTemplate* objectTemplate) : RotationalBundle(objectTemplate) {}

    // The dive lever, handed to the node.
    void updateInGroup(float dt, uint32_t updateFlags) override;
    // 19 repairs, 20 starts the sinking, 21 destroys; not passed on.
    void handleEvent(int32_t type, const void* data) override;

    float getDive() const { return m_dive; }
    // Lever, dive and the node's dive back to the surface setting (a crew that
    // leaves a submarine leaves no dive behind).
    void resetDive();

protected:
    ~FloatingBundle() override = default;

private:
    FloatingBundleTemplate* floatTemplate() const { return static_cast<FloatingBundleTemplate*>(m_template); }

    float m_dive = 0.0f;
};
static_assert(fitsObjectPool<FloatingBundle>, "FloatingBundle is larger than an object pool element");

} // namespace tovi::kov2::world
