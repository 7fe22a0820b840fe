#include "Engine/Core/IModule.h"
#include "Engine/GeomCollision/SimpleCollisionMesh.h"

namespace tovi::kov2 {

namespace {

// The collision geometry classes, made by the mesh reader by the class id
// stored in a mesh file. The grid collision mesh and the portal mesh come
// with the meshes that carry them.
class GeomCollisionModule : public Module {
public:
    GeomCollisionModule() : Module("GeomCollision") {}

    void getClasses(std::vector<ClassInfo>& classes) override { addClass<geom::SimpleCollisionMesh>(classes); }
};

} // namespace

IModule* createModule_Engine_GeomCollision() { return new GeomCollisionModule(); }

} // namespace tovi::kov2
