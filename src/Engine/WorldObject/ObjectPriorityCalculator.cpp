/*
 * Asks the object manager for the objects in a sphere around the camera and sets a priority,
 * derived from distance, on the geometries that take one.
 */
#include "Engine/WorldObject/ObjectPriorityCalculator.h"

#include "Engine/Rend/IRenderView.h"
#include "Engine/World/IGeometryInstance.h"
#include "Engine/World/WorldManagers.h"

namespace tovi::kov2::world {

void ObjectPriorityCalculator::handOutPriorities(const Vec3& camera, float farDistance)
{
    if (objectManager == nullptr)
        return;
    float range = 2.0f * farDistance;
    ObjectList objects;
    objectManager->getObjectsInSphere(camera, range, objects, nullptr);
    for (IObject* object : objects) {
        auto* priority =
            static_cast<geom::IGeometryPriority*>(object->getComponent(c_iidGeometry, geom::IGeometryPriority::c_iid));
        if (priority == nullptr)
            continue;
        // With a far distance of 500 the range is 1000: an object 250 away gets 4, one 800 away
        // 1.25. A position at or beyond the range is skipped, so no priority set here falls below
        // 1.
        float distance = camera.distance(object->getAbsolutePosition());
        // At the camera itself the ratio has no value.
        if (distance > 0.0f && distance < range)
            priority->setPriority(range / distance);
    }
}

void ObjectPriorityCalculator::calculatePriorities()
{
    if (rend::renderView != nullptr)
        handOutPriorities(rend::renderView->getCameraMatrix()->getTranslation(), rend::renderView->getFar());
}

} // namespace tovi::kov2::world
