/*
 * The item interface: a carriable object (a hand-held weapon, a tool, a
 * flag) that a soldier picks up and drops. The classes live with the game;
 * the rest of the program reaches an item through the object's
 * queryInterface:
 *
 *     if (auto* item = queryInterfaceAs<world::IItem>(object))
 *         item->pickUp(player, soldier);
 *
 * Only the operations callers outside the game objects use are declared
 * here; the item classes add the rest after them.
 */
#pragma once

#include <cstdint>

#include "Engine/Core/IBase.h"
#include "Engine/World/IObject.h"

namespace tovi::kov2::world {

class IItem : public IBase {
public:
    static constexpr uint32_t c_iid = 50332;

    // The player becomes the owner and the soldier carries the item.
    virtual int32_t pickUp(IObject* player, IObject* soldier) = 0;
    // The owner is cleared and the soldier lets the item go.
    virtual int32_t drop(IObject* player, IObject* soldier) = 0;

protected:
    ~IItem() = default;
};

} // namespace tovi::kov2::world
