/*
 * The entries that drive wheeled ground vehicles at full detail: moving to
 * a position or after an object through the ground steering machine and the
 * taxi controls, and releasing controls. The tank's turning decisions, which
 * its entries take, are here too as plain functions.
 */
#pragma once

#include "AIPlanInterpreter/BAPEntryBase.h"
#include "Engine/Math/Vector.h"

namespace tovi::tw {

// Within the arrival radius it releases the movement channels and finishes
// on the last leg; with followObject it chases the statement's target and
// never finishes by itself.
class EntryCarMoveTo : public BAPEntryBase {
public:
    EntryCarMoveTo() : EntryCarMoveTo(ai::BAPSTMoveTo, false) {}
    bool execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished) override;

protected:
    EntryCarMoveTo(ai::BAPStatementType type, bool followObject) : BAPEntryBase(type), m_followObject(followObject) {}

private:
    bool m_followObject;
};

class EntryCarMoveToObject final : public EntryCarMoveTo {
public:
    EntryCarMoveToObject() : EntryCarMoveTo(ai::BAPSTMoveToObject, true) {}
};

class EntryCarResetControls final : public BAPEntryBase {
public:
    EntryCarResetControls() : BAPEntryBase(ai::BAPSTResetControls) {}
    bool execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished) override;
};

namespace AI {

// The angle a tank turns on the spot toward the horizontal unit direction t,
// from its level forward and right axes: a direction straight behind turns
// by pi, one behind to a side by more than a right angle.
float tankTurnAngle(const kov2::Vec3& forward, const kov2::Vec3& right, const kov2::Vec3& t);

// Whether a tank following way points turns in place (throttle target 0):
// it starts beyond 50 degrees of heading error or with the point behind,
// and stops once the point is ahead within 20 degrees.
bool tankTurningMode(bool turning, float headingError, bool ahead);

} // namespace AI

} // namespace tovi::tw
