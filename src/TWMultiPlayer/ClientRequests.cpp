// The Game console's vote and team-kill requests of a client: each is one
// event to the server, which applies it for this client's own player.
#include "Engine/World/IGameAdministration.h"
#include "TWMultiPlayer/ClientConnection.h"
#include "TWMultiPlayer/GameClient.h"
#include "TWMultiPlayer/GameEventManager.h"
#include "TWMultiPlayer/GameEvents.h"

namespace tovi::tw {

namespace {

constexpr uint32_t c_forgive = 2;
constexpr uint32_t c_punish = 3;

} // namespace

bool GameClient::voteMap(int32_t mapIndex) { return sendVoteRequest(kov2::world::VTMap, mapIndex); }

bool GameClient::voteKickPlayer(int32_t playerId) { return sendVoteRequest(kov2::world::VTKick, playerId); }

bool GameClient::voteKickTeamPlayer(int32_t playerId) { return sendVoteRequest(kov2::world::VTKickTeam, playerId); }

bool GameClient::sendVoteRequest(int32_t type, int32_t subject)
{
    // The event carries the target in a byte: another map or player must not get the vote.
    if (m_connection == nullptr || subject < 0 || subject > 255)
        return false;
    GEVote event;
    event.m_voteType = uint32_t(type);
    event.m_voteItem = uint8_t(subject);
    return m_connection->getGameEventManager()->sendEvent(&event);
}

bool GameClient::tkForgive()
{
    const GEPlayerStateCode event(c_forgive);
    return m_connection != nullptr && m_connection->getGameEventManager()->sendEvent(&event);
}

bool GameClient::tkPunish()
{
    const GEPlayerStateCode event(c_punish);
    return m_connection != nullptr && m_connection->getGameEventManager()->sendEvent(&event);
}

} // namespace tovi::tw
