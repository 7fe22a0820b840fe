// The Admin console object: remote console and remote administration,
// team-kill rules, votes, kicks and bans, the address ban list, level
// changes and the server's round and team rules. End-user access, so a
// remote administrator reaches every command but those that set or clear
// credentials: they need full access, and their arguments are secrets.
// The bindings keep their registration order: where a name is bound twice
// the console runs the first.
#include <algorithm>

#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/World/IGame.h"
#include "Engine/World/IGameAdministration.h"
#include "TWGame/GameEnums.h"
#include "TWMainNewRend/GameSession.h"
#include "TWMainNewRend/ServerShell.h"
#include "TWMainNewRend/Setup.h"
#include "TWMainNewRend/TWMainConsole.h"
#include "TWMultiPlayer/GameClient.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/ServerAdministration.h"
#include "TWMultiPlayer/ServerChat.h"
#include "TWMultiPlayer/ServerConnections.h"
#include "TWMultiPlayer/ServerRounds.h"
#include "TWMultiPlayer/ServerVotes.h"

namespace tovi::tw {

// The application's game; without an application (tools, tests), the engine's current one.
IGame* getCurrentGame() { return theSetup != nullptr ? theSetup->getGame() : kov2::world::getCurrentGame(); }

namespace {
namespace adminConsoleLocal {

using namespace kov2;
using world::IGameServerAdministration;

// Binds the Admin names to the running program through objects at namespace scope, which register
// themselves as they are initialised. A binding joins a name, a finder function such as server()
// or round(), and the code that reads, writes or acts on what the finder returns. The finders look
// up the current game or application when called and give null when it is not of the kind needed.
// The values themselves live in the game, its round settings, the session or the application, not
// here. Order matters twice: a scope object sets the access for the bindings below it, and of two
// equal names the earlier one wins.
constexpr int c_defaultRemoteConsolePort = 4711;

// Wraps the global in a function so that bindings can take it as a finder: the pointer is read at
// the call, not when the binding is built. Null without an application.
Setup* setup() { return theSetup; }
// The game object and its remote administration; the game must answer it.
world::IGameRemoteAdministration* anyGame()
{
    // Asks for the interface directly, without the server test that server() makes first.
    return queryInterfaceAs<world::IGameRemoteAdministration>(getCurrentGame());
}
// Only a game server (dedicated or listen) answers its administration.
IGameServerAdministration* server()
{
    IGame* game = getCurrentGame();
    // The server interface acts as a gate and its pointer is not used further: a game that answers
    // IGameServerAdministration but not IGameServer still yields null.
    if (queryInterfaceAs<world::IGameServer>(game) == nullptr)
        return nullptr;
    return queryInterfaceAs<IGameServerAdministration>(game);
}
// Gives the concrete class, for commands that need parts such as votes(), connections() or chat(),
// which are reached here through GameServer and not through the interface. A dynamic_cast of null
// is null, so having no game and having another kind of game look the same to the caller.
GameServer* gameServer() { return dynamic_cast<GameServer*>(getCurrentGame()); }
RoundSettings* round()
{
    // The settings belong to the server, so the pointer is good only as long as that server is.
    // Look it up again for each use and do not keep it across a level or game change.
    GameServer* s = gameServer();
    return s != nullptr ? &s->round() : nullptr;
}
// The widest of the three casts to a game class: timeLimit uses it because it must work outside a
// server too.
Game* game() { return dynamic_cast<Game*>(getCurrentGame()); }
GameClient* client() { return dynamic_cast<GameClient*>(getCurrentGame()); }
// The one list that all bindings here join. It is fetched by a call, so it can be had while
// namespace-scope objects are still being initialised.
ConsoleMethodList& methods() { return twMainConsoleMethods(GCGAdmin); }

// The team kick vote exists per team: both are set (the vote logs each), team 1's is read.
void setMajority(IGameServerAdministration& server, world::VoteType type, float majority)
{
    // Teams count from 1. For VTKickTeam the bound is 2 and the call is made for teams 1 and 2;
    // for VTMap or VTKick the bound is 1 and it is made once, for team 1, the slot the getters
    // read.
    for (int team = 1; team <= (type == world::VTKickTeam ? 2 : 1); ++team)
        server.setVoteMajority(type, team, majority);
}

void setEnabled(IGameServerAdministration& server, world::VoteType type, bool enabled)
{
    // Same team rule as setMajority. Keep the two alike, or a team kick vote could end up enabled
    // for one team with its majority set for the other.
    for (int team = 1; team <= (type == world::VTKickTeam ? 2 : 1); ++team)
        server.setVoteEnabled(type, team, enabled);
}

// Out-of-range input is pulled to the nearer bound, not refused: 2.5 is stored as 2, -1 as 0, and
// 0.5 stays 0.5.
float friendlyFireRatio(float value) { return std::clamp(value, 0.0f, 2.0f); }

// For fields that may be written as they come. T follows from the member pointer, so the same
// helper serves fields of different types. A field whose change must go through a setter needs a
// consoleInstanceProperty instead, since this one writes straight into RoundSettings.
template <class T>
auto roundVariable(const char* name, T RoundSettings::*field)
{
    return consoleInstanceVariable(methods(), name, &round, field);
}

// A friendly-fire ratio: stored within 0 and 2.
auto friendlyFireProperty(const char* name, float RoundSettings::*field)
{
    // Both lambdas capture the member pointer by value. They outlive this call inside the binding,
    // so a reference to the parameter would dangle once the function returned.
    return consoleInstanceProperty(
        methods(), name, &round, [field](RoundSettings& r) { return r.*field; },
        [field](RoundSettings& r, float value) { r.*field = friendlyFireRatio(value); });
}

// Team-kill rules and the remote console.
ConsoleObjectScope s_scope("Admin", c_endUserAccess);

// Acts on the session, not the game, and fixes the argument to true, so the console user types
// none.
auto s_toggleGamePause =
    consoleInstanceCommand(methods(), "toggleGamePause", &consoleSession,
                           [](GameSession& s) { s.toggleGamePause(true); });
auto s_spawnDelayPenaltyForTK = roundVariable("spawnDelayPenaltyForTK", &RoundSettings::spawnDelayPenaltyForTK);
// Bound to the server and not through roundVariable because writes must pass setNrOfTKToKick; a
// plain field binding would bypass it.
auto s_nrOfTKToKick = consoleInstanceProperty(
    methods(), "nrOfTKToKick", &gameServer, [](GameServer& s) { return s.round().nrOfTKToKick; },
    [](GameServer& s, float count) { s.round().setNrOfTKToKick(count); });
// This flag is kept by the server's administration, not with the other team-kill rules in the
// round settings.
auto s_banPlayerOnTKKick = consoleInstanceProperty(
    methods(), "banPlayerOnTKKick", &gameServer, [](GameServer& s) { return s.administration().getBanPlayerOnTKKick(); },
    [](GameServer& s, bool on) { s.administration().setBanPlayerOnTKKick(on); });
auto s_TKPunishMode = roundVariable("TKPunishMode", &RoundSettings::tkPunishMode);
auto s_getRemoteConsoleEnabled =
    consoleInstanceCommand(methods(), "getRemoteConsoleEnabled", &setup,
                           [](Setup& s) { return s.serverShell().isRemoteConsoleStarted(); });
// Objects in one source file are initialised from top to bottom, so this scope covers the bindings
// from here to s_consoleInfoScope. A credential command moved out of that stretch would be
// registered with end-user access and without the secret-arguments flag.
ConsoleObjectScope s_consoleCredentialsScope("Admin", c_fullAccess, CSFSecretArguments);
// The single default fills the last parameter: given only a user and a password, the command uses
// port 4711. The first two have no default.
auto s_enableRemoteConsole = consoleInstanceCommand(
    methods(), "enableRemoteConsole", &setup,
    [](Setup& s, const std::string& user, const std::string& password, int port) {
        s.serverShell().enableRemoteConsole(user, password, port);
    },
    consoleDefaults(c_defaultRemoteConsolePort));
auto s_disableRemoteConsole = consoleInstanceCommand(methods(), "disableRemoteConsole", &setup,
                                                     [](Setup& s) { s.serverShell().disableRemoteConsole(); });
// Returns to end-user access; without it the bindings below would inherit full access and the
// secret flag.
ConsoleObjectScope s_consoleInfoScope("Admin", c_endUserAccess);
auto s_enableConsoleInfoServer = consoleInstanceCommand(
    methods(), "enableConsoleInfoServer", &setup, [](Setup& s) { s.serverShell().setConsoleInfoServerEnabled(true); });
auto s_disableConsoleInfoServer = consoleInstanceCommand(methods(), "disableConsoleInfoServer", &setup, [](Setup& s) {
    s.serverShell().setConsoleInfoServerEnabled(false);
});
// The console sees the ConnectionType enum while the server stores an integer, hence a cast each
// way. Reading asks the server itself, writing goes through its connections.
auto s_maxAllowedConnectionType = consoleInstanceProperty(
    methods(), "maxAllowedConnectionType", &gameServer,
    [](GameServer& s) { return ConnectionType(s.getMaxAllowedConnectionType()); },
    [](GameServer& s, ConnectionType type) { s.connections().setMaxAllowedConnectionType(int32_t(type)); });

// Remote administration.
ConsoleObjectScope s_adminCredentialsScope("Admin", c_fullAccess, CSFSecretArguments);
// The application keeps a copy for its admin settings file and hands it on to the game.
auto s_enableRemoteAdmin = consoleInstanceCommand(
    methods(), "enableRemoteAdmin", &anyGame, [](world::IGameRemoteAdministration& g, const std::string& password) {
        // With an application the game must not be called directly, or the application's copy
        // would differ from what the game uses. Without one, the length is tested here: a password
        // of exactly c_maxRemoteAdminPassword characters is taken, a longer one is dropped with no
        // message and the game is left as it was.
        if (theSetup != nullptr)
            theSetup->serverShell().enableRemoteAdmin(password);
        else if (password.size() <= Game::c_maxRemoteAdminPassword)
            g.enableRemoteAdmin(password);
    });
auto s_disableRemoteAdmin =
    consoleInstanceCommand(methods(), "disableRemoteAdmin", &anyGame, [](world::IGameRemoteAdministration& g) {
        // Takes the same branch as enableRemoteAdmin, so that the application's copy is cleared
        // along with the game's setting.
        if (theSetup != nullptr)
            theSetup->serverShell().disableRemoteAdmin();
        else
            g.disableRemoteAdmin();
    });
// Holds for the rest of the bindings, as no other scope follows. New commands that carry secrets
// belong above this line.
ConsoleObjectScope s_afterCredentialsScope("Admin", c_endUserAccess);
// Works only where the current game is a GameClient. The result of the request is handed back to
// the console.
auto s_execRemoteCommand = consoleInstanceCommand(
    methods(), "execRemoteCommand", &client, [](GameClient& c, const std::string& line) { return c.requests().execRemoteCommand(line); });

// Votes.
auto s_voteMapMajority = consoleInstanceProperty(
    methods(), "voteMapMajority", &server,
    [](IGameServerAdministration& s) { return s.getVoteMajority(world::VTMap, 1); },
    [](IGameServerAdministration& s, float value) { setMajority(s, world::VTMap, value); });
auto s_voteKickPlayerMajority = consoleInstanceProperty(
    methods(), "voteKickPlayerMajority", &server,
    [](IGameServerAdministration& s) { return s.getVoteMajority(world::VTKick, 1); },
    [](IGameServerAdministration& s, float value) { setMajority(s, world::VTKick, value); });
// Writing sets both teams but reading shows team 1 alone, so a majority given to team 2 by other
// means would not appear here.
auto s_voteKickTeamPlayerMajority = consoleInstanceProperty(
    methods(), "voteKickTeamPlayerMajority", &server,
    [](IGameServerAdministration& s) { return s.getVoteMajority(world::VTKickTeam, 1); },
    [](IGameServerAdministration& s, float value) { setMajority(s, world::VTKickTeam, value); });
auto s_enableMapVote = consoleInstanceProperty(
    methods(), "enableMapVote", &server, [](IGameServerAdministration& s) { return s.isVoteEnabled(world::VTMap, 1); },
    [](IGameServerAdministration& s, bool value) { setEnabled(s, world::VTMap, value); });
auto s_enableKickPlayerVote = consoleInstanceProperty(
    methods(), "enableKickPlayerVote", &server,
    [](IGameServerAdministration& s) { return s.isVoteEnabled(world::VTKick, 1); },
    [](IGameServerAdministration& s, bool value) { setEnabled(s, world::VTKick, value); });
auto s_enableKickTeamPlayerVote = consoleInstanceProperty(
    methods(), "enableKickTeamPlayerVote", &server,
    [](IGameServerAdministration& s) { return s.isVoteEnabled(world::VTKickTeam, 1); },
    [](IGameServerAdministration& s, bool value) { setEnabled(s, world::VTKickTeam, value); });
// One time for all vote types: neither call passes a type or team.
auto s_votingTime = consoleInstanceProperty(
    methods(), "votingTime", &server, [](IGameServerAdministration& s) { return s.getVotingTime(); },
    [](IGameServerAdministration& s, float value) { s.setVotingTime(value); });

// Kicks, bans and level changes.
auto s_kickPlayer =
    consoleInstanceCommand(methods(), "kickPlayer", &gameServer, [](GameServer& s, int id) { s.votes().kickPlayer(id); });
// Kicking by name goes through the administration, whereas kicking by id goes through the votes
// object.
auto s_kickPlayerByName = consoleInstanceCommand(methods(), "kickPlayerByName", &gameServer,
                                                 [](GameServer& s, const std::string& name) { s.administration().kickPlayerByName(name); });
// A duration left out reaches the votes object as an empty string; this binding gives it no
// meaning of its own.
auto s_banPlayer = consoleInstanceCommand(
    methods(), "banPlayer", &gameServer, [](GameServer& s, int id, const std::string& duration) { s.votes().banPlayer(id, duration); },
    consoleDefaults(std::string()));
// The level is set as setNextLevel sets it (names checked) and runs only when that succeeded.
auto s_changeMap = consoleInstanceCommand(
    methods(), "changeMap", &server,
    [](IGameServerAdministration& s, const std::string& map, const std::string& mode, const std::string& mod) {
        // The level is set through the application but started through the server interface.
        // Dropping the test would start a level change even after a refused name.
        if (theSetup->serverShell().setNextLevel(map, mode, mod))
            s.runNextLevel();
    });
// Never reached: the console takes the first changeMap, available alike.
auto s_changeMapIndex =
    consoleInstanceCommand(methods(), "changeMap", &gameServer, [](GameServer& s, int index) { s.votes().changeMap(index); });
// The server logs whether the transport took the ban and rewrites the file after a change.
auto s_addAddressToBanList = consoleInstanceCommand(
    methods(), "addAddressToBanList", &server,
    [](IGameServerAdministration& s, const std::string& address, const std::string& duration) {
        // Without a ban list the command ends here and says nothing.
        if (s.hasBanList())
            s.addAddressToBanList(address, duration);
    },
    consoleDefaults(std::string()));
auto s_removeAddressFromBanList =
    consoleInstanceCommand(methods(), "removeAddressFromBanList", &gameServer,
                           [](GameServer& s, const std::string& address) { s.administration().removeAddressFromBanList(address); });
auto s_listBannedAddresses = consoleInstanceCommand(methods(), "listBannedAddresses", &gameServer,
                                                    [](GameServer& s) { return s.administration().listBannedAddresses(); });
auto s_clearBanList =
    consoleInstanceCommand(methods(), "clearBanList", &gameServer, [](GameServer& s) { s.administration().clearBanList(); });
auto s_tagPlayerId = consoleInstanceProperty(
    methods(), "tagPlayerId", &gameServer, [](GameServer& s) { return int(s.administration().getTaggedPlayer()); },
    [](GameServer& s, int id) { s.administration().tagPlayer(id); });
auto s_bandwidthChokeLimit = consoleInstanceProperty(
    methods(), "bandwidthChokeLimit", &gameServer, [](GameServer& s) { return int(s.getBandwidthChokeLimit()); },
    [](GameServer& s, int limit) { s.connections().setBandwidthChokeLimit(limit); });

// Client view rules and the round and team rules (also Game commands).
auto s_allowNoseCam = consoleInstanceProperty(
    methods(), "allowNoseCam", &gameServer, &GameServer::getAllowNoseCam,
    [](GameServer& s, bool on) { s.connections().setAllowNoseCam(on); });
auto s_externalViews = consoleInstanceProperty(
    methods(), "externalViews", &gameServer, &GameServer::getExternalViews,
    [](GameServer& s, bool on) { s.connections().setExternalViews(on); });
auto s_crossHairCenterPoint = consoleInstanceProperty(
    methods(), "crossHairCenterPoint", &gameServer, &GameServer::getCrossHairCenterPoint,
    [](GameServer& s, bool on) { s.connections().setCrossHairCenterPoint(on); });
// A command, not a property, so this name sets the ratio but cannot show it. The value is stored
// as given, unlike the friendly-fire ratios.
auto s_setTicketRatio =
    consoleInstanceCommand(methods(), "setTicketRatio", &round, [](RoundSettings& r, float ratio) { r.ticketRatio = ratio; });
auto s_autoBalanceTeam = roundVariable("autoBalanceTeam", &RoundSettings::autoBalanceTeam);
auto s_delayBeforeStartingGame = consoleInstanceProperty(
    methods(), "delayBeforeStartingGame", &gameServer, [](GameServer& s) { return s.round().delayBeforeStartingGame; },
    [](GameServer& s, float seconds) { s.round().setDelayBeforeStartingGame(seconds); });
auto s_roundDelayBeforeStartingGame =
    roundVariable("roundDelayBeforeStartingGame", &RoundSettings::roundDelayBeforeStartingGame);
// The chat cuts the text to 63 characters; an empty one sends nothing.
auto s_serverMessage = consoleInstanceCommand(methods(), "serverMessage", &gameServer,
                                              [](GameServer& s, const std::string& text) { s.chat().serverMessage(text); });
// The four ratios are separate fields, for soldiers and vehicles, direct and splash. Setting one
// leaves the other three alone.
auto s_soldierFFRatio = friendlyFireProperty("soldierFFRatio", &RoundSettings::soldierFriendlyFire);
auto s_vehicleFFRatio = friendlyFireProperty("vehicleFFRatio", &RoundSettings::vehicleFriendlyFire);
auto s_soldierFFRatioOnSplash = friendlyFireProperty("soldierFFRatioOnSplash", &RoundSettings::soldierFriendlyFireOnSplash);
auto s_vehicleFFRatioOnSplash = friendlyFireProperty("vehicleFFRatioOnSplash", &RoundSettings::vehicleFriendlyFireOnSplash);
// Not limited to the range of 0 to 2 that applies to the friendly-fire ratios above.
auto s_kickBack = roundVariable("kickBack", &RoundSettings::kickBack);
auto s_kickBackOnSplash = roundVariable("kickBackOnSplash", &RoundSettings::kickBackOnSplash);
auto s_kickBackOnSplashAgain = roundVariable("kickBackOnSplash", &RoundSettings::kickBackOnSplash);
// Any game: a client only changes its own copy, a server tells its clients.
auto s_timeLimit = consoleInstanceProperty(
    methods(), "timeLimit", &game, [](Game& g) { return uint32_t(g.getTimeLimit()); },
    [](Game& g, uint32_t seconds) { g.setTimeLimit(int32_t(std::min<uint32_t>(seconds, INT32_MAX))); });
// The field is signed but the console value is not. A limit of 3000000000 is cut to 2147483647
// before the cast; cast directly, it would turn negative.
auto s_scoreLimit = consoleInstanceProperty(
    methods(), "scoreLimit", &round, [](RoundSettings& r) { return uint32_t(r.scoreLimit); },
    [](RoundSettings& r, uint32_t limit) { r.scoreLimit = int32_t(std::min<uint32_t>(limit, INT32_MAX)); });
auto s_restartMap = consoleInstanceCommand(methods(), "restartMap", &gameServer, [](GameServer& s) { s.rounds().restartMap(); });
auto s_runNextLevel =
    consoleInstanceCommand(methods(), "runNextLevel", &setup, [](Setup& s) { s.serverShell().runNextLevel(); });
auto s_setNextLevel = consoleInstanceCommand(methods(), "setNextLevel", &setup, &setNextLevelCommand);
auto s_timeBeforeRestartMap = consoleInstanceProperty(
    methods(), "timeBeforeRestartMap", &gameServer, [](GameServer& s) { return s.round().timeBeforeRestartMap; },
    [](GameServer& s, float seconds) { s.round().setTimeBeforeRestartMap(seconds); });
auto s_setNrOfRounds =
    consoleInstanceCommand(
        methods(), "setNrOfRounds", &gameServer, [](GameServer& s, int count) { s.round().setNrOfRounds(count); });
auto s_timeToNextWave = roundVariable("timeToNextWave", &RoundSettings::timeToNextWave);
// Changes pass through a setter, while timeToNextWave above is written directly.
auto s_spawnWaveTime = consoleInstanceProperty(
    methods(), "spawnWaveTime", &gameServer, [](GameServer& s) { return s.round().spawnWaveTime; },
    [](GameServer& s, float seconds) { s.round().setSpawnWaveTime(seconds); });

} // namespace adminConsoleLocal
} // namespace

} // namespace tovi::tw
