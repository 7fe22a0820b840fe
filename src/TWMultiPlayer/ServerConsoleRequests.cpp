// The server's own player's requests from the Game console: votes cast at
// once and team-kill responses; and the ban of a team killer who leaves.
#include <string>

#include "Engine/IoNetworkProtocolNew/NetServer.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/ServerAdministration.h"
#include "TWMultiPlayer/ServerConnections.h"
#include "TWMultiPlayer/ServerHost.h"
#include "TWMultiPlayer/RoundSettings.h"
#include "TWMultiPlayer/ServerPlayers.h"
#include "TWMultiPlayer/ServerVotes.h"

namespace tovi::tw {

using namespace kov2;
using world::IPlayer;

namespace {

IPlayer* ownPlayer() { return world::playerManager != nullptr ? world::playerManager->getLocalPlayer() : nullptr; }

bool castOwnVote(ServerHost& host, int32_t type, int32_t subject)
{
    IPlayer* local = ownPlayer();
    return local != nullptr && host.votes().castVote(type, local->getId(), subject, 0, 0);
}

} // namespace

bool ServerAdministration::voteMap(int32_t mapIndex) { return castOwnVote(m_host, world::VTMap, mapIndex); }

bool ServerAdministration::voteKickPlayer(int32_t playerId) { return castOwnVote(m_host, world::VTKick, playerId); }

bool ServerAdministration::voteKickTeamPlayer(int32_t playerId) { return castOwnVote(m_host, world::VTKickTeam, playerId); }

void ServerAdministration::tkForgive() { m_host.players().tkForgive(ownPlayer()); }

void ServerAdministration::tkPunish() { m_host.players().tkPunish(ownPlayer()); }

void ServerAdministration::banTeamKillerOnLeave(IPlayer* player)
{
    TWPlayer* game = TWPlayer::from(player);
    io::NetServer* transport = m_host.getNetServer();
    const float kickLimit = m_host.round().nrOfTKToKick;
    if (game == nullptr || !getBanPlayerOnTKKick() || kickLimit == 0.0f ||
        float(game->game().teamKillCount) < kickLimit || transport == nullptr ||
        m_host.connections().getConnection(player->getId()) == nullptr)
        return;
    std::string address;
    if (!transport->getAddressText(player->getId(), address))
        return;
    // The ban holds on every port of the address; the ban list logs it and saves its file.
    addAddressToBanList(address.substr(0, address.rfind(':')), "Perm");
}

} // namespace tovi::tw
