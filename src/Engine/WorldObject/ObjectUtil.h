/*
 * Small functions on world objects that the rest of the program calls.
 * Unless said otherwise they accept any engine object and answer null or
 * do nothing for what is no world object. The hierarchy operations that need
 * nothing but IObject are in Engine/World/ObjectHierarchy.h.
 */
#pragma once

#include <cstdint>
#include <string>

#include "Engine/GeomCollision/IVectorCollider.h"
#include "Engine/World/IGeometryInstance.h"
#include "Engine/World/IObject.h"
#include <list>

#include "Engine/World/ObjectHierarchy.h"

namespace tovi::kov2::world {

// The name of the object's template, empty without one.
const std::string& templateNameOf(const IObject* object);
// The object's IObject, null for null or a non-object.
IObject* asObject(IBase* p);
// The first object up the parent links (p included) that answers the
// player control object interface, as that interface.
IBase* findPlayerControlObject(IBase* p);
// The template made active, then an initialised, saveable object of it at
// the position, rotated by yaw, pitch and roll in degrees; null when the
// template makes none.
IObject* createObjectAt(IObjectTemplate* objectTemplate, const Vec3& position, const Vec3& rotation);
// Appends count new objects of the template, each initialised; stops at
// the first the template does not make.
void createInitialisedObjects(IObjectTemplate* objectTemplate, int32_t count, std::list<IObject*>& out);
// The root of the object's hierarchy, cached per object.
IObject* getRootParent(IObject* object);
// The root of an object's hierarchy, or p itself when it is no object.
IBase* getRootObject(IBase* p);
// The nearest armor component up the parent links.
IBase* findArmor(IBase* p);
// Gives the object the named geometry. No geometry manager exists yet to
// make it: the request is reported and the object keeps what it has.
void setObjectGeometry(IObject* object, const std::string& name);
// The first object below (not removed) whose template is of classId; the
// search does not enter, nor pass, an object of stopClassId.
IObject* findChildByTemplateType(IObject* object, uint32_t classId, uint32_t stopClassId);
// Gives the object a new geometry of the named geometry template; false
// when there is no template manager, no such template or no geometry.
bool object_setGeometry(IObject* object, const std::string& name);
// The object's geometry; without one, the geometry of the full-detail level
// when the object's first child is a level-of-detail holder. holder, when
// given, receives the object only when its own geometry is returned.
geom::IGeometryInstance* findObjectGeometry(IObject* object, IObject** holder = nullptr);
// The first level-of-detail holder below the object whose selector is a
// switch (DistCompareLodSelector), depth first, not entering a player control
// object: the vehicle part whose level follows the occupancy. Null when none.
IObject* findSwitchedLod(IObject* object);
// The portal mesh (IPortalManager.h) of that geometry, or null.
IBase* findPortalMesh(IObject* object);
// The same for the geometry's collision levels of detail.
geom::ICollisionLods* findGeometryInstance(IObject* object, IObject** holder = nullptr);
// Hands the light intensity to the geometry of the object and of everything
// below it (objects without geometry are passed over, not their children);
// a time of -1 sets it at once.
void setLightIntensityRecursive(IObject* object, float intensity, float time = -1.0f);

} // namespace tovi::kov2::world
