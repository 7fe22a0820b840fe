// The game commands for levels: saving the server settings, spawning
// players and objects, skins and kits, the precache script,
// the combat area and setting the current level.
#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "TWGame/Game.h"
#include "TWGame/GameEnums.h"
#include "TWMainNewRend/GameSession.h"
#include "TWMainNewRend/ServerShell.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/ServerAdministration.h"
#include "TWMultiPlayer/ServerRounds.h"
#include "TWMainNewRend/NameTagDrawer.h"
#include "TWMainNewRend/Setup.h"
#include "TWMainNewRend/TWMainConsole.h"

namespace tovi::tw {

namespace {
namespace gameConsoleLevelLocal {

using namespace kov2;

// Binds console rows to the running program through small accessors that are handed over by
// address, so the set-up, drawer or game is looked up when a row is used and not while the row
// objects are being initialised. Rows that concern the program as a whole go through the set-up or
// the session, and rows that concern play go through the current game. Where a server has its own
// way to do a job, the row tests for it and otherwise uses the game's general method.
Setup* setup() { return theSetup; }
NameTagDrawer* nameTags() { return theSetup != nullptr ? theSetup->getNameTagDrawer() : nullptr; }
// The running game when it is ours (server or client); the rows that need a game are missing without one.
Game* game() { return dynamic_cast<Game*>(world::getCurrentGame()); }
ConsoleMethodList& methods() { return twMainConsoleMethods(GCGGameLevel); }

// The rows below give only their method name, and the object name and access level come from this
// scope. Objects in one source file are initialised from top to bottom, so it has to stay above
// them.
ConsoleObjectScope s_scope("Game", c_fullAccess);

// The shell is handed its own live settings member, so what gets saved is whatever earlier
// commands have left there.
auto s_saveServerSettings = consoleInstanceCommand(methods(), "saveServerSettings", &setup, [](Setup& s) {
    s.serverShell().saveServerSettings(s.serverShell().m_serverSettings);
});
auto s_setNameTagDistance =
    consoleInstanceCommand(methods(), "setNameTagDistance", &setup,
                           [](Setup& s, float distance, float scope) { s.setNameTagDistance(distance, scope); });
// The values go to the log as a warning and the lambda returns nothing, so a script gets no result
// from this row.
auto s_getNameTagDistance = consoleInstanceCommand(methods(), "getNameTagDistance", &nameTags, [](NameTagDrawer& tags) {
    DebugMessage(DTWarning, "TWMainNewRend\\Setup", __LINE__)
        << "QXV: getNameTagDistance : " << tags.getDistance() << " : " << tags.getScope();
});
auto s_intensityScale =
    consoleInstanceVariable(methods(), "intensityScale", &consoleClientShell, &ClientShell::m_intensityScale);
// A server's rounds spawn the player; another game answers itself.
auto s_spawnPlayer = consoleInstanceCommand(methods(), "spawnPlayer", &game, [](Game& g, int playerId) {
    // The cast is made on each call because the current game can be a server at one time and a
    // client at another.
    if (auto* server = dynamic_cast<GameServer*>(&g))
        server->rounds().spawnPlayerById(playerId);
    else
        g.spawnPlayerById(playerId);
});
auto s_spawnTemplateName =
    consoleInstanceCommand(methods(), "spawnTemplateName", &game,
                           [](Game& g, int playerId, const std::string& name) { g.spawnTemplateName(playerId, name); });
auto s_setTeamSkin = consoleInstanceCommand(methods(), "setTeamSkin", &game, [](Game& g, int team, const std::string& name) {
    g.setTeamSkin(team, name);
});
auto s_setKit = consoleInstanceCommand(methods(), "setKit", &game, [](Game& g, int team, KitType kit, const std::string& name) {
    g.setKit(team, kit, name);
});
auto s_writePrecache =
    consoleInstanceCommand(methods(), "writePrecache", &game, [](Game& g) { return writePrecache(g.getGameLevelPath()); });
auto s_getGameLevelPath =
    consoleInstanceCommand(methods(), "getGameLevelPath", &game, [](Game& g) { return g.getGameLevelPath(); });
auto s_setUseActiveCombatArea = consoleInstanceCommand(methods(), "setUseActiveCombatArea", &game,
                                                       [](Game& g, bool use) { g.setUseActiveCombatArea(use); });
auto s_setActiveCombatArea =
    consoleInstanceCommand(methods(), "setActiveCombatArea", &game,
                           [](Game& g, float x1, float y1, float x2, float y2) { g.setActiveCombatArea(x1, y1, x2, y2); });
auto s_spawnObjectAt = consoleInstanceCommand(
    methods(), "spawnObjectAt", &game, [](Game& g, const std::string& name, Vec3 position, Vec3 rotation) {
        // The lambda's return type is deduced, so both branches must return exactly the same type
        // or this stops compiling.
        if (auto* server = dynamic_cast<GameServer*>(&g))
            return server->administration().spawnObjectAt(name, position, rotation);
        return g.spawnObjectAt(name, position, rotation);
    });
// Bound to the session and not to game(), so the row itself doesn't need a current Game. The
// control map is fixed here, and the caller picks just the name and team.
auto s_createLocalPlayer = consoleInstanceCommand(
    methods(), "createLocalPlayer", &consoleSession, [](GameSession& s, const std::string& name, int team) {
        return s.createLocalPlayer(name, team, GameSession::c_playerControlMap);
    });
auto s_setCurrentLevel =
    consoleInstanceCommand(methods(), "setCurrentLevel", &setup,
                           [](Setup& s, const std::string& map, const std::string& mode, const std::string& mod) {
                               // All three arguments are strings, so swapping two would still
                               // compile; the order is map, mode, mod.
                               s.serverShell().setCurrentLevel(map, mode, mod);
                           });

} // namespace gameConsoleLevelLocal
} // namespace

} // namespace tovi::tw
