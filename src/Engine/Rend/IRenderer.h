/*
 * The renderer: the one object through which the engine touches the
 * graphics device (the singleton rend::renderer, null while no renderer
 * exists). Only the display mode query lives here so far; the rest of the
 * interface arrives with the rendering subsystem.
 *
 * A renderer without a device (the null renderer of dedicated servers and
 * tools) answers a display mode of 0 x 0 pixels.
 */
#pragma once

#include "Engine/Core/IBase.h"

#include <cstdint>

namespace tovi::kov2::rend {

// One entry of the renderer's display mode list.
struct DisplayMode {
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t bitsPerPixel = 0;
    int32_t refreshRate = 0; // Hz
    uint8_t flags = 0;
};

class IRenderer : public IBase {
public:
    static constexpr uint32_t c_iid = 500000;

    // The mode in use; width and height 0 without a device.
    virtual const DisplayMode& getCurrentDisplayMode() = 0;

protected:
    ~IRenderer() = default;
};

extern IRenderer* renderer;

} // namespace tovi::kov2::rend
