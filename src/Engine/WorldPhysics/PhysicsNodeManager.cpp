/*
 * Keeps mobile nodes in a doubly linked list and steps them. Element and node point at each other:
 * addNode sets both sides, and removeNode uses m_listPosition to unlink without a search, so the
 * two must change together. An update hands the tick time to the physics system first, then steps
 * either the one node it was given or the whole list. The property listing walks the same list and
 * formats a text block for nodes without a parent.
 */
#include "Engine/WorldPhysics/PhysicsNodeManager.h"

#include <cstdio>

#include "Engine/Core/DebugMessage.h"
#include "Engine/World/IObject.h"
#include "Engine/World/IPhysicsSystem.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/ObjectUtil.h"

namespace tovi::kov2::world {

namespace {

const char* const c_physicsNodeManagerSource = "Engine\\WorldPhysics\\PhysicsNodeManager";

// A node without an owner counts as removed too, so update never steps it.
bool ownerRemoved(IPhysicsNode* node)
{
    IObject* owner = node->getObject();
    return owner == nullptr || (owner->getFlags() & OFRemoved) != 0;
}

// One block of the property list; empty for a node without a geometry.
std::string propertiesOf(IPhysicsNode* node)
{
    IObject* owner = node->getObject();
    geom::IGeometryInstance* geometry = findObjectGeometry(owner);
    const BoundingBox* box = geometry != nullptr ? geometry->getBoundingBox() : nullptr;
    if (box == nullptr)
        return std::string();
    Vec3 e = box->getSize();
    // Computed without the mass. A size of 2, 4, 6 gives (16 + 36) / 3 = 17.33 for x, 13.33 for y
    // and 6.67 for z, before the modifier.
    float ix = (e.y * e.y + e.z * e.z) / 3.0f;
    float iy = (e.x * e.x + e.z * e.z) / 3.0f;
    float iz = (e.x * e.x + e.y * e.y) / 3.0f;
    float drag = node->getDrag() * 0.785f;
    const Vec3& inertia = node->getInertiaModifier();
    // snprintf cuts the text at this size instead of overrunning it; the template name is joined
    // on afterwards, so its length does not matter here.
    char text[512];
    std::snprintf(text, sizeof(text),
                  "size:    X:%-5f Y:%-5f Z:%-5f\ndrag:    X:%-5f Y:%-5f Z:%-5f (modifier but not mass included)\n"
                  "inertia: X:%-5f Y:%-5f Z:%-5f (modifier included)\nmass:  %-7f\n",
                  e.x, e.y, e.z, drag * e.y * e.z, drag * e.x * e.z, drag * e.x * e.y, ix * inertia.x,
                  iy * inertia.y, iz * inertia.z, node->getMass());
    return templateNameOf(owner) + "\n" + text;
}

} // namespace

PhysicsNodeManager::~PhysicsNodeManager()
{
    // removeNode also clears each node's m_listPosition, so the nodes must still be alive here,
    // and none is left pointing at a deleted element.
    while (m_first != nullptr)
        removeNode(m_first->node);
}

void PhysicsNodeManager::addNode(IPhysicsNode* node)
{
    // A set m_listPosition means the node is already listed; a second element would leave the
    // first one unreachable from its node.
    if (node == nullptr || !node->isMobile() || node->m_listPosition != nullptr)
        return;
    auto* element = new PhysicsNodeListElement{node, nullptr, m_first};
    if (m_first != nullptr)
        m_first->previous = element;
    m_first = element;
    node->m_listPosition = element;
}

void PhysicsNodeManager::removeNode(IPhysicsNode* node)
{
    if (node == nullptr || !node->isMobile() || node->m_listPosition == nullptr)
        return;
    PhysicsNodeListElement* element = node->m_listPosition;
    if (element->previous != nullptr)
        element->previous->next = element->next;
    else
        m_first = element->next;
    if (element->next != nullptr)
        element->next->previous = element->previous;
    node->m_listPosition = nullptr;
    delete element;
}

void PhysicsNodeManager::update(float dt, void*, IPhysicsNode* node)
{
    if (physicsSystem != nullptr)
        physicsSystem->setTickTime(dt);
    // A single node is stepped even when it is disabled; only the walk over the whole list skips
    // disabled nodes.
    if (node != nullptr) {
        if (!ownerRemoved(node))
            node->update(dt);
        return;
    }
    // A node added during the walk goes in at the head, behind the cursor, and waits for the next
    // update. The saved next element must survive the step, so a step must not remove the node
    // that follows its own.
    for (PhysicsNodeListElement* element = m_first; element != nullptr;) {
        // A step may take its own node out of the list.
        PhysicsNodeListElement* next = element->next;
        IPhysicsNode* current = element->node;
        if (!ownerRemoved(current) && !current->isDisabled())
            current->update(dt);
        element = next;
    }
}

std::string& PhysicsNodeManager::listProperties(std::string& out)
{
    out.clear();
    for (PhysicsNodeListElement* element = m_first; element != nullptr; element = element->next) {
        if (element->node->getParentNode() == nullptr)
            out += propertiesOf(element->node);
    }
    DebugMessage(DTDebug, c_physicsNodeManagerSource, __LINE__) << "\nPhysics properties list:";
    DebugMessage(DTDebug, c_physicsNodeManagerSource, __LINE__) << "\n------------------------";
    DebugMessage(DTDebug, c_physicsNodeManagerSource, __LINE__) << "\n" << out;
    return out;
}

} // namespace tovi::kov2::world
