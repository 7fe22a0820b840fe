// A renderer for the block tests and the vertex format fuzz target: its
// blocks and mappers are the PC ones, over the fake device `Device` it owns.
#pragma once

#include <cstdint>

#include "Engine/RendNullD/NullDRenderer.h"
#include "Engine/RendPCDX8/DX8BlockMappers.h"
#include "Engine/RendPCDX8/DX8Blocks.h"
#include "Platform/GraphicsDevice.h"

namespace tovi::kov2::rend {

// Overrides the null renderer's factory hooks so that blocks created through it are working device
// blocks that talk to a `Device` held by value. Callers reach that device through getDevice, while
// tests read its records straight from the public member. The flags given to a create call pick
// the block's class and are passed on unchanged to its constructor.
template <class Device>
class DX8BlockRenderer : public NullDRenderer {
public:
    platform::IGraphicsDevice* getDevice() override { return &device; }
    int32_t getFrameNumber() override { return frame; }
    IDX8VertexBlockMapper* createVertexBlockMapper(DX8BlockManager* manager, DX8BlockCluster* cluster,
                                                   platform::IGraphicsDevice* d, uint32_t format,
                                                   uint32_t flags) override
    {
        return new PCDX8VertexBlockMapper(manager, cluster, d, format, flags);
    }
    IDX8IndexBlockMapper* createIndexBlockMapper(DX8BlockManager* manager, DX8BlockCluster* cluster,
                                                 platform::IGraphicsDevice* d, bool is32Bit, uint32_t flags) override
    {
        return new PCDX8IndexBlockMapper(manager, cluster, d, is32Bit, flags);
    }
    IDX8VertexBlock* createDeviceVertexBlock(DX8BlockManager* manager, uint32_t flags, uint32_t format,
                                             uint32_t count) override
    {
        // A block with BLSysMem set lives in plain memory whatever other flags it carries, as this
        // test comes first.
        if (flags & BLSysMem)
            return new DX8SysmemVertexBlock(manager, flags, format, count);
        return new PCDX8VertexBlock(manager, flags, format, count);
    }
    IDX8IndexBlock* createDeviceIndexBlock(DX8BlockManager* manager, uint32_t flags, bool is32Bit,
                                           uint32_t count) override
    {
        if (flags & BLSysMem)
            return new DX8SysmemIndexBlock(manager, flags, is32Bit, count);
        return new PCDX8IndexBlock(manager, flags, is32Bit, count);
    }

    Device device;
    // Stands still until a test sets it, so locks made without touching it fall in the same frame,
    // which decides whether a dynamic ring appends or discards.
    int32_t frame = 0;
};

} // namespace tovi::kov2::rend
