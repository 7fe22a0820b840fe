/*
 * Runs the template setup first, so createNetworkable overrides can build on it.
 */
#include "Engine/WorldObject/PlayerObject.h"

namespace tovi::kov2::world {

void PlayerObjectBase::init()
{
    initFromTemplate();
    if (m_template != nullptr)
        createNetworkable();
}

} // namespace tovi::kov2::world
