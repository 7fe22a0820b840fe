/*
 * The work of the AI console's waypoint rows (botSetWaypoints_Patrol,
 * botSetWaypoints_Patrol3d, botMoveTo, botFlyTo): each checks the behaviour
 * count, the bot index and that every point lies on the world's ground, and
 * replaces the bot's waypoint; a refusal is a warning and changes nothing.
 */
#pragma once

#include "Engine/Math/Vector.h"

namespace tovi::tw::AI {

// The first count points (at most three) as a ground or a flying patrol.
void setPatrolWaypoint(const char* command, int index, float radius, int count, const kov2::Vec3& first,
                       const kov2::Vec3& second, const kov2::Vec3& third, bool flying);
// A flying move-to for a flying bot, else a ground route of one point.
void moveBotTo(float radius, const kov2::Vec3& position, int index);
void flyBotTo(int index, float first, float second, float third, const kov2::Vec3& position);

} // namespace tovi::tw::AI
