// The game commands by which a player asks for something for himself
// (end-user access): suicide, on a server at once and from a client as a
// request; the server's game-mode test switch; and the switches of the
// program's debug output and of the network manager's state traces.
#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/IoNetwork/NetworkManager.h"
#include "TWMainNewRend/Setup.h"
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
Setup* setup() { return theSetup; }
io::NetworkManager* network() { return io::networkManager; }

ConsoleMethodList& endUser() { return twMainConsoleMethods(GCGGameEndUser); }

ConsoleObjectScope s_scope("Game", c_endUserAccess);

auto s_suicide = consoleInstanceCommand(endUser(), "suicide", &game, [](Game& g) {
    if (auto* host = dynamic_cast<GameServer*>(&g))
        host->players().suicide(-1);
    else if (auto* client = dynamic_cast<GameClient*>(&g))
        client->requests().requestSuicide();
});
auto s_gameModeTest = consoleInstanceProperty(
    endUser(), "gameModeTest", &server, [](GameServer& s) { return s.round().gameModeTest; },
    [](GameServer& s, bool on) { s.round().gameModeTest = on; });
// The line goes out before the switch silences its level.
auto s_debugCallbackDisabled = consoleInstanceProperty(
    endUser(), "debugCallbackDisabled", &setup, [](Setup& s) { return s.logSwitches().m_debugCallbackDisabled.load(); },
    [](Setup& s, bool on) {
        if (on)
            DebugMessage(DTDebug, "TWMainNewRend\\GameConsoleRequests", __LINE__) << "*** TURNING OFF DEBUG OUTPUT ***";
        s.logSwitches().m_debugCallbackDisabled = on;
    });
auto s_dumpNetworkDebugStats = consoleInstanceVariable(endUser(), "dumpNetworkDebugStats", &network,
                                                       &io::NetworkManager::m_debugStats);

} // namespace gameConsoleRequestsLocal
} // namespace

} // namespace tovi::tw
