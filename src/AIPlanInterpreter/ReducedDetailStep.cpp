/*
 * Moves a bot one step without physics, using plain functions that keep no state between calls.
 * reducedDetailStep works out heading and level position, poseSpeedFactor gives a speed share and
 * reducedDetailHeight the height.
 */
#include "AIPlanInterpreter/ReducedDetailStep.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tovi::tw {

namespace {

kov2::Vec2 normalised(const kov2::Vec2& v, const kov2::Vec2& fallback)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    return length > 0.0f ? kov2::Vec2(v.x / length, v.y / length) : fallback;
}

} // namespace

ReducedStep reducedDetailStep(const kov2::Vec2& position, const kov2::Vec2& forward, const kov2::Vec2& waypoint,
                              const ReducedStepInput& input)
{
    constexpr float pi = std::numbers::pi_v<float>;
    const kov2::Vec2 d(waypoint.x - position.x, waypoint.y - position.y);
    const float r = std::sqrt(d.x * d.x + d.y * d.y);
    const kov2::Vec2 u = normalised(d, kov2::Vec2(0.0f, 1.0f));
    const kov2::Vec2 f = normalised(forward, u);

    ReducedStep step;
    float s = input.dt * input.maxSpeed * input.speedScale;
    if (input.limitTurn) {
        // (x, y) here are the world's (x, z).
        const float cosine = u.x * f.x + u.y * f.y;
        // The arc cosine less a quarter turn is the signed angle from f to u, but only within 90
        // degrees. The next step unfolds it: 150 degrees off first reads as 30.
        float a = std::acos(std::clamp(u.x * f.y - u.y * f.x, -1.0f, 1.0f)) - pi / 2;
        if (cosine < 0.0f)
            a = std::copysign(1.0f, a) * pi - a;
        step.speedFactor = std::max(cosine, 0.2f);
        s *= step.speedFactor;
        // Arc length over radius: a step of 2 at radius 10 allows 0.2 radians. The floor lets a
        // standing vehicle still turn.
        const float most = std::max(s / std::max(input.turnRadius, 1.0f), 0.0025f * pi / 2);
        if (most < 2 * pi && std::fabs(a) > most) {
            const float t = std::copysign(most, a);
            step.forward = normalised(kov2::Vec2(f.x * std::cos(t) - f.y * std::sin(t),
                                                 f.y * std::cos(t) + f.x * std::sin(t)),
                                      u);
        } else {
            step.forward = u;
        }
    } else {
        step.forward = u;
    }
    if (r < s) {
        // Within one step: land on the way point, or creep on past a near one.
        step.position = r > 0.5f ? waypoint : kov2::Vec2(position.x + f.x * 0.5f, position.y + f.y * 0.5f);
    } else {
        // Moves straight at the way point even while step.forward still lags behind.
        step.position = kov2::Vec2(position.x + u.x * s, position.y + u.y * s);
    }
    return step;
}

float poseSpeedFactor(int32_t stance)
{
    switch (stance) {
    case 1:
        return 1.0f;
    case 2:
        return 0.5f;
    case 3:
        return 0.25f;
    default:
        return 0.0f;
    }
}

float reducedDetailHeight(float y, float surface, float boxSize, float lodHeight)
{
    // With y 20, surface 10 and box size 3 it falls to 17, then 14, then rests. An object below
    // the surface is lifted at once.
    if (y > surface && 2.0f * boxSize < y - surface)
        return y - boxSize;
    return surface + lodHeight;
}

} // namespace tovi::tw
