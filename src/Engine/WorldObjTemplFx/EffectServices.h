/*
 * What the effect classes share: the particle switch (Debug.enableParticles),
 * the game's effect intensity scale (Game.intensityScale, read through a
 * source the game installs), the renderer's frame number, the water level
 * that effects line up with, and the memory pools of the pooled effect
 * objects, which the module creates at its start and never frees:
 *
 *     world::setIntensityScaleSource([] { return theSetup->getIntensityScale(); });
 *     float rate = drawn * world::getIntensityScale();
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "Engine/World/IObject.h"
#include "Engine/WorldObject/WorldServices.h"

namespace tovi::kov2::world {

// Template classes of the effects (effect bundles: c_classIdEffectBundleTemplate).
constexpr uint32_t c_classIdEmitterTemplate = c_templateClassEmitter;
constexpr uint32_t c_classIdLensFlareTemplate = 38009;
constexpr uint32_t c_classIdLightTemplate = 38010;
constexpr uint32_t c_classIdParticleTemplate = 38011;
constexpr uint32_t c_classIdSpriteParticleTemplate = 38048;

// Set while Debug.enableParticles is off: only spawn effects run.
extern bool particlesDisabled;

using IntensityScaleSource = float (*)();
// The game's scale on every emitter's rate; 1 without a source.
float getIntensityScale();
void setIntensityScaleSource(IntensityScaleSource source);

// The renderer's count of ended frames; 0 without a renderer (and always on
// the null renderer).
uint32_t rendererFrameNumber();
// The water level of the live terrain at (0, 0); 0 without a terrain.
float waterHeightAtOrigin();

// The pools of the pooled effect objects, in the order the module makes them.
enum EffectPool { EPMeshParticle, EPEmitter, EPEffectBundle, EPSpriteParticle, EPCount };
// Makes the pool with elements of the size once; later calls keep it.
void createEffectPool(EffectPool pool, size_t elementSize);
// Pool memory; null, with an Error, before the pool exists.
void* allocateEffectMemory(EffectPool pool, size_t size);
void freeEffectMemory(EffectPool pool, void* memory);

} // namespace tovi::kov2::world
