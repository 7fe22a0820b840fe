// The object-tree walks on a player's soldier or vehicle together with
// everything attached to it, shared by the server's world tick and the
// client's prediction.
#include "Engine/World/IPhysicsNode.h"
#include "Engine/World/IPlayerControlObject.h"
#include "Engine/World/IResponsePhysics.h"
#include "Engine/World/Networkable.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/World/WorldManagers.h"
#include "TWMultiPlayer/WorldTick.h"

namespace tovi::tw {

using namespace kov2;
using world::IObject;

namespace {

// A soldier or a vehicle: walks that are not told to take everything stop there.
bool isSeparateRoot(IObject* object)
{
    const uint32_t templateClass = world::templateClassOf(object);
    return templateClass == world::c_templateClassPlayerControlObject || templateClass == world::c_templateClassSoldier;
}

bool isPlayerControlObject(IObject* object)
{
    return object->queryInterface(world::c_iidPlayerControlObject) != nullptr;
}

// A root or a player control object: the objects that leave the walks.
bool isSeparableObject(IObject* object)
{
    return object != nullptr && (object->getParent() == nullptr || isPlayerControlObject(object));
}

// Children of the update walks: never a skipped one, and no separate root unless all.
template <class Visit>
void forUpdateChildren(IObject* object, bool all, Visit visit)
{
    for (IObject* child = object->getFirstChild(); child != nullptr; child = child->getNextSibling())
        if ((child->getFlags() & world::OFRemoved) == 0 && (all || !isSeparateRoot(child)))
            visit(child);
}

// Children of the mode and reset walks: without all, no player control object.
template <class Visit>
void forModeChildren(IObject* object, bool all, Visit visit)
{
    for (IObject* child = object->getFirstChild(); child != nullptr; child = child->getNextSibling())
        if (all || !isPlayerControlObject(child))
            visit(child);
}

IObject* seatedSoldier(IObject* vehicle)
{
    if (!world::hasTemplateClass(vehicle, world::c_templateClassPlayerControlObject))
        return nullptr;
    auto* control = static_cast<world::IPlayerControlObject*>(vehicle->queryInterface(world::c_iidPlayerControlObject));
    IObject* soldier = control != nullptr ? control->getSoldier() : nullptr;
    return world::hasTemplateClass(soldier, world::c_templateClassSoldier) ? soldier : nullptr;
}

} // namespace

void handleUpdateTree(IObject* object, uint32_t updateFlags, float dt, bool all)
{
    if (object == nullptr)
        return;
    if ((object->getFlags() & world::OFInUpdateList) != 0)
        object->updateInGroup(dt, updateFlags);
    if (IObject* soldier = seatedSoldier(object))
        soldier->updateInGroup(dt, updateFlags);
    forUpdateChildren(object, all, [&](IObject* child) { handleUpdateTree(child, updateFlags, dt, all); });
}

void physicsTree(IObject* object, float dt, bool all)
{
    world::IPhysicsNode* node = object != nullptr ? world::physicsNodeOf(object) : nullptr;
    if (node == nullptr)
        return;
    forUpdateChildren(object, all, [&](IObject* child) { physicsTree(child, dt, all); });
    if (world::physicsNodeManager != nullptr)
        world::physicsNodeManager->update(dt, nullptr, node);
}

void collisionTree(IObject* object, float dt, bool all)
{
    if (object == nullptr)
        return;
    if ((object->getFlags() & world::OFCollidable) != 0 && world::responseOf(object) != nullptr &&
        world::responsePhysicsManager != nullptr)
        world::responsePhysicsManager->update(dt, object);
    forUpdateChildren(object, all, [&](IObject* child) { collisionTree(child, dt, all); });
}

// The player's tick steps the node of a tree in mode 10 itself: the physics
// node manager's walk and its collision pass leave it alone.
void setObjectTreeMode(IObject* object, bool all)
{
    if (object == nullptr)
        return;
    if (world::IPhysicsNode* node = world::physicsNodeOf(object))
        node->setDisabled(true);
    object->setUpdateGroup(c_playerTreeMode);
    forModeChildren(object, all, [&](IObject* child) { setObjectTreeMode(child, all); });
}

void clearObjectTreeMode(IObject* object, bool all)
{
    if (object == nullptr)
        return;
    if (world::IPhysicsNode* node = world::physicsNodeOf(object))
        node->setDisabled(false);
    object->setUpdateGroup(0);
    forModeChildren(object, all, [&](IObject* child) { clearObjectTreeMode(child, all); });
}

void resetObjectTreePhysics(IObject* object, bool all)
{
    if (object == nullptr)
        return;
    if (world::IPhysicsNode* node = world::physicsNodeOf(object))
        node->resetMotion();
    if (world::IResponsePhysics* response = world::responseOf(object))
        response->resetContacts();
    forModeChildren(object, all, [&](IObject* child) { resetObjectTreePhysics(child, all); });
}

void clearObjectTreeMarker(IObject* object, bool all)
{
    if (object == nullptr)
        return;
    if (world::Networkable* networkable = world::networkableOf(object))
        networkable->setKeepLocalValues(false);
    forModeChildren(object, all, [&](IObject* child) { clearObjectTreeMarker(child, all); });
}

bool isObjectTreeModeSet(IObject* object) { return object != nullptr && object->getUpdateGroup() == c_playerTreeMode; }

void markSeparateObject(IObject* object)
{
    if (isSeparableObject(object))
        object->setFlags(world::OFRemoved, 0);
}

void unmarkSeparateObject(IObject* object)
{
    if (isSeparableObject(object))
        object->setFlags(0, world::OFRemoved);
}

} // namespace tovi::tw
