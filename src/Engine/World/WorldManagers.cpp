#include "Engine/World/WorldManagers.h"

#include "Engine/Core/ClassManager.h"
#include "Engine/World/IPortalManager.h"

namespace tovi::kov2::world {

IObjectManager* objectManager = nullptr;
IObjectTemplateManager* objectTemplateManager = nullptr;
IPlayerManager* playerManager = nullptr;
IPhysicsSystem* physicsSystem = nullptr;
IPhysicsNodeManager* physicsNodeManager = nullptr;
ISpawnPointManager* spawnPointManager = nullptr;
IResponsePhysicsManager* responsePhysicsManager = nullptr;
IPortalManager* portalManager = nullptr;

ISpawnPointManager* createSpawnPointManager(uint32_t classId)
{
    // The interface derives from IBase alone: its pointer is its IBase pointer.
    IBase** slot = reinterpret_cast<IBase**>(&spawnPointManager);
    if (IBase* old = *slot) {
        *slot = nullptr;
        old->release();
    }
    *slot = classManager->createInstance(classId, c_iidSpawnPointManager, nullptr);
    return spawnPointManager;
}

} // namespace tovi::kov2::world
