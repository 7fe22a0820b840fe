#include "Engine/Core/IModule.h"
#include "Engine/WorldObjTemplPortal/PortalConsole.h"
#include "Engine/WorldObjTemplPortal/PortalManager.h"

namespace tovi::kov2 {

namespace {

// The portal module: the portal manager, which fills the "PortalManager"
// singleton, and the Portal commands.
class WorldObjTemplPortalModule : public ClassListModule<world::PortalManager> {
public:
    WorldObjTemplPortalModule() : ClassListModule("WorldObjTemplPortal", &portalConsoleMethods) {}

    void getSingletons(std::vector<SingletonInfo>& singletons) override
    {
        singletons.push_back({"PortalManager", &world::portalManager,
                              world::IPortalManager::c_iid, world::PortalManager::c_classId});
    }
};

} // namespace

IModule* createModule_Engine_WorldObjTemplPortal() { return new WorldObjTemplPortalModule(); }

} // namespace tovi::kov2
