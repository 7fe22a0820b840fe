// A downloaded ".sm" file from arbitrary bytes, read as the demo server reads
// its meshes but with a renderer whose blocks keep their data: the template
// builds or is refused, and a built one makes instances whose collision
// queries and collision levels answer without reading past anything. The
// same bytes are then read as an animated mesh with a skin over the corners
// of a unit box, and a built one is prepared for hardware skinning (falling
// back to software past 28 bones) and, read again, for software skinning.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/IModule.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/GeomBase/GeometryPools.h"
#include "Engine/BoneAnimation/Skeleton.h"
#include "Engine/GeomBase/AnimatedMeshTemplate.h"
#include "Engine/GeomBase/GeomBaseSettings.h"
#include "Engine/GeomBase/StandardMeshTemplate.h"
#include "Engine/IoFile/MemStream.h"
#include "Engine/IoFile/FileManager.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/RendMisc/MemBlocks.h"
#include "Engine/RendNullD/NullDRenderer.h"
#include "FuzzSupport.h"
#include "tests/Engine/IoFile/MemoryFileSystem.h"
#include "FuzzTarget.h"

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
    // Hardware skinning is chosen unless Renderer.forceSwSkinning is set.
    uint32_t getVertexShaderVersion() override { return 0x101; }
};

template <class T>
void put(std::string& out, T value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof(T));
}

// The eight corners of a unit box (where the generator's boxes have
// vertices), each on one of two bones, the top ones also on the other.
std::string boxSkin()
{
    std::string out;
    put<int32_t>(out, 1);
    put<int32_t>(out, 8);
    for (int i = 0; i < 8; ++i) {
        float corner[3] = {-0.5f + float(i & 1), -0.5f + float((i >> 1) & 1), -0.5f + float((i >> 2) & 1)};
        for (float c : corner)
            put(out, c);
        bool top = (i & 2) != 0;
        put<uint8_t>(out, top ? 2 : 1);
        put<uint16_t>(out, top ? 1 : 0);
        put(out, top ? 0.6f : 1.0f);
        for (float c : corner)
            put(out, c);
        if (top) {
            put<uint16_t>(out, 0);
            put(out, 0.4f);
            for (float c : corner)
                put(out, c);
        }
    }
    put<uint16_t>(out, 2);
    for (const char* name : {"fuzz root", "fuzz top"}) {
        put<uint16_t>(out, 8);
        out.append(name, 8);
    }
    return out;
}

const Skeleton& boxSkeleton()
{
    static Skeleton skeleton = [] {
        std::string file;
        put<int32_t>(file, 2);
        put<int32_t>(file, 2);
        const char* names[] = {"fuzz root", "fuzz top"};
        for (uint16_t i = 0; i < 2; ++i) {
            put<uint16_t>(file, 8);
            file.append(names[i], 8);
            put<uint16_t>(file, i == 0 ? 0xFFFF : 0);
            for (float f : {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, float(i), 0.0f})
                put(file, f);
        }
        RefPtr<IMemStream> stream(new MemStream());
        stream->write(file.data(), static_cast<uint32_t>(file.size()));
        stream->seek(SOBegin, 0);
        Skeleton loaded;
        bool ok = false;
        loaded.load("fuzz.ske", ok, stream.get());
        return loaded;
    }();
    return skeleton;
}

void skinAnimated(bool software)
{
    forceSwSkinning = software;
    RefPtr<AnimatedMeshTemplate> animated(new AnimatedMeshTemplate());
    animated->setName("fuzz");
    animated->setFile("fuzz");
    animated->setSkin("fuzz.skn");
    if (animated->build(true)) {
        BoundingBox box;
        float radius = 0;
        animated->prepareSkinning(boxSkeleton(), box, radius);
        std::vector<Vec3> positions;
        animated->getVertexData(positions);
    }
    forceSwSkinning = false;
}

void setUpStandardMesh()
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

HALVO_FUZZ_TARGET(standard_mesh)(const uint8_t* data, size_t size)
{
    setUpStandardMesh();
    RefPtr<halvo::test::MemoryFileSystem> disk(new halvo::test::MemoryFileSystem());
    disk->putBytes("StandardMesh/fuzz.sm", data, size);
    static const std::string skin = boxSkin();
    disk->putBytes("fuzz.skn", reinterpret_cast<const uint8_t*>(skin.data()), skin.size());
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
    skinAnimated(false);
    skinAnimated(true);
    io::fileManager = nullptr;
    return 0;
}
