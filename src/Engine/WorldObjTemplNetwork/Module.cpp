#include "Engine/Core/ConsoleMethodRegistry.h"
#include "Engine/Core/IModule.h"
#include "Engine/Core/PooledObject.h"
#include "Engine/WorldObjTemplNetwork/BundleNetworkables.h"
#include "Engine/WorldObjTemplNetwork/NetworkableConsole.h"
#include "Engine/WorldObjTemplNetwork/NetworkableInfoManager.h"
#include "Engine/WorldObjTemplNetwork/NetworkablePools.h"
#include "Engine/WorldObjTemplNetwork/SimpleObjectNetworkable.h"
#include "Engine/WorldObjTemplNetwork/VehicleNetworkables.h"
#include "Engine/WorldObject/Object.h"

namespace tovi::kov2 {

namespace {

template <class T>
void addNetworkable(std::vector<ClassInfo>& classes)
{
    classes.emplace_back(T::c_classId, T::c_classIdentifier, world::createObjectInstance<T>);
}

// The networkable module: the info manager, which fills the Io module's
// "NetworkableInfoManager" singleton, and the networkable classes, made
// from the pooled-object pool with their histories from the history pool;
// the NetworkableInfo and Game commands.
class WorldObjTemplNetworkModule : public Module {
public:
    WorldObjTemplNetworkModule() : Module("WorldObjTemplNetwork") {}

    void getClasses(std::vector<ClassInfo>& classes) override
    {
        using world::NetworkableInfoManager;
        using world::SimpleObjectNetworkable;
        classes.emplace_back(NetworkableInfoManager::c_classId, NetworkableInfoManager::c_classIdentifier,
                             createClassInstance<NetworkableInfoManager>);
        classes.emplace_back(SimpleObjectNetworkable::c_classId, SimpleObjectNetworkable::c_classIdentifier,
                             world::createObjectInstance<SimpleObjectNetworkable>);
        addNetworkable<world::RotationalBundleNetworkable>(classes);
        addNetworkable<world::FreeCameraNetworkable>(classes);
        addNetworkable<world::SpringNetworkable>(classes);
        addNetworkable<world::EngineNetworkable>(classes);
    }

    bool init() override
    {
        ConsoleMethodRegistry::instance().registerMethods(networkableConsoleMethods());
        createPooledObjectPool();
        world::createNetworkableStatePool();
        return true;
    }

    bool shutdown() override
    {
        // The pools stay: networkables may outlive the module.
        ConsoleMethodRegistry::instance().unregisterMethods(networkableConsoleMethods());
        return true;
    }
};

} // namespace

IModule* createModule_Engine_WorldObjTemplNetwork() { return new WorldObjTemplNetworkModule(); }

} // namespace tovi::kov2
