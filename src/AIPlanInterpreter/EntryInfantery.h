/*
 * The entries that carry out statements for a soldier on foot at full
 * detail: moving to a position, after an object or along a direction,
 * taking a pose and releasing controls. They turn the move and pose statements into the
 * soldier's input channels through the infantry controls; the bot's pose
 * wish goes to the bot, which presses crouch and lie.
 */
#pragma once

#include <cstdint>

#include "AIPlanInterpreter/BAPEntryBase.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Math/Vector.h"

namespace tovi::tw {

class BAPAMoveToDirection;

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

// Along a direction statement: facing its direction while its direction
// condition holds (turning on the spot), else walking along its way points
// with a look-ahead that grows with open ground and speed.
class EntryInfanteryMoveToDirection final : public BAPEntryBase {
public:
    EntryInfanteryMoveToDirection() : BAPEntryBase(ai::BAPSTMoveToDirection) {}
    bool execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished) override;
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

// Where the soldier's and the tank's direction entries head along the
// statement's way points, from the bot's position p and signed speed v and
// the level of its cell on its local map against the map's lowest: the
// current way point is passed within 4 on the lowest level,
// 5 one above and 2.5 v on open ground, and the aim looks along the next leg
// by nothing, 2.5 v or 4.5 v, less the distance to the current point. False
// once the way points are used up; r0 the distance to the current one.
bool directionPathAim(BAPAMoveToDirection& move, const kov2::Vec3& p, float v, int32_t level, int32_t lowest,
                      kov2::Vec3& aim, float& r0);

// A soldier's turn error a (radians) and throttle wish as input values:
// mouse look a / 10 degrees, full beyond; throttle relative to 6.829.
void soldierTurnAndThrottle(float a, float throttle, float& mouseLookX, float& throttleValue);

} // namespace AI

} // namespace tovi::tw
