/*
 * Tests the simple sphere and plane geometry from its vertex builders up to its console commands.
 * The builder tests call the functions directly, while the fixture tests make a template through
 * the console, create geometries from it and look at their blocks, draw calls, transform or saved
 * lines. A template just created is the active one, so the GeometryTemplate commands that follow
 * act on it. Tests that need real blocks install a recording renderer before asking for them; with
 * the engine's own null renderer the blocks are null.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Geom/IGeometryTemplate.h"
#include "Engine/GeomBase/SimpleGeom.h"
#include "Engine/IoFile/MemStream.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/IShader.h"
#include "Engine/Rend/VertexBlock.h"
#include "BlockRecordingRenderer.h"
#include "support/StartedEngine.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::geom;
using halvo::test::BlockRecordingRenderer;
using halvo::test::MessageCapture;
using halvo::test::runConsole;

namespace {

struct SimpleGeometry : ::testing::Test {
    // The template manager is shared by the tests, and several of them use the name Marker, so
    // each starts with no templates.
    void SetUp() override { runConsole("GeometryTemplate.deleteAll"); }

    // A template made by the console, the manager's active one.
    SimpleGeomTemplate* create(const std::string& name)
    {
        runConsole("GeometryTemplate.create SimpleGeom " + name);
        auto* made = dynamic_cast<SimpleGeomTemplate*>(geometryTemplateManager->getTemplate(name));
        // A failed check does not stop the test here; the caller then receives null.
        EXPECT_NE(made, nullptr) << name;
        return made;
    }

    // A geometry of the template, with its own reference.
    RefPtr<SimpleGeom> geometry(SimpleGeomTemplate* from)
    {
        return RefPtr<SimpleGeom>(static_cast<SimpleGeom*>(from->createGeometry()));
    }
};

// Returns what the saver writes as a string. The length comes from the stream, as the buffer need
// not end in a zero, and the copy outlives the stream.
std::string saved(world::ObjectSaver& saver)
{
    RefPtr<IMemStream> stream(new MemStream());
    EXPECT_TRUE(saver.save(stream.get()));
    return std::string(reinterpret_cast<const char*>(stream->getBuffer()), stream->getSize());
}

// A missing block counts as 0 vertices, so a comparison fails instead of the test crashing.
uint32_t vertexCount(rend::VertexBlock* block) { return block != nullptr ? block->getVertexCount() : 0; }

} // namespace

TEST(SimpleGeomBlocks, CountsOfTheGeneratedShapes)
{
    std::vector<SimpleGeomVertex> sphere, plane;
    std::vector<uint16_t> indexes;
    ASSERT_TRUE(buildSphereVertices({40, 40}, sphere));
    ASSERT_TRUE(buildPlane({40, 40}, plane, indexes));
    // A 40 by 40 grid has 39 * 39 quads of six corners each: 6 * 1521 = 9126. The sphere stores
    // every corner as a vertex of its own, while the plane stores its 40 * 40 = 1600 grid points
    // once and has 9126 indexes into them.
    EXPECT_EQ(sphere.size(), 9126u);
    EXPECT_EQ(plane.size(), 1600u);
    EXPECT_EQ(indexes.size(), 9126u);

    // The sphere's first grid vertex is its top pole; the plane spans -1..1.
    EXPECT_NEAR(sphere[0].position.y, 0.5f, 1e-6f);
    EXPECT_NEAR(sphere[0].normal.y, 1.0f, 1e-6f);
    EXPECT_EQ(plane[0].position, Vec3(-1, 0, -1));
    EXPECT_EQ(plane.back().position, Vec3(1, 0, 1));
    EXPECT_EQ(plane.back().u, 1.0f);
    // The two triangles of the first quad. Vertex 40 lies directly after vertex 0 in the next row
    // of 40, and both triangles share the edge from 40 to 1.
    const uint16_t firstQuad[] = {0, 40, 1, 40, 41, 1};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(indexes[i], firstQuad[i]);
    // ASSERT stops at the first wrong vertex instead of reporting thousands.
    for (const SimpleGeomVertex& v : sphere)
        ASSERT_NEAR(v.position.length(), 0.5f, 1e-5f);
}

// Each axis needs at least 2 grid points. A sphere of 106/106 would need 6 * 105 * 105 = 66150
// vertices and is refused, while the plane of that size has only 11236. The plane's limit is 256 *
// 256 = 65536 points, the most that 16-bit indexes can address; 257/256 is past it. The last case
// has counts beyond 32 bits, 4000000000 * 3 = 12000000000, and must be refused as well rather than
// wrap round.
TEST(SimpleGeomBlocks, TessellationsNoBlockCanHoldBuildNothing)
{
    std::vector<SimpleGeomVertex> vertices;
    std::vector<uint16_t> indexes;
    const struct {
        Tessellation t;
        bool sphere, plane;
    } cases[] = {{{1, 40}, false, false},     {{40, 0}, false, false},     {{2, 2}, true, true},
                 {{106, 106}, false, true},   {{256, 256}, false, true},   {{257, 256}, false, false},
                 {{4000000000u, 3}, false, false}};
    for (const auto& c : cases) {
        MessageCapture capture;
        EXPECT_EQ(buildSphereVertices(c.t, vertices), c.sphere) << c.t.x << "/" << c.t.y;
        EXPECT_EQ(buildPlane(c.t, vertices, indexes), c.plane) << c.t.x << "/" << c.t.y;
        // A refusal may be reported, but with nothing stronger than a warning.
        for (const auto& m : capture.messages())
            EXPECT_EQ(m.type, DTWarning) << m.text;
    }
}

// No renderer is installed here, so the engine's null renderer is in use. Asking for blocks and
// rendering without them must raise neither errors nor asserts.
TEST_F(SimpleGeometry, NullRendererGivesNullBlocksQuietly)
{
    MessageCapture capture;
    SimpleGeomTemplate* marker = create("Marker");
    RefPtr<SimpleGeom> g = geometry(marker);
    EXPECT_EQ(g->getSphereBlock(), nullptr);
    EXPECT_EQ(g->getPlaneBlock(), nullptr);
    EXPECT_EQ(g->getPlaneIndexes(), nullptr);
    g->render(nullptr, nullptr);
    EXPECT_TRUE(capture.texts(DTError).empty());
    EXPECT_TRUE(capture.texts(DTAssert).empty());
    // The template lists its living geometries without keeping them alive: dropping the last
    // reference to one also takes it off the list.
    EXPECT_EQ(marker->getGeometries().size(), 1u);
    g.reset();
    EXPECT_TRUE(marker->getGeometries().empty());
}

TEST_F(SimpleGeometry, TemplateTessellationRebuildsEverySphereButNoPlane)
{
    // Has to be in place before the first block is requested.
    halvo::test::ScopedRenderer scope(new BlockRecordingRenderer());
    SimpleGeomTemplate* marker = create("Marker");
    RefPtr<SimpleGeom> geometries[] = {geometry(marker), geometry(marker), geometry(marker)};
    for (auto& g : geometries) {
        EXPECT_EQ(vertexCount(g->getSphereBlock()), 9126u);
        EXPECT_EQ(vertexCount(g->getPlaneBlock()), 1600u);
        EXPECT_EQ(g->getPlaneIndexes()->getIndexCount(), 9126u);
    }
    std::vector<SimpleGeomVertex> expected;
    buildSphereVertices({40, 40}, expected);
    auto* block = static_cast<rend::MemVertexBlock*>(geometries[0]->getSphereBlock());
    // Compares the raw bytes, so the block must hold exactly what the builder produces for 40/40.
    EXPECT_EQ(std::memcmp(block->getData(), expected.data(), expected.size() * sizeof(SimpleGeomVertex)), 0);

    // Changes the active template, and the three geometries that already have blocks must follow.
    // Their spheres shrink to 6 * 7 * 7 = 294 vertices; their planes stay at 1600.
    runConsole("GeometryTemplate.tesselation 8/8");
    EXPECT_EQ(runConsole("GeometryTemplate.tesselation"), "8/8");
    for (auto& g : geometries) {
        EXPECT_EQ(vertexCount(g->getSphereBlock()), 6u * 7 * 7);
        EXPECT_EQ(vertexCount(g->getPlaneBlock()), 1600u);
        EXPECT_EQ(g->getTessellation(), Tessellation(8, 8));
    }
}

TEST_F(SimpleGeometry, DrawsTheBlockOfItsTypeOncePerPass)
{
    // The plain pointer is kept so that the recorded calls can be read while the scope has the
    // renderer installed.
    auto* recorder = new BlockRecordingRenderer();
    halvo::test::ScopedRenderer scope(recorder);
    SimpleGeomTemplate* marker = create("Marker");
    RefPtr<SimpleGeom> g = geometry(marker);
    ASSERT_NE(g->getShader(), nullptr); // the default shader: one pass
    g->render(nullptr, nullptr);
    // The sphere is drawn straight from its vertices, the plane through its indexes. The whole
    // list is compared, so the order counts and a second pass would show up as extra calls.
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"vertices", "draw 4"}));
    recorder->calls.clear();
    g->setType(SGTPlane);
    g->render(nullptr, nullptr);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"vertices", "indexes", "draw indexed 4"}));
    recorder->calls.clear();
    g->setType(SGTBox); // no part of the system makes the box block
    g->render(nullptr, nullptr);
    EXPECT_TRUE(recorder->calls.empty());
    EXPECT_EQ(g->getRenderType(), 2);
    EXPECT_TRUE(g->acceptsContext(nullptr));
}

// The turn by 30 degrees puts values off the diagonal too. Scaling x by 2 must change only
// m[0][0], from about 0.866 to 1.732, where an ordinary scale would double the rest of that row as
// well.
TEST_F(SimpleGeometry, TransformScalesOnlyTheDiagonal)
{
    SimpleGeomTemplate* marker = create("Marker");
    RefPtr<SimpleGeom> g = geometry(marker);
    Mat4 turned;
    turned.setIdentity();
    turned.setRotationY(30.0f);
    turned.setRow(3, Vec3(5, 6, 7));
    g->setScale(Vec3(2, 1, 1));
    g->setTransform(&turned);
    Mat4 expected = turned;
    expected.m[0][0] *= 2.0f;
    EXPECT_EQ(std::memcmp(&g->getTransformMatrix(), &expected, sizeof(Mat4)), 0);
    // The unit shape reaches 0.5 from its centre; the largest scale, 2, makes the radius 1 and
    // moves only the x side of the box to -1.
    EXPECT_FLOAT_EQ(g->getRadius(), 1.0f);
    EXPECT_EQ(g->getBoundingBox()->min, Vec3(-1, -0.5f, -0.5f));
}

TEST_F(SimpleGeometry, SavedLinesRoundTripThroughTheConsole)
{
    runConsole("GeometryTemplate.create SimpleGeom Marker\nGeometryTemplate.type Plane\n"
               "GeometryTemplate.shader shaders/marker\nGeometryTemplate.color 1/0/0.5");
    SimpleGeomTemplate* marker = dynamic_cast<SimpleGeomTemplate*>(geometryTemplateManager->getTemplate("Marker"));
    ASSERT_NE(marker, nullptr);
    std::string text = saved(*marker);
    // The scale was never set, yet a template writes it too, with its default of 1/1/1.
    EXPECT_EQ(text, "GeometryTemplate.create SimpleGeom Marker\nGeometryTemplate.type Plane\n"
                    "GeometryTemplate.shader shaders/marker\nGeometryTemplate.color 1/0/0.5\n"
                    "GeometryTemplate.scale 1/1/1\n");
    // The type is saved by name, so the saved lines make the same template.
    runConsole("GeometryTemplate.deleteAll");
    runConsole(text);
    EXPECT_EQ(runConsole("GeometryTemplate.type"), "Plane");

    // deleteAll removed the earlier template, so the pointer must be fetched again before use.
    marker = dynamic_cast<SimpleGeomTemplate*>(geometryTemplateManager->getTemplate("Marker"));
    RefPtr<SimpleGeom> g = geometry(marker);
    // A geometry saves only what differs from its template: nothing when new, then just the type
    // and colour once those are changed.
    EXPECT_EQ(saved(*g), "");
    g->setType(SGTSphere);
    g->setColor(Vec3(0, 1, 0));
    EXPECT_EQ(saved(*g), "Object.geometry.type Sphere\nObject.geometry.color 0/1/0\n");

    // Made by the class manager, this geometry has no template to compare with, so it writes all
    // four of its properties.
    RefPtr<IBase> loose(classManager->createInstance(SimpleGeom::c_classId, IGeometryInstance::c_iid, nullptr));
    auto* alone = queryInterfaceAs<world::ObjectSaver>(loose.get());
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(saved(*alone), "Object.geometry.type Sphere\nObject.geometry.scale 0/0/0\n"
                             "Object.geometry.color 0/0/0\nObject.geometry.shader \n");
}

// Type names are matched without regard to case. The unknown name cube comes after box on purpose
// of the check: the answer Sphere shows that it selects the sphere and does not keep the previous
// type.
TEST_F(SimpleGeometry, TemplateCommandsActOnlyOnSimpleGeometry)
{
    create("Marker");
    const struct {
        const char* set;
        const char* shown;
    } types[] = {{"Plane", "Plane"}, {"box", "Box"}, {"cube", "Sphere"}, {"PLANE", "Plane"}};
    for (const auto& c : types) {
        runConsole(std::string("GeometryTemplate.type ") + c.set);
        EXPECT_EQ(runConsole("GeometryTemplate.type"), c.shown) << c.set;
    }
    runConsole("GeometryTemplate.color 0.5/0.25/1");
    EXPECT_EQ(runConsole("GeometryTemplate.color"), "0.5/0.25/1");
    // The tessellation of a template that was never given one.
    EXPECT_EQ(runConsole("GeometryTemplate.tesselation"), "40/40");
    runConsole("GeometryTemplate.shader shaders/x\nGeometryTemplate.reloadShader");
    EXPECT_EQ(runConsole("GeometryTemplate.shader"), "shaders/x");

    // Another kind of template: the commands are not there for it.
    runConsole("GeometryTemplate.create SkeletonCollisionMesh Body");
    // The new template has become the active one, so the command is looked up there and not found,
    // although Marker still exists.
    EXPECT_EQ(runConsole("GeometryTemplate.type"), "Unknown object or method!");
    EXPECT_EQ(queryInterfaceAs<ISimpleGeomTemplate>(geometryTemplateManager->getActiveTemplate()), nullptr);
}

TEST(SimpleGeomModule, ClassesAndInterfaces)
{
    RefPtr<IBase> made(classManager->createInstance(SimpleGeomTemplate::c_classId, 2, nullptr));
    ASSERT_NE(made.get(), nullptr);
    for (uint32_t iid : {1u, 0x17701fffu, 0x6a48b0feu, 0xebc881fau, 0x3709a4ffu})
        EXPECT_NE(made->queryInterface(iid), nullptr) << std::hex << iid;
    RefPtr<IBase> geometry(classManager->createInstance(SimpleGeom::c_classId, 0x6c543cfd, nullptr));
    ASSERT_NE(geometry.get(), nullptr);
    for (uint32_t iid : {1u, 0x492fe0feu, 0xebc881fau, 0x3709a4ffu})
        EXPECT_NE(geometry->queryInterface(iid), nullptr) << std::hex << iid;
    // Without a template the geometry has no tessellation to take over and reports 0/0.
    EXPECT_EQ(static_cast<ISimpleGeom*>(geometry.get())->getTessellation(), Tessellation(0, 0));
}
