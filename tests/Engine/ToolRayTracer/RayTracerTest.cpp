// The light-map ray tracer without pixels: lamp names, the sample formulas,
// the quadtree, the scene's gathering rules, the console object's defaults
// and refusals, and traces on the null renderer (no light, no font, a lock
// that always fails, an abort). The engine is started by this program's
// other test file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Math/Frustum.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/Rend/RendTestSupport.h"
#include "Engine/RendTexture/TextureHandlerTarga.h"
#include "Engine/RendTexture/TextureManager.h"
#include "Engine/ToolRayTracer/LampName.h"
#include "Engine/ToolRayTracer/LightShading.h"
#include "Engine/ToolRayTracer/RayTracer.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "support/DiskFiles.h"
#include "support/StartedEngine.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;

namespace raytracertest {

// ---- Lamp names ----

TEST(LampName, FieldsDefaultsAndBadValues)
{
    // `fields` is the count of values read before the first one refused; what follows keeps the
    // defaults 10, 10 and 1. In "lamp:1_radius:5_fov:180_intensity:1" the number and the radius
    // are read, 180 is refused, so the count is 2 and the intensity is not looked at. The prefix
    // matches in either case, the field names do not: "_Radius:5" ends the reading at 1.
    const struct {
        const char* name;
        bool lamp;
        int fields;
        float radius, fov, intensity;
    } cases[] = {
        {"lamp:3_radius:12.5_fov:90_intensity:2", true, 4, 12.5f, 90.0f, 2.0f},
        {"LAMP:3", true, 1, 10.0f, 10.0f, 1.0f},
        {"LaMp:3_radius: +7_fov:20", true, 3, 7.0f, 20.0f, 1.0f},
        {"lamp:", true, 0, 10.0f, 10.0f, 1.0f},
        {"lamp:x_radius:5", true, 0, 10.0f, 10.0f, 1.0f},
        {"lamp:1_radius:abc_fov:9_intensity:1", true, 1, 10.0f, 10.0f, 1.0f},
        {"lamp:1_Radius:5", true, 1, 10.0f, 10.0f, 1.0f},
        // Huge radii are cut; a radius or field of view out of range ends the reading.
        {"lamp:1_radius:1e30_fov:10_intensity:1", true, 4, c_lampMaxRadius, 10.0f, 1.0f},
        {"lamp:1_radius:inf_fov:10", true, 1, 10.0f, 10.0f, 1.0f},
        {"lamp:1_radius:nan_fov:10", true, 1, 10.0f, 10.0f, 1.0f},
        {"lamp:1_radius:-5_fov:10", true, 1, 10.0f, 10.0f, 1.0f},
        {"lamp:1_radius:5_fov:180_intensity:1", true, 2, 5.0f, 10.0f, 1.0f},
        {"lamp:1_radius:5_fov:9_intensity:nan", true, 3, 5.0f, 9.0f, 1.0f},
        {"lamp:99999999999_radius:5", true, 0, 10.0f, 10.0f, 1.0f},
        {"lamps:1", false, 0, 10.0f, 10.0f, 1.0f},
        {" lamp:1", false, 0, 10.0f, 10.0f, 1.0f},
        {"lam", false, 0, 10.0f, 10.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        EXPECT_EQ(isLampName(name), c.lamp);
        // Keeps substr(5) below from throwing on a name shorter than five characters, such as
        // "lam".
        if (!c.lamp)
            continue;
        // Made anew for each row, so that a field the parser does not reach cannot show the value
        // of the row before.
        LampName lamp;
        // The parser takes what follows the five characters of "lamp:". For the bare "lamp:" that
        // is an empty view, which must give 0 fields and the defaults.
        EXPECT_EQ(parseLampName(std::string_view(name).substr(5), lamp), c.fields);
        EXPECT_FLOAT_EQ(lamp.radius, c.radius);
        EXPECT_FLOAT_EQ(lamp.fov, c.fov);
        EXPECT_FLOAT_EQ(lamp.intensity, c.intensity);
    }
}

// ---- The sample's arithmetic ----

TEST(LightShading, OneLightOverHandMadeVisibility)
{
    // The light's three numbers are its intensity, shadow intensity and softness. Row two works
    // out as 0.1 + 0.8 * 0.5 * (1 - 0.25) = 0.4. Softness 1 lifts a cosine of 0 to (0 + 1) / (1 +
    // 1), hence 0.4 of 0.8. An intensity of 0 makes a pure caster, which darkens what is there
    // instead of adding: 0.9 half occluded gives 0.45, and full occlusion stops at half the
    // ambient, 0.15, not at 0.
    const struct {
        const char* what;
        LightTerms light;
        float cosine, shadow, start, ambient, expected;
    } cases[] = {
        {"lit, facing it", {1.0f, 1.0f, 0.0f}, 1.0f, 0.0f, 0.2f, 0.2f, 1.2f},
        {"a quarter occluded at 60 degrees", {0.8f, 1.0f, 0.0f}, 0.5f, 0.25f, 0.1f, 0.1f, 0.1f + 0.8f * 0.5f * 0.75f},
        {"occlusion at half strength", {1.0f, 0.5f, 0.0f}, 1.0f, 1.0f, 0.0f, 0.0f, 0.5f},
        {"shadow intensity 0 ignores occlusion", {0.6f, 0.0f, 0.0f}, 0.5f, 1.0f, 0.1f, 0.1f, 0.1f + 0.3f},
        {"softness 1 facing away: half the light", {0.8f, 1.0f, 1.0f}, 0.0f, 0.0f, 0.0f, 0.0f, 0.4f},
        {"softness 1 facing it: all of it", {0.8f, 1.0f, 1.0f}, 1.0f, 0.0f, 0.0f, 0.0f, 0.8f},
        {"pure caster, fully occluded: half the ambient", {0.0f, 1.0f, 0.0f}, 1.0f, 1.0f, 0.9f, 0.3f, 0.15f},
        {"pure caster, half occluded", {0.0f, 1.0f, 0.0f}, 1.0f, 0.5f, 0.9f, 0.3f, 0.45f},
        {"pure caster, in the light", {0.0f, 1.0f, 0.0f}, 1.0f, 0.0f, 0.9f, 0.3f, 0.9f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(addLight(c.start, c.ambient, c.light, c.cosine, c.shadow), c.expected, 1e-6f) << c.what;
    // addLight itself does not clamp, as the 1.2 expected in the first row shows; cutting to the
    // range 0 to 1 is this separate step.
    EXPECT_EQ(clampBrightness(1.2f), 1.0f);
    EXPECT_EQ(clampBrightness(-0.1f), 0.0f);
}

TEST(LightShading, LampFalloffAndDurations)
{
    // Distance, radius, expected share. The share is 1 - (distance / radius) squared: 5 of 10
    // leaves 1 - 0.25 = 0.75. At the radius and beyond it is 0 and does not turn negative, and a
    // radius of 0 gives 0 instead of a division by zero.
    const float falloffs[][3] = {{0.0f, 10.0f, 1.0f}, {5.0f, 10.0f, 0.75f}, {10.0f, 10.0f, 0.0f},
                                 {12.0f, 10.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};
    for (const auto& f : falloffs)
        EXPECT_FLOAT_EQ(lampFalloff(f[0], f[1]), f[2]) << f[0] << " of " << f[1];
    // Minutes appear from 60 seconds on and are not carried into hours: 3725 = 62 * 60 + 5.
    EXPECT_EQ(formatDuration(0), "0sec");
    EXPECT_EQ(formatDuration(59), "59sec");
    EXPECT_EQ(formatDuration(60), "1min 0sec");
    EXPECT_EQ(formatDuration(3725), "62min 5sec");
}

// ---- The quadtree ----

TraceEntry sphere(const Vec3& centre, float radius)
{
    // Only the bounds are filled in. No object is attached, so tests that use these entries must
    // stay with the tree and the query, which work on bounds and the `live` flag.
    TraceEntry entry;
    entry.centre = centre;
    entry.radius = radius;
    // The cube around the sphere: centre (5, 0, 5) and radius 1 give 4 to 6 in x and z, and -1 to
    // 1 in y.
    BoundingBox box;
    box.min = centre - Vec3(radius, radius, radius);
    box.max = centre + Vec3(radius, radius, radius);
    entry.corners.fromBox(box);
    return entry;
}

// Looking along +x from the origin, 90 degrees wide, 100 deep.
Frustum alongX()
{
    // The angle is in radians, a quarter turn. With an aspect of 1 the view therefore reaches as
    // far to each side as it is deep: 10 units at x = 10, 100 at the far plane. The queries below
    // choose their positions by this.
    Frustum frustum;
    frustum.setPerspective(1.5707964f, 1.0f, 0.1f, 100.0f);
    Mat4 camera;
    camera.setLookAt(Vec3(), Vec3(1, 0, 0), Vec3(0, 1, 0));
    frustum.transform(camera);
    return frustum;
}

TEST(TraceScene, SplitsOnlyWhatASplitSeparates)
{
    TraceScene scene;
    // Sixteen is the most a node holds without being split, so the root stays alone.
    for (int i = 0; i < 16; ++i)
        scene.add(sphere(Vec3(5, 0, 5), 1.0f));
    scene.build();
    EXPECT_EQ(scene.nodeCount(), 1u);
    // The seventeenth splits the root once: each child holds all of them,
    // and a split that repeats its parent goes no deeper.
    scene.add(sphere(Vec3(5, 0, 5), 1.0f));
    // Building again takes in the entry added since the first build. The 5 nodes are the root and
    // its four children; as the spheres share one centre, no deeper split could part them, and the
    // depth has to stop at 1.
    scene.build();
    EXPECT_EQ(scene.nodeCount(), 5u);
    EXPECT_EQ(scene.depth(), 1);

    // Twenty small ones in each quarter: the root splits, each quarter splits again.
    scene.clear();
    // q picks the quarter and i the place in a grid of 5 columns by 4 rows, 10 units apart. The
    // integer divisions and remainders are done before the multiplication: q = 3, i = 7 gives x =
    // 100 + 20 and z = 100 + 10. Twenty is above the sixteen a node may hold, so each quarter has
    // to split.
    for (int q = 0; q < 4; ++q)
        for (int i = 0; i < 20; ++i)
            scene.add(sphere(Vec3(q % 2 * 100.0f + float(i % 5) * 10.0f, 0, q / 2 * 100.0f + float(i / 5) * 10.0f), 1.0f));
    scene.build();
    EXPECT_EQ(scene.depth(), 2);
    // The root, its 4 quarters and 4 children for each of these: 1 + 4 + 16.
    EXPECT_EQ(scene.nodeCount(), 21u);
}

TEST(TraceScene, QueryFindsEachEntryInTheFrustumOnce)
{
    TraceScene scene;
    // A big one overlapping every leaf, a near and a far one ahead, one behind.
    scene.add(sphere(Vec3(50, 0, 0), 60.0f));
    scene.add(sphere(Vec3(10, 0, 0), 1.0f));
    scene.add(sphere(Vec3(90, 0, 0), 1.0f));
    scene.add(sphere(Vec3(-20, 0, 0), 1.0f));
    // These bring the count above sixteen so that the tree splits, and must stay out of the view
    // themselves. Their z starts at 150, while the view is at most 100 to the side at its far end.
    for (int i = 0; i < 40; ++i)
        scene.add(sphere(Vec3(float(i) * 5.0f, 0, 150.0f + float(i % 3) * 30.0f), 1.0f));
    scene.build();
    // Without a split there would be a single leaf, and the test could not show that an entry
    // lying in several leaves is returned once.
    ASSERT_GT(scene.depth(), 0);
    std::vector<const TraceEntry*> found;
    scene.query(alongX(), found);
    std::vector<const TraceEntry*> wanted{&scene.entries()[0], &scene.entries()[1], &scene.entries()[2]};
    // The query's order depends on the walk through the tree, so the pointers are sorted to match
    // `wanted`, which lists the entries by index. Comparing whole vectors also catches an entry
    // returned twice.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, wanted);
    // An entry whose object has gone is not found.
    scene.entries()[1].live = false;
    // There is no build in between: `live` is looked at during the query, not when the tree is
    // made. `found` still holds the three pointers of the first query, so a size of 2 also shows
    // that the query replaces the contents of the vector and does not append.
    scene.query(alongX(), found);
    EXPECT_EQ(std::count(found.begin(), found.end(), &scene.entries()[1]), 0);
    EXPECT_EQ(found.size(), 2u);
}

// ---- Objects: a box mesh on disk, objects made through the console ----

// A ".sm" of version 10: a box of the given half size as one block of 24
// vertices (position, normal, texture coordinate) and 36 indexes.
std::string boxMesh(float half, bool lightmap)
{
    std::string out;
    // Appends the raw bytes of the value, so the type of the argument decides how many bytes go
    // into the file. That is why the numbers are cast at each call: a plain int in place of the
    // uint8_t or uint16_t would shift everything after it.
    auto put = [&](const auto& value) { out.append(reinterpret_cast<const char*>(&value), sizeof value); };
    put(uint32_t(10));
    put(uint32_t(0));
    // The bounds, low corner first and then the high one.
    for (float v : {-half, -half, -half, half, half, half})
        put(v);
    put(uint8_t(lightmap ? 1 : 0));
    put(uint32_t(0)); // collision meshes
    put(uint32_t(1)); // levels of detail
    put(uint32_t(1)); // blocks
    // The length of the name that follows without a terminator; the two must change together.
    put(int32_t(3));
    out += "box";
    out += std::string(12, '\0');
    // 32 is the size of a vertex in bytes: 3 + 3 + 2 floats of 4. 24 and 36 are the vertex and
    // index counts, and the loops below must write just as many: 6 sides of 4 corners, and 6 sides
    // of 6 indexes.
    for (uint32_t v : {4u, 0x411u, 32u, 24u, 36u, 0u})
        put(v);
    // Sides come in pairs for each axis, positive first: side 3 has axis 1 and sign -1, the bottom
    // face. Each side has four vertices of its own, as the corners of a box cannot be shared
    // between faces with different normals.
    for (int side = 0; side < 6; ++side) {
        const int axis = side / 2;
        const float sign = side % 2 == 0 ? 1.0f : -1.0f;
        for (int corner = 0; corner < 4; ++corner) {
            float p[3], n[3] = {0, 0, 0};
            p[axis] = sign * half;
            // The two bits of `corner` choose the ends along the other two axes, so corners 0 and
            // 3 lie diagonally opposite.
            p[(axis + 1) % 3] = (corner & 1) != 0 ? half : -half;
            p[(axis + 2) % 3] = (corner & 2) != 0 ? half : -half;
            n[axis] = sign;
            for (float v : p)
                put(v);
            for (float v : n)
                put(v);
            put(0.0f);
            put(0.0f);
        }
    }
    // Two triangles that share the diagonal from corner 0 to corner 3. Side 2 starts at vertex 8
    // and gives 8, 9, 11 and 8, 11, 10.
    for (int side = 0; side < 6; ++side)
        for (int i : {0, 1, 3, 0, 3, 2})
            put(uint16_t(side * 4 + i));
    put(uint32_t(0)); // shadow
    put(uint32_t(0)); // portal
    return out;
}

// Samples over the box's top face (half size 1), facing up: side x side.
std::string topSamples(int side)
{
    std::string out;
    auto put = [&](const auto& value) { out.append(reinterpret_cast<const char*>(&value), sizeof value); };
    // The grid's two dimensions come first, then six floats a sample, position and normal, row by
    // row. Each sample sits in the middle of its cell: with side 8, x runs from -1 + 0.5 * 2 / 8 =
    // -0.875 to 0.875 in steps of 0.25.
    put(int32_t(side));
    put(int32_t(side));
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c)
            for (float v : {-1.0f + (float(c) + 0.5f) * 2.0f / float(side), 1.0f,
                            -1.0f + (float(r) + 0.5f) * 2.0f / float(side), 0.0f, 1.0f, 0.0f})
                put(v);
    return out;
}

// The null renderer with textures, whose copies of the target succeed.
class TracerRenderer : public halvo::test::TestRenderer {
public:
    bool copyTexture(const void*, const void*, rend::ITexture*, rend::ITexture*) override
    {
        // Nothing is copied. Reporting success lets a trace go on to lock the texture, and the
        // count tells a test how many batches were read back.
        ++copies;
        return true;
    }
    int copies = 0;
};

// Gives each test a world, a renderer and a texture manager of its own around the program's one
// tracer. The tracer outlives the test, so SetUp puts it into a known state and TearDown takes
// back whatever refers to the fixture's members before they are destroyed.
class RayTracerWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(rayTracer, nullptr);
        // The files have to exist before the console commands below load them. They go to paths
        // relative to the working folder, which `here` has set to the temporary one.
        dir.writeFile("StandardMesh/tbox.sm", boxMesh(1.0f, false));
        dir.writeFile("StandardMesh/tlit.sm", boxMesh(1.0f, true));
        dir.writeFile("StandardMesh/tlit.samples", topSamples(8));
        dir.writeFile("StandardMesh/thuge.sm", boxMesh(30000.0f, false));
        // Made in every test, since TearDown deletes the geometry templates; the object templates
        // below refer to them by name.
        halvo::test::runConsole("GeometryTemplate.create StandardMesh tbox\nGeometryTemplate.file tbox\n"
                                "GeometryTemplate.create StandardMesh tlit\nGeometryTemplate.file tlit\n"
                                "GeometryTemplate.create StandardMesh thuge\nGeometryTemplate.file thuge\n");
        // Object templates stay for the program: the world's camera is one.
        if (world::objectTemplateManager->getTemplateByName("TBox") == nullptr)
            halvo::test::runConsole("ObjectTemplate.create SimpleObject TBox\nObjectTemplate.geometry tbox\n"
                                    "ObjectTemplate.create SimpleObject TLit\nObjectTemplate.geometry tlit\n"
                                    "ObjectTemplate.create SimpleObject THuge\nObjectTemplate.geometry thuge\n"
                                    "ObjectTemplate.create SimpleObject TBare\n"
                                    "ObjectTemplate.create SimpleObject TBox2\nObjectTemplate.geometry tbox\n"
                                    "ObjectTemplate.create LodObject TLod\nObjectTemplate.addTemplate TBox\n"
                                    "ObjectTemplate.addTemplate TBox2\n"
                                    "ObjectTemplate.create SimpleObject lamp:3_radius:12.5_fov:90_intensity:2\n"
                                    "ObjectTemplate.geometry tbox\n"
                                    "ObjectTemplate.create SimpleObject LAMP:4\nObjectTemplate.geometry tbox\n");
        // Light maps are saved as Targa files.
        textures.reset(static_cast<rend::ITextureManager*>(
            createClassInstance<rend::TextureManager>(rend::ITextureManager::c_iid, nullptr)));
        // The reference from `new` is given back once the manager has the handler, so from there
        // on the handler lives by the manager's own reference.
        auto* targa = new rend::TextureHandlerTarga();
        textures->addHandler(targa);
        targa->release();
        previousTextures = rend::textureManager;
        rend::textureManager = textures.get();
        // Textures of this test's renderer: init makes them, and empties the lights.
        rayTracer->releaseDeviceObjects();
        // Has to be set before init, which makes the tracer's textures from this renderer.
        renderer->makeTextures = true;
        rayTracer->init();
        // Tiles of 16 pixels give 32 by 32 of them, so 1,024 samples a batch; the test that aborts
        // a trace counts on this.
        rayTracer->setBlockSize(16);
        rayTracer->setUseQuadtree(true);
    }
    void TearDown() override
    {
        // init empties the lights and the scene, so no entry still refers to an object when the
        // world is cleared further down.
        rayTracer->init();
        // Done here because the renderer that made the textures is still in place; the `scope`
        // member ends after TearDown.
        rayTracer->releaseDeviceObjects();
        rayTracer->setFont(nullptr);
        // A test may have set a callback that captures its local variables by reference; they are
        // gone by now, so the tracer must not keep it.
        rayTracer->setWindow(nullptr, nullptr);
        if (world::objectManager != nullptr)
            world::objectManager->clearWorld();
        // After the world is cleared, so that no object still uses the geometry.
        halvo::test::runConsole("GeometryTemplate.deleteAll");
        // The global is a plain pointer and must leave this fixture's manager before `textures`
        // lets go of it.
        rend::textureManager = previousTextures;
    }

    // Makes an object of the template at the position; its name is the
    // name given.
    static world::IObject* place(const std::string& templateName, const Vec3& at, const std::string& name)
    {
        // Object.create makes the new object the active one, and the two lines after it act on
        // that. The result is looked up by name, so names must be unique within a test.
        halvo::test::runConsole("Object.create " + templateName + "\nObject.absolutePosition " +
                                std::to_string(at.x) + "/" + std::to_string(at.y) + "/" + std::to_string(at.z) +
                                "\nObject.name " + name);
        return world::objectManager->getObjectByName(name);
    }

    // The order of these members matters. `here` needs the path of `dir`, and `scope` needs
    // `renderer` already set; on the way out the working folder is left before the temporary
    // folder is removed.
    halvo::test::TempDir dir;
    halvo::test::WorkingFolder here{dir.path()};
    TracerRenderer* const renderer = new TracerRenderer();
    RefPtr<rend::ITextureManager> textures;
    rend::ITextureManager* previousTextures = nullptr;
    halvo::test::ScopedRenderer scope{renderer};
};

TEST_F(RayTracerWorld, GatheringRules)
{
    // This and the next one lie just either side of the distance limit.
    place("TBox", Vec3(9999, 0, 0), "Near");
    place("TBox", Vec3(10000.5f, 0, 0), "Far");
    world::IObject* moving = place("TBox", Vec3(10, 0, 0), "Moving");
    world::IObject* asleep = place("TBox", Vec3(20, 0, 0), "Asleep");
    // setFlags takes the flags to set and then the flags to clear: one object becomes dynamic, the
    // other stops being active. Each is enough to keep an object out of the scene.
    moving->setFlags(world::OFDynamic, 0);
    asleep->setFlags(0, world::OFIsActive);
    place("TBare", Vec3(30, 0, 0), "Bare");
    place("THuge", Vec3(40, 0, 0), "Huge");
    halvo::test::MessageCapture capture;
    rayTracer->gatherObjects();
    std::vector<std::string> gathered;
    for (const TraceEntry& entry : rayTracer->getScene().entries())
        gathered.push_back(entry.object.get()->getName());
    EXPECT_EQ(gathered, (std::vector<std::string>{"Near", "Huge"}));
    EXPECT_TRUE(capture.contains(DTDebug, "Object \"Far\" of template \"TBox\" is placed way outside the track at "
                                          "position 10000.5/0/0, ignoring object"));
    const TraceEntry& huge = rayTracer->getScene().entries()[1];
    // The box has a half size of 30,000; its radius is cut to the limit, but the object is kept
    // and its centre stays where it was placed.
    EXPECT_FLOAT_EQ(huge.radius, RayTracer::c_maxRadius);
    EXPECT_NEAR(huge.centre.x, 40.0f, 1e-3f);
    EXPECT_TRUE(rayTracer->getScene().hasTree());
    // init drops the scene: the next shadowed trace gathers again.
    rayTracer->init();
    EXPECT_FALSE(rayTracer->getScene().hasTree());
    EXPECT_TRUE(rayTracer->getScene().entries().empty());
    // As they were, so that clearing the world takes them.
    moving->setFlags(0, world::OFDynamic);
    asleep->setFlags(world::OFIsActive, 0);
}

TEST_F(RayTracerWorld, LevelsOfDetailGiveTheirFullDetailLevelOnly)
{
    world::IObject* holder = place("TLod", Vec3(5, 0, 5), "Holder");
    ASSERT_NE(holder, nullptr);
    rayTracer->gatherObjects();
    ASSERT_EQ(rayTracer->getScene().entries().size(), 1u);
    world::IObject* level = rayTracer->getScene().entries()[0].object.get();
    ASSERT_NE(level, nullptr);
    // TBox was added to TLod first and is the full-detail level. The entry holds this child, not
    // the holder, and `lodParentId` leads back to the holder; TBox2 gives no entry.
    EXPECT_EQ(world::templateNameOf(level), "TBox");
    EXPECT_EQ(level->getParent(), holder);
    EXPECT_EQ(rayTracer->getScene().entries()[0].lodParentId, holder->getId());
}

TEST_F(RayTracerWorld, LampsLightOneTraceOnly)
{
    // The lamps' fields are read from the names of their templates, not from the object names
    // "Lamp3" and "Lamp4".
    world::IObject* lit = place("TLit", Vec3(0, 0, 0), "Lit");
    place("lamp:3_radius:12.5_fov:90_intensity:2", Vec3(0, 4, 0), "Lamp3");
    place("LAMP:4", Vec3(50, 4, 0), "Lamp4");
    rayTracer->createLight();
    halvo::test::MessageCapture capture;
    std::vector<TraceEntry> lamps;
    rayTracer->collectLamps(lit, lamps);
    // Both are taken, although Lamp4 stands 50 units away with a radius of 10: distance does not
    // rule out a lamp here. The lamps' lights are appended after the created one, at 1 and 2.
    ASSERT_EQ(lamps.size(), 2u);
    ASSERT_EQ(rayTracer->getLights().size(), 3u);
    const RayTracerLight& three = rayTracer->getLights()[1];
    EXPECT_TRUE(three.isLamp);
    EXPECT_FLOAT_EQ(three.radius, 12.5f);
    EXPECT_FLOAT_EQ(three.fov, 90.0f);
    EXPECT_FLOAT_EQ(three.viewDistance, 12.5f);
    // The name's intensity is only logged.
    EXPECT_FLOAT_EQ(three.intensity, 1.0f);
    EXPECT_NEAR(three.position.y, 4.0f, 1e-5f);
    // The template name carries a number alone, so the rest keeps the defaults. The format error
    // is logged, but the lamp still gives a light.
    const RayTracerLight& four = rayTracer->getLights()[2];
    EXPECT_FLOAT_EQ(four.radius, 10.0f);
    EXPECT_FLOAT_EQ(four.fov, 10.0f);
    EXPECT_EQ(capture.texts(DTError), std::vector<std::string>{"lamp light format error: LAMP:4"});
    EXPECT_TRUE(capture.contains(DTDebug, "addLamp 3 Radius:12.5 fov:90 intensity:2"));

    // A trace takes its own lamps and trims them again.
    rayTracer->getLights().resize(1);
    // The list was cut to the created light above. The trace appends its two lamps and removes
    // them at the end; if they stayed, a second trace would count them twice.
    EXPECT_TRUE(rayTracer->traceObject("Lit"));
    EXPECT_EQ(rayTracer->getLights().size(), 1u);
}

// ---- The console object ----

TEST_F(RayTracerWorld, ConsoleDefaultsAndRefusals)
{
    using halvo::test::runConsole;
    // A new tracer shows the defaults untouched by what other tests have set.
    RefPtr<RayTracer> fresh(static_cast<RayTracer*>(createClassInstance<RayTracer>(IBase::c_iid, nullptr)));
    ASSERT_NE(fresh.get(), nullptr);
    // The console reaches the tracer through this global, so swapping the pointer redirects the
    // commands. It must be put back before the test ends, because TearDown uses it and `fresh`
    // dies with this function.
    RayTracer* const shared = rayTracer;
    rayTracer = fresh.get();
    // A refusal answers nothing: the console shows the Warning's text.
    const struct {
        const char* line;
        const char* answer;
        // The full text of the one warning expected, or null where none may come.
        const char* refusal;
    } rows[] = {
        {"RayTracer.blockSize", "16", nullptr},
        {"RayTracer.shadowsNearCamera", "-1", nullptr},
        {"RayTracer.ambientIntensity", "0", nullptr},
        {"RayTracer.startLightmap", "1", nullptr},
        {"RayTracer.sampleOffset", "0.05", nullptr},
        {"RayTracer.onlyNearest", "0", nullptr},
        {"RayTracer.light.intensity", "", "RayTracer.light.intensity: there is no light; RayTracer.light.create makes one"},
        {"RayTracer.light.softness 1", "", "RayTracer.light.softness: there is no light; RayTracer.light.create makes one"},
        {"RayTracer.light.create", "", nullptr},
        {"RayTracer.light.direction", "0/0/1", nullptr},
        {"RayTracer.light.intensity", "1", nullptr},
        {"RayTracer.light.shadowIntensity", "1", nullptr},
        {"RayTracer.light.fov", "2", nullptr},
        {"RayTracer.light.viewDistance", "75", nullptr},
        {"RayTracer.light.softness", "0", nullptr},
        {"RayTracer.light.selfShadowing", "1", nullptr},
        {"RayTracer.light.objectShadows", "1", nullptr},
        {"RayTracer.light.direction 0/2/0", "", nullptr},
        {"RayTracer.light.direction", "0/1/0", nullptr},
        {"RayTracer.light.direction 0/0/0", "", "RayTracer.light.direction refused: no direction of a length above 0"},
        {"RayTracer.light.direction", "0/1/0", nullptr},
        {"RayTracer.light.intensity 0.5", "", nullptr},
        {"RayTracer.light.intensity", "0.5", nullptr},
        {"RayTracer.light.fov 180", "", "RayTracer.light.fov refused: an angle above 0 and below 180 degrees"},
        {"RayTracer.light.viewDistance 0", "", "RayTracer.light.viewDistance refused: a distance above 0"},
        {"RayTracer.light.softness -1", "", "RayTracer.light.softness refused: a number above -1"},
        {"RayTracer.light.fov", "2", nullptr},
        {"RayTracer.blockSize 0", "", "RayTracer.blockSize refused: a tile side of 1 to 512 pixels"},
        {"RayTracer.blockSize 513", "", "RayTracer.blockSize refused: a tile side of 1 to 512 pixels"},
        {"RayTracer.blockSize 8", "", nullptr},
        {"RayTracer.blockSize", "8", nullptr},
        {"RayTracer.startLightmap 0", "", "RayTracer.startLightmap refused: blocks count from 1"},
        {"RayTracer.startLightmap", "1", nullptr},
        {"RayTracer.addIgnoreObject Crate1", "", nullptr},
        {"RayTracer.removeIgnoreObject Crate1", "1", nullptr},
        {"RayTracer.removeIgnoreObject Crate1", "0", nullptr},
        {"RayTracer.addIgnoreObjectTemplate Crate", "", nullptr},
        {"RayTracer.removeIgnoreObject Crate", "0", nullptr},
        {"RayTracer.removeIgnoreObjectTemplate Crate", "1", nullptr},
        {"RayTracer.traceObject Nobody", "0", nullptr},
        {"RayTracer.init", "", nullptr},
        {"RayTracer.light.fov", "", "RayTracer.light.fov: there is no light; RayTracer.light.create makes one"},
    };
    // The rows run in order on one tracer and build on each other: the light has to be created
    // before its values can be read, and after a refused 0/0/0 the direction still reads 0/1/0,
    // the unit length form of 0/2/0. Names of objects and of templates are kept apart, so removing
    // the object "Crate" answers 0 while the template of that name is listed.
    for (const auto& row : rows) {
        halvo::test::MessageCapture capture;
        EXPECT_EQ(runConsole(row.line), row.answer) << row.line;
        const std::vector<std::string> warnings = capture.texts(DTWarning);
        if (row.refusal != nullptr) {
            EXPECT_EQ(warnings, std::vector<std::string>{row.refusal}) << row.line;
        }
        else {
            // The message is evaluated only if the check fails, so front() is not called on an
            // empty list.
            EXPECT_TRUE(warnings.empty()) << row.line << ": " << warnings.front();
        }
    }
    // Without a tracer the console object is unknown as a whole; the shared one returns right
    // after.
    rayTracer = nullptr;
    EXPECT_EQ(runConsole("RayTracer.blockSize"), "Unknown object or method!");
    rayTracer = shared;
    // What the console cannot spell, a caller can.
    RayTracerLight light;
    // NaN and infinity are refused with false, and the checks below show that the old values stay.
    EXPECT_FALSE(RayTracer::setLightIntensity(light, std::nanf("")));
    EXPECT_FALSE(RayTracer::setLightDirection(light, Vec3(std::nanf(""), 1, 0)));
    EXPECT_FALSE(fresh->setSampleOffset(INFINITY));
    EXPECT_EQ(light.intensity, 1.0f);
    EXPECT_EQ(light.direction, Vec3(0, 0, 1));
    EXPECT_FLOAT_EQ(fresh->getSampleOffset(), 0.05f);
}

// ---- Traces on the null renderer: every tile reads as lit ----

TEST_F(RayTracerWorld, ATraceWithoutALightWritesNothing)
{
    place("TLit", Vec3(0, 0, 0), "Lit");
    halvo::test::MessageCapture capture;
    // SetUp's init has emptied the lights and none is created here, so the trace must refuse
    // before it writes a map.
    EXPECT_FALSE(rayTracer->traceObject("Lit"));
    EXPECT_TRUE(capture.contains(DTWarning, "No light to trace \"Lit\" with: RayTracer.light.create makes one"));
    EXPECT_TRUE(dir.readFile("ObjectLightmaps/tlit_0-0-0.tga").empty());
}

TEST_F(RayTracerWorld, ATraceLightsTheSamplesAndFinishesWithoutAFont)
{
    place("TLit", Vec3(0, 0, 0), "Lit");
    rayTracer->setAmbientIntensity(0.2f);
    rayTracer->createLight();
    // Scaled to unit length by the setter, this makes an angle of 45 degrees with the upward
    // normal of the samples: a cosine of 0.707.
    RayTracer::setLightDirection(*rayTracer->getLastLight(), Vec3(0, 1, 1));
    RayTracer::setLightIntensity(*rayTracer->getLastLight(), 0.5f);
    halvo::test::MessageCapture capture;
    EXPECT_TRUE(rayTracer->traceObject("Lit"));
    EXPECT_TRUE(capture.texts(DTAssert).empty());
    for (const std::string& text : capture.texts(DTError))
        ADD_FAILURE() << text;
    EXPECT_TRUE(capture.contains(DTInfo, "Samples rendered: 64"));
    EXPECT_EQ(rayTracer->getLastStats().samples, 64u);
    // Every texel 0.2 + 0.5 cos 45: 0.554 of 255.
    const std::string map = dir.readFile("ObjectLightmaps/tlit_0-0-0.tga");
    // A Targa header of 18 bytes, a colour map of 256 entries of 3 bytes, and one byte for each of
    // the 8 by 8 samples.
    ASSERT_EQ(map.size(), 18u + 768u + 64u);
    // 0.2 + 0.5 * 0.707 = 0.5536, times 255 is 141.2, stored as 141. The cast is needed because a
    // signed char would hold this as -115.
    for (size_t i = 18 + 768; i < map.size(); ++i)
        ASSERT_EQ(uint8_t(map[i]), 141) << i;
}

TEST_F(RayTracerWorld, ALockThatKeepsFailingEndsTheTrace)
{
    place("TLit", Vec3(0, 0, 0), "Lit");
    // The textures from SetUp are let go so that init makes new ones with the failure switched on.
    // init also empties the lights, so createLight has to come after it.
    rayTracer->releaseDeviceObjects();
    renderer->failTextureLocks = true;
    rayTracer->init();
    rayTracer->createLight();
    halvo::test::MessageCapture capture;
    EXPECT_FALSE(rayTracer->traceObject("Lit"));
    EXPECT_TRUE(capture.contains(DTError, "could not lock the sysMem texture in 8 tries"));
    // Two errors and no others: the reading gives up after its 8 tries, then the trace reports the
    // block it leaves unfinished. The tries repeat the lock, not the copy, so the copy count stays
    // at 1.
    EXPECT_EQ(capture.texts(DTError),
              (std::vector<std::string>{"could not lock the sysMem texture in 8 tries",
                                        "The visibility tiles could not be read: the trace stops, block 1 unfinished"}));
    // One batch read, no more.
    EXPECT_EQ(renderer->copies, 1);
}

TEST_F(RayTracerWorld, AKeyStopsTheTraceBeforeItsNextBatch)
{
    // Replaces the 8 by 8 samples written by SetUp; the geometry is already loaded, so it has to
    // be reloaded to take up the new file.
    dir.writeFile("StandardMesh/tlit.samples", topSamples(64));
    halvo::test::runConsole("GeometryTemplate.active tlit\nGeometryTemplate.reload");
    place("TLit", Vec3(0, 0, 0), "Lit");
    rayTracer->createLight();
    int batches = 0;
    // The callback stands in for the window's message pump and asks for the abort from inside the
    // trace, as a key press would.
    rayTracer->setWindow(nullptr, [&batches] {
        ++batches;
        rayTracer->requestAbort();
    });
    // 4,096 samples, 1,024 a batch: the first batch pumps, the key stops the rest.
    EXPECT_TRUE(rayTracer->traceObject("Lit"));
    // One of the four batches ran. A trace stopped on request still returns true, unlike one whose
    // tiles could not be read.
    EXPECT_EQ(batches, 1);
}

} // namespace raytracertest
