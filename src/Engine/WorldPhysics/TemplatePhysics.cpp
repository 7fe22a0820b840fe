/*
 * Builds physics nodes and collision responses by kind, fills in their settings and enters them
 * with the two managers. The factory keeps no state of its own: memory comes from the pools and
 * the lists belong to the managers. Templates hold nodes as plain IBase pointers, which are cast
 * back here without a check, so the node methods must be given only what createPhysicsNode
 * returned.
 */
#include "Engine/WorldPhysics/TemplatePhysics.h"

#include "Engine/World/WorldManagers.h"
#include "Engine/WorldPhysics/PhysicsNode.h"
#include "Engine/WorldPhysics/PointPhysicsNode.h"
#include "Engine/WorldPhysics/PointResponse.h"
#include "Engine/WorldPhysics/ResponsePhysics.h"
#include "Engine/WorldPhysics/StaticPhysicsNode.h"
#include "Engine/WorldPhysics/StaticResponse.h"

namespace tovi::kov2::world {

namespace {

// Templates hold the node as the IBase of its one interface chain.
IPhysicsNode* asNode(IBase* node) { return static_cast<IPhysicsNode*>(node); }

IPhysicsNode* newNode(PhysicsNodeKind kind)
{
    switch (kind) {
    case PNKStatic: return new StaticPhysicsNode();
    case PNKPoint: return new PointPhysicsNode();
    case PNKRigid: return new PhysicsNode();
    }
    // A kind outside the three cases gives null. So does a static node whose pool has no memory,
    // because a noexcept operator new that returns null skips the constructor.
    return nullptr;
}

IResponsePhysics* newResponse(ResponseKind kind)
{
    switch (kind) {
    case RKStatic: return new StaticResponse();
    case RKPoint: return new PointResponse();
    case RKRigid: return new ResponsePhysics();
    }
    return nullptr;
}

class TemplatePhysics final : public ITemplatePhysics {
public:
    IBase* createPhysicsNode(PhysicsNodeKind kind, IObject* owner) override
    {
        IPhysicsNode* node = newNode(kind);
        if (node != nullptr)
            node->setObject(owner);
        return node;
    }

    void setBody(IBase* component, PhysicsNodeKind kind, const PhysicsBodySettings& body) override
    {
        // The component is used at once, so a null result of createPhysicsNode must not be passed
        // on to here.
        IPhysicsNode* node = asNode(component);
        node->setDrag(body.drag);
        node->setDragOffset(body.dragOffset);
        node->setMass(body.mass);
        // Only the rigid kind is given the template's centre of mass; a point node keeps the
        // offset it was built with.
        if (kind == PNKRigid)
            node->setCenterOfMassOffset(body.centerOfMassOffset);
        node->setInertiaModifier(body.inertiaModifier);
    }

    void addNode(IBase* node) override
    {
        if (physicsNodeManager != nullptr)
            physicsNodeManager->addNode(asNode(node));
    }

    void removeNode(IBase* node) override
    {
        // Objects may take their nodes off after the manager is gone; there is no list left to
        // leave then.
        if (physicsNodeManager != nullptr)
            physicsNodeManager->removeNode(asNode(node));
    }

    IBase* createResponse(ResponseKind kind, IObject* owner, uint8_t grip, uint32_t collisionGroups) override
    {
        IResponsePhysics* response = newResponse(kind);
        if (response == nullptr)
            return nullptr;
        response->setObject(owner);
        response->setGrip(grip);
        // A new response is in no group: adding the mask sets it.
        response->addToCollisionGroup(collisionGroups);
        return response;
    }

    void addResponseObject(IObject* object) override
    {
        if (responsePhysicsManager != nullptr)
            responsePhysicsManager->addObject(object);
    }

    void removeResponseObject(IObject* object) override
    {
        if (responsePhysicsManager != nullptr)
            responsePhysicsManager->removeObject(object);
    }
};

} // namespace

ITemplatePhysics& templatePhysics()
{
    // Built on the first call and kept until the program ends, so the reference handed out stays
    // valid after module shutdown.
    static TemplatePhysics physics;
    return physics;
}

} // namespace tovi::kov2::world
