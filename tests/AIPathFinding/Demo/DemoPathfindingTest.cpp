// The infantry map of the demo level, hosted in-process by the game server:
// generated, saved, loaded back and generated again, and searched across
// the plateau and from corner to corner.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>

#include "../PathfindingTestSupport.h"
#include "AIPathFinding/AStar.h"
#include "AIPathFinding/AStarLocalSearch.h"
#include "AIPathFinding/CellMap.h"
#include "AIPathFinding/Vehicle.h"
#include "DemoInfantryMap.h"
#include "support/DemoLevel.h"
#include "Engine/Math/Random.h"
#include "Engine/Rend/IRenderer.h"
#include "TWMainNewRend/EngineStart.h"
#include "TWMultiPlayer/GameServer.h"
#include "support/FolderEnvironment.h"

using namespace tovi::tw;
using namespace tovi::kov2;
using halvo::test::c_demoPathfindingFolder;
using halvo::test::DemoLevel;
using halvo::test::FakeAITimer;
using halvo::test::generateDemoInfantryMap;
using halvo::test::makeDemoInfantryMap;
using halvo::test::MessageCapture;

namespace {

class EngineEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The level loads as on a dedicated server: no graphics.
        rend::setHeadless(true);
        registerEngineModules();
    }
    void TearDown() override { shutdownEngineModules(); }
};

// The variable exists for its initialiser, which registers the environment during static
// initialisation, before the tests run.
[[maybe_unused]] const bool g_engine = halvo::test::addFolderEnvironment<EngineEnvironment>(__FILE__);

// A file that cannot be opened gives an empty string.
std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Steps of the shortest four-neighbour walk over free level-0 cells; -1 when none.
int32_t breadthFirstSteps(const CellMap& level0, int32_t size, ai::MapPos from, ai::MapPos to)
{
    // Holds the step count of each cell at z * size + x; -1 also marks a cell not reached yet, so
    // each cell is queued at most once.
    std::vector<int32_t> steps(size_t(size) * size, -1);
    std::deque<std::pair<int32_t, int32_t>> queue{{from.x, from.z}};
    steps[size_t(from.z) * size + from.x] = 0;
    while (!queue.empty()) {
        const auto [x, z] = queue.front();
        queue.pop_front();
        // Cells leave the queue in order of distance, so the count is the shortest when the goal
        // comes out.
        if (x == to.x && z == to.z)
            return steps[size_t(z) * size + x];
        for (const auto& [nx, nz] : {std::pair{x + 1, z}, {x - 1, z}, {x, z + 1}, {x, z - 1}}) {
            // The bounds are tested before the map and the step table are read. The walk does not
            // wrap round the edges.
            if (nx < 0 || nz < 0 || nx >= size || nz >= size || level0.getPixel(nx, nz) != 0 ||
                steps[size_t(nz) * size + nx] >= 0)
                continue;
            steps[size_t(nz) * size + nx] = steps[size_t(z) * size + x] + 1;
            queue.emplace_back(nx, nz);
        }
    }
    return -1;
}

// Hosting and generating happen once for the whole suite, and the tests share the results through
// the static members. They treat the map as read-only; a test that changed it would affect those
// after it.
class DemoPathfinding : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The capture starts before the level is hosted, so the last test also sees the messages
        // of hosting, generating and saving.
        s_capture = new MessageCapture;
        s_demo = new DemoLevel(HALVO_SOURCE_DIR);
        ASSERT_TRUE(s_demo->ok());
        ASSERT_TRUE(s_demo->host());
        // The shared random state is fixed before generating, so each run starts from the same
        // numbers.
        sharedRandom.setState(20260214);
        s_map = makeDemoInfantryMap().release();
        generateDemoInfantryMap(*s_map);
        s_saved = s_map->saveAIMaps(c_demoPathfindingFolder) && s_map->saveAIMap(c_demoPathfindingFolder);
        s_vehicle = new Vehicle("Infantry", s_map, 0);
    }
    static void TearDownTestSuite()
    {
        // Deleted in reverse order of creation: the vehicle was given the map, the map was given
        // the demo's terrain, and the capture outlives them all. After a failed set-up the
        // pointers not yet set are null, which delete accepts.
        delete s_vehicle;
        delete s_map;
        delete s_demo;
        delete s_capture;
    }

    std::string saved(const std::string& name) const
    {
        return fileBytes(s_demo->root() + "/" + c_demoPathfindingFolder + name);
    }
    // Returns the path from start to goal, or no points when the search fails; nodes is then left
    // unchanged. The buffer takes up to 1024 points and is cut to the number getPath returns.
    std::vector<ai::MapPos> search(const ai::MapPos& from, const ai::MapPos& to, int32_t* nodes = nullptr)
    {
        AStarLocalSearch setUp;
        setUp.setUp(s_vehicle, from, to, 0.0f, 0.0f);
        AStar engine;
        if (!engine.searchToEnd(&setUp))
            return {};
        if (nodes != nullptr)
            *nodes = engine.getNodeCount();
        std::vector<ai::MapPos> points(1024);
        points.resize(size_t(engine.getPath(points.data(), 1024)));
        return points;
    }

    FakeAITimer m_timer;

    static MessageCapture* s_capture;
    static DemoLevel* s_demo;
    static LocalMap* s_map;
    static Vehicle* s_vehicle;
    static bool s_saved;
};

MessageCapture* DemoPathfinding::s_capture = nullptr;
DemoLevel* DemoPathfinding::s_demo = nullptr;
LocalMap* DemoPathfinding::s_map = nullptr;
Vehicle* DemoPathfinding::s_vehicle = nullptr;
bool DemoPathfinding::s_saved = false;

} // namespace

TEST_F(DemoPathfinding, TheGeneratedMapsAreSavedInTheLevelsPathfindingFolder)
{
    // The level's "game.materialToGiveDamage 9" stores the character: no
    // ground material is 57, so the material-less terrain blocks nothing.
    EXPECT_EQ(s_demo->server()->getMaterialToGiveDamage(), 57);
    ASSERT_TRUE(s_saved);
    const std::string level0 = saved("InfantryMapLevel0.raw");
    // 288 bytes is the smallest file with two shared blocks: 5 header words, the count, 2 fills
    // and 64 block records, 72 words in all.
    ASSERT_GE(level0.size(), 288u);
    EXPECT_EQ(level0.substr(0, 20), halvo::test::words({3, 3, 6, 0, 0}));
    EXPECT_EQ((level0.size() - 288) % 512, 0u) << "records of 4 bytes, 512 more for each mixed block";
    EXPECT_GT(level0.size(), 288u) << "the demo has mixed blocks";
    // One byte per cell: 512 x 512, 256 x 256 and 128 x 128 for levels 0, 1 and 2.
    EXPECT_EQ(saved("InfantryMapLevel08Bit.raw").size(), 262144u);
    EXPECT_EQ(saved("InfantryMapLevel18Bit.raw").size(), 65536u);
    EXPECT_EQ(saved("InfantryMapLevel28Bit.raw").size(), 16384u);
}

TEST_F(DemoPathfinding, TheCrateIsCutOnItsFlatGroundAndThePlateauIsOpen)
{
    const CellMap& level0 = *s_map->getLevelMap(0);
    EXPECT_EQ(level0.getPixel(256, 256), 1u) << "the crate's unit box, cut through its middle";
    EXPECT_EQ(level0.getPixel(250, 250), 0u);
    // The demo car parks at 130/100 and the aircraft stands at 120/134: the
    // plateau is open around them.
    auto parked = [](int32_t x, int32_t z) {
        // Leaves out the points within 8 units of either vehicle on both axes.
        return (std::abs(x - 130) <= 8 && std::abs(z - 100) <= 8) || (std::abs(x - 120) <= 8 && std::abs(z - 134) <= 8);
    };
    // A step of 4 units is one level 2 cell, so each cell from 84 to 128 is read once.
    for (int32_t z = 84; z < 132; z += 4)
        for (int32_t x = 84; x < 132; x += 4)
            if (!parked(x, z)) {
                EXPECT_EQ(s_map->getLevelMap(2)->getPixel(x, z), 0u) << x << ", " << z;
            }
}

TEST_F(DemoPathfinding, AFreshMapLoadsEveryCellBackAndASecondGenerationIsByteIdentical)
{
    std::unique_ptr<LocalMap> loaded = makeDemoInfantryMap();
    ASSERT_TRUE(loaded->loadAIMaps(c_demoPathfindingFolder));
    for (int32_t level = 0; level <= 2; ++level) {
        const CellMap& a = *s_map->getLevelMap(level);
        const CellMap& b = *loaded->getLevelMap(level);
        bool same = true;
        // The step is the level's cell side, so each cell is compared once; at level 2 that is 128
        // x 128 cells.
        for (int32_t z = 0; z < 512 && same; z += 1 << level)
            for (int32_t x = 0; x < 512 && same; x += 1 << level)
                same = a.getPixel(x, z) == b.getPixel(x, z);
        EXPECT_TRUE(same) << "level " << level;
    }

    std::unique_ptr<LocalMap> again = makeDemoInfantryMap();
    // Generates from the same terrain without setting the random state again, and saves to another
    // folder, so the first files stay for the comparison.
    generateDemoInfantryMap(*again);
    ASSERT_TRUE(again->saveAIMaps("Again/"));
    ASSERT_TRUE(again->saveAIMap("Again/"));
    for (const char* name : {"InfantryMapLevel0.raw", "InfantryMapLevel1.raw", "InfantryMapLevel2.raw",
                             "InfantryMapLevel08Bit.raw", "InfantryMapLevel28Bit.raw"})
        EXPECT_EQ(fileBytes(s_demo->root() + "/Again/" + name), saved(name)) << name;
}

// From 86 to 130 is 44 units, or 11 steps of 4, which gives 12 points with both ends. The points
// keep the start's offset within its cell: they run 86, 90, 94 and not 84, 88, 92.
TEST_F(DemoPathfinding, AcrossTheFlatPlateauThePathRunsStraightOnLevelTwoCells)
{
    const std::vector<ai::MapPos> points = search({86, 0, 86}, {130, 0, 86});
    ASSERT_EQ(points.size(), 12u);
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(points[i].x, 86 + 4 * int32_t(i)) << i;
        EXPECT_EQ(points[i].z, 86) << i;
    }
}

// The path may take long steps on coarse cells, so its length is summed as |dx| + |dz|, the
// measure in which the four-neighbour walk counts one per step. Even with nothing in the way that
// walk needs 504 + 504 = 1008 steps, for which the limit would be 1310.
TEST_F(DemoPathfinding, TheCornerToCornerSearchStaysCloseToTheShortestWalk)
{
    int32_t nodes = 0;
    const std::vector<ai::MapPos> points = search({2, 0, 2}, {506, 0, 506}, &nodes);
    ASSERT_FALSE(points.empty());
    EXPECT_LT(nodes, AStar::c_nodeLimit);
    EXPECT_EQ(points.front().x, 2);
    EXPECT_EQ(points.front().z, 2);
    EXPECT_EQ(points.back(), ai::MapPos(506, 0, 506));
    int64_t walked = 0;
    for (size_t i = 1; i < points.size(); ++i)
        walked += std::abs(points[i].x - points[i - 1].x) + std::abs(points[i].z - points[i - 1].z);
    const int32_t shortest = breadthFirstSteps(*s_map->getLevelMap(0), 512, {2, 0, 2}, {506, 0, 506});
    // A walk must exist, as -1 would make the limit below meaningless.
    ASSERT_GT(shortest, 0);
    EXPECT_LE(double(walked), 1.3 * shortest) << walked << " against " << shortest;
}

// Reads the capture shared by the suite, so it covers the set-up and the tests that ran before it.
// It stands last because gtest runs tests in the order they are defined unless told to shuffle.
TEST_F(DemoPathfinding, NothingWasReportedAsAnErrorOrABrokenInvariant)
{
    for (const auto& message : s_capture->messages())
        EXPECT_TRUE(message.type != DTError && message.type != DTAssert)
            << message.sourcePath << ": " << message.expression << " " << message.text;
}
