/*
 * The windowed client's HUD feed: the frame's game values the HUD update
 * reads, gathered from the running game and its local player.
 *
 *     HudFrame frame; float forward[3];
 *     if (gatherHudFrame(game, localId, frame, forward)) menu.updateHud(dt, 1.0f, frame, forward);
 *
 * Main thread only.
 */
#pragma once

#include "TWMenu/HudFrame.h"

namespace tovi::kov2::world {
class IGame;
class IObject;
} // namespace tovi::kov2::world

namespace tovi::tw {

// False without the local player of that id.
bool gatherHudFrame(kov2::world::IGame* game, int localPlayerId, HudFrame& frame, float forward[3]);
// The depth a submarine's ballast asks for: minus the dive of the first of
// its floats that has a float's physics node; 0 without one.
float floatsWantedDepth(kov2::world::IObject* vehicle);

} // namespace tovi::tw
