#include "TWMainNewRend/NameTagDrawer.h"

#include <algorithm>

#include "Engine/World/IObject.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/ObjectLookup.h"
#include "Engine/World/WorldManagers.h"

namespace tovi::tw {

using namespace kov2;
using world::rootOf;

NameTagDrawer::NameTagDrawer(float distance, float scope)
    : m_inverseDistance(1.0f / distance), m_inverseScope(1.0f / scope)
{
}

void NameTagDrawer::setDistances(float distance, float scope)
{
    m_inverseDistance = 1.0f / distance;
    m_inverseScope = 1.0f / scope;
}

void NameTagDrawer::update(float frameTime)
{
    world::IPlayerManager* players = world::playerManager;
    if (players == nullptr)
        return;
    m_accumulatedTime += frameTime;
    // Only once after each drawn frame: a frame without drawing keeps adding up.
    if (!m_drawn)
        return;
    world::IPlayer* local = players->getLocalPlayer();
    for (world::IPlayer* player : players->getPlayers()) {
        if (player == nullptr || player == local)
            continue;
        Spotting& s = m_spotting[player->getId()];
        s.tagFactor = std::max(0.0f, s.tagFactor - 2.0f * m_accumulatedTime);
        s.spotLevel = std::max(0.0f, s.spotLevel - 0.1f * m_accumulatedTime);
    }
    if (local != nullptr)
        watch(*local);
    m_drawn = false;
    m_accumulatedTime = 0.0f;
}

void NameTagDrawer::watch(world::IPlayer& local)
{
    if (!m_watchTest)
        return;
    world::IObject* seen = m_watchTest(local, getScope());
    if (seen == nullptr)
        return;
    for (world::IPlayer* player : world::playerManager->getPlayers()) {
        if (player == nullptr || player == &local || rootOf(player->getVehicle()) != seen)
            continue;
        Spotting& s = m_spotting[player->getId()];
        s.spotLevel = std::min(1.0f, s.spotLevel + m_accumulatedTime);
    }
}

} // namespace tovi::tw
