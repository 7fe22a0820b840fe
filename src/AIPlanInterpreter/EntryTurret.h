/*
 * The entries that point a mounted weapon or a view for a bot at a gun or
 * in a vehicle whose weapon turns with the player's look or aim channels.
 * The mouse forms turn through the mouse-look channels; the key form turns
 * through two key or axis channels with an angle controller per axis. Each
 * writes the angle errors left back into its statement, where conditions
 * read them (pi when there is nothing to aim at, so a condition waiting for
 * a small error never holds by accident).
 *
 *     aiSettings.addInterpreterEntry Tank AimAt KeyTurretAimAt
 */
#pragma once

#include "AIBot/BotCollisionQuery.h"
#include "AIBotActionPlan/BAPAimInterfaces.h"
#include "AIPlanInterpreter/BAPEntryBase.h"
#include "AIPlanInterpreter/EntryMouseTurret.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Math/Vector.h"

namespace tovi::tw {

class EntryKeyTurretAimAt final : public BAPEntryBase {
public:
    EntryKeyTurretAimAt() : BAPEntryBase(ai::BAPSTAimAt) {}
    bool execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished) override;
};

namespace AI {

// The key turret's errors for a unit aim direction and the muzzle's axes:
// pitch from the y axis, yaw from the x axis; a direction behind the muzzle
// (against its z axis) turns the yaw beyond pi/2 towards its side.
void keyTurretErrors(const kov2::Vec3& direction, const kov2::Vec3& xAxis, const kov2::Vec3& yAxis,
                     const kov2::Vec3& zAxis, float& pitch, float& yaw);

// Writes an aim entry's unit direction and the statement's target point into
// the bot's collision record (kept only while the record watches); nothing
// when the statement has lost its target.
void recordTurretAim(BotCollisionQuery& record, const BAPAAimAt& aim, const kov2::Vec3& direction);

} // namespace AI

} // namespace tovi::tw
