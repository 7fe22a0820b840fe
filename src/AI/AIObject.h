/*
 * AI objects: the AI's record of one game object, made for every object
 * whose template names an AI template and held by it as its component
 * 9990001. Bots and plans never keep AI objects: they keep information
 * handles, one per side, which the AI object files in the information table
 * (the owning side's record Real, the others Known) and which stay safe
 * after the object is gone:
 *
 *     AIObject* ai = AI::createAIObject(*aiTemplate, object);   // one reference
 *     object->setComponent(c_iidAIObject, ai);
 *     ai->release();
 *     ai->init();                                  // plug-ins measured, records made
 *     ai->setSide(1);
 *     uint32_t handle = ai->getInformation(2);     // what side 2 knows of it
 *
 * The game object is kept as an ObjectRef (id and world generation),
 * resolved at each use; a secondary and its primary unlink each other when
 * either goes. Objects and records come from pools. Main thread only.
 */
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Core/IBase.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Math/Vector.h"
#include "Engine/World/IObject.h"
#include "Engine/World/ObjectRef.h"
#include "AIPathFinding/AIInterfaces.h"

namespace tovi::tw {

class AITemplate;
class AIObjectPlugIn;
class Information;

// The abstract AI object: counts, side, template, game object, plug-ins.
class AIObject : public IAIObject, public kov2::world::IObjectComponent {
public:
    // Answered (as the IAIObject) by this class alone: how aiObjectOf tells
    // its objects from other holders of the AI component.
    static constexpr uint32_t c_iidImplementation = 0x41494F42;

    virtual ~AIObject();
    AIObject(const AIObject&) = delete;
    AIObject& operator=(const AIObject&) = delete;

    int addRef() override { return ++m_refCount; }
    int release() override;
    // Answers IAIObject's ids, the component's and c_iidImplementation.
    kov2::IBase* queryInterface(uint32_t iid) override;
    void setOwner(kov2::world::IObject* owner) override { setObject(owner); }

    // What the pathfinding asks.
    bool hasInformationType(int32_t type) override { return hasType(type); }
    bool hasPlugIn(int32_t kind) override { return getPlugIn(kind) != nullptr; }
    // Cover outlines are not measured: none.
    IPICover* getCoverPlugIn() override { return nullptr; }

    void setObject(kov2::world::IObject* object) { m_object = object; }
    // The live game object, or null once it is gone.
    kov2::world::IObject* getObject() const { return m_object.get(); }
    kov2::Vec3 getPosition() const;
    kov2::Mat4 getTransform() const;
    // A side outside 0 to the number of sides is refused with a Warning.
    virtual void setSide(int32_t side) = 0;
    int32_t getSide() const { return m_side; }
    // Plug-ins updated, the own side's record made, secondaries collected.
    void init();
    void refreshPlugIns();
    void leaveGrid();
    void enterGrid();
    std::string getObjectTemplateName() const;
    const std::string& getAITemplateName() const;
    float getZero() const { return 0.0f; }
    float getRadius() const;
    bool hasType(int32_t type) const;
    // The side's handle, its record made when it has none; 0 when none can
    // be (side 0 of a per-side object, a side outside, a full table).
    virtual uint32_t createInformation(float time, int32_t side) = 0;
    uint32_t createInformationNow(int32_t side);
    uint32_t getInformation(int32_t side);
    virtual void removeInformation(int32_t side) = 0;
    virtual void removeAllInformation() = 0;
    virtual uint32_t getHandleOf(const Information* info) const = 0;
    bool isPrimary() const { return !m_secondary; }
    bool hasSecondaries() const { return !m_secondaries.empty(); }
    void addSecondary(AIObject* secondary);
    AIObject* getFirstSecondary(int32_t& iterator) const;
    AIObject* getNextSecondary(int32_t& iterator) const;
    int32_t getSecondaryMarker() const { return m_secondary ? -1 : 0; }
    // Secondaries: their primary (null until set); others: themselves.
    AIObject* getPrimary();
    void setPrimary(AIObject* primary);
    AIObjectPlugIn* getPlugIn(int32_t kind) const;
    // Takes the plug-in into the slot of its kind, destroying one there.
    void addPlugIn(AIObjectPlugIn* plugIn);
    bool setPositionIfSide(const kov2::Vec3& position, int32_t side);
    bool setTransformIfSide(const kov2::Mat4& transform, int32_t side);
    void detach();
    uint32_t getPlugInMask() const;
    const AITemplate* getAITemplate() const { return m_template; }
    bool isPhysical() const { return (getPlugInMask() & 2u) != 0; }
    bool isMobile() const { return (getPlugInMask() & 4u) != 0; }
    bool isUnit() const { return (getPlugInMask() & 8u) != 0; }
    // Both must have a game object; the same object or the same root.
    bool isSameObject(const AIObject* other) const;
    bool isRegistered() const { return m_registered; }
    // Moves the own handle in its grid to where the object stands now.
    void updateGrid();
    // One record per side (or one shared by all).
    virtual bool isPerSide() const = 0;

protected:
    AIObject(const AITemplate* aiTemplate, kov2::world::IObject* object, bool secondary);
    // Side propagation between a primary and its secondaries.
    void passSideOn(int32_t side);
    bool validSide(int32_t side, const char* expression) const;
    // The handle of the own side, or 0 for none.
    virtual uint32_t ownHandle() const = 0;
    // The grid the object's own handle goes to.
    int32_t gridSide() const;
    void stampSideChange();
    // The primary's plug-ins make a secondary's physical and cover parts.
    void addInformationPlugIns(Information* info, uint32_t handle, bool real, int32_t side);
    void destroyPlugIns();
    void unlinkSecondaries();

    int m_refCount = 1;
    int32_t m_side = 0;
    bool m_registered = false;
    bool m_secondary;
    // Templates live as long as the template manager, which outlives the
    // objects of a level (AI.kill runs between levels).
    const AITemplate* m_template;
    kov2::world::ObjectRef m_object;
    std::array<AIObjectPlugIn*, 6> m_plugIns{};
    // Primaries: their secondaries, which unlink themselves when they go.
    std::vector<AIObject*> m_secondaries;
    // Secondaries: their primary, which unlinks them when it goes.
    AIObject* m_primary = nullptr;
};

// One record per side.
class AIObjectReal : public AIObject {
public:
    ~AIObjectReal() override;

    void setSide(int32_t side) override;
    uint32_t createInformation(float time, int32_t side) override;
    void removeInformation(int32_t side) override;
    void removeAllInformation() override;
    uint32_t getHandleOf(const Information* info) const override;
    // The handle held for a side (0 none), resolving or not.
    uint32_t getHandle(int32_t side) const;
    bool isPerSide() const override { return true; }

protected:
    AIObjectReal(const AITemplate* aiTemplate, kov2::world::IObject* object, bool secondary);
    uint32_t ownHandle() const override { return getHandle(m_side); }

private:
    // Per side 0 to nSides; 0 none.
    std::vector<uint32_t> m_handles;
};

// One record shared by every side.
class AIObjectShared : public AIObject {
public:
    ~AIObjectShared() override;

    kov2::IBase* queryInterface(uint32_t iid) override;
    void setSide(int32_t side) override;
    uint32_t createInformation(float time, int32_t side) override;
    void removeInformation(int32_t side) override;
    void removeAllInformation() override;
    uint32_t getHandleOf(const Information* info) const override;
    bool isPerSide() const override { return false; }

protected:
    AIObjectShared(const AITemplate* aiTemplate, kov2::world::IObject* object, bool secondary);
    uint32_t ownHandle() const override { return m_handle; }

private:
    uint32_t m_handle = 0;
};

#define HALVO_AI_POOLED_OBJECT(Name, Base, secondary)                                                   \
    class Name final : public Base {                                                                   \
    public:                                                                                            \
        Name(const AITemplate* aiTemplate, kov2::world::IObject* object) : Base(aiTemplate, object, secondary) {} \
        static void* operator new(size_t size) noexcept;                                                        \
        static void operator delete(void* block, size_t size);                                         \
    };
HALVO_AI_POOLED_OBJECT(AIObjectPrimaryReal, AIObjectReal, false)
HALVO_AI_POOLED_OBJECT(AIObjectSecondaryReal, AIObjectReal, true)
HALVO_AI_POOLED_OBJECT(AIObjectPrimaryShared, AIObjectShared, false)
HALVO_AI_POOLED_OBJECT(AIObjectSecondaryShared, AIObjectShared, true)
#undef HALVO_AI_POOLED_OBJECT

namespace AI {

// The class the template's secondary and commonKnowledge flags choose,
// with side 0 and one plug-in per template plug-in; one reference. Null
// when it cannot be allocated.
AIObject* createAIObject(const AITemplate& aiTemplate, kov2::world::IObject* object);

// The AI object component of a game object, or null.
AIObject* aiObjectOf(kov2::world::IObject* object);
// The component as one of our AI objects, or null (what a cast to AIObject
// gives, without walking the classes).
AIObject* asAIObject(kov2::IBase* component);

// The number of sides of the AI settings; 2 without settings.
int32_t sideCount();

} // namespace AI

} // namespace tovi::tw
