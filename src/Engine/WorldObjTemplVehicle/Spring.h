/*
 * The spring: the suspension of one wheel. The template (class 38017, class
 * name "Spring") is a bundle template placed where the wheel sits on the
 * body; its objects join collision group 8. Each physics step the spring's
 * own node measures how far the collision response pushed the wheel from
 * its rest position, pushes the vehicle body back with a spring and damper
 * force and puts the wheel back to rest. The object switches the wheel's
 * grip with occupancy and starts and stops its child effects (dust, spray)
 * by the material under the wheel:
 *
 *     ObjectTemplate.create Spring FrontWheel
 *     ObjectTemplate.strength 2
 *     ObjectTemplate.damping 0.8
 */
#pragma once

#include <cstdint>

#include "Engine/Core/ClassIds.h"
#include "Engine/WorldObjTemplBase/Bundle.h"
#include "Engine/WorldPhysics/PhysicsNode.h"
#include "Engine/WorldPhysics/ResponsePhysics.h"

namespace tovi::kov2::world {

class SpringTemplate : public BundleTemplate {
public:
    static constexpr uint32_t c_classId = c_templateClassSpring;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.ObjectTemplate.Spring";
    static constexpr const char* c_className = "Spring";
    static constexpr uint32_t c_springCollisionGroup = 8;

    SpringTemplate() { m_collisionGroups |= c_springCollisionGroup; }

    uint32_t getClassId() override { return c_classId; }
    IObjectTemplate* queryImplementation(uint32_t classId) override;
    IObject* createObject() override;
    void createPhysicsNodeComponent(IObject* object) override;
    void removePhysicsNodeComponent(IObject* object) override;
    bool save(IStream* stream) override;

    // Stored and saved; nothing in the suspension reads them.
    Vec3 m_positionalFixation;
    Vec3 m_axisFixation{0.0f, 1.0f, 0.0f};
    float m_damping = 0.5f;
    float m_strength = 1.0f;

protected:
    ~SpringTemplate() override = default;
};

class PhysicsSpring final : public PhysicsNode, public IWheelLoad {
public:
    explicit PhysicsSpring(SpringTemplate* objectTemplate)
        : m_damping(objectTemplate->m_damping), m_strength(objectTemplate->m_strength)
    {
        // The wheel keeps its own velocity and accelerations.
        m_combinedWithParent = false;
    }

    int addRef() override { return PhysicsNode::addRef(); }
    int release() override { return PhysicsNode::release(); }
    // The node's answers and IWheelLoad.
    IBase* queryInterface(uint32_t iid) override
    {
        if (iid == IWheelLoad::c_iid)
            return static_cast<IWheelLoad*>(this);
        return PhysicsNode::queryInterface(iid);
    }
    // Spring and damper force on the body; the wheel back to rest.
    void update(float dt) override;
    void setWheelLoad(float load) override { m_wheelLoad = load; }

    Vec3 m_restOffset;
    Vec3 m_lastDisplacement;
    float m_damping;
    float m_strength;
    float m_wheelLoad = 0.0f;

protected:
    ~PhysicsSpring() override = default;
};
static_assert(fitsPhysicsNodePool<PhysicsSpring>, "PhysicsSpring is larger than a node pool element");

class Spring : public Bundle {
public:
    explicit Spring(SpringTemplate* objectTemplate);

    // Takes the rest offset and stops the child effects.
    void init() override;
    // Starts and stops the child effects by the contact material.
    void updateInGroup(float dt, uint32_t updateFlags) override;
    bool handleCollision(IObject* other, const Vec3* velocity, const Vec3* normal, const Vec3* relativePosition,
                         int32_t ownMaterial, int32_t otherMaterial) override;
    // 2 and 3 occupancy; 21 weakens the spring to a quarter and goes no further.
    void handleEvent(int32_t type, const void* data) override;
    void createNetworkable() override;

    bool isOccupied() const { return m_occupied; }
    int32_t getLastMaterial() const { return m_lastMaterial; }

protected:
    ~Spring() override = default;

private:
    // handleEvent(event) on every direct child that is an effect bundle.
    void tellEffects(int32_t event);
    void switchEffects();

    bool m_touched = false;
    bool m_occupied = false;
    int32_t m_contactMaterial = -1;
    int32_t m_lastMaterial = -1;
};
static_assert(fitsObjectPool<Spring>, "Spring is larger than an object pool element");

} // namespace tovi::kov2::world
