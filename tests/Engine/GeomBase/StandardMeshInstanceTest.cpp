// Standard mesh instances: their pool, the shared collision level, collision
// through the template's mesh (scaled with the instance), and the
// GeometryTemplate commands of standard meshes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Core/ResourceStats.h"
#include "Engine/Geom/IGeometryTemplate.h"
#include "Engine/GeomBase/GeometryPools.h"
#include "Engine/GeomBase/StandardMeshInstance.h"
#include "Engine/GeomBase/StandardMeshTemplate.h"
#include "GeomBaseTestSupport.h"
#include "MeshFiles.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::geom;
using namespace halvo::test;

namespace {

const std::string& crateBytes()
{
    static std::string bytes;
    for (const auto& [name, data] : generatedMeshFiles())
        if (name == "crate.sm")
            bytes = data;
    return bytes;
}

RefPtr<StandardMeshTemplate> crateTemplate()
{
    meshDisk().put("StandardMesh/cratetest.sm", crateBytes());
    RefPtr<StandardMeshTemplate> t(new StandardMeshTemplate());
    t->setName("cratetest");
    t->setFile("cratetest");
    return t;
}

StandardMeshInstance* asInstance(IGeometryInstance* g)
{
    return static_cast<StandardMeshInstance*>(static_cast<IGeometryInstance*>(g));
}

struct Hit {
    bool hit = false;
    Vec3 normal;
    Vec3 position;
    float auxiliary = 0;
    float depth = 0;
    float distance = 0;

    Hit(IVectorCollider* collider, const Vec3& start, const Vec3& direction)
    {
        hit = collider->collide(0, Mat4::identity(), start, direction, normal, position, auxiliary, depth, distance,
                                nullptr);
    }
};

} // namespace

TEST(StandardMeshInstance, ComesFromThePoolAndBooksItsSize)
{
    RefPtr<StandardMeshTemplate> t = crateTemplate();
    uint32_t live = standardMeshInstancePool.getLiveCount();
    int64_t bytes = getResourceStat("StandardMeshTemplate", "StandardMesh", "cratetest").bytes;
    {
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
    ASSERT_TRUE(t->build(false));
    ASSERT_EQ(standardMeshInstancePool.getLiveCount(), 0u);
    releaseGeometryPools();
    MessageCapture capture;
    EXPECT_EQ(t->createGeometry(), nullptr);
    EXPECT_TRUE(capture.contains(DTError, "mem err"));
    createGeometryPools();
    RefPtr<IGeometryInstance> g(t->createGeometry());
    EXPECT_NE(g.get(), nullptr);
}

TEST(StandardMeshInstance, PoolOutlivesTheModuleWhileLending)
{
    RefPtr<StandardMeshTemplate> t = crateTemplate();
    IGeometryInstance* g = t->createGeometry();
    ASSERT_NE(g, nullptr);
    releaseGeometryPools();
    EXPECT_FALSE(standardMeshInstancePool.exists());
    // The instance still goes back to its pool, which then goes too.
    g->release();
    EXPECT_EQ(standardMeshInstancePool.getLiveCount(), 0u);
    createGeometryPools();
    EXPECT_TRUE(standardMeshInstancePool.exists());
}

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
    EXPECT_EQ(levelsB->getFaceCount(), 12u);

    Hit top(collider, Vec3(0, 2, 0), Vec3(0, -4, 0));
    ASSERT_TRUE(top.hit);
    EXPECT_FLOAT_EQ(top.position.y, 0.5f);
    EXPECT_FLOAT_EQ(top.normal.y, 1.0f);

    // Out of range: logged, stored for both, and then nothing to collide with.
    MessageCapture capture;
    levelsA->setCollisionLod(1);
    EXPECT_TRUE(capture.contains(DTError, "Cannot set lod 1 that exceeds the total number of lods 1"));
    EXPECT_EQ(levelsB->getCollisionLod(), 1);
    EXPECT_FALSE(Hit(collider, Vec3(0, 2, 0), Vec3(0, -4, 0)).hit);
    EXPECT_EQ(levelsB->getVertexCount(), 0u);
    EXPECT_EQ(levelsB->getVertices(), nullptr);
    EXPECT_EQ(levelsB->getFaceCount(), 0u);
    EXPECT_EQ(levelsB->getFaces(), nullptr);
    levelsB->setCollisionLod(0);
    EXPECT_EQ(levelsA->getCollisionLod(), 0);
    EXPECT_TRUE(Hit(collider, Vec3(0, 2, 0), Vec3(0, -4, 0)).hit);
}

TEST(StandardMeshInstance, ScaledInstanceCollidesWithItsScaledMesh)
{
    RefPtr<StandardMeshTemplate> t = crateTemplate();
    RefPtr<IGeometryInstance> g(t->createGeometry());
    auto* scalable = queryInterfaceAs<IScalable>(g.get());
    ASSERT_NE(scalable, nullptr);
    scalable->setScale(Vec3(2, 2, 2));
    EXPECT_EQ(g->getBoundingBox()->max.y, 1.0f);
    EXPECT_FLOAT_EQ(g->getRadius(), std::sqrt(3.0f));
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
    EXPECT_EQ(instance->getTransform(), &Mat4::identity());
    Mat4 moved;
    moved.setIdentity();
    moved.setRow(3, Vec3(5, 6, 7));
    g->setFrozen(1);
    g->setTransform(&moved);
    EXPECT_EQ(instance->getTransform(), &Mat4::identity());
    g->setFrozen(0);
    g->setTransform(&moved);
    EXPECT_EQ(instance->getTransform(), &moved);
    // Scaled: the scale in the mesh's own axes, then the world position.
    queryInterfaceAs<IScalable>(g.get())->setScale(Vec3(2, 1, 1));
    EXPECT_EQ(instance->getScaledTransform().m[0][0], 2.0f);
    EXPECT_EQ(instance->getScaledTransform().getTranslation().x, 5.0f);
    g->fadeBrightness(100.0f, -1.0f);
    EXPECT_EQ(instance->getBrightness(), 100.0f);
}

TEST(StandardMeshConsole, TemplateCommands)
{
    meshDisk().put("StandardMesh/consolecrate.sm", crateBytes());
    MeshFile fourLods;
    MeshFileBlock big;
    big.vertexCount = 300;
    fourLods.lods = {{big}, {big}, {big}, {big}};
    meshDisk().put("StandardMesh/fourlods.sm", fourLods.bytes());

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
    EXPECT_FLOAT_EQ(static_cast<StandardMeshTemplate*>(t)->getTextureFadeMaxDistInverseSquare(), 0.0001f);

    // "Type:file" names make and load a template on first use.
    IGeometryTemplate* crate = geometryTemplateManager->getTemplate("StandardMesh:consolecrate");
    ASSERT_NE(crate, nullptr);
    RefPtr<IGeometryInstance> g(crate->createGeometry());
    EXPECT_NE(g.get(), nullptr);

    // The commands belong to standard meshes: a terrain template keeps its own file.
    runMeshConsole("GeometryTemplate.create PatchTerrain consoleterrain\nGeometryTemplate.file Levels/x/Heightmap");
    EXPECT_EQ(runMeshConsole("GeometryTemplate.file"), "Levels/x/Heightmap");
    EXPECT_EQ(runMeshConsole("GeometryTemplate.lods"), "Unknown object or method!");
    // setLodRange without a standard mesh does nothing, quietly.
    MessageCapture capture;
    runMeshConsole("GeometryTemplate.setLodRange 1 100 2 200 3 400");
    EXPECT_TRUE(capture.texts(DTWarning).empty());
}
