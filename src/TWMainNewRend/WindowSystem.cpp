// The program's choice between a windowed and a headless client, the
// window system's event pump.
#include <string>

#include "Engine/Core/DebugMessage.h"
#include "Platform/PlatformRegistry.h"
#include "Platform/Video/PlatformVideo.h"
#include "TWMainNewRend/RenderSetup.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_windowSystemSource = "TWMainNewRend\\WindowSystem";

} // namespace

// False means the process runs headless, which is a normal outcome: both reasons are logged as
// information, not as errors. The full-screen setting is touched only once video has started.
bool startWindowSystem(RenderSetup& render)
{
    if (!platform::isDisplayAvailable()) {
        DebugMessage(DTInfo, c_windowSystemSource, __LINE__)
            << "No display (DISPLAY, WAYLAND_DISPLAY and SDL_VIDEODRIVER are unset): running headless";
        return false;
    }
    std::string error;
    if (!platform::startVideo(error)) {
        DebugMessage(DTInfo, c_windowSystemSource, __LINE__) << "Video does not start (" << error << "): running headless";
        return false;
    }
    std::string fullScreen;
    // Full screen needs a value that can be read and is exactly "1"; a missing value or any other
    // text gives a window.
    render.setFullScreen(platform::readRegistryValue(c_fullScreenRegistryValue, 1, fullScreen) && fullScreen == "1");
    return true;
}

void pumpWindowSystem() { platform::pumpVideoEvents(); }

} // namespace tovi::tw
