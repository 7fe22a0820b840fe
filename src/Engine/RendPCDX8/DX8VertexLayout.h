/*
 * Engine vertex formats as the device draws them: the attribute slots,
 * sizes and offsets of each component, in the order the format word lays
 * them out (see VertexBlock.h), and the check that a format can be drawn.
 *
 *     platform::DeviceVertexLayout layout;
 *     if (checkVertexFormat(format) == nullptr && describeVertexLayout(format, layout)) ...
 */
#pragma once

#include <cstdint>

#include "Platform/GraphicsDevice.h"

namespace tovi::kov2::rend {

// The bits a drawable format may carry: the components and the two
// engine-only marks. Bits 0x20, 0x80 and 30-31 mean nothing to a draw.
constexpr uint32_t c_vertexFormatDrawableBits = 0x3FFFFF5Fu;

// Null when the format can be drawn, else what is wrong with it.
const char* checkVertexFormat(uint32_t vertexFormat);
// The layout of the format's vertices; its stride is the format's size.
// False for a format checkVertexFormat refuses.
bool describeVertexLayout(uint32_t vertexFormat, platform::DeviceVertexLayout& layout);

} // namespace tovi::kov2::rend
