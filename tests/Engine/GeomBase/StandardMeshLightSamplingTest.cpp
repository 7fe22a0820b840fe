// Light sampling of light-mapped meshes: the ".samples" reader, batches
// that skip uncovered texels, intensities as light values and the light map
// written after the three growing passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Core/ClassManager.h"
#include "Engine/GeomBase/StandardMeshLightSampling.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/RendTexture/TextureHandlerTarga.h"
#include "Engine/RendTexture/TextureManager.h"
#include "GeomBaseTestSupport.h"
#include "MeshFiles.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::geom;
using namespace halvo::test;

namespace {

// A width x height file; lit texels get a position off the origin.
std::string samplesFile(int32_t width, int32_t height, const std::vector<int>& lit)
{
    MeshByteWriter w;
    w.value(width).value(height);
    for (int i = 0; i < width * height; ++i) {
        bool on = std::find(lit.begin(), lit.end(), i) != lit.end();
        // The x coordinate names the texel, so a test can tell from position.x which one a record
        // came from: texel 2 gives 3 and texel 5 gives 6.
        float p = on ? float(i + 1) : 0.0f;
        // Six floats, position then normal, make 24 bytes a texel. An unlit texel keeps the normal
        // (0, 1, 0), so only its zero position sets it apart.
        w.value(p).value(on ? 0.5f : 0.0f).value(0.0f).value(0.0f).value(1.0f).value(0.0f);
    }
    return w.out;
}

// Puts the bytes on the mesh disk and loads them. The caller has to release the result; after a
// failed load the object is released here and null comes back.
StandardMeshLightSampling* sampling(const std::string& bytes, const std::string& lightmap = "Lightmaps/sampled.tga")
{
    meshDisk().put("StandardMesh/sampled.samples", bytes);
    auto* s = new StandardMeshLightSampling();
    if (!s->load("StandardMesh/sampled", lightmap)) {
        s->release();
        return nullptr;
    }
    return s;
}

// A texture manager that writes Targa files, installed while it lives.
class TargaWriting {
public:
    TargaWriting() : m_previous(rend::textureManager)
    {
        m_manager = static_cast<rend::ITextureManager*>(
            createClassInstance<rend::TextureManager>(rend::ITextureManager::c_iid, nullptr));
        RefPtr<rend::TextureHandlerTarga> targa(new rend::TextureHandlerTarga());
        m_manager->addHandler(targa.get());
        rend::textureManager = m_manager;
    }
    ~TargaWriting()
    {
        // The global goes back before the release, so it never points at a manager this object has
        // given up.
        rend::textureManager = m_previous;
        m_manager->release();
    }

private:
    rend::ITextureManager* m_previous;
    rend::ITextureManager* m_manager;
};

} // namespace

TEST(StandardMeshLightSampling, BatchesSkipUncoveredTexelsAndClampIntensities)
{
    TargaWriting targa;
    StandardMeshLightSampling* s = sampling(samplesFile(3, 2, {0, 2, 3, 5}));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getRealSampleCount(), 4u);
    EXPECT_EQ(s->getBlockInfo(0).sampleCount, 4);
    LightSampleRecord records[3];
    // Set beforehand, so the check below shows that getSamples clears the flag instead of leaving
    // the caller's value in the record.
    records[1].tracerFlag = true;
    ASSERT_EQ(s->getSamples(0, 3, records), 3);
    EXPECT_EQ(records[1].position.x, 3.0f);
    EXPECT_EQ(records[2].normal.y, 1.0f);
    EXPECT_FALSE(records[1].tracerFlag);
    records[0].intensity = 0.5f;
    records[1].intensity = 1.0f;
    records[2].intensity = 1.5f;
    // storeResults takes no argument: it reads the intensities from the array given to the last
    // getSamples, so that array must still be alive and in the same order.
    EXPECT_TRUE(s->storeResults());
    ASSERT_EQ(s->getSamples(0, 3, records), 1);
    EXPECT_EQ(records[0].position.x, 6.0f);
    records[0].intensity = -0.25f;
    s->storeResults();
    EXPECT_EQ(s->getSamples(0, 3, records), 0);
    // Light is intensity times 255, clamped, with the fraction dropped: 0.5 gives 127, 1.5 gives
    // 255 and -0.25 gives 0. Texels 1 and 4 were never sampled and stay 0.
    EXPECT_EQ(s->getLight(), (std::vector<uint8_t>{127, 0, 255, 255, 0, 0}));
    {
        MessageCapture capture;
        EXPECT_EQ(s->getSamples(1, 3, records), 0);
        ASSERT_EQ(capture.messages().size(), 1u);
        EXPECT_EQ(capture.messages()[0].expression, "block == 0");
    }
    s->release();

    // Nothing covered: no sample, an all-dark map.
    s = sampling(samplesFile(2, 2, {}));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getRealSampleCount(), 0u);
    EXPECT_EQ(s->getSamples(0, 8, records), 0);
    s->release();
    // The map is written even though storeResults was never called for this object. Its texels are
    // the last bytes of the file, four for 2 x 2.
    std::string written = meshDisk().get("Lightmaps/sampled.tga");
    ASSERT_GE(written.size(), 4u);
    EXPECT_EQ(written.substr(written.size() - 4), std::string(4, '\0'));
}

TEST(StandardMeshLightSampling, LightMapGrowsThreeTexelsAndKeepsItsBorder)
{
    TargaWriting targa;
    // One lit texel in the middle of a 7 x 7 map.
    StandardMeshLightSampling* s = sampling(samplesFile(7, 7, {24}), "Lightmaps/grown.tga");
    ASSERT_NE(s, nullptr);
    LightSampleRecord record;
    // One record is room enough for a limit of 10 only because a single texel is covered.
    ASSERT_EQ(s->getSamples(0, 10, &record), 1);
    // The half keeps the product with 255 clear of a whole number, so float rounding cannot turn
    // the expected 200 into 199.
    record.intensity = 200.5f / 255.0f;
    s->storeResults();
    s->release();

    std::string written = meshDisk().get("Lightmaps/grown.tga");
    // Header, a colour map of 256 grey entries, then rows from the bottom.
    ASSERT_EQ(written.size(), 18u + 256 * 3 + 49);
    // Byte 2 is the Targa image type, 1 for colour-mapped, and byte 16 the bits per pixel.
    EXPECT_EQ(uint8_t(written[2]), 1);
    EXPECT_EQ(uint8_t(written[16]), 8);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x) {
            bool border = x == 0 || y == 0 || x == 6 || y == 6;
            // Row y starts (6 - y) * 7 bytes into the texels. Each pass adds a ring around texel
            // (3, 3), so two passes already fill the interior, and the mean of equal neighbours
            // stays 200.
            EXPECT_EQ(uint8_t(written[18 + 768 + (6 - y) * 7 + x]), border ? 0 : 200) << x << "," << y;
        }

    // One pass: unlit interior texels take the mean of their lit
    // neighbours (integer division); the border is never filled.
    std::vector<uint8_t> image = {0, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0, 31, 0, 0, 0, 0};
    std::vector<uint8_t> scratch;
    StandardMeshLightSampling::dilate(image, 4, 4, scratch);
    // Texel 6 touches 10 and, diagonally, the border's 31: 41 / 2 gives 20. Texel 9 gets 10, not
    // the 15 it would get by counting the new 20 as well, so a pass reads only the values from
    // before it.
    EXPECT_EQ(image, (std::vector<uint8_t>{0, 0, 0, 0, 0, 10, 20, 0, 0, 10, 20, 31, 0, 0, 0, 0}));
}

TEST(StandardMeshLightSampling, RefusesFilesOfTheWrongLength)
{
    std::string good = samplesFile(2, 3, {1});
    MeshByteWriter huge;
    // 65536 * 65536 is 2^32, which wraps to 0 in 32 bits, so a length check on a 32-bit product
    // would be misled.
    huge.value<int32_t>(0x10000).value<int32_t>(0x10000);
    MeshByteWriter negative;
    // The product is +6 and the case supplies six samples, so the length fits and only the signs
    // are wrong.
    negative.value<int32_t>(-2).value<int32_t>(-3);
    // The 0 x 5 case also has a length that matches its sizes, yet a map without texels is
    // refused.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"one byte more", good + "x"},
        {"one sample less", good.substr(0, good.size() - 24)},
        {"sizes too large", huge.out + std::string(48, '\0')},
        {"negative sizes", negative.out + std::string(24 * 6, '\0')},
        {"no texel", MeshByteWriter().value<int32_t>(0).value<int32_t>(5).out},
        {"no sizes", "abc"},
    };
    for (const auto& c : cases) {
        MessageCapture capture;
        EXPECT_EQ(sampling(c.bytes), nullptr) << c.what;
        ASSERT_EQ(capture.texts(DTWarning).size(), 1u) << c.what;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // check that leaves the reason after the colon open.
        EXPECT_EQ(capture.texts(DTWarning)[0].rfind("Error loading standardmesh lightsampling file: "
                                                    "StandardMesh/sampled.samples: ",
                                                    0),
                  0u)
            << c.what;
    }
    MessageCapture capture;
    auto* s = new StandardMeshLightSampling();
    EXPECT_FALSE(s->load("StandardMesh/none", "x.tga"));
    s->release();
    EXPECT_TRUE(capture.contains(DTWarning, "Error loading standardmesh lightsampling file: StandardMesh/none.samples"));
    // The unchanged bytes load under the same name, which ties the refusals above to the altered
    // contents and not to the setup.
    ASSERT_NE((s = sampling(good)), nullptr);
    s->release();
}
