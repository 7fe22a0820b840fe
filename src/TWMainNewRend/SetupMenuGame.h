/*
 * The running game as the spawn screen, the debriefing and the in-game map
 * see it: answered from the game client, or on a listen server from the
 * game server, each call looking the players and objects up afresh.
 *
 *     std::unique_ptr<IMenuGame> game = makeSetupMenuGame();
 *
 * Main thread only.
 */
#pragma once

#include <memory>

#include "TWMenu/MenuGame.h"

namespace tovi::tw {

std::unique_ptr<IMenuGame> makeSetupMenuGame();

} // namespace tovi::tw
