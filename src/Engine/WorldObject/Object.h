/*
 * The base implementations of world objects.
 *
 *   ObjectBase           a childless object: flags, components, absolute matrix,
 *                        name, saving; the manager registrations its flags make
 *   world::Object        the concrete childless object (class 50041)
 *   CompositeObjectBase  an object with children and a relative matrix
 *   CompositeObject      its concrete class (50051)
 *   PlayerObjectBase     a composite with a team and two player bytes
 *   PlayerObject         its concrete class (50061), the base of every game object
 *
 * Objects are created through the class registry (or a template's
 * createObject), take their memory from the object pool and their id from
 * the object manager, and are owned by the world: destroy() or the manager's
 * end-of-tick pass after removeFromWorld() drops the creation reference.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "Engine/World/IGeometryInstance.h"
#include "Engine/World/IObject.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/WorldObject/ObjectPools.h"

namespace tovi::kov2::world {

class ObjectBase : public IObject, public ObjectSaver {
public:
    // Object pool memory; null, touching nothing, when the pool is missing.
    static void* operator new(size_t size) noexcept { return allocateObjectMemory(size); }
    static void operator delete(void* memory) { freeObjectMemory(memory); }

    IBase* queryInterface(uint32_t iid) override;

    void init() override;
    void removeFromWorld() override;
    void destroy() override;
    bool isRemoved() const override { return m_removed; }
    bool setComponent(uint32_t iid, IBase* component) override;
    IBase* getComponent(uint32_t iid, uint32_t wantedIid) override;
    void setFlags(uint32_t set, uint32_t clear) override;
    const std::string& getName() const override { return m_name; }
    void setName(const std::string& name) override;
    const Vec3& getAbsolutePosition() override;
    void setAbsolutePosition(const Vec3& position) override;
    const Mat4& getAbsoluteMatrix() override { return m_absoluteMatrix; }
    void setAbsoluteMatrix(const Mat4& matrix) override;
    float getBoundingRadius() override;
    void updateVisual(float, float) override {}
    void update(float) override {}
    void updateInGroup(float, uint32_t) override {}
    bool handleCollision(IObject*, const Vec3*, const Vec3*, const Vec3*, int32_t, int32_t) override { return true; }
    void updateGeometryMatrix() override;
    int32_t getPhysicsFrequency() override { return m_physicsFrequency; }
    int32_t getUpdateGroup() override { return m_updateGroup; }
    void setUpdateGroup(int32_t group) override { m_updateGroup = group; }
    const Vec3& getPosition() override { return Vec3::zero(); }
    void setPosition(const Vec3&) override {}
    const Mat4& getMatrix() override { return identyTrans; }
    void setMatrix(const Mat4&) override {}
    IObject* getFirstChild() override { return nullptr; }
    void addChild(IObject* child) override;
    void removeChild(IObject* child) override;
    void addSibling(IObject* sibling) override;
    void removeSibling(IObject* sibling) override;
    void setParent(IObject* parent) override;
    void clearCachedRoot() override {}
    void handlePlayerInput(IPlayer*, const io::PlayerInput*, float) override {}
    void handleEvent(int32_t, const void*) override {}
    uint8_t getTeam() override { return 0; }
    void setTeam(uint8_t) override {}
    uint8_t getPlayerByteA() override { return 0; }
    void setPlayerByteA(uint8_t) override {}

    // The last step of destroy: drops the world's reference.
    virtual void finalRelease();

    // Writes the create, name, position and rotation lines, then the geometry's.
    bool save(IStream* stream) override;

protected:
    // A transform change: moved, derived matrix stale, changed.
    static constexpr uint32_t c_transformChangedFlags = OFMoved | OFMatrixStale | OFChanged;
    // A bounds change: bounds changed, radius dirty, changed.
    static constexpr uint32_t c_boundsChangedFlags = OFBoundsChanged | OFRadiusDirty | OFChanged;

    explicit ObjectBase(IObjectTemplate* objectTemplate);
    ~ObjectBase() override;

    IObjectManager* manager() const { return mObjectManagerImpl; }
    geom::IGeometryInstance* geometry() const { return static_cast<geom::IGeometryInstance*>(m_geometry); }
    // The template's name, empty without a template.
    const std::string& templateName() const;
    // Stores a counted component in one of the fixed fields.
    void storeComponent(IBase*& field, uint32_t iid, IBase* component);
    // Tells a component that wants to know that this object owns it.
    void tellOwner(IBase* component);
    // What init does for every object class.
    void initFromTemplate();

    Mat4 m_absoluteMatrix;
    // Row 3 of the absolute matrix as last handed out.
    Vec3 m_absolutePosition;
    float m_boundingRadius = 0.01f;
    // Components of every other interface id, one reference each.
    std::map<uint32_t, IBase*> m_components;
    std::string m_name;
    int32_t m_physicsFrequency = 0;
    int32_t m_updateGroup = 0;
    bool m_removed = false;

private:
    void releaseComponents();

    IObjectManager* mObjectManagerImpl = nullptr;
};

// A concrete object class: the reference count and the class id.
template <class Base, uint32_t ClassId>
class CountedObject : public Base {
public:
    static constexpr uint32_t c_classId = ClassId;

    explicit CountedObject(IObjectTemplate* objectTemplate = nullptr) : Base(objectTemplate) {}

    int addRef() override { return ++m_refCount; }
    int release() override
    {
        int count = --m_refCount;
        if (count <= 0) {
            delete this;
            return 0;
        }
        return count;
    }
    void finalRelease() override { release(); }
    virtual uint32_t getClassId() { return ClassId; }

protected:
    ~CountedObject() override = default;

private:
    int32_t m_refCount = 1;
};

class Object : public CountedObject<ObjectBase, c_classIdObject> {
public:
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.Object.Standard";
    using CountedObject::CountedObject;

protected:
    ~Object() override = default;
};
static_assert(fitsObjectPool<Object>, "Object is larger than an object pool element");

// Pool objects are created like every engine class, except that the memory
// may be missing (no object pool): then nothing is created.
template <class T>
IBase* createObjectInstance(uint32_t iid, IBase* outer)
{
    if (outer != nullptr)
        return nullptr;
    T* object = new T();
    if (object == nullptr)
        return nullptr;
    IBase* result = object->queryInterface(iid);
    if (result == nullptr)
        object->release();
    return result;
}

} // namespace tovi::kov2::world
