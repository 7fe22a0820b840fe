// The pathfinding on the demo level's infantry map (levels 0 to 2, made as
// the AI makes it on the hosted demo): our A* engine with the local search,
// from (2, 2) to (506, 506) and over 100 random pairs of free cells, beside
// Boost Graph's astar_search and its Dijkstra (the optimum) over the same
// implicit graph: the local search's own successors and step costs, its
// estimate (times 16, as the engine takes it), its goal test. Both sides read
// the same maps and terrain; Boost's maps are dense arrays stamped per search
// (no per-search clearing), the vertex index the cell's place in them.
// Then the map's generation beside loading it from its files.
#include <boost/graph/astar_search.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>
#include <boost/graph/graph_traits.hpp>
#include <boost/property_map/function_property_map.hpp>

#include <bit>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "AIPathFinding/AStar.h"
#include "AIPathFinding/AStarLocalSearch.h"
#include "AIPathFinding/CellMap.h"
#include "AIPathFinding/Vehicle.h"
#include "BenchRatio.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/Math/Random.h"
#include "TWMainNewRend/EngineStart.h"
#include "tests/AIPathFinding/Demo/DemoInfantryMap.h"
#include "support/DemoLevel.h"

using namespace tovi::tw;
using namespace tovi::kov2;

namespace pf {

// A coordinate runs from 0 to 511 and so fits the 9 bits that a Vertex gives it.
constexpr int32_t c_side = 512;
using Vertex = uint32_t; // level << 18 | z << 9 | x
// Three levels of 512 by 512 cells, 786,432 in all. Coarser levels leave many indices unused, but
// the index stays a plain bit pattern.
constexpr size_t c_vertexCount = size_t(3) << 18;

// Cell (506, 506) on level 0 becomes 506 * 512 + 506 = 259578, and on level 1 262144 more. Nothing
// is masked here, so an x or z outside 0 to 511 would spill into the neighboring bits.
Vertex vertexOf(int32_t x, int32_t z, int32_t level) { return Vertex(level) << 18 | Vertex(z) << 9 | Vertex(x); }
int32_t xOf(Vertex v) { return int32_t(v & 511); }
int32_t zOf(Vertex v) { return int32_t(v >> 9 & 511); }
// The level sits in the top bits, so the shift alone isolates it; x and z need the mask of 511 as
// well.
int32_t levelOf(Vertex v) { return int32_t(v >> 18); }

// Carries both ends and the cost, so source(), target() and the weight map can answer from the
// edge alone, without another expansion.
struct Edge {
    Vertex source;
    Vertex target;
    int64_t cost;
    bool operator==(const Edge& o) const { return source == o.source && target == o.target && cost == o.cost; }
    bool operator!=(const Edge& o) const { return !(*this == o); }
};

// The local search's quadtree as an implicit graph: a vertex's out-edges
// are what the search's expand gives for a node at that cell.
class CellGraph {
public:
    // The pointers lead into m_slots, which must therefore keep its size after this loop. A copied
    // graph would still point into the first one's slots, so the searches and visitors take the
    // graph by reference or pointer.
    explicit CellGraph(AStarLocalSearch& search) : m_search(search), m_slots(256)
    {
        for (SearchNode& slot : m_slots)
            m_pointers.push_back(&slot);
    }

    // Rebuilds a search node from the index alone. The position's y holds the bits of the float
    // terrain height, not a rounded number: a height of 1.0 is stored as 1065353216.
    SearchNode nodeOf(Vertex v) const
    {
        SearchNode node;
        const float height = geom::terrainBase->getHeight(float(xOf(v)), float(zOf(v)));
        node.mPos = ai::MapPos(xOf(v), std::bit_cast<int32_t>(height), zOf(v));
        node.mUniqueValue = levelOf(v);
        return node;
    }
    // Returns the one edge list that the graph reuses, so the reference and its iterators hold
    // until the next call. Boost's searches finish a vertex's edges before they ask for the next
    // vertex's.
    const std::vector<Edge>& edgesOf(Vertex v) const
    {
        ++s_expansions;
        SearchNode node = nodeOf(v);
        // As long as m_slots; expand has to stay within 256 successors for both.
        float costs[256];
        const int32_t count = m_search.expand(&node, m_pointers.data(), costs);
        m_edges.clear();
        // The cost's fraction is cut off, so 22.6 becomes 22. From here on the costs are whole
        // numbers and their sums are exact, which lets the results be compared for equality.
        for (int32_t i = 0; i < count; ++i)
            m_edges.push_back({v, vertexOf(m_slots[size_t(i)].mPos.x, m_slots[size_t(i)].mPos.z,
                                           m_slots[size_t(i)].mUniqueValue),
                               int64_t(int32_t(costs[i]))});
        return m_edges;
    }
    int64_t estimate(Vertex v) const
    {
        SearchNode node = nodeOf(v);
        // Brings the heuristic to the scale of the step costs: an estimate of 10 counts as 160.
        // The conversion to an integer comes before the multiplication.
        return 16 * int64_t(m_search.heuristic(&node));
    }
    bool isGoal(Vertex v) const
    {
        SearchNode node = nodeOf(v);
        return m_search.isGoal(&node);
    }

    // Counts over all graphs, since a search makes its own CellGraph and drops it on return;
    // expansionsOf takes the difference.
    static inline size_t s_expansions = 0;

private:
    // Not owned: the local search must outlive the graph, and its start and goal nodes must be
    // initialized before the graph expands anything. The buffers below are mutable because Boost
    // reads the graph as const.
    AStarLocalSearch& m_search;
    mutable std::vector<SearchNode> m_slots;
    mutable std::vector<SearchNode*> m_pointers;
    mutable std::vector<Edge> m_edges;
};

// A dense map whose entries read as the default until written in the current search.
template <class T>
class StampedMap {
public:
    using key_type = Vertex;
    using value_type = T;
    using reference = T;
    using category = boost::read_write_property_map_tag;

    // The arrays are shared by copies because Boost takes property maps by value, and writes
    // through a copy must reach the original. Stamps start at 0, so the counter must be past 0
    // before the first search, or unwritten entries would read as zeros instead of the fallback.
    StampedMap(T fallback, const uint32_t* stamp)
        : m_values(std::make_shared<std::vector<T>>(c_vertexCount)),
          m_stamps(std::make_shared<std::vector<uint32_t>>(c_vertexCount, 0)), m_default(fallback), m_stamp(stamp)
    {
    }
    // An entry counts if its stamp equals the current one. With the counter at 5, a value written
    // in search 4 reads as the default, though it is still in memory.
    T read(Vertex v) const { return (*m_stamps)[v] == *m_stamp ? (*m_values)[v] : m_default; }
    void write(Vertex v, T value) const
    {
        (*m_values)[v] = value;
        (*m_stamps)[v] = *m_stamp;
    }

private:
    std::shared_ptr<std::vector<T>> m_values;
    std::shared_ptr<std::vector<uint32_t>> m_stamps;
    T m_default;
    // A pointer, not a copy, so one increment of the counter empties all the maps that share it.
    const uint32_t* m_stamp;
};

// Boost calls get and put unqualified; they are found through the map's namespace, so they have to
// stay in pf.
template <class T>
T get(const StampedMap<T>& map, Vertex v)
{
    return map.read(v);
}
template <class T>
void put(const StampedMap<T>& map, Vertex v, T value)
{
    map.write(v, value);
}

// Thrown by the goal visitors to leave a Boost search early, with the goal vertex it reached.
struct Found {
    Vertex vertex;
};

// Runs the search for its side effect on the counter and drops its result. A counter that goes
// from 1000 to 1450 means 450 expansions.
template <class Search, class Pair>
size_t expansionsOf(Search search, const Pair& pair)
{
    const size_t before = CellGraph::s_expansions;
    search(pair);
    return CellGraph::s_expansions - before;
}

} // namespace pf

namespace boost {

// Boost learns the graph's types from this specialization, which has to be visible before the
// searches are instantiated. The void iterators stand for kinds of traversal that the graph
// doesn't offer.
template <>
struct graph_traits<pf::CellGraph> {
    using vertex_descriptor = pf::Vertex;
    using edge_descriptor = pf::Edge;
    using out_edge_iterator = std::vector<pf::Edge>::const_iterator;
    using directed_category = directed_tag;
    using edge_parallel_category = allow_parallel_edge_tag;
    struct traversal_category : incidence_graph_tag, vertex_list_graph_tag {};
    using degree_size_type = std::size_t;
    using vertices_size_type = std::size_t;
    using edges_size_type = std::size_t;
    using vertex_iterator = const pf::Vertex*;
    using adjacency_iterator = void;
    using in_edge_iterator = void;
    using edge_iterator = void;
    // All bits set, far above the last real index of 786,431.
    static vertex_descriptor null_vertex() { return ~pf::Vertex(0); }
};

} // namespace boost

namespace pf {

std::pair<std::vector<Edge>::const_iterator, std::vector<Edge>::const_iterator> out_edges(Vertex v,
                                                                                       const CellGraph& g)
{
    // One call supplies both iterators. Asking edgesOf separately for begin and end would refill
    // the list in between and spoil the first iterator.
    const std::vector<Edge>& edges = g.edgesOf(v);
    return {edges.begin(), edges.end()};
}
Vertex source(const Edge& e, const CellGraph&) { return e.source; }
Vertex target(const Edge& e, const CellGraph&) { return e.target; }
// Not a cheap query: it expands the vertex again, adds to s_expansions and replaces the edge list
// in use.
std::size_t out_degree(Vertex v, const CellGraph& g) { return g.edgesOf(v).size(); }
std::size_t num_vertices(const CellGraph&) { return c_vertexCount; }

// Holds a pointer so that Boost can copy it freely; the graph must live as long as the search.
class Heuristic : public boost::astar_heuristic<CellGraph, int64_t> {
public:
    explicit Heuristic(const CellGraph& g) : m_graph(&g) {}
    int64_t operator()(Vertex v) const { return m_graph->estimate(v); }

private:
    const CellGraph* m_graph;
};

class GoalVisitor : public boost::default_astar_visitor {
public:
    explicit GoalVisitor(const CellGraph& g) : m_graph(&g) {}
    // Called when a vertex leaves the queue, not when it is first seen, so the goal is accepted at
    // the same point as in a textbook A*. The exception is the way out, because the search has no
    // return value for stopping.
    void examine_vertex(Vertex v, const CellGraph&) const
    {
        if (m_graph->isGoal(v))
            throw Found{v};
    }

private:
    const CellGraph* m_graph;
};

class DijkstraGoalVisitor : public boost::default_dijkstra_visitor {
public:
    explicit DijkstraGoalVisitor(const CellGraph& g) : m_graph(&g) {}
    // With no negative step costs, a vertex's distance is final once Dijkstra takes it from the
    // queue, so the first goal met has the lowest cost.
    void examine_vertex(Vertex v, const CellGraph&) const
    {
        if (m_graph->isGoal(v))
            throw Found{v};
    }

private:
    const CellGraph* m_graph;
};

// Boost's searches with their maps, kept between searches.
class BoostSearches {
public:
    // The fallbacks are the state an initialized search would start from: infinite distances and
    // costs, and white for undiscovered. The maps keep the address of m_stamp, so this object must
    // stay where it was built.
    BoostSearches()
        : m_predecessor(0, &m_stamp), m_cost(std::numeric_limits<int64_t>::max(), &m_stamp),
          m_distance(std::numeric_limits<int64_t>::max(), &m_stamp), m_color(boost::white_color, &m_stamp)
    {
    }

    // The goal's cost, -1 when none is found.
    int64_t astar(AStarLocalSearch& search, Vertex start)
    {
        CellGraph graph(search);
        // Discards the previous search's entries in all the maps at once. It has to come before
        // the puts below, which would otherwise be discarded with them.
        ++m_stamp;
        // The no_init form leaves the start's values to the caller and skips a pass over all
        // 786,432 vertices.
        put(m_distance, start, int64_t(0));
        put(m_cost, start, graph.estimate(start));
        put(m_predecessor, start, start);
        auto weight = boost::make_function_property_map<Edge>([](const Edge& e) { return e.cost; });
        try {
            // The vertex is its own index into the dense maps. closed_plus keeps infinity at
            // infinity, where a plain sum with the largest int64_t would overflow.
            boost::astar_search_no_init(graph, start, Heuristic(graph), GoalVisitor(graph), m_predecessor, m_cost,
                                        m_distance, weight, m_color, boost::typed_identity_property_map<Vertex>(),
                                        std::less<int64_t>(), boost::closed_plus<int64_t>(),
                                        std::numeric_limits<int64_t>::max(), int64_t(0));
        } catch (const Found& found) {
            // Read from the distance map, as the cost map also includes the estimate.
            return get(m_distance, found.vertex);
        }
        // A normal return means the queue ran empty without a goal.
        return -1;
    }
    int64_t dijkstra(AStarLocalSearch& search, Vertex start)
    {
        CellGraph graph(search);
        // The counter is shared with astar, so either search also invalidates what the other left
        // in the maps.
        ++m_stamp;
        put(m_distance, start, int64_t(0));
        put(m_predecessor, start, start);
        auto weight = boost::make_function_property_map<Edge>([](const Edge& e) { return e.cost; });
        try {
            boost::dijkstra_shortest_paths_no_init(graph, start, m_predecessor, m_distance, weight,
                                                   boost::typed_identity_property_map<Vertex>(), std::less<int64_t>(),
                                                   boost::closed_plus<int64_t>(), int64_t(0),
                                                   DijkstraGoalVisitor(graph), m_color);
        } catch (const Found& found) {
            // The stamp has not moved since the search, so its distances are still readable here.
            return get(m_distance, found.vertex);
        }
        return -1;
    }

private:
    uint32_t m_stamp = 0;
    StampedMap<Vertex> m_predecessor;
    StampedMap<int64_t> m_cost;
    StampedMap<int64_t> m_distance;
    StampedMap<boost::default_color_type> m_color;
};

} // namespace pf

namespace {

struct Pair {
    ai::MapPos from;
    ai::MapPos to;
};

// Members are destroyed in reverse order, so the vehicle goes before the map it was given, and the
// map before the demo level. Keep that order when adding members.
struct World {
    halvo::test::SteadyAITimer timer;
    std::unique_ptr<halvo::test::DemoLevel> demo;
    std::unique_ptr<LocalMap> map;
    std::unique_ptr<Vehicle> vehicle;
    std::vector<Pair> pairs;
    pf::BoostSearches boost;
    AStar engine;
};

// Set while main's World is alive; the helpers and benchmarks below use it without a check.
World* g_world = nullptr;

// A local search for the pair, set up and with its start and goal levels
// worked out, as the engine's copy has them when it expands.
void setUp(AStarLocalSearch& search, const ai::MapPos& from, const ai::MapPos& to)
{
    search.setUp(g_world->vehicle.get(), from, to, 0.0f, 0.0f);
}

// Also needed for its effect on the search: the two init calls work out the levels that expand
// relies on, so it runs before a CellGraph uses the search.
pf::Vertex startVertex(AStarLocalSearch& search)
{
    SearchNode goal, start;
    search.initGoalNode(&goal);
    search.initStartNode(&start);
    return pf::vertexOf(start.mPos.x, start.mPos.z, start.mUniqueValue);
}

// Our search and its path, as the facade reads it; the path's length, -1 when none.
int32_t ours(const Pair& pair, ai::MapPos* points, int32_t* levels)
{
    AStarLocalSearch search;
    setUp(search, pair.from, pair.to);
    if (!g_world->engine.searchToEnd(&search))
        return -1;
    // The path is read before the reset that readies the engine for the next search. The arrays
    // passed in must hold 2048 entries.
    const int32_t count = g_world->engine.getPath(points, 2048, levels);
    g_world->engine.reset();
    return count;
}

int32_t ours(const Pair& pair)
{
    // Reused by each call, so the timed runs don't set up the arrays anew; two calls must not
    // overlap.
    static ai::MapPos points[2048];
    static int32_t levels[2048];
    return ours(pair, points, levels);
}

// The cost of our path, -1 when none was found.
int64_t oursCost(const Pair& pair)
{
    ai::MapPos points[2048];
    int32_t levels[2048];
    const int32_t count = ours(pair, points, levels);
    if (count < 0)
        return -1;
    // The cost along the path: each step is an edge of the graph (the last
    // node stands on the exact goal, inside the cell the edge leads to).
    AStarLocalSearch costs;
    // A second local search for the same pair, used just to price the steps, as the one that found
    // the path is gone once ours returns.
    setUp(costs, pair.from, pair.to);
    startVertex(costs);
    pf::CellGraph graph(costs);
    int64_t total = 0;
    // Starts at the second point; a path of one point has no steps and costs 0.
    for (int32_t i = 1; i < count; ++i) {
        const pf::Vertex from = pf::vertexOf(points[i - 1].x, points[i - 1].z, levels[i - 1]);
        const int32_t level = levels[i];
        // Clears the bits below the cell size of the level. On level 2 the mask is ~3, so x values
        // 504 to 507 all compare as 504; on level 0 it keeps every bit.
        const int32_t mask = ~((1 << level) - 1);
        bool stepped = false;
        for (const pf::Edge& e : graph.edgesOf(from))
            if (pf::levelOf(e.target) == level && (pf::xOf(e.target) & mask) == (points[i].x & mask) &&
                (pf::zOf(e.target) & mask) == (points[i].z & mask)) {
                total += e.cost;
                stepped = true;
                break;
            }
        // Tells a path with a step that matches no edge (-2) from no path at all (-1). Callers
        // that test for a negative value treat both as failures.
        if (!stepped)
            return -2;
    }
    return total;
}

int64_t boostAStar(const Pair& pair)
{
    AStarLocalSearch search;
    setUp(search, pair.from, pair.to);
    const pf::Vertex start = startVertex(search);
    return g_world->boost.astar(search, start);
}

int64_t boostDijkstra(const Pair& pair)
{
    AStarLocalSearch search;
    setUp(search, pair.from, pair.to);
    const pf::Vertex start = startVertex(search);
    return g_world->boost.dijkstra(search, start);
}

const Pair c_corner{{2, 0, 2}, {506, 0, 506}};

void runOursCorner(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ours(c_corner));
}
void runBoostAStarCorner(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(boostAStar(c_corner));
}
void runBoostDijkstraCorner(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(boostDijkstra(c_corner));
}
void runOursPairs(benchmark::State& state)
{
    // One iteration covers the whole list, so the reported time is for all the pairs together and
    // not for one search.
    for (auto _ : state)
        for (const Pair& pair : g_world->pairs)
            benchmark::DoNotOptimize(ours(pair));
}
void runBoostAStarPairs(benchmark::State& state)
{
    for (auto _ : state)
        for (const Pair& pair : g_world->pairs)
            benchmark::DoNotOptimize(boostAStar(pair));
}
void runBoostDijkstraPairs(benchmark::State& state)
{
    for (auto _ : state)
        for (const Pair& pair : g_world->pairs)
            benchmark::DoNotOptimize(boostDijkstra(pair));
}
void runGenerate(benchmark::State& state)
{
    for (auto _ : state) {
        // A new map is made in each iteration here and in runLoad, so both times include that cost
        // and can be compared.
        std::unique_ptr<LocalMap> map = halvo::test::makeDemoInfantryMap();
        halvo::test::generateDemoInfantryMap(*map);
    }
}
void runLoad(benchmark::State& state)
{
    for (auto _ : state) {
        std::unique_ptr<LocalMap> map = halvo::test::makeDemoInfantryMap();
        // Reads the files that main saves before it starts the benchmarks.
        if (!map->loadAIMaps(halvo::test::c_demoPathfindingFolder))
            state.SkipWithError("the saved maps did not load");
    }
}

// The 100 pairs: random free level-0 cells that Dijkstra connects.
void choosePairs()
{
    // A fixed seed, so repeated runs of one build over the same map choose the same pairs.
    std::mt19937 random(20260214);
    std::uniform_int_distribution<int32_t> place(0, pf::c_side - 1);
    const CellMap& level0 = *g_world->map->getLevelMap(0);
    auto freeCell = [&] {
        // Draws until a pixel of 0 turns up, so the map must have at least one free cell.
        for (;;) {
            ai::MapPos p(place(random), 0, place(random));
            if (level0.getPixel(p) == 0)
                return p;
        }
    };
    while (g_world->pairs.size() < 100) {
        // Braces evaluate from left to right, so the start is drawn before the goal and the
        // sequence stays repeatable.
        Pair pair{freeCell(), freeCell()};
        // Pairs with no route give -1 and are drawn again. A cost of 0 is kept.
        if (boostDijkstra(pair) >= 0)
            g_world->pairs.push_back(pair);
    }
}

void reportCosts()
{
    const int64_t corner[3] = {oursCost(c_corner), boostAStar(c_corner), boostDijkstra(c_corner)};
    std::printf("corner (2, 2) -> (506, 506): cost ours %lld, Boost A* %lld, Dijkstra %lld\n",
                (long long)corner[0], (long long)corner[1], (long long)corner[2]);
    {
        AStarLocalSearch search;
        setUp(search, c_corner.from, c_corner.to);
        // Run without ours(), which would reset the engine: the node count and visited positions
        // are read from it afterwards. The Boost searches inside the printf leave the engine
        // alone.
        g_world->engine.searchToEnd(&search);
        // Static, so an array of the engine's full node limit stays off the stack.
        static ai::MapPos closed[AStar::c_nodeLimit];
        const int32_t expanded = g_world->engine.getVisitedPositions(closed, AStar::c_nodeLimit);
        std::printf("corner: our engine held %d nodes and expanded %d; Boost's A* expanded %zu, Dijkstra %zu\n",
                    g_world->engine.getNodeCount(), expanded, pf::expansionsOf(boostAStar, c_corner),
                    pf::expansionsOf(boostDijkstra, c_corner));
        g_world->engine.reset();
    }
    int same = 0, failed = 0, astarOff = 0;
    int64_t worst = 0, sumOurs = 0, sumBest = 0;
    for (const Pair& pair : g_world->pairs) {
        const int64_t o = oursCost(pair), a = boostAStar(pair), d = boostDijkstra(pair);
        // Pairs without a priced path leave before the sums, so both totals cover the same pairs.
        // They are also left out of the Boost A* count.
        if (o < 0) {
            ++failed;
            continue;
        }
        same += o == d ? 1 : 0;
        astarOff += a != d ? 1 : 0;
        // The excess over Dijkstra's cost: 1050 against an optimum of 1000 gives 50, or 5% if it
        // were the only pair.
        worst = std::max(worst, o - d);
        sumOurs += o;
        sumBest += d;
    }
    std::printf("pairs: %zu; ours found %zu, %d at the optimum, worst excess %lld (total %lld against %lld, +%.3f%%); "
                "Boost A* off the optimum %d times\n",
                g_world->pairs.size(), g_world->pairs.size() - size_t(failed), same, (long long)worst,
                (long long)sumOurs, (long long)sumBest, sumBest > 0 ? 100.0 * double(sumOurs - sumBest) / double(sumBest) : 0.0,
                astarOff);
}

} // namespace

int main(int argc, char** argv)
{
    // Registered before the World exists and shut down after its block ends, so the World's
    // members are destroyed while the engine still runs.
    registerEngineModules();
    {
        World world;
        g_world = &world;
        world.demo = std::make_unique<halvo::test::DemoLevel>(HALVO_SOURCE_DIR);
        if (!world.demo->ok() || !world.demo->host()) {
            std::fprintf(stderr, "the demo level could not be hosted\n");
            return 1;
        }
        // Set before the map is made, so whatever is drawn from this generator from here on starts
        // from the same state in each run.
        sharedRandom.setState(20260214);
        world.map = halvo::test::makeDemoInfantryMap();
        // The clock covers the generation alone; making the empty map is left out, unlike in the
        // Generate benchmark.
        const auto begin = std::chrono::steady_clock::now();
        halvo::test::generateDemoInfantryMap(*world.map);
        const double generation = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        std::printf("generating the demo's InfantryMap: %.3f s (goal: at most 2 s)\n", generation);
        // The Load benchmark and the size report below depend on these files, so saving comes
        // before both.
        world.map->saveAIMaps(halvo::test::c_demoPathfindingFolder);
        for (int level = 0; level <= 2; ++level) {
            const std::string name = std::string(halvo::test::c_demoPathfindingFolder) + "InfantryMapLevel" +
                                     std::to_string(level) + ".raw";
            std::printf("%s: %ju bytes\n", name.c_str(), std::uintmax_t(std::filesystem::file_size(name)));
        }
        world.vehicle = std::make_unique<Vehicle>("Infantry", world.map.get(), 0);
        // Needs the map for free cells and the vehicle for its searches, so both are in place by
        // now. reportCosts then needs the chosen pairs.
        choosePairs();
        reportCosts();

        // Registered at run time, once the world is ready. The names must match those in the ratio
        // table below.
        benchmark::RegisterBenchmark("OursCorner", runOursCorner)->UseRealTime()->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BoostAStarCorner", runBoostAStarCorner)->UseRealTime()->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BoostDijkstraCorner", runBoostDijkstraCorner)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("OursPairs", runOursPairs)->UseRealTime()->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BoostAStarPairs", runBoostAStarPairs)->UseRealTime()->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BoostDijkstraPairs", runBoostDijkstraPairs)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        // Fixed at three iterations instead of letting the library choose a count.
        benchmark::RegisterBenchmark("Generate", runGenerate)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
        benchmark::RegisterBenchmark("Load", runLoad)->UseRealTime()->Unit(benchmark::kMillisecond);
        // A ratio is the second benchmark's time over the first's: 6 ms for Boost against 2 ms for
        // ours gives 3. A goal of 1.0 thus asks that the first be no slower, and 0.0 sets no bar.
        halvo::bench::runWithRatios(argc, argv,
                                    {{"corner search, Boost A* over ours", "OursCorner", "BoostAStarCorner", 1.0},
                                     {"100 pairs, Boost A* over ours", "OursPairs", "BoostAStarPairs", 1.0},
                                     // Dijkstra gives the optimum's cost; its time is for scale.
                                     {"corner search, Boost Dijkstra over ours", "OursCorner", "BoostDijkstraCorner", 0.0},
                                     {"100 pairs, Boost Dijkstra over ours", "OursPairs", "BoostDijkstraPairs", 0.0},
                                     {"generation over loading the files", "Load", "Generate", 1.0}});
        // Cleared before the World goes out of scope, so the pointer doesn't outlive it.
        g_world = nullptr;
    }
    shutdownEngineModules();
    return 0;
}
