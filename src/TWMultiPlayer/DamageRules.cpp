/*
 * Works out numbers for falls, explosions, cover and hit display from the arguments alone, with no
 * shared state. The two cover functions belong together: one supplies the test points for a
 * stance, the other turns the number seen into an exposure for that stance.
 */
#include "TWMultiPlayer/DamageRules.h"

#include <algorithm>
#include <cmath>

namespace tovi::tw {

namespace {

constexpr int32_t c_stanceCrouching = 1;
constexpr int32_t c_stanceLying = 2;

} // namespace

HeightRule soldierHeightRule(float peakHeight, float height, float angleFactor, float speed, float kitDamping)
{
    HeightRule rule;
    rule.factor = angleFactor;
    // The first unit of a fall is free.
    float h = peakHeight - height - 1.0f;
    if (h >= 1.0f) {
        // With angleFactor 0.4 and h 1.5 this gives 0.7; a speed of 20 then closes half the gap to
        // 1, giving 0.85.
        rule.factor = h >= 2.0f ? 1.0f : angleFactor + (h - 1.0f) * (1.0f - angleFactor);
        rule.k = h;
    }
    rule.k = std::max(rule.k * kitDamping, 1.0f);
    if (speed > 30.0f)
        rule.factor = 1.0f;
    else if (speed > 10.0f)
        rule.factor += (1.0f - rule.factor) * (speed - 10.0f) * 0.05f;
    return rule;
}

float explosionFalloff(float radius, float dist)
{
    // Written negated so that NaN is refused along with 0, before the division.
    if (!(radius > 0.0f))
        return 0.0f;
    return std::clamp((radius - dist) / radius, 0.0f, 1.0f);
}

float coverExposure(int32_t stance, int32_t seen)
{
    if (stance == c_stanceLying)
        return float(seen) / 3.0f;
    if (stance == c_stanceCrouching)
        return float(seen) / 9.0f;
    return float(seen) / 18.0f;
}

// Only the returned number of points is filled in.
int32_t coverTestPoints(int32_t stance, Vec3 (&points)[9])
{
    if (stance == c_stanceLying) {
        points[0] = Vec3(0.0f, -0.7f, 0.0f);
        points[1] = Vec3(-0.5f, -0.7f, 0.0f);
        points[2] = Vec3(0.5f, -0.7f, 0.0f);
        return 3;
    }
    const float xs[3] = {0.0f, -0.2f, 0.2f};
    const float ys[3] = {-0.1f, -0.3f, -0.7f};
    int32_t n = 0;
    for (float x : xs)
        for (float y : ys)
            points[n++] = Vec3(x, y, 0.0f);
    return n;
}

int32_t hitSector(const Mat4& frame, const Vec3& hitPosition)
{
    Vec3 direction = hitPosition - frame.getTranslation();
    float length = direction.length();
    if (!(length > 0.0f))
        return 0;
    direction /= length;
    float f = dot(direction, frame.getRow(2));
    float r = dot(direction, frame.getRow(0));
    // The limits are the cosines of 22.5 and 67.5 degrees and their negatives, making eight
    // sectors of 45 degrees. With f 0.7 and r -0.7 the result is 7.
    if (f > 0.9238f)
        return 0;
    if (f > 0.3826f)
        return r >= 0.0f ? 1 : 7;
    if (f > -0.3826f)
        return r >= 0.0f ? 2 : 6;
    if (f > -0.9238f)
        return r >= 0.0f ? 3 : 5;
    return 4;
}

float hitIntensity(float damage, float maxHitPoints)
{
    // Without hit points to compare with, the hit shows at the upper limit.
    if (!(maxHitPoints > 0.0f))
        return 0.75f;
    return std::clamp(damage / maxHitPoints, 0.0f, 0.75f);
}

} // namespace tovi::tw
