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
class GeomBaseModule : public ClassListModule<geom::GeometryTemplateManager, geom::ParticleSystemTemplate,
                                              geom::SimpleGeom, geom::SimpleGeomTemplate, geom::StandardMeshTemplate,
                                              geom::AnimatedMeshTemplate, geom::StandardMeshRenderer,
                                              geom::StandardMeshShaderBuilder, geom::HeightMap,
                                              geom::SkeletonCollisionMeshTemplate, geom::TreeMeshTemplate,
                                              geom::TreeRenderer> {
public:
    GeomBaseModule() : ClassListModule("GeomBase", &geomBaseConsoleMethods) {}

    bool init() override
    {
        geom::createGeometryPools();
        registerConsoleMethods();
        return true;
    }

    bool shutdown() override
    {
        geom::releaseGeometryPools();
        unregisterConsoleMethods();
        return true;
    }
};

} // namespace

IModule* createModule_Engine_GeomBase() { return new GeomBaseModule(); }

} // namespace tovi::kov2
