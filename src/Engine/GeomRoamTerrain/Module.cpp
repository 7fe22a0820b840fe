#include "Engine/Core/ConsoleMethodRegistry.h"
#include "Engine/Core/IModule.h"
#include "Engine/GeomRoamTerrain/RoamConsole.h"
#include "Engine/GeomRoamTerrain/RoamTerrainTemplate.h"

namespace tovi::kov2 {

namespace {

// The ROAM terrain: its template class and the Terrain object's texture
// commands. The GeometryTemplate commands it answers are the patch terrain
// module's, bound to the shared terrain template interface.
class RoamTerrainModule : public Module {
public:
    RoamTerrainModule() : Module("GeomRoamTerrain") {}

    void getClasses(std::vector<ClassInfo>& classes) override
    {
        using namespace geom;
        classes.emplace_back(RoamTerrainTemplate::c_classId, RoamTerrainTemplate::c_classIdentifier,
                             createClassInstance<RoamTerrainTemplate>);
    }

    bool init() override
    {
        ConsoleMethodRegistry::instance().registerMethods(roamTerrainConsoleMethods());
        return true;
    }

    bool shutdown() override
    {
        ConsoleMethodRegistry::instance().unregisterMethods(roamTerrainConsoleMethods());
        return true;
    }
};

} // namespace

IModule* createModule_Engine_GeomRoamTerrain() { return new RoamTerrainModule(); }

} // namespace tovi::kov2
