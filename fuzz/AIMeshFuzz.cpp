// A downloaded level's AI mesh ("AIMeshes/<name>.sm") from arbitrary bytes,
// loaded as the AI loads it: the mesh loads or is refused, a loaded one
// answers a collision query at every level, a second request gives the same
// answer without reading again, and the same bytes read as cover records
// are taken whole or not at all.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "AI/AIMeshLoader.h"
#include "AI/AIObjectPlugIns.h"
#include "Engine/Core/ClassManager.h"
#include "Engine/Core/IModule.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/GeomBase/GeometryPools.h"
#include "Engine/GeomCollision/IVectorCollider.h"
#include "Engine/IoFile/FileManager.h"
#include "Engine/Math/Mat4.h"
#include "FuzzSupport.h"
#include "tests/Engine/IoFile/MemoryFileSystem.h"
#include "FuzzTarget.h"

namespace tovi::kov2 {
IModule* createModule_Engine_GeomCollision();
}

namespace {

using namespace tovi::kov2;
using namespace tovi::kov2::geom;

void setUp()
{
    static bool done = [] {
        halvo::fuzz::registerStreamClasses();
        classManager->registerModule(createModule_Engine_GeomCollision());
        createGeometryPools();
        return true;
    }();
    (void)done;
}

} // namespace

HALVO_FUZZ_TARGET(ai_mesh)(const uint8_t* data, size_t size)
{
    setUp();
    RefPtr<halvo::test::MemoryFileSystem> disk(new halvo::test::MemoryFileSystem());
    disk->putBytes("AIMeshes/fuzz_a1.sm", data, size);
    RefPtr<FileManager> files(new FileManager());
    files->setBaseSystem(disk.get());
    io::fileManager = files.get();
    {
        tovi::tw::AIMeshLoader loader;
        ICollisionLods* mesh = loader.loadMesh("fuzz_a1");
        if (loader.loadMesh("fuzz_a1") != mesh)
            __builtin_trap();
        if (mesh != nullptr) {
            auto* collider = queryInterfaceAs<IVectorCollider>(mesh);
            for (int32_t level = 0; collider != nullptr && level <= mesh->getCollisionLodCount(); ++level) {
                mesh->setCollisionLod(level);
                Vec3 normal, point;
                float auxiliary = 0, depth = 0, distance = 0;
                int32_t material = 0;
                collider->collide(0, Mat4::identity(), Vec3(0.1f, 10, 0.2f), Vec3(0, -20, 0), normal, point,
                                  auxiliary, depth, distance, &material);
                volatile uint32_t sum = mesh->getVertexCount() + mesh->getFaceCount();
                (void)sum;
            }
        }
        loader.releaseAll();
    }
    std::vector<std::array<Vec3, 3>> records;
    const bool read = tovi::tw::AI::readCoverRecords(data, size, records);
    const size_t count = size >= 2 ? size_t(data[0]) | size_t(data[1]) << 8 : 0;
    if (read != (size >= 2 && size - 2 >= count * 36) || records.size() != (read ? count : 0))
        __builtin_trap();
    io::fileManager = nullptr;
    return 0;
}
