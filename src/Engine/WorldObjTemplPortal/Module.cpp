#include "Engine/Core/ConsoleMethodRegistry.h"
#include "Engine/Core/IModule.h"
#include "Engine/WorldObjTemplPortal/PortalConsole.h"
#include "Engine/WorldObjTemplPortal/PortalManager.h"

namespace tovi::kov2 {

namespace {

// The portal module: the portal manager, which fills the "PortalManager"
// singleton, and the Portal commands.
class WorldObjTemplPortalModule : public Module {
public:
    WorldObjTemplPortalModule() : Module("WorldObjTemplPortal") {}

    void getClasses(std::vector<ClassInfo>& classes) override
    {
        using world::PortalManager;
        classes.emplace_back(PortalManager::c_classId, PortalManager::c_classIdentifier,
                             createClassInstance<PortalManager>);
    }

    void getSingletons(std::vector<SingletonInfo>& singletons) override
    {
        singletons.push_back({"PortalManager", &world::portalManager,
                              world::IPortalManager::c_iid, world::PortalManager::c_classId});
    }

    bool init() override
    {
        ConsoleMethodRegistry::instance().registerMethods(portalConsoleMethods());
        return true;
    }

    bool shutdown() override
    {
        ConsoleMethodRegistry::instance().unregisterMethods(portalConsoleMethods());
        return true;
    }
};

} // namespace

IModule* createModule_Engine_WorldObjTemplPortal() { return new WorldObjTemplPortalModule(); }

} // namespace tovi::kov2
