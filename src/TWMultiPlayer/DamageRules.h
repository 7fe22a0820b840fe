/*
 * The arithmetic of the server's damage rules, apart from the objects it
 * works on: the soldier's fall-height rule, the explosion fall-off and
 * cover, and the sector a hit came from. GameServer (ServerDamage.cpp)
 * applies them to contacts and explosions:
 *
 *     HeightRule rule = soldierHeightRule(peak, y, angle * angle * angle, speed, damping);
 *     float damage = rule.k * rule.k * attackDamage * speedMod * materialMod * rule.factor;
 */
#pragma once

#include <cstdint>

#include "Engine/Math/Mat4.h"
#include "Engine/Math/Vector.h"

namespace tovi::tw {

using kov2::Mat4;
using kov2::Vec3;

// The height factor k and the angle factor a soldier's contact uses.
struct HeightRule {
    float k = 1.0f;
    float factor = 0.0f;
};

// h = peak - height - 1 raises k and the angle factor (full from 2 units
// below the peak); the smallest kit damping scales k, which stays at least
// 1; speeds above 10 raise the factor, above 30 make it 1.
HeightRule soldierHeightRule(float peakHeight, float height, float angleFactor, float speed, float kitDamping);

// (radius - dist) / radius within 0 .. 1; 0 for a radius that is not positive.
float explosionFalloff(float radius, float dist);

// The share of a soldier's test points seen from an explosion: lying
// counts of 3, crouching of 9, standing of 9 over 18 (a standing soldier
// shows at most half).
float coverExposure(int32_t stance, int32_t seen);
// The test points of a stance in the soldier's frame; returns their count (3 or 9).
int32_t coverTestPoints(int32_t stance, Vec3 (&points)[9]);

// One of 8 sectors (0 ahead, counting round to 4 behind) of the hit
// position seen from the object in its frame; 0 for a hit at its centre.
int32_t hitSector(const Mat4& frame, const Vec3& hitPosition);

// The hit indication's strength: damage over maximum hit points within 0 .. 0.75.
float hitIntensity(float damage, float maxHitPoints);

} // namespace tovi::tw
