/*
 * The entries that drive wheeled ground vehicles at full detail: moving to
 * a position or after an object through the ground steering machine and the
 * taxi controls, and releasing controls. The tank's turning decisions, which
 * its entries take, are here too as plain functions.
 */
#pragma once

#include "AIPlanInterpreter/BAPEntryBase.h"
#include "AIPlanInterpreter/InfanteryControl.h"
#include "Engine/Math/Vector.h"

namespace tovi::kov2::io {
class PlayerInput;
}

namespace tovi::tw {

class AITemplateControlInfo;

// Follows the move statement's way points through the ground steering
// machine; the vehicle kind releases the movement channels within the
// arrival radius and turns the steering into channel values. With
// followObject it chases the statement's target and never finishes by itself.
class EntryGroundMoveTo : public BAPEntryBase {
public:
    bool execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished) override;

protected:
    EntryGroundMoveTo(ai::BAPStatementType type, bool followObject, const char* source)
        : BAPEntryBase(type), m_followObject(followObject), m_source(source)
    {
    }
    // What releases the movement channels on arrival.
    virtual ReleaseControls movementRelease() const = 0;
    virtual bool drive(BAPStatement* statement, const AI::GroundVehicleMotion& motion,
                       const AITemplateControlInfo& controls, kov2::io::PlayerInput& input,
                       const kov2::Vec3& direction, float maxSpeed, float throttle, float steering,
                       float travelSign) = 0;

    bool m_followObject;
    const char* m_source;
};

// Within the arrival radius it releases the plane channels and finishes on
// the last leg; it drives with the taxi controls.
class EntryCarMoveTo : public EntryGroundMoveTo {
public:
    EntryCarMoveTo() : EntryCarMoveTo(ai::BAPSTMoveTo, false, "AIPlanInterpreter\\EntryCarMoveTo") {}

protected:
    EntryCarMoveTo(ai::BAPStatementType type, bool followObject, const char* source)
        : EntryGroundMoveTo(type, followObject, source)
    {
    }
    ReleaseControls movementRelease() const override;
    bool drive(BAPStatement* statement, const AI::GroundVehicleMotion& motion, const AITemplateControlInfo& controls,
               kov2::io::PlayerInput& input, const kov2::Vec3& direction, float maxSpeed, float throttle,
               float steering, float travelSign) override;
};

class EntryCarMoveToObject final : public EntryCarMoveTo {
public:
    EntryCarMoveToObject() : EntryCarMoveTo(ai::BAPSTMoveToObject, true, "AIPlanInterpreter\\EntryCarMoveToObject") {}
};

// A car has no way of following a direction: the entry reports it and
// leaves the step as it came, so a plan that waits for it never ends by it.
class EntryCarMoveToDirection final : public BAPEntryBase {
public:
    EntryCarMoveToDirection() : BAPEntryBase(ai::BAPSTMoveToDirection) {}
    bool execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished) override;
};

class EntryCarResetControls final : public BAPEntryBase {
public:
    EntryCarResetControls() : BAPEntryBase(ai::BAPSTResetControls) {}
    bool execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished) override;
};

// A vehicle's reset step: the statement's one control, or the channels its
// flags name through release; no input is a failure. False, with nothing
// done, when the statement is not a reset.
bool resetVehicleStep(BAPStatement* statement, Bot* bot,
                      bool (*release)(kov2::io::PlayerInput&, bool, bool, bool), bool& success);

namespace AI {

// The angle a tank turns on the spot toward the horizontal unit direction t,
// from its level forward and right axes: a direction straight behind turns
// by pi, one behind to a side by more than a right angle.
float tankTurnAngle(const kov2::Vec3& forward, const kov2::Vec3& right, const kov2::Vec3& t);

// Whether a tank following way points turns in place (throttle target 0):
// it starts beyond 50 degrees of heading error or with the point behind,
// and stops once the point is ahead within 20 degrees.
bool tankTurningMode(bool turning, float headingError, bool ahead);

// The speed a tank following way points aims at: the top speed S cut by the
// heading error e and by how open the ground is (level against the map's
// lowest), unless the current way point r0 is far; then limited to the
// statement's limit.
float tankDirectionSpeed(float maxSpeed, float headingError, float r0, int32_t level, int32_t lowest, float limit);

} // namespace AI

} // namespace tovi::tw
