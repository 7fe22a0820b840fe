// The server's own player's requests from the Game console: votes cast at
// once and team-kill responses; and the ban of a team killer who leaves.
#include <string>

#include "Engine/IoNetworkProtocolNew/NetServer.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/GameServer.h"

namespace tovi::tw {

using namespace kov2;
using world::IPlayer;

namespace {

IPlayer* ownPlayer() { return world::playerManager != nullptr ? world::playerManager->getLocalPlayer() : nullptr; }

bool castOwnVote(GameServer& server, int32_t type, int32_t subject)
{
    IPlayer* local = ownPlayer();
    return local != nullptr && server.castVote(type, local->getId(), subject, 0, 0);
}

} // namespace

bool GameServer::voteMap(int32_t mapIndex) { return castOwnVote(*this, world::VTMap, mapIndex); }

bool GameServer::voteKickPlayer(int32_t playerId) { return castOwnVote(*this, world::VTKick, playerId); }

bool GameServer::voteKickTeamPlayer(int32_t playerId) { return castOwnVote(*this, world::VTKickTeam, playerId); }

void GameServer::tkForgive() { tkForgive(ownPlayer()); }

void GameServer::tkPunish() { tkPunish(ownPlayer()); }

void GameServer::banTeamKillerOnLeave(IPlayer* player)
{
    TWPlayer* game = TWPlayer::from(player);
    if (game == nullptr || !getBanPlayerOnTKKick() || m_round.nrOfTKToKick == 0.0f ||
        float(game->game().teamKillCount) < m_round.nrOfTKToKick || m_netServer == nullptr ||
        getConnection(player->getId()) == nullptr)
        return;
    std::string address;
    if (!m_netServer->getAddressText(player->getId(), address))
        return;
    // The ban holds on every port of the address; the ban list logs it and saves its file.
    addAddressToBanList(address.substr(0, address.rfind(':')), "Perm");
}

} // namespace tovi::tw
