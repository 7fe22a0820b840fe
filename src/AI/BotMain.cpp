#include "AI/BotMain.h"

#include <utility>

#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "Engine/World/IObject.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/ObjectUtil.h"

namespace tovi::tw {

BotMain::BotMain(int32_t playerId, int32_t side, std::string kit, std::string name)
    : m_playerId(playerId), m_side(side), m_kit(std::move(kit)), m_name(std::move(name))
{
}

kov2::world::IPlayer* BotMain::player() const
{
    if (m_playerId < 0 || kov2::world::playerManager == nullptr)
        return nullptr;
    return kov2::world::playerManager->getPlayerById(m_playerId);
}

std::string BotMain::getPlayerName() const
{
    kov2::world::IPlayer* p = player();
    return p != nullptr ? p->getName() : m_name;
}

bool BotMain::isDead() const
{
    kov2::world::IPlayer* p = player();
    IAIGameQueries* queries = AI::gameQueries();
    return p == nullptr || queries == nullptr || !queries->isPlayerAlive(p);
}

bool BotMain::hasPlayer() const
{
    const bool present = player() != nullptr;
    m_hadPlayer = m_hadPlayer || present;
    return present || !m_hadPlayer;
}

IAIObject* BotMain::getVehicleAIObject() const
{
    kov2::world::IPlayer* p = player();
    kov2::world::IObject* vehicle = p != nullptr ? p->getVehicle() : nullptr;
    return vehicle != nullptr ? AI::aiObjectOf(kov2::world::getRootParent(vehicle)) : nullptr;
}

uint32_t BotMain::getCurrentEquipment() const
{
    auto* ai = static_cast<AIObject*>(getVehicleAIObject());
    return ai != nullptr ? ai->getInformation(m_side) : 0;
}

} // namespace tovi::tw
