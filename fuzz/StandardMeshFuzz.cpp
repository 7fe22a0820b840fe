// A downloaded ".sm" file from arbitrary bytes, read as the demo server reads
// its meshes but with a renderer whose blocks keep their data: the template
// builds or is refused, and a built one makes instances whose collision
// queries and collision levels answer without reading past anything.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/IModule.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/GeomBase/GeometryPools.h"
#include "Engine/GeomBase/StandardMeshTemplate.h"
#include "Engine/IoFile/FileManager.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/RendMisc/MemBlocks.h"
#include "Engine/RendNullD/NullDRenderer.h"
#include "FuzzSupport.h"
#include "tests/Engine/IoFile/MemoryFileSystem.h"

namespace tovi::kov2 {
IModule* createModule_Engine_GeomCollision();
}

namespace {

using namespace tovi::kov2;
using namespace tovi::kov2::geom;

class BlockRenderer final : public rend::NullDRenderer {
public:
    rend::VertexBlock* createVertexBlock(uint32_t flags, uint32_t format, uint32_t count) override
    {
        auto* block = new rend::MemVertexBlock();
        block->init(flags, format, count);
        return block;
    }
    rend::IndexBlock* CreateIndexBlock(uint32_t flags, bool is32Bit, uint32_t count) override
    {
        auto* block = new rend::MemIndexBlock();
        block->init(flags & ~2u, is32Bit ? 1 : 0, count);
        return block;
    }
};

void setUp()
{
    static bool done = [] {
        halvo::fuzz::registerStreamClasses();
        classManager->registerModule(createModule_Engine_GeomCollision());
        createGeometryPools();
        rend::renderer = new BlockRenderer();
        return true;
    }();
    (void)done;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    setUp();
    RefPtr<halvo::test::MemoryFileSystem> disk(new halvo::test::MemoryFileSystem());
    disk->putBytes("StandardMesh/fuzz.sm", data, size);
    RefPtr<FileManager> files(new FileManager());
    files->setBaseSystem(disk.get());
    io::fileManager = files.get();

    RefPtr<StandardMeshTemplate> meshTemplate(new StandardMeshTemplate());
    meshTemplate->setName("fuzz");
    meshTemplate->setFile("fuzz");
    if (meshTemplate->build(true)) {
        RefPtr<IGeometryInstance> instance(meshTemplate->createGeometry());
        auto* collider = queryInterfaceAs<IVectorCollider>(instance.get());
        auto* levels = queryInterfaceAs<ICollisionLods>(instance.get());
        auto* scalable = queryInterfaceAs<IScalable>(instance.get());
        for (int32_t level = 0; collider != nullptr && level <= levels->getCollisionLodCount(); ++level) {
            levels->setCollisionLod(level);
            for (float scale : {1.0f, 2.5f}) {
                scalable->setScale(Vec3(scale, scale, scale));
                Vec3 normal, point;
                float auxiliary = 0, depth = 0, distance = 0;
                int32_t material = 0;
                collider->collide(0, Mat4::identity(), Vec3(0.1f, 10, 0.2f), Vec3(0, -20, 0), normal, point, auxiliary,
                                  depth, distance, &material);
                volatile uint32_t sum = levels->getVertexCount() + levels->getFaceCount();
                (void)sum;
            }
        }
    }
    io::fileManager = nullptr;
    return 0;
}
