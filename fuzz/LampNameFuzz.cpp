// Template names as lamps: whatever the text, the reader stops inside it
// and hands out a radius, field of view and intensity the tracer can use
// (finite, in range), and the fields it reports read are the ones it kept.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Engine/ToolRayTracer/LampName.h"
#include "FuzzTarget.h"

HALVO_FUZZ_TARGET(lamp_name)(const uint8_t* data, size_t size)
{
    using namespace tovi::kov2;
    const std::string_view name(reinterpret_cast<const char*>(data), size);
    if (!isLampName(name))
        return 0;
    LampName lamp;
    const int fields = parseLampName(name.substr(5), lamp);
    if (fields < 0 || fields > 4)
        std::abort();
    if (!(lamp.radius > 0.0f && lamp.radius <= c_lampMaxRadius) || !(lamp.fov > 0.0f && lamp.fov < 180.0f) ||
        !std::isfinite(lamp.intensity))
        std::abort();
    // What was not read keeps its default.
    const LampName defaults;
    if ((fields < 2 && lamp.radius != defaults.radius) || (fields < 3 && lamp.fov != defaults.fov) ||
        (fields < 4 && lamp.intensity != defaults.intensity))
        std::abort();
    return 0;
}
