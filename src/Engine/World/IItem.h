/*
 * The item interface: a carriable object (a hand-held weapon, a tool, a
 * flag, a kit) that a soldier picks up and drops. The classes live with
 * the game; the rest of the program reaches an item through the object's
 * queryInterface:
 *
 *     if (auto* item = queryInterfaceAs<world::IItem>(object))
 *         item->pickUp(player, soldier);
 *
 * Shown means selected or lying visible in the world; a hidden item has
 * object flag OFRemoved set. The operations keep their fixed order: the
 * item classes (plain items, kits, hand fire arms, flags) replace some.
 */
#pragma once

#include <cstdint>

#include "Engine/Core/IBase.h"
#include "Engine/World/IObject.h"

namespace tovi::kov2::world {

class IPlayer;

class IItem : public IBase {
public:
    static constexpr uint32_t c_iid = 50332;

    // The player becomes the owner and the soldier carries the item.
    virtual int32_t pickUp(IPlayer* player, IObject* soldier) = 0;
    // The owner is cleared and the soldier lets the item go.
    virtual int32_t drop(IPlayer* player, IObject* soldier) = 0;
    virtual void setOwnerId(int32_t id) = 0;
    // The owning player's id, -1 for none.
    virtual int32_t getOwnerId() = 0;
    virtual void setItemType(int32_t type) = 0;
    virtual int32_t getItemType() = 0;
    // False when already shown (or, for some items, when it may not be selected).
    virtual bool show() = 0;
    virtual void hide() = 0;
    // The slot the item takes in a soldier's item holder, -1 for none.
    virtual int32_t getItemIndex() = 0;
    virtual bool canFire() = 0;

protected:
    ~IItem() = default;
};

} // namespace tovi::kov2::world
