/*
 * What the vehicle parts share: the armor's confirmation of a state change,
 * the world's water, ground and air, and the per-axis access to vectors.
 */
#pragma once

#include "Engine/Math/Vector.h"
#include "Engine/World/IObject.h"

namespace tovi::kov2::world {

// Events from the armor change state only while it changes its hit points.
bool armorConfirms(IObject* object);
// The height at which the air density reaches zero (1000 without a physics system).
float airDensityZeroHeight();
// How much of the air is gone at height y: y over that height, within 0 .. 1.
float thinAirShare(float y);

} // namespace tovi::kov2::world
