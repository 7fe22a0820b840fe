/*
 * Cullers: spatial indexes of world objects by bounding sphere. The object
 * manager keeps four (a sphere tree and a quad tree for collidable objects,
 * another pair for the rest) and is their only user: it enters objects with
 * addObject, keeps the culler id in the object, refreshes or removes the
 * entry by that id and runs the queries. Queries only append to the lists
 * they are given.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Core/IBase.h"
#include "Engine/Math/Frustum.h"
#include "Engine/Math/Vector.h"
#include "Engine/World/IObjectManager.h"

namespace tovi::kov2::world {

constexpr uint32_t c_classIdQuadTreeCuller = 50006;
constexpr uint32_t c_classIdBinTreeCuller = 50007;
// What updateObject answers when the entry stays as it is.
constexpr CullerId c_cullerIdUnchanged = ~CullerId(0);

class ICuller : public IBase {
public:
    static constexpr uint32_t c_iid = 50005;

    virtual uint32_t getClassId() = 0;
    // The new entry's id, 0 when the object was not entered.
    virtual CullerId addObject(const Vec3& position, float radius, IObject* object) = 0;
    virtual void init(const Vec3& center, float hint, float minNodeRadius, float radius) = 0;
    virtual void removeObject(CullerId id) = 0;
    // A new id, or c_cullerIdUnchanged.
    virtual CullerId updateObject(CullerId id, const Vec3& position, float radius) = 0;
    virtual void balanceTree() = 0;
    virtual void clear() = 0;
    virtual void getAllObjects(ObjectList& objects) = 0;
    virtual void getObjectsInFrustum(const Frustum& frustum, ObjectList& inside, ObjectList& partlyInside,
                                     ObjectFlagFilter* filter) = 0;
    virtual void getObjectsInSphere(const Vec3& center, float radius, ObjectList& objects,
                                    ObjectFlagFilter* filter) = 0;
    virtual void getObjectsAlongSegment(const Vec3& start, const Vec3& delta, std::vector<ObjectDistance>& objects) = 0;
    // Starts a query whose objects the KeepStamp query reports once.
    virtual void beginQuery() = 0;
    virtual void getObjectsInSphereKeepStamp(const Vec3& center, float radius, ObjectList& objects,
                                             ObjectFlagFilter* filter) = 0;
    virtual ~ICuller() = default;
};

} // namespace tovi::kov2::world
