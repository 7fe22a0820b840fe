// Local maps: their levels and files, and generation from the terrain: the
// terrain test of land and water vehicles, footprints at coarse minimum
// levels, the flood from the spawn points and the derived levels.
#include <functional>

#include "AIPathFinding/BitImage.h"
#include "AIPathFinding/CellMap.h"
#include "AIPathFinding/LocalMap.h"
#include "Engine/Geom/FlatTerrain.h"
#include "Engine/WorldObjTemplBase/StandInGame.h"
#include "PathfindingTestSupport.h"

using namespace tovi::tw;
using namespace tovi::kov2;
using halvo::test::FlatTerrain;
using halvo::test::GeometryScope;
using halvo::test::MemoryFiles;
using halvo::test::MessageCapture;

namespace {

// Ground whose height, water, slope and material are functions of the place.
class FieldTerrain : public FlatTerrain {
public:
    FieldTerrain() : FlatTerrain(10.0f, 0, -50.0f) {}

    // A function takes precedence over the plain field as soon as it is set; an empty one leaves
    // the uniform value in force. The other three getters follow the same rule, so a test can vary
    // one property and keep the rest flat.
    float getHeight(float x, float z) override { return heightAt ? heightAt(x, z) : height; }
    float getWaterLevel(float x, float z) override { return waterAt ? waterAt(x, z) : waterLevel; }
    float getSlope(float x, float z) override { return slopeAt ? slopeAt(x, z) : slope; }
    int32_t getMaterial(float x, float z) override { return materialAt ? materialAt(x, z) : material; }

    // In radians, like the map's maximum slope, although LocalMap is constructed with degrees.
    float slope = 0.0f;
    std::function<float(float, float)> heightAt, waterAt, slopeAt;
    std::function<int32_t(float, float)> materialAt;
};

// The level's cells over the map as rows of '#' and '.' (a coarse level's
// block can reach beyond a small map).
std::vector<std::string> rowsOf(const CellMap& map)
{
    std::vector<std::string> rows;
    // getPixel() takes map units on every level, so the cell index is multiplied by the side of a
    // cell. On level 2 the side is 4, and a map of 32 units gives 8 rows of 8.
    const int32_t side = 1 << map.getLevel();
    for (int32_t z = 0; z < AI::getMapAxisZ().size / side; ++z) {
        std::string row;
        for (int32_t x = 0; x < AI::getMapAxisX().size / side; ++x)
            row += map.getPixel(x * side, z * side) != 0 ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// Counts cells of the map's own level and not map units: a fully blocked map of 32 by 32 units
// gives 1024 on level 0 and 256 on level 1.
int32_t blockedCells(const CellMap& map)
{
    int32_t count = 0;
    for (const std::string& row : rowsOf(map))
        count += int32_t(std::count(row.begin(), row.end(), '#'));
    return count;
}

class LocalMapTest : public ::testing::Test {
protected:
    // Without a current game no ground material counts as damaging; tests that need one create a
    // StandInGame.
    LocalMapTest() { world::setCurrentGame(nullptr); }
    // The maps are locals of the test bodies and are gone before the terrain they were given is
    // released.
    ~LocalMapTest() override { m_terrain->release(); }

    void generate(LocalMap& map, const std::vector<Vec2>& spawns = {}, uint32_t flags = 15, float footprint = 0.0f)
    {
        // The slice heights are required arguments but have no bearing on these tests, which place
        // no objects.
        const float slices[2] = {0.5f, 1.5f};
        map.generate(makeDiscFootprint(footprint), spawns, slices, 2, flags, true);
    }

    GeometryScope m_geometry{5, 5}; // 32 x 32 map units
    FieldTerrain* m_terrain = new FieldTerrain;
};

} // namespace

TEST_F(LocalMapTest, LevelMapsAreNamedPerLevelAndExistFromTheMinimumUp)
{
    LocalMap map("Tank", m_terrain, false, 1.0f, 45.0f, 1, 4, 5, 5);
    // 45 degrees, converted to radians.
    EXPECT_FLOAT_EQ(map.getMaxSlope(), 0.7853982f);
    EXPECT_EQ(map.getGenerationFlags(), 7u);
    // The default is so large that no real depth of water passes it, so slopes under water count
    // until a test lowers it.
    EXPECT_FLOAT_EQ(map.getWaterCutOffDepth(), 1e9f);
    MessageCapture capture;
    EXPECT_EQ(map.getLevelMap(0), nullptr);
    EXPECT_EQ(capture.messages().size(), 1u) << "level 0 is outside the map's levels";
    for (int32_t level = 1; level <= 4; ++level) {
        ASSERT_NE(map.getLevelMap(level), nullptr);
        EXPECT_EQ(map.getLevelMap(level)->getName(), "TankLevel" + std::to_string(level));
        EXPECT_EQ(map.getLevelMap(level)->getLevel(), level);
    }
    // A level's cell is 2 to the power of the level wide: 8 units on level 3, and 2 on this map's
    // minimum level 1.
    EXPECT_EQ(LocalMap::getLevelSize(3), 8);
    EXPECT_EQ(map.getMinLevelSize(), 2);

    // Drops the message about level 0, so that the count below covers the second constructor
    // alone.
    capture.clear();
    // Equal levels are already refused, because the range needs at least one derived level above
    // the minimum. The constructor reports this and still returns.
    LocalMap wrong("Wrong", m_terrain, false, 1.0f, 45.0f, 2, 2, 5, 5);
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0].expression, "minMapLevel < maxMapLevel");
    EXPECT_EQ(capture.messages()[0].text, "MinLevel must be strictly less than MaxLevel");
}

TEST_F(LocalMapTest, LoadingStopsAtTheFirstMissingLevel)
{
    // Has to exist before the maps are saved, so that the files land in memory.
    MemoryFiles files;
    LocalMap saved("Jeep", m_terrain, false, 1.0f, 30.0f, 1, 4, 5, 5);
    // The two calls together leave two files per level, one plain and one with the 8Bit suffix.
    ASSERT_TRUE(saved.saveAIMaps("p/"));
    ASSERT_TRUE(saved.saveAIMap("p/"));
    for (int level = 1; level <= 4; ++level) {
        EXPECT_TRUE(files.disk->has("p/JeepLevel" + std::to_string(level) + ".raw"));
        EXPECT_TRUE(files.disk->has("p/JeepLevel" + std::to_string(level) + "8Bit.raw"));
    }
    // Removing a level from the middle of the range shows where loading ends: level 1 is read,
    // level 2 fails, and the log has no attempt at levels 3 and 4.
    files.disk->deleteFile("p/JeepLevel2.raw");
    LocalMap map("Jeep", m_terrain, false, 1.0f, 30.0f, 1, 4, 5, 5);
    MessageCapture capture;
    EXPECT_FALSE(map.loadAIMaps("p/"));
    const std::vector<std::string> debug = capture.texts(DTDebug);
    EXPECT_EQ(debug, (std::vector<std::string>{"loadAIMaps JeepLevel1.raw\n", "loadAIMaps JeepLevel2.raw\n",
                                               "Failed to open file: JeepLevel2.raw"}));
    // The 8Bit files are a separate set and still complete, so reading them succeeds after the
    // failure above.
    EXPECT_TRUE(map.load8BitRawFile("p/"));
}

TEST_F(LocalMapTest, FlatDryGroundIsFreeOnEveryLevelAndEachStageIsLogged)
{
    LocalMap map("Infantry", m_terrain, false, 1.2f, 45.0f, 0, 2, 5, 5);
    MessageCapture capture;
    generate(map, {}, 15, 1.0f);
    for (int32_t level = 0; level <= 2; ++level)
        EXPECT_EQ(blockedCells(*map.getLevelMap(level)), 0) << level;
    // The stages are compared as one ordered list, so moving, adding or renaming one breaks this
    // test. The landscape is rendered for the minimum level alone, and the flood stage is logged
    // although there are no spawn points.
    EXPECT_EQ(capture.texts(DTDebug),
              (std::vector<std::string>{"Clear Maps", "Render Landscape: Level 0", "Clip and render objects",
                                        "Remove object area from landscape", "Copy mapBuffer in landscape",
                                        "Flood base map", "Generate levels"}));
    EXPECT_FALSE(map.isRendering());
    EXPECT_EQ(map.getGenerationFlags(), 15u);
}

TEST_F(LocalMapTest, TheTerrainTestOfLandAndWaterVehicles)
{
    // One radian is about 57 degrees, above the limit of 45 degrees used in most rows.
    const float steep = 1.0f;
    const struct {
        const char* what;
        bool waterVehicle;
        float waterDepth;
        float waterAboveGround; // water level minus ground
        float slope;
        float maxSlopeDegrees;
        float cutOff;
        int32_t material;
        int32_t damageMaterial; // -1: no game server
        bool blocked;
    } cases[] = {
        {"dry flat ground", false, 1.0f, -5.0f, 0.0f, 45.0f, 1e9f, 0, -1, false},
        {"water 0.5 deep", false, 1.0f, 0.5f, 0.0f, 45.0f, 1e9f, 0, -1, false},
        {"water 2 deep", false, 1.0f, 2.0f, 0.0f, 45.0f, 1e9f, 0, -1, true},
        {"steep ground", false, 1.0f, -5.0f, steep, 45.0f, 1e9f, 0, -1, true},
        {"steep ground under water past the cut-off", false, 1.0f, 0.5f, steep, 45.0f, 0.3f, 0, -1, false},
        {"steep ground under water within the cut-off", false, 1.0f, 0.2f, steep, 45.0f, 0.3f, 0, -1, true},
        {"a maximum slope of 0", false, 1.0f, -5.0f, 0.0f, 0.0f, 1e9f, 0, -1, true},
        {"the damaging material", false, 1.0f, -5.0f, 0.0f, 45.0f, 1e9f, 3, 3, true},
        {"another material", false, 1.0f, -5.0f, 0.0f, 45.0f, 1e9f, 3, 57, false},
        {"boat on dry land", true, 1.0f, -5.0f, 0.0f, 45.0f, 1e9f, 0, -1, true},
        {"boat on water 0.5 deep", true, 1.0f, 0.5f, 0.0f, 45.0f, 1e9f, 0, -1, true},
        {"boat on water 2 deep", true, 1.0f, 2.0f, steep, 45.0f, 1e9f, 0, -1, false},
    };
    for (const auto& c : cases) {
        // The terrain is shared by all rows, so each pass sets every field that a row can change.
        m_terrain->height = 10.0f;
        m_terrain->waterLevel = 10.0f + c.waterAboveGround;
        m_terrain->slope = c.slope;
        m_terrain->material = c.material;
        halvo::test::StandInGame game(c.damageMaterial >= 0);
        game->materialToGiveDamage = uint8_t(c.damageMaterial);
        LocalMap map("Vehicle", m_terrain, c.waterVehicle, c.waterDepth, c.maxSlopeDegrees, 0, 1, 5, 5);
        map.setWaterCutOffDepth(c.cutOff);
        generate(map, {}, LMFLandscape);
        // The ground is uniform, so the expected result is all cells or none, on the derived level
        // as well.
        EXPECT_EQ(blockedCells(*map.getLevelMap(0)), c.blocked ? 32 * 32 : 0) << c.what;
        EXPECT_EQ(blockedCells(*map.getLevelMap(1)), c.blocked ? 16 * 16 : 0) << c.what;
    }
}

TEST_F(LocalMapTest, SlopeIsSampledSixteenTimesPerUnit)
{
    // Comparing floats for equality works because quarters are exact in binary. Of all the samples
    // in cell (5, 9) one is steep, and that is enough: the steepest sample decides and not the
    // mean.
    m_terrain->slopeAt = [](float x, float z) { return x == 5.75f && z == 9.25f ? 1.0f : 0.0f; };
    LocalMap map("Slope", m_terrain, false, 1.0f, 45.0f, 0, 1, 5, 5);
    generate(map, {}, LMFLandscape);
    EXPECT_EQ(blockedCells(*map.getLevelMap(0)), 1);
    EXPECT_EQ(map.getLevelMap(0)->getPixel(5, 9), 1u);
}

TEST_F(LocalMapTest, ACoarseMinimumLevelDrawsTheFootprintAtTheBlockCorner)
{
    // Unit (9, 6) lies in block (2, 1) on level 2, where a block is 4 units wide, in (1, 0) on
    // level 3 and in (0, 0) on level 4.
    m_terrain->slopeAt = [](float x, float z) { return int(x) == 9 && int(z) == 6 ? 1.0f : 0.0f; };
    LocalMap pixel("Pixel", m_terrain, false, 1.0f, 45.0f, 2, 4, 5, 5);
    generate(pixel, {}, LMFLandscape, 0.0f);
    EXPECT_EQ(rowsOf(*pixel.getLevelMap(2)),
              (std::vector<std::string>{"........", "..#.....", "........", "........", "........", "........",
                                        "........", "........"}));
    EXPECT_EQ(rowsOf(*pixel.getLevelMap(3)), (std::vector<std::string>{".#..", "....", "....", "...."}));
    EXPECT_EQ(rowsOf(*pixel.getLevelMap(4)), (std::vector<std::string>{"#.", ".."}));
    EXPECT_FALSE(pixel.isRendering());
    // Asking for a level outside the range also sends a message, which is caught here.
    MessageCapture capture;
    EXPECT_EQ(pixel.getLevelMap(0), nullptr) << "the temporary levels are gone";

    LocalMap disc("Disc", m_terrain, false, 1.0f, 45.0f, 2, 4, 5, 5);
    // The disc is centred on the block's corner (8, 4) and reaches x 6 to 10 and z 2 to 6, which
    // touches blocks 1 and 2 across and 0 and 1 down. Centred on the steep unit (9, 6) it would
    // reach z 4 to 8 and mark rows 1 and 2 instead.
    generate(disc, {}, LMFLandscape, 2.0f);
    EXPECT_EQ(rowsOf(*disc.getLevelMap(2)),
              (std::vector<std::string>{".##.....", ".##.....", "........", "........", "........", "........",
                                        "........", "........"}));
}

TEST_F(LocalMapTest, TheFloodBlocksWhatNoSpawnPointReaches)
{
    // A wall ring around (10..14, 10..14); a spawn point outside it.
    m_terrain->slopeAt = [](float x, float z) {
        const int ix = int(x), iz = int(z);
        const bool ring = ix >= 9 && ix <= 15 && iz >= 9 && iz <= 15 && (ix == 9 || ix == 15 || iz == 9 || iz == 15);
        return ring ? 1.0f : 0.0f;
    };
    LocalMap map("Flood", m_terrain, false, 1.0f, 45.0f, 0, 2, 5, 5);
    // Spawn points truncate to cells, so the first one starts at (2, 3). The second lies on the
    // wall and the third off the map; neither lets the flood into the ring.
    generate(map, {Vec2(2.5f, 3.9f), Vec2(9.0f, 9.0f), Vec2(-4.0f, 70.0f)}, LMFLandscape | LMFFlooding);
    // The ring has 49 - 25 = 24 wall cells, and the 25 cells it encloses are blocked because the
    // flood never gets there.
    EXPECT_EQ(blockedCells(*map.getLevelMap(0)), 7 * 7);
    EXPECT_EQ(map.getLevelMap(0)->getPixel(12, 12), 1u);
    EXPECT_EQ(map.getLevelMap(0)->getPixel(2, 3), 0u);

    LocalMap inside("Inside", m_terrain, false, 1.0f, 45.0f, 0, 2, 5, 5);
    generate(inside, {Vec2(12.0f, 12.0f)}, LMFLandscape | LMFFlooding);
    EXPECT_EQ(blockedCells(*inside.getLevelMap(0)), 32 * 32 - 5 * 5);
    // A coarse cell is free only if all the cells below it are. Of the free units 10 to 14, the
    // pairs 10-11 and 12-13 are whole on each axis, giving 2 * 2 cells; unit 14 shares its cell
    // with the wall at 15.
    EXPECT_EQ(blockedCells(*inside.getLevelMap(1)), 256 - 4) << "four level-1 cells lie wholly inside";
    // On level 2 the blocks 8 to 11 and 12 to 15 both contain wall, so nothing is left free.
    EXPECT_EQ(blockedCells(*inside.getLevelMap(2)), 64);

    LocalMap none("None", m_terrain, false, 1.0f, 45.0f, 0, 2, 5, 5);
    generate(none, {}, LMFLandscape | LMFFlooding);
    // Just the walls remain: an empty list of spawn points skips the flood's blocking instead of
    // closing the whole map.
    EXPECT_EQ(blockedCells(*none.getLevelMap(0)), 7 * 7 - 5 * 5) << "without spawn points nothing is flooded";
}
