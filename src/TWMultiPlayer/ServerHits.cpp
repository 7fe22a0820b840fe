// What the server tells players of hits: the direction a hit came from (to
// each occupant of what was hit), the attacker's own hit indication, and the
// death camera of an occupant the hit killed.
#include <algorithm>

#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplBase/FreeCamera.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/ClientConnection.h"
#include "TWMultiPlayer/GameEvents.h"
#include "TWMultiPlayer/ServerConnections.h"
#include "TWMultiPlayer/ServerDamage.h"
#include "TWMultiPlayer/ServerHost.h"
#include "WorldObjTemplTW/TWSoldier.h"

namespace tovi::tw {

using namespace kov2;

namespace {

world::IPlayer* thisMachinesPlayer()
{
    return world::playerManager != nullptr ? world::playerManager->getLocalPlayer() : nullptr;
}

} // namespace

void ServerDamage::indicateHitDirection(IPlayer* occupant, int32_t sector, float intensity)
{
    if (occupant == nullptr)
        return;
    const uint8_t strength = uint8_t(std::clamp(int32_t(intensity * 255.0f), 0, 255));
    m_lastHitIndication = {occupant->getId(), sector, strength};
    if (occupant == thisMachinesPlayer()) {
        m_localHitDirections.emplace_back(sector + 1, intensity);
        return;
    }
    // Bots have no screen; a remote human learns it through his connection.
    if (!occupant->testFlags(world::c_playerIsNetwork))
        return;
    GEHitFromPos event(uint32_t(sector) & 7, strength);
    m_host.connections().sendEventTo(occupant->getId(), event);
}

void ServerDamage::hitIndicator(int32_t kind, IPlayer* player)
{
    TWPlayer* game = TWPlayer::from(player);
    if (game == nullptr)
        return;
    const bool local = player == thisMachinesPlayer();
    ClientConnection* connection =
        !local && player->testFlags(world::c_playerIsNetwork) ? m_host.connections().getConnection(player->getId()) : nullptr;
    if (kind == 1) {
        if (local)
            game->game().hudTimer = 1.0f;
        else if (connection != nullptr)
            connection->setHitFlag(true);
        return;
    }
    if (local) {
        if (auto* soldier = dynamic_cast<world::TWSoldier*>(game->getBodyObject()))
            soldier->showHitIndication();
        return;
    }
    if (connection != nullptr && connection->isReady()) {
        GEPlayerStateCode event(0);
        m_host.connections().sendEventTo(player->getId(), event);
    }
}

void ServerDamage::followAttackerWithDeathCamera(IPlayer* occupant, IPlayer* attacker)
{
    TWPlayer* game = TWPlayer::from(occupant);
    auto* camera = game != nullptr ? dynamic_cast<world::FreeCamera*>(game->getFreeCamera()) : nullptr;
    IObject* target = attacker != nullptr ? attacker->getVehicle() : nullptr;
    if (camera != nullptr && target != nullptr)
        camera->setDeathCamera(true, target);
}

} // namespace tovi::tw
