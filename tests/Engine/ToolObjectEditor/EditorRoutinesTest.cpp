// The editor's geometric routines on their own: rays against cubes and
// spheres (a table each), the cursor's point and ray through a view, the
// terrain ray without a terrain and across a change of terrain, and the
// randomization with every switch off.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/Geom/NullGeometry.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/ToolObjectEditor/EditorRoutines.h"
#include "support/StartedEngine.h"
#include "EditorTestSupport.h"
#include "support/FolderEnvironment.h"

using namespace tovi::kov2;
using editortest::expectNear;

namespace {

[[maybe_unused]] const bool g_editorEngine = halvo::test::addFolderEnvironment<halvo::test::StartedEngine>(__FILE__);

} // namespace

TEST(EditorRoutines, RayAgainstCube)
{
    struct Case {
        const char* name;
        Vec3 origin, direction;
        bool hit;
        float t;
    };
    const std::vector<Case> cases = {
        {"straight at the +x face", {5, 0, 0}, {-1, 0, 0}, true, 4.0f},
        // The +x face comes first in the order even though -x is nearer.
        {"through -x then +x: the +x face's t", {-5, 0, 0}, {1, 0, 0}, true, 6.0f},
        {"pointing away: a negative t", {0, 0, 5}, {0, 0, 1}, true, -4.0f},
        // Parallel to the y faces above the cube: no crossing of those
        // faces may count (a division by zero made them hit).
        {"parallel to a face, above the cube", {0, 5, 0}, {1, 0, 0}, false, 0.0f},
        {"parallel to the axes, beside the cube", {0, 5, 0}, {0, 0, 1}, false, 0.0f},
        {"from inside along x", {0, 0, 0}, {1, 0, 0}, true, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float t = 123.0f;
        EXPECT_EQ(intersectRayCube(c.origin, c.direction, 1.0f, t), c.hit);
        if (c.hit) {
            EXPECT_FLOAT_EQ(t, c.t);
        }
    }
}

TEST(EditorRoutines, RayAgainstSphere)
{
    struct Case {
        const char* name;
        Vec3 c, d;
        float r;
        bool hit;
        float t;
    };
    const std::vector<Case> cases = {
        {"head on: the nearer root", {-5, 0, 0}, {1, 0, 0}, 1.0f, true, 4.0f},
        {"a long direction scales t", {-5, 0, 0}, {10, 0, 0}, 1.0f, true, 0.4f},
        {"grazing", {-5, 1, 0}, {1, 0, 0}, 1.0f, true, 5.0f},
        {"passing by", {-5, 3, 0}, {1, 0, 0}, 1.0f, false, 0.0f},
        {"no direction", {-5, 0, 0}, {0, 0, 0}, 1.0f, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float t = 0.0f;
        EXPECT_EQ(intersectRaySphere(c.c, c.d, c.r, t), c.hit);
        if (c.hit) {
            EXPECT_NEAR(t, c.t, 1e-4f);
        }
    }
}

// At a field of view of 90 degrees the cursor's corner lies one depth up and
// one depth over the aspect across, 10 units beyond the near plane; the ray
// starts at the camera.
TEST(EditorRoutines, CursorPointAndRay)
{
    InterfacePtr<rend::IRenderView> view;
    ASSERT_TRUE(view.createInstance(rend::c_classIdRenderView));
    view->setFov(3.14159265f / 2.0f);
    view->setNear(0.5f);
    const float depth = 10.5f;
    const float aspect = view->getAspect();
    expectNear(screenToViewPoint(*view.get(), 1.0f, 1.0f), Vec3(depth / aspect, depth, depth));
    expectNear(screenToViewPoint(*view.get(), -0.5f, 0.0f), Vec3(-0.5f * depth / aspect, 0.0f, depth));

    // A camera at (1, 2, 3) turned to look along +x (right is -z).
    Mat4 camera;
    camera.setAxes(Vec3(0, 0, -1), Vec3(0, 1, 0), Vec3(1, 0, 0));
    camera.setRow(3, Vec3(1, 2, 3));
    view->setCameraMatrix(camera);
    const CursorRay ray = cursorRay(*view.get(), 0.0f, 1.0f);
    expectNear(ray.start, Vec3(1, 2, 3));
    expectNear(ray.end, Vec3(1 + depth, 2 + depth, 3));
}

// Without a terrain the ray misses and looks again on the next call; a new
// live terrain is asked for its own collider.
TEST(EditorRoutines, TerrainRayFollowsTheLiveTerrain)
{
    geom::ITerrain* kept = geom::terrainBase;
    RefPtr<geom::TerrainNull> flat(new geom::TerrainNull());
    Vec3 hit;
    geom::terrainBase = nullptr;
    EXPECT_FALSE(intersectRayTerrain(Vec3(0, 5, 0), Vec3(0, -10, 0), hit));
    geom::terrainBase = flat.get();
    // The null terrain's ground is the plane y = 10; it answers a ray whose
    // start lies on or below it.
    ASSERT_TRUE(intersectRayTerrain(Vec3(3, 5, 4), Vec3(0, -10, 0), hit));
    expectNear(hit, Vec3(3, geom::TerrainNull::c_ground, 4));
    RefPtr<geom::TerrainNull> other(new geom::TerrainNull());
    geom::terrainBase = other.get();
    flat.reset();
    ASSERT_TRUE(intersectRayTerrain(Vec3(7, 5, 8), Vec3(0, -10, 0), hit));
    expectNear(hit, Vec3(7, geom::TerrainNull::c_ground, 8));
    geom::terrainBase = nullptr;
    EXPECT_FALSE(intersectRayTerrain(Vec3(7, 5, 8), Vec3(0, -10, 0), hit));
    geom::terrainBase = kept;
}
