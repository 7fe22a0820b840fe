// What a player asks of the server's game logic for himself: answering his
// last team killer (forgive or punish), suicide, the external camera view;
// and what every machine must hear of: a player's new default vehicle and
// the object spawners triggered.
#include <algorithm>

#include "Engine/Core/DebugMessage.h"
#include "Engine/IoNetwork/NetworkManager.h"
#include "Engine/World/ICamera.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IScoreManager.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "TWGame/Game.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/ClientConnection.h"
#include "TWMultiPlayer/GameEvents.h"
#include "TWMultiPlayer/RoundSettings.h"
#include "TWMultiPlayer/ServerConnections.h"
#include "TWMultiPlayer/ServerHost.h"
#include "TWMultiPlayer/ServerPlayers.h"
#include "TWMultiPlayer/ServerVotes.h"
#include "WorldObjTemplTW/ObjectSpawner.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_serverRequestsSource = "TWMultiPlayer\\ServerGameLogic";
// The killer's id is the record's low byte; this bit marks a kill that also lengthens his next spawn.
constexpr int32_t c_spawnPenaltyMark = 0x100;

// The victim's recorded team killer while he is still in the game; null otherwise.
TWPlayer* recordedTeamKiller(Game& game, TWPlayer& victim)
{
    const int32_t record = victim.game().lastTeamKiller;
    return record >= 0 ? TWPlayer::from(game.getPlayer(record & 0xFF)) : nullptr;
}

world::ICamera* cameraOf(Game::IPlayer* player) { return player != nullptr ? player->getCamera() : nullptr; }

} // namespace

void ServerPlayers::tkForgive(IPlayer* victim)
{
    TWPlayer* dead = TWPlayer::from(victim);
    if (dead == nullptr || m_host.round().tkPunishMode)
        return;
    TWPlayer* killer = recordedTeamKiller(m_host.game(), *dead);
    if (killer != nullptr) {
        PlayerGameFields& fields = killer->game();
        fields.teamKillCount = std::max(fields.teamKillCount - 1, 0);
        if ((dead->game().lastTeamKiller & c_spawnPenaltyMark) != 0)
            fields.teamKillPenaltyCount = std::max(fields.teamKillPenaltyCount - 1, 0);
    }
    dead->game().lastTeamKiller = -1;
}

void ServerPlayers::tkPunish(IPlayer* victim)
{
    TWPlayer* dead = TWPlayer::from(victim);
    if (dead == nullptr || !m_host.round().tkPunishMode)
        return;
    if (TWPlayer* killer = recordedTeamKiller(m_host.game(), *dead)) {
        PlayerGameFields& fields = killer->game();
        ++fields.teamKillPenaltyCount;
        ++fields.teamKillCount;
        const float kickLimit = m_host.round().nrOfTKToKick;
        if (kickLimit != 0.0f && kickLimit <= float(fields.teamKillCount))
            m_host.votes().kickPlayer(killer->getId());
    }
    dead->game().lastTeamKiller = -1;
}

bool ServerPlayers::suicide(int32_t playerId)
{
    IPlayer* player = playerId == -1
                          ? (world::playerManager != nullptr ? world::playerManager->getLocalPlayer() : nullptr)
                          : m_host.game().getPlayer(playerId);
    TWPlayer* game = TWPlayer::from(player);
    if (game == nullptr || m_host.getRoundState() != ServerHost::c_roundStatePlaying || !game->isAlive())
        return false;
    if (world::scoreManager != nullptr)
        world::scoreManager->addScore(player, world::STTK);
    m_hooks.killPlayer(player, false);
    return true;
}

void ServerPlayers::externalCamera(int32_t cameraObjectId, int32_t playerId)
{
    IPlayer* player = m_host.game().getPlayer(playerId);
    world::ICamera* camera = cameraOf(player);
    IObject* view = io::networkManager != nullptr && cameraObjectId > 0
                        ? io::networkManager->getObject(uint16_t(cameraObjectId))
                        : nullptr;
    if (camera == nullptr)
        return;
    if (view == nullptr) {
        // The restoring half of the scope, without the HUD.
        if (camera->getViewMode() == world::ICamera::c_viewExternTrace) {
            auto saved = m_savedCameraModes.find(playerId);
            camera->setViewMode(saved != m_savedCameraModes.end() ? saved->second : world::ICamera::c_viewInside, 0, 0);
        }
        camera->setExternMatrix(Mat4());
        return;
    }
    // The view a player's ghosts are chosen by follows this camera: he may
    // look only through a part of what he sits in (its scope), never from
    // any object he names.
    if (player->getVehicle() == nullptr || world::getRootParent(view) != world::getRootParent(player->getVehicle())) {
        DebugMessage(DTDebug, c_serverRequestsSource, __LINE__)
            << "external camera of player " << playerId << " refused: object " << cameraObjectId
            << " is not part of his vehicle";
        return;
    }
    camera->setExternMatrix(view->getAbsoluteMatrix());
    const int32_t mode = camera->getViewMode();
    if (mode == world::ICamera::c_viewExternTrace)
        return;
    if (!camera->setViewMode(world::ICamera::c_viewExternTrace, 0, 0)) {
        DebugMessage(DTWarning, c_serverRequestsSource, __LINE__) << "couldn't set CVMExternTrace for client camera";
        return;
    }
    m_savedCameraModes[playerId] = mode;
}

void ServerPlayers::announceDefaultVehicle(IPlayer* player, IObject* object)
{
    const uint16_t networkId = networkIdOfObject(object);
    if (player == nullptr || networkId == 0)
        return;
    GESetDefaultVehicle event(uint8_t(player->getId()), networkId);
    m_host.connections().sendEventToAll(event, false);
}

void ServerPlayers::triggerObjectSpawner(int32_t index)
{
    GETriggerObjectSpawner event;
    event.value = uint8_t(index);
    m_host.connections().sendEventToReady(event);
    if (world::playerManager != nullptr && world::playerManager->getLocalPlayer() != nullptr)
        world::triggerObjectSpawnerByIndex(index);
}

} // namespace tovi::tw
