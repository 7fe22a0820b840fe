/*
 * Moves an item between the world and a soldier's slot. The item copies type and team from its
 * template when built, while slot index, yaw speed and team permission are read from the template
 * at each use. Picking up and dropping go through the soldier's IItemHolder and answer 0 when the
 * soldier has none. Showing and hiding keep m_shown and the OFRemoved flag in step.
 */
#include "WorldObjTemplTW/Item.h"

#include "Engine/Core/DebugMessage.h"
#include "Engine/World/IPlayer.h"
#include "Engine/WorldObjTemplBase/ObjectTemplateUtils.h"
#include "WorldObjTemplTW/TWSoldier.h"

namespace tovi::kov2::world {

namespace {

const char* const c_itemSource = "WorldObjTemplTW\\Item";
// Must equal ItemNetworkable::c_classId, whose header is not included here.
constexpr uint32_t c_itemNetworkableClassId = 39005;

IItemHolder* itemHolderOf(IObject* soldier) { return queryInterfaceAs<IItemHolder>(soldier); }

} // namespace

IItemTemplate* asItemTemplate(IObjectTemplate* objectTemplate)
{
    return objectTemplate != nullptr ? queryInterfaceAs<IItemTemplate>(objectTemplate) : nullptr;
}

// ---- the template ----

ItemTemplate::ItemTemplate() = default;

IBase* ItemTemplate::queryInterface(uint32_t iid)
{
    if (iid == IItemTemplate::c_iid)
        return static_cast<IItemTemplate*>(this);
    return BundleTemplate::queryInterface(iid);
}

// A derived template falls back to this, so a kit template also answers the item class id.
IObjectTemplate* ItemTemplate::queryImplementation(uint32_t classId)
{
    if (classId == c_classId)
        return this;
    return BundleTemplate::queryImplementation(classId);
}

IObject* ItemTemplate::createObject() { return new Item(this); }

// ---- the object ----

Item::Item(ItemTemplate* objectTemplate)
    : Bundle(objectTemplate), m_itemType(objectTemplate->getItemType()), m_team(objectTemplate->getTeam())
{
    // Decided once, at construction: a yaw speed given to the template later does not flag items
    // already made. Negative speeds count too.
    if (objectTemplate->m_yawSpeed != 0.0f)
        setFlags(c_turningFlag, 0);
}

IBase* Item::queryInterface(uint32_t iid)
{
    if (iid == IItem::c_iid)
        return static_cast<IItem*>(this);
    return Bundle::queryInterface(iid);
}

int32_t Item::pickUp(IPlayer* player, IObject* soldier)
{
    // Without a player the previous owner id stays.
    if (player != nullptr)
        m_ownerId = player->getId();
    IItemHolder* holder = itemHolderOf(soldier);
    if (holder == nullptr)
        return 0;
    // -1 lets the holder take the item's own index.
    return holder->addItem(this, itemTemplate()->getItemIndex()) ? 1 : 0;
}

int32_t Item::drop(IPlayer*, IObject* soldier)
{
    m_ownerId = -1;
    IItemHolder* holder = itemHolderOf(soldier);
    if (holder == nullptr)
        return 0;
    return holder->removeItemObject(this) != nullptr ? 1 : 0;
}

bool Item::show()
{
    // The result tells callers whether the state really changed; Kit::show relies on it.
    if (m_shown)
        return false;
    m_shown = true;
    setFlags(0, OFRemoved);
    return true;
}

void Item::hide()
{
    if (!m_shown)
        return;
    m_shown = false;
    setFlags(OFRemoved, 0);
}

int32_t Item::getItemIndex() { return itemTemplate()->getItemIndex(); }

void Item::updateInGroup(float, uint32_t updateFlags)
{
    // Only a free item turns, and never twice for a replayed tick.
    float yawSpeed = itemTemplate()->m_yawSpeed;
    // The angle is per tick and is not scaled by the elapsed time.
    if (yawSpeed == 0.0f || (updateFlags & TWSoldier::c_updateFlagReplay) != 0 || m_parent != nullptr)
        return;
    rotateAroundUpAxis(this, yawSpeed);
}

void Item::createNetworkable()
{
    if (getTemplate()->getNetworkableInfo().empty())
        return;
    if (!world::createNetworkable(this, c_itemNetworkableClassId))
        DebugMessage(DTDebug, c_itemSource, __LINE__) << "Failed to create ItemNetworkable";
}

void Item::setTeam(uint8_t team)
{
    // The byte is stored as it comes, so 255 stays 255 and does not become -1.
    if (itemTemplate()->getTeamChange())
        m_team = team;
}

void Item::setItemTeam(int32_t team)
{
    if (itemTemplate()->getTeamChange())
        m_team = team;
}

} // namespace tovi::kov2::world
