/*
 * Keeps the shared effect state in plain globals behind small functions. Where the service behind
 * a reading is absent, the function falls back to a neutral value: scale 1, frame 0, water level
 * 0. The pools depend on call order, since allocateEffectMemory() can serve from a pool only once
 * createEffectPool() has made it.
 */
#include "Engine/WorldObjTemplFx/EffectServices.h"

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/MemoryPool.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/Rend/IRenderer.h"

namespace tovi::kov2::world {

namespace {

const char* const c_effectServicesSource = "Engine\\WorldObjTemplFx\\EffectServices";
constexpr uint32_t c_poolBlockElements = 4096;

IntensityScaleSource g_intensityScale = nullptr;
IMemoryPool* g_pools[EPCount] = {};

} // namespace

bool particlesDisabled = false;

float getIntensityScale() { return g_intensityScale != nullptr ? g_intensityScale() : 1.0f; }

void setIntensityScaleSource(IntensityScaleSource source) { g_intensityScale = source; }

uint32_t rendererFrameNumber()
{
    return rend::renderer != nullptr ? static_cast<uint32_t>(rend::renderer->getFrameNumber()) : 0u;
}

float waterHeightAtOrigin()
{
    return geom::terrainBase != nullptr ? geom::terrainBase->getWaterLevel(0.0f, 0.0f) : 0.0f;
}

void createEffectPool(EffectPool pool, size_t elementSize)
{
    if (g_pools[pool] != nullptr)
        return;
    auto size = static_cast<uint32_t>(elementSize);
    // The second argument is the element size times 4096, so 64-byte elements pass 262144. The
    // product is 32-bit and wraps from elements of 1 MiB upwards.
    g_pools[pool] = createMemoryPool(size, size * c_poolBlockElements, 0, c_classIdMemoryPoolStandard);
}

void* allocateEffectMemory(EffectPool pool, size_t size)
{
    if (g_pools[pool] == nullptr) {
        DebugMessage(DTError, c_effectServicesSource, __LINE__) << "mem err";
        return nullptr;
    }
    return g_pools[pool]->alloc(size);
}

void freeEffectMemory(EffectPool pool, void* memory)
{
    if (memory != nullptr && g_pools[pool] != nullptr)
        g_pools[pool]->free(memory);
}

} // namespace tovi::kov2::world
