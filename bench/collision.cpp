// The simple collision mesh's segment query on built meshes of 1,000, 10,000
// and 50,000 triangles (a bumpy grid of one-unit cells, materials by cell)
// beside a brute force that runs the same segment/triangle test on every
// triangle facing the segment and keeps the nearest hit by the same rule.
// Both must answer alike (hit, distance, material); the mesh's tree should
// make the query at least 10 times faster at 10,000 triangles.
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <random>
#include <vector>

#include "BenchRatio.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/GeomCollision/SimpleCollisionMesh.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Math/SegmentTriangle.h"

using namespace tovi::kov2;
using namespace tovi::kov2::geom;

namespace {

// Builds one mesh and one list of segments per size, keeps both for the whole run, and puts the
// same segments to the tree query and to a plain loop over all faces. The answers are compared
// first, for all three sizes, and only then are the two ways timed. Because the meshes and lists
// are cached by size, the comparison and both benchmarks work on identical data, and the timings
// contain no building.
constexpr size_t c_segments = 100000;

// The direction is not a unit vector: it carries the length, and the segment ends at start +
// direction.
struct Segment {
    Vec3 start;
    Vec3 direction;
};

// After a miss only the hit flag is to be compared: the brute force then leaves its starting
// distance of 1e9 here.
struct Answer {
    bool hit = false;
    float distance = 0.0f;
    int32_t material = -1;
    Vec3 position;
};

// side x side cells, two triangles each (facing up), heights in a gentle swell.
struct Mesh {
    explicit Mesh(int cells) : side(cells)
    {
        mesh.reset(new SimpleCollisionMesh());
        auto height = [](int x, int z) {
            // The second term jumps between 0 and 1.48 from vertex to vertex, which keeps
            // neighbouring triangles from lying in one plane. At x 1, z 0 it is 7 % 5 = 2, so
            // 0.74.
            return 2.0f * std::sin(x * 0.3f) * std::cos(z * 0.21f) + 0.37f * static_cast<float>((x * 7 + z * 13) % 5);
        };
        for (int z = 0; z <= side; ++z)
            for (int x = 0; x <= side; ++x)
                mesh->addVertex(Vec3(static_cast<float>(x), height(x, z), static_cast<float>(z)));
        for (int z = 0; z < side; ++z)
            for (int x = 0; x < side; ++x) {
                // Vertices were added row by row, side + 1 to a row, and this index relies on that
                // order. It must fit 16 bits, which holds up to a side of 255 (256 x 256
                // vertices); the largest mesh here has side 158 and 25,281 vertices.
                auto a = static_cast<uint16_t>(z * (side + 1) + x);
                auto b = static_cast<uint16_t>(a + 1);
                auto c = static_cast<uint16_t>(a + side + 1);
                auto d = static_cast<uint16_t>(c + 1);
                // Both triangles of a cell share a material from 0 to 63: cell x 10, z 20 gives 70
                // % 64 = 6.
                auto material = static_cast<uint16_t>((x + 3 * z) % 64);
                // Wound so that the tree's normals face up.
                mesh->addFace(a, b, c, material);
                mesh->addFace(b, d, c, material);
            }
        // Has to come after the last face; the brute force also takes its faces and normals from
        // the built tree.
        mesh->build();
    }

    Answer collide(const Segment& s)
    {
        Answer a;
        Vec3 normal;
        float auxiliary = 0.0f, depth = 0.0f;
        // The identity matrix keeps the mesh in its own space, so the brute force can use the
        // vertex positions untransformed.
        a.hit = mesh->collide(0, Mat4::identity(), s.start, s.direction, normal, a.position, auxiliary, depth,
                              a.distance, &a.material);
        return a;
    }

    // Every face facing the segment, in face order; the nearest wins, ties
    // keep the first.
    Answer bruteForce(const Segment& s)
    {
        Answer a;
        const BspFace* faces = mesh->getTree().getFaces();
        uint32_t count = mesh->getTree().getFaceCount();
        const BspVertex* vertices = mesh->getVertices();
        Vec3 end = s.start + s.direction;
        float best = 1e9f;
        for (uint32_t i = 0; i < count; ++i) {
            const BspFace& f = faces[i];
            // Written as a negated comparison so that a segment parallel to the face, or a normal
            // that is not a number, is skipped too.
            if (!(dot(s.direction, f.normal) < 0.0f))
                continue;
            Vec3 point;
            float depth = 0.0f, distance = 0.0f;
            if (!intersectSegmentTriangle(vertices[f.vertices[0]].position, vertices[f.vertices[1]].position,
                                          vertices[f.vertices[2]].position, f.normal, s.start, end, point, depth,
                                          distance, false))
                continue;
            if (distance < best) {
                best = distance;
                a.hit = true;
                a.material = f.material;
                a.position = point;
            }
        }
        a.distance = best;
        return a;
    }

    int side;
    RefPtr<SimpleCollisionMesh> mesh;
};

// Side of the grid for about that many triangles.
int sideFor(int triangles) { return static_cast<int>(std::lround(std::sqrt(triangles / 2.0))); }

Mesh& meshOf(int triangles)
{
    static std::map<int, Mesh*> meshes;
    Mesh*& m = meshes[triangles];
    // The size is approximate: 10,000 gives sqrt(5,000) = 70.7, so side 71 and 10,082 triangles.
    // The mesh is never freed, so returned references stay valid.
    if (m == nullptr)
        m = new Mesh(sideFor(triangles));
    return *m;
}

// 1 to 50 units long, any direction, starting anywhere over the grid up to
// 10 units above or below it.
const std::vector<Segment>& segments(int side)
{
    static std::map<int, std::vector<Segment>> lists;
    std::vector<Segment>& out = lists[side];
    // A filled list is returned as it is. Adding other sides to the map does not move it, so
    // callers may hold the reference.
    if (!out.empty())
        return out;
    std::mt19937 random(20261214 + side);
    std::uniform_real_distribution<float> where(0.0f, static_cast<float>(side));
    std::uniform_real_distribution<float> height(-10.0f, 10.0f);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> length(1.0f, 50.0f);
    while (out.size() < c_segments) {
        Vec3 d(unit(random), unit(random), unit(random));
        float l = d.length();
        // Keeping only draws inside the unit sphere avoids favouring the cube's corners: (0.9,
        // 0.9, 0) has length 1.27 and is dropped. Very short draws go too, as the length is
        // divided by below.
        if (l < 0.1f || l > 1.0f)
            continue;
        // Scaling by the wanted length over the drawn one sets the length: a draw of length 0.5
        // with 20 wanted is multiplied by 40.
        out.push_back({Vec3(where(random), height(random), where(random)), d * (length(random) / l)});
    }
    return out;
}

void compareAnswers(int triangles)
{
    Mesh& m = meshOf(triangles);
    int hits = 0, differ = 0;
    // The counter keeps running across queries, so only its growth from here on belongs to this
    // mesh.
    uint64_t collected = bspCollectedFaces;
    for (const Segment& s : segments(m.side)) {
        Answer a = m.collide(s), b = m.bruteForce(s);
        hits += a.hit;
        // Distances must be equal to the last bit, with no tolerance. Two misses agree whatever
        // their other fields hold, and the hit position is not compared.
        bool same = a.hit == b.hit && (!a.hit || (a.distance == b.distance && a.material == b.material));
        if (!same && differ < 5)
            std::printf("  differs: start %g/%g/%g direction %g/%g/%g: tree %d %g material %d, brute force %d %g "
                        "material %d\n",
                        s.start.x, s.start.y, s.start.z, s.direction.x, s.direction.y, s.direction.z, a.hit,
                        a.distance, a.material, b.hit, b.distance, b.material);
        differ += !same;
    }
    double candidates = static_cast<double>(bspCollectedFaces - collected) / static_cast<double>(segments(m.side).size());
    std::printf("%d triangles (%u faces, %u tree nodes): %zu segments, %d hits, %d answers differ, %.1f candidates "
                "a segment\n",
                triangles, m.mesh->getFaceCount(), m.mesh->getTree().getNodeCount(), segments(m.side).size(), hits,
                differ, candidates);
}

void Collide(benchmark::State& state)
{
    Mesh& m = meshOf(static_cast<int>(state.range(0)));
    const auto& list = segments(m.side);
    for (auto _ : state)
        for (const Segment& s : list)
            benchmark::DoNotOptimize(m.collide(s).hit);
    // One iteration runs the whole list, so the item rate counts single segments.
    state.SetItemsProcessed(state.iterations() * list.size());
}

void BruteForce(benchmark::State& state)
{
    Mesh& m = meshOf(static_cast<int>(state.range(0)));
    const auto& list = segments(m.side);
    for (auto _ : state)
        for (const Segment& s : list)
            benchmark::DoNotOptimize(m.bruteForce(s).hit);
    state.SetItemsProcessed(state.iterations() * list.size());
}

BENCHMARK(Collide)->Arg(1000)->Arg(10000)->Arg(50000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BruteForce)->Arg(1000)->Arg(10000)->Arg(50000)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // These sizes match the benchmarks' arguments, so every mesh and list already exists when
    // timing starts.
    for (int triangles : {1000, 10000, 50000})
        compareAnswers(triangles);
    return halvo::bench::runWithRatios(argc, argv,
                                       {{"collide, 1,000 triangles", "Collide/1000", "BruteForce/1000", 1.0},
                                        {"collide, 10,000 triangles", "Collide/10000", "BruteForce/10000", 10.0},
                                        {"collide, 50,000 triangles", "Collide/50000", "BruteForce/50000", 10.0}});
}
