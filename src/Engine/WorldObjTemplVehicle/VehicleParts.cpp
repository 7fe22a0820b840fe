#include "Engine/WorldObjTemplVehicle/VehicleParts.h"

#include "Engine/World/WorldManagers.h"

namespace tovi::kov2::world {

void attachPartNode(IObject* object, IPhysicsNode* node)
{
    if (object == nullptr || node == nullptr)
        return;
    node->setObject(object);
    object->setComponent(c_iidPhysicsNode, node);
    if (physicsNodeManager != nullptr)
        physicsNodeManager->addNode(node);
}

void detachPartNode(IObject* object)
{
    IPhysicsNode* node = physicsNodeOf(object);
    if (node == nullptr)
        return;
    if (physicsNodeManager != nullptr)
        physicsNodeManager->removeNode(node);
    // The creation reference keeps the node alive while the object lets go of its own.
    object->setComponent(c_iidPhysicsNode, nullptr);
    node->release();
}

} // namespace tovi::kov2::world
