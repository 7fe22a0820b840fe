/*
 * Reports success for a level load whatever its three string arguments hold.
 */
#include "TWMainNewRend/Game.h"

namespace tovi::tw {

bool Game::loadLevel(const std::string&, const std::string&, const std::string&)
{
    return true;
}

} // namespace tovi::tw
