/*
 * The heading from one position to another in the ground plane, as the HUD
 * shows bearings: x and z count, y is ignored. The angle grows from the -x
 * direction (0) through +z (pi/2), +x (pi) and -z (3 pi/2), so it lies in
 * [0, 2 pi):
 *
 *     float bearing = getHeadingAngle(soldierPosition, targetPosition);
 */
#pragma once

#include "Engine/Math/Vector.h"

namespace tovi::tw {

// Radians; a target on an axis through the first position gets the axis'
// own angle, the same position 0.
float getHeadingAngle(const kov2::Vec3& from, const kov2::Vec3& to);

} // namespace tovi::tw
