// The game commands that act on the running game object itself: its player
// and map lists, votes, team-kill responses and renaming the local player
// (end-user access), and the team name lists and spawning at the camera
// (full access).
#include <algorithm>
#include <cstdint>

#include "Engine/Core/ConsoleBinding.h"
#include "TWGame/Game.h"
#include "TWMultiPlayer/GameClient.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/ServerAdministration.h"
#include "TWMultiPlayer/ServerPlayers.h"
#include "TWMultiPlayer/GhostManager.h"
#include "TWMainNewRend/TWMainConsole.h"

namespace tovi::tw {

namespace {
namespace gameConsoleGameLocal {

using namespace kov2;

// The running game when it is ours; the rows are missing without one.
Game* game() { return dynamic_cast<Game*>(world::getCurrentGame()); }

ConsoleMethodList& endUser() { return twMainConsoleMethods(GCGGameEndUser); }

ConsoleObjectScope s_endUserScope("Game", c_endUserAccess);

auto s_listPlayers = consoleInstanceCommand(endUser(), "listPlayers", &game, [](Game& g) {
    if (auto* server = dynamic_cast<GameServer*>(&g))
        return server->administration().listPlayers();
    return g.listPlayers();
});
auto s_listMaps = consoleInstanceCommand(endUser(), "listMaps", &game, [](Game& g) { return g.listMaps(); });
// Votes and team-kill responses: the server's own player acts at once, a client asks the server.
// The player-state codes a client sends to answer his last team killer.
constexpr int32_t c_forgiveTeamKiller = 2;
constexpr int32_t c_punishTeamKiller = 3;
struct VoteRequest {
    bool (ServerAdministration::*server)(int32_t);
    bool (ClientRequests::*client)(int32_t);
};
auto voteRow(const char* name, VoteRequest request)
{
    return consoleInstanceCommand(endUser(), name, &game, [request](Game& g, int target) {
        if (auto* server = dynamic_cast<GameServer*>(&g))
            return (server->administration().*request.server)(target);
        auto* client = dynamic_cast<GameClient*>(&g);
        return client != nullptr && (client->requests().*request.client)(target);
    });
}
auto s_voteMap = voteRow("voteMap", VoteRequest{&ServerAdministration::voteMap, &ClientRequests::voteMap});
auto s_voteKickPlayer = voteRow("voteKickPlayer", VoteRequest{&ServerAdministration::voteKickPlayer, &ClientRequests::voteKickPlayer});
auto s_voteKickTeamPlayer =
    voteRow("voteKickTeamPlayer", VoteRequest{&ServerAdministration::voteKickTeamPlayer, &ClientRequests::voteKickTeamPlayer});
auto s_tkForgive = consoleInstanceCommand(endUser(), "TKForgive", &game, [](Game& g) {
    if (auto* server = dynamic_cast<GameServer*>(&g))
        server->administration().tkForgive();
    else if (auto* client = dynamic_cast<GameClient*>(&g))
        client->requests().requestPlayerState(c_forgiveTeamKiller);
});
auto s_tkPunish = consoleInstanceCommand(endUser(), "TKPunish", &game, [](Game& g) {
    if (auto* server = dynamic_cast<GameServer*>(&g))
        server->administration().tkPunish();
    else if (auto* client = dynamic_cast<GameClient*>(&g))
        client->requests().requestPlayerState(c_punishTeamKiller);
});
auto s_changePlayerName = consoleInstanceCommand(endUser(), "changePlayerName", &game,
                                                 [](Game& g, const std::string& name) { return g.changePlayerName(name); });

ConsoleMethodList& rounds() { return twMainConsoleMethods(GCGGameRounds); }

ConsoleObjectScope s_fullScope("Game", c_fullAccess);

auto s_addFirstNameOnTeam =
    consoleInstanceCommand(rounds(), "addFirstNameOnTeam", &game,
                           [](Game& g, uint32_t team, const std::string& name) { g.addFirstNameOnTeam(int32_t(team), name); });
auto s_addSecondNameOnTeam =
    consoleInstanceCommand(rounds(), "addSecondNameOnTeam", &game,
                           [](Game& g, uint32_t team, const std::string& name) { g.addSecondNameOnTeam(int32_t(team), name); });
auto s_getRandomNameForTeam = consoleInstanceCommand(rounds(), "getRandomNameForTeam", &game,
                                                     [](Game& g, uint32_t team) { return g.getRandomName(int32_t(team)); });
auto s_randomNames = consoleInstanceProperty(
    rounds(), "randomNames", &game, [](Game& g) { return g.getRandomNames(); }, [](Game& g, bool on) { g.setRandomNames(on); });
auto s_spawnAtCameraPosition = consoleInstanceProperty(
    rounds(), "spawnAtCameraPosition", &game, [](Game& g) { return g.getSpawnAtCameraPosition(); },
    [](Game& g, bool on) { g.setSpawnAtCameraPosition(on); });
// Needs no game: it lives for the whole process and the next full correction reads it.
auto s_numDeltasPerBaseLine = consoleProperty(
    rounds(), "numDeltasPerBaseLine", [] { return uint32_t(GhostManager::numDeltasPerBaseLine); },
    [](uint32_t count) { GhostManager::numDeltasPerBaseLine = int32_t(std::min<uint32_t>(count, INT32_MAX)); });

} // namespace gameConsoleGameLocal
} // namespace

} // namespace tovi::tw
