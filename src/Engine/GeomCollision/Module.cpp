#include "Engine/Core/IModule.h"
#include "Engine/GeomCollision/GridCollisionMesh.h"
#include "Engine/GeomCollision/PortalMesh.h"
#include "Engine/GeomCollision/SimpleCollisionMesh.h"

namespace tovi::kov2 {

// The collision and portal geometry classes, made by the mesh reader by the
// class id stored in a mesh file.
IModule* createModule_Engine_GeomCollision()
{
    return new ClassListModule<geom::SimpleCollisionMesh, geom::GridCollisionMesh, geom::PortalMesh>("GeomCollision");
}

} // namespace tovi::kov2
