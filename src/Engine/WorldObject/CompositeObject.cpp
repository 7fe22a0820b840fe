/*
 * Links objects into trees through a first child and a chain of siblings, and keeps two matrices
 * for each: one relative to the parent and one absolute. One of the two is the master, and the
 * other is computed from it on demand while the stale flag is set. Flag changes drive the rest,
 * passing down to children or up to parents and moving roots in and out of the grid. Joining or
 * leaving a parent also switches the physics hook, the listing for collisions and the pooled
 * relative matrix; a parentless object points to the shared identity, which must not be written or
 * freed.
 */
#include "Engine/WorldObject/CompositeObject.h"

#include <algorithm>

#include "Engine/Core/DebugMessage.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/World/IResponsePhysics.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/ObjectManager.h"
#include "Engine/WorldObject/ObjectUtil.h"

namespace tovi::kov2::world {

namespace {

const char* const c_compositeObjectSource = "Engine\\WorldObject\\CompositeObject";

// What the Object level handles of a composite's flags; the rest is the
// composite's own (moves, stale matrices, radius, grid, dynamic state).
constexpr uint32_t c_objectLevelSetMask = 0xFFA6F7E7;
constexpr uint32_t c_objectLevelClearMask = 0xFFFEF7E7;

bool hasPhysicsNode(IObject* object) { return physicsNodeOf(object) != nullptr; }

void reportMissingPhysicsNode() { DebugMessage(DTError, c_compositeObjectSource, __LINE__) << "No physicsNodeComp!"; }

// The collision pass reaches children through the chain of collidable
// descendants of their root: both chains are rebuilt when next used.
void tellHierarchyChanged(IObject* root, IObject* child)
{
    if (IResponsePhysics* response = responseOf(root))
        response->setDirtyNextToCheck();
    if (IResponsePhysics* response = responseOf(child))
        response->setDirtyNextToCheck();
}

} // namespace

// The comparison keeps the shared identity out of the pool.
CompositeObjectBase::~CompositeObjectBase()
{
    if (mRelativeMatrix != &identyTrans)
        returnRelativeMatrix();
}

void CompositeObjectBase::removeFromWorld()
{
    if (m_removed)
        return;
    if (m_parent != nullptr)
        m_parent->removeChild(this);
    // Leaving a parent has returned the matrix already; this covers one that is still held.
    if (mRelativeMatrix != &identyTrans)
        returnRelativeMatrix();
    ObjectBase::removeFromWorld();
}

// Leaves the parent before anything is torn down, so the parent's chain holds no dead entry. The
// loop ends because destroying a child removes it from this object and moves m_firstChild on.
void CompositeObjectBase::destroy()
{
    if (m_parent != nullptr)
        m_parent->removeChild(this);
    // Each child unlinks itself.
    while (m_firstChild != nullptr)
        m_firstChild->destroy();
    ObjectBase::destroy();
}

bool CompositeObjectBase::setComponent(uint32_t iid, IBase* component)
{
    if (iid != c_iidPhysicsNode)
        return ObjectBase::setComponent(iid, component);
    tellOwner(component);
    storeComponent(m_physicsNode, iid, component);
    return true;
}

// Works out which flags really change, carries out what follows from them and stores them last,
// because the matrix getters called on the way must still see the old master flag.
void CompositeObjectBase::setFlags(uint32_t set, uint32_t clear)
{
    // The Object level hears of the rest.
    tellCullerOfFlags(manager(), this, set & ~c_objectLevelSetMask, 0);
    ObjectBase::setFlags(set & c_objectLevelSetMask, clear & c_objectLevelClearMask);
    uint32_t toSet = set & ~mFlags;
    uint32_t toClear = clear & mFlags;
    // Flags that are already in place spread no further, which ends the recursion through the tree
    // early.
    if (toSet == 0 && toClear == 0)
        return;

    if ((toSet & OFMatrixStale) != 0) {
        setFlagsOnChildren(OFMatrixStale, 0);
        // A root's absolute matrix is its own data and has nothing to be recomputed from, so it
        // does not become stale.
        if (m_parent == nullptr)
            toSet &= ~OFMatrixStale;
    }
    // The radius is the one change that travels upwards: a parent's sphere includes those of its
    // children.
    if ((toSet & OFRadiusDirty) != 0 && m_parent != nullptr)
        m_parent->setFlags(OFRadiusDirty, 0);
    if ((toSet & OFMoved) != 0) {
        setFlagsOnChildren(OFMoved, 0);
        if (m_parent == nullptr && (mFlags & OFDynamic) == 0 && manager() != nullptr)
            manager()->queueStaticUpdate(this);
    }
    // Children learn of a dynamic ancestor through OFParentDynamic and pass it on below, so a
    // grandchild of a dynamic object carries it too.
    if ((toSet & OFDynamic) != 0) {
        setFlagsOnChildren(OFParentDynamic, 0);
        if ((mFlags & OFChanged) == 0)
            toSet |= OFChanged;
    } else if ((toClear & OFDynamic) != 0) {
        setFlagsOnChildren(0, OFParentDynamic);
        if ((mFlags & OFChanged) != 0)
            toClear |= OFChanged;
    }
    if ((toSet & OFParentDynamic) != 0) {
        setFlagsOnChildren(OFParentDynamic, 0);
        // The branch below does not run for an object that is itself dynamic: its children still
        // have a dynamic parent and keep the flag.
        if ((mFlags & OFChanged) == 0)
            toSet |= OFChanged;
    } else if ((toClear & OFParentDynamic) != 0 && (mFlags & OFDynamic) == 0) {
        setFlagsOnChildren(0, OFParentDynamic);
        if ((mFlags & OFChanged) != 0)
            toClear |= OFChanged;
    }
    // A child keeps OFInGrid without being in the grid.
    if ((mFlags & OFIsRoot) != 0 && manager() != nullptr) {
        if ((toSet & OFInGrid) != 0)
            manager()->addToGrid(this);
        else if ((toClear & OFInGrid) != 0)
            manager()->removeFromGrid(this);
    }
    if ((toClear & OFWorldMatrixMaster) != 0) {
        if (m_parent != nullptr) {
            // The relative matrix is brought up to date while the absolute one is still master.
            mFlags |= OFMatrixStale;
            // getMatrix recomputes only while the stale flag and the master flag are both set, so
            // the former is forced here and the latter is cleared after.
            getMatrix();
        } else {
            // A root has no relative matrix of its own to take over, so the absolute one stays
            // master.
            toClear &= ~OFWorldMatrixMaster;
        }
    } else if ((toSet & OFWorldMatrixMaster) != 0) {
        // The reverse case: the absolute matrix is computed from the relative one before it
        // becomes master. releaseChild uses this to keep a child in place.
        mFlags |= OFMatrixStale;
        getAbsoluteMatrix();
    }
    mFlags = (mFlags | toSet) & ~toClear;
}

void CompositeObjectBase::setFlagsOnChildren(uint32_t set, uint32_t clear)
{
    for (IObject* child = m_firstChild; child != nullptr; child = child->getNextSibling())
        child->setFlags(set, clear);
}

// Needs a parent, and a parent matrix made of rotation and translation without scale, as that is
// what the orthonormal inverse assumes.
Mat4 CompositeObjectBase::parentInverse()
{
    Mat4 inverse;
    inverse.setInverseOrthonormal(m_parent->getAbsoluteMatrix());
    return inverse;
}

// Asking the parent for its absolute matrix refreshes stale ancestors first. Without rotation, a
// child at x = 2 below a parent at x = 10 ends up at x = 12.
const Mat4& CompositeObjectBase::getAbsoluteMatrix()
{
    if ((mFlags & OFMatrixStale) != 0 && (mFlags & OFWorldMatrixMaster) == 0) {
        if (m_parent != nullptr)
            m_absoluteMatrix.setProduct(*mRelativeMatrix, m_parent->getAbsoluteMatrix());
        mFlags &= ~OFMatrixStale;
    }
    return m_absoluteMatrix;
}

// The counterpart of getAbsoluteMatrix for an object whose absolute matrix is master: multiplying
// by the parent's inverse takes it back into the parent's space.
const Mat4& CompositeObjectBase::getMatrix()
{
    if (m_parent != nullptr && (mFlags & OFMatrixStale) != 0 && (mFlags & OFWorldMatrixMaster) != 0) {
        if (Mat4* relative = writableRelativeMatrix())
            relative->setProduct(m_absoluteMatrix, parentInverse());
        mFlags &= ~OFMatrixStale;
    }
    return *mRelativeMatrix;
}

// The reference is to a member that the next call overwrites.
const Vec3& CompositeObjectBase::getPosition()
{
    m_position = getMatrix().getTranslation();
    return m_position;
}

// With a parent the matrix is converted and kept as the relative one; without one it is stored
// directly. Only a root reports its position to the culler here.
void CompositeObjectBase::setAbsoluteMatrix(const Mat4& matrix)
{
    if (m_parent != nullptr) {
        if (Mat4* relative = writableRelativeMatrix())
            relative->setProduct(matrix, parentInverse());
    } else {
        m_absoluteMatrix = matrix;
    }
    setFlags(c_transformChangedFlags, 0);
    if (m_parent != nullptr)
        onRelativeTransformChanged();
    else
        tellCullerOfPosition(manager(), this, m_absoluteMatrix.getTranslation());
}

void CompositeObjectBase::setAbsolutePosition(const Vec3& position)
{
    if (m_parent != nullptr) {
        // A copy, because the wanted position is put into it before it is converted.
        Mat4 absolute = getAbsoluteMatrix();
        absolute.setRow(3, position);
        Mat4 relative;
        relative.setProduct(absolute, parentInverse());
        // Only the translation is copied back, so repeated moves add no rounding error to the
        // rotation.
        if (Mat4* stored = writableRelativeMatrix())
            stored->setRow(3, relative.getTranslation());
    } else {
        m_absoluteMatrix.setRow(3, position);
    }
    setFlags(c_transformChangedFlags, 0);
    if (m_parent != nullptr)
        onRelativeTransformChanged();
    else
        tellCullerOfPosition(manager(), this, m_absoluteMatrix.getTranslation());
}

void CompositeObjectBase::setPosition(const Vec3& position)
{
    // Without a parent the relative matrix is the shared identity, so the call has no effect.
    if (m_parent == nullptr)
        return;
    if (Mat4* relative = writableRelativeMatrix())
        relative->setRow(3, position);
    setFlags(c_transformChangedFlags, 0);
    onRelativeTransformChanged();
}

void CompositeObjectBase::setMatrix(const Mat4& matrix)
{
    if (m_parent == nullptr)
        return;
    if (Mat4* relative = writableRelativeMatrix())
        *relative = matrix;
    setFlags(c_transformChangedFlags, 0);
    onRelativeTransformChanged();
}

// Computed on demand from the geometry and the children. An own radius of 3 and a child of radius
// 2 at distance 4 give max(3, 4 + 2) = 6. A removed object answers 0.
float CompositeObjectBase::getBoundingRadius()
{
    if ((mFlags & OFRemoved) != 0)
        return 0.0f;
    if ((mFlags & OFRadiusDirty) != 0) {
        float radius = geometry() != nullptr ? geometry()->getRadius() : 0.0f;
        for (IObject* child = m_firstChild; child != nullptr; child = child->getNextSibling()) {
            float reach = child->getPosition().length();
            radius = std::max(radius, reach + child->getBoundingRadius());
        }
        if (radius != m_boundingRadius) {
            m_boundingRadius = radius;
            setFlags(c_boundsChangedFlags, 0);
        }
        // Cleared after setFlags, so the flag is down on return whatever that call has raised.
        mFlags &= ~OFRadiusDirty;
    }
    return m_boundingRadius;
}

// A missing physics node is reported but does not stop the link; false means that there was no
// child.
bool CompositeObjectBase::hookChild(IObject* child, void (*reportMissing)())
{
    if (child == nullptr)
        return false;
    if (m_physicsNode == nullptr)
        reportMissing();
    if (IPhysicsNode* node = physicsNodeOf(child))
        node->attachHook(physicsNodeOf(this));
    else
        reportMissing();
    return true;
}

// Expects the child to have this object as its parent already, since clearing the master flag is
// refused without one.
void CompositeObjectBase::adoptChild(IObject* child)
{
    if ((mFlags & OFDynamic) != 0)
        child->setFlags(OFParentDynamic, 0);
    // The child leaves the grid but keeps its OFInGrid flag, by which releaseChild knows to put it
    // back.
    if ((child->getFlags() & OFInGrid) != 0 && manager() != nullptr)
        manager()->removeFromGrid(child);
    child->setFlags(0, OFWorldMatrixMaster);
    // This replaces the relative matrix just derived from the child's world position, so a new
    // child starts at its parent's origin.
    child->setMatrix(identyTrans);
    setFlags(c_boundsChangedFlags, 0);
}

void CompositeObjectBase::releaseChild(IObject* child)
{
    // Has to come before the parent link is cut: the absolute matrix is computed through the
    // parent, and the child then stays where it was in the world.
    child->setFlags(OFWorldMatrixMaster, OFParentDynamic);
    child->setParent(nullptr);
    if ((child->getFlags() & OFInGrid) != 0 && manager() != nullptr)
        manager()->addToGrid(child);
    setFlags(c_boundsChangedFlags, 0);
}

// The order matters: setParent first takes the child from its former parent and clears its sibling
// link, then the child joins the end of the chain, and adoptChild works on the finished link.
void CompositeObjectBase::addChild(IObject* child)
{
    if (!hookChild(child, &reportMissingPhysicsNode))
        return;
    tellHierarchyChanged(getRootParent(this), child);
    child->setParent(this);
    // A childless object cannot take a parent (it reported why); linked
    // anyway it would be destroyed with this object and again on its own.
    if (child->getParent() != this)
        return;
    // Only root objects are listed for the collision pass.
    if (responsePhysicsManager != nullptr)
        responsePhysicsManager->removeObject(child);
    if (m_firstChild == nullptr) {
        m_firstChild = child;
        mFlags |= OFHasChildren;
    } else {
        m_firstChild->addSibling(child);
    }
    adoptChild(child);
}

// The caller must have taken the child out of the chain already, because releasing it clears its
// sibling link. This may run on a sibling instead of the parent, which has the same root.
void CompositeObjectBase::detachFromChain(IObject* child)
{
    releaseChild(child);
    if (IPhysicsNode* node = physicsNodeOf(child))
        node->attachHook(nullptr);
    tellHierarchyChanged(getRootParent(this), child);
    // The child is a root again, so it returns to the list for the collision pass.
    if (responsePhysicsManager != nullptr)
        responsePhysicsManager->addObject(child);
}

void CompositeObjectBase::removeChild(IObject* child)
{
    // A child of another parent is passed on to that parent and removed there, but the error is
    // reported all the same.
    if (child == nullptr || child->getParent() != this) {
        if (child != nullptr && child->getParent() != nullptr)
            child->getParent()->removeChild(child);
        DebugMessage(DTError, c_compositeObjectSource, __LINE__) << "tried to break a non child->parent relation";
        return;
    }
    if (!hasPhysicsNode(child))
        reportMissingPhysicsNode();
    if (child == m_firstChild) {
        // The next sibling is read first, since detachFromChain clears the child's link.
        m_firstChild = child->getNextSibling();
        detachFromChain(child);
        if (m_firstChild == nullptr)
            mFlags &= ~OFHasChildren;
    } else if (m_firstChild != nullptr) {
        m_firstChild->removeSibling(child);
    }
}

// Passes the new sibling along to the end of the chain, so children keep the order in which they
// were added.
void CompositeObjectBase::addSibling(IObject* sibling)
{
    if (m_nextSibling != nullptr)
        m_nextSibling->addSibling(sibling);
    else
        m_nextSibling = sibling;
}

// Each object looks only at its direct successor and hands the search on; the error is logged when
// the chain ends without a match.
void CompositeObjectBase::removeSibling(IObject* sibling)
{
    if (sibling != nullptr && sibling == m_nextSibling) {
        m_nextSibling = sibling->getNextSibling();
        detachFromChain(sibling);
    } else if (m_nextSibling != nullptr) {
        m_nextSibling->removeSibling(sibling);
    } else {
        DebugMessage(DTError, c_compositeObjectSource, __LINE__)
            << "RemoveChild/Sibling: The child or sibling can not be find:"
            << (sibling != nullptr ? templateNameOf(sibling) : std::string());
    }
}

// Also switches the root flag and the relative matrix, which an object takes from the pool when it
// gains a parent and gives back when it loses it.
void CompositeObjectBase::setParent(IObject* parent)
{
    if (parent == m_parent)
        return;
    // This calls back into setParent with null, so the old link and its matrix are gone before the
    // new parent is stored.
    if (m_parent != nullptr && parent != nullptr)
        m_parent->removeChild(this);
    m_nextSibling = nullptr;
    m_parent = parent;
    if (parent != nullptr) {
        if (mRelativeMatrix == &identyTrans)
            takeRelativeMatrix();
        mFlags &= ~OFIsRoot;
    } else {
        // The identity is still in place if the pool gave no memory when the parent was set.
        if (mRelativeMatrix == &identyTrans)
            DebugMessage(DTError, c_compositeObjectSource, __LINE__) << "Should not free &identyTrans to mMat4MemoryPool";
        else
            returnRelativeMatrix();
        mFlags |= OFIsRoot;
    }
    clearCachedRoot();
}

// Goes through the following siblings and all their subtrees, but does not descend below an object
// without a cached root. setParent has cleared the sibling link before its call, so there it stays
// within this object's own subtree.
void CompositeObjectBase::clearCachedRoot()
{
    if (m_nextSibling != nullptr)
        m_nextSibling->clearCachedRoot();
    if (m_cachedRoot != nullptr) {
        m_cachedRoot = nullptr;
        if (m_firstChild != nullptr)
            m_firstChild->clearCachedRoot();
    }
}

void CompositeObjectBase::takeRelativeMatrix()
{
    void* memory = nullptr;
    if (mMat4MemoryPool != nullptr)
        memory = mMat4MemoryPool->alloc(sizeof(Mat4));
    if (memory == nullptr) {
        // Without the pool the child keeps the shared identity and ignores relative moves.
        DebugMessage(DTError, c_compositeObjectSource, __LINE__) << "mem err";
        return;
    }
    mRelativeMatrix = static_cast<Mat4*>(memory);
    // Pool memory arrives without a constructor call, so the matrix needs its values here.
    mRelativeMatrix->setIdentity();
}

void CompositeObjectBase::returnRelativeMatrix()
{
    Mat4* matrix = mRelativeMatrix;
    // The pointer goes back to the shared identity before the memory is freed, so it does not
    // refer to a returned matrix. Callers must check that a pooled matrix is held.
    mRelativeMatrix = &identyTrans;
    if (mMat4MemoryPool != nullptr)
        mMat4MemoryPool->free(matrix);
}

} // namespace tovi::kov2::world
