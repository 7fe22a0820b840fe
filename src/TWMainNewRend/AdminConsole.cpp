// The Admin console object: remote console and remote administration,
// votes, the address ban list and level changes. End-user access, so a
// remote administrator reaches every command but those that set or clear
// credentials: they need full access, and their arguments are secrets.
#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/World/IGame.h"
#include "Engine/World/IGameAdministration.h"
#include "TWMainNewRend/Setup.h"
#include "TWMainNewRend/TWMainConsole.h"

namespace tovi::tw {

IGame* getCurrentGame() { return theSetup != nullptr ? theSetup->getGame() : nullptr; }

namespace {

using namespace kov2;
using world::IGameServerAdministration;

constexpr const char* c_sourcePath = "TWMainNewRend\\Module";
constexpr int c_defaultRemoteConsolePort = 4711;

Setup* setup() { return theSetup; }
// The game object and its remote administration; the game must answer it.
world::IGameRemoteAdministration* anyGame()
{
    return queryInterfaceAs<world::IGameRemoteAdministration>(getCurrentGame());
}
// Only a game server (dedicated or listen) answers its administration.
IGameServerAdministration* server()
{
    IGame* game = getCurrentGame();
    if (queryInterfaceAs<world::IGameServer>(game) == nullptr)
        return nullptr;
    return queryInterfaceAs<IGameServerAdministration>(game);
}
ConsoleMethodList& methods() { return twMainConsoleMethods(GCGAdmin); }

const char* voteTypeName(world::VoteType type)
{
    switch (type) {
    case world::VTMap:
        return "VTMap";
    case world::VTKick:
        return "VTKick";
    default:
        return "VTKickTeam";
    }
}

// The team kick vote exists per team: both are set, team 1's is read.
void setMajority(IGameServerAdministration& server, world::VoteType type, float majority)
{
    for (int team = 1; team <= (type == world::VTKickTeam ? 2 : 1); ++team) {
        server.setVoteMajority(type, team, majority);
        DebugMessage(DTDebug, c_sourcePath, __LINE__)
            << "vote majority for " << voteTypeName(type) << " set to " << majority;
    }
}

void setEnabled(IGameServerAdministration& server, world::VoteType type, bool enabled)
{
    for (int team = 1; team <= (type == world::VTKickTeam ? 2 : 1); ++team)
        server.setVoteEnabled(type, team, enabled);
}

ConsoleObjectScope s_scope("Admin", c_endUserAccess);

auto s_toggleGamePause =
    consoleInstanceCommand(methods(), "toggleGamePause", &setup, [](Setup& s) { s.toggleGamePause(false); });
auto s_getRemoteConsoleEnabled = consoleInstanceCommand(methods(), "getRemoteConsoleEnabled", &setup,
                                                        [](Setup& s) { return s.isRemoteConsoleStarted(); });
ConsoleObjectScope s_credentialsScope("Admin", c_fullAccess, CSFSecretArguments);
auto s_enableRemoteConsole = consoleInstanceCommand(
    methods(), "enableRemoteConsole", &setup,
    [](Setup& s, const std::string& user, const std::string& password, int port) {
        s.enableRemoteConsole(user, password, port);
    },
    consoleDefaults(c_defaultRemoteConsolePort));
auto s_disableRemoteConsole =
    consoleInstanceCommand(methods(), "disableRemoteConsole", &setup, [](Setup& s) { s.disableRemoteConsole(); });
auto s_enableRemoteAdmin = consoleInstanceCommand(methods(), "enableRemoteAdmin", &anyGame,
                                                  [](world::IGameRemoteAdministration&, const std::string& password) {
                                                      theSetup->enableRemoteAdmin(password);
                                                  });
auto s_disableRemoteAdmin = consoleInstanceCommand(methods(), "disableRemoteAdmin", &anyGame,
                                                   [](world::IGameRemoteAdministration&) { theSetup->disableRemoteAdmin(); });
ConsoleObjectScope s_afterCredentialsScope("Admin", c_endUserAccess);
auto s_voteMapMajority = consoleInstanceProperty(
    methods(), "voteMapMajority", &server,
    [](IGameServerAdministration& s) { return s.getVoteMajority(world::VTMap, 1); },
    [](IGameServerAdministration& s, float value) { setMajority(s, world::VTMap, value); });
auto s_voteKickPlayerMajority = consoleInstanceProperty(
    methods(), "voteKickPlayerMajority", &server,
    [](IGameServerAdministration& s) { return s.getVoteMajority(world::VTKick, 1); },
    [](IGameServerAdministration& s, float value) { setMajority(s, world::VTKick, value); });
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
auto s_votingTime = consoleInstanceProperty(
    methods(), "votingTime", &server, [](IGameServerAdministration& s) { return s.getVotingTime(); },
    [](IGameServerAdministration& s, float value) { s.setVotingTime(value); });
// The line comes before the transport's answer; the file is rewritten whatever it was.
auto s_addAddressToBanList = consoleInstanceCommand(
    methods(), "addAddressToBanList", &server,
    [](IGameServerAdministration& s, const std::string& address, const std::string& duration) {
        if (!s.hasBanList())
            return;
        DebugMessage(DTWarning, c_sourcePath, __LINE__) << "Address " << address << " added to banList";
        s.addAddressToBanList(address, duration);
        theSetup->saveBanList();
    },
    consoleDefaults(std::string()));
auto s_runNextLevel = consoleInstanceCommand(methods(), "runNextLevel", &setup, [](Setup& s) { s.runNextLevel(); });
auto s_setNextLevel = consoleInstanceCommand(methods(), "setNextLevel", &setup, &setNextLevelCommand);

} // namespace

} // namespace tovi::tw
