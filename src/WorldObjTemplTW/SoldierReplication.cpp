// The soldier's side of projectile hits and of its networkable.
#include "Engine/World/IGame.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/WorldManagers.h"
#include "WorldObjTemplTW/SoldierSoundHandler.h"
#include "WorldObjTemplTW/TWSoldier.h"

namespace tovi::kov2::world {

namespace {

// The sound state of the friendly-fire voice.
constexpr int32_t c_friendlyFireSoundState = 19;
constexpr double c_friendlyFireInterval = 3.0;

} // namespace

void TWSoldier::playFriendlyFireSound(int32_t team)
{
    // The soldier carries his player's team.
    if (occupant() == nullptr || team != int32_t(getTeam()))
        return;
    IGame* game = getCurrentGame();
    double now = game != nullptr ? game->getGameTime() : 0.0;
    if (!(now - m_lastFriendlyFireTime > c_friendlyFireInterval))
        return;
    m_lastFriendlyFireTime = now;
    ++m_friendlyFireVoices;
    if (m_soundHandler != nullptr && getSoundObject() != nullptr)
        m_soundHandler->update(0.0f, getSoundObject(), c_friendlyFireSoundState);
}

bool TWSoldier::hasImpactSource() const
{
    if (m_impactSourceId == 0 || objectManager == nullptr)
        return false;
    return objectManager->getAllObjects().count(m_impactSourceId) != 0;
}

} // namespace tovi::kov2::world
