// Cell maps: block sharing and the cell layout of every cell width, drawn
// pictures, and both files with what a downloaded level's broken files get.
#include "AIPathFinding/BitImage.h"
#include "AIPathFinding/CellMap.h"
#include "PathfindingTestSupport.h"
#include "support/DiskFiles.h"

#include <filesystem>

using namespace tovi::tw;
using namespace tovi::kov2;
using halvo::test::GeometryScope;
using halvo::test::MemoryFiles;
using halvo::test::MessageCapture;
using halvo::test::words;

namespace {

const ai::MapPos c_origin(0, 0, 0);

// Every cell of the map as one string of values.
std::vector<uint32_t> cellsOf(const CellMap& map)
{
    // Values are collected row by row, x running fastest. getPixel takes map units, so cell
    // indices are scaled by the cell's side: at level 2 cell 3 is read at unit 12.
    std::vector<uint32_t> cells;
    const int32_t side = 1 << map.getLevel();
    for (int32_t z = 0; z < map.getCellsZ(); ++z)
        for (int32_t x = 0; x < map.getCellsX(); ++x)
            cells.push_back(map.getPixel(x * side, z * side));
    return cells;
}

// Counts the blocks that own their storage. findSharedBlock gives a negative number for a block
// pointer that is not one of the map's shared blocks.
int32_t privateBlocks(const CellMap& map)
{
    int32_t count = 0;
    for (int32_t bz = 0; bz < map.getBlocksZ(); ++bz)
        for (int32_t bx = 0; bx < map.getBlocksX(); ++bx)
            count += map.findSharedBlock(map.getBlock(bx, bz)) < 0 ? 1 : 0;
    return count;
}

// The geometry is 2^9 by 2^9, that is 512 x 512 map units, and matches the 9, 9 passed to the maps
// below. gtest builds a new fixture for each test, so no file carries over from one to the next.
class CellMapFiles : public ::testing::Test {
protected:
    GeometryScope m_geometry{9, 9};
    MemoryFiles m_files;
};

} // namespace

// A map of 2^7 x 2^6 units with blocks of 2^6 units has 2 x 1 blocks. A block of 64 x 64 one-bit
// cells takes 4096 bits, or 128 words, so index 127 below is its last word.
TEST(CellMap, AFreshMapReadsZeroAndSharesTheZeroBlock)
{
    GeometryScope geometry(7, 6);
    CellMap map("Fresh", 0, 0, 6, 7, 6);
    EXPECT_EQ(map.getBlocksX(), 2);
    EXPECT_EQ(map.getBlocksZ(), 1);
    EXPECT_EQ(map.getWordsPerBlock(), 128);
    ASSERT_EQ(map.getSharedBlockCount(), 2);
    EXPECT_EQ(map.getSharedBlock(0)[0], 0u);
    EXPECT_EQ(map.getSharedBlock(1)[127], 0xFFFFFFFFu);
    EXPECT_EQ(map.getBlock(0, 0), map.getSharedBlock(0));
    EXPECT_EQ(map.getBlock(1, 0), map.getSharedBlock(0));
    for (uint32_t cell : cellsOf(map))
        ASSERT_EQ(cell, 0u);
}

// setPixel writes straight into whatever block the map points at and does not unshare it first. A
// caller must call unshareBlocks over the area before writing, or the change shows up in every
// block on the same shared storage.
TEST(CellMap, WritingAnUnsharedBlockChangesOneCellAndASharedOneChangesEveryBlockOnIt)
{
    GeometryScope geometry(7, 6);
    CellMap map("Sharing", 0, 0, 6, 7, 6);
    map.setPixel(3, 5, 1); // no unshare: the zero block itself changes
    EXPECT_EQ(map.getPixel(3, 5), 1u);
    // Unit 67 is cell 3 of block (1, 0), which still points at the same zero block as block (0,
    // 0).
    EXPECT_EQ(map.getPixel(64 + 3, 5), 1u);
    // The zero block is set back to zero before the map goes on using it; the count at the end
    // expects a single set cell in the whole map.
    map.setPixel(3, 5, 0);

    map.unshareBlocks(ai::MapPos(3, 0, 5), ai::MapPos(3, 0, 5)); // equal corners: the whole map
    EXPECT_EQ(privateBlocks(map), 2);
    map.setPixel(64 + 3, 5, 1);
    EXPECT_EQ(map.getPixel(64 + 3, 5), 1u);
    EXPECT_EQ(map.getPixel(3, 5), 0u);
    EXPECT_EQ(map.getSharedBlock(0)[0], 0u);
    const std::vector<uint32_t> cells = cellsOf(map);
    EXPECT_EQ(std::count(cells.begin(), cells.end(), 1u), 1);
}

// The corners pick blocks, and a start beyond the end wraps round the map's edge. Compacting goes
// the other way: a private block whose cells are all zero or all one points at the shared fill
// again, while a mixed one stays private.
TEST(CellMap, UnsharingARectangleWrapsAndCompactingSharesUniformBlocksAgain)
{
    GeometryScope geometry(8, 8);
    CellMap map("Wrap", 0, 0, 6, 8, 8); // 4 x 4 blocks
    // 192 / 64 = 3 and 0 / 64 = 0, so the columns run 3, then 0; the rows run from 0 to 64 / 64 =
    // 1. Two columns by two rows give the four private blocks.
    map.unshareBlocks(ai::MapPos(192, 0, 0), ai::MapPos(0, 0, 64)); // columns 3, 0; rows 0, 1
    EXPECT_EQ(privateBlocks(map), 4);
    EXPECT_LT(map.findSharedBlock(map.getBlock(3, 1)), 0);
    EXPECT_GE(map.findSharedBlock(map.getBlock(1, 0)), 0);

    map.unshareBlocks(c_origin, c_origin);
    for (int32_t z = 64; z < 128; ++z)
        for (int32_t x = 0; x < 64; ++x)
            map.setPixel(x, z, 1); // block (0, 1) all ones
    map.setPixel(200, 200, 1);     // block (3, 3) mixed
    map.compactBlocks(c_origin, c_origin);
    // Of the 16 private blocks only (3, 3) is mixed, since 200 / 64 = 3 both ways. Block (0, 1)
    // goes to the fill of ones and the other 14 to the zero fill.
    EXPECT_EQ(privateBlocks(map), 1);
    EXPECT_EQ(map.getBlock(0, 1), map.getSharedBlock(1));
    EXPECT_EQ(map.getBlock(2, 2), map.getSharedBlock(0));
    EXPECT_EQ(map.getPixel(200, 200), 1u);
    EXPECT_EQ(map.getPixel(10, 70), 1u);
}

// Cells are 1 << widthLog bits wide, from 1 to 32. Writing the whole map before reading it back
// shows a write that spills into a neighbouring cell of the same word.
TEST(CellMap, CellsOfEveryWidthKeepTheirNeighbours)
{
    GeometryScope geometry(7, 7);
    for (int32_t widthLog = 0; widthLog <= 5; ++widthLog)
        for (int32_t level : {0, 2}) {
            CellMap map("Width", level, widthLog, level + 6, 7, 7);
            map.unshareBlocks(c_origin, c_origin);
            const uint64_t top = widthLog == 5 ? 0xFFFFFFFFull : (1ull << (1 << widthLog)) - 1;
            // The sum is wrapped to the cell's range, 0 to top. With two-bit cells top is 3, so at
            // level 0 the cells x = 0, 1, 2 of row 0 get 1, 0 and 3. The 64-bit arithmetic keeps
            // top + 1 from overflowing to zero for 32-bit cells.
            auto valueAt = [top](int32_t x, int32_t z) { return uint32_t((uint64_t(x) * 7 + uint64_t(z) * 13 + 1) % (top + 1)); };
            const int32_t side = 1 << level;
            for (int32_t z = 0; z < 128; z += side)
                for (int32_t x = 0; x < 128; x += side)
                    map.setPixel(x, z, valueAt(x, z));
            bool same = true;
            // The read goes over single units, not cells: each unit must give the value written at
            // its cell's corner. At level 2 the side is 4, so x = 7 is compared with the value of
            // x = 4. The loops stop at the first mismatch, which leaves one failure per width and
            // level.
            for (int32_t z = 0; z < 128 && same; ++z)
                for (int32_t x = 0; x < 128 && same; ++x)
                    same = map.getPixel(x, z) == valueAt(x & ~(side - 1), z & ~(side - 1));
            EXPECT_TRUE(same) << "width log " << widthLog << " level " << level;
        }
}

// Four-bit cells hold 0 to 15. Writing 4 over 9 leaves 9, and 12 then replaces it. The differing y
// values, 99, 0 and -3, all reach the same cell, because only x and z select it.
TEST(CellMap, SetPixelMaxRaisesOnly)
{
    GeometryScope geometry(6, 6);
    CellMap map("Max", 0, 2, 6, 6, 6);
    map.unshareBlocks(c_origin, c_origin);
    map.setPixel(ai::MapPos(5, 99, 6), 9);
    map.setPixelMax(ai::MapPos(5, 0, 6), 4);
    EXPECT_EQ(map.getPixel(ai::MapPos(5, -3, 6)), 9u);
    map.setPixelMax(5, 6, 12);
    EXPECT_EQ(map.getPixel(5, 6), 12u);
}

// The picture is centred on the given cell, so a 3 x 3 picture at (0, 0) covers -1 to 1 both ways
// and only 0 and 1 lie inside. Unlike unshareBlocks, drawing does not wrap: wrapped cells would
// make the count 9 instead of 4.
TEST(CellMap, DrawingAFullPictureAtTheCornerWritesOnlyCellsInsideTheMap)
{
    GeometryScope geometry(6, 6);
    CellMap map("Corner", 0, 0, 6, 6, 6);
    map.unshareBlocks(c_origin, c_origin);
    BitImage full(3, 3);
    for (uint32_t z = 0; z < 3; ++z)
        for (uint32_t x = 0; x < 3; ++x)
            full.set(x, z);
    map.drawImage(0, 0, 1, full);
    const std::vector<uint32_t> cells = cellsOf(map);
    EXPECT_EQ(std::count(cells.begin(), cells.end(), 1u), 4);
    for (auto [x, z] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}})
        EXPECT_EQ(map.getPixel(x, z), 1u);
}

TEST_F(CellMapFiles, AFreshMapSavesItsHeaderBothFillsAndOneSharedRecordPerBlock)
{
    CellMap map("FreshLevel1", 1, 0, 7, 9, 9); // 4 x 4 blocks
    MessageCapture capture;
    ASSERT_TRUE(map.saveAIMaps("Levels/Demo/Pathfinding/"));
    EXPECT_TRUE(capture.contains(DTDebug, "saveAIMaps FreshLevel1.raw"));
    // The header holds the logs of the block counts (4 x 4 gives 2, 2), the log of the block side,
    // the level and the log of the cell width. Then come the number of shared blocks and one fill
    // word for each of them.
    std::string expected = words({2, 2, 7, 1, 0, 2, 0, 0xFFFFFFFF});
    // One record per block follows, here the index of shared block 0. The file is 8 + 16 words, 96
    // bytes.
    for (int i = 0; i < 16; ++i)
        expected += words({0});
    EXPECT_EQ(m_files.get("Levels/Demo/Pathfinding/FreshLevel1.raw"), expected);
}

// A private block is written as -1 followed by its 128 words, a shared one as its index alone.
// Only block (0, 0) is mixed here, so one raw record precedes 63 index records.
TEST_F(CellMapFiles, OneBlockedCellGivesOneRawBlockAndLoadsBackCellForCell)
{
    CellMap map("InfantryMapLevel0", 0, 0, 6, 9, 9);
    map.unshareBlocks(c_origin, c_origin);
    map.setPixel(0, 0, 1);
    ASSERT_TRUE(map.saveAIMaps("dir/"));
    EXPECT_EQ(privateBlocks(map), 1) << "the save compacts";

    // The 1 after -1 is the block's first word: cell (0, 0) is its lowest bit. The other 127 words
    // are zero.
    std::string expected = words({3, 3, 6, 0, 0, 2, 0, 0xFFFFFFFF, -1, 1});
    expected += std::string(127 * 4, '\0');
    for (int i = 0; i < 63; ++i)
        expected += words({0});
    const std::string file = m_files.get("dir/InfantryMapLevel0.raw");
    // 8 header words and 64 record words make 288 bytes; the raw block adds 128 * 4 = 512.
    EXPECT_EQ(file.size(), 288u + 512u);
    EXPECT_EQ(file, expected);

    CellMap loaded("InfantryMapLevel0", 0, 0, 6, 9, 9);
    MessageCapture capture;
    ASSERT_TRUE(loaded.loadAIMaps("dir/"));
    EXPECT_TRUE(capture.contains(DTDebug, "loadAIMaps InfantryMapLevel0.raw\n"));
    EXPECT_EQ(cellsOf(loaded), cellsOf(map));
    EXPECT_EQ(privateBlocks(loaded), 1);
}

// A file that cannot be opened fails before the map is touched, so the earlier cells stay. A file
// that opens but does not fit resets the map instead, as the next two tests show.
TEST_F(CellMapFiles, AMissingFileFailsAndLeavesTheMapAsItWas)
{
    CellMap map("Missing", 0, 0, 6, 9, 9);
    map.unshareBlocks(c_origin, c_origin);
    map.setPixel(7, 7, 1);
    MessageCapture capture;
    EXPECT_FALSE(map.loadAIMaps("nowhere/"));
    EXPECT_TRUE(capture.contains(DTDebug, "Failed to open file: Missing.raw"));
    EXPECT_EQ(map.getPixel(7, 7), 1u);
}

TEST_F(CellMapFiles, AHeaderOfOtherGeometryIsAFormatErrorAndTheMapIsFreshAfter)
{
    // The file name comes from the map's name alone, so this file is found by the level 0 map
    // below. Its header starts 2, 2, 7, 1 where that map expects 3, 3, 6, 0.
    CellMap other("MapLevel0", 1, 0, 7, 9, 9); // a level 1 file under a level 0 name
    ASSERT_TRUE(other.saveAIMaps("d/"));
    CellMap map("MapLevel0", 0, 0, 6, 9, 9);
    map.unshareBlocks(c_origin, c_origin);
    map.setPixel(9, 9, 1);
    MessageCapture capture;
    EXPECT_FALSE(map.loadAIMaps("d/"));
    ASSERT_FALSE(capture.texts(DTAssert).empty());
    EXPECT_EQ(capture.texts(DTAssert)[0], "Wrong CellMap format: MapLevel0. Must generate new map. Press ignore!!!");
    EXPECT_EQ(map.getPixel(9, 9), 0u);
    EXPECT_EQ(privateBlocks(map), 0);
    EXPECT_EQ(map.getSharedBlockCount(), 2);
}

// Each case damages one part of the layout: header, shared count, fills, records or total length.
// With 2 x 2 blocks the shared count may be at most 4 + 2 = 6, and with two shared blocks the
// valid indices are 0 and 1.
TEST_F(CellMapFiles, BrokenFilesAreRefusedWithAWarningAndLeaveAFreshMap)
{
    // A level-2 map of 512 units: 2 x 2 blocks of 64 x 64 cells, 128 words a block.
    const std::string header = words({1, 1, 8, 2, 0});
    const std::string block = words({-1}) + std::string(512, '\x01');
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"header cut short", words({1, 1, 8})},
        {"no shared block count", header},
        {"more shared blocks than blocks + 2", header + words({7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"fills cut short", header + words({2, 0})},
        {"a block names shared block N", header + words({2, 0, -1, 0, 0, 0, 2})},
        {"a raw block cut short", header + words({2, 0, -1, 0, 0, 0}) + words({-1}) + std::string(511, '\0')},
        {"records missing", header + words({2, 0, -1, 0, 0})},
        {"a byte after the last record", header + words({2, 0, -1, 0, 0, 0, 1}) + "x"},
        {"far longer than the geometry allows", header + words({2, 0, -1}) + std::string(100000, '\0')},
    };
    for (const auto& c : cases) {
        m_files.put("b/MapLevel2.raw", c.bytes);
        CellMap map("MapLevel2", 2, 0, 8, 9, 9);
        // Private blocks and a set cell are put in first, so the checks after the load can tell a
        // reset map from an untouched one.
        map.unshareBlocks(c_origin, c_origin);
        map.setPixel(4, 4, 1);
        MessageCapture capture;
        EXPECT_FALSE(map.loadAIMaps("b/")) << c.what;
        // Damaged contents give exactly one warning and no assertion, unlike a header of another
        // geometry, which asserts.
        EXPECT_EQ(capture.texts(DTWarning).size(), 1u) << c.what;
        EXPECT_TRUE(capture.texts(DTAssert).empty()) << c.what;
        EXPECT_EQ(map.getPixel(4, 4), 0u) << c.what;
        EXPECT_EQ(map.getSharedBlockCount(), 2) << c.what;
        EXPECT_EQ(privateBlocks(map), 0) << c.what;
    }
    // The same records whole load: a mixed block, a repeated fill.
    m_files.put("b/MapLevel2.raw", header + words({3, 0, -1, 0, 0, 2, 1}) + block);
    // The file has three shared blocks filled with 0, ones and 0, and its records run row by row:
    // block (0, 0) uses shared 0, (1, 0) shared 2, (0, 1) shared 1, and (1, 1) is raw. A block
    // spans 256 units and a cell 4, so unit 288 is cell 8 of the raw block, the lowest bit of its
    // second byte.
    CellMap map("MapLevel2", 2, 0, 8, 9, 9);
    ASSERT_TRUE(map.loadAIMaps("b/"));
    EXPECT_EQ(map.getPixel(256, 0), 0u);
    EXPECT_EQ(map.getPixel(0, 256), 1u);
    EXPECT_EQ(map.getPixel(256, 256), 1u); // words 0x01010101: every eighth cell
    EXPECT_EQ(map.getPixel(260, 256), 0u);
    EXPECT_EQ(map.getPixel(288, 256), 1u);
    EXPECT_EQ(map.getBlock(1, 0), map.getSharedBlock(2));
    EXPECT_EQ(map.getBlock(0, 1), map.getSharedBlock(1));
    ASSERT_TRUE(map.saveAIMaps("b/")); // a repeated fill is repointed, never freed twice
    EXPECT_EQ(map.getBlock(1, 0), map.getSharedBlock(0));
    EXPECT_EQ(map.getSharedBlockCount(), 3);
}

// The two-bit values are spread over a whole byte in steps of 255 / 3 = 85, so 0 to 3 become 00,
// 55, aa and ff; loading turns them back.
TEST_F(CellMapFiles, TwoBitCellsBecomeGreyLevelsAndComeBack)
{
    CellMap map("Slots", 1, 1, 6, 9, 9); // 256 x 256 two-bit cells
    map.unshareBlocks(c_origin, c_origin);
    for (uint32_t v = 0; v < 4; ++v)
        map.setPixel(int32_t(v) * 2, 0, v);
    MessageCapture capture;
    ASSERT_TRUE(map.saveAIMap("p/"));
    EXPECT_TRUE(capture.contains(DTDebug, "saveAIMap Slots8Bit.raw"));
    const std::string picture = m_files.get("p/Slots8Bit.raw");
    ASSERT_EQ(picture.size(), 256u * 256u);
    // The length is given because the bytes contain zeros, which would otherwise end the string at
    // once.
    EXPECT_EQ(picture.substr(0, 5), std::string("\x00\x55\xaa\xff\x00", 5));

    CellMap loaded("Slots", 1, 1, 6, 9, 9);
    ASSERT_TRUE(loaded.load8BitRawFile("p/"));
    EXPECT_TRUE(capture.contains(DTDebug, "load8BitRawFile Slots8Bit.raw"));
    EXPECT_EQ(cellsOf(loaded), cellsOf(map));
}

// A picture has one byte per cell, row by row: 512 / 4 = 128 cells a side at level 2 give 128 *
// 128 = 16384 bytes. For one-bit cells 0x7f still reads as 0 and 0x80 as 1.
TEST_F(CellMapFiles, OneBitPicturesSplitAtHalfGreyAndALevelTwoPictureIs16384Bytes)
{
    CellMap level2("Coarse", 2, 0, 8, 9, 9);
    ASSERT_TRUE(level2.saveAIMap(""));
    EXPECT_EQ(m_files.get("Coarse8Bit.raw").size(), 16384u);

    std::string bytes(512 * 512, '\0');
    bytes[0] = '\x7f';
    bytes[1] = '\x80';
    bytes[512 * 3 + 2] = '\xff';
    m_files.put("Fine8Bit.raw", bytes);
    CellMap fine("Fine", 0, 0, 6, 9, 9);
    ASSERT_TRUE(fine.load8BitRawFile(""));
    EXPECT_EQ(fine.getPixel(0, 0), 0u);
    EXPECT_EQ(fine.getPixel(1, 0), 1u);
    EXPECT_EQ(fine.getPixel(2, 3), 1u);
    // The picture load does not compact, so even blocks that are all zero stay private: 8 x 8 =
    // 64.
    EXPECT_EQ(privateBlocks(fine), 64) << "loading leaves every block private";
}

// The size must match exactly, and it is checked before the first write; 0, one byte short and one
// byte over all leave the set cell alone.
TEST_F(CellMapFiles, APictureOfAnotherSizeIsRefusedBeforeAnyCellChanges)
{
    CellMap map("Sized", 0, 0, 6, 9, 9);
    map.unshareBlocks(c_origin, c_origin);
    map.setPixel(1, 1, 1);
    for (size_t size : {size_t(0), size_t(512 * 512 - 1), size_t(512 * 512 + 1)}) {
        m_files.put("Sized8Bit.raw", std::string(size, '\0'));
        MessageCapture capture;
        EXPECT_FALSE(map.load8BitRawFile("")) << size;
        EXPECT_EQ(capture.texts(DTWarning).size(), 1u) << size;
        EXPECT_EQ(map.getPixel(1, 1), 1u) << size;
    }
    EXPECT_FALSE(map.load8BitRawFile("absent/"));
}

// On disk: links planted in a level's folder never carry a map write elsewhere.
class CellMapDiskFiles : public ::testing::Test {
protected:
    // The member order matters: m_workingFolder is built from m_dir's path, so m_dir has to come
    // first, and it is destroyed before the folder it refers to.
    GeometryScope m_geometry{9, 9};
    halvo::test::TempDir m_dir;
    halvo::test::TempDir m_outside;
    halvo::test::WorkingFolder m_workingFolder{m_dir.path()};
    halvo::test::DiskFileManager m_files;
};

TEST_F(CellMapDiskFiles, ALinkedPathfindingFolderRefusesTheWriteAndALinkedFileIsReplacedNotFollowed)
{
    CellMap map("InfantryMapLevel0", 0, 0, 6, 9, 9);
    map.unshareBlocks(c_origin, c_origin);
    map.setPixel(0, 0, 1);
    ASSERT_TRUE(map.saveAIMaps("Levels/Plain/Pathfinding/"));
    ASSERT_TRUE(map.saveAIMap("Levels/Plain/Pathfinding/"));
    const std::string plain = m_dir.readFile("Levels/Plain/Pathfinding/InfantryMapLevel0.raw");
    const std::string plain8Bit = m_dir.readFile("Levels/Plain/Pathfinding/InfantryMapLevel08Bit.raw");
    ASSERT_FALSE(plain.empty());

    namespace fs = std::filesystem;
    // The outside file bears the map file's own name, so a save that went through the linked
    // folder would overwrite it. The second file is the target of the single-file link further
    // down.
    m_outside.writeFile("InfantryMapLevel0.raw", "outside");
    m_outside.writeFile("target.raw", "kept");
    fs::create_directories(m_dir.path() + "/Levels/Folder");
    fs::create_symlink(m_outside.path(), m_dir.path() + "/Levels/Folder/Pathfinding");
    {
        MessageCapture capture;
        // Looks for the text as a part of each warning, so a warning may hold more than the path
        // given here.
        auto warned = [&](const std::string& text) {
            for (const std::string& t : capture.texts(DTWarning))
                if (t.find(text) != std::string::npos)
                    return true;
            return false;
        };
        EXPECT_FALSE(map.saveAIMaps("Levels/Folder/Pathfinding/"));
        EXPECT_FALSE(map.saveAIMap("Levels/Folder/Pathfinding/"));
        EXPECT_TRUE(warned("Couldn't write the map file Levels/Folder/Pathfinding/InfantryMapLevel0.raw"));
        EXPECT_TRUE(warned("Couldn't write the map file Levels/Folder/Pathfinding/InfantryMapLevel08Bit.raw"));
    }
    EXPECT_EQ(m_outside.readFile("InfantryMapLevel0.raw"), "outside");
    EXPECT_FALSE(fs::exists(m_outside.path() + "/InfantryMapLevel08Bit.raw"));

    fs::create_directories(m_dir.path() + "/Levels/File/Pathfinding");
    fs::create_symlink(m_outside.path() + "/target.raw", m_dir.path() + "/Levels/File/Pathfinding/InfantryMapLevel0.raw");
    ASSERT_TRUE(map.saveAIMaps("Levels/File/Pathfinding/"));
    EXPECT_EQ(m_outside.readFile("target.raw"), "kept");
    // The link itself has given way to a regular file with the same bytes as the plain save, and
    // its target still holds its old text.
    EXPECT_FALSE(fs::is_symlink(m_dir.path() + "/Levels/File/Pathfinding/InfantryMapLevel0.raw"));
    EXPECT_EQ(m_dir.readFile("Levels/File/Pathfinding/InfantryMapLevel0.raw"), plain);
    ASSERT_TRUE(map.saveAIMap("Levels/File/Pathfinding/"));
    EXPECT_EQ(m_dir.readFile("Levels/File/Pathfinding/InfantryMapLevel08Bit.raw"), plain8Bit);
}
