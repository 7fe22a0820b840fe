// The Player object over the active game player, and the TWPlayer object
// through which saved players are made again ("TWPlayer.create TWPlayer Bob").
#include "Engine/Core/ConsoleBinding.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/TWPlayer.h"
#include "TWMainNewRend/TWMainConsole.h"

namespace tovi::tw {

namespace {
namespace gameConsolePlayerLocal {

using namespace kov2;
using namespace kov2::world;

// Lets the console read and change whichever player is active at the time of the call, and make
// new players by class name. Rows for game state need the player as a TWPlayer, while the flag
// rows work on the plain player interface. Both object names put their rows in the one method
// list, and the scope declared last decides which name a row gets.
ConsoleMethodList& methods() { return twMainConsoleMethods(GCGPlayer); }

IPlayer* activePlayer() { return playerManager != nullptr ? playerManager->getActivePlayer() : nullptr; }
TWPlayer* activeGamePlayer() { return TWPlayer::from(activePlayer()); }

// The class comes first, then the name: "TWPlayer.create TWPlayer Bob" passes "TWPlayer" and
// "Bob". Null is returned when there is no player manager.
IPlayer* createPlayer(const std::string& className, const std::string& name)
{
    return playerManager != nullptr ? playerManager->createPlayerByClassName(className, name, -1) : nullptr;
}

auto playerFlag(const char* name, PlayerFlags pair)
{
    // A pair holds the bits to set and the bits to clear, and switching off swaps them. If the
    // pair sets A and clears B, false sets B and clears A.
    return consoleInstanceProperty(
        methods(), name, &activePlayer, [pair](IPlayer& p) { return p.testFlags(pair); },
        [pair](IPlayer& p, bool on) { p.setFlags(on ? pair : PlayerFlags{pair.clear, pair.set}); });
}

ConsoleObjectScope s_playerScope("Player", c_fullAccess);
auto s_isAlive = consoleInstanceProperty(
    methods(), "isAlive", &activeGamePlayer, [](TWPlayer& p) { return p.isAlive(); },
    [](TWPlayer& p, bool alive) { p.setAlive(alive); });
auto s_team = consoleInstanceProperty(methods(), "team", &activeGamePlayer, &TWPlayer::getTeam, &TWPlayer::setTeam);
auto s_spawnGroup = consoleInstanceProperty(methods(), "spawnGroup", &activeGamePlayer, &TWPlayer::getSpawnGroup,
                                            &TWPlayer::setSpawnGroup);
auto s_kit = consoleInstanceProperty(methods(), "kit", &activeGamePlayer, &TWPlayer::getKit, &TWPlayer::setKit);
auto s_vehicleHp = consoleInstanceProperty(methods(), "vehicleHp", &activeGamePlayer, &TWPlayer::getVehicleHp,
                                           &TWPlayer::setVehicleHp);
auto s_debugStats = consoleInstanceCommand(methods(), "debugStats", &activeGamePlayer, &TWPlayer::logStatistics);

// The lines a saved game player is written as.
ConsoleObjectScope s_twPlayerScope("TWPlayer", c_fullAccess);
// A plain command without an accessor, since it must work before any player exists.
auto s_create = consoleCommand(methods(), "create", &createPlayer);
auto s_isAi = playerFlag("isAi", c_playerIsAi);
auto s_isNetwork = playerFlag("isNetwork", c_playerIsNetwork);

} // namespace gameConsolePlayerLocal
} // namespace

} // namespace tovi::tw
