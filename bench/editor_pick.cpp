// The object editor's pick on the demo level, one core, headless: the
// engine started as the dedicated server starts it, the demo level hosted in
// this process, a view above the crates looking down over them and the
// ground around. A pick is what a click of the editor asks: the object under
// the cursor (the exact pick of the Delete, Replace and Link modes: collision
// objects in the view's frustum, bounding spheres first, then their collision
// meshes; the Select mode's also takes a sphere of radius 3 about an object
// whose mesh the ray misses), else the ground under it (the terrain ray).
//
//  - Ours: 1,000 picks at cursors spread over the view.
//  - Brute force (the peer): the same rays against every collision triangle
//    of the level's collision objects and every triangle of the terrain's
//    height map, all placed in the world before the timing: the nearest
//    object hit, else the ground (the pick looks for objects through the
//    ground, as the editor's does).
//
// The summary counts the picks whose answers differ (another object, or an
// object against the ground) and prints ours over the brute force's time.
// Goal: at most 0.2.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "BenchSupport.h"
#include "Engine/Core/ClassManager.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/GeomCollision/IVectorCollider.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/ToolObjectEditor/EditorRoutines.h"
#include "Engine/World/IGeometryInstance.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/WorldManagers.h"

using namespace tovi::kov2;
using world::IObject;

using halvo::bench::hostDemo;

namespace {

constexpr int c_picks = 1000;
constexpr double c_goal = 0.2;
// The pick's reach, as the editor's (10,000 cursor-ray lengths).
constexpr float c_reach = 10000.0f;

struct Triangle {
    Vec3 a, b, c;
    int owner; // index of the object, -1 the ground
};

// What a pick found: an object, the ground (nullptr with ground set) or nothing.
struct Answer {
    IObject* object = nullptr;
    bool ground = false;
    bool operator==(const Answer& other) const { return object == other.object && ground == other.ground; }
};

class Scene {
public:
    Scene()
    {
        hostDemo();
        m_view.createInstance(rend::c_classIdRenderView);
        Mat4 camera;
        camera.setLookAt(Vec3(252.0f, 38.0f, 240.0f), Vec3(259.0f, 34.0f, 251.0f), Vec3(0.0f, 1.0f, 0.0f));
        m_view->setCameraMatrix(camera);
        world::objectManager->updateCullers();
        for (int i = 0; i < c_picks; ++i) {
            // A 40 x 25 grid over most of the view.
            const float x = -0.9f + 1.8f * float(i % 40) / 39.0f, y = -0.9f + 1.8f * float(i / 40) / 24.0f;
            m_rays.push_back(cursorRay(*m_view.get(), x, y));
        }
        collectObjectTriangles();
        collectGroundTriangles();
    }

    Answer ours(const CursorRay& ray)
    {
        Answer answer;
        answer.object = pickObjectExact(ray.start, ray.end, *m_view.get());
        if (answer.object == nullptr) {
            Vec3 hit;
            Vec3 reach = ray.direction();
            reach.normalize();
            answer.ground = intersectRayTerrain(ray.start, reach * c_reach, hit);
        }
        return answer;
    }

    // The same question: the nearest object triangle, else any ground triangle.
    Answer bruteForce(const CursorRay& ray) const
    {
        const Vec3 d = ray.direction() * c_reach;
        float best = std::numeric_limits<float>::infinity();
        int owner = -2;
        for (const Triangle& t : m_triangles) {
            float at = 0.0f;
            if (hits(t, ray.start, d, at) && (t.owner >= 0 ? owner < 0 || at < best : owner == -2)) {
                best = at;
                owner = t.owner;
            }
        }
        Answer answer;
        answer.ground = owner == -1;
        answer.object = owner >= 0 ? m_objects[size_t(owner)] : nullptr;
        return answer;
    }

    const std::vector<CursorRay>& rays() const { return m_rays; }
    size_t triangleCount() const { return m_triangles.size(); }
    size_t objectCount() const { return m_objects.size(); }

private:
    // Two-sided segment against a triangle (Moller-Trumbore); t in (0, 1].
    static bool hits(const Triangle& t, const Vec3& origin, const Vec3& d, float& at)
    {
        const Vec3 e1 = t.b - t.a, e2 = t.c - t.a;
        const Vec3 p = cross(d, e2);
        const float det = dot(e1, p);
        if (std::fabs(det) < 1e-12f)
            return false;
        const float inverse = 1.0f / det;
        const Vec3 s = origin - t.a;
        const float u = dot(s, p) * inverse;
        if (u < 0.0f || u > 1.0f)
            return false;
        const Vec3 q = cross(s, e1);
        const float v = dot(d, q) * inverse;
        if (v < 0.0f || u + v > 1.0f)
            return false;
        at = dot(e2, q) * inverse;
        return at > 0.0f && at <= 1.0f;
    }

    void collectObjectTriangles()
    {
        for (const auto& [id, object] : world::objectManager->getCollidableObjects()) {
            auto* mesh = static_cast<geom::ICollisionLods*>(
                object->getComponent(world::c_iidGeometry, geom::ICollisionLods::c_iid));
            if (mesh == nullptr || mesh->getFaceCount() == 0 || mesh->getVertices() == nullptr)
                continue;
            Vec3 scale(1.0f, 1.0f, 1.0f);
            if (auto* scalable = static_cast<geom::IScalable*>(
                    object->getComponent(world::c_iidGeometry, geom::IScalable::c_iid)))
                scale = scalable->getScale();
            const Mat4& place = object->getAbsoluteMatrix();
            auto corner = [&](uint16_t index) {
                const Vec3& v = mesh->getVertices()[index].position;
                return place.transformPoint(Vec3(v.x * scale.x, v.y * scale.y, v.z * scale.z));
            };
            const int owner = int(m_objects.size());
            m_objects.push_back(object);
            const geom::CollisionFace* faces = mesh->getFaces();
            for (uint32_t i = 0; i < mesh->getFaceCount(); ++i)
                m_triangles.push_back({corner(faces[i].vertices[0]), corner(faces[i].vertices[1]),
                                       corner(faces[i].vertices[2]), owner});
        }
    }

    // Two triangles a cell of the height map, the diagonal alternating as the
    // terrain's cells alternate it.
    void collectGroundTriangles()
    {
        geom::ITerrain* terrain = geom::terrainBase;
        const float spacing = terrain->getSampleSpacing();
        const int side = int(terrain->getSizeX() / spacing);
        auto at = [&](int x, int z) {
            const float wx = float(x) * spacing, wz = float(z) * spacing;
            return Vec3(wx, terrain->getHeight(wx, wz), wz);
        };
        for (int z = 0; z < side; ++z)
            for (int x = 0; x < side; ++x) {
                const Vec3 c00 = at(x, z), c01 = at(x, z + 1), c10 = at(x + 1, z), c11 = at(x + 1, z + 1);
                if (((x ^ z) & 1) != 0) {
                    m_triangles.push_back({c00, c01, c10, -1});
                    m_triangles.push_back({c10, c01, c11, -1});
                } else {
                    m_triangles.push_back({c00, c01, c11, -1});
                    m_triangles.push_back({c00, c11, c10, -1});
                }
            }
    }

    InterfacePtr<rend::IRenderView> m_view;
    std::vector<CursorRay> m_rays;
    std::vector<IObject*> m_objects;
    std::vector<Triangle> m_triangles;
};

Scene& scene()
{
    static Scene made;
    return made;
}

void BM_EditorPick(benchmark::State& state)
{
    Scene& s = scene();
    for (auto _ : state)
        for (const CursorRay& ray : s.rays())
            benchmark::DoNotOptimize(s.ours(ray));
}
BENCHMARK(BM_EditorPick)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BruteForce(benchmark::State& state)
{
    Scene& s = scene();
    for (auto _ : state)
        for (const CursorRay& ray : s.rays())
            benchmark::DoNotOptimize(s.bruteForce(ray));
}
BENCHMARK(BM_BruteForce)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

double milliseconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

int summary()
{
    Scene& s = scene();
    int differ = 0, objects = 0, ground = 0;
    for (const CursorRay& ray : s.rays()) {
        const Answer a = s.ours(ray);
        differ += a == s.bruteForce(ray) ? 0 : 1;
        objects += a.object != nullptr ? 1 : 0;
        ground += a.ground ? 1 : 0;
    }
    auto start = std::chrono::steady_clock::now();
    for (const CursorRay& ray : s.rays())
        benchmark::DoNotOptimize(s.ours(ray));
    const double ours = milliseconds(start);
    start = std::chrono::steady_clock::now();
    for (const CursorRay& ray : s.rays())
        benchmark::DoNotOptimize(s.bruteForce(ray));
    const double brute = milliseconds(start);
    std::printf("\n%d picks: %d on objects, %d on the ground; %zu objects, %zu triangles; %d answers differ\n",
                c_picks, objects, ground, s.objectCount(), s.triangleCount(), differ);
    const double ratio = ours / brute;
    std::printf("ours %.3f ms, brute force %.3f ms: ours over brute force %.4f (goal <= %.1f): %s\n", ours, brute,
                ratio, c_goal, ratio <= c_goal ? "met" : "MISSED");
    return 0;
}

} // namespace

int main(int argc, char** argv) { return halvo::bench::runThenSummarise(argc, argv, summary); }
