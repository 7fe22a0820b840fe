/*
 * Makes a kit an item that carries other objects as its children. Building a kit flags the
 * children as removed from the world and checks their item indexes. Picking it up hands it to the
 * soldier, and showing it on a server starts a timer whose event destroys the kit if it still has
 * children. The kit also remembers the network ids it obtained for its weapons, so that it can
 * give them back when it leaves the world.
 */
#include "WorldObjTemplTW/Kit.h"

#include "Engine/Core/DebugMessage.h"
#include "Engine/IoNetwork/NetworkManager.h"
#include "Engine/World/IGame.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/Networkable.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplBase/ObjectTemplateUtils.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "WorldObjTemplTW/ItemNetworkable.h"
#include "WorldObjTemplTW/KitPart.h"
#include "WorldObjTemplTW/TWSoldier.h"

namespace tovi::kov2::world {

namespace {

const char* const c_kitSource = "WorldObjTemplTW\\Kit";

// True also for templates derived from the fire arms class, as far as their queryImplementation
// answers its id. The object itself must not be null.
bool isFireArms(IObject* object)
{
    return object->getTemplate() != nullptr && object->getTemplate()->queryImplementation(c_templateClassFireArms);
}

} // namespace

// ---- the template ----

KitTemplate::KitTemplate() { m_yawSpeed = 0.0f; }

// Ids other than the kit's go to the base, so item commands and queries accept a kit template.
IObjectTemplate* KitTemplate::queryImplementation(uint32_t classId)
{
    if (classId == c_classId)
        return this;
    return ItemTemplate::queryImplementation(classId);
}

IObject* KitTemplate::createObject() { return new Kit(this); }

// Returns a reference, so a missing key needs a string that outlives the call; the static one
// serves. Using find leaves the map unchanged.
const std::string& KitTemplate::lookUp(const std::map<int32_t, std::string>& map, int32_t key)
{
    static const std::string empty;
    auto found = map.find(key);
    return found != map.end() ? found->second : empty;
}

// ---- the object ----

Kit::Kit(KitTemplate* objectTemplate) : Item(objectTemplate) { checkChildren(); }

// Runs from the constructor, so the children must already have been made by the base constructors.
void Kit::checkChildren()
{
    if (getFirstChild() == nullptr)
        DebugMessage(DTError, c_kitSource, __LINE__) << "No objects in Kit!";
    // This list belongs to the template and is shared by its kits: the first kit with item
    // children fills it and later ones leave it alone.
    std::vector<int32_t>& indexes = kitTemplate()->getItemIndexes();
    // Taken before the loop, because the first push_back would make the list non-empty and stop
    // the filling after one child.
    const bool fill = indexes.empty();
    for (IObject* child = getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        // Comes before the item test so that children that are no items are flagged too.
        child->setFlags(OFRemoved, 0);
        IItem* item = asItem(child);
        if (item == nullptr)
            continue;
        int32_t index = item->getItemIndex();
        // Compares against all siblings, so two children with index 3 are reported twice, once
        // from each side.
        for (IObject* other = getFirstChild(); other != nullptr; other = other->getNextSibling()) {
            IItem* otherItem = other != child ? asItem(other) : nullptr;
            if (otherItem == nullptr || otherItem->getItemIndex() != index)
                continue;
            DebugMessage(DTDebug, c_kitSource, __LINE__) << "checkIfPartExists found:" << templateNameOf(other);
            DebugMessage(DTError, c_kitSource, __LINE__)
                << getTemplate()->getName()
                << " Kit error, index conflic. Two or more weapons use the same item index:" << index
                << " checked KitPart:" << templateNameOf(child);
            // One conflict per child is enough.
            break;
        }
        if (fill)
            indexes.push_back(index);
    }
}

// Replaces Item::pickUp without calling it: the kit goes in through addKit, and only a TWSoldier
// can take it.
int32_t Kit::pickUp(IPlayer* player, IObject* soldierObject)
{
    auto* soldier = hasTemplateClass(soldierObject, c_templateClassSoldier) ? dynamic_cast<TWSoldier*>(soldierObject)
                                                                            : nullptr;
    if (soldier == nullptr)
        return 0;
    // The soldier takes the owner from his player.
    (void)player;
    return soldier->addKit(this) ? 1 : 0;
}

int32_t Kit::drop(IPlayer* player, IObject* soldierObject)
{
    auto* soldier = hasTemplateClass(soldierObject, c_templateClassSoldier) ? dynamic_cast<TWSoldier*>(soldierObject)
                                                                            : nullptr;
    // Voices stop before Item::drop takes the kit out of its holder, while the parts can still be
    // reached through the soldier. Any other object goes straight to Item::drop.
    if (soldier != nullptr)
        for (ActiveKitPart* part : soldier->getActiveKitParts())
            part->stopVoice();
    return Item::drop(player, soldierObject);
}

bool Kit::show()
{
    // Only a real change from hidden to shown posts the event, so repeated calls start no further
    // timers.
    if (!Item::show())
        return false;
    if (getGameServer() != nullptr && objectManager != nullptr)
        objectManager->postMessage(this, c_expireEvent, kitTemplate()->m_timeToLiveAftherDeath);
    return true;
}

// The event id and data are ignored, so any event sent to a kit counts as its expiry.
void Kit::handleEvent(int32_t, const void*)
{
    // A kit that still holds its children was dropped and nobody took it.
    auto* removal = queryInterfaceAs<IObjectRemoval>(getCurrentGame());
    if (getGameServer() != nullptr && removal != nullptr && getFirstChild() != nullptr)
        removal->destroyObjects(this);
}

void Kit::removeFromWorld()
{
    // Done before the base removal, while the kit is still in the world.
    releaseWeaponNetworkables();
    Item::removeFromWorld();
}

void Kit::createNetworkable()
{
    if (getTemplate()->getNetworkableInfo().empty())
        return;
    // Item::createNetworkable is not called, so the kit is set up with the kit class id and not
    // the item's.
    if (!world::createNetworkable(this, KitNetworkable::c_classId))
        DebugMessage(DTError, c_kitSource, __LINE__) << "Failed to create KitNetworkable";
}

void Kit::registerWeaponNetworkables()
{
    if (io::networkManager == nullptr)
        return;
    for (IObject* child = getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        // Weapons without a networkable are skipped, as are children that are no fire arms.
        if (!isFireArms(child) || networkableOf(child) == nullptr)
            continue;
        uint16_t id = io::networkManager->addObject(child);
        // An id of 0 counts as none and is not kept, so it is never passed to removeObject.
        if (id != 0)
            m_weaponNetworkIds.push_back(id);
    }
}

void Kit::releaseWeaponNetworkables()
{
    if (io::networkManager != nullptr)
        for (uint16_t id : m_weaponNetworkIds)
            io::networkManager->removeObject(id);
    // Clearing makes a second call do nothing; without a network manager the ids are simply
    // forgotten.
    m_weaponNetworkIds.clear();
}

void setUpNetworkKit(IObject* object)
{
    // Objects that are no kit, and null, are ignored.
    if (auto* kit = dynamic_cast<Kit*>(object))
        kit->registerWeaponNetworkables();
}

std::vector<uint16_t> networkKitWeaponIds(IObject* object)
{
    auto* kit = dynamic_cast<Kit*>(object);
    // Returns a copy, with the ids in the order the weapons were registered; null or another kind
    // of object gives an empty list.
    return kit != nullptr ? kit->getWeaponNetworkIds() : std::vector<uint16_t>();
}

} // namespace tovi::kov2::world
