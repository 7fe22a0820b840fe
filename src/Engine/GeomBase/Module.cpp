#include "Engine/Core/IModule.h"
#include "Engine/GeomBase/GeometryTemplateManager.h"
#include "Engine/GeomBase/HeightMap.h"
#include "Engine/GeomBase/ParticleSystemTemplate.h"
#include "Engine/GeomBase/StandardMeshShaderBuilder.h"

namespace tovi::kov2 {

namespace {

// The geometry classes. Of its classes the template manager, the height
// map, a StandardMesh sub-shader builder that builds nothing and the particle
// system template exist so far; the meshes, trees, particle systems and their
// pools and commands come with their classes.
class GeomBaseModule : public Module {
public:
    GeomBaseModule() : Module("GeomBase") {}

    void getClasses(std::vector<ClassInfo>& classes) override
    {
        using namespace geom;
        classes.emplace_back(GeometryTemplateManager::c_classId, GeometryTemplateManager::c_classIdentifier,
                             createClassInstance<GeometryTemplateManager>);
        classes.emplace_back(HeightMap::c_classId, HeightMap::c_classIdentifier, createClassInstance<HeightMap>);
        classes.emplace_back(StandardMeshShaderBuilder::c_classId, StandardMeshShaderBuilder::c_classIdentifier,
                             createClassInstance<StandardMeshShaderBuilder>);
        addClass<ParticleSystemTemplate>(classes);
    }
};

} // namespace

IModule* createModule_Engine_GeomBase() { return new GeomBaseModule(); }

} // namespace tovi::kov2
