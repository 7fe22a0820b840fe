// A downloaded ".tm" file from arbitrary bytes, read through the template's
// load as a level's trees read it: the template loads or is refused, and a
// loaded one makes trees whose collision queries, view directions and mesh
// and billboard drawing address only indexes inside the file's lists.
#include <cstddef>
#include <cstdint>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/IModule.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/GeomBase/TreeMesh.h"
#include "Engine/GeomBase/TreeMeshTemplate.h"
#include "Engine/GeomBase/TreeRenderer.h"
#include "Engine/IoFile/FileManager.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/RendMisc/MemBlocks.h"
#include "Engine/RendMisc/RenderView.h"
#include "Engine/RendNullD/NullDRenderer.h"
#include "FuzzSupport.h"
#include "tests/Engine/IoFile/MemoryFileSystem.h"
#include "FuzzTarget.h"

namespace tovi::kov2 {
IModule* createModule_Engine_GeomCollision();
namespace geom {
extern IBase* treeRenderer;
}
} // namespace tovi::kov2

namespace {

using namespace tovi::kov2;
using namespace tovi::kov2::geom;

// Blocks that keep their bytes; draws check their index ranges.
class TreeBlockRenderer final : public rend::NullDRenderer {
public:
    // A requested count of 0 still yields a block, with room for 512 vertices; other counts are
    // used as given.
    rend::VertexBlock* createVertexBlock(uint32_t flags, uint32_t format, uint32_t count) override
    {
        auto* block = new rend::MemVertexBlock();
        block->init(flags, format, count == 0 ? 512 : count);
        return block;
    }
    rend::IndexBlock* CreateIndexBlock(uint32_t flags, bool is32Bit, uint32_t count) override
    {
        auto* block = new rend::MemIndexBlock();
        block->init(flags, is32Bit ? 1 : 0, count);
        // Only the size of the latest index block is kept, so draws are measured against that one,
        // whichever block is bound.
        m_indexCount = count;
        return block;
    }
    void drawIndexedPrimitive(int32_t, int32_t first, int32_t count) override
    {
        // Three indexes go to each primitive. With 12 indexes, first 6 and count 2 end at exactly
        // 12 and pass, while first 7 would end at 13 and trap. The signs are tested first because
        // a negative value wraps when cast: first -3 with count 1 would sum to 0 and slip through.
        if (first < 0 || count < 0 || uint64_t(first) + uint64_t(count) * 3 > m_indexCount)
            __builtin_trap();
    }

private:
    uint32_t m_indexCount = 0;
};

void setUpTreeMesh()
{
    // The static's initialiser runs once per process, so the modules and both renderers are shared
    // by all later inputs.
    static bool done = [] {
        halvo::fuzz::registerStreamClasses();
        classManager->registerModule(createModule_Engine_GeomCollision());
        rend::renderer = new TreeBlockRenderer();
        treeRenderer = static_cast<ITreeRenderer*>(new TreeRenderer());
        return true;
    }();
    (void)done;
}

} // namespace

HALVO_FUZZ_TARGET(tree_mesh)(const uint8_t* data, size_t size)
{
    setUpTreeMesh();
    RefPtr<halvo::test::MemoryFileSystem> disk(new halvo::test::MemoryFileSystem());
    disk->putBytes("TreeMesh/fuzz.tm", data, size);
    RefPtr<FileManager> files(new FileManager());
    files->setBaseSystem(disk.get());
    // A plain pointer to a manager that the local RefPtr owns, so it must be cleared before this
    // function returns.
    io::fileManager = files.get();

    RefPtr<TreeMeshTemplate> treeTemplate(new TreeMeshTemplate());
    treeTemplate->setName("fuzz");
    treeTemplate->setFile("fuzz");
    // A null geometry means there is no tree to exercise, and control goes straight to the
    // clean-up.
    if (IGeometryInstance* geometry = treeTemplate->createGeometry()) {
        auto* tree = static_cast<TreeMesh*>(geometry);
        Mat4 world;
        world.setIdentity();
        world.setRow(3, Vec3(1, 0, 2));
        tree->setTransform(&world);
        Vec3 normal, point;
        float auxiliary = 0, depth = 0, distance = 0;
        int32_t material = 0;
        tree->collide(0, Mat4::identity(), Vec3(0.1f, 10, 0.2f), Vec3(0, -20, 0), normal, point, auxiliary, depth,
                      distance, &material);
        // The volatile sum keeps the counts in use, so the compiler can't discard the results.
        volatile uint32_t sum = tree->getVertexCount() + tree->getFaceCount();
        (void)sum;
        RefPtr<rend::IRenderView> view(new rend::RenderView());
        // The tree was moved to x = 1, so the cameras at 5 and -5 lie on opposite sides of it, at
        // offsets 4 and -6.
        for (float x : {5.0f, -5.0f}) {
            Mat4 camera;
            camera.setIdentity();
            camera.setRow(3, Vec3(x, 1, 3));
            view->setCameraMatrix(camera);
            ITreeRenderer* trees = theTreeRenderer();
            trees->queueTreeMesh(tree, view.get(), nullptr);
            trees->render(true);
        }
        geometry->release();
    }
    // Cleared while the manager still exists, since the RefPtr locals are destroyed on return and
    // the global would be left dangling for the next input.
    io::fileManager = nullptr;
    return 0;
}
