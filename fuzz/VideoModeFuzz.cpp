// Video modes from arbitrary bytes: the saved desktop mode record and the
// display's mode list with lookups in it. The record must be refused or give
// sane sizes; the lists must hold only sane modes, the two small modes
// always among them, and a lookup must answer -1 or a matching index.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Engine/RendPCOpenGL/VideoModes.h"
#include "FuzzTarget.h"

using namespace tovi::kov2::rend;

namespace {

using halvo::fuzz::require;

int32_t take32(const uint8_t*& data, size_t& size)
{
    int32_t value = 0;
    size_t n = size < 4 ? size : 4;
    std::memcpy(&value, data, n);
    data += n;
    size -= n;
    return value;
}

} // namespace

HALVO_FUZZ_TARGET(video_mode)(const uint8_t* data, size_t size)
{
    DisplayMode saved;
    if (readDisplayModeRecord(data, size, saved))
        require(saved.width > 0 && saved.height > 0 && saved.width <= c_maxModeEdge &&
                    saved.height <= c_maxModeEdge,
                "record with an absurd size accepted");

    // The rest as display modes (4 int32 each), then requests.
    std::vector<tovi::platform::VideoMode> found;
    const uint8_t* at = data;
    size_t left = size;
    const int32_t count = left >= 4 ? (take32(at, left) & 0x3f) : 0;
    for (int32_t i = 0; i < count && left >= 16; ++i) {
        tovi::platform::VideoMode mode;
        mode.width = take32(at, left);
        mode.height = take32(at, left);
        mode.bitsPerPixel = take32(at, left);
        mode.refreshRate = take32(at, left);
        found.push_back(mode);
    }
    std::vector<DisplayMode> monitor = selectMonitorModes(found, (count & 1) != 0);
    std::vector<DisplayMode> modes = selectDisplayModes(monitor);
    require(modes.size() >= 2, "a small mode is missing");
    for (const DisplayMode& mode : modes)
        require(mode.width > 0 && mode.height > 0 && mode.width <= c_maxModeEdge && mode.height <= c_maxModeEdge &&
                    (mode.bitsPerPixel == 16 || mode.bitsPerPixel == 32),
                "a listed mode is absurd");
    while (left >= 16) {
        DisplayMode request;
        request.width = take32(at, left);
        request.height = take32(at, left);
        request.bitsPerPixel = take32(at, left);
        request.refreshRate = take32(at, left);
        request.flags = uint8_t(request.refreshRate >> 24);
        int32_t index = findVideoMode(modes, request);
        require(index >= -1 && index < int32_t(modes.size()), "lookup outside the list");
        if (index >= 0)
            require(modes[size_t(index)].width == request.width && modes[size_t(index)].height == request.height,
                    "lookup found another size");
    }
    return 0;
}
