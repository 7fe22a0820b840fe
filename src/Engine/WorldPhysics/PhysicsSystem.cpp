/*
 * Empties the caller's string, then lets the node manager fill it; without a manager it stays
 * empty.
 */
#include "Engine/WorldPhysics/PhysicsSystem.h"

#include "Engine/World/IPhysicsNode.h"
#include "Engine/World/WorldManagers.h"

namespace tovi::kov2::world {

std::string& PhysicsSystem::listPhysicsProperties(std::string& out)
{
    out.clear();
    if (physicsNodeManager != nullptr)
        physicsNodeManager->listProperties(out);
    return out;
}

} // namespace tovi::kov2::world
