// The terrain's light sampling: light maps for the listed textured patches,
// ground points at the texel centres handed out row by row in batches, and
// the light values written back as an 8-bit palettised light map.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Geom/ILightSampling.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/GeomPatchTerrain/PatchTerrain.h"
#include "Engine/GeomPatchTerrain/PatchTerrainLightSampling.h"
#include "Engine/GeomPatchTerrain/PatchTerrainTemplate.h"
#include "Engine/Rend/ITextureDesc.h"
#include "Engine/Rend/RendTestSupport.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/RendTexture/MemTexture.h"
#include "Engine/RendTexture/TextureHandlerTarga.h"
#include "Engine/RendTexture/TextureManager.h"
#include "TerrainTestSupport.h"
#include "support/DiskFiles.h"

using namespace tovi::kov2;
using namespace tovi::kov2::geom;
using halvo::test::MessageCapture;
using halvo::test::runConsole;

namespace {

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

// A 128 x 128 unit terrain of 2 x 2 patches rising by 1/8 unit per unit of
// x, colour textures for three of its patches under tx/, light maps of 8 x 8
// texels (shadowPrecision 1/8), with a texture manager that reads and
// writes Targa files and a renderer that makes their textures.
class LightSamplingTest : public ::testing::Test {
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
        dir.writeFile("map.raw", halvo::test::heightMapBytes(128, [](int x, int) { return uint16_t(64 * x); }));
        for (const char* patch : {"00x00", "01x00", "01x01"})
            dir.writeFile(std::string("tx/tw") + patch + ".tga", colourTexture());
    }
    void TearDown() override
    {
        terrain.reset();
        runConsole("GeometryTemplate.deleteAll");
        rend::textureManager = previous;
    }

    PatchTerrain* build()
    {
        runConsole("GeometryTemplate.deleteAll\nGeometryTemplate.create PatchTerrain T\n"
                   "GeometryTemplate.file map\nGeometryTemplate.worldSize 128\nGeometryTemplate.yScale 0.5\n"
                   "GeometryTemplate.waterLevel 0\nGeometryTemplate.materialMap none\n"
                   "GeometryTemplate.materialSize 128\n"
                   "GeometryTemplate.texBaseName tx/tw\nGeometryTemplate.texOffsetX 0\n"
                   "GeometryTemplate.texOffsetY 0\nGeometryTemplate.shadowPrecision 0.125");
        auto* t = queryInterfaceAs<IGeometryTemplate>(geometryTemplateManager->getActiveTemplate());
        terrain.reset(t != nullptr ? t->createGeometry() : nullptr);
        return static_cast<PatchTerrain*>(terrain.get());
    }

    // The terrain's light sampling through its source interface.
    ILightSampling* sampling()
    {
        auto* source = queryInterfaceAs<ILightSamplingSource>(static_cast<IBase*>(static_cast<ITerrain*>(build())));
        return source != nullptr ? source->createLightSampling() : nullptr;
    }

    halvo::test::TempDir dir;
    halvo::test::WorkingFolder here{dir.path()};
    halvo::test::TestRenderer* const renderer = [] {
        auto* r = new halvo::test::TestRenderer();
        r->makeTextures = true;
        return r;
    }();
    halvo::test::ScopedRenderer scope{renderer};
    RefPtr<rend::ITextureManager> manager;
    rend::ITextureManager* previous = nullptr;
    RefPtr<IGeometryInstance> terrain;
};

TEST_F(LightSamplingTest, TexturedPatchesGetLightMapsAndTheListNarrowsThem)
{
    MessageCapture capture;
    RefPtr<ILightSampling> all(sampling());
    ASSERT_NE(all.get(), nullptr);
    EXPECT_TRUE(capture.contains(DTWarning, "Patchterrain. 2 lightmap:64"));
    // x outer, z inner; patch 00x01 has no colour texture.
    ASSERT_EQ(all->getBlockCount(), 3);
    const LightSamplingBlockInfo info = all->getBlockInfo(1);
    EXPECT_EQ(info.sampleCount, 64);
    EXPECT_EQ(info.bounds.min.x, 64.0f);
    EXPECT_EQ(info.bounds.min.z, 0.0f);
    EXPECT_EQ(info.bounds.max.x, 128.0f);
    EXPECT_EQ(info.bounds.max.z, 64.0f);
    all.reset();

    dir.writeFile("tx/lmList.dat", std::string("\x01\x01", 2));
    RefPtr<ILightSampling> listed(sampling());
    ASSERT_NE(listed.get(), nullptr);
    ASSERT_EQ(listed->getBlockCount(), 1);
    EXPECT_EQ(listed->getBlockInfo(0).bounds.min.z, 64.0f);
    EXPECT_EQ(static_cast<PatchTerrainLightSampling*>(listed.get())->lightmapName(
                  static_cast<PatchTerrainLightSampling*>(listed.get())->getLightmaps()[0]),
              "tx/tw01x01_lgt.tga");
}

TEST_F(LightSamplingTest, BatchesCoverTheTexelCentresAndTheLightMapReadsBack)
{
    RefPtr<ILightSampling> s(sampling());
    ASSERT_NE(s.get(), nullptr);
    std::vector<LightSampleRecord> records(64);
    // Patch 01x00 (x 64-128, z 0-64): texels of 8 units, their centres 4 units in.
    ASSERT_EQ(s->getSamples(1, 10, records.data()), 10);
    EXPECT_FLOAT_EQ(records[0].position.x, 68.0f);
    EXPECT_FLOAT_EQ(records[0].position.z, 4.0f);
    EXPECT_FLOAT_EQ(records[0].position.y, 68.0f / 8.0f);
    EXPECT_FLOAT_EQ(records[9].position.x, 76.0f);
    EXPECT_FLOAT_EQ(records[9].position.z, 12.0f);
    // The smoothed normal of the ramp.
    EXPECT_NEAR(records[0].normal.x, -0.124f, 1e-3f);
    EXPECT_NEAR(records[0].normal.y, 0.992f, 1e-3f);
    for (int i = 0; i < 10; ++i)
        records[size_t(i)].intensity = float(i) / 63.0f;
    EXPECT_TRUE(s->storeResults());
    // The rest in uneven batches; values past 0-1 are held to it.
    int handed = 10;
    while (int got = s->getSamples(1, 23, records.data())) {
        for (int i = 0; i < got; ++i)
            records[size_t(i)].intensity = handed + i == 63 ? 7.0f : float(handed + i) / 63.0f;
        EXPECT_TRUE(s->storeResults());
        handed += got;
        if (handed >= 64)
            break;
    }
    EXPECT_EQ(handed, 64);
    // Written once its last row was filled; it is not handed out again.
    EXPECT_EQ(s->getSamples(1, 23, records.data()), 0);

    RefPtr<rend::ITextureDesc> info(manager->getInfo("tx/tw01x00_lgt.tga"));
    auto* flat = queryInterfaceAs<rend::ITextureDesc2D>(info.get());
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->getFormat(), rend::TF_P_8);
    RefPtr<rend::IMemTexture2D> back(new rend::MemTexture());
    ASSERT_TRUE(back->create(8, 8, 1, rend::TF_P_8));
    ASSERT_TRUE(manager->loadInto("tx/tw01x00_lgt.tga", back.get()));
    for (int texel = 0; texel < 64; ++texel)
        EXPECT_EQ(back->getData()[texel], uint8_t(float(texel) / 63.0f * 255.0f))
            << "texel " << texel;
}

// The merge's picture of the shadow bits gets a name of its own: the patch
// name alone would overwrite the patch's colour texture.
TEST_F(LightSamplingTest, ShadowBitsPictureLeavesTheColourTextureAlone)
{
    RefPtr<ILightSampling> s(sampling());
    ASSERT_NE(s.get(), nullptr);
    // Patch 01x00's light map: its four western columns lit, the rest dark.
    std::vector<LightSampleRecord> records(64);
    ASSERT_EQ(s->getSamples(1, 64, records.data()), 64);
    for (int texel = 0; texel < 64; ++texel)
        records[size_t(texel)].intensity = texel % 8 < 4 ? 1.0f : 0.1f;
    ASSERT_TRUE(s->storeResults());
    s.reset();
    // A colour texture of 16 x 16: two colour texels to a light-map texel.
    std::string colour(18, '\0');
    colour[2] = 2;
    colour[12] = 16;
    colour[14] = 16;
    colour[16] = 24;
    colour[17] = 0x20;
    colour += std::string(16 * 16 * 3, char(90));
    dir.writeFile("tx/tw01x00.tga", colour);

    // The built-in palette's brightness is 0.3 of the light: 0.3 lit, 0.03 dark.
    static_cast<ITerrain*>(static_cast<PatchTerrain*>(terrain.get()))->setDebugRLEenabled(1);
    runConsole("GeometryTemplate.mergeLightmaps 1 0.1");
    EXPECT_EQ(dir.readFile("tx/tw01x00.tga"), colour);
    RefPtr<rend::IMemTexture2D> picture(new rend::MemTexture());
    ASSERT_TRUE(picture->create(16, 16, 1, rend::TF_RGB_888));
    ASSERT_TRUE(manager->loadInto(std::string("tx/tw01x00") + PatchTerrainLightSampling::c_shadowBitsImageSuffix,
                                  picture.get()));
    for (int texel = 0; texel < 16 * 16; ++texel)
        for (int channel = 0; channel < 3; ++channel)
            ASSERT_EQ(picture->getData()[texel * 3 + channel], texel % 16 < 8 ? 0 : 255) << "texel " << texel;
    // Without the switch no picture is made.
    ASSERT_EQ(std::remove((dir.path() + "/tx/tw01x00_shadowbits.tga").c_str()), 0);
    static_cast<ITerrain*>(static_cast<PatchTerrain*>(terrain.get()))->setDebugRLEenabled(0);
    runConsole("GeometryTemplate.mergeLightmaps 1 0.1");
    EXPECT_FALSE(std::ifstream(dir.path() + "/tx/tw01x00_shadowbits.tga").good());
    EXPECT_EQ(dir.readFile("tx/tw01x00.tga"), colour);
}

TEST_F(LightSamplingTest, BadBatchesAreRefused)
{
    RefPtr<ILightSampling> s(sampling());
    ASSERT_NE(s.get(), nullptr);
    MessageCapture capture;
    std::vector<LightSampleRecord> records(8);
    // No batch yet: nothing to take.
    EXPECT_FALSE(s->storeResults());
    EXPECT_EQ(s->getSamples(0, 8, nullptr), 0);
    EXPECT_TRUE(capture.contains(DTAssert, "samples != 0"));
    for (int block : {-1, 3, 1 << 30})
        EXPECT_EQ(s->getSamples(block, 8, records.data()), 0) << block;
    EXPECT_TRUE(capture.contains(DTAssert, "index >= 0 && index < m_lightmaps.size()"));
    EXPECT_EQ(s->getBlockInfo(3).sampleCount, 0);
    // Empty and negative batches hand out nothing and leave nothing to store.
    for (int max : {0, -5}) {
        EXPECT_EQ(s->getSamples(0, max, records.data()), 0) << max;
        EXPECT_FALSE(s->storeResults()) << max;
    }
    // The batch after them starts at the first texel.
    ASSERT_EQ(s->getSamples(0, 1, records.data()), 1);
    EXPECT_FLOAT_EQ(records[0].position.x, 4.0f);
    EXPECT_FLOAT_EQ(records[0].position.z, 4.0f);
    EXPECT_TRUE(s->storeResults());
    // Stored once: a second store has no batch.
    EXPECT_FALSE(s->storeResults());
}

} // namespace
