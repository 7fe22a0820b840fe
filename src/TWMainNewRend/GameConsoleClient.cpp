// The game commands of a joined game: connecting and reconnecting, the
// local player, prediction and network tuning. Client rows are missing
// without a game client; the network rows need the network manager.
#include <algorithm>

#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/IoNetwork/NetworkManager.h"
#include "Engine/IoNetworkProtocolNew/INetClient.h"
#include "Engine/IoNetworkProtocolNew/NetServer.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/WorldManagers.h"
#include "TWMainNewRend/ClientShell.h"
#include "TWMainNewRend/GameSession.h"
#include "TWMainNewRend/TWMainConsole.h"
#include "TWMultiPlayer/ClientConnection.h"
#include "TWMultiPlayer/GameClient.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/ServerPlayers.h"

namespace tovi::tw {

namespace {
namespace gameConsoleClientLocal {

using namespace kov2;

// Ties console names to whichever game is running when a command is used. Rows hand over lookup
// functions because the current game can change while the rows stay. Those for a joined game look
// up GameClient; those that also serve a host look up the common Game and branch with
// dynamic_cast, a client passing the work to its session or requests and a server doing it
// directly. Creating the local player, connecting and reconnecting go through GameSession and sit
// in the level list; all other rows go in the rounds list.
constexpr const char* c_gameConsoleClientSource = "TWMainNewRend\\GameConsoleClient";

// The cast answers null both for a null current game and for a game of another kind, such as a
// server, so one null test covers both.
GameClient* client() { return dynamic_cast<GameClient*>(world::getCurrentGame()); }
// Wider than client(): it accepts client and server games alike, so the rows that use it must find
// out which one they were given.
Game* game() { return dynamic_cast<Game*>(world::getCurrentGame()); }
// Reads the global pointer at each call, so a manager created or replaced later is picked up.
io::NetworkManager* network() { return io::networkManager; }
// The address of a variable is never null, so this row, unlike the client ones, needs no running
// game.
bool* autoPingAdjust() { return &useAutoPingAdjust; }

ConsoleMethodList& level() { return twMainConsoleMethods(GCGGameLevel); }
ConsoleMethodList& rounds() { return twMainConsoleMethods(GCGGameRounds); }

ConsoleObjectScope s_scope("Game", c_fullAccess);

// ---- level, players, teams ----
auto s_createLocalPlayer = consoleInstanceCommand(
    level(), "createLocalPlayer", &consoleSession, [](GameSession& s, const std::string& name, int team) {
        return s.createLocalPlayer(name, team, GameSession::c_playerControlMap);
    });
auto s_connectToServer =
    consoleInstanceCommand(level(), "connectToServer", &consoleSession,
                           [](GameSession& s, const std::string& address, const std::string& name) {
                               // Only a result of 1 becomes true for the console. Any other code,
                               // non-zero ones included, becomes false, which a plain conversion
                               // to bool would not give.
                               return s.connectToServer(address, name, 0, "") == 1;
                           });
auto s_reconnect =
    consoleInstanceCommand(level(), "reconnect", &consoleSession, [](GameSession& s) { s.reconnect(""); });

// ---- client tuning ----
auto s_clientsidePrediction = consoleInstanceProperty(
    rounds(), "clientsidePrediction", &client, [](GameClient& c) { return c.prediction().getLocalSimulation(); },
    [](GameClient& c, bool on) { c.prediction().setLocalSimulation(on); });
auto s_clientsideSleepingPhysics = consoleInstanceProperty(
    rounds(), "clientsideSleepingPhysics", &client, [](GameClient& c) { return c.prediction().getDistanceCulling(); },
    [](GameClient& c, bool on) { c.prediction().setDistanceCulling(on); });
auto s_clientsideSleepingPhysicsDist = consoleInstanceProperty(
    rounds(), "clientsideSleepingPhysicsDist", &client, [](GameClient& c) { return c.prediction().getFarDistance(); },
    [](GameClient& c, float distance) { c.prediction().setFarDistance(distance); });
// The cast gives the getter the same float type that the setter takes.
auto s_commandRate = consoleInstanceProperty(
    rounds(), "commandRate", &client, [](GameClient& c) { return float(c.session().getCommandRate()); },
    [](GameClient& c, float rate) { c.session().setCommandRate(rate); });
// A client can only ask for the team, while a server sets it at once. The local player looked up
// first serves the server branch alone, where a null one means nothing happens; the client branch
// takes the player from its own session. Team -1 is dropped on a client but handed on to setTeam
// on a server.
auto s_setTeam = consoleInstanceCommand(rounds(), "setTeam", &game, [](Game& g, int team) {
    world::IPlayer* local = world::playerManager != nullptr ? world::playerManager->getLocalPlayer() : nullptr;
    if (auto* c = dynamic_cast<GameClient*>(&g)) {
        if (team != -1)
            c->requests().requestTeam(c->session().getLocalPlayer(), team);
    } else if (auto* server = dynamic_cast<GameServer*>(&g); server != nullptr && local != nullptr) {
        server->players().setTeam(local, team);
    }
});
// A switch carried as a float: any value but 0 turns it on, so 0.5 is stored as on and reads back
// as 1. Without a net client it reads 0.
auto s_networkStatsGatheringEnabled = consoleInstanceProperty(
    rounds(), "networkStatsGatheringEnabled", &client,
    [](GameClient& c) { return c.session().getNetClient() != nullptr && c.session().getNetClient()->getStatsEnabled() ? 1.0f : 0.0f; },
    [](GameClient& c, float value) {
        // With no net client the value is dropped, not kept for a later connection.
        if (c.session().getNetClient() != nullptr)
            c.session().getNetClient()->setStatsEnabled(value != 0.0f);
    });
auto s_interpolationTime = consoleInstanceVariable(rounds(), "interpolationTime", &network,
                                                   &io::NetworkManager::m_interpolationDelay);
auto s_extrapolationTime = consoleInstanceVariable(rounds(), "extrapolationTime", &network,
                                                   &io::NetworkManager::m_extrapolationLimit);
auto s_showAIStats = consoleInstanceVariable(rounds(), "showAIStats", &consoleClientShell, &ClientShell::m_showAIStats);
// On a host this stops the server itself, not just the local player's part in it. A game that is
// neither client nor server is left alone.
auto s_disconnect = consoleInstanceCommand(rounds(), "disconnect", &game, [](Game& g) {
    if (auto* c = dynamic_cast<GameClient*>(&g))
        c->session().disconnect(0);
    else if (auto* server = dynamic_cast<GameServer*>(&g))
        server->stopServer();
});
auto s_connectionType = consoleInstanceProperty(
    rounds(), "connectionType", &game,
    [](Game& g) {
        auto* c = dynamic_cast<GameClient*>(&g);
        // The cast gives both arms one type. A game that is not a client has no connection type of
        // its own here and reports the fixed CTLanT1.
        return c != nullptr ? ConnectionType(c->session().getConnectionType()) : CTLanT1;
    },
    [](Game& g, ConnectionType type) {
        if (auto* c = dynamic_cast<GameClient*>(&g)) {
            // setConnectionType logs the type and ignores CTNumTypes.
            c->session().setConnectionType(type);
            // Leaves before the warning, which is meant only for games that are not clients.
            return;
        }
        DebugMessage(DTWarning, c_gameConsoleClientSource, __LINE__)
            << "call to unimplemented method, should set the serverlimit for bandwidth";
    });
auto s_packetDropRatio = consoleInstanceProperty(
    rounds(), "packetDropRatio", &game,
    [](Game& g) {
        // Both returns have to be float, since a lambda without a stated return type must deduce
        // the same one from each.
        if (auto* c = dynamic_cast<GameClient*>(&g))
            return c->session().getNetClient() != nullptr ? c->session().getNetClient()->getPacketLoss() : 0.0f;
        // Reached only when the game is not a client. A game of neither kind, or a server without
        // its net server, reads 0.
        auto* server = dynamic_cast<GameServer*>(&g);
        return server != nullptr && server->getNetServer() != nullptr ? server->getNetServer()->getPacketLoss() : 0.0f;
    },
    [](Game& g, float ratio) {
        // Limits the ratio once for both branches: 1.5 becomes 1 and -0.2 becomes 0.
        ratio = std::clamp(ratio, 0.0f, 1.0f);
        if (auto* c = dynamic_cast<GameClient*>(&g)) {
            // The ratio lives in the net client, so without one it is lost and the property goes
            // on reading 0.
            if (c->session().getNetClient() != nullptr)
                c->session().getNetClient()->setPacketLoss(ratio);
        } else if (auto* server = dynamic_cast<GameServer*>(&g); server != nullptr && server->getNetServer() != nullptr) {
            server->getNetServer()->setPacketLoss(ratio);
        }
    });
auto s_showNetworkInfo =
    consoleInstanceVariable(rounds(), "showNetworkInfo", &consoleClientShell, &ClientShell::m_showNetworkInfo);
// The object behind this row is the bool itself, with no member to point at, so two small lambdas
// read and write it through the reference.
auto s_useAutoPingAdjust = consoleInstanceProperty(
    rounds(), "useAutoPingAdjust", &autoPingAdjust, [](bool& on) { return on; }, [](bool& on, bool value) { on = value; });

} // namespace gameConsoleClientLocal
} // namespace

} // namespace tovi::tw
