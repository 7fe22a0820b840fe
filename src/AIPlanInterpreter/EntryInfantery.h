/*
 * The entries that carry out statements for a soldier on foot at full
 * detail: moving to a position or after an object, taking a pose and
 * releasing controls. They turn the move and pose statements into the
 * soldier's input channels through the infantry controls; the bot's pose
 * wish goes to the bot, which presses crouch and lie.
 */
#pragma once

#include "AIPlanInterpreter/BAPEntryBase.h"
#include "Engine/Math/Mat4.h"

namespace tovi::tw {

// Moves to the statement's way points; within the arrival radius it stops
// and finishes on the last leg of the path. With followObject it chases the
// statement's target and never finishes by itself.
class EntryInfanteryMoveTo : public BAPEntryBase {
public:
    EntryInfanteryMoveTo() : EntryInfanteryMoveTo(ai::BAPSTMoveTo, false) {}
    bool execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished) override;

protected:
    EntryInfanteryMoveTo(ai::BAPStatementType type, bool followObject)
        : BAPEntryBase(type), m_followObject(followObject)
    {
    }

private:
    bool m_followObject;
};

class EntryInfanteryMoveToObject final : public EntryInfanteryMoveTo {
public:
    EntryInfanteryMoveToObject() : EntryInfanteryMoveTo(ai::BAPSTMoveToObject, true) {}
};

class EntrySoldierPose final : public BAPEntryBase {
public:
    EntrySoldierPose() : BAPEntryBase(ai::BAPSTSoldierPose) {}
    bool execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished) override;
};

class EntryInfanteryResetControls final : public BAPEntryBase {
public:
    EntryInfanteryResetControls() : BAPEntryBase(ai::BAPSTResetControls) {}
    bool execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished) override;
};

namespace AI {

// What a walking soldier steers by: a standing soldier's look turns his head
// before his body, so with a view its right-hand and forward axes replace
// the body's.
kov2::Mat4 soldierFacing(const kov2::Mat4& body, const kov2::Mat4* view);

// A soldier's turn error a (radians) and throttle wish as input values:
// mouse look a / 10 degrees, full beyond; throttle relative to 6.829.
void soldierTurnAndThrottle(float a, float throttle, float& mouseLookX, float& throttleValue);

} // namespace AI

} // namespace tovi::tw
