// Standard mesh instances: their pool, the shared collision level, collision
// through the template's mesh (scaled with the instance), portals, the LOD
// and draw choice, own field of view, light-map names, saving, the
// renderer's mesh list, and the geometry console commands.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Engine/Core/ConsolePath.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Core/ResourceStats.h"
#include "Engine/Geom/IGeometryTemplate.h"
#include "Engine/GeomBase/AnimatedMeshInstance.h"
#include "Engine/GeomBase/AnimatedMeshTemplate.h"
#include "Engine/GeomBase/GeometryPools.h"
#include "Engine/GeomBase/StandardMeshInstance.h"
#include "Engine/GeomBase/StandardMeshRenderer.h"
#include "Engine/GeomBase/StandardMeshTemplate.h"
#include "Engine/IoFile/MemoryFileSystem.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/RendMisc/RenderView.h"
#include "Engine/RendNullD/NullDRenderer.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IGeometryAlpha.h"
#include "Engine/World/IPortalManager.h"
#include "Engine/World/WorldManagers.h"
#include "BlockRecordingRenderer.h"
#include "GeomBaseTestSupport.h"
#include "MeshFiles.h"
#include "support/Generator.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::geom;
using namespace halvo::test;
using halvo::test::BlockRecordingRenderer;

namespace {

// The static string gives the returned reference something that outlives the call. The search runs
// again on each call, and the result stays empty when no generated file is called crate.sm.
const std::string& crateBytes()
{
    static std::string bytes;
    for (const auto& [name, data] : generatedMeshFiles())
        if (name == "crate.sm")
            bytes = data;
    return bytes;
}

// Leaves the template unbuilt: the file is on the memory disk and the name is set, but nothing is
// loaded until a caller uses build(false) or createGeometry(). Each call makes a separate
// template, yet they share the name cratetest, and with it the resource statistics entry that the
// pool test reads.
RefPtr<StandardMeshTemplate> crateTemplate()
{
    meshDisk().put("StandardMesh/cratetest.sm", crateBytes());
    RefPtr<StandardMeshTemplate> t(new StandardMeshTemplate());
    t->setName("cratetest");
    t->setFile("cratetest");
    return t;
}

// An unchecked downcast, so the caller must know that the geometry came from a standard mesh
// template. Animated instances are cast to their own class where they are tested.
StandardMeshInstance* asInstance(IGeometryInstance* g)
{
    return static_cast<StandardMeshInstance*>(static_cast<IGeometryInstance*>(g));
}

// Runs one collision query in its constructor and keeps what the collider wrote. Check hit before
// reading the other fields, since a miss leaves them without meaning for the tests. The direction
// carries the length of the query: from (0, 2, 0) with (0, -4, 0) it spans y 2 down to y -2, right
// through the crate.
struct Hit {
    bool hit = false;
    Vec3 normal;
    Vec3 position;
    float auxiliary = 0;
    float depth = 0;
    float distance = 0;

    Hit(IVectorCollider* collider, const Vec3& start, const Vec3& direction)
    {
        // The identity matrix places the mesh at the origin, so the position and normal that come
        // back can be compared directly with the mesh's own coordinates.
        hit = collider->collide(0, Mat4::identity(), start, direction, normal, position, auxiliary, depth, distance,
                                nullptr);
    }
};

} // namespace

// The pool and the statistics are shared by the whole program, so the test compares against values
// taken beforehand instead of fixed numbers, and ends by checking that both are back where they
// began.
TEST(StandardMeshInstance, ComesFromThePoolAndBooksItsSize)
{
    RefPtr<StandardMeshTemplate> t = crateTemplate();
    uint32_t live = standardMeshInstancePool.getLiveCount();
    // Read before the template is built. The later check expects a growth of exactly one
    // sizeof(StandardMeshInstance), so loading the mesh inside createGeometry must not add to this
    // entry.
    int64_t bytes = getResourceStat("StandardMeshTemplate", "StandardMesh", "cratetest").bytes;
    {
        // The inner block drops the last reference at its closing brace, which is what returns the
        // instance to the pool before the two checks at the end.
        RefPtr<IGeometryInstance> g(t->createGeometry());
        ASSERT_NE(g.get(), nullptr);
        EXPECT_EQ(standardMeshInstancePool.getLiveCount(), live + 1);
        EXPECT_EQ(getResourceStat("StandardMeshTemplate", "StandardMesh", "cratetest").bytes,
                  bytes + static_cast<int64_t>(sizeof(StandardMeshInstance)));
        EXPECT_EQ(g->getTemplate(), static_cast<IGeometryTemplate*>(t.get()));
        EXPECT_NE(g->queryInterface(c_iidStandardMeshInstance), nullptr);
        EXPECT_NE(g->queryInterface(c_iidGeometryBase), nullptr);
        // The crate's box: corners at 0.5 from the centre.
        EXPECT_FLOAT_EQ(g->getRadius(), std::sqrt(0.75f));
        EXPECT_EQ(g->getBoundingBox()->max.y, 0.5f);
    }
    EXPECT_EQ(standardMeshInstancePool.getLiveCount(), live);
    EXPECT_EQ(getResourceStat("StandardMeshTemplate", "StandardMesh", "cratetest").bytes, bytes);
}

TEST(StandardMeshInstance, WithoutThePoolNothingIsMade)
{
    RefPtr<StandardMeshTemplate> t = crateTemplate();
    // Built while the pool still exists, so that the failure below can come from the missing pool
    // and not from loading the mesh.
    ASSERT_TRUE(t->build(false));
    // A pool with instances still out outlives its release, as the next test shows, so none may be
    // out here. This also means that earlier tests must have let go of their instances.
    ASSERT_EQ(standardMeshInstancePool.getLiveCount(), 0u);
    releaseGeometryPools();
    MessageCapture capture;
    EXPECT_EQ(t->createGeometry(), nullptr);
    EXPECT_TRUE(capture.contains(DTError, "mem err"));
    // Later tests need the pools, so they have to be made again before this one ends. The same
    // template then succeeds, which shows that the failed attempt did it no lasting harm.
    createGeometryPools();
    RefPtr<IGeometryInstance> g(t->createGeometry());
    EXPECT_NE(g.get(), nullptr);
}

// Covers shutdown in the awkward order, with the pools released while an instance is still in use.
TEST(StandardMeshInstance, PoolOutlivesTheModuleWhileLending)
{
    RefPtr<StandardMeshTemplate> t = crateTemplate();
    // A raw pointer that owns the reference createGeometry returned. Nothing releases it
    // automatically, so the test decides the moment by calling release() itself after the pools
    // are gone.
    IGeometryInstance* g = t->createGeometry();
    ASSERT_NE(g, nullptr);
    releaseGeometryPools();
    // The pool stops counting as existing at once, even though one instance is still out and has
    // to find its way back.
    EXPECT_FALSE(standardMeshInstancePool.exists());
    // The instance still goes back to its pool, which then goes too.
    g->release();
    EXPECT_EQ(standardMeshInstancePool.getLiveCount(), 0u);
    // Puts the pools back for the tests that follow.
    createGeometryPools();
    EXPECT_TRUE(standardMeshInstancePool.exists());
}

// The collision level is common to the instances of a template: what is set through one is read
// through the other, and it decides which mesh both collide with.
TEST(StandardMeshInstance, InstancesShareTheCollisionLevel)
{
    RefPtr<StandardMeshTemplate> t = crateTemplate();
    RefPtr<IGeometryInstance> a(t->createGeometry());
    RefPtr<IGeometryInstance> b(t->createGeometry());
    auto* levelsA = queryInterfaceAs<ICollisionLods>(a.get());
    auto* levelsB = queryInterfaceAs<ICollisionLods>(b.get());
    auto* collider = queryInterfaceAs<IVectorCollider>(b.get());
    ASSERT_NE(levelsA, nullptr);
    ASSERT_NE(collider, nullptr);
    EXPECT_EQ(levelsB->getCollisionLodCount(), 1);
    EXPECT_EQ(levelsB->getVertexCount(), 8u);
    // A box has 6 sides of 2 triangles each, hence 12 faces over its 8 corners.
    EXPECT_EQ(levelsB->getFaceCount(), 12u);

    // Comes straight down from y 2, so it enters through the top side at y 0.5, where the normal
    // points up.
    Hit top(collider, Vec3(0, 2, 0), Vec3(0, -4, 0));
    ASSERT_TRUE(top.hit);
    EXPECT_FLOAT_EQ(top.position.y, 0.5f);
    EXPECT_FLOAT_EQ(top.normal.y, 1.0f);

    // Out of range: logged, stored for both, and then nothing to collide with.
    MessageCapture capture;
    // Valid levels run from 0 to count - 1. With one collision mesh, 1 is the first value out of
    // range.
    levelsA->setCollisionLod(1);
    EXPECT_TRUE(capture.contains(DTError, "Cannot set lod 1 that exceeds the total number of lods 1"));
    EXPECT_EQ(levelsB->getCollisionLod(), 1);
    EXPECT_FALSE(Hit(collider, Vec3(0, 2, 0), Vec3(0, -4, 0)).hit);
    // With no mesh at the stored level the counts are 0 and the arrays are null, so a caller that
    // loops over the count touches nothing.
    EXPECT_EQ(levelsB->getVertexCount(), 0u);
    EXPECT_EQ(levelsB->getVertices(), nullptr);
    EXPECT_EQ(levelsB->getFaceCount(), 0u);
    EXPECT_EQ(levelsB->getFaces(), nullptr);
    // Set through the second instance and read through the first, the reverse of the step above,
    // so sharing is shown in both directions. Collision works again as soon as the level is valid.
    levelsB->setCollisionLod(0);
    EXPECT_EQ(levelsA->getCollisionLod(), 0);
    EXPECT_TRUE(Hit(collider, Vec3(0, 2, 0), Vec3(0, -4, 0)).hit);
}

// The collision mesh belongs to the template and keeps its own size. The instance's scale reaches
// the query through the global collisionQueryScale.
TEST(StandardMeshInstance, ScaledInstanceCollidesWithItsScaledMesh)
{
    RefPtr<StandardMeshTemplate> t = crateTemplate();
    RefPtr<IGeometryInstance> g(t->createGeometry());
    auto* scalable = queryInterfaceAs<IScalable>(g.get());
    ASSERT_NE(scalable, nullptr);
    scalable->setScale(Vec3(2, 2, 2));
    EXPECT_EQ(g->getBoundingBox()->max.y, 1.0f);
    // The scaled corners lie at 1 on each axis, so the radius is the root of 3.
    EXPECT_FLOAT_EQ(g->getRadius(), std::sqrt(3.0f));
    // The unscaled top is at y 0.5, so a hit at y 1 proves that the scale of 2 took part. The
    // global must be switched off again afterwards, or the next query on another mesh would be
    // scaled as well.
    Hit top(queryInterfaceAs<IVectorCollider>(g.get()), Vec3(0, 2, 0), Vec3(0, -4, 0));
    ASSERT_TRUE(top.hit);
    EXPECT_FLOAT_EQ(top.position.y, 1.0f);
    // The scale holds for that one query only.
    EXPECT_FALSE(collisionQueryScale.enabled);
}

TEST(StandardMeshInstance, TransformAndFreezing)
{
    RefPtr<StandardMeshTemplate> t = crateTemplate();
    RefPtr<IGeometryInstance> g(t->createGeometry());
    StandardMeshInstance* instance = asInstance(g.get());
    // Compares addresses, not values: the instance holds a pointer to the caller's matrix, and to
    // the shared identity until one is set. A matrix passed to setTransform therefore has to live
    // as long as the instance uses it.
    EXPECT_EQ(instance->getTransform(), &Mat4::identity());
    Mat4 moved;
    moved.setIdentity();
    moved.setRow(3, Vec3(5, 6, 7));
    // While frozen, the instance ignores setTransform and keeps its old pointer. The call is made
    // again after unfreezing.
    g->setFrozen(1);
    g->setTransform(&moved);
    EXPECT_EQ(instance->getTransform(), &Mat4::identity());
    g->setFrozen(0);
    g->setTransform(&moved);
    EXPECT_EQ(instance->getTransform(), &moved);
    // Scaled: the scale in the mesh's own axes, then the world position.
    queryInterfaceAs<IScalable>(g.get())->setScale(Vec3(2, 1, 1));
    EXPECT_EQ(instance->getScaledTransform().m[0][0], 2.0f);
    // The translation stays 5 instead of becoming 10, because the scale applies before the move
    // into the world.
    EXPECT_EQ(instance->getScaledTransform().getTranslation().x, 5.0f);
    // A negative step sets the target brightness at once, so the value can be read back straight
    // away.
    g->fadeBrightness(100.0f, -1.0f);
    EXPECT_EQ(instance->getBrightness(), 100.0f);
}

// The table is one running session: create makes consolemesh the active template and the following
// lines act on it, so their order matters. The lines after it look templates up by name and switch
// between a standard mesh and a terrain.
TEST(StandardMeshConsole, TemplateCommands)
{
    // Only the file is stored here. Its template comes into being further down, when the name
    // StandardMesh:consolecrate is looked up.
    meshDisk().put("StandardMesh/consolecrate.sm", crateBytes());
    MeshFile fourLods;
    MeshFileBlock big;
    big.vertexCount = 300;
    fourLods.lods = {{big}, {big}, {big}, {big}};
    meshDisk().put("StandardMesh/fourlods.sm", fourLods.bytes());

    // Lines that set a value answer with an empty string, and lines that read one answer with the
    // value. The distances given by setLodRange before the build are kept until reload supplies
    // the LODs: distance 2 then reads 200, while 0 and the out-of-range 4 read 0.
    struct Line {
        const char* line;
        const char* answer;
    } lines[] = {
        {"GeometryTemplate.create StandardMesh consolemesh", "consolemesh"},
        {"GeometryTemplate.file fourlods", ""},
        {"GeometryTemplate.file", "fourlods"},
        // Before the build: no LODs, so no distances.
        {"GeometryTemplate.lods", "0"},
        {"GeometryTemplate.getLodDistance 1", "0"},
        {"GeometryTemplate.setLodRange 1 100 2 200 3 400", ""},
        {"GeometryTemplate.textureFadeMaxDist 100", ""},
        {"GeometryTemplate.textureFadeMaxDist", "100"},
        {"GeometryTemplate.reload", ""},
        {"GeometryTemplate.lods", "4"},
        {"GeometryTemplate.getLodDistance 2", "200"},
        {"GeometryTemplate.getLodDistance 0", "0"},
        {"GeometryTemplate.getLodDistance 4", "0"},
        {"GeometryTemplate.shadowAmbient 1/2/3", ""},
        {"GeometryTemplate.shadowAmbient", "1/2/3"},
        {"GeometryTemplate.hasDynamicShadow 1", ""},
        {"GeometryTemplate.hasDynamicShadow", "1"},
        {"GeometryTemplate.cullFactor", "0.03"},
        {"GeometryTemplate.alphaLodDistance", "100"},
        {"GeometryTemplate.triangleSortLodDistance", "10"},
        {"GeometryTemplate.alphaTestValue", "0"},
    };
    for (const Line& l : lines)
        EXPECT_EQ(runMeshConsole(l.line), l.answer) << l.line;
    auto* t = queryInterfaceAs<IStandardMeshTemplate>(geometryTemplateManager->getTemplate("consolemesh"));
    ASSERT_NE(t, nullptr);
    // The template keeps the inverse square of the fade distance: 1 / (100 x 100) = 0.0001.
    EXPECT_FLOAT_EQ(static_cast<StandardMeshTemplate*>(t)->getTextureFadeMaxDistInverseSquare(), 0.0001f);

    // "Type:file" names make and load a template on first use.
    IGeometryTemplate* crate = geometryTemplateManager->getTemplate("StandardMesh:consolecrate");
    ASSERT_NE(crate, nullptr);
    RefPtr<IGeometryInstance> g(crate->createGeometry());
    EXPECT_NE(g.get(), nullptr);

    // The commands belong to standard meshes: a terrain template keeps its own file.
    runMeshConsole("GeometryTemplate.create PatchTerrain consoleterrain\nGeometryTemplate.file Levels/x/Heightmap");
    EXPECT_EQ(runMeshConsole("GeometryTemplate.file"), "Levels/x/Heightmap");
    // The terrain is active now, and lods is not a command it knows, so the console answers as for
    // an unknown method. The file command above works for both kinds of template.
    EXPECT_EQ(runMeshConsole("GeometryTemplate.lods"), "Unknown object or method!");

    // A file name from a line stays below the working folder, for either kind of template.
    for (const char* active : {"consoleterrain", "consolemesh"}) {
        runMeshConsole(std::string("GeometryTemplate.active ") + active);
        // The name each kind of template holds before the attempts. A refused line must leave it
        // as it was.
        const std::string before = runMeshConsole("GeometryTemplate.file");
        // An absolute path, a climb at the start, a climb hidden behind a valid folder, and a
        // drive letter.
        for (const char* name : {"/etc/hostname", "../outside", "StandardMesh/../../outside", "c:\\outside"}) {
            // A new capture for each name, so that the warning from an earlier refusal cannot
            // satisfy this check.
            MessageCapture refusal;
            runMeshConsole(std::string("GeometryTemplate.file ") + name);
            EXPECT_EQ(runMeshConsole("GeometryTemplate.file"), before) << active << " " << name;
            EXPECT_TRUE(refusal.contains(DTWarning, consolePathRefusal("GeometryTemplate.file", name)))
                << active << " " << name;
        }
    }
    // setLodRange without a standard mesh does nothing, quietly.
    MessageCapture capture;
    runMeshConsole("GeometryTemplate.setLodRange 1 100 2 200 3 400");
    EXPECT_TRUE(capture.texts(DTWarning).empty());
}

namespace {

// A template over a hand-made file of three LODs (switching at 0, 150 and
// 300) whose box's corners lie at the given radius from the origin.
RefPtr<StandardMeshTemplate> lodTemplate(const std::string& name, float radius, int lods = 3)
{
    MeshFile f;
    // Only x has an extent, so the corners lie at (-radius, 0, 0) and (radius, 0, 0), and the
    // radius comes out exactly as given. That lets the tests compare it with ASSERT_EQ.
    f.boxMin[0] = -radius;
    f.boxMax[0] = radius;
    f.boxMin[1] = f.boxMin[2] = f.boxMax[1] = f.boxMax[2] = 0;
    MeshFileBlock big;
    big.vertexCount = 300;
    f.lods.assign(static_cast<size_t>(lods), MeshFileLod{big});
    meshDisk().put("StandardMesh/" + name + ".sm", f.bytes());
    RefPtr<StandardMeshTemplate> t(new StandardMeshTemplate());
    t->setName(name);
    t->setFile(name);
    // EXPECT instead of ASSERT, because the fatal form returns without a value and cannot be used
    // in a function that returns one. The template is already built when the caller gets it, so
    // LOD distances set afterwards apply to loaded LODs.
    EXPECT_TRUE(t->build(false));
    return t;
}

// The camera's position goes in row 3 of its matrix, where this code keeps translations. The rest
// stays identity, so a view differs from another only in where it stands.
RefPtr<rend::IRenderView> viewFrom(const Vec3& position)
{
    RefPtr<rend::IRenderView> view(new rend::RenderView());
    Mat4 camera;
    camera.setIdentity();
    camera.setRow(3, position);
    view->setCameraMatrix(camera);
    return view;
}

// A device-less renderer in place of the engine's for one test: its LOD
// settings are the defaults (percent 1, radius 5, radius scale 5).
class RendererSwap {
public:
    // The engine's pointer is saved before it is overwritten. The destructor body restores it
    // before the members are destroyed, so the global does not point at the temporary renderer
    // while that one goes away.
    RendererSwap() : m_saved(rend::renderer) { rend::renderer = m_renderer.get(); }
    ~RendererSwap() { rend::renderer = m_saved; }

private:
    RefPtr<rend::NullDRenderer> m_renderer{new rend::NullDRenderer()};
    rend::IRenderer* m_saved;
};

// Reports whatever type it was built with, so a test can present any kind of draw context without
// its real class.
class CountingContext final : public RefCounted<IDrawContext> {
public:
    explicit CountingContext(uint32_t type) : m_type(type) {}
    uint32_t getType() override { return m_type; }

private:
    uint32_t m_type;
};

} // namespace

// The measure is the squared camera distance less the squared radius, and it is compared with
// squared LOD distances. It is not a length, so a distance of 150 takes effect at 22500.
TEST(StandardMeshInstance, LevelOfDetailByDistance)
{
    // Declared first and so destroyed last: the templates and instances below are released while
    // this renderer is still in place.
    RendererSwap swap;
    ASSERT_EQ(rend::renderer->getGlobalLodRadius(), 5.0f);
    ASSERT_EQ(rend::renderer->getGlobalLodPercent(), 1.0f);
    // Radius 5 with globalLodRadius 5: the distances as they stand, never culled.
    RefPtr<StandardMeshTemplate> large = lodTemplate("lodlarge", 5.0f);
    RefPtr<IGeometryInstance> g(large->createGeometry());
    StandardMeshInstance* instance = asInstance(g.get());
    ASSERT_EQ(g->getRadius(), 5.0f);
    // With radius 5: 200 gives 40000 - 25 = 39975, between 150 squared (22500) and 300 squared
    // (90000), so LOD 1. 100 gives 9975, below 22500, so LOD 0. 5000 is beyond 90000, so LOD 2.
    // That last value is past 2^24, where floats step by 2, and is written as the same float
    // subtraction to be rounded alike.
    struct Case {
        float distance;
        int32_t lod;
        float measure;
    } cases[] = {{200, 1, 39975}, {100, 0, 9975}, {5000, 2, 25e6f - 25}};
    for (const Case& c : cases) {
        float measure = 0;
        EXPECT_EQ(instance->chooseLod(viewFrom(Vec3(c.distance, 0, 0)).get(), measure), c.lod) << c.distance;
        EXPECT_EQ(measure, c.measure) << c.distance;
    }

    // A small instance (radius 1 below globalLodRadius 5) scales its
    // distances by 1 / (5 x cullFactor), 1 here; its last LOD switches at 100.
    RefPtr<StandardMeshTemplate> small = lodTemplate("lodsmall", 1.0f, 2);
    // Brings the scale to 1 / (5 x 0.2) = 1, so the switch distance of 100 below counts unchanged.
    small->setCullFactor(0.2f);
    small->setLodDistance(1, 100);
    RefPtr<IGeometryInstance> s(small->createGeometry());
    StandardMeshInstance* smallInstance = asInstance(s.get());
    // With radius 1, x 99 gives 9801 - 1 = 9800, still below 100 squared, so LOD 0. Adding z 50
    // gives 10000 + 2500 - 1 = 12499, past the switch but inside the limit. With z 50.02 it is
    // about 12501, over 12500, and the LOD becomes -1.
    struct SmallCase {
        Vec3 camera;
        int32_t lod;
    } smallCases[] = {
        {Vec3(99, 0, 0), 0},
        {Vec3(100, 0, 50), 1},     // measure 12499
        {Vec3(100, 0, 50.02f), -1}, // measure above 12500: not drawn
    };
    for (const SmallCase& c : smallCases) {
        float measure = 0;
        EXPECT_EQ(smallInstance->chooseLod(viewFrom(c.camera).get(), measure), c.lod) << c.camera.z;
        // chooseDraw has to agree with chooseLod: a LOD of -1 means that nothing is drawn.
        StandardMeshDrawChoice choice = smallInstance->chooseDraw(viewFrom(c.camera).get());
        EXPECT_EQ(choice.kind, c.lod < 0 ? StandardMeshDrawChoice::DCNothing : StandardMeshDrawChoice::DCLod);
    }

    // An animated template of the same size keeps its distances and is never culled.
    {
        MeshFile f;
        f.boxMin[0] = -1.0f;
        f.boxMax[0] = 1.0f;
        f.boxMin[1] = f.boxMin[2] = f.boxMax[1] = f.boxMax[2] = 0;
        MeshFileBlock big;
        big.vertexCount = 300;
        f.lods.assign(2, MeshFileLod{big});
        meshDisk().put("StandardMesh/lodanimated.sm", f.bytes());
        RefPtr<AnimatedMeshTemplate> animated(new AnimatedMeshTemplate());
        animated->setName("lodanimated");
        animated->setFile("lodanimated");
        ASSERT_TRUE(animated->build(false));
        // The same cull factor and switch distance as the small standard mesh, so the differing
        // result comes from the kind of template and not from its settings.
        animated->setCullFactor(0.2f);
        animated->setLodDistance(1, 100);
        RefPtr<IGeometryInstance> a(animated->createGeometry());
        ASSERT_NE(a.get(), nullptr);
        float animatedMeasure = 0;
        // Its instances are animated mesh instances, with their own share of the LOD percent.
        auto* instance = static_cast<AnimatedMeshInstance*>(a.get());
        // The same camera from which the standard mesh above was culled. Here the last LOD stays,
        // even at 5000 in the next check.
        EXPECT_EQ(instance->chooseLod(viewFrom(Vec3(100, 0, 50.02f)).get(), animatedMeasure), 1);
        EXPECT_EQ(instance->chooseLod(viewFrom(Vec3(0, 0, 5000)).get(), animatedMeasure), 1);
    }

    // Its own field of view: LOD 0 at any distance.
    smallInstance->setFov(1.0f);
    // At 1000 the measure is 999999, far above the 12500 where this instance was culled before, so
    // LOD 0 here comes from its own field of view alone.
    float measure = 0;
    EXPECT_EQ(smallInstance->chooseLod(viewFrom(Vec3(1000, 0, 0)).get(), measure), 0);
}

// drawCollisionLods is a global setting: -1 draws the normal LODs, other values pick a collision
// level. The test builds a file with two levels, checks the choice, then checks what a drawn level
// sends to the renderer.
TEST(StandardMeshInstance, CollisionMeshesDrawnInsteadWhenAskedFor)
{
    // Two collision meshes: levels 0 and 1 draw them, level 5 draws nothing.
    MeshFile f;
    std::string crate = crateBytes();
    // The crate's collision entry: after the header (32 bytes) and the count.
    uint32_t entrySize = 0;
    {
        // The size of the collision data is found by letting a loaded crate save its collision
        // mesh to memory and counting the bytes.
        RefPtr<StandardMeshTemplate> probe = crateTemplate();
        ASSERT_TRUE(probe->build(false));
        auto out = std::make_shared<std::vector<uint8_t>>();
        RefPtr<MemoryFileStream> stream(new MemoryFileStream(out, OAWrite));
        queryInterfaceAs<IStreamable>(probe->getCollider(0))->save(stream.get());
        entrySize = static_cast<uint32_t>(out->size());
    }
    // The entry starts at 36, after the 32 byte header and the 4 byte count. It takes 8 bytes
    // ahead of the mesh data besides the size measured above.
    std::string entry = crate.substr(36, 8 + entrySize);
    // The same entry twice makes two levels, so level 1 exists for this template while 5 does not.
    f.collision = {entry, entry};
    meshDisk().put("StandardMesh/twocollision.sm", f.bytes());
    RefPtr<StandardMeshTemplate> t(new StandardMeshTemplate());
    t->setName("twocollision");
    t->setFile("twocollision");
    RefPtr<IGeometryInstance> g(t->createGeometry());
    ASSERT_NE(g.get(), nullptr);
    ASSERT_EQ(t->getCollisionLodCount(), 2u);
    RefPtr<StandardMeshTemplate> plain = lodTemplate("nocollision", 1.0f);
    RefPtr<IGeometryInstance> p(plain->createGeometry());
    RefPtr<rend::IRenderView> view = viewFrom(Vec3(10, 0, 0));

    // A template with no collision meshes falls back to its LODs whatever the setting says. One
    // that has them draws nothing when the level asked for does not exist.
    struct Case {
        const char* value;
        StandardMeshDrawChoice::Kind twoMeshes;
        StandardMeshDrawChoice::Kind noMeshes;
    } cases[] = {
        {"-1", StandardMeshDrawChoice::DCLod, StandardMeshDrawChoice::DCLod},
        {"1", StandardMeshDrawChoice::DCCollisionMesh, StandardMeshDrawChoice::DCLod},
        {"5", StandardMeshDrawChoice::DCNothing, StandardMeshDrawChoice::DCLod},
    };
    for (const Case& c : cases) {
        runMeshConsole(std::string("StandardMesh.drawCollisionLods ") + c.value);
        EXPECT_EQ(asInstance(g.get())->chooseDraw(view.get()).kind, c.twoMeshes) << c.value;
        EXPECT_EQ(asInstance(p.get())->chooseDraw(view.get()).kind, c.noMeshes) << c.value;
    }
    EXPECT_EQ(runMeshConsole("StandardMesh.drawCollisionLods"), "5");

    // Drawn: the crate box's 8 corners with unit normals, its 12 faces as a
    // triangle list, made once for the level.
    runMeshConsole("StandardMesh.drawCollisionLods 1");
    {
        auto* recording = new BlockRecordingRenderer();
        halvo::test::ScopedRenderer scope(recording);
        // Drawn twice on purpose: the calls appear twice, while the cluster counter stays at 1,
        // since the second draw reuses the blocks the first one made.
        asInstance(g.get())->draw(view.get(), nullptr);
        asInstance(g.get())->draw(view.get(), nullptr);
        EXPECT_EQ(recording->calls, (std::vector<std::string>{"vertices", "indexes", "draw indexed 4", "vertices",
                                                               "indexes", "draw indexed 4"}));
        EXPECT_EQ(recording->clusters, 1);
        auto* vertices = static_cast<rend::MemVertexBlock*>(t->getCollisionDebugVertices());
        auto* indexes = t->getCollisionDebugIndexes();
        ASSERT_NE(vertices, nullptr);
        ASSERT_EQ(vertices->getVertexCount(), 8u);
        // 12 triangles of 3 indexes each.
        ASSERT_EQ(indexes->getIndexCount(), 36u);
        const auto* data = static_cast<const float*>(vertices->getData());
        ICollisionLods* mesh = t->getCollisionMesh(1);
        for (uint32_t i = 0; i < 8; ++i) {
            // A vertex takes 8 floats: position in 0 to 2, normal in 3 to 5, texture coordinates
            // in 6 and 7. Vertex 1 therefore starts at float 8.
            const float* v = data + i * 8;
            EXPECT_EQ(Vec3(v[0], v[1], v[2]), mesh->getVertices()[i].position) << i;
            EXPECT_NEAR(Vec3(v[3], v[4], v[5]).length(), 1.0f, 1e-5f) << i;
            EXPECT_EQ(Vec2(v[6], v[7]), Vec2()) << i;
        }
        // Unloading must drop the debug blocks as well, or a template loaded again could draw the
        // collision mesh of its old file.
        t->unload();
        EXPECT_EQ(t->getCollisionDebugVertices(), nullptr);
    }
    // The setting outlives the test. ScaleReloadAndSettings expects to read -1, and other tests
    // that draw would otherwise get collision meshes.
    runMeshConsole("StandardMesh.drawCollisionLods -1");
}

// Accepting a context and being able to draw it are separate questions: the replace-shader context
// is accepted but its draw logs an error, while the shadow context is not accepted yet draws
// without one.
TEST(StandardMeshInstance, ContextsAndBrightness)
{
    RefPtr<StandardMeshTemplate> t = crateTemplate();
    RefPtr<IGeometryInstance> g(t->createGeometry());
    StandardMeshInstance* instance = asInstance(g.get());
    RefPtr<CountingContext> replace(new CountingContext(c_contextReplaceShader));
    RefPtr<CountingContext> shadow(new CountingContext(c_contextShadow));
    EXPECT_TRUE(g->acceptsContext(nullptr));
    EXPECT_TRUE(g->acceptsContext(replace.get()));
    EXPECT_FALSE(g->acceptsContext(shadow.get()));
    // Accepted, queued, but drawn it is another context's type.
    MessageCapture capture;
    instance->draw(nullptr, replace.get());
    EXPECT_EQ(capture.texts(DTError), std::vector<std::string>{"3954907386 Context not implemented"});
    // The error from the draw above would otherwise still be held and fail the check after the
    // next two draws.
    capture.clear();
    instance->draw(nullptr, shadow.get());
    instance->draw(nullptr, nullptr);
    EXPECT_TRUE(capture.texts(DTError).empty());
    // The shadow form: the coarsest level's blocks, without their shaders.
    {
        auto* recording = new BlockRecordingRenderer();
        halvo::test::ScopedRenderer scope(recording);
        // Made after the recording renderer is in place, so that its blocks come from the recorder
        // whose calls are compared.
        RefPtr<StandardMeshTemplate> drawn = crateTemplate();
        RefPtr<IGeometryInstance> caster(drawn->createGeometry());
        ASSERT_NE(caster.get(), nullptr);
        // Static because the instance keeps only the pointer, which must stay valid until the
        // instance is gone.
        static const Mat4 world = Mat4::identity();
        caster->setTransform(&world);
        // Drops whatever loading recorded, so that the comparison covers this one draw.
        recording->calls.clear();
        asInstance(caster.get())->draw(nullptr, shadow.get());
        const auto& lods = drawn->getLodBlocks();
        ASSERT_FALSE(lods.empty());
        std::vector<std::string> wanted;
        // The last level is the coarsest. Each of its blocks should give three calls in this
        // order, with no shader call between them.
        for (const MeshBlock& block : lods.back())
            wanted.insert(wanted.end(),
                          {"vertices", "indexes", "draw indexed " + std::to_string(block.primitiveType)});
        // Without blocks both lists would be empty and the comparison would pass without proving
        // anything.
        EXPECT_FALSE(wanted.empty());
        EXPECT_EQ(recording->calls, wanted);
    }

    // Faders reach the instance's alpha through the mesh instance id.
    IGeometryInstance* mesh = meshAlphaOf(g.get());
    ASSERT_EQ(mesh, static_cast<IGeometryInstance*>(g.get()));
    mesh->setAlpha(100);
    EXPECT_EQ(g->getAlpha(), 100);
    // An object that is no mesh instance yields null, so a fader can tell that there is no alpha
    // to change.
    EXPECT_EQ(meshAlphaOf(replace.get()), nullptr);

    // Brightness: -1 jumps to the target; without a fade time so does any step.
    g->fadeBrightness(40.0f, -1.0f);
    EXPECT_EQ(instance->getBrightness(), 40.0f);
    g->fadeBrightness(200.0f, 0.01f);
    EXPECT_EQ(instance->getBrightness(), 200.0f);
}

// The instance's own projection must equal what the main view would give at the same field of
// view, and asking for it must not disturb the main view.
TEST(StandardMeshInstance, OwnFieldOfViewAndLightmapName)
{
    RefPtr<StandardMeshTemplate> t = crateTemplate();
    RefPtr<IGeometryInstance> g(t->createGeometry());
    StandardMeshInstance* instance = asInstance(g.get());
    ASSERT_NE(rend::renderView, nullptr);
    // -1 stands for no field of view of its own.
    EXPECT_EQ(instance->getFov(), -1.0f);
    float before = rend::renderView->getFov();
    rend::renderView->setFov(0.5f);
    // Copied by value: restoring the view's field of view on the next line may change the matrix
    // behind the pointer.
    Mat4 expected = *rend::renderView->getProjectionMatrix();
    rend::renderView->setFov(before);
    queryInterfaceAs<IOwnFovGeometry>(g.get())->setFov(0.5f);
    EXPECT_EQ(instance->getFov(), 0.5f);
    EXPECT_EQ(rend::renderView->getFov(), before);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(instance->getOwnProjection().m[r][c], expected.m[r][c]);

    // Named after where the object stands, each coordinate toward zero.
    Mat4 at;
    at.setIdentity();
    // Truncation gives -10, 3 and 120. Rounding down would give -11 for x, and the instance would
    // look for a light map under another name.
    at.setRow(3, Vec3(-10.7f, 3.2f, 120.9f));
    g->setTransform(&at);
    std::string name = instance->getLightmapName();
    EXPECT_EQ(name, "ObjectLightmaps/cratetest_-10-3-120.tga");
    // The crate is not light-mapped: nothing to load.
    g->loadLightmap();
    EXPECT_EQ(instance->getLightmap(), nullptr);
}

// The light-map tracer's way in: only a light-mapped template offers samples,
// read from its ".samples" file under the instance's light-map name.
TEST(StandardMeshInstance, LightSamplingOnlyForLightMappedMeshesWithSamples)
{
    // A plain mesh offers the interface too, so a caller has to ask hasLightSampling and not judge
    // by the query alone.
    RefPtr<StandardMeshTemplate> plain = crateTemplate();
    RefPtr<IGeometryInstance> crate(plain->createGeometry());
    auto* plainSource = queryInterfaceAs<ILightSamplingSource>(crate.get());
    ASSERT_NE(plainSource, nullptr);
    EXPECT_FALSE(plainSource->hasLightSampling());
    {
        MessageCapture capture;
        // Releasing null is reported by one assert message and a false result, without stopping
        // the program.
        EXPECT_FALSE(plainSource->releaseLightSampling(nullptr));
        EXPECT_EQ(capture.texts(DTAssert).size(), 1u);
    }

    MeshFile file;
    file.version = 10;
    file.lightmap = 1;
    meshDisk().put("StandardMesh/litbox.sm", file.bytes());
    RefPtr<StandardMeshTemplate> lit(new StandardMeshTemplate());
    lit->setName("litbox");
    lit->setFile("litbox");
    RefPtr<IGeometryInstance> box(lit->createGeometry());
    ASSERT_NE(box.get(), nullptr);
    auto* source = queryInterfaceAs<ILightSamplingSource>(box.get());
    ASSERT_NE(source, nullptr);
    // True although the samples file does not exist yet: the answer depends on the mesh being
    // light-mapped. A missing file shows up later, as a null from createLightSampling.
    EXPECT_TRUE(source->hasLightSampling());
    {
        MessageCapture capture;
        EXPECT_EQ(source->createLightSampling(), nullptr); // no samples file yet
        EXPECT_TRUE(
            capture.contains(DTWarning, "Error loading standardmesh lightsampling file: StandardMesh/litbox.samples"));
    }
    // A file with a single sample: two counts of 1, then six floats, of which the first three are
    // the position (1, 2, 3).
    MeshByteWriter samples;
    samples.value(int32_t(1)).value(int32_t(1));
    samples.value(1.0f).value(2.0f).value(3.0f).value(0.0f).value(1.0f).value(0.0f);
    meshDisk().put("StandardMesh/litbox.samples", samples.out);
    Mat4 at;
    at.setIdentity();
    at.setRow(3, Vec3(5.0f, 6.0f, 7.0f));
    box->setTransform(&at);
    MessageCapture capture;
    ILightSampling* sampling = source->createLightSampling();
    ASSERT_NE(sampling, nullptr);
    // The three coordinates of the transform, joined by dashes. The transform therefore has to be
    // set before the sampling is created.
    EXPECT_TRUE(capture.contains(DTDebug, "Lightmap name: ObjectLightmaps/litbox_5-6-7.tga"));
    LightSampleRecord record;
    EXPECT_EQ(sampling->getSamples(0, 4, &record), 1);
    // Still 2, the value in the file, although the instance stands at y 6: the samples are in the
    // mesh's own space and the caller has to apply the transform.
    EXPECT_EQ(record.position.y, 2.0f);
    // The sampling goes back to the source that created it, which answers true when it takes it.
    EXPECT_TRUE(source->releaseLightSampling(sampling));
}

// An instance saves its scale as a console line, the same command the console test types in, and
// saves nothing while the scale is 1/1/1.
TEST(StandardMeshInstance, ScaleIsSavedAndZeroRefused)
{
    RefPtr<StandardMeshTemplate> t = crateTemplate();
    RefPtr<IGeometryInstance> g(t->createGeometry());
    auto* saver = queryInterfaceAs<world::ObjectSaver>(g.get());
    ASSERT_NE(saver, nullptr);
    // Each call saves into a new buffer and returns the text, so the results do not run together.
    auto saved = [saver] {
        auto out = std::make_shared<std::vector<uint8_t>>();
        RefPtr<MemoryFileStream> stream(new MemoryFileStream(out, OAWrite));
        EXPECT_TRUE(saver->save(stream.get()));
        return std::string(out->begin(), out->end());
    };
    EXPECT_EQ(saved(), "");
    auto* scalable = queryInterfaceAs<IScalable>(g.get());
    scalable->setScale(Vec3(2, 1, 1));
    EXPECT_EQ(saved(), "Object.geometry.scale 2/1/1\n");

    // A zero component would divide every later scale by zero: refused.
    MessageCapture capture;
    // Only x is zero, yet the whole scale is refused: y does not become 3, and both the scale and
    // the box keep their earlier values.
    scalable->setScale(Vec3(0, 3, 1));
    EXPECT_EQ(capture.texts(DTWarning).size(), 1u);
    EXPECT_EQ(scalable->getScale(), Vec3(2, 1, 1));
    EXPECT_EQ(g->getBoundingBox()->max, Vec3(1, 0.5f, 0.5f));
    scalable->setScale(Vec3(1, 1, 1));
    EXPECT_EQ(saved(), "");
    // Back at 0.5 after the box had grown to 1 on x: a new scale replaces the old one and does not
    // multiply it.
    EXPECT_EQ(g->getBoundingBox()->max, Vec3(0.5f, 0.5f, 0.5f));
}

TEST(StandardMeshInstance, PortalsOfTheTemplate)
{
    // A ".sm" with the crate and the generator's portal mesh: a door in z = 0.
    std::string bytes = generatorBytes(
        "faces = [tri + (0,) for tri in make_demo.box_triangles()]\n"
        "collision = make_demo.simple_collision_mesh(make_demo.BOX_CORNERS, faces)\n"
        "door = make_demo.portal_mesh([[(-1, 0, 0), (-1, 2, 0), (1, 2, 0), (1, 0, 0)]])\n"
        "data = make_demo.standard_mesh(((-1, 0, -1), (1, 2, 1)), [(make_demo.SIMPLE_COLLISION_MESH, collision)],\n"
        "    [[make_demo.box_render_block('door')]], version=9, portal=(make_demo.PORTAL_MESH, door))");
    // Stops here if the generator gave nothing, before an empty file is stored and fails less
    // clearly on loading.
    ASSERT_FALSE(bytes.empty());
    meshDisk().put("StandardMesh/doorway.sm", bytes);
    RefPtr<StandardMeshTemplate> t(new StandardMeshTemplate());
    t->setName("doorway");
    t->setFile("doorway");
    RefPtr<IGeometryInstance> g(t->createGeometry());
    ASSERT_NE(g.get(), nullptr);
    auto* portals = static_cast<world::IPortalMesh*>(g->queryInterface(world::IPortalMesh::c_iid));
    auto* crossing = static_cast<world::IPortalCollider*>(g->queryInterface(world::IPortalCollider::c_iid));
    ASSERT_NE(portals, nullptr);
    ASSERT_NE(crossing, nullptr);
    EXPECT_EQ(portals->getPortalCount(), 1);
    EXPECT_EQ(portals->getPortalVertexCount(0), 4);
    // Index 2 is the third corner in the door's list above, so the order of the file is kept.
    EXPECT_EQ(portals->getPortalVertex(0, 2), Vec3(1, 2, 0));
    Mat4 world;
    world.setIdentity();
    world.setRow(3, Vec3(50, 0, 50));
    // Starts at -1 so that the 0 checked below must have been written by the collider.
    int32_t portal = -1;
    Vec3 normal, position;
    float value = 0;
    // This query takes the two ends of a segment, unlike the vector collider with its start and
    // direction. From z 51 to z 49 it meets the door's plane, moved to z 50, halfway, at (0, 1, 0)
    // in the door's own space and inside its 2 by 2 opening. The position comes back in world
    // space.
    ASSERT_TRUE(crossing->collide(portal, normal, position, value, world, Vec3(50, 1, 51), Vec3(50, 1, 49), true));
    EXPECT_EQ(portal, 0);
    EXPECT_EQ(position, Vec3(50, 1, 50));

    // The crate's four sides are its portals (cover openings for the bots).
    RefPtr<StandardMeshTemplate> crate = crateTemplate();
    RefPtr<IGeometryInstance> sides(crate->createGeometry());
    EXPECT_EQ(static_cast<world::IPortalMesh*>(sides->queryInterface(world::IPortalMesh::c_iid))->getPortalCount(), 4);

    // The car's body, the same box, has none: no portals, no crossing.
    std::string body;
    for (const auto& [name, data] : generatedMeshFiles())
        if (name == "carbody.sm")
            body = data;
    ASSERT_FALSE(body.empty());
    meshDisk().put("StandardMesh/carbodytest.sm", body);
    RefPtr<StandardMeshTemplate> plain(new StandardMeshTemplate());
    plain->setName("carbodytest");
    plain->setFile("carbodytest");
    RefPtr<IGeometryInstance> c(plain->createGeometry());
    auto* none = static_cast<world::IPortalMesh*>(c->queryInterface(world::IPortalMesh::c_iid));
    EXPECT_EQ(none->getPortalCount(), 0);
    // Index 0 is out of range for a mesh without portals and gives a count of 0 and a zero vector.
    EXPECT_EQ(none->getPortalVertexCount(0), 0);
    EXPECT_EQ(none->getPortalVertex(0, 0), Vec3());
    // The same matrix and segment that crossed the door above, so the miss is due to the absence
    // of portals.
    EXPECT_FALSE(static_cast<world::IPortalCollider*>(c->queryInterface(world::IPortalCollider::c_iid))
                     ->collide(portal, normal, position, value, world, Vec3(50, 1, 51), Vec3(50, 1, 49), true));
}

// Instances enter the renderer's mesh list when they are made and leave it when they are
// destroyed. render() only queues them, and the two passes do the drawing and empty the queues.
TEST(StandardMeshInstance, InstancesRegisterWithTheRenderer)
{
    ASSERT_NE(standardMeshRenderer, nullptr);
    auto* renderer = static_cast<StandardMeshRenderer*>(standardMeshRenderer);
    RefPtr<StandardMeshTemplate> t = crateTemplate();
    // Other instances may already be registered, so the test counts from here.
    size_t registered = renderer->getMeshes().size();
    RefPtr<rend::IRenderView> view = viewFrom(Vec3(10, 0, 0));
    {
        RefPtr<IGeometryInstance> a(t->createGeometry());
        RefPtr<IGeometryInstance> b(t->createGeometry());
        ASSERT_EQ(renderer->getMeshes().size(), registered + 2);
        // New instances go to the end, so the last entry is b, the second one made.
        EXPECT_EQ(renderer->getMeshes().back(), queryInterfaceAs<IStandardMeshGeometry>(b.get()));
        // Rendering queues; the opaque pass empties the list.
        a->render(view.get(), nullptr);
        // An alpha of 128 sends b to the translucent list, while a, left at its default, goes to
        // the opaque one.
        b->setAlpha(128);
        b->render(view.get(), nullptr);
        EXPECT_EQ(renderer->getOpaqueList().size(), 1u);
        EXPECT_EQ(renderer->getTranslucentList().size(), 1u);
        standardMeshRenderer->drawOpaquePass(true);
        // Both passes run inside the block, while the queued instances are still alive.
        standardMeshRenderer->drawTranslucentPass(true);
        EXPECT_TRUE(renderer->getOpaqueList().empty());
        EXPECT_TRUE(renderer->getTranslucentList().empty());
    }
    EXPECT_EQ(renderer->getMeshes().size(), registered);
}

TEST(StandardMeshConsole, ScaleReloadAndSettings)
{
    meshDisk().put("StandardMesh/consoleslab.sm", crateBytes());
    // Run in order as one session, each create making its result the active one for the lines
    // below. A null answer marks a line whose reply is not checked.
    struct Line {
        const char* line;
        const char* answer;
    } lines[] = {
        {"GeometryTemplate.create StandardMesh consoleslab", "consoleslab"},
        {"GeometryTemplate.file consoleslab", ""},
        {"GeometryTemplate.scale", "1/1/1"},
        {"GeometryTemplate.scale 1/3/1", ""},
        {"GeometryTemplate.scale", "1/3/1"},
        {"ObjectTemplate.create SimpleObject ConsoleSlab", "ConsoleSlab"},
        {"ObjectTemplate.geometry consoleslab", ""},
        {"Object.create ConsoleSlab", nullptr},
        // The instance starts with its template's scale.
        {"Object.geometry.scale", "1/3/1"},
        {"Object.geometry.scale 2/1/1", ""},
        {"Object.geometry.scale", "2/1/1"},
        {"Object.geometry.reload", ""},
        {"ParticleSystem.cullFactorScale", "1"},
        {"ParticleSystem.cullFactorScale 0.5", ""},
        {"ParticleSystem.cullFactorScale", "0.5"},
        {"StandardMesh.lightmapEnable", "1"},
        {"StandardMesh.lightmapEnable 0", ""},
        {"StandardMesh.lightmapEnable", "0"},
        {"StandardMesh.lightmapEnable 1", ""},
        {"StandardMesh.drawCollisionLods", "-1"},
        {"StandardMesh.loadLightmapPalette", ""},
        {"StandardMesh.reloadLightmaps", ""},
        {"Renderer.forceSwSkinning", "0"},
        {"Renderer.simplifyMeshes", "0"},
    };
    for (const Line& l : lines) {
        std::string answer = runMeshConsole(l.line);
        if (l.answer != nullptr) {
            EXPECT_EQ(answer, l.answer) << l.line;
        }
    }
    // The object made by Object.create in the table is still the active one.
    world::IObject* object = world::objectManager->getActiveObject();
    ASSERT_NE(object, nullptr);
    auto* scalable = static_cast<IScalable*>(object->getComponent(world::c_iidGeometry, IScalable::c_iid));
    ASSERT_NE(scalable, nullptr);
    // The scale set on the object, not the template's 1/3/1, and it has survived the reload.
    EXPECT_EQ(scalable->getScale(), Vec3(2, 1, 1));
    // This global setting was left at 0.5 by the table, so it is put back to 1 for later tests.
    runMeshConsole("ParticleSystem.cullFactorScale 1");
}
