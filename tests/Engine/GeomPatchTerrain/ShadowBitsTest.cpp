// Shadow bits: rows built run by run, looked up, written and read back; a
// damaged record is refused with the reason and nothing past the data is
// read; the terrain reads one record per textured patch at init; DXT1 block
// colours and brightness.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/GeomPatchTerrain/PatchTerrain.h"
#include "Engine/GeomPatchTerrain/PatchTerrainTemplate.h"
#include "Engine/GeomPatchTerrain/ShadowBits.h"
#include "Engine/World/IGeometryInstance.h"
#include "TerrainTestSupport.h"
#include "support/DiskFiles.h"

using namespace tovi::kov2;
using namespace tovi::kov2::geom;

namespace {

// A single row with the lit texels first. The appended flag means shadowed, so row(100, 200) is
// false for texels 0 to 99 and true for 100 to 299.
ShadowBits row(int lit, int shadowed)
{
    ShadowBits bits;
    bits.reset(lit + shadowed, 1);
    for (int i = 0; i < lit + shadowed; ++i)
        bits.append(0, i >= lit);
    return bits;
}

// Lowest byte first, whatever the machine's own byte order: 1000 = 0x3E8 becomes E8 03 00 00.
void putU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// The same order for a 16-bit run word: 0x4005 becomes 05 40.
void putRun(std::vector<uint8_t>& out, uint16_t run)
{
    out.push_back(uint8_t(run));
    out.push_back(uint8_t(run >> 8));
}

TEST(ShadowBits, RowsAreRunsOfEqualTexels)
{
    ShadowBits lit = row(300, 0);
    ASSERT_EQ(lit.getRuns(0).size(), 1u);
    EXPECT_EQ(lit.getRuns(0)[0], 300);

    ShadowBits split = row(100, 200);
    // A lit run is its bare length, and a shadowed one has c_valueBit set beside the length.
    EXPECT_EQ(split.getRuns(0), (std::vector<uint16_t>{100, uint16_t(ShadowBits::c_valueBit | 200)}));
    // The added 0.001 is 0.3 of a texel, which keeps rounding from dropping the position into the
    // texel before: 100.3 reads texel 100, the first shadowed one, and 99.3 reads texel 99.
    EXPECT_TRUE(split.lookup(100.0f / 300.0f + 0.001f, 0.0f));
    EXPECT_FALSE(split.lookup(99.0f / 300.0f + 0.001f, 0.0f));
    EXPECT_TRUE(split.lookup(1.0f, 1.0f)); // the far edge reads the last texel

    // A stretch longer than a run holds goes on in a second run.
    ShadowBits longRow = row(0, 9000);
    EXPECT_EQ(longRow.getRuns(0).size(), 2u);
}

TEST(ShadowBits, RecordsRoundTrip)
{
    ShadowBits bits;
    bits.reset(4, 2);
    // Row 0 becomes three runs of lengths 1, 2 and 1; row 1, all equal, becomes a single run.
    for (bool b : {false, true, true, false})
        bits.append(0, b);
    for (bool b : {true, true, true, true})
        bits.append(1, b);
    std::vector<uint8_t> file;
    bits.write(file);
    ShadowBits none;
    none.write(file);
    // Row length and row count take 4 bytes each, the two rows' run counts 8 together, the four
    // run words 2 each. The empty record is one 4-byte word, which makes 28 bytes in all.
    EXPECT_EQ(file.size(), 4u + 4 + 8 + 2 * (3 + 1) + 4);

    ShadowBits back;
    // The read position is passed from call to call: each read leaves it just behind its record,
    // so records stored one after another can be read in turn.
    size_t at = 0;
    std::string why;
    ASSERT_TRUE(back.read(file.data(), file.size(), at, why)) << why;
    EXPECT_EQ(back.getRowCount(), 2);
    // With 4 texels a row, 0.3 falls on texel 1 and 0.8 on texel 3. With 2 rows, 0.9 falls on row
    // 1.
    EXPECT_TRUE(back.lookup(0.3f, 0.0f));
    EXPECT_FALSE(back.lookup(0.8f, 0.0f));
    EXPECT_TRUE(back.lookup(0.8f, 0.9f));
    // Reading into an object that already holds rows replaces them: the second record is the empty
    // one, so nothing of the first may remain.
    ASSERT_TRUE(back.read(file.data(), file.size(), at, why));
    EXPECT_TRUE(back.empty());
    EXPECT_EQ(at, file.size());
}

TEST(ShadowBits, DamagedRecordsAreRefusedWithTheReason)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* why;
    };
    std::vector<Case> cases;
    std::vector<uint8_t> b;
    // The words are the row length, the row count and the number of runs less one. The 0 here thus
    // announces one run, which at 6 texels is longer than the row of 5.
    putU32(b, 5);
    putU32(b, 1);
    putU32(b, 0);
    putRun(b, 6);
    cases.push_back({"runs past the row", b, "the runs of row 0 cover 6 of its 5 texels"});
    b.clear();
    putU32(b, 5);
    putU32(b, 1);
    // A stored 1 means two runs; together they cover 2 + 2 = 4 texels and leave the fifth
    // undefined.
    putU32(b, 1);
    putRun(b, 2);
    putRun(b, 2);
    cases.push_back({"short row", b, "the runs of row 0 cover 4 of its 5 texels"});
    b.clear();
    putU32(b, 5);
    // Only 4 bytes follow, far too few for 1000 rows. The count has to be checked against the data
    // left before anything is sized by it.
    putU32(b, 1000);
    putU32(b, 0);
    cases.push_back({"rows past the file", b, "row count 1000 passes the end of the file"});
    b.clear();
    putU32(b, 5);
    putU32(b, 1);
    // Adding one to the largest 32-bit value gives 4294967296. The sum needs more than 32 bits, as
    // it would otherwise wrap round to 0 runs and pass the check.
    putU32(b, 0xFFFFFFFFu);
    putRun(b, 5);
    cases.push_back({"runs past the file", b, "its 4294967296 runs pass the end of the file"});
    b.clear();
    putU32(b, 5);
    putU32(b, 1);
    putU32(b, 0);
    // The low bits would be a fitting length of 5, but the word has a further bit set that no
    // valid run uses, so it is refused and not masked.
    putRun(b, 0x4005);
    cases.push_back({"bad run word", b, "row 0 has a bad run word 16389"});
    b.clear();
    // The row length is taken as a signed number, so the top bit makes it negative.
    putU32(b, 0x80000000u);
    cases.push_back({"negative length", b, "row length -2147483648 is negative"});
    cases.push_back({"truncated", {5, 0, 0}, "the record ends before its row length"});
    for (const Case& c : cases) {
        ShadowBits bits;
        size_t at = 0;
        std::string why;
        EXPECT_FALSE(bits.read(c.bytes.data(), c.bytes.size(), at, why)) << c.name;
        EXPECT_EQ(why, c.why) << c.name;
        // A refusal leaves no half-read rows behind, and the position stays within the data.
        EXPECT_TRUE(bits.empty()) << c.name;
        EXPECT_LE(at, c.bytes.size()) << c.name;
    }
}

TEST(ShadowBits, DxtColoursAndBrightness)
{
    uint8_t colours[4][3];
    uncompressColors(0xF800, 0x001F, colours);
    // The ends are pure red and pure blue, whose 5 bits of 31 widen to 248. The two colours
    // between them lie at thirds: 2 * 248 / 3 = 165 and 248 / 3 = 82, cut to whole numbers.
    EXPECT_EQ((std::vector<int>{colours[2][0], colours[2][1], colours[2][2]}), (std::vector<int>{165, 0, 82}));
    EXPECT_EQ((std::vector<int>{colours[3][0], colours[3][1], colours[3][2]}), (std::vector<int>{82, 0, 165}));
    // All 16 texels on c0 (pure red, 248): 0.3 * 248.
    const uint8_t red[8] = {0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0};
    EXPECT_NEAR(blockBrightness(red), 0.3f * 248.0f, 0.01f);
}

TEST(ShadowBits, TerrainReadsOneRecordPerTexturedPatchAndStopsAtADamagedOne)
{
    halvo::test::runConsole("GeometryTemplate.deleteAll");
    halvo::test::TempDir dir;
    halvo::test::WorkingFolder here{dir.path()};
    dir.writeFile("map.raw", halvo::test::heightMapBytes(256, [](int, int) { return uint16_t(1000); }));
    std::vector<uint8_t> file;
    // Records follow each other with x counting up first, and this one has a row of two texels.
    row(1, 1).write(file); // patch 0,0
    // A row length of 0 is a whole record by itself and stands for a patch without shadow bits.
    putU32(file, 0);       // patch 1,0: none
    putU32(file, 2);       // patch 2,0: runs past its row
    putU32(file, 1);
    putU32(file, 0);
    putRun(file, 3);
    row(2, 0).write(file); // patch 3,0: after the damage, not read
    // The file sits in the folder part of texBaseName, which the script below sets to lsb/tx.
    dir.writeFile("lsb/LightmapShadowBits.lsb", std::string(file.begin(), file.end()));
    halvo::test::MessageCapture capture;
    halvo::test::runConsole("GeometryTemplate.create PatchTerrain T\nGeometryTemplate.file map\n"
                            "GeometryTemplate.worldSize 512\nGeometryTemplate.waterLevel 0\n"
                            "GeometryTemplate.materialMap none\nGeometryTemplate.texBaseName lsb/tx\n"
                            "GeometryTemplate.texOffsetX 0\nGeometryTemplate.texOffsetY 0");
    auto* t = queryInterfaceAs<IGeometryTemplate>(geometryTemplateManager->getActiveTemplate());
    ASSERT_NE(t, nullptr);
    RefPtr<IGeometryInstance> instance(t->createGeometry());
    auto* terrain = static_cast<PatchTerrain*>(instance.get());
    ASSERT_NE(terrain, nullptr);
    // The record ahead of the damaged one is kept. Patch 3,0 stays empty although its own record
    // is sound, because reading stops at the refusal.
    EXPECT_EQ(terrain->getPatch(0, 0).shadowBits.getBitsPerRow(), 2);
    for (uint32_t x : {1u, 2u, 3u})
        EXPECT_TRUE(terrain->getPatch(x, 0).shadowBits.empty()) << x;
    EXPECT_TRUE(capture.contains(DTWarning, "LightmapShadowBits.lsb: the record of patch 2,0 is refused: the runs of "
                                            "row 0 cover 3 of its 2 texels; the patches after it get no shadow bits"));
    // Without a renderer that takes DXT1 textures every point is fully lit.
    EXPECT_EQ(terrain->getLightAt(Vec3(10.0f, 3.0f, 10.0f)), 255.0f);
    instance.reset();
    halvo::test::runConsole("GeometryTemplate.deleteAll");
}

} // namespace
