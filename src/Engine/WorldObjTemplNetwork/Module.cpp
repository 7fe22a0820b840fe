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
    WorldObjTemplNetworkModule() : Module("WorldObjTemplNetwork", &networkableConsoleMethods) {}

    void getClasses(std::vector<ClassInfo>& classes) override
    {
        using world::NetworkableInfoManager;
        using world::SimpleObjectNetworkable;
        addClass<NetworkableInfoManager>(classes);
        classes.emplace_back(SimpleObjectNetworkable::c_classId, SimpleObjectNetworkable::c_classIdentifier,
                             world::createObjectInstance<SimpleObjectNetworkable>);
        addNetworkable<world::RotationalBundleNetworkable>(classes);
        addNetworkable<world::FreeCameraNetworkable>(classes);
        addNetworkable<world::SpringNetworkable>(classes);
        addNetworkable<world::EngineNetworkable>(classes);
    }

    bool init() override
    {
        registerConsoleMethods();
        createPooledObjectPool();
        world::createNetworkableStatePool();
        return true;
    }

    bool shutdown() override
    {
        // The pools stay: networkables may outlive the module.
        unregisterConsoleMethods();
        return true;
    }
};

} // namespace

IModule* createModule_Engine_WorldObjTemplNetwork() { return new WorldObjTemplNetworkModule(); }

} // namespace tovi::kov2
