// The console object "Hud": the in-game map's debug view, found only while
// the bound menu host has its in-game components.
#include "TWMenu/MenuBinding.h"
#include "TWMenu/MenuComponents.h"
#include "TWMenu/MenuConsole.h"
#include "TWMenu/MenuHost.h"
#include "TWMenu/MenuMapNode.h"

namespace tovi::tw {

namespace {
namespace mapConsoleLocal {

using namespace kov2;

MenuMapNode* mapNode()
{
    MenuHost* host = MenuBinding::bound();
    InGameComponents* inGame = host != nullptr ? host->inGameComponents() : nullptr;
    return inGame != nullptr ? &inGame->mapNode() : nullptr;
}

ConsoleObjectScope s_hudScope("Hud", c_fullAccess);

// Every object drawn whatever its team: answers the new state.
auto s_toggleDebugMap =
    consoleInstanceCommand(gameConsoleBindings(), "toggleDebugMap", &mapNode, [](MenuMapNode& map) { return map.toggleDebugMap(); });

// The sonar's sweep on the map, radians per draw.
ConsoleObjectScope s_gameScope("Game", c_fullAccess);

auto s_setSonarRotationSpeed = consoleInstanceCommand(gameConsoleBindings(), "setSonarRotationSpeed", &mapNode,
                                                      [](MenuMapNode& map, float speed) { map.setSonarRotationSpeed(speed); });

} // namespace mapConsoleLocal
} // namespace

} // namespace tovi::tw
