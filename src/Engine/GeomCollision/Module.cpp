#include "Engine/Core/IModule.h"
#include "Engine/GeomCollision/GridCollisionMesh.h"
#include "Engine/GeomCollision/PortalMesh.h"
#include "Engine/GeomCollision/SimpleCollisionMesh.h"

namespace tovi::kov2 {

namespace {

// The collision and portal geometry classes, made by the mesh reader by the
// class id stored in a mesh file.
class GeomCollisionModule : public Module {
public:
    GeomCollisionModule() : Module("GeomCollision") {}

    void getClasses(std::vector<ClassInfo>& classes) override
    {
        addClass<geom::SimpleCollisionMesh>(classes);
        addClass<geom::GridCollisionMesh>(classes);
        addClass<geom::PortalMesh>(classes);
    }
};

} // namespace

IModule* createModule_Engine_GeomCollision() { return new GeomCollisionModule(); }

} // namespace tovi::kov2
