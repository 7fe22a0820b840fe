/*
 * Items (template class 38034, class name "Item"): things a soldier can
 * carry. An item lies in the world (turning by its template's yaw speed),
 * sits hidden inside a kit, or occupies one of a soldier's item slots. The
 * soldier holds items through IItemHolder; every item answers IItem
 * (Engine/World/IItem.h), and its template IItemTemplate, which gives the
 * slot (item index) and the type:
 *
 *     ObjectTemplate.create Item Medkit
 *     ObjectTemplate.itemType 2
 *     ObjectTemplate.yawSpeed 0.05
 *
 *     auto* item = queryInterfaceAs<IItem>(object);
 *     item->pickUp(player, soldier);   // into the slot of getItemIndex()
 *
 * Hand fire arms are fire arms that answer both interfaces without being an
 * Item; kits (Kit.h) and flags are items.
 */
#pragma once

#include <cstdint>

#include "Engine/World/IItem.h"
#include "Engine/WorldObjTemplBase/Bundle.h"
#include "Engine/WorldObjTemplBase/BundleTemplate.h"

namespace tovi::kov2::world {

// The item side of a template: the slot and the type of its items.
class IItemTemplate : public IBase {
public:
    static constexpr uint32_t c_iid = 50330;

    virtual void setItemIndex(int32_t index) = 0;
    // -1: the template names no slot.
    virtual int32_t getItemIndex() = 0;
    virtual void setItemType(int32_t type) = 0;
    virtual int32_t getItemType() = 0;

protected:
    ~IItemTemplate() = default;
};

// A soldier's numbered item slots 1 .. count - 1 (slot 0 is never used).
class IItemHolder : public IBase {
public:
    static constexpr uint32_t c_iid = 50333;

    // Whether the item may go into the slot; an index outside the slots
    // stands for the item's own index.
    virtual bool isAddItemOk(IObject* object, int32_t index) = 0;
    // Puts the item into the slot (same index rule); false when refused.
    virtual bool addItem(IObject* object, int32_t index) = 0;
    // Null for a bad index or an empty slot.
    virtual IObject* getItem(int32_t index) = 0;
    // Empties the slot holding the object; null when none does.
    virtual IObject* removeItemObject(IObject* object) = 0;
    // Empties the slot and answers its item; null for a bad index or an empty slot.
    virtual IObject* removeItem(int32_t index) = 0;
    virtual void setHolderValue(int32_t value) = 0;
    virtual int32_t getHolderValue() = 0;

protected:
    ~IItemHolder() = default;
};

class ItemTemplate : public BundleTemplate, public IItemTemplate {
public:
    static constexpr uint32_t c_classId = 38034;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.ObjectTemplate.Item";
    static constexpr const char* c_className = "Item";

    ItemTemplate();

    int addRef() override { return BundleTemplate::addRef(); }
    int release() override { return BundleTemplate::release(); }
    // The bundle template's answers and 50330.
    IBase* queryInterface(uint32_t iid) override;
    uint32_t getClassId() override { return c_classId; }
    IObjectTemplate* queryImplementation(uint32_t classId) override;
    IObject* createObject() override;

    void setItemIndex(int32_t index) override { m_itemIndex = index; }
    int32_t getItemIndex() override { return m_itemIndex; }
    void setItemType(int32_t type) override { m_itemType = type; }
    int32_t getItemType() override { return m_itemType; }

    void setTeam(int32_t team) { m_team = team; }
    int32_t getTeam() const { return m_team; }
    void setTeamChange(bool on) { m_teamChange = on; }
    bool getTeamChange() const { return m_teamChange; }

    // Radians a lying item turns about its up axis each tick; 0 none.
    float m_yawSpeed = 1.0f;

protected:
    ~ItemTemplate() override = default;

private:
    int32_t m_itemIndex = -1;
    int32_t m_itemType = -1;
    int32_t m_team = -1;
    // Items keep the team they were made with unless this is set.
    bool m_teamChange = false;
};

class Item : public Bundle, public IItem {
public:
    // Object flag of items whose template turns them.
    static constexpr uint32_t c_turningFlag = OFInUpdateList;

    explicit Item(ItemTemplate* objectTemplate);

    int addRef() override { return Bundle::addRef(); }
    int release() override { return Bundle::release(); }
    // The object's answers and 50332.
    IBase* queryInterface(uint32_t iid) override;

    // ---- IItem ----
    // Into the soldier's slot of the template's index (-1: the item's own).
    int32_t pickUp(IPlayer* player, IObject* soldier) override;
    int32_t drop(IPlayer* player, IObject* soldier) override;
    void setOwnerId(int32_t id) override { m_ownerId = id; }
    int32_t getOwnerId() override { return m_ownerId; }
    void setItemType(int32_t type) override { m_itemType = type; }
    int32_t getItemType() override { return m_itemType; }
    bool show() override;
    void hide() override;
    int32_t getItemIndex() override;
    bool canFire() override { return true; }

    // ---- IObject ----
    // Turns a lying item by the template's yaw speed; nothing else.
    void updateInGroup(float dt, uint32_t updateFlags) override;
    void createNetworkable() override;
    // The team of new objects is the template's; a change needs teamChange.
    void setTeam(uint8_t team) override;
    uint8_t getTeam() override { return static_cast<uint8_t>(m_team); }

    bool isShown() const { return m_shown; }
    // The whole team number (-1 none); getTeam gives its low byte.
    int32_t getItemTeam() const { return m_team; }
    void setItemTeam(int32_t team);
    // The team a peer sent: taken whatever the template says.
    void setReplicatedTeam(int32_t team) { m_team = team; }

    ItemTemplate* itemTemplate() const { return static_cast<ItemTemplate*>(m_template); }

protected:
    ~Item() override = default;

    int32_t m_ownerId = -1;
    int32_t m_itemType;
    bool m_shown = true;
    int32_t m_team;
};
static_assert(fitsObjectPool<Item>, "Item is larger than an object pool element");

// The item interface of an object, null for one that is no item.
inline IItem* asItem(IObject* object) { return queryInterfaceAs<IItem>(object); }
// The item template interface of a template, null for one that names no item.
IItemTemplate* asItemTemplate(IObjectTemplate* objectTemplate);

} // namespace tovi::kov2::world
