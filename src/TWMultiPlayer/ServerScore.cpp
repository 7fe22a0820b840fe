// The score event: every scoring incident of a round is logged, counted in
// the score manager and (with the transport's events) told to the clients.
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/IScoreManager.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/EventLogger.h"
#include "TWGame/GameApplication.h"
#include "TWMultiPlayer/GameServer.h"

namespace tovi::tw {

using namespace kov2;

namespace {

// The weapon template's name, "(none)" when the id names no template.
std::string weaponName(int32_t weapon)
{
    world::IObjectTemplate* found = world::objectTemplateManager != nullptr && weapon >= 0
                                        ? world::objectTemplateManager->getTemplateById(weapon)
                                        : nullptr;
    return found != nullptr ? found->getName() : std::string("(none)");
}

} // namespace

void GameServer::scoreEvent(IPlayer* player, int32_t type, IPlayer* other, int32_t weapon, int32_t)
{
    IGameApplication* app = getGameApplication();
    EventLogger* log = app != nullptr ? app->getEventLogger() : nullptr;
    if (log != nullptr && log->isOpen() && getRoundState() == c_roundStatePlaying) {
        log->beginEvent("scoreEvent", player);
        log->addEventParam("score_type", world::scoreTypeName(type));
        if (other != nullptr)
            log->addEventParam("victim_id", other->getId());
        log->addEventParam("weapon", weaponName(weapon));
        log->endEvent();
    }
    if (world::scoreManager != nullptr)
        world::scoreManager->addScore(player, type);
    if (other == player)
        return;
    // The score message to the clients, the HUD lines and the score limit follow with the round's end.
}

} // namespace tovi::tw
