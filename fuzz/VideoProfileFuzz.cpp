// Profile and video settings files from arbitrary bytes: a settings folder
// may hold anything. The readers must stay inside the text, give a profile
// name without quotes, and give either no mode or one inside the sizes a
// window can have.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "TWMainNewRend/VideoProfile.h"
#include "FuzzTarget.h"

namespace {

using halvo::fuzz::require;

} // namespace

HALVO_FUZZ_TARGET(video_profile)(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string name;
    if (tovi::tw::findProfileName(text, name))
        require(name.find('"') == std::string::npos, "quote left in a profile name");
    tovi::tw::DisplayMode mode;
    if (tovi::tw::findDisplayMode(text, mode)) {
        require(mode.width >= 1 && mode.width <= 16384, "width outside the window sizes");
        require(mode.height >= 1 && mode.height <= 16384, "height outside the window sizes");
    } else {
        require(mode.width == 800 && mode.height == 600 && mode.bits == 32, "failed read changed the mode");
    }
    (void)tovi::tw::parseLoadCounter(data, size);
    return 0;
}
