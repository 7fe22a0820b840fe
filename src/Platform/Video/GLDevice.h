/*
 * The OpenGL 3.3 core back end of the graphics device, on an SDL window:
 *
 *     std::string error;
 *     std::unique_ptr<IGraphicsDevice> device(platform::createGLDevice(window, error));
 *
 * The device owns its context and makes it current on creation; it draws
 * user primitives with one small program whose inputs follow the vertex
 * format (screen-space positions are mapped through the viewport, others
 * pass as clip coordinates until the render states arrive). Main thread only.
 */
#pragma once

#include <string>

#include "Platform/GraphicsDevice.h"

namespace tovi::platform {

struct NativeWindow;

// Null, with the reason, when the window has no GL 3.3 core context.
IGraphicsDevice* createGLDevice(NativeWindow* window, std::string& error);

} // namespace tovi::platform
