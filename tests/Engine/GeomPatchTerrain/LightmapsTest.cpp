/*
 * Checks the light-map helpers on byte arrays built in memory. They cover the side of a light map,
 * the list of patches, the palette parsers and finally mergePatch, which looks each light texel up
 * in a palette, multiplies the colours by it and codes every colour row as lit and shadowed runs
 * in ShadowBits. Palette entries are four floats with red at index 2, matching the byte order of
 * the merged colours.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/GeomPatchTerrain/Lightmaps.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::geom;
using halvo::test::MessageCapture;

TEST(Lightmaps, SideFromShadowPrecision)
{
    struct Case {
        float precision, extent;
        int32_t side;
    };
    // The side is precision * extent rounded down to a power of two and never below 1: 3 * 256 =
    // 768 gives 512, 0.5 * 3 = 1.5 gives 1, and zero or negative products also give 1.
    const Case cases[] = {{4.0f, 256.0f, 1024}, {3.0f, 256.0f, 512}, {1.0f, 100.0f, 64}, {0.5f, 3.0f, 1},
                          {0.0f, 256.0f, 1},    {-4.0f, 256.0f, 1},  {1.0f, 2.0f, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(lightmapSide(c.precision, c.extent), c.side) << c.precision << " x " << c.extent;
}

TEST(Lightmaps, ListEntriesAndATrailingByte)
{
    const uint8_t one[] = {3, 5};
    auto list = readLightmapList(one, sizeof one);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], std::make_pair(uint8_t(3), uint8_t(5)));
    EXPECT_TRUE(readLightmapList(one, 0).empty());

    MessageCapture capture;
    // Entries take two bytes each, so the 7 has no partner: it is dropped with an error logged,
    // and the pair before it is kept.
    const uint8_t odd[] = {1, 2, 7};
    list = readLightmapList(odd, sizeof odd);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], std::make_pair(uint8_t(1), uint8_t(2)));
    EXPECT_FALSE(capture.texts(DTError).empty());
}

TEST(Lightmaps, PalettesAreBlueGreenRedAndShortOnesRefused)
{
    TerrainPalette palette;
    defaultTerrainPalette(palette);
    EXPECT_FLOAT_EQ(palette[51][2], 0.2f);
    EXPECT_FLOAT_EQ(palette[51][0], 0.0f);
    EXPECT_FLOAT_EQ(palette[51][3], 1.0f);

    // 256 entries of three bytes, red first, while the parsed entry has blue first. The format has
    // no fourth byte, so that component becomes 1.
    std::vector<uint8_t> act(768, 0);
    act[3 * 7 + 0] = 255; // entry 7 red
    act[3 * 7 + 2] = 51;  // entry 7 blue
    ASSERT_TRUE(parseActPalette(act.data(), act.size(), palette));
    EXPECT_FLOAT_EQ(palette[7][0], 0.2f);
    EXPECT_FLOAT_EQ(palette[7][2], 1.0f);
    EXPECT_FLOAT_EQ(palette[7][3], 1.0f);

    // A 24-byte header and 256 entries of four bytes make 1048. Entry 9 starts at 24 + 36 = 60,
    // and its flags byte becomes the fourth component: 51 / 255 = 0.2.
    std::vector<uint8_t> riff(1048, 0);
    riff[24 + 4 * 9 + 1] = 255; // entry 9 green
    riff[24 + 4 * 9 + 3] = 51;  // flags
    ASSERT_TRUE(parseRiffPalette(riff.data(), riff.size(), palette));
    EXPECT_FLOAT_EQ(palette[9][1], 1.0f);
    EXPECT_FLOAT_EQ(palette[9][3], 0.2f);

    // Both buffers below are one byte short; a refused parse must leave the caller's palette as it
    // was.
    const TerrainPalette before = palette;
    EXPECT_FALSE(parseRiffPalette(riff.data(), 1047, palette));
    EXPECT_FALSE(parseActPalette(act.data(), 767, palette));
    EXPECT_EQ(palette, before);
}

// One colour row of 300 texels over a light map of 3 texels (ratio 100).
TEST(Lightmaps, MergeLightsTheColoursAndCodesTheShadows)
{
    TerrainPalette palette;
    defaultTerrainPalette(palette); // entry i: red i / 255
    std::vector<uint8_t> colour(300 * 3, 200);
    ShadowBits bits;
    std::vector<uint8_t> lit;

    const uint8_t allLit[3] = {255, 255, 255};
    // Full red has brightness 0.3, above the threshold of 0.2, so the whole row is one lit run
    // without the value bit.
    ASSERT_TRUE(mergePatch(colour.data(), 300, 1, allLit, 3, 1, palette, 1.0f, 0.2f, lit, bits));
    ASSERT_EQ(bits.getRuns(0).size(), 1u);
    EXPECT_EQ(bits.getRuns(0)[0], 300);
    // Blue and green are multiplied by 0, red by 1.
    EXPECT_EQ(lit[0], 0);
    EXPECT_EQ(lit[2], 200);

    // Lit for 100 texels, then shadowed (red 51 gives 0.3 * 0.2 = 0.06).
    const uint8_t half[3] = {255, 51, 51};
    // The threshold applies to the brightness before the factor of 2: 0.06 is under 0.1 and counts
    // as shadow, though 0.12 would not.
    ASSERT_TRUE(mergePatch(colour.data(), 300, 1, half, 3, 1, palette, 2.0f, 0.1f, lit, bits));
    ASSERT_EQ(bits.getRuns(0).size(), 2u);
    EXPECT_EQ(bits.getRuns(0)[0], 100);
    EXPECT_EQ(bits.getRuns(0)[1], ShadowBits::c_valueBit | 200);
    // True means shadowed. Texel 100 is the first of the shadowed run and texel 99 the last lit
    // one.
    EXPECT_TRUE(bits.lookup(100.0f / 300.0f, 0.0f));
    EXPECT_FALSE(bits.lookup(99.0f / 300.0f, 0.0f));
    EXPECT_EQ(lit[2], 255);       // 200 * 2 * 1, held at 255
    EXPECT_EQ(lit[150 * 3 + 2], 80); // 200 * 2 * 0.2

    // A colour texture smaller than its light map: logged, read texel for
    // texel, never past the light map.
    MessageCapture capture;
    std::vector<uint8_t> big(8 * 8, 255);
    ASSERT_TRUE(mergePatch(colour.data(), 4, 4, big.data(), 8, 8, palette, 1.0f, 0.2f, lit, bits));
    EXPECT_TRUE(capture.contains(DTError, "texture and lightmap doesn't have the correct sizes: 4 != 8"));
    // Taller than the light map covers: the last light row is read.
    std::vector<uint8_t> tall(2 * 9 * 3, 100);
    // The ratio is 2 / 2 = 1, so the light map covers two of the nine colour rows; rows 2 to 8
    // reuse light row 1.
    const uint8_t small[4] = {255, 255, 0, 0};
    ASSERT_TRUE(mergePatch(tall.data(), 2, 9, small, 2, 2, palette, 1.0f, 0.1f, lit, bits));
    EXPECT_EQ(bits.getRowCount(), 9);
    EXPECT_FALSE(mergePatch(colour.data(), 0, 1, allLit, 3, 1, palette, 1.0f, 0.2f, lit, bits));
}
