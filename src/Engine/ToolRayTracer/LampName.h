/*
 * Lamps in template names: a light-mapped level marks its point lights by
 * naming their templates "lamp:<id>_radius:<r>_fov:<f>_intensity:<i>" (the
 * prefix in any letter case). The tracer lights the surroundings of every
 * object of such a template for the trace it finds it in:
 *
 *     LampName lamp;
 *     if (isLampName(templateName) && parseLampName(templateName.substr(5), lamp) < 4)
 *         ... "lamp light format error" ...   // lamp still holds the defaults for what was missing
 *
 * Names come with the content, so every value is checked: a field that is
 * no number, a radius not above zero, a field of view outside (0, 180)
 * degrees or an intensity that is not finite ends the reading there, and a
 * radius above c_lampMaxRadius is cut to it.
 */
#pragma once

#include <string_view>

namespace tovi::kov2 {

struct LampName {
    int id = 0;
    float radius = 10.0f;
    float fov = 10.0f;
    float intensity = 1.0f;
};

// The largest radius a lamp may reach: the scene's own bound on a radius.
constexpr float c_lampMaxRadius = 20000.0f;

// Whether the name begins with "lamp:" in any letter case.
bool isLampName(std::string_view name);

// Reads "<id>_radius:<r>_fov:<f>_intensity:<i>" from the text after the
// prefix, in that order, up to the first field that does not read; the
// number of fields read (0 to 4). Fields not read keep their defaults.
int parseLampName(std::string_view text, LampName& lamp);

} // namespace tovi::kov2
