/*
 * Decals: small flat marks stuck to a world object and drawn in its frame,
 * gone ten seconds after they were placed. One decal manager (made by the
 * render set-up) owns every decal set; a set is an object component (50500)
 * holding up to 128 decals of its owner. Objects whose template has a decal
 * emitter get a set at construction; what hits them adds decals to it:
 *
 *     IDecalSet* set = queryInterfaceAs<IDecalSet>(object->getComponent(c_iidDecalEmitter, c_iidDecalEmitter));
 *     if (set != nullptr)
 *         set->addDecal(pointInObjectFrame, normalInObjectFrame, tag);
 *     decalManager->draw();                     // once a frame, after the opaque meshes
 *
 * Marks on the ground, which is no object, go to the manager's world set.
 */
#pragma once

#include <cstdint>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/IBase.h"
#include "Engine/Math/Vector.h"

namespace tovi::kov2::world {

class IObject;

class IDecalSet : public IBase {
public:
    static constexpr uint32_t c_iid = c_iidDecalEmitter;

    // Adds a decal at position with the normal (both in the owner's frame);
    // the normal's length sets the decal's size. A full set overwrites its
    // first decal.
    virtual void addDecal(const Vec3& position, const Vec3& normal, int32_t tag) = 0;
    virtual void setOwner(IObject* owner) = 0;
    // The owner looked up now: null once it is gone.
    virtual IObject* getOwner() = 0;

protected:
    ~IDecalSet() = default;
};

class IDecalManager : public IBase {
public:
    static constexpr uint32_t c_iid = c_iidDecalManager;

    // A new set bound to this manager; the manager keeps the only reference.
    virtual IDecalSet* createDecalSet() = 0;
    // The set of decals placed in world space (on the ground).
    virtual IDecalSet* getWorldDecalSet() = 0;
    // Draws every live decal and drops those older than ten seconds.
    virtual void draw() = 0;

protected:
    ~IDecalManager() = default;
};

// The current decal manager (the last one made), or null.
extern IDecalManager* decalManager;

} // namespace tovi::kov2::world
