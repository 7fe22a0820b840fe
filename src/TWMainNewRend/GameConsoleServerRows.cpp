// The game commands for AI players, spawned or not, objects at a player's
// camera, the connections' statistics flags, the debug lines, the mouse
// look, the AI's debug tools' switches, the campaign's settings and the sound's language folder. Server rows are missing without a game
// server; the application's rows always run.
#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "TWGame/GameEnums.h"
#include "TWMainNewRend/Setup.h"
#include "TWMainNewRend/SoundSetup.h"
#include "TWMainNewRend/TWMainConsole.h"
#include "TWMultiPlayer/GameClient.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/ServerDamage.h"
#include "TWMultiPlayer/ServerAdministration.h"
#include "TWMultiPlayer/ServerPlayers.h"

namespace tovi::tw {

namespace {
namespace gameConsoleServerRowsLocal {

using namespace kov2;

Setup* setup() { return theSetup; }
Game* game() { return dynamic_cast<Game*>(world::getCurrentGame()); }
GameServer* server() { return dynamic_cast<GameServer*>(world::getCurrentGame()); }

ConsoleMethodList& level() { return twMainConsoleMethods(GCGGameLevel); }
ConsoleMethodList& rounds() { return twMainConsoleMethods(GCGGameRounds); }

ConsoleObjectScope s_scope("Game", c_fullAccess);

auto s_mouseLook = consoleInstanceVariable(level(), "mouseLook", &consoleClientShell, &ClientShell::m_mouseLook);
auto s_aiPathfindingDebuggingActive = consoleInstanceVariable(level(), "aiPathfindingDebuggingActive",
                                                              &consoleClientShell,
                                                              &ClientShell::m_aiPathfindingDebuggingActive);
auto s_aiSensingDebuggingActive = consoleInstanceVariable(level(), "aiSensingDebuggingActive", &consoleClientShell,
                                                          &ClientShell::m_aiSensingDebuggingActive);
// The fourth value turns the bot's free camera; the bot itself spawns where its group stands.
auto s_createAIPlayer = consoleInstanceCommand(
    level(), "createAIPlayer", &game,
    [](Game& g, const std::string& name, int team, KitType kit, Vec3 rotation) {
        if (auto* s = dynamic_cast<GameServer*>(&g))
            s->players().createAIPlayer(name, team, kit, rotation);
        else
            g.createAIPlayer(); // a client only reports that the row is the server's
    },
    consoleDefaults(Vec3()));
auto s_createUnspawnedAIPlayer =
    consoleInstanceCommand(level(), "createUnspawnedAIPlayer", &game, [](Game& g, const std::string& name, int team) {
        if (auto* s = dynamic_cast<GameServer*>(&g))
            s->administration().addUnspawnedAIPlayer(name, team);
        else
            g.createUnspawnedAIPlayer(); // a client only reports that the row is the server's
    });
// Without menus no sound option asks for the install language: the directory stands as given.
auto s_addLanguageRunTimeDirectory = consoleCommand(level(), "addLanguageRunTimeDirectory", [](const std::string& dir) {
    if (ISoundServices* sound = getSoundServices())
        sound->addRunTimeDirectory("Language", dir);
});
auto s_setCampaignScores = consoleInstanceCommand(level(), "setCampaignScores", &setup,
                                                  [](Setup& s, int score) { s.session().m_campaignScore = score; });
auto s_setCampaignDifficulty = consoleInstanceCommand(
    level(), "setCampaignDifficulty", &setup, [](Setup& s, float value) { s.session().m_campaignDifficulty = value; });
auto s_spawnObject = consoleInstanceCommand(level(), "spawnObject", &server, [](GameServer& s, const std::string& name) {
    return s.administration().spawnObjectAtPlayerCamera(name);
});
auto s_getStatsGatheringEnabled = consoleInstanceCommand(
    level(), "getStatsGatheringEnabled", &server, [](GameServer& s, int id) { return s.administration().getStatsGatheringEnabled(id); });
auto s_setStatsGatheringEnabled =
    consoleInstanceCommand(level(), "setStatsGatheringEnabled", &server,
                           [](GameServer& s, int id, bool on) { s.administration().setStatsGatheringEnabled(id, on); });
auto s_clearDebugLines = consoleInstanceCommand(level(), "clearDebugLines", &server, [](GameServer& s) { s.damage().clearDebugLines(); });

auto s_setMissionNr = consoleInstanceCommand(rounds(), "setMissionNr", &setup,
                                             [](Setup& s, uint32_t mission) { s.session().m_missionNr = mission; });
auto s_enableConFileCache =
    consoleInstanceVariable(rounds(), "enableConFileCache", &consoleSession, &GameSession::m_conFileCache);

} // namespace gameConsoleServerRowsLocal
} // namespace

} // namespace tovi::tw
