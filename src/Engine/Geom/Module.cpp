#include "Engine/Core/IModule.h"
#include "Engine/Geom/GeometryConsole.h"
#include "Engine/Geom/IHeightMap.h"
#include "Engine/Geom/IStandardMeshRenderer.h"
#include "Engine/Geom/NullGeometry.h"

namespace tovi::kov2 {

namespace geom {
IGeometryTemplateManager* geometryTemplateManager = nullptr;
IHeightMap* heightMap = nullptr;
// Its class comes with the tree meshes.
IBase* treeRenderer = nullptr;
IStandardMeshRenderer* standardMeshRenderer = nullptr;
StandardMeshDrawState standardMeshDrawState;
} // namespace geom

namespace {

// The geometry module: declares the geometry singletons (their classes are
// the geometry base module's), registers the null height map and the null
// terrain, and owns the GeometryTemplate commands.
class GeomModule : public ClassListModule<geom::HeightMapNull, geom::TerrainNull> {
public:
    GeomModule() : ClassListModule("Geom", &geomConsoleMethods) {}

    void getSingletons(std::vector<SingletonInfo>& singletons) override
    {
        using namespace geom;
        singletons.push_back({"GeometryTemplateManager", &geometryTemplateManager,
                              IGeometryTemplateManager::c_iid, 0x72f091fd});
        singletons.push_back({"HeightMap", &heightMap, IHeightMap::c_iid,
                              HeightMapNull::c_classId});
        singletons.push_back({"TreeRenderer", &treeRenderer, 0xb80b79fc, 0xa18554fc});
        singletons.push_back({"StandardMeshRenderer", reinterpret_cast<IBase**>(&standardMeshRenderer),
                              IStandardMeshRenderer::c_iid, 0x044c881c});
    }
};

} // namespace

IModule* createModule_Engine_Geom() { return new GeomModule(); }

} // namespace tovi::kov2
