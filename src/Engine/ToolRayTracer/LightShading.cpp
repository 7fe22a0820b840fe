/*
 * Plain functions without state that add up the light of one sample. The order of lights matters,
 * because a pure caster scales the sum reached so far.
 */
#include "Engine/ToolRayTracer/LightShading.h"

#include <algorithm>
#include <cstdio>

namespace tovi::kov2 {

float addLight(float value, float ambient, const LightTerms& light, float cosine, float shadow)
{
    const float unshadowed = 1.0f - shadow * light.shadowIntensity;
    // From 0.3, an intensity of 0.7, cosine 0.5, no softness and half shadow give 0.3 + 0.7 * 0.5
    // * 0.5 = 0.475.
    if (light.intensity != 0.0f)
        return value + light.intensity * (cosine + light.softness) / (1.0f + light.softness) * unshadowed;
    // A pure caster darkens, but never below half the ambient light.
    return std::max(value * unshadowed, ambient * 0.5f);
}

float lampFalloff(float distance, float radius)
{
    // Also keeps the division below away from zero and NaN radii.
    if (!(radius > 0.0f))
        return 0.0f;
    const float share = distance / radius;
    return std::clamp(1.0f - share * share, 0.0f, 1.0f);
}

float clampBrightness(float value) { return std::clamp(value, 0.0f, 1.0f); }

std::string formatDuration(unsigned seconds)
{
    char text[48];
    if (seconds >= 60)
        std::snprintf(text, sizeof text, "%umin %usec", seconds / 60, seconds % 60);
    else
        std::snprintf(text, sizeof text, "%usec", seconds);
    return text;
}

} // namespace tovi::kov2
