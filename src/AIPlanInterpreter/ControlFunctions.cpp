/*
 * Turns errors into small steps on an input channel that the caller keeps. Both steering
 * controllers take a rate from the change since the last update, extend the measurement by the
 * look-ahead, and scale the step by the size of the predicted error. The overloads without dt
 * fetch controlFrameTime, so a missing clock gives 0 and leaves the channel alone.
 */
#include "AIPlanInterpreter/ControlFunctions.h"

#include <cmath>

#include "AIPathFinding/AIInterfaces.h"

namespace tovi::tw::AI {

float softResponse(float v)
{
    return signOf(v) * std::log10(9.0f * std::fabs(v) + 1.0f);
}

float controlFrameTime()
{
    IAITimer* timer = IAITimer::getInstance();
    return timer != nullptr ? timer->getFrameTime() : 0.0f;
}

void steerToValue(float& channel, float a, float b, float c, float gain, float lookAhead, float tolerance, float dt)
{
    // A rate needs a step; without one the channel stays as it is.
    if (!(dt > 0.0f))
        return;
    const float rate = (b - c) / dt;
    const float predicted = a - (b + rate * lookAhead);
    const float s = signOf(predicted);
    const float e = std::fabs(predicted);
    const float relative = a != 0.0f ? e / std::fabs(a) : e;
    float scale;
    if (s * rate <= 0.0f) {
        if (relative < 0.01f * tolerance)
            return;
        scale = relative < 0.05f * tolerance ? 0.02f
                : relative < 0.1f * tolerance ? 0.27f
                : relative < 0.4f * tolerance ? 0.55f
                                               : 1.0f;
    } else {
        scale = relative < 0.01f * tolerance ? 0.02f
                : relative < 0.05f * tolerance ? 0.27f
                : relative < 0.1f * tolerance  ? 0.55f
                                               : 1.0f;
    }
    // With gain -1 the channel rises while the prediction lies below a. For a = 10, b = c = 8,
    // tolerance 1 and dt 0.1, the gap is 2, relative 0.2, scale 0.55, so the channel rises by
    // 0.11.
    channel = clampUnit(channel - s * scale * e * dt * gain);
}

void steerToValue(float& channel, float a, float b, float c, float gain, float lookAhead, float tolerance)
{
    steerToValue(channel, a, b, c, gain, lookAhead, tolerance, controlFrameTime());
}

void steerToAngle(float& channel, float a, float b, float gain, float lookAhead, float toleranceDeg, float dt)
{
    if (!(dt > 0.0f))
        return;
    const float rate = b / dt;
    const float predicted = a + rate * lookAhead;
    const float s = signOf(predicted);
    const float e = std::fabs(predicted);
    const float w = c_oneDegree * toleranceDeg;
    float k = c_degreesPerRadian;
    // A steady or shrinking error gets a dead band and weak gains, so the turn settles; one that
    // grows, or is about to swing past zero, is met with at least half strength.
    if (s * rate <= 0.0f) {
        if (e < 0.5f * w)
            return;
        k *= e < w ? 0.01f : e < 2.0f * w ? 0.2f : e < 4.0f * w ? 0.8f : 1.0f;
    } else {
        k *= e < w ? 0.5f : e < 2.0f * w ? 1.0f : 1.5f;
    }
    channel = clampUnit(channel - e * s * k * dt * gain);
}

void steerToAngle(float& channel, float a, float b, float gain, float lookAhead, float toleranceDeg)
{
    steerToAngle(channel, a, b, gain, lookAhead, toleranceDeg, controlFrameTime());
}

bool isPointInRect(const kov2::Vec3& p, const kov2::Vec3& min, const kov2::Vec3& max)
{
    return min.x <= p.x && p.x <= max.x && min.z <= p.z && p.z <= max.z;
}

void setFromDifference(float& channel, float a, float b)
{
    channel = clampUnit(a - b);
}

} // namespace tovi::tw::AI
