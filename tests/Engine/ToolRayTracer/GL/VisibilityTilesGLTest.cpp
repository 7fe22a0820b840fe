// The light-map tracer's visibility tiles on the GL renderer: a box drawn
// into one tile of the render target, as the tracer's view from a sample
// towards a sun 45 degrees above the east sees it, reads back as the
// occluded fraction it covers, in its own tile and in no other.
#include <gtest/gtest.h>

#include "Engine/RendPCOpenGL/GLWindowFixture.h"

#include <cmath>

#include "Engine/Core/RefPtr.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/RendMisc/RenderView.h"
#include "Engine/ToolRayTracer/VisibilityTiles.h"

using namespace tovi::kov2;

namespace visibilitytilesgltest {

struct Vertex {
    Vec3 position;
    uint32_t colour = 0xffffffffu;
};

// The box between the corners as 12 triangles (position and colour).
void drawBox(const Vec3& low, const Vec3& high)
{
    Vertex corners[8];
    for (int i = 0; i < 8; ++i)
        corners[i].position = Vec3((i & 1) ? high.x : low.x, (i & 2) ? high.y : low.y, (i & 4) ? high.z : low.z);
    const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    Vertex triangles[36];
    int n = 0;
    for (const auto& f : faces)
        for (int k : {0, 1, 2, 0, 2, 3})
            triangles[n++] = corners[f[k]];
    rend::renderer->drawPrimitiveUser(rend::PTTriangleList, 12, 0x41, triangles);
}

class VisibilityTilesGLTest : public halvo::test::GLWindowFixture {
protected:
    VisibilityTilesGLTest()
    {
        openWindow(false);
        m_view.reset(new rend::RenderView());
        m_view->setFov(2.0f * 3.14159265f / 180.0f);
        m_view->setNear(0.001f);
        m_view->setAspect(1.0f);
        m_view->setFar(75.0f);
        // From the origin towards the sun: right is -z, up leans west.
        Mat4 camera;
        camera.setLookAt(Vec3(), Vec3(1, 1, 0), Vec3(0, 1, 0));
        m_view->setCameraMatrix(camera);
    }
    ~VisibilityTilesGLTest() override
    {
        m_tiles.release();
        m_view.reset();
        closeWindow();
    }

    // One batch: the box (if any) in each listed tile; the lit pixels of the
    // tiles asked about.
    std::vector<int32_t> batch(const std::vector<std::pair<int32_t, std::pair<Vec3, Vec3>>>& boxes,
                               const std::vector<int32_t>& asked)
    {
        m_tiles.beginBatch();
        for (const auto& [tile, box] : boxes) {
            EXPECT_TRUE(m_tiles.beginTile(tile, *m_view));
            drawBox(box.first, box.second);
            m_tiles.endTile();
        }
        m_tiles.endBatch();
        EXPECT_EQ(m_tiles.read(), VisibilityTiles::RRRead);
        std::vector<int32_t> lit;
        for (int32_t tile : asked)
            lit.push_back(m_tiles.litPixels(tile));
        m_tiles.unlock();
        return lit;
    }

    VisibilityTiles m_tiles;
    RefPtr<rend::RenderView> m_view;
};

} // namespace visibilitytilesgltest

using visibilitytilesgltest::VisibilityTilesGLTest;

TEST_F(VisibilityTilesGLTest, ABoxAcrossTheSunOccludesTheFractionItCovers)
{
    ASSERT_TRUE(m_ready);
    ASSERT_TRUE(m_tiles.create());
    m_tiles.setBlockSize(16);
    ASSERT_EQ(m_tiles.getTilePixels(), 256);
    ASSERT_EQ(m_tiles.getTilesPerRow(), 32);
    // Ten units along the ray, the box's face on the plane z = 0 splits the
    // view in two halves; a box around the ray covers all of it.
    const std::pair<Vec3, Vec3> half{Vec3(5, 5, 0), Vec3(9, 9, 4)};
    const std::pair<Vec3, Vec3> whole{Vec3(5, 5, -2), Vec3(9, 9, 2)};
    const std::pair<Vec3, Vec3> beside{Vec3(5, 5, 3), Vec3(9, 9, 7)};
    // Tile 33 is the second of the second row; its neighbours stay white.
    const std::vector<int32_t> lit =
        batch({{33, half}, {0, whole}, {1023, beside}}, {33, 32, 34, 1, 65, 0, 1023, 500});
    EXPECT_NEAR(lit[0], 128, 1) << "half the view of tile 33";
    for (size_t i = 1; i < 5; ++i)
        EXPECT_EQ(lit[i], 256) << "the neighbours of tile 33";
    EXPECT_EQ(lit[5], 0) << "the box around the ray";
    EXPECT_EQ(lit[6], 256) << "a box beside the view";
    EXPECT_EQ(lit[7], 256) << "a tile nothing drew into";

    // The next batch starts white again.
    EXPECT_EQ(batch({}, {33, 0}), (std::vector<int32_t>{256, 256}));
}
