#include "Engine/Core/ConsoleMethodRegistry.h"
#include "Engine/Core/IModule.h"
#include "Engine/GeomBase/AnimatedMeshTemplate.h"
#include "Engine/GeomBase/GeomBaseConsole.h"
#include "Engine/GeomBase/GeometryPools.h"
#include "Engine/GeomBase/GeometryTemplateManager.h"
#include "Engine/GeomBase/HeightMap.h"
#include "Engine/GeomBase/ParticleSystemTemplate.h"
#include "Engine/GeomBase/SimpleGeom.h"
#include "Engine/GeomBase/SkeletonCollisionMesh.h"
#include "Engine/GeomBase/StandardMeshRenderer.h"
#include "Engine/GeomBase/StandardMeshShaderBuilder.h"
#include "Engine/GeomBase/StandardMeshTemplate.h"
#include "Engine/GeomBase/TreeMeshTemplate.h"
#include "Engine/GeomBase/TreeRenderer.h"

namespace tovi::kov2 {

namespace {

// The geometry classes: the template manager, the simple geometry kind, the
// particle system template, the standard and animated mesh templates, the
// standard mesh renderer, the StandardMesh sub-shader builder, the height
// map, the skeleton collision mesh template, the tree template and the tree
// renderer (the particle systems' pools come with their classes), the instance pools and
// the commands of these kinds.
class GeomBaseModule : public Module {
public:
    GeomBaseModule() : Module("GeomBase") {}

    void getClasses(std::vector<ClassInfo>& classes) override
    {
        using namespace geom;
        addClass<GeometryTemplateManager>(classes);
        addClass<ParticleSystemTemplate>(classes);
        addClass<SimpleGeom>(classes);
        addClass<SimpleGeomTemplate>(classes);
        addClass<StandardMeshTemplate>(classes);
        addClass<AnimatedMeshTemplate>(classes);
        addClass<StandardMeshRenderer>(classes);
        addClass<StandardMeshShaderBuilder>(classes);
        addClass<HeightMap>(classes);
        addClass<SkeletonCollisionMeshTemplate>(classes);
        addClass<TreeMeshTemplate>(classes);
        addClass<TreeRenderer>(classes);
    }

    bool init() override
    {
        geom::createGeometryPools();
        ConsoleMethodRegistry::instance().registerMethods(geomBaseConsoleMethods());
        return true;
    }

    bool shutdown() override
    {
        geom::releaseGeometryPools();
        ConsoleMethodRegistry::instance().unregisterMethods(geomBaseConsoleMethods());
        return true;
    }
};

} // namespace

IModule* createModule_Engine_GeomBase() { return new GeomBaseModule(); }

} // namespace tovi::kov2
