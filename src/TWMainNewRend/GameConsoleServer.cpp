// The game commands that act on the running game server: starting it and
// its round settings. Without a game server the console does not find them.
#include <algorithm>

#include "Engine/Core/ConsoleBinding.h"
#include "TWMainNewRend/TWMainConsole.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/ServerRounds.h"

namespace tovi::tw {

namespace {
namespace gameConsoleServerLocal {

using namespace kov2;

// Registers the rows that read and change the current game and its round settings. A row finds its
// target when it runs, by casting the current game to GameServer or to the wider Game, so rows
// bound to game() also work where the game is not a server. Plain values are bound straight to a
// RoundSettings field; others pass through a setter, a clamp or a cast first. Rows declared with
// level() and rounds() share the one console object Game and differ in their method group.
GameServer* server() { return dynamic_cast<GameServer*>(world::getCurrentGame()); }
// Points into the running server, so the address is good only as long as that server is. Being a
// finder, it is asked again for a later command instead of being stored.
RoundSettings* round()
{
    GameServer* s = server();
    return s != nullptr ? &s->round() : nullptr;
}
Game* game() { return dynamic_cast<Game*>(world::getCurrentGame()); }

// Holds a ratio between 0 and 2: 2.5 is stored as 2, -1 as 0, and 0.5 is kept. The four friendly
// fire rows share it so that their limits cannot drift apart.
float friendlyFireRatio(float value) { return std::clamp(value, 0.0f, 2.0f); }

// For fields that may take a value as it comes. A field with a rule attached needs its own row,
// since nothing is checked on this path.
template <class T>
auto roundVariable(ConsoleMethodList& list, const char* name, T RoundSettings::*field)
{
    return consoleInstanceVariable(list, name, &round, field);
}

ConsoleMethodList& level() { return twMainConsoleMethods(GCGGameLevel); }
ConsoleMethodList& rounds() { return twMainConsoleMethods(GCGGameRounds); }

ConsoleObjectScope s_scope("Game", c_fullAccess);

// Bound to Game and not to GameServer, so the row needs a current game but not a server.
auto s_maxNrOfPlayers = consoleInstanceProperty(
    level(), "maxNrOfPlayers", &game, [](Game& g) { return g.getMaxNrOfPlayers(); },
    [](Game& g, int count) { g.setMaxNrOfPlayers(count); });
// The defaults fill in for omitted arguments: an empty address and c_defaultPort. The result of
// StartServer is passed back to the console as the result of the command.
auto s_startServer = consoleInstanceCommand(
    level(), "startServer", &server,
    [](GameServer& s, const std::string& address, int port) { return s.StartServer(address, port, "", 0); },
    consoleDefaults(std::string(), int(GameServer::c_defaultPort)));
auto s_spawnPlayers = roundVariable(level(), "spawnPlayers", &RoundSettings::spawnPlayers);
auto s_damageOutside = roundVariable(level(), "damageForBeingOutSideWorld", &RoundSettings::damageForBeingOutSideWorld);
auto s_spawnWaves = roundVariable(level(), "spawnWaves", &RoundSettings::spawnWaves);
auto s_spawnDelay = roundVariable(level(), "spawnDelay", &RoundSettings::spawnDelay);
auto s_debugDamage = roundVariable(level(), "debugDamage", &RoundSettings::debugDamage);
auto s_forcePlayerToTeam = roundVariable(level(), "forcePlayerToTeam", &RoundSettings::forcePlayerToTeam);
// Takes whole numbers and stores them as floats, the first in slot 0 and the second in slot 1.
// Typing 3 and 2 leaves 3.0 and 2.0; they are not scaled to a common sum.
auto s_setTeamRatio = consoleInstanceCommand(level(), "setTeamRatio", &round, [](RoundSettings& r, uint32_t a, uint32_t b) {
    r.teamRatio[0] = float(a);
    r.teamRatio[1] = float(b);
});
auto s_drawDebug = roundVariable(level(), "drawDebug", &RoundSettings::drawDebug);
// Reads the field directly but writes through setAssultTeam, so keep the setter when changing this
// row. The spelling is part of the command name that scripts use.
auto s_assultTeam = consoleInstanceProperty(
    level(), "assultTeam", &server, [](GameServer& s) { return s.round().assultTeam; },
    [](GameServer& s, uint8_t team) { s.round().setAssultTeam(team); });
auto s_setMaxNameTagDistance = consoleInstanceCommand(
    level(), "setMaxNameTagDistance", &server,
    [](GameServer& s, float distance, float scope) { s.setMaxNameTagDistance(distance, scope); });
// A command and not a property, so the console can set the mode but has no row here that reads it.
// The two victory rows below follow the same pattern.
auto s_setGodMode = consoleInstanceCommand(level(), "setGodMode", &round, [](RoundSettings& r, bool on) { r.godMode = on; });
auto s_setMinorVictory =
    consoleInstanceCommand(level(), "setMinorVictory", &round, [](RoundSettings& r, float v) { r.minorVictory = v; });
auto s_setMajorVictory =
    consoleInstanceCommand(level(), "setMajorVictory", &round, [](RoundSettings& r, float v) { r.majorVictory = v; });

// From here the rows go to the GCGGameRounds group, up to spawnWaveTime.
auto s_autoSpawnBots = roundVariable(rounds(), "autoSpawnBots", &RoundSettings::autoSpawnBots);
auto s_materialToGiveDamage = roundVariable(rounds(), "materialToGiveDamage", &RoundSettings::materialToGiveDamage);
auto s_isAiLevel = consoleInstanceProperty(
    rounds(), "isAiLevel", &game, [](Game& g) { return g.isAiLevel(); }, [](Game& g, bool on) { g.setIsAiLevel(on); });
auto s_autoBalanceTeam = roundVariable(rounds(), "autoBalanceTeam", &RoundSettings::autoBalanceTeam);
auto s_delayBeforeStartingGame = consoleInstanceProperty(
    rounds(), "delayBeforeStartingGame", &server, [](GameServer& s) { return s.round().delayBeforeStartingGame; },
    [](GameServer& s, float seconds) { s.round().setDelayBeforeStartingGame(seconds); });
auto s_roundDelay =
    roundVariable(rounds(), "roundDelayBeforeStartingGame", &RoundSettings::roundDelayBeforeStartingGame);
// The clamp works on the way in. Code that writes the field without this row does not pass through
// friendlyFireRatio.
auto s_soldierFF = consoleInstanceProperty(
    rounds(), "soldierFFRatio", &round, [](RoundSettings& r) { return r.soldierFriendlyFire; },
    [](RoundSettings& r, float v) { r.soldierFriendlyFire = friendlyFireRatio(v); });
auto s_vehicleFF = consoleInstanceProperty(
    rounds(), "vehicleFFRatio", &round, [](RoundSettings& r) { return r.vehicleFriendlyFire; },
    [](RoundSettings& r, float v) { r.vehicleFriendlyFire = friendlyFireRatio(v); });
// Splash damage has ratios of its own, so setting soldierFFRatio leaves this one unchanged.
auto s_soldierFFSplash = consoleInstanceProperty(
    rounds(), "soldierFFRatioOnSplash", &round, [](RoundSettings& r) { return r.soldierFriendlyFireOnSplash; },
    [](RoundSettings& r, float v) { r.soldierFriendlyFireOnSplash = friendlyFireRatio(v); });
auto s_vehicleFFSplash = consoleInstanceProperty(
    rounds(), "vehicleFFRatioOnSplash", &round, [](RoundSettings& r) { return r.vehicleFriendlyFireOnSplash; },
    [](RoundSettings& r, float v) { r.vehicleFriendlyFireOnSplash = friendlyFireRatio(v); });
auto s_kickBack = roundVariable(rounds(), "kickBack", &RoundSettings::kickBack);
auto s_kickBackOnSplash = roundVariable(rounds(), "kickBackOnSplash", &RoundSettings::kickBackOnSplash);
// The game keeps the limit signed, the console shows it unsigned. Ordinary values such as 1200
// pass both casts unchanged; a negative limit in the game would be shown as a very large number.
auto s_timeLimit = consoleInstanceProperty(
    rounds(), "timeLimit", &game, [](Game& g) { return uint32_t(g.getTimeLimit()); },
    [](Game& g, uint32_t seconds) { g.setTimeLimit(int32_t(seconds)); });
// The same pair of casts as timeLimit, but on a field of the round settings, so this row needs a
// server where timeLimit needs just a game.
auto s_scoreLimit = consoleInstanceProperty(
    rounds(), "scoreLimit", &round, [](RoundSettings& r) { return uint32_t(r.scoreLimit); },
    [](RoundSettings& r, uint32_t limit) { r.scoreLimit = int32_t(limit); });
auto s_timeBeforeRestartMap = consoleInstanceProperty(
    rounds(), "timeBeforeRestartMap", &server, [](GameServer& s) { return s.round().timeBeforeRestartMap; },
    [](GameServer& s, float seconds) { s.round().setTimeBeforeRestartMap(seconds); });
// Reading gives roundsLeft, while writing goes through setNrOfRounds. The row therefore reports
// the current state of that field and not necessarily the number last typed.
auto s_nrOfRounds = consoleInstanceProperty(
    rounds(), "nrOfRounds", &server, [](GameServer& s) { return s.round().roundsLeft; },
    [](GameServer& s, int count) { s.round().setNrOfRounds(count); });
// Calls rounds(), the object that acts on the running game, and not round(), which holds the
// settings.
auto s_restartMap = consoleInstanceCommand(rounds(), "restartMap", &server, [](GameServer& s) { s.rounds().restartMap(); });
auto s_setMinNrOfPlayers = consoleInstanceCommand(rounds(), "setMinNrOfPlayers", &round,
                                                  [](RoundSettings& r, uint32_t n) { r.minNrOfPlayers = int32_t(n); });
auto s_ticketRatio = roundVariable(rounds(), "ticketRatio", &RoundSettings::ticketRatio);
auto s_timeToNextWave = roundVariable(rounds(), "timeToNextWave", &RoundSettings::timeToNextWave);
auto s_spawnWaveTime = consoleInstanceProperty(
    rounds(), "spawnWaveTime", &server, [](GameServer& s) { return s.round().spawnWaveTime; },
    [](GameServer& s, float seconds) { s.round().setSpawnWaveTime(seconds); });

// Players and tickets of the running round.
auto s_killPlayer =
    consoleInstanceCommand(level(), "killPlayer", &server,
                           [](GameServer& s, int playerId) { s.rounds().killPlayerById(playerId); });
auto s_setTicketLostPerMin = consoleInstanceCommand(
    level(), "setTicketLostPerMin", &server, [](GameServer& s, uint32_t team, float value) {
        // The limit is applied while the number is still unsigned, so the cast cannot give a
        // negative team: 9 becomes 3, and 4294967295 becomes 3 as well. An oversized team is moved
        // to 3 and not refused.
        s.rounds().setTicketLostPerMin(int32_t(std::min<uint32_t>(team, 3)), value);
    });
auto s_setNumberOfTickets = consoleInstanceCommand(
    level(), "setNumberOfTickets", &server,
    [](GameServer& s, uint32_t team, uint32_t tickets) {
        // Same limit on the team as above; the ticket count is handed on unchanged.
        s.rounds().setNumberOfTickets(int32_t(std::min<uint32_t>(team, 3)), tickets);
    });
auto s_setNumberOfTicketPerPlayer = consoleInstanceCommand(
    level(), "setNumberOfTicketPerPlayer", &server, [](GameServer& s, uint32_t team, uint32_t perPlayer) {
        // Sets a figure per player, so it is a separate call from the fixed count in
        // setNumberOfTickets.
        s.rounds().setNumberOfTicketPerPlayer(int32_t(std::min<uint32_t>(team, 3)), perPlayer);
    });
auto s_setCurrentNumberOfTickets = consoleInstanceCommand(
    level(), "setCurrentNumberOfTickets", &server, [](GameServer& s, uint32_t team, uint32_t tickets) {
        // Both arguments end up signed, so both are limited first. A count of 3000000000 becomes
        // 2147483647; cast directly it would turn negative.
        s.rounds().setCurrentNumberOfTickets(int32_t(std::min<uint32_t>(team, 3)),
                                             int32_t(std::min<uint32_t>(tickets, uint32_t(INT32_MAX))));
    });

} // namespace gameConsoleServerLocal
} // namespace

} // namespace tovi::tw
