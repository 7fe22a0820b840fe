/*
 * Runs an assembled object as one unit: construction has the template attach the children, and
 * later team changes and events are passed down the child chain. When a destroyed event arrives, a
 * part that is marked for it and still has a parent is detached and thrown away from the root it
 * belonged to.
 */
#include "Engine/WorldObjTemplBase/Bundle.h"

#include "Engine/Core/DebugMessage.h"
#include "Engine/World/IArmor.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/WorldObject/ObjectUtil.h"

namespace tovi::kov2::world {

namespace {

const char* const c_bundleSource = "Engine\\WorldObjTemplBase\\Bundle";

constexpr int32_t c_destroyedEvent = 21;
// Speed of a part flung off its vehicle.
constexpr float c_flingSpeed = 10.0f;

} // namespace

// The children are created inside this constructor, before the constructor body of any class
// derived from Bundle has run.
Bundle::Bundle(BundleTemplate* objectTemplate) : SimpleObject(objectTemplate)
{
    objectTemplate->addBundleChildren(this);
}

void Bundle::setTeam(uint8_t team)
{
    SimpleObject::setTeam(team);
    // Children added by other code than the template keep their team.
    int32_t entries = bundleTemplate()->getTemplateCount();
    // The byte holds the entry index that addBundleChildren stored: with three entries, children
    // marked 0 to 2 take the new team and one marked 3 does not.
    for (IObject* child = getFirstChild(); child != nullptr; child = child->getNextSibling())
        if (child->getPlayerByteA() < entries)
            child->setTeam(team);
}

void Bundle::handleEvent(int32_t type, const void* data)
{
    // A child flung off by the event leaves the chain: its sibling is taken first.
    for (IObject* child = getFirstChild(); child != nullptr;) {
        IObject* next = child->getNextSibling();
        child->handleEvent(type, data);
        child = next;
    }
    // The parent test also guards flingOff, which uses m_parent unchecked.
    if (type == c_destroyedEvent && bundleTemplate()->m_explodePartAtDestroy && m_parent != nullptr) {
        auto* armor = static_cast<IArmor*>(findArmor(static_cast<IObject*>(this)));
        if (armor != nullptr && armor->isDestroyed())
            flingOff();
    }
    SimpleObject::handleEvent(type, data);
}

void Bundle::flingOff()
{
    // Must be read before removeChild, since afterwards the parent chain no longer leads to the
    // vehicle.
    IObject* root = getRootParent(this);
    setFlags(OFInUpdateList, 0);
    m_parent->removeChild(this);
    float radius = root->getBoundingRadius();
    // Raising the part's position by two root radii makes the throw mostly upward. With radius 5
    // and a part offset of (3, 0, 0), the sum is (3, 10, 0), which gives a velocity of about (2.9,
    // 9.6, 0).
    Vec3 direction = getAbsolutePosition() + Vec3(0.0f, 2.0f * radius, 0.0f) - root->getAbsolutePosition();
    direction.normalize();
    IPhysicsNode* node = physicsNodeOf(this);
    // The part is already detached here, so without a physics node it stays a separate object and
    // just gets no push.
    if (node == nullptr) {
        DebugMessage(DTError, c_bundleSource, __LINE__) << "No physicsNodeComp!";
        return;
    }
    node->setVelocity(direction * c_flingSpeed);
    node->setRotationalVelocity(Vec3());
}

} // namespace tovi::kov2::world
