/*
 * Objects with children. A composite keeps its children as a chain (first
 * child, each child's next sibling) and, while it has a parent, a relative
 * matrix from the matrix pool. OFWorldMatrixMaster says which of absolute and
 * relative matrix is authoritative and OFMatrixStale that the other one is
 * out of date; the derived one is recomputed on its next read, so moving a
 * parent costs only flag writes on its subtree.
 */
#pragma once

#include "Engine/WorldObject/Object.h"

namespace tovi::kov2::world {

class CompositeObjectBase : public ObjectBase {
public:
    void removeFromWorld() override;
    void destroy() override;
    bool setComponent(uint32_t iid, IBase* component) override;
    void setFlags(uint32_t set, uint32_t clear) override;
    void setAbsolutePosition(const Vec3& position) override;
    const Mat4& getAbsoluteMatrix() override;
    void setAbsoluteMatrix(const Mat4& matrix) override;
    float getBoundingRadius() override;
    const Vec3& getPosition() override;
    void setPosition(const Vec3& position) override;
    const Mat4& getMatrix() override;
    void setMatrix(const Mat4& matrix) override;
    IObject* getFirstChild() override { return m_firstChild; }
    void addChild(IObject* child) override;
    void removeChild(IObject* child) override;
    void addSibling(IObject* sibling) override;
    void removeSibling(IObject* sibling) override;
    void setParent(IObject* parent) override;
    void clearCachedRoot() override;

    virtual void setFlagsSelf(uint32_t set, uint32_t clear) { setFlags(set, clear); }
    // Derived classes react to a changed relative transform.
    virtual void onRelativeTransformChanged() {}
    // setFlags on every direct child; each passes it further down.
    virtual void setFlagsOnChildren(uint32_t set, uint32_t clear);

protected:
    explicit CompositeObjectBase(IObjectTemplate* objectTemplate) : ObjectBase(objectTemplate) {}
    ~CompositeObjectBase() override;

    // How every kind of parent takes and gives back a child, whichever list
    // holds its children. Taking starts with hookChild (false for no child;
    // the child's physics node hangs on this object's, each missing node
    // reported through reportMissing) and ends with adoptChild (the child
    // follows this object's motion with its own identity matrix and leaves the
    // grid); giving back starts with releaseChild (the child moves on its own
    // again and returns to the grid).
    bool hookChild(IObject* child, void (*reportMissing)());
    void adoptChild(IObject* child);
    void releaseChild(IObject* child);

private:
    // Unlinks a first child or next sibling that has just left the chain.
    void detachFromChain(IObject* child);
    // The relative matrix, or null while it is the shared identity.
    Mat4* writableRelativeMatrix() { return mRelativeMatrix != &identyTrans ? mRelativeMatrix : nullptr; }
    void takeRelativeMatrix();
    void returnRelativeMatrix();
    // The matrix that maps the parent's frame to the world, inverted.
    Mat4 parentInverse();

    IObject* m_firstChild = nullptr;
    Mat4* mRelativeMatrix = &identyTrans;
    // Row 3 of the relative matrix as last handed out.
    Vec3 m_position;
};

class CompositeObject : public CountedObject<CompositeObjectBase, 50051> {
public:
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.CompositeObject.Standard";
    using CountedObject::CountedObject;

protected:
    ~CompositeObject() override = default;
};
static_assert(fitsObjectPool<CompositeObject>, "CompositeObject is larger than an object pool element");

} // namespace tovi::kov2::world
