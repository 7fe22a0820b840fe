// The light-map ray tracer over a patch terrain with a ridge: ground facing
// the sun is lit by its angle to it, ground whose sun ray meets the ridge
// lies in shadow, and a whole trace writes those lights into the light maps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Geom/IGeometryTemplate.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/Rend/RendTestSupport.h"
#include "Engine/RendTexture/MemTexture.h"
#include "Engine/RendTexture/TextureHandlerTarga.h"
#include "Engine/RendTexture/TextureManager.h"
#include "Engine/ToolRayTracer/CpuRayTracer.h"
#include "Engine/World/IGeometryInstance.h"
#include "Engine/World/WorldManagers.h"
#include "support/DiskFiles.h"
#include "support/StartedEngine.h"
#include "support/TestSupport.h"
#include "support/FolderEnvironment.h"

using namespace tovi::kov2;

namespace {

[[maybe_unused]] const bool g_engine = halvo::test::addFolderEnvironment<halvo::test::StartedEngineOnDisk>(__FILE__);

// Ground 4 units high with a ridge along z at x = 64, 36 high, its sides at
// 45 degrees; 128 x 128 units, one sample a unit.
uint16_t ground(int x) { return uint16_t(4 + std::max(0, 32 - std::abs(x - 64))); }

std::string heightMap()
{
    std::string bytes(128 * 128 * 2, '\0');
    for (int z = 0; z < 128; ++z)
        for (int x = 0; x < 128; ++x) {
            bytes[size_t(2 * (z * 128 + x))] = char(ground(x) & 0xFF);
            bytes[size_t(2 * (z * 128 + x) + 1)] = char(ground(x) >> 8);
        }
    return bytes;
}

// A 4 x 4 24-bit Targa: a patch colour texture.
std::string colourTexture()
{
    std::string out(18, '\0');
    out[2] = 2;
    out[12] = 4;
    out[14] = 4;
    out[16] = 24;
    out[17] = 0x20;
    return out + std::string(4 * 4 * 3, char(90));
}

// The terrain above with colour textures for its two southern patches,
// light maps of 8 x 8 texels, and the sun low in the east.
class CpuRayTracerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager.reset(static_cast<rend::ITextureManager*>(
            createClassInstance<rend::TextureManager>(rend::ITextureManager::c_iid, nullptr)));
        auto* handler = new rend::TextureHandlerTarga();
        manager->addHandler(handler);
        handler->release();
        previous = rend::textureManager;
        rend::textureManager = manager.get();
        renderer->makeTextures = true;
        dir.writeFile("map.raw", heightMap());
        dir.writeFile("tx/tw00x00.tga", colourTexture());
        dir.writeFile("tx/tw01x00.tga", colourTexture());
        halvo::test::runConsole(
            "GeometryTemplate.deleteAll\nGeometryTemplate.create PatchTerrain T\n"
            "GeometryTemplate.file map\nGeometryTemplate.worldSize 128\nGeometryTemplate.yScale 256\n"
            "GeometryTemplate.waterLevel 0\nGeometryTemplate.materialMap none\nGeometryTemplate.materialSize 128\n"
            "GeometryTemplate.texBaseName tx/tw\nGeometryTemplate.texOffsetX 0\nGeometryTemplate.texOffsetY 0\n"
            "GeometryTemplate.shadowPrecision 0.125");
        auto* t = queryInterfaceAs<geom::IGeometryTemplate>(geom::geometryTemplateManager->getActiveTemplate());
        terrain.reset(t != nullptr ? t->createGeometry() : nullptr);
        tracer.setSunDirection(Vec3(1.0f, 0.5f, 0.0f));
    }
    void TearDown() override
    {
        terrain.reset();
        halvo::test::runConsole("GeometryTemplate.deleteAll");
        rend::textureManager = previous;
    }

    halvo::test::TempDir dir;
    halvo::test::WorkingFolder here{dir.path()};
    halvo::test::TestRenderer* const renderer = new halvo::test::TestRenderer();
    halvo::test::ScopedRenderer scope{renderer};
    RefPtr<rend::ITextureManager> manager;
    rend::ITextureManager* previous = nullptr;
    RefPtr<geom::IGeometryInstance> terrain;
    CpuRayTracer tracer;
};

TEST_F(CpuRayTracerTest, SunFacingGroundIsLitAndGroundBehindTheRidgeIsNot)
{
    ASSERT_NE(terrain.get(), nullptr);
    geom::ITerrain& ground = *geom::terrainBase;
    const float ceiling = CpuRayTracer::highestGround(ground);
    EXPECT_FLOAT_EQ(ceiling, 36.0f);
    const Vec3 up(0.0f, 1.0f, 0.0f);
    const Vec3 eastSlope = Vec3(1.0f, 1.0f, 0.0f) * 0.70710677f;
    // cos(sun, up) = 0.447, cos(sun, east slope) = 0.949; ambient 0.3.
    const struct {
        float x;
        Vec3 normal;
        float light;
    } cases[] = {
        {76.0f, eastSlope, 0.3f + 0.7f * 0.9486833f}, // the ridge's sunny side
        {110.0f, up, 0.3f + 0.7f * 0.4472136f},       // open ground east of it
        {20.0f, up, 0.3f},                            // its ray meets the ridge
        {50.0f, Vec3(-1.0f, 1.0f, 0.0f) * 0.70710677f, 0.3f}, // facing away
    };
    for (const auto& c : cases) {
        const Vec3 point(c.x, ground.getHeight(c.x, 30.0f), 30.0f);
        EXPECT_NEAR(tracer.lightAt(ground, point, c.normal, ceiling), c.light, 1e-4f) << "x " << c.x;
    }
    // With the sun overhead nothing is in the ridge's shadow.
    tracer.setSunDirection(Vec3(0.0f, 2.0f, 0.0f));
    EXPECT_NEAR(tracer.lightAt(ground, Vec3(20.0f, 4.0f, 30.0f), up, ceiling), 1.0f, 1e-5f);
}

TEST_F(CpuRayTracerTest, TraceWritesTheLightMapsOfTheTerrain)
{
    ASSERT_NE(terrain.get(), nullptr);
    EXPECT_EQ(tracer.traceTerrain("track"), 2);
    // Texel column 2 of patch 00x00 is x = 20 (shadowed); column 1 of
    // patch 01x00 is x = 76 (the sunny side); each row alike.
    const std::pair<const char*, std::pair<int, int>> maps[] = {{"tx/tw00x00_lgt.tga", {2, 76}},
                                                               {"tx/tw01x00_lgt.tga", {1, 245}}};
    for (const auto& [name, texel] : maps) {
        RefPtr<rend::IMemTexture2D> back(new rend::MemTexture());
        ASSERT_TRUE(back->create(8, 8, 1, rend::TF_P_8));
        ASSERT_TRUE(manager->loadInto(name, back.get())) << name;
        for (int row = 0; row < 8; ++row)
            EXPECT_NEAR(back->getData()[row * 8 + texel.first], texel.second, 1) << name << " row " << row;
    }
}

} // namespace
