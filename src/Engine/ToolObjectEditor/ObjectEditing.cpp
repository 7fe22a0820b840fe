/*
 * Copies an object from a template into another object's place and hands deletions to the object
 * template administration, with a lookup of the geometry's scale interface that the copy uses on
 * both objects.
 */
#include "Engine/ToolObjectEditor/ObjectEditing.h"

#include "Engine/ToolObject/ObjectTemplateAdm.h"
#include "Engine/World/IGeometryInstance.h"
#include "Engine/World/IObject.h"

namespace tovi::kov2 {

geom::IScalable* geometryScaleOf(world::IObject* object)
{
    return static_cast<geom::IScalable*>(object->getComponent(world::c_iidGeometry, geom::IScalable::c_iid));
}

world::IObject* placeCopy(world::IObjectTemplate* objectTemplate, world::IObject* source)
{
    world::IObject* made = objectTemplate != nullptr ? objectTemplate->createObject() : nullptr;
    if (made == nullptr)
        return nullptr;
    geom::IScalable* from = geometryScaleOf(source);
    geom::IScalable* to = geometryScaleOf(made);
    if (from != nullptr && to != nullptr)
        to->setScale(from->getScale());
    // Scale, matrix and flag are all set before init(), so the object already stands in its final
    // place when it is initialised into the world.
    made->setAbsoluteMatrix(source->getAbsoluteMatrix());
    made->setFlags(world::OFSaveable, 0);
    made->init();
    return made;
}

// The administration's delete also keeps the manager's camera and clears
// the object from what the other editor holds.
void removeEditedObject(world::IObject* object) { objectTemplateAdm().deleteObject(object); }

} // namespace tovi::kov2
