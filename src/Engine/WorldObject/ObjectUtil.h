/*
 * Small functions on world objects that the rest of the program calls.
 * Unless said otherwise they accept any engine object and answer null or
 * do nothing for what is no world object. The hierarchy operations that need
 * nothing but IObject are in Engine/World/ObjectHierarchy.h.
 */
#pragma once

#include <cstdint>
#include <string>

#include "Engine/World/IGeometryInstance.h"
#include "Engine/World/IObject.h"
#include "Engine/World/ObjectHierarchy.h"

namespace tovi::kov2::world {

// The name of the object's template, empty without one.
const std::string& templateNameOf(const IObject* object);
// The object's IObject, null for null or a non-object.
IObject* asObject(IBase* p);
// The first object up the parent links (p included) that answers the
// player control object interface, as that interface.
IBase* findPlayerControlObject(IBase* p);
// The root of the object's hierarchy, cached per object.
IObject* getRootParent(IObject* object);
// The root of an object's hierarchy, or p itself when it is no object.
IBase* getRootObject(IBase* p);
// The nearest armor component up the parent links.
IBase* findArmor(IBase* p);
// The object's geometry; a holder given receives the object. Objects of
// level-of-detail owners get no geometry of a child until those exist.
geom::IGeometryInstance* findObjectGeometry(IObject* object, IObject** holder = nullptr);
// The geometry asked for its collision levels (interface 0xD0867DFB), found as findObjectGeometry finds it.
IBase* findGeometryInstance(IObject* object, IObject** holder = nullptr);
// The first object below (not removed) whose template is of classId; the
// search does not enter, nor pass, an object of stopClassId.
IObject* findChildByTemplateType(IObject* object, uint32_t classId, uint32_t stopClassId);

} // namespace tovi::kov2::world
