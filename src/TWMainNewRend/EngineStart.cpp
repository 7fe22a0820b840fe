#include "TWMainNewRend/EngineStart.h"

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/MemoryPool.h"
#include "Engine/Core/Profiler.h"
#include "Engine/World/IMaterialManager.h"
#include "TWMainNewRend/ModuleArray.h"

namespace tovi::kov2 {

namespace {

// Ids of start-up defaults whose classes belong to folders not built yet.
constexpr uint32_t c_iidObject = 50040;
constexpr uint32_t c_classIdObjectStandard = 50041;
constexpr uint32_t c_classIdPlayerObjectStandard = 50061;
constexpr uint32_t c_classIdHeightMap = 0x8b039bfd;
constexpr uint32_t c_classIdInputDeviceManagerDX8 = 0x072ed200;
// A further default pair that start-up sets; nothing names it.
constexpr uint32_t c_iidStartDefault = 50000;
constexpr uint32_t c_classIdStartDefault = 50001;

} // namespace

bool registerEngineModules(IModule** modules)
{
    for (IModule** m = modules; *m != nullptr; ++m)
        classManager->registerModule(*m);

    classManager->setDefaultClass(c_iidObject, c_classIdObjectStandard);
    classManager->setDefaultClass(c_iidObject, c_classIdPlayerObjectStandard);
    classManager->setDefaultClass(IMemoryPool::c_iid, c_classIdMemoryPoolStandard);
    classManager->setDefaultClass(c_iidStartDefault, c_classIdStartDefault);

    classManager->setSingletonClass("HeightMap", c_classIdHeightMap);
    classManager->setSingletonClass("InputDeviceManager", c_classIdInputDeviceManagerDX8);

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
