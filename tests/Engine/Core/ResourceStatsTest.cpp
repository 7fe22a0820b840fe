/*
 * Books resource sizes under category, subcategory and item name and compares the text report with
 * the exact lines expected. The statistics and the memory query are global, so the fixture resets
 * both around each test. The constants below are the report lines for the data that book() enters,
 * and the selector tests put them together in different ways. A change of column width or number
 * format therefore shows up in many tests at once.
 */
#include <gtest/gtest.h>

#include <string>

#include "Engine/Core/MemoryTracking.h"
#include "Engine/Core/ResourceStats.h"

using namespace tovi::kov2;

namespace {

// 100 k of used physical memory.
bool statsMemory(uint64_t& total, uint64_t& available)
{
    // Used memory is total less available: 204800 - 102400 = 102400 bytes, or 100 k. A size in k
    // is therefore also its percentage, such as 7.0 k and 7.0%.
    total = 204800;
    available = 102400;
    return true;
}

class ResourceStatsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Also done before the test, as other code in the same program may have left entries
        // behind.
        resetResourceStats();
        setPhysicalMemoryQuery(statsMemory);
    }
    void TearDown() override
    {
        resetResourceStats();
        resetPhysicalMemoryQuery();
    }

    // Subcategory indexes: G Animation/Run 1 (empty), G Texture/Sky 2,
    // G Texture/Terrain 3, I ObjectInstance/Tanks 4, O PatchTerrain/Cells 5.
    void book()
    {
        // The order of the calls does not decide the indexes. They follow the sorted group keys
        // and then the subcategory names, so Terrain is booked first but gets 3, after Sky.
        addResourceStat("Texture", "Terrain", "a.dds", 2048);
        addResourceStat("Texture", "Terrain", "b.dds", 1024);
        addResourceStat("PatchTerrain", "Cells", "c0", 10240);
        addResourceStat("Texture", "Sky", "sky.dds", 4096);
        addResourceStat("ObjectInstance", "Tanks", "t1", 512);
        // The same item again adds to its entry: count 2 and 1024 bytes, not two lines.
        addResourceStat("ObjectInstance", "Tanks", "t1", 512);
        addResourceStat("Animation", "Run", "r.baf", 100);
        // Takes the count back to zero, but the entry remains and holds index 1.
        removeResourceStat("Animation", "Run", "r.baf", 100);
    }
};

// The sizes 2048, 1024 and 4096 add up to 7168 bytes: 7.0 k in total and 2389.3 bytes on average
// over 3.
const char* const c_texture = "G Texture                       num: 3     avgSize 2389.3    totSize: 7.0  k\n";
// The number in front is the subcategory's index, the same one that a selector takes.
const char* const c_sky = "2     Sky                             num: 1     avgSize 4096.0    totSize: 4.0  k\n";
const char* const c_skyItem = "            sky.dds                         num: 1     avgSize 4096.0    totSize: 4.0  k\n";
const char* const c_terrain = "3     Terrain                         num: 2     avgSize 1536.0    totSize: 3.0  k\n";
const char* const c_terrainItems =
    "            a.dds                           num: 1     avgSize 2048.0    totSize: 2.0  k\n"
    "            b.dds                           num: 1     avgSize 1024.0    totSize: 1.0  k\n";
const char* const c_instance = "I ObjectInstance                num: 2     avgSize 512.0     totSize: 1.0  k\n";
const char* const c_tanks = "4     Tanks                           num: 2     avgSize 512.0     totSize: 1.0  k\n";
const char* const c_tanksItem = "            t1                              num: 2     avgSize 512.0     totSize: 1.0  k\n";
const char* const c_patch = "O PatchTerrain                  num: 1     avgSize 10240.0   totSize: 10.0 k\n";
const char* const c_cells = "5     Cells                           num: 1     avgSize 10240.0   totSize: 10.0 k\n";
const char* const c_cellsItem = "            c0                              num: 1     avgSize 10240.0   totSize: 10.0 k\n";
// Unknown is what is left of the used memory: 100 - 7 - 1 - 10 = 82 k.
const char* const c_totals = "Graphics memory:    7.0      k (7.0%)\n"
                             "Instance memory:    1.0      k (1.0%)\n"
                             "Other memory:       10.0     k (10.0%)\n"
                             "Unknown memory:     82.0     k (82.0%)\n"
                             "Total memory:       100.0    k\n";

} // namespace

// The letter puts a category in the graphics, instance or other sum, and it leads the key, so the
// groups sort as G, I, O. A name that is not listed falls to O, as "texture" does for its
// lower-case t.
TEST_F(ResourceStatsTest, GroupKeys)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Texture", "G Texture"},         {"VertexBlock", "G VertexBlock"},     {"IndexBlock", "G IndexBlock"},
        {"Animation", "G Animation"},     {"Collision", "G Collision"},         {"GeometryTemplate", "G GeometryTemplate"},
        {"ObjectTemplate", "G ObjectTemplate"}, {"Effect", "G Effect"},     {"ObjectInstance", "I ObjectInstance"},
        {"MiscInstances", "I MiscInstances"}, {"PhysicInstance", "I PhysicInstance"},
        {"GeometryInstance", "I GeometryInstance"}, {"StandardMeshTemplate", "O StandardMeshTemplate"},
        {"texture", "O texture"},  // names compare exactly
    };
    for (const auto& [category, key] : cases)
        EXPECT_EQ(resourceGroupKey(category), key);
}

TEST_F(ResourceStatsTest, TwoTexturesInOneSubcategory)
{
    addResourceStat("Texture", "Terrain", "a.dds", 2048);
    addResourceStat("Texture", "Terrain", "b.dds", 1024);
    EXPECT_EQ(resourceReport(-1),
              "G Texture                       num: 2     avgSize 1536.0    totSize: 3.0  k\n"
              "1     Terrain                         num: 2     avgSize 1536.0    totSize: 3.0  k\n"
              "            a.dds                           num: 1     avgSize 2048.0    totSize: 2.0  k\n"
              "            b.dds                           num: 1     avgSize 1024.0    totSize: 1.0  k\n"
              "Graphics memory:    3.0      k (3.0%)\n"
              "Instance memory:    0.0      k (0.0%)\n"
              "Other memory:       0.0      k (0.0%)\n"
              "Unknown memory:     97.0     k (97.0%)\n"
              "Total memory:       100.0    k\n");
    EXPECT_EQ(getResourceStat("Texture", "Terrain", "a.dds").count, 1);
    // Asking for an item that was not booked gives a zero entry.
    EXPECT_EQ(getResourceStat("Texture", "Terrain", "new.dds").bytes, 0);
}

// The selector -1 shows everything, 0 and -5 leave out the items, and a value from 1 to 10000
// picks one subcategory with its items and no totals. Above 10000 only the categories and the
// totals are shown.
TEST_F(ResourceStatsTest, SelectorsChooseWhatIsShown)
{
    book();
    std::string texture = std::string(c_texture) + c_sky + c_skyItem + c_terrain + c_terrainItems;
    struct Case {
        int32_t selector;
        std::string expected;
    };
    // Selector 10000 is still taken as an index, one that no subcategory has here, so the result
    // is empty; 10001 is the first to give the category view.
    const Case cases[] = {
        {-1, texture + c_instance + c_tanks + c_tanksItem + c_patch + c_cells + c_cellsItem + c_totals},
        {0, std::string(c_texture) + c_sky + c_terrain + c_instance + c_tanks + c_patch + c_cells + c_totals},
        {-5, std::string(c_texture) + c_sky + c_terrain + c_instance + c_tanks + c_patch + c_cells + c_totals},
        {1, ""},  // the emptied Animation/Run keeps index 1
        {3, std::string(c_terrain) + c_terrainItems},
        {4, std::string(c_tanks) + c_tanksItem},  // indexes run across groups
        {6, ""},
        {10000, ""},
        {10001, std::string(c_texture) + c_instance + c_patch + c_totals},
        {20000, std::string(c_texture) + c_instance + c_patch + c_totals},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resourceReport(c.selector), c.expected) << c.selector;
}

// An index that someone has read from a report must stay valid while resources come and go.
TEST_F(ResourceStatsTest, EmptiedEntriesStayAndKeepTheirIndex)
{
    book();
    removeResourceStat("Texture", "Sky", "sky.dds", 4096);
    removeResourceStat("Texture", "Terrain", "a.dds", 2048);
    removeResourceStat("Texture", "Terrain", "b.dds", 1024);
    std::string report = resourceReport(-1);
    // A category whose count has dropped to zero is left out as a whole, together with its
    // subcategories and items.
    EXPECT_EQ(report.find("Texture"), std::string::npos);
    EXPECT_EQ(report.find("dds"), std::string::npos);
    // With the emptied entries skipped in the numbering, Tanks would have moved up to index 1.
    EXPECT_EQ(resourceReport(4), std::string(c_tanks) + c_tanksItem);
    EXPECT_EQ(getResourceStat("Texture", "Terrain", "a.dds").count, 0);
}
