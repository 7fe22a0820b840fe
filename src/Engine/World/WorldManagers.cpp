/*
 * Defines the world's shared manager pointers, all null until they are filled, and swaps the spawn
 * point manager for one of another class at run time.
 */
#include "Engine/World/WorldManagers.h"

#include "Engine/Core/ClassManager.h"
#include "Engine/World/IDecalManager.h"
#include "Engine/World/IPortalManager.h"
#include "Engine/World/ISpawnPoint.h"

namespace tovi::kov2::world {

IObjectManager* objectManager = nullptr;
IObjectTemplateManager* objectTemplateManager = nullptr;
IPlayerManager* playerManager = nullptr;
IPhysicsSystem* physicsSystem = nullptr;
IPhysicsNodeManager* physicsNodeManager = nullptr;
ISpawnPointManager* spawnPointManager = nullptr;
IResponsePhysicsManager* responsePhysicsManager = nullptr;
IPortalManager* portalManager = nullptr;
IDecalManager* decalManager = nullptr;

ISpawnPointManager* createSpawnPointManager(uint32_t classId)
{
    const SingletonSlot slot(&spawnPointManager);
    if (IBase* old = slot.get()) {
        // The pointer is cleared before the release, so code that runs during the old manager's
        // teardown finds null and not a dying object.
        slot.set(nullptr);
        old->release();
    }
    slot.set(classManager->createInstance(classId, c_iidSpawnPointManager, nullptr));
    // The slot was made from this pointer's address, so this returns what set() has just stored.
    return spawnPointManager;
}

} // namespace tovi::kov2::world
