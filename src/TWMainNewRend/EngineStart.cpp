#include "TWMainNewRend/EngineStart.h"

#include <new>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/ClassManager.h"
#include "Engine/Core/MemoryPool.h"
#include "Engine/Core/Profiler.h"
#include "Engine/Io/ScriptedInput.h"
#include "Engine/IoNetwork/NetworkManager.h"
#include "Engine/IoNetwork/SocketLayer.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/World/IMaterialManager.h"
#include "Engine/World/WorldManagers.h"
#include "TWMainNewRend/ModuleArray.h"
#include "Platform/PlatformInputScript.h"
#include "Platform/Video/PlatformVideo.h"

namespace tovi::kov2 {

namespace {

// Ids of start-up defaults whose classes belong to folders not built yet.
constexpr uint32_t c_iidObject = kov2::world::c_iidObject;
constexpr uint32_t c_classIdObjectStandard = kov2::world::c_classIdObject;
constexpr uint32_t c_classIdPlayerObjectStandard = kov2::world::c_classIdPlayerObject;
constexpr uint32_t c_classIdHeightMap = kov2::geom::c_classIdHeightMap;
// A further default pair that start-up sets; nothing names it.
constexpr uint32_t c_iidStartDefault = 50000;
constexpr uint32_t c_classIdStartDefault = 50001;
// The game layer's managers made after the modules started.
constexpr uint32_t c_classIdSpawnPointManagerTW = kov2::world::c_classIdGameSpawnPointManager;
constexpr uint32_t c_classIdMaterialManager = kov2::world::c_classIdMaterialManager;
constexpr uint32_t c_classIdScoreManager = world::IScoreManager::c_classId;

// The device input manager serves a process that draws; servers and tools
// keep the null one, and so does a build without the device class.
void chooseInputDeviceManager()
{
    // A scripted keyboard drives a headless client in tests and operators' scripts.
    if (!platform::inputScriptPath().empty()) {
        classManager->setSingletonClass("InputDeviceManager", io::ScriptedInputDeviceManager::c_classId);
        return;
    }
    std::string name;
    // Without a display there are no devices to read, whatever the renderer.
    if (!rend::isHeadless() && platform::isDisplayAvailable() && classManager->getClassName(c_classIdInputDeviceManager, name))
        classManager->setSingletonClass("InputDeviceManager", c_classIdInputDeviceManager);
}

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
    chooseInputDeviceManager();

    classManager->createSingletons();

    for (IModule** m = modules; *m != nullptr; ++m)
        (*m)->init();
    world::createSpawnPointManager(c_classIdSpawnPointManagerTW);
    world::createMaterialManager(c_classIdMaterialManager);
    world::createScoreManager(c_classIdScoreManager);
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

namespace tovi::tw {

bool initNetworking()
{
    deleteNetworkManager();
    kov2::io::networkManager = new (std::nothrow) kov2::io::NetworkManager();
    return kov2::io::networkManager != nullptr && kov2::io::createSocketLayer();
}

void deleteNetworkManager()
{
    delete kov2::io::networkManager;
    kov2::io::networkManager = nullptr;
}

} // namespace tovi::tw
