/*
 * The entries that drive tracked ground vehicles at full detail: moving to
 * a position or after an object through the ground steering machine and
 * the tracked drive, along a direction with its own steering, turning on
 * the spot toward a direction, and releasing controls. A tank releases the vehicle channels (crouch and lie among the
 * actions) where a car releases the plane channels.
 */
#pragma once

#include "AIPlanInterpreter/EntryCar.h"

namespace tovi::tw {

// Drives with a turn limit of 60 degrees for a special move, else 30.
class EntryTankMoveTo : public EntryGroundMoveTo {
public:
    EntryTankMoveTo() : EntryTankMoveTo(ai::BAPSTMoveTo, false, "AIPlanInterpreter\\EntryTankMoveTo") {}

protected:
    EntryTankMoveTo(ai::BAPStatementType type, bool followObject, const char* source)
        : EntryGroundMoveTo(type, followObject, source)
    {
    }
    ReleaseControls movementRelease() const override;
    bool drive(BAPStatement* statement, const AI::GroundVehicleMotion& motion, const AITemplateControlInfo& controls,
               kov2::io::PlayerInput& input, const kov2::Vec3& direction, float maxSpeed, float throttle,
               float steering, float travelSign) override;
};

// Chasing an object the turn limit is always 30 degrees.
class EntryTankMoveToObject final : public EntryTankMoveTo {
public:
    EntryTankMoveToObject() : EntryTankMoveTo(ai::BAPSTMoveToObject, true, "AIPlanInterpreter\\EntryTankMoveToObject") {}
};

// Along a direction statement: facing its direction while its direction
// condition holds, else following its way points with a look-ahead, turning
// in place where the way turns sharply and slowing by the heading error, the
// ground and the distance left.
class EntryTankMoveToDirection final : public BAPEntryBase {
public:
    EntryTankMoveToDirection() : BAPEntryBase(ai::BAPSTMoveToDirection) {}
    bool execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished) override;
};

// Turns in place until the statement's direction lies within its angle.
class EntryTankTurnTo final : public BAPEntryBase {
public:
    EntryTankTurnTo() : BAPEntryBase(ai::BAPSTTurn) {}
    bool execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished) override;
};

class EntryTankResetControls final : public BAPEntryBase {
public:
    EntryTankResetControls() : BAPEntryBase(ai::BAPSTResetControls) {}
    bool execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished) override;
};

} // namespace tovi::tw
