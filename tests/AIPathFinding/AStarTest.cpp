// The A* engine over small explicit graphs: the path read three ways, the
// time budget and its continuation, the iteration limit and its log line,
// parents on equal and cheaper paths, and the searches it refuses to run.
#include <map>
#include <memory>

#include "AIPathFinding/AStar.h"
#include "AIUtils/MemoryPool.h"
#include "Engine/Math/Random.h"
#include "PathfindingTestSupport.h"

using namespace tovi::tw;
using namespace tovi::kov2;
using halvo::test::FakeAITimer;
using halvo::test::GeometryScope;
using halvo::test::MessageCapture;
using halvo::test::SearchLogOn;

namespace {

// A graph of numbered places (map x = the number, z = 0); the engine runs
// copies, so what they record goes to a shared log.
class GraphSearch : public AStarSearch {
public:
    struct Graph {
        // Edges are directed, from the key to each listed place at the given cost. A path back
        // needs an entry of its own.
        std::map<int32_t, std::vector<std::pair<int32_t, float>>> edges;
        // A place without an entry is estimated at 0, so a graph with no estimates is searched by
        // path cost alone.
        std::map<int32_t, int32_t> estimates;
        int32_t start = 0;
        int32_t goal = 0;
        // Places in the order they were expanded, with repeats, so a reopened node shows up twice.
        std::vector<int32_t> expanded;
    };

    explicit GraphSearch(std::shared_ptr<Graph> graph, int32_t directions = 4, int32_t iterations = 1024)
        : m_graph(std::move(graph))
    {
        m_directionCount = directions;
        m_iterationLimit = iterations;
    }
    // The copy shares the graph through its shared_ptr, so a test can change the start or goal
    // between searches and still read the log of a copy that is gone.
    AStarSearch* clone() const override { return new GraphSearch(*this); }
    int32_t heuristic(const SearchNode* node) override
    {
        auto it = m_graph->estimates.find(node->mPos.x);
        return it != m_graph->estimates.end() ? it->second : 0;
    }
    // Fills the nodes passed in by the caller and returns how many were used. Nothing here checks
    // the array size, so a place must not have more edges than there are candidates.
    int32_t expand(SearchNode* node, SearchNode** candidates, float* stepCosts) override
    {
        m_graph->expanded.push_back(node->mPos.x);
        int32_t n = 0;
        // Indexing the map adds an empty list for a place with no edges; such a place yields 0
        // candidates and is a dead end.
        for (const auto& [to, cost] : m_graph->edges[node->mPos.x]) {
            candidates[n]->mPos = ai::MapPos(to, 0, 0);
            // The same value for all candidates, so places differ by position only. It is also
            // what getPath hands out as the level.
            candidates[n]->mUniqueValue = 0;
            candidates[n]->mEstimate = heuristic(candidates[n]);
            stepCosts[n++] = cost;
        }
        return n;
    }
    bool isGoal(SearchNode* node) override { return node->mPos.x == m_graph->goal; }
    void initStartNode(SearchNode* node) override { node->mPos = ai::MapPos(m_graph->start, 0, 0); }
    void initGoalNode(SearchNode* node) override { node->mPos = ai::MapPos(m_graph->goal, 0, 0); }

private:
    // Private, so copies from outside the class have to go through clone().
    GraphSearch(const GraphSearch&) = default;
    std::shared_ptr<Graph> m_graph;
};

// A search whose copy cannot be made.
class UncopyableSearch : public GraphSearch {
public:
    using GraphSearch::GraphSearch;
    AStarSearch* clone() const override { return nullptr; }
};

// A chain 0 - 1 - 2 - ... - n of unit steps.
std::shared_ptr<GraphSearch::Graph> chain(int32_t length)
{
    auto graph = std::make_shared<GraphSearch::Graph>();
    // Both directions are linked, so chain(3) has the four places 0 to 3 and a search can also
    // step back.
    for (int32_t i = 0; i < length; ++i) {
        graph->edges[i].push_back({i + 1, 1.0f});
        graph->edges[i + 1].push_back({i, 1.0f});
    }
    graph->goal = length;
    return graph;
}

// Reads at most 64 positions and leaves the engine's nodes held, so the path can be read again. A
// count of 0 or less gives an empty list.
std::vector<int32_t> pathOf(AStar& engine)
{
    ai::MapPos points[64];
    const int32_t count = engine.getPath(points, 64);
    std::vector<int32_t> out;
    for (int32_t i = 0; i < count; ++i)
        out.push_back(points[i].x);
    return out;
}

class AStarTest : public ::testing::Test {
protected:
    GeometryScope m_geometry{6, 6};
    // Held by pointer so that a test can destroy the clock while the engine lives on.
    std::unique_ptr<FakeAITimer> m_timer = std::make_unique<FakeAITimer>();
    AStar m_engine;
};

class Recorder : public PathVisitor {
public:
    void visit(const ai::MapPos& position) override { seen.push_back(position); }
    std::vector<ai::MapPos> seen;
};

} // namespace

TEST_F(AStarTest, TheSearchNodePoolIs28ChunksOf4096NodesForAllEngines)
{
    AI::MemoryPool& pool = AStar::getSearchNodePool();
    EXPECT_EQ(pool.getBlockSize(), int32_t(sizeof(SearchNode)));
    EXPECT_EQ(pool.getBlocksPerChunk(), 4096);
    // 28 * 4096 = 114688 nodes in total, shared by the engines.
    EXPECT_EQ(pool.getChunkLimit(), 28);
}

TEST_F(AStarTest, AStartThatIsTheGoalGivesAPathOfOneNode)
{
    auto graph = chain(3);
    graph->goal = 0;
    GraphSearch search(graph);
    ASSERT_TRUE(m_engine.searchToEnd(&search));
    EXPECT_EQ(pathOf(m_engine), std::vector<int32_t>{0});
    // The goal test comes before the expansion, so a start on the goal is never expanded.
    EXPECT_TRUE(graph->expanded.empty());
}

TEST_F(AStarTest, ThePathIsReadFromTheStartAndCutAtItsEnd)
{
    auto graph = chain(5);
    GraphSearch search(graph);
    ASSERT_TRUE(m_engine.searchToEnd(&search));
    EXPECT_EQ(pathOf(m_engine), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    ai::MapPos points[3];
    // Filled with 9 so that the 0 read back below proves the level was written.
    int32_t levels[3] = {9, 9, 9};
    EXPECT_EQ(m_engine.getPath(points, 3, levels), 3);
    EXPECT_EQ(points[2].x, 2);
    EXPECT_EQ(levels[2], 0);
    EXPECT_FALSE(m_engine.isIdle()) << "reading leaves the nodes held";

    Recorder visitor;
    // Unlike getPath, visitPath gives the nodes back, which leaves the engine idle.
    EXPECT_EQ(m_engine.visitPath(visitor), 6);
    ASSERT_EQ(visitor.seen.size(), 6u);
    EXPECT_EQ(visitor.seen[5], ai::MapPos(5, 0, 0));
    EXPECT_TRUE(m_engine.isIdle());
}

TEST_F(AStarTest, ARingTakesThePathBehindWhatItHoldsAndNeverFillsUp)
{
    auto graph = chain(2);
    GraphSearch search(graph);
    PathRingBuffer ring(5);
    ASSERT_TRUE(m_engine.searchToEnd(&search));
    EXPECT_EQ(m_engine.appendPath(ring), 3);
    EXPECT_EQ(ring.getCount(), 3);
    EXPECT_EQ(ring.at(0).x, 0);
    EXPECT_EQ(ring.at(2).x, 2);

    graph->start = 1;
    ASSERT_TRUE(m_engine.searchToEnd(&search));
    // The ring holds 0, 1, 2 and has room for one more. Two new positions need two places, so the
    // newest old entry, 2, gives way and the ring reads 0, 1, 1, 2. The front is kept.
    EXPECT_EQ(m_engine.appendPath(ring), 2);
    EXPECT_EQ(ring.getCount(), 4) << "a ring of 5 holds 4";
    EXPECT_EQ(ring.at(2).x, 1) << "the older entry under the path is overwritten";
    EXPECT_EQ(ring.at(3).x, 2);
    EXPECT_EQ(ring.at(1).x, 1);
    EXPECT_EQ(ring.at(0).x, 0);
    ring.at(7) = ai::MapPos(42, 0, 0); // outside: the spare position
    // Indexes 7 and -1 are both outside and reach the same spare position, so the write through
    // one is seen through the other.
    EXPECT_EQ(ring.at(-1).x, 42);
}

TEST_F(AStarTest, ABudgetOfZeroTimesOutBeforeAnyRoundAndTheSearchResumes)
{
    auto graph = chain(4);
    GraphSearch search(graph);
    bool timedOut = false;
    // The result is true although no path exists yet; only timedOut tells a paused search from a
    // finished one, so callers must check both.
    EXPECT_TRUE(m_engine.search(&search, false, timedOut, 0.0));
    EXPECT_TRUE(timedOut);
    EXPECT_TRUE(graph->expanded.empty());
    EXPECT_EQ(m_engine.getNodeCount(), 2) << "start and goal";

    m_timer->step = 1.0; // each round reads the clock once: two rounds a call
    EXPECT_TRUE(m_engine.search(nullptr, true, timedOut, 2.5));
    EXPECT_TRUE(timedOut);
    EXPECT_EQ(graph->expanded.size(), 2u);
    // A clock that stands still never uses up the budget, so the resumed search runs to the goal.
    // The path still begins at 0, as the nodes from the earlier calls were kept.
    m_timer->step = 0.0;
    EXPECT_TRUE(m_engine.search(nullptr, true, timedOut, 1.0));
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(pathOf(m_engine), (std::vector<int32_t>{0, 1, 2, 3, 4}));
}

TEST_F(AStarTest, AnIterationLimitOfNTakesAtMostNMinusOneNodes)
{
    SearchLogOn log;
    auto graph = chain(20);
    // The goal is 20 steps away, so a limit of 6 stops the search after 5 expansions, far short of
    // it.
    GraphSearch search(graph, 4, 6);
    MessageCapture capture;
    EXPECT_FALSE(m_engine.searchToEnd(&search));
    EXPECT_EQ(graph->expanded.size(), 5u);
    EXPECT_TRUE(m_engine.isIdle());
    const std::vector<std::string> lines = capture.texts(DTDebug);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("Pathfinding: Used ", 0), 0u);
    EXPECT_EQ(lines[1].rfind("Iterations ran out, Nodespool: ", 0), 0u) << lines[1];
    // 18 is the length of "Pathfinding: Used ", so the number after it is parsed. The nodes used
    // and the nodes left in the second line must add up to c_nodeLimit.
    const int32_t held = std::stoi(lines[0].substr(18));
    EXPECT_EQ(lines[1], "Iterations ran out, Nodespool: " + std::to_string(AStar::c_nodeLimit - held));
}

TEST_F(AStarTest, AnEmptyQueueFailsAndIsLoggedOnlyWithTheSearchLog)
{
    auto graph = chain(3);
    // No edge leads to 99, so all four places are expanded before the queue runs empty.
    graph->goal = 99;
    GraphSearch search(graph);
    MessageCapture capture;
    EXPECT_FALSE(m_engine.searchToEnd(&search));
    EXPECT_TRUE(capture.texts(DTDebug).empty());
    EXPECT_EQ(graph->expanded.size(), 4u);
}

TEST_F(AStarTest, AnOpenNodeTakesTheParentOfAnEquallyCheapPath)
{
    // 0 -> 1 and 0 -> 2 at 1, both -> 3 at 1: 3 is reached twice at cost 2.
    for (int32_t state : {1, 2, 3, 4, 5, 6, 7, 8}) {
        // The seeds allow for either order of the tied places 1 and 2, so the expected parent is
        // read from the log: expanded[0] is the start and expanded[2] the later of the two. The
        // goal 3 is not expanded, hence three entries.
        sharedRandom.setState(state);
        auto graph = std::make_shared<GraphSearch::Graph>();
        graph->edges[0] = {{1, 1.0f}, {2, 1.0f}};
        graph->edges[1] = {{3, 1.0f}};
        graph->edges[2] = {{3, 1.0f}};
        graph->goal = 3;
        GraphSearch search(graph);
        ASSERT_TRUE(m_engine.searchToEnd(&search));
        ASSERT_EQ(graph->expanded.size(), 3u);
        EXPECT_EQ(pathOf(m_engine), (std::vector<int32_t>{0, graph->expanded[2], 3})) << "the later parent wins";
    }
}

TEST_F(AStarTest, AClosedNodeIsReopenedOnlyForAStrictlyCheaperPath)
{
    // Equal: 1 is closed at cost 1, then reached from 2 at cost 1 again.
    auto equal = std::make_shared<GraphSearch::Graph>();
    equal->edges[0] = {{1, 1.0f}, {2, 1.0f}};
    equal->edges[2] = {{1, 0.0f}, {9, 6.0f}};
    equal->edges[1] = {{9, 5.0f}};
    // The estimate puts 2 at 1 + 1 = 2, behind 1 at 1 + 0, so 1 is closed first and reaches 9 at
    // 6. Then 2 offers 1 at 1 + 0 = 1, no cheaper, and 9 at 7, which is dearer.
    equal->estimates = {{2, 1}};
    equal->goal = 9;
    GraphSearch first(equal);
    ASSERT_TRUE(m_engine.searchToEnd(&first));
    EXPECT_EQ(std::count(equal->expanded.begin(), equal->expanded.end(), 1), 1) << "not expanded again";
    EXPECT_EQ(pathOf(m_engine), (std::vector<int32_t>{0, 1, 9}));

    // Cheaper: 1 is closed at 5 (2 looks far), then reached from 2 at 2.
    auto cheaper = std::make_shared<GraphSearch::Graph>();
    cheaper->edges[0] = {{1, 5.0f}, {2, 1.0f}};
    cheaper->edges[2] = {{1, 1.0f}};
    cheaper->edges[1] = {{9, 10.0f}};
    // Place 1 is closed at 5, as 2 stands at 1 + 10 = 11, and 9 is open at 15. Expanding 2 then
    // reaches 1 at 2, so 1 is reopened and brings 9 down to 12. This needs an estimate that drops
    // by more than the step costs: from 10 to 0 over a step of 1.
    cheaper->estimates = {{2, 10}};
    cheaper->goal = 9;
    GraphSearch second(cheaper);
    ASSERT_TRUE(m_engine.searchToEnd(&second));
    EXPECT_EQ(std::count(cheaper->expanded.begin(), cheaper->expanded.end(), 1), 2);
    EXPECT_EQ(pathOf(m_engine), (std::vector<int32_t>{0, 2, 1, 9}));
}

TEST_F(AStarTest, SearchesThatCannotRunFailAtOnce)
{
    auto graph = chain(3);
    MessageCapture capture;
    GraphSearch wide(graph, 257);
    EXPECT_FALSE(m_engine.searchToEnd(&wide));
    ASSERT_EQ(capture.texts(DTWarning).size(), 1u);
    EXPECT_EQ(capture.messages()[0].expression, "mNoDirections <= 256");
    EXPECT_TRUE(graph->expanded.empty());
    EXPECT_TRUE(m_engine.isIdle());

    // 256 directions is the largest count accepted; 257 was refused before any expansion.
    GraphSearch widest(graph, 256);
    EXPECT_TRUE(m_engine.searchToEnd(&widest));

    UncopyableSearch uncopyable(graph);
    EXPECT_FALSE(m_engine.searchToEnd(&uncopyable));
    EXPECT_TRUE(m_engine.isIdle());

    // Starts as true so that the check below proves the refused call clears it.
    bool timedOut = true;
    EXPECT_FALSE(m_engine.search(nullptr, true, timedOut, 1.0)) << "nothing to continue";
    EXPECT_FALSE(timedOut);
}

TEST_F(AStarTest, WithoutTheAIClockTheSearchIsReportedAndRunsToItsEnd)
{
    auto graph = chain(3);
    GraphSearch search(graph);
    // With no clock, the budget of 0.5 cannot stop the search; the assert is reported and the path
    // is still found.
    m_timer.reset();
    MessageCapture capture;
    bool timedOut = false;
    const bool found = m_engine.search(&search, false, timedOut, 0.5);
    EXPECT_TRUE(found);
    EXPECT_FALSE(timedOut);
    ASSERT_FALSE(capture.texts(DTAssert).empty());
    EXPECT_EQ(capture.texts(DTAssert)[0], "No timer available");
}

TEST_F(AStarTest, TheVisitedPositionsAreTheClosedNodesNewestFirst)
{
    auto graph = chain(3);
    GraphSearch search(graph);
    ASSERT_TRUE(m_engine.searchToEnd(&search));
    ai::MapPos points[8];
    MessageCapture capture;
    // The goal 3 ends the search without being closed, so the three positions are 2, 1, 0. They
    // are returned even though the call also reports an assert.
    EXPECT_EQ(m_engine.getVisitedPositions(points, 8), 3);
    EXPECT_EQ(points[0].x, 2);
    EXPECT_EQ(points[2].x, 0);
    EXPECT_EQ(capture.texts(DTAssert), std::vector<std::string>{"WQH says: Not implemented correctly"});
}
