// The game commands by which a player asks for something for himself
// (end-user access): suicide, on a server at once and from a client as a
// request; and the server's game-mode test switch.
#include "Engine/Core/ConsoleBinding.h"
#include "TWMainNewRend/TWMainConsole.h"
#include "TWMultiPlayer/GameClient.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/ServerPlayers.h"

namespace tovi::tw {

namespace {
namespace gameConsoleRequestsLocal {

using namespace kov2;

Game* game() { return dynamic_cast<Game*>(world::getCurrentGame()); }
GameServer* server() { return dynamic_cast<GameServer*>(world::getCurrentGame()); }

ConsoleMethodList& endUser() { return twMainConsoleMethods(GCGGameEndUser); }

ConsoleObjectScope s_scope("Game", c_endUserAccess);

auto s_suicide = consoleInstanceCommand(endUser(), "suicide", &game, [](Game& g) {
    if (auto* host = dynamic_cast<GameServer*>(&g))
        host->players().suicide(-1);
    else if (auto* client = dynamic_cast<GameClient*>(&g))
        client->requestSuicide();
});
auto s_gameModeTest = consoleInstanceProperty(
    endUser(), "gameModeTest", &server, [](GameServer& s) { return s.round().gameModeTest; },
    [](GameServer& s, bool on) { s.round().gameModeTest = on; });

} // namespace gameConsoleRequestsLocal
} // namespace

} // namespace tovi::tw
