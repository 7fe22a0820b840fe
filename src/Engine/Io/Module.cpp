#include "Engine/Core/ConsoleMethodRegistry.h"
#include "Engine/Core/IModule.h"
#include "Engine/Io/ControlMap.h"
#include "Engine/Io/InputDevice.h"
#include "Engine/Io/IoConsoleMethods.h"
#include "Engine/Io/System.h"
#include "Engine/IoFile/AsyncMultiStreamer.h"
#include "Engine/IoFile/IFileChangeManager.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/IoResource/CacheManager.h"
#include "Engine/IoResource/ResourceManager.h"

namespace tovi::kov2 {

ConsoleMethodList& ioConsoleMethods()
{
    static ConsoleMethodList list;
    return list;
}

namespace {

class IoModule : public Module {
public:
    IoModule() : Module("Io") {}

    void getClasses(std::vector<ClassInfo>& classes) override
    {
        classes.emplace_back(io::ControlMap::c_classId, io::ControlMap::c_classIdentifier,
                             &createClassInstance<io::ControlMap>);
        classes.emplace_back(io::NullInputDeviceManager::c_classId, io::NullInputDeviceManager::c_classIdentifier,
                             &createClassInstance<io::NullInputDeviceManager>);
        classes.emplace_back(NullResourceManager::c_classId, NullResourceManager::c_className,
                             &createClassInstance<NullResourceManager>);
        classes.emplace_back(NullCacheManager::c_classId, NullCacheManager::c_className,
                             &createClassInstance<NullCacheManager>);
        classes.emplace_back(io::ControlMapManager::c_classId, io::ControlMapManager::c_classIdentifier,
                             &createClassInstance<io::ControlMapManager>);
    }

    // The engine-wide singletons. The registry stores the IBase pointer of
    // the interface asked for; for these single-chain interfaces it is the
    // interface pointer itself.
    void getSingletons(std::vector<SingletonInfo>& singletons) override
    {
        singletons.push_back({"FileManager", reinterpret_cast<IBase**>(&io::fileManager), IFileManager::c_iid,
                              0x9f94b3fc});
        singletons.push_back({"FileChangeManager", reinterpret_cast<IBase**>(&io::fileChangeManager),
                              IFileChangeManager::c_iid, 0x336976ff});
        singletons.push_back({"ResourceManager", reinterpret_cast<IBase**>(&io::resourceManager),
                              IResourceManager::c_iid, NullResourceManager::c_classId});
        singletons.push_back({"CacheManager", reinterpret_cast<IBase**>(&io::cacheManager), ICacheManager::c_iid,
                              NullCacheManager::c_classId});
        singletons.push_back({"AsyncMultiStreamer", reinterpret_cast<IBase**>(&io::asyncMultiStreamer),
                              IAsyncMultiStreamer::c_iid, AsyncMultiStreamer::c_classId});
        singletons.push_back({"InputDeviceManager", reinterpret_cast<IBase**>(&io::inputDeviceManager),
                              io::IInputDeviceManager::c_iid, io::NullInputDeviceManager::c_classId});
        singletons.push_back({"ControlMapManager", reinterpret_cast<IBase**>(&io::controlMapManager),
                              io::IControlMapManager::c_iid, io::ControlMapManager::c_classId});
    }

    bool init() override
    {
        ConsoleMethodRegistry::instance().registerMethods(ioConsoleMethods());
        ConsoleMethodRegistry::instance().addTypeAlias("std::string", "string");
        io::initTime();
        return true;
    }

    bool shutdown() override
    {
        ConsoleMethodRegistry::instance().unregisterMethods(ioConsoleMethods());
        return true;
    }
};

} // namespace

IModule* createModule_Engine_Io() { return new IoModule(); }

} // namespace tovi::kov2
