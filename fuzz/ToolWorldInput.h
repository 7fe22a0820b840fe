// The world an editor tool's fuzz target runs in: the engine modules it
// names started once, over a null terrain and a 1,024-unit grid.
#pragma once

#include <initializer_list>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/IModule.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/Geom/NullGeometry.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/WorldManagers.h"

namespace tovi::kov2 {
IModule* createModule_Engine_Core();
} // namespace tovi::kov2

namespace halvo::fuzz {

inline void startToolWorld(std::initializer_list<tovi::kov2::IModule*> modules)
{
    using namespace tovi::kov2;
    // The core module for its pool classes only: its init would set up the allocator.
    classManager->registerModule(createModule_Engine_Core());
    for (IModule* module : modules)
        classManager->registerModule(module);
    classManager->createSingletons();
    for (IModule* module : modules)
        module->init();
    geom::terrainBase = new geom::TerrainNull();
    world::objectManager->initGrid(Vec2(-512.0f, -512.0f), Vec2(512.0f, 512.0f), 0, Vec3(0.0f, 0.0f, 0.0f));
}

} // namespace halvo::fuzz
