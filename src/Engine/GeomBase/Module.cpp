#include "Engine/Core/IModule.h"
#include "Engine/GeomBase/StandardMeshShaderBuilder.h"

namespace tovi::kov2 {

namespace {

class GeomBaseModule : public Module {
public:
    GeomBaseModule() : Module("GeomBase") {}

    void getClasses(std::vector<ClassInfo>& classes) override
    {
        classes.emplace_back(geom::StandardMeshShaderBuilder::c_classId,
                             geom::StandardMeshShaderBuilder::c_classIdentifier,
                             &createClassInstance<geom::StandardMeshShaderBuilder>);
    }
};

} // namespace

IModule* createModule_Engine_GeomBase() { return new GeomBaseModule(); }

} // namespace tovi::kov2
