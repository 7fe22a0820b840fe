// Sphere queries of the collision pass: 1,000 queries of radius 20 among
// 10,000 world objects on a 2048 x 2048 level, through the quad-tree culler,
// a scan of every object, and a Boost.Geometry R-tree over the same spheres.
// All three must give the same objects. The scan reads the objects; the
// culler reads its entries' copies of position and radius, and the R-tree
// holds each object's box and the sphere test reads copied positions and
// radii (the R-tree's own best case).
//
// Prints the quad tree's time beside its goal (under 50 ms) and its ratio to
// the scan (goal at least 10x), on one core, headless.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>

#include "BenchSupport.h"
#include "Engine/Core/ClassManager.h"
#include "Engine/Core/IModule.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/PlayerObject.h"
#include "Engine/WorldObject/QuadTreeCuller.h"
#include "tests/Engine/World/TestWorld.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

namespace {

constexpr int c_objects = 10000;
constexpr int c_queries = 1000;
// Each method adds the object's own radius to this one: an object of radius 2 is found when its
// centre is less than 22 from the query point.
constexpr float c_queryRadius = 20.0f;
constexpr float c_level = 2048.0f;

using Point = bg::model::point<float, 3, bg::cs::cartesian>;
using Box = bg::model::box<Point>;
using RTree = bgi::rtree<std::pair<Box, uint32_t>, bgi::rstar<16>>;

// Index i means the same object in objects, positions, radii and the R-tree's values. The
// comparison of results relies on this, so the vectors must grow together and never be reordered.
struct Scene {
    std::vector<IModule*> modules;
    std::vector<IObject*> objects;
    std::vector<Vec3> positions;
    std::vector<float> radii;
    std::vector<Vec3> queries;
    QuadTreeCuller* culler = nullptr;
    RTree rtree;

    Scene()
    {
        classManager = new ClassManager();
        // All three modules are registered before the singletons are made, and those exist before
        // the first init, so an init can use what another module provides.
        for (IModule* module : {createModule_Engine_Core(), createModule_Engine_World(), createModule_Engine_WorldObject()}) {
            classManager->registerModule(module);
            modules.push_back(module);
        }
        classManager->createSingletons();
        for (IModule* module : modules)
            module->init();

        // The fixed seed repeats the same scene on every run of a build. All three methods share
        // the scene, so their results stay comparable whatever numbers are drawn.
        std::mt19937 random(2048);
        std::uniform_real_distribution<float> across(0.0f, c_level), height(1.0f, 50.0f), size(0.5f, 3.0f);
        culler = new QuadTreeCuller();
        // The centre (1024, 0, 1024) is the middle of the range from which x and z are drawn.
        culler->init(Vec3(c_level / 2, 0, c_level / 2), c_level / 4, 32.0f, 2448.155f);
        std::vector<std::pair<Box, uint32_t>> boxes;
        for (uint32_t i = 0; i < c_objects; ++i) {
            auto* object =
                static_cast<IObject*>(classManager->createInstance(PlayerObject::c_classId, IObject::c_iid, nullptr));
            halvo::test::attachGeometry(object, size(random));
            Vec3 p(across(random), height(random), across(random));
            object->setAbsolutePosition(p);
            // The radius is read once, after the geometry is attached, and the same value goes to
            // the culler, the radii and the R-tree's box.
            float r = object->getBoundingRadius();
            // The entry keeps a copy of position and radius, as the object
            // manager's entries do; these objects never move afterwards, so
            // there is no change to pass on.
            culler->keepCopy(culler->addObject(p, r, object));
            objects.push_back(object);
            positions.push_back(p);
            radii.push_back(r);
            // The box encloses the bounding sphere: a centre at x = 100 with radius 2 spans 98 to
            // 102. The index i travels with it and leads back to the object.
            boxes.emplace_back(Box(Point(p.x - r, p.y - r, p.z - r), Point(p.x + r, p.y + r, p.z + r)), i);
        }
        // Given the whole range at once, Boost packs the tree in bulk instead of inserting box by
        // box.
        rtree = RTree(boxes.begin(), boxes.end());
        for (int i = 0; i < c_queries; ++i)
            queries.emplace_back(across(random), height(random), across(random));
    }

    ~Scene()
    {
        // Objects go first, while the culler and their modules are still up. The modules then shut
        // down in reverse order of registration, and none is released until all have shut down.
        for (IObject* object : objects)
            object->destroy();
        culler->release();
        for (auto it = modules.rbegin(); it != modules.rend(); ++it)
            (*it)->shutdown();
        for (IModule* module : modules)
            module->release();
    }
};

Scene& scene()
{
    // The scene is built on the first call and shared by the benchmarks and the summary, so
    // nothing may change its objects between runs.
    static Scene s;
    return s;
}

// Each query's objects, as indexes, sorted.
using Results = std::vector<std::vector<uint32_t>>;

void byQuadTree(Scene& s, ObjectList& found, Results* results)
{
    for (const Vec3& q : s.queries) {
        // The caller owns the list and passes it in again, so its storage can be reused. Clearing
        // it keeps one query's objects out of the next.
        found.clear();
        s.culler->getObjectsInSphere(q, c_queryRadius, found, nullptr);
        benchmark::DoNotOptimize(found.data());
        // Timed runs pass null here. The lookup below searches up to 10,000 pointers for each
        // object found and would swamp the time of the query itself.
        if (results != nullptr) {
            std::vector<uint32_t> ids;
            for (IObject* o : found)
                ids.push_back(uint32_t(std::find(s.objects.begin(), s.objects.end(), o) - s.objects.begin()));
            // The tree returns objects in its own order, so the indexes are sorted before they can
            // be compared with the scan's, which are ascending already.
            std::sort(ids.begin(), ids.end());
            results->push_back(ids);
        }
    }
}

void byScan(Scene& s, ObjectList& found, Results* results)
{
    for (const Vec3& q : s.queries) {
        found.clear();
        std::vector<uint32_t> ids;
        for (uint32_t i = 0; i < s.objects.size(); ++i) {
            IObject* object = s.objects[i];
            float reach = object->getBoundingRadius() + c_queryRadius;
            // Comparing squares avoids a square root: with a reach of 22 the limit is 484. The
            // comparison is strict, so spheres that just touch do not count, and the R-tree's test
            // must stay the same.
            if (distanceSquared(q, object->getAbsoluteMatrix().getTranslation()) < reach * reach) {
                found.push_back(object);
                if (results != nullptr)
                    ids.push_back(i);
            }
        }
        benchmark::DoNotOptimize(found.data());
        if (results != nullptr)
            results->push_back(ids);
    }
}

void byRTree(Scene& s, std::vector<std::pair<Box, uint32_t>>& hits, Results* results)
{
    for (const Vec3& q : s.queries) {
        hits.clear();
        // This box encloses the query sphere, so it can admit too much but misses no object the
        // sphere test would accept. An object of radius 2 offset by 18 on each axis meets the box,
        // but its squared distance of 972 exceeds 484 and it is dropped below.
        Box around(Point(q.x - c_queryRadius, q.y - c_queryRadius, q.z - c_queryRadius),
                   Point(q.x + c_queryRadius, q.y + c_queryRadius, q.z + c_queryRadius));
        s.rtree.query(bgi::intersects(around), std::back_inserter(hits));
        // The indexes are this method's answer, so they are gathered in timed runs too. Only the
        // sorting is left to the comparison.
        std::vector<uint32_t> ids;
        for (const auto& hit : hits) {
            float reach = s.radii[hit.second] + c_queryRadius;
            if (distanceSquared(q, s.positions[hit.second]) < reach * reach)
                ids.push_back(hit.second);
        }
        benchmark::DoNotOptimize(ids.data());
        if (results != nullptr) {
            std::sort(ids.begin(), ids.end());
            results->push_back(ids);
        }
    }
}

void BM_QuadTreeSpheres(benchmark::State& state)
{
    ObjectList found;
    for (auto _ : state)
        byQuadTree(scene(), found, nullptr);
    // One iteration runs all 1,000 queries, so items per second means queries per second, while
    // the reported time is for the whole set.
    state.SetItemsProcessed(state.iterations() * c_queries);
}

void BM_ScanSpheres(benchmark::State& state)
{
    ObjectList found;
    for (auto _ : state)
        byScan(scene(), found, nullptr);
    state.SetItemsProcessed(state.iterations() * c_queries);
}

void BM_RTreeSpheres(benchmark::State& state)
{
    std::vector<std::pair<Box, uint32_t>> hits;
    for (auto _ : state)
        byRTree(scene(), hits, nullptr);
    state.SetItemsProcessed(state.iterations() * c_queries);
}

BENCHMARK(BM_QuadTreeSpheres)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanSpheres)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RTreeSpheres)->Unit(benchmark::kMillisecond);

// The fastest of several runs of all 1,000 queries, in milliseconds.
template <class Run>
double bestMilliseconds(Run run)
{
    // Any real run is shorter than this start value. The minimum is kept because other work on the
    // machine can only lengthen a run.
    double best = 1e30;
    for (int i = 0; i < 15; ++i) {
        auto start = std::chrono::steady_clock::now();
        run();
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

int summary()
{
    Scene& s = scene();
    Results quad, scan, rtree;
    ObjectList found;
    std::vector<std::pair<Box, uint32_t>> hits;
    // These first passes are untimed and collect the indexes for comparison. They also leave found
    // and hits with storage for the timed runs.
    byQuadTree(s, found, &quad);
    byScan(s, found, &scan);
    byRTree(s, hits, &rtree);
    size_t total = 0;
    for (const auto& r : quad)
        total += r.size();
    // Equality is checked query by query and index by index, so one object missing from one query
    // is enough to print NO.
    bool same = quad == scan && quad == rtree;
    double quadMs = bestMilliseconds([&] { byQuadTree(s, found, nullptr); });
    double scanMs = bestMilliseconds([&] { byScan(s, found, nullptr); });
    double rtreeMs = bestMilliseconds([&] { byRTree(s, hits, nullptr); });
    std::printf("\n%d sphere queries (radius %.0f) among %d objects, %zu objects found, same results: %s\n",
                c_queries, c_queryRadius, c_objects, total, same ? "yes" : "NO");
    std::printf("quad tree   %8.3f ms   goal < 50 ms: %s\n", quadMs, quadMs < 50.0 ? "met" : "MISSED");
    // The ratio is how many times faster the quad tree is: 200 ms against 10 ms prints 20.0 and
    // meets the goal.
    std::printf("scan        %8.3f ms   scan / quad tree = %.1f, goal >= 10: %s\n", scanMs, scanMs / quadMs,
                scanMs / quadMs >= 10.0 ? "met" : "MISSED");
    std::printf("R-tree      %8.3f ms   R-tree / quad tree = %.2f\n", rtreeMs, rtreeMs / quadMs);
    // Only differing results give a non-zero value; a missed time goal is printed but does not
    // change it.
    return same ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) { return halvo::bench::runThenSummarise(argc, argv, summary); }
