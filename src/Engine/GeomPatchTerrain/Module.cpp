#include "Engine/Core/ConsoleMethodRegistry.h"
#include "Engine/Core/IModule.h"
#include "Engine/GeomPatchTerrain/PatchShaderBuilder.h"
#include "Engine/GeomPatchTerrain/PatchTerrainTemplate.h"
#include "Engine/GeomPatchTerrain/TerrainConsole.h"

namespace tovi::kov2 {

namespace {

// The patch terrain: its template class, the water shader builder and the
// GeometryTemplate, Terrain and Water commands.
class PatchTerrainModule : public Module {
public:
    PatchTerrainModule() : Module("GeomPatchTerrain") {}

    void getClasses(std::vector<ClassInfo>& classes) override
    {
        using namespace geom;
        classes.emplace_back(PatchTerrainTemplate::c_classId, PatchTerrainTemplate::c_classIdentifier,
                             createClassInstance<PatchTerrainTemplate>);
        classes.emplace_back(PatchShaderBuilder::c_classId, PatchShaderBuilder::c_classIdentifier,
                             createClassInstance<PatchShaderBuilder>);
    }

    bool init() override
    {
        ConsoleMethodRegistry::instance().registerMethods(patchTerrainConsoleMethods());
        return true;
    }

    bool shutdown() override
    {
        ConsoleMethodRegistry::instance().unregisterMethods(patchTerrainConsoleMethods());
        return true;
    }
};

} // namespace

IModule* createModule_Engine_GeomPatchTerrain() { return new PatchTerrainModule(); }

} // namespace tovi::kov2
