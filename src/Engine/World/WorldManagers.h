/*
 * The world's manager singletons. The world module declares them; the class
 * registry creates each from its default class at engine start and fills
 * these pointers (null while a manager's class is not registered). Every
 * manager interface derives from IBase alone, so the registry can fill the
 * pointer through its IBase slot.
 */
#pragma once

#include <cstdint>

#include "Engine/Core/ClassIds.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/IPlayer.h"

namespace tovi::kov2::world {

class IPhysicsSystem;
class IPhysicsNodeManager;
class ISpawnPointManager;
class IResponsePhysicsManager;


extern IObjectManager* objectManager;
extern IObjectTemplateManager* objectTemplateManager;

// Gives a template class T its script name (c_className) in the manager.
template <class T>
void registerTemplateClass()
{
    objectTemplateManager->registerTemplateClass(T::c_classId, T::c_className);
}
extern IPlayerManager* playerManager;
extern IPhysicsSystem* physicsSystem;
extern IPhysicsNodeManager* physicsNodeManager;
extern ISpawnPointManager* spawnPointManager;
extern IResponsePhysicsManager* responsePhysicsManager;

// Replaces the spawn point manager with a new object of the class (left
// null when the class is not registered); returns it.
ISpawnPointManager* createSpawnPointManager(uint32_t classId);

} // namespace tovi::kov2::world
