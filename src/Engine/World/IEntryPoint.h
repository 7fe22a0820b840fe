/*
 * Entry points: where a player gets into a vehicle. A player entering an
 * object finds an IEntryPoint (50022) in its hierarchy and asks it to let
 * him in; he leaves through the same entry point:
 *
 *     int32_t team = 0;
 *     if (entryPoint->enter(player, &team))
 *         ...                                  // the player sits in the vehicle
 *
 * Implementations that keep no occupant answer getOccupant with null, and a
 * player leaving then does not call their exit.
 */
#pragma once

#include <cstdint>

#include "Engine/Core/IBase.h"

namespace tovi::kov2::world {

class IPlayer;

class IEntryPoint : public IBase {
public:
    static constexpr uint32_t c_iid = 50022;

    // True when the player may get in; team, when given, may receive the
    // vehicle's team.
    virtual bool enter(IPlayer* player, int32_t* team) = 0;
    // True when the player got out.
    virtual bool exit(IPlayer* player) = 0;
    virtual IPlayer* getOccupant() = 0;

protected:
    ~IEntryPoint() = default;
};

} // namespace tovi::kov2::world
