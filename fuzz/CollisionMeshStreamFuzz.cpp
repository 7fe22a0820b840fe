// A collision mesh's section of a downloaded ".sm" file from arbitrary
// bytes: the first byte picks the class, the rest is its stream. The mesh
// loads or is refused; a loaded one answers queries from every side, its
// data reads back, and it saves what it read.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

#include "Engine/Core/RefPtr.h"
#include "Engine/GeomCollision/SimpleCollisionMesh.h"
#include "Engine/Math/Mat4.h"
#include "tests/Engine/IoFile/MemoryFileSystem.h"

namespace {

using namespace tovi::kov2;
using namespace tovi::kov2::geom;

// The collision classes a mesh file may name; the first byte picks one.
using ColliderFactory = IVectorCollider* (*)();
const ColliderFactory c_colliders[] = {
    [] { return static_cast<IVectorCollider*>(new SimpleCollisionMesh()); },
};

IVectorCollider* makeCollider(uint8_t selector) { return c_colliders[selector % std::size(c_colliders)](); }

void query(IVectorCollider* collider, const Vec3& start, const Vec3& direction, int32_t* material)
{
    Vec3 normal, point;
    float auxiliary = 0, depth = 0, distance = 0;
    collider->collide(0, Mat4::identity(), start, direction, normal, point, auxiliary, depth, distance, material);
    collider->collide(1, Mat4::identity(), start, direction, normal, point, auxiliary, depth, distance, material);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    RefPtr<IVectorCollider> collider(makeCollider(data[0]));
    auto bytes = std::make_shared<std::vector<uint8_t>>(data + 1, data + size);
    RefPtr<halvo::test::MemoryFileStream> in(new halvo::test::MemoryFileStream(bytes, OARead));
    auto* streamable = queryInterfaceAs<IStreamable>(collider.get());
    if (!streamable->load(in.get()))
        return 0;

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Vec3 starts[] = {Vec3(0, 5, 0), Vec3(0.3f, -5, 0.2f), Vec3(5, 0.1f, 0), Vec3(0, 0, -5), Vec3(1e30f, 0, 0),
                           Vec3(nan, 0, 0)};
    int32_t material = 0;
    for (const Vec3& start : starts) {
        query(collider.get(), start, Vec3(0, 0, 0) - start * 2.0f, nullptr);
        query(collider.get(), start, Vec3(inf, -1, 0), &material);
        ScopedCollisionQueryScale scale(Vec3(2, 0.5f, 3));
        query(collider.get(), start, Vec3(0.1f, -10, 0.1f), &material);
    }
    if (auto* levels = queryInterfaceAs<ICollisionLods>(collider.get())) {
        volatile float sum = 0;
        const BspVertex* vertices = levels->getVertices();
        for (uint32_t i = 0; i < levels->getVertexCount(); ++i)
            sum = sum + vertices[i].position.x;
        const CollisionFace* faces = levels->getFaces();
        for (uint32_t i = 0; i < levels->getFaceCount(); ++i)
            sum = sum + vertices[faces[i].vertices[2]].position.y;
    }
    auto out = std::make_shared<std::vector<uint8_t>>();
    RefPtr<halvo::test::MemoryFileStream> saved(new halvo::test::MemoryFileStream(out, OAWrite));
    streamable->save(saved.get());
    return 0;
}
