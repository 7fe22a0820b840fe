/*
 * Keeps a few values shared by the whole process behind plain functions: the layers above write
 * them, world objects read them.
 */
#include "Engine/WorldObject/WorldServices.h"

namespace tovi::kov2::world {

namespace {

Vec3 s_sunDirection(0.0f, 0.707f, 0.707f);
GameStateSource s_gameStateSource = nullptr;
uint32_t s_worldTicks = 0;

} // namespace

IAIMain* aiMain = nullptr;

const Vec3& getSunDirection() { return s_sunDirection; }

// Stored as given, so the caller has to normalise it.
void setSunDirection(const Vec3& direction) { s_sunDirection = direction; }

// Asks the source on each call; nothing is cached.
int32_t getGameState() { return s_gameStateSource != nullptr ? s_gameStateSource() : 0; }

void setGameStateSource(GameStateSource source) { s_gameStateSource = source; }

uint32_t getWorldTickCount() { return s_worldTicks; }

void advanceWorldTickCount() { ++s_worldTicks; }

} // namespace tovi::kov2::world
