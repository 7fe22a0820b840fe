// A collision or portal mesh's section of a downloaded ".sm" file from
// arbitrary bytes: the first byte picks the class (simple, grid, portal), the
// rest is its stream. The mesh loads or is refused; a loaded one answers
// queries from every side, its data reads back, and it saves what it read.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

#include "Engine/Core/RefPtr.h"
#include "Engine/GeomCollision/GridCollisionMesh.h"
#include "Engine/GeomCollision/PortalMesh.h"
#include "Engine/GeomCollision/SimpleCollisionMesh.h"
#include "Engine/Math/Mat4.h"
#include "tests/Engine/IoFile/MemoryFileSystem.h"
#include "FuzzTarget.h"

namespace {

using namespace tovi::kov2;
using namespace tovi::kov2::geom;

// The classes a mesh file may name; the first byte picks one.
using MeshFactory = IStreamable* (*)();
// The position in this table decides which class a stored input selects, so reordering or adding
// entries changes what existing inputs test.
const MeshFactory c_meshes[] = {
    [] { return static_cast<IStreamable*>(new SimpleCollisionMesh()); },
    [] {
        // Kept as its own type until the setting is made, since the return value is only an
        // IStreamable.
        auto* grid = new GridCollisionMesh();
        // Smooth normals read the vertex normals too.
        grid->setSmoothNormals(true);
        return static_cast<IStreamable*>(grid);
    },
    [] { return static_cast<IStreamable*>(new PortalMesh()); },
};

// The remainder makes every byte valid: 7 % 3 is 1, the grid mesh.
IStreamable* makeMesh(uint8_t selector) { return c_meshes[selector % std::size(c_meshes)](); }

// Runs the same ray with 0 and with 1 as the first argument. The results are dropped, as only the
// reading matters, and material may be null.
void query(IVectorCollider* collider, const Vec3& start, const Vec3& direction, int32_t* material)
{
    Vec3 normal, point;
    float auxiliary = 0, depth = 0, distance = 0;
    collider->collide(0, Mat4::identity(), start, direction, normal, point, auxiliary, depth, distance, material);
    collider->collide(1, Mat4::identity(), start, direction, normal, point, auxiliary, depth, distance, material);
}

// Does nothing for a mesh without the portal interface, so the caller need not know which class
// was loaded.
void crossPortals(IBase* mesh, const Vec3& p0, const Vec3& p1)
{
    auto* collider = queryInterfaceAs<world::IPortalCollider>(mesh);
    if (collider == nullptr)
        return;
    int32_t portal = 0;
    Vec3 normal, point;
    float value = 0;
    collider->collide(portal, normal, point, value, Mat4::identity(), p0, p1, true);
    collider->collide(portal, normal, point, value, Mat4::identity(), p0, p1, false);
}

// Every polygon through the accessors, and one index past each end.
void readPortals(IBase* mesh)
{
    auto* portals = queryInterfaceAs<world::IPortalMesh>(mesh);
    if (portals == nullptr)
        return;
    // Volatile, so that the reads feeding the sum are not optimised away.
    volatile float sum = 0;
    std::vector<Vec3> polygon;
    int32_t count = portals->getPortalCount();
    // The bound is inclusive on purpose: with no portals, index 0 is still asked for, and the
    // accessors have to cope with it.
    for (int32_t i = 0; i <= count; ++i) {
        portals->getPortalPolygon(i, polygon);
        int32_t vertices = portals->getPortalVertexCount(i);
        for (int32_t j = 0; j <= vertices; ++j)
            sum = sum + portals->getPortalVertex(i, j).x;
    }
}

} // namespace

HALVO_FUZZ_TARGET(collision_mesh_stream)(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    RefPtr<IStreamable> streamable(makeMesh(data[0]));
    // An input of one byte gives an empty stream, which load must handle too.
    auto bytes = std::make_shared<std::vector<uint8_t>>(data + 1, data + size);
    RefPtr<halvo::test::MemoryFileStream> in(new halvo::test::MemoryFileStream(bytes, OARead));
    // A refusal is a normal outcome; nothing below runs on a mesh that did not load.
    if (!streamable->load(in.get()))
        return 0;
    // May be null, in which case the loop below only crosses portals.
    auto* collider = queryInterfaceAs<IVectorCollider>(streamable.get());

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The last two are extreme: squaring 1e30 overflows a float to infinity, and a NaN makes every
    // ordered comparison false.
    const Vec3 starts[] = {Vec3(0, 5, 0), Vec3(0.3f, -5, 0.2f), Vec3(5, 0.1f, 0), Vec3(0, 0, -5), Vec3(1e30f, 0, 0),
                           Vec3(nan, 0, 0)};
    int32_t material = 0;
    for (const Vec3& start : starts) {
        // The second point is the start mirrored through the origin: (0, 5, 0) gives (0, -5, 0).
        crossPortals(streamable.get(), start, Vec3(0, 0, 0) - start);
        if (collider == nullptr)
            continue;
        // The only query without a material to fill in. From (0, 5, 0) the direction is (0, -10,
        // 0).
        query(collider, start, Vec3(0, 0, 0) - start * 2.0f, nullptr);
        query(collider, start, Vec3(inf, -1, 0), &material);
        query(collider, start, Vec3(3, -1, 7), &material);
        // Lives until the end of this pass of the loop, so it applies to the one query below; the
        // queries above run without it.
        ScopedCollisionQueryScale scale(Vec3(2, 0.5f, 3));
        query(collider, start, Vec3(0.1f, -10, 0.1f), &material);
    }
    readPortals(streamable.get());
    if (auto* levels = queryInterfaceAs<ICollisionLods>(streamable.get())) {
        volatile float sum = 0;
        const BspVertex* vertices = levels->getVertices();
        for (uint32_t i = 0; i < levels->getVertexCount(); ++i)
            sum = sum + vertices[i].position.x;
        const CollisionFace* faces = levels->getFaces();
        // The index comes from the loaded data and is used unchecked, so this relies on load
        // having accepted only faces whose vertices exist.
        for (uint32_t i = 0; i < levels->getFaceCount(); ++i)
            sum = sum + vertices[faces[i].vertices[2]].position.y;
    }
    auto out = std::make_shared<std::vector<uint8_t>>();
    RefPtr<halvo::test::MemoryFileStream> saved(new halvo::test::MemoryFileStream(out, OAWrite));
    // Saving must work for any mesh that loaded; the bytes written are not compared with the
    // input.
    streamable->save(saved.get());
    return 0;
}
