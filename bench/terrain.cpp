// The patch terrain's ground queries on a generated 256 x 256 map, world size
// 1024: heights per second, and the segment test (the height map's cell walk)
// beside a brute force that runs the same triangle test on every triangle of
// the map and keeps the nearest hit, with the same approach and depth rule.
// Both must give identical answers; the walk should be at least 10 times
// faster. Exactly level segments are reported apart: the walk's height range
// never ends them, so they walk to the map's edge.
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <vector>

#include "BenchRatio.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Geom/IHeightMap.h"
#include "Engine/GeomBase/HeightMap.h"
#include "Engine/GeomPatchTerrain/PatchTerrain.h"
#include "Engine/GeomPatchTerrain/PatchTerrainTemplate.h"
#include "Engine/IoFile/FileManager.h"
#include "tests/Engine/IoFile/MemoryFileSystem.h"

using namespace tovi::kov2;

namespace {

// The raw map is c_side * c_side samples of two bytes, 131,072 bytes in all, and the brute force
// visits just as many cells.
constexpr int c_side = 256;
constexpr float c_worldSize = 1024.0f;

// The segment ends at start + delta. The delta is not normalised, so a hit parameter of 1 means
// the far end.
struct Segment {
    Vec3 start;
    Vec3 delta;
};

// When hit is false, the other fields carry no meaning and compareAnswers ignores them. On a hit,
// depth is the end point's signed distance from the surface plane, zero or negative.
struct Answer {
    bool hit = false;
    Vec3 point;
    Vec3 normal;
    float depth = 0.0f;
};

// Rolling hills with some roughness, the same every run.
uint16_t generatedSample(int x, int z)
{
    // The waves stay within 7,000 to 33,000 and the roughness adds at most 612 * 3 = 1,836, so the
    // sum fits 16 bits and the cast cannot wrap.
    double h = 20000.0 + 9000.0 * std::sin(x * 0.049) * std::cos(z * 0.037) + 4000.0 * std::sin((x + 2 * z) * 0.11);
    h += ((x * 7919 + z * 104729) % 613) * 3.0;
    return static_cast<uint16_t>(h);
}

// One terrain loaded from an in-memory file, with two ways of asking it the same question: walk
// goes through the terrain's own collide, bruteForce through every triangle.
class Level {
public:
    Level()
    {
        std::vector<uint8_t> bytes(c_side * c_side * 2);
        for (int z = 0; z < c_side; ++z)
            for (int x = 0; x < c_side; ++x) {
                uint16_t v = generatedSample(x, z);
                // Low byte first: 20,000 is 0x4E20 and is stored as 0x20, 0x4E.
                bytes[2 * (z * c_side + x)] = static_cast<uint8_t>(v & 0xFF);
                bytes[2 * (z * c_side + x) + 1] = static_cast<uint8_t>(v >> 8);
            }
        disk.reset(new halvo::test::MemoryFileSystem());
        disk->putBytes("hm.raw", bytes.data(), bytes.size());
        files.reset(new FileManager());
        files->setBaseSystem(disk.get());
        // The globals are set before createGeometry, so the terrain is created with this file
        // manager and height map in place.
        io::fileManager = files.get();
        map.reset(new geom::HeightMap());
        geom::heightMap = map.get();
        settings.reset(new geom::PatchTerrainTemplate());
        settings->setFile("hm");
        settings->setMaterialMap("none");
        settings->setWorldSize(c_worldSize);
        settings->setYScale(0.6f);
        settings->setWaterLevel(0.0f);
        geometry.reset(settings->createGeometry());
        // The unchecked downcast relies on settings being a PatchTerrainTemplate. The pointer is
        // borrowed; geometry holds the reference.
        terrain = static_cast<geom::PatchTerrain*>(geometry.get());
    }

    Answer walk(const Segment& s)
    {
        Answer a;
        float approach = 0, distance = 0;
        // The identity matrix leaves the segment in world units. Approach and distance are
        // received but dropped, since Answer has no place for them.
        a.hit = terrain->collide(0, Mat4::identity(), s.start, s.delta, a.normal, a.point, approach, a.depth, distance,
                                 nullptr);
        return a;
    }

    // Every triangle of the map, the nearest hit from above, then the same rule.
    Answer bruteForce(const Segment& s)
    {
        // Into map units exactly as the terrain converts them.
        float spacing = terrain->getSampleSpacing();
        // The 0.6 must match setYScale in the constructor. A sample of 20,000 stands at 20,000 *
        // 0.6 / 256 = 46.875 world units.
        float heightScale = 0.6f / 256.0f;
        Vec3 scale(1.0f / spacing, 1.0f / heightScale, 1.0f / spacing);
        Vec3 start(s.start.x * scale.x, s.start.y * scale.y, s.start.z * scale.z);
        Vec3 dir(s.delta.x * scale.x, s.delta.y * scale.y, s.delta.z * scale.z);
        // The search is not cut off at t = 1, so it may settle on a hit beyond the segment's end;
        // the depth rule below rejects it.
        float best = std::numeric_limits<float>::infinity();
        Vec3 bestPoint;
        auto corner = [this](int x, int z) {
            return Vec3(float(x), float(map->getSample(x, z)), float(z));
        };
        // Cells of the last row and column ask getSample for index 256, one past the stored side,
        // and take whatever the height map answers there.
        for (int cz = 0; cz < c_side; ++cz)
            for (int cx = 0; cx < c_side; ++cx) {
                Vec3 c00 = corner(cx, cz), c01 = corner(cx, cz + 1), c10 = corner(cx + 1, cz),
                     c11 = corner(cx + 1, cz + 1);
                // The diagonal alternates like a chessboard. Cell (2, 3) has odd parity and is
                // split from c01 to c10; cell (2, 2) is split from c00 to c11.
                bool anti = ((cx ^ cz) & 1) != 0;
                const Vec3* tris[2][3] = {{&c00, &c01, &c10}, {&c10, &c01, &c11}};
                if (!anti) {
                    tris[0][0] = &c00, tris[0][1] = &c01, tris[0][2] = &c11;
                    tris[1][0] = &c00, tris[1][1] = &c11, tris[1][2] = &c10;
                }
                for (int i = 0; i < 2; ++i) {
                    const Vec3& a = *tris[i][0];
                    // All four corner orders turn the same way, so the normals point up and the
                    // sign of d tells whether the segment comes from above.
                    Vec3 n = cross(*tris[i][1] - a, *tris[i][2] - a);
                    float len = n.length();
                    if (!(len > 0.0f))
                        continue;
                    n = n * (1.0f / len);
                    float d = dot(n, dir);
                    // Skips triangles met from below and parallel ones, which also keeps zero out
                    // of the division.
                    if (!(d < 0.0f))
                        continue;
                    // With the plane at 10, the start at 16 and d = -8, t is (10 - 16) / -8 =
                    // 0.75, three quarters along the segment.
                    float t = (dot(n, a) - dot(n, start)) / d;
                    // The strict comparison keeps the first triangle in scan order when two share
                    // an edge and give equal t.
                    if (!(t > 0.0f) || !(t < best))
                        continue;
                    Vec3 p = start + dir * t;
                    float u = p.x - float(cx), v = p.z - float(cz);
                    if (!(u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f))
                        continue;
                    // Picks the half of the cell the point lies in. For u = 0.25, v = 0.5 both
                    // splits give triangle 0; for u = 0.75, v = 0.5 both give triangle 1. A point
                    // on the diagonal belongs to both.
                    bool side = anti ? (i == 0 ? u <= 1.0f - v : u >= 1.0f - v) : (i == 0 ? u <= v : u >= v);
                    if (side) {
                        best = t;
                        bestPoint = p;
                    }
                }
            }
        Answer out;
        if (!std::isfinite(best))
            return out;
        out.point = Vec3(bestPoint.x * spacing, bestPoint.y * heightScale, bestPoint.z * spacing);
        // The terrain's normal at the hit replaces the triangle's own, so approach and depth are
        // measured against the terrain's answer.
        terrain->getNormal(out.point.x, out.point.z, out.normal);
        float approach = dot(out.normal, s.delta);
        // The end minus the hit point is delta * (1 - t), so depth is approach * (1 - t). With
        // approach -2, t = 0.25 gives -1.5, a hit; t = 1.5 gives +1, a miss.
        out.depth = dot(out.normal, s.start + s.delta - out.point);
        out.hit = approach < -0.00001f && out.depth <= 0.0f;
        return out;
    }

    // Members are destroyed in reverse order, so the geometry's reference goes first and the
    // disk's last.
    RefPtr<halvo::test::MemoryFileSystem> disk;
    RefPtr<FileManager> files;
    RefPtr<geom::HeightMap> map;
    RefPtr<geom::PatchTerrainTemplate> settings;
    RefPtr<geom::IGeometryInstance> geometry;
    geom::PatchTerrain* terrain = nullptr;
};

Level& level()
{
    // Built on the first call, which main's comparison makes before any timing starts.
    static Level l;
    return l;
}

// Starts above the ground, 0.1 to 50 units long, any direction; level
// segments have a delta with y exactly 0.
std::vector<Segment> segments(bool levelOnly)
{
    // Fixed seeds give the comparison, Walk and BruteForce the same list of segments.
    std::mt19937 random(levelOnly ? 7 : 1234);
    std::uniform_real_distribution<float> where(0.0f, c_worldSize);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> length(0.1f, 50.0f);
    std::uniform_real_distribution<float> above(0.01f, 20.0f);
    std::vector<Segment> out;
    while (out.size() < (levelOnly ? 100u : 1000u)) {
        Vec3 d(unit(random), levelOnly ? 0.0f : unit(random), unit(random));
        // Drops very short directions, whose length is the divisor in the scaling below.
        if (d.length() < 0.1f)
            continue;
        float x = where(random), z = where(random);
        Vec3 start(x, level().terrain->getHeight(x, z) + above(random), z);
        // Rescales d to the drawn length: a d of length 0.5 and a wanted 20 give a factor of 40.
        out.push_back({start, d * (length(random) / d.length())});
    }
    return out;
}

void compareAnswers(const char* what, const std::vector<Segment>& list)
{
    int hits = 0, mismatches = 0;
    for (const Segment& s : list) {
        Answer a = level().walk(s), b = level().bruteForce(s);
        hits += a.hit;
        // Floats are compared exactly, without tolerance; two misses count as equal whatever else
        // they hold.
        bool same = a.hit == b.hit && (!a.hit || (a.point.x == b.point.x && a.point.y == b.point.y &&
                                                  a.point.z == b.point.z && a.normal.x == b.normal.x &&
                                                  a.normal.y == b.normal.y && a.normal.z == b.normal.z &&
                                                  a.depth == b.depth));
        // Prints the first five differences only, while the count below covers them all.
        if (!same && mismatches < 5)
            std::printf("  differs: start %g/%g/%g delta %g/%g/%g: walk %d at %g/%g/%g depth %g, "
                        "brute force %d at %g/%g/%g depth %g\n",
                        s.start.x, s.start.y, s.start.z, s.delta.x, s.delta.y, s.delta.z, a.hit, a.point.x, a.point.y,
                        a.point.z, a.depth, b.hit, b.point.x, b.point.y, b.point.z, b.depth);
        mismatches += !same;
    }
    std::printf("%s: %zu segments, %d hits, %d answers differ from the brute force\n", what, list.size(), hits,
                mismatches);
}

void Heights(benchmark::State& state)
{
    // The points are drawn before the timed loop, so random generation is not measured.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> where(0.0f, c_worldSize);
    std::vector<Vec3> points(4096);
    for (Vec3& p : points)
        p = Vec3(where(random), 0.0f, where(random));
    for (auto _ : state)
        for (const Vec3& p : points)
            benchmark::DoNotOptimize(level().terrain->getHeight(p.x, p.z));
    state.SetItemsProcessed(state.iterations() * points.size());
}

// LevelOnly selects the list: 1,000 segments of any direction or 100 level ones.
template <bool LevelOnly>
void Walk(benchmark::State& state)
{
    auto list = segments(LevelOnly);
    for (auto _ : state)
        for (const Segment& s : list)
            benchmark::DoNotOptimize(level().walk(s).hit);
    state.SetItemsProcessed(state.iterations() * list.size());
}

// Each segment costs a pass over 2 * 65,536 = 131,072 triangles.
template <bool LevelOnly>
void BruteForce(benchmark::State& state)
{
    auto list = segments(LevelOnly);
    for (auto _ : state)
        for (const Segment& s : list)
            benchmark::DoNotOptimize(level().bruteForce(s).hit);
    state.SetItemsProcessed(state.iterations() * list.size());
}

BENCHMARK(Heights)->UseRealTime();
// The plain names replace the template spelling and must match the strings main gives to
// runWithRatios.
BENCHMARK(Walk<false>)->Name("Walk")->UseRealTime();
BENCHMARK(BruteForce<false>)->Name("BruteForce")->UseRealTime();
BENCHMARK(Walk<true>)->Name("WalkLevel")->UseRealTime();
BENCHMARK(BruteForce<true>)->Name("BruteForceLevel")->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    compareAnswers("any direction", segments(false));
    compareAnswers("level", segments(true));
    // Both pairs are given 10 as their goal, the level segments too.
    return halvo::bench::runWithRatios(argc, argv,
                                       {{"segment test, any direction", "Walk", "BruteForce", 10.0},
                                        {"segment test, level segments", "WalkLevel", "BruteForceLevel", 10.0}});
}
