#include "TWMainNewRend/EngineStart.h"

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/Profiler.h"
#include "Engine/World/IMaterialManager.h"
#include "TWMainNewRend/ModuleArray.h"

namespace tovi::kov2 {

bool registerEngineModules(IModule** modules)
{
    for (IModule** m = modules; *m != nullptr; ++m)
        classManager->registerModule(*m);

    classManager->setDefaultClass(50040, 50041);
    classManager->setDefaultClass(50040, 50061);
    classManager->setDefaultClass(40005, 40051);
    classManager->setDefaultClass(50000, 50001);

    classManager->setSingletonClass("HeightMap", 0x8b039bfd);
    classManager->setSingletonClass("InputDeviceManager", 0x072ed200);

    classManager->createSingletons();

    for (IModule** m = modules; *m != nullptr; ++m)
        (*m)->init();
    world::createMaterialManager(50351);
    // Module init may have switched profiling on; start-up runs unprofiled.
    if (theProfiler != nullptr)
        theProfiler->enable(false);
    return true;
}

bool registerEngineModules() { return registerEngineModules(getModuleArray()); }

void shutdownEngineModules(IModule** modules)
{
    int count = 0;
    while (modules[count] != nullptr)
        ++count;
    for (int i = count - 1; i >= 0; --i)
        modules[i]->shutdown();
}

void shutdownEngineModules() { shutdownEngineModules(getModuleArray()); }

} // namespace tovi::kov2
