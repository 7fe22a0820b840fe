// The grid collision mesh's query (collide) on a 256 x 256 height field of
// one-unit cells (131,072 triangles; a top grid of 16 x 16 patches of 16 x 16
// cells, each cell listing the triangles whose (x, z) bounds touch it, as the
// demo generator's writer lists them) beside a brute force that runs the same
// one-sided segment/triangle test on every triangle. Two sets of 1,000
// segments: vertical (falling objects, ground probes) and 30 degrees below
// the horizontal. Where the brute force finds exactly one hit, the grid must
// report the same point; the grid should answer at least 100 times faster.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "BenchRatio.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/GeomCollision/GridCollisionMesh.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Math/SegmentTriangle.h"
#include "tests/Engine/IoFile/MemoryFileSystem.h"

using namespace tovi::kov2;
using namespace tovi::kov2::geom;

namespace {

// The cells of 16 patches of 16 add up to the 256 of the field, so a patch cell is exactly one
// field cell. The vertices number 257 a side.
constexpr int c_side = 256;
constexpr int c_topCells = 16;
constexpr int c_patchCells = 16;
constexpr size_t c_segments = 1000;

// The direction is the whole displacement, not a unit vector: the segment ends at start +
// direction.
struct Segment {
    Vec3 start;
    Vec3 direction;
};

// The position means something only when hit is true.
struct Answer {
    bool hit = false;
    Vec3 position;
};

// The waves reach at most 2 and the steps at most 4 x 0.37 = 1.48, so the surface stays below
// 3.48, under the height of 4 where the segments start. The steps make neighbouring vertices jump,
// so the field is not smooth.
float height(int x, int z)
{
    return 2.0f * std::sin(static_cast<float>(x) * 0.3f) * std::cos(static_cast<float>(z) * 0.21f) +
           0.37f * static_cast<float>((x * 7 + z * 13) % 5);
}

// Builds the mesh's byte stream in memory. Values are appended as they lie in memory, with no
// padding between them, so the item types must be plain data.
class Writer {
public:
    template <class T>
    void value(T v)
    {
        const auto* p = reinterpret_cast<const uint8_t*>(&v);
        bytes->insert(bytes->end(), p, p + sizeof(T));
    }
    template <class T>
    void array(const std::vector<T>& items)
    {
        // A 32-bit count goes before the items; an empty array is therefore four zero bytes and
        // still holds its place in the stream.
        value(static_cast<uint32_t>(items.size()));
        const auto* p = reinterpret_cast<const uint8_t*>(items.data());
        bytes->insert(bytes->end(), p, p + items.size() * sizeof(T));
    }

    std::shared_ptr<std::vector<uint8_t>> bytes = std::make_shared<std::vector<uint8_t>>();
};

// Holds the triangles twice: as plain arrays for the brute force and as the loaded grid mesh. The
// constructor must fill the arrays before streamBytes turns them into the stream that the mesh
// loads.
struct HeightField {
    HeightField()
    {
        for (int z = 0; z <= c_side; ++z)
            for (int x = 0; x <= c_side; ++x)
                positions.push_back(Vec3(static_cast<float>(x), height(x, z), static_cast<float>(z)));
        for (int z = 0; z < c_side; ++z)
            for (int x = 0; x < c_side; ++x) {
                // Vertices are stored by rows of 257 along x. The first cell has a = 0, b = 1, c =
                // 257 and d = 258.
                uint32_t a = static_cast<uint32_t>(z * (c_side + 1) + x);
                uint32_t b = a + 1;
                uint32_t c = a + c_side + 1;
                uint32_t d = c + 1;
                // Wound so that the normals face up: normalize((c - b) x (b - a)).
                addTriangle(a, b, c);
                addTriangle(b, d, c);
            }
        mesh.reset(new GridCollisionMesh());
        RefPtr<halvo::test::MemoryFileStream> stream(new halvo::test::MemoryFileStream(streamBytes(), OARead));
        if (!mesh->load(stream.get()))
            std::printf("the grid mesh was refused\n");
    }

    // Adds one normal for every three indexes, so triangle t has its normal at t and its corners
    // from t * 3. The corners' order decides the side the normal faces, and with it which side the
    // one-sided test hits.
    void addTriangle(uint32_t a, uint32_t b, uint32_t c)
    {
        indexes.insert(indexes.end(), {a, b, c});
        Vec3 n = cross(positions[c] - positions[b], positions[b] - positions[a]);
        n.normalize();
        normals.push_back(n);
    }

    // The triangles whose (x, z) bounds touch each cell of each patch.
    std::shared_ptr<std::vector<uint8_t>> streamBytes()
    {
        // A patch is 256 / 16 = 16 units wide, which makes one cell a unit.
        const float width = static_cast<float>(c_side) / c_topCells;
        const float cellsPerUnit = c_patchCells / width;
        const uint32_t triangles = static_cast<uint32_t>(normals.size());
        Writer w;
        w.value<uint32_t>(2);
        for (float f : {0.0f, 0.0f, static_cast<float>(c_side), static_cast<float>(c_side)})
            w.value(f);
        w.value<uint32_t>(c_topCells);
        std::vector<uint32_t> topStarts;
        std::vector<uint16_t> topLists;
        // Each top cell lists one patch, the one with its own number, then the end mark 0xFFFF.
        // The starts are therefore 0, 2, 4 and so on, and the patch numbers stop at 255, far from
        // the mark.
        for (uint32_t p = 0; p < c_topCells * c_topCells; ++p) {
            topStarts.push_back(static_cast<uint32_t>(topLists.size()));
            topLists.insert(topLists.end(), {static_cast<uint16_t>(p), 0xFFFF});
        }
        // From here on the order of the writes is the stream's layout; the empty arrays must be
        // written too, or everything after them would shift.
        w.array(topStarts);
        w.array(topLists);
        w.array(positions);
        w.array(indexes);
        w.array(std::vector<Vec3>());
        w.array(std::vector<uint32_t>());
        w.array(std::vector<uint8_t>(triangles, 1));
        w.array(normals);
        w.value<uint32_t>(c_topCells * c_topCells);
        // The outer loop goes along x, so patch number i * 16 + j matches the top cell that lists
        // it. Patch 17 covers 16 to 32 on both axes.
        for (int i = 0; i < c_topCells; ++i)
            for (int j = 0; j < c_topCells; ++j) {
                float minX = static_cast<float>(i) * width;
                float minZ = static_cast<float>(j) * width;
                std::vector<std::vector<uint32_t>> cells(c_patchCells * c_patchCells);
                // Every patch goes through all 131,072 triangles, some 33 million bounds in all.
                // It is slow but runs once, outside the timed loops.
                for (uint32_t t = 0; t < triangles; ++t) {
                    float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
                    for (int k = 0; k < 3; ++k) {
                        const Vec3& v = positions[indexes[t * 3 + k]];
                        lo[0] = std::min(lo[0], v.x);
                        hi[0] = std::max(hi[0], v.x);
                        lo[1] = std::min(lo[1], v.z);
                        hi[1] = std::max(hi[1], v.z);
                    }
                    // Clamping keeps the range inside the patch and leaves it empty for a triangle
                    // elsewhere: in the patch at x = 16, a triangle from 3 to 4 gives x0 = 0 and
                    // x1 = -12. Bounds that only touch an edge count, so a triangle from 3 to 4 in
                    // the first patch is listed under both x = 3 and x = 4.
                    int x0 = std::max(0, static_cast<int>(std::floor((lo[0] - minX) * cellsPerUnit)));
                    int x1 = std::min(c_patchCells - 1, static_cast<int>(std::floor((hi[0] - minX) * cellsPerUnit)));
                    int z0 = std::max(0, static_cast<int>(std::floor((lo[1] - minZ) * cellsPerUnit)));
                    int z1 = std::min(c_patchCells - 1, static_cast<int>(std::floor((hi[1] - minZ) * cellsPerUnit)));
                    for (int x = x0; x <= x1; ++x)
                        for (int z = z0; z <= z1; ++z)
                            cells[static_cast<size_t>(x * c_patchCells + z)].push_back(t);
                }
                std::vector<uint32_t> starts;
                std::vector<uint32_t> lists;
                // The cells' lists are joined into one array, each closed by 0xFFFFFFFF, with its
                // start noted. A cell without triangles still gets its mark.
                for (const std::vector<uint32_t>& listed : cells) {
                    starts.push_back(static_cast<uint32_t>(lists.size()));
                    lists.insert(lists.end(), listed.begin(), listed.end());
                    lists.push_back(0xFFFFFFFF);
                }
                for (float f : {minX, minZ, minX + width, minZ + width, cellsPerUnit})
                    w.value(f);
                w.value<uint32_t>(c_patchCells);
                w.value<uint8_t>(0);
                w.array(starts);
                // The 16-bit list stays empty because triangle numbers go up to 131,071; the
                // 32-bit list after it holds them.
                w.array(std::vector<uint16_t>());
                w.array(lists);
            }
        return w.bytes;
    }

    // The identity matrix keeps the mesh in the field's own coordinates, so the point can be
    // compared with the brute force's directly.
    Answer collide(const Segment& s)
    {
        Answer a;
        Vec3 normal;
        float auxiliary = 0.0f, depth = 0.0f, distance = 0.0f;
        a.hit = mesh->collide(0, Mat4::identity(), s.start, s.direction, normal, a.position, auxiliary, depth,
                              distance, nullptr);
        return a;
    }

    // Every triangle; the count of hits and the last one.
    int bruteForce(const Segment& s, Answer& a)
    {
        // With several hits the answer is the one with the highest triangle number, not the
        // nearest, which is why compareAnswers judges only segments with a single hit.
        int hits = 0;
        Vec3 end = s.start + s.direction;
        for (size_t t = 0; t < normals.size(); ++t) {
            Vec3 point;
            float depth = 0.0f, distance = 0.0f;
            if (!intersectSegmentTriangle(positions[indexes[t * 3]], positions[indexes[t * 3 + 1]],
                                          positions[indexes[t * 3 + 2]], normals[t], s.start, end, point, depth,
                                          distance, false))
                continue;
            ++hits;
            a.hit = true;
            a.position = point;
        }
        return hits;
    }

    std::vector<Vec3> positions;
    std::vector<uint32_t> indexes;
    std::vector<Vec3> normals;
    RefPtr<GridCollisionMesh> mesh;
};

// Built on the first call and kept until the program ends. main calls it before the benchmarks, so
// the building is not timed.
HeightField& field()
{
    static HeightField* f = new HeightField();
    return *f;
}

// Starting above the field anywhere over it: straight down 30 units, or 12
// units at 30 degrees below the horizontal in any heading.
const std::vector<Segment>& segments(bool vertical)
{
    static std::vector<Segment> lists[2];
    std::vector<Segment>& out = lists[vertical ? 1 : 0];
    // Each list is filled once and then reused, so the comparison and both timed sides get the
    // same segments. The fixed seeds repeat them from run to run.
    if (!out.empty())
        return out;
    std::mt19937 random(vertical ? 7 : 11);
    std::uniform_real_distribution<float> where(1.0f, static_cast<float>(c_side) - 1.0f);
    std::uniform_real_distribution<float> heading(0.0f, 6.2831853f);
    // The angle is 30 degrees in radians, so a slanted segment of 12 units drops 6, from 4 to -2,
    // and moves about 10.4 sideways. Starting one unit inside the border, it can leave the field.
    const float down = std::sin(0.5235988f);
    const float along = std::cos(0.5235988f);
    while (out.size() < c_segments) {
        Vec3 start(where(random), 4.0f, where(random));
        float h = heading(random);
        Vec3 direction = vertical ? Vec3(0, -30, 0) : Vec3(std::cos(h) * along, -down, std::sin(h) * along) * 12.0f;
        out.push_back({start, direction});
    }
    return out;
}

void compareAnswers(bool vertical)
{
    HeightField& f = field();
    int hits = 0, single = 0, differ = 0;
    // The mesh's counter keeps running, so its value is taken here and subtracted after the loop.
    uint64_t tested = f.mesh->getTestedTriangles();
    for (const Segment& s : segments(vertical)) {
        Answer grid = f.collide(s);
        Answer brute;
        int found = f.bruteForce(s, brute);
        hits += grid.hit;
        if (found != 1)
            continue;
        ++single;
        // Compared exactly, without a tolerance.
        if (!grid.hit || !(grid.position == brute.position)) {
            // Only the first five differences are printed in full, but all are counted.
            if (differ < 5)
                std::printf("  differs: start %g/%g/%g direction %g/%g/%g: grid %d at %g/%g/%g, brute force at "
                            "%g/%g/%g\n",
                            s.start.x, s.start.y, s.start.z, s.direction.x, s.direction.y, s.direction.z, grid.hit,
                            grid.position.x, grid.position.y, grid.position.z, brute.position.x, brute.position.y,
                            brute.position.z);
            ++differ;
        }
    }
    double perSegment = static_cast<double>(f.mesh->getTestedTriangles() - tested) / c_segments;
    std::printf("%s: %zu segments, %d hits, %d with one brute-force hit, %d differ, %.1f triangles tested a "
                "segment\n",
                vertical ? "vertical" : "30 degrees", c_segments, hits, single, differ, perSegment);
}

// One iteration is one segment, so the two sides' times compare directly. The index wraps round
// the list; a run of fewer than 1,000 iterations covers only its beginning.
void run(benchmark::State& state, bool vertical, bool brute)
{
    HeightField& f = field();
    const std::vector<Segment>& list = segments(vertical);
    size_t i = 0;
    for (auto _ : state) {
        const Segment& s = list[i++ % list.size()];
        if (brute) {
            Answer a;
            // Keeps the compiler from dropping the search because its result is unused.
            benchmark::DoNotOptimize(f.bruteForce(s, a));
        } else {
            benchmark::DoNotOptimize(f.collide(s).hit);
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void GridVertical(benchmark::State& state) { run(state, true, false); }
void BruteVertical(benchmark::State& state) { run(state, true, true); }
void GridSlanted(benchmark::State& state) { run(state, false, false); }
void BruteSlanted(benchmark::State& state) { run(state, false, true); }

// The function names serve as the benchmark names by which main pairs each grid run with its brute
// force.
BENCHMARK(GridVertical)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BruteVertical)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(GridSlanted)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BruteSlanted)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // This first call builds the field, and the two comparisons below fill both segment lists, so
    // the timed loops find everything ready.
    std::printf("%zu triangles in %u patches\n", field().normals.size(), field().mesh->getPatchCount());
    compareAnswers(true);
    compareAnswers(false);
    return halvo::bench::runWithRatios(argc, argv,
                                       {{"collide, vertical", "GridVertical", "BruteVertical", 100.0},
                                        {"collide, 30 degrees", "GridSlanted", "BruteSlanted", 100.0}});
}
