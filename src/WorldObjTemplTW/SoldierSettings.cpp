/*
 * Keeps the one set of soldier values that the input tick reads through soldierSettings(), so a
 * change takes effect from the next read. Setters check the stance or clamp the number before
 * storing, and a refused stance leaves the tables as they were.
 */
#include "WorldObjTemplTW/SoldierSettings.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/DebugMessage.h"

namespace tovi::kov2::world {

namespace {

const char* const c_soldierSettingsSource = "WorldObjTemplTW\\SoldierSettings";

// The step is held in a signed byte: fractions outside 0 .. 1 would not fit.
int8_t movementStep(float fraction)
{
    // Truncation drops the part step: 0.16 gives 20.32 and so 20, 0.1 gives 12.7 and so 12.
    float step = std::trunc(fraction * 127.0f);
    // The negated test also sends NaN to 0, which a plain step <= 0 would let through to the cast.
    if (!(step > 0.0f))
        return 0;
    return static_cast<int8_t>(std::min(step, 127.0f));
}

} // namespace

bool isValidStance(int32_t stance, const char* command)
{
    if (stance >= 0 && stance < c_stanceCount)
        return true;
    DebugMessage(DTWarning, c_soldierSettingsSource, __LINE__) << command << ": stance " << stance << " is not 0, 1 or 2";
    return false;
}

void SoldierSettings::setForwardSpeed(int32_t stance, float forward, float backward)
{
    if (!isValidStance(stance, "setForwardSpeed"))
        return;
    forwardSpeed[stance] = forward;
    backwardSpeed[stance] = backward;
}

void SoldierSettings::setStrafeSpeed(int32_t stance, float speed)
{
    if (isValidStance(stance, "setStrafeSpeed"))
        strafeSpeed[stance] = speed;
}

void SoldierSettings::setMoveAccelerationDeacceleration(float acceleration, float deceleration)
{
    moveAcceleration = movementStep(acceleration);
    moveDeceleration = movementStep(deceleration);
}

void SoldierSettings::setCameraShakeFactor(float factor) { cameraShakeFactor = std::clamp(factor, -1.0f, 1.0f); }

SoldierSettings& soldierSettings()
{
    // Built with the header's defaults on the first call; every later call returns this same
    // object.
    static SoldierSettings settings;
    return settings;
}

} // namespace tovi::kov2::world
