/*
 * The graphics device: the one object through which the renderer reaches the
 * graphics hardware. The renderer owns it from its init to its shutdown and
 * hands it out through IRenderer::getDevice; the block and shader managers
 * only pass it on to the device objects the renderer's factories make.
 *
 * A renderer without a device (the null renderer of servers and tools)
 * answers null. The operations arrive with the device back ends.
 */
#pragma once

namespace tovi::platform {

class IGraphicsDevice {
public:
    virtual ~IGraphicsDevice() = default;
};

} // namespace tovi::platform
