/*
 * The arithmetic of one light-map sample: how each light adds to (or, as a
 * pure shadow caster, darkens) the brightness a sample starts from, given
 * the cosine term of the light and the occluded fraction of its visibility
 * tile. The tracer calls it per sample, light after light:
 *
 *     float value = ambient;
 *     for (each light)
 *         value = addLight(value, ambient, light, cosine, shadow);
 *     sample.intensity = clampBrightness(value);
 */
#pragma once

#include <string>

namespace tovi::kov2 {

// What of a light the sum reads.
struct LightTerms {
    // 0 makes the light a pure shadow caster.
    float intensity = 1.0f;
    // How strongly occlusion darkens; 0 ignores it.
    float shadowIntensity = 1.0f;
    // Wraps the cosine term: (cos + softness) / (1 + softness).
    float softness = 0.0f;
};

// The brightness after one more light. cosine: the clamped cosine term
// (for a lamp, times its falloff); shadow: the occluded fraction 0-1 of the
// light's tile.
float addLight(float value, float ambient, const LightTerms& light, float cosine, float shadow);

// The share of a lamp's light that reaches a point at that distance:
// 1 - (distance / radius)^2, clamped to 0-1.
float lampFalloff(float distance, float radius);

float clampBrightness(float value);

// "%dmin %dsec" from a minute on, else "%dsec".
std::string formatDuration(unsigned seconds);

} // namespace tovi::kov2
