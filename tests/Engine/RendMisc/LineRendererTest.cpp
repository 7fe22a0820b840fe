// Debug lines and circles: what reaches the renderer as screen-space line
// lists through the render view and the viewport.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/RendTestSupport.h"
#include "Engine/RendMisc/LineRenderer.h"
#include "Engine/RendMisc/RenderView.h"

using namespace tovi::kov2;
using rend::CircleRenderer;
using rend::LineRenderer;
using rend::ScreenLineVertex;

namespace {

class LineRecorder : public halvo::test::TestRenderer {
public:
    void drawPrimitiveUser(int32_t type, int32_t count, uint32_t format, const void* vertices) override
    {
        types.push_back(type);
        formats.push_back(format);
        lines += count;
        const auto* v = static_cast<const ScreenLineVertex*>(vertices);
        drawn.insert(drawn.end(), v, v + count * 2);
    }
    std::vector<int32_t> types;
    std::vector<uint32_t> formats;
    int32_t lines = 0;
    std::vector<ScreenLineVertex> drawn;
};

// A camera at the origin looking along +z into an 800 x 600 viewport.
class LineRendererTest : public ::testing::Test {
protected:
    LineRendererTest() : m_recorder(new LineRecorder), m_scope(m_recorder), m_kept(rend::renderView)
    {
        m_recorder->setViewport(0, 0, 800, 600);
        m_view->setAspect(0.75f);
        m_view->setFov(1.5707964f);
        m_view->setNear(1.0f);
        m_view->setFar(1000.0f);
        m_view->setCameraMatrix(Mat4::identity());
        rend::renderView = m_view;
    }
    ~LineRendererTest() override
    {
        rend::renderView = m_kept;
        m_view->release();
    }

    LineRecorder* m_recorder;
    halvo::test::ScopedRenderer m_scope;
    rend::IRenderView* m_kept;
    rend::RenderView* m_view = new rend::RenderView();
};

TEST_F(LineRendererTest, StripsBecomeScreenLines)
{
    LineRenderer lines(4, false);
    const Vec3 strip[5] = {{0, 0, 10}, {1, 0, 10}, {1, 1, 10}, {0, 1, 10}, {0, 0, 10}};
    struct Case {
        uint32_t count;
        int32_t lines;
    } cases[] = {{2, 1}, {4, 3}, {5, 0}, {1, 0}};
    for (const Case& c : cases) {
        m_recorder->lines = 0;
        lines.drawLineStrip(c.count, strip, 0xffff0000u);
        EXPECT_EQ(m_recorder->lines, c.lines) << c.count << " points";
    }
    EXPECT_EQ(m_recorder->formats.back(), LineRenderer::c_screenFormat);
    EXPECT_EQ(m_recorder->types.back(), rend::PTLineList);

    // The point straight ahead lies at the viewport's centre; up is up the screen.
    m_recorder->drawn.clear();
    lines.drawLine(Vec3(0, 0, 10), Vec3(0, 2, 10), 0xff00ff00u);
    ASSERT_EQ(m_recorder->drawn.size(), 2u);
    EXPECT_NEAR(m_recorder->drawn[0].x, 400.0f, 1e-3f);
    EXPECT_NEAR(m_recorder->drawn[0].y, 300.0f, 1e-3f);
    EXPECT_LT(m_recorder->drawn[1].y, 300.0f);
    EXPECT_GT(m_recorder->drawn[0].z, 0.0f);
    EXPECT_LT(m_recorder->drawn[0].z, 1.0f);
    EXPECT_EQ(m_recorder->drawn[1].colour, 0xff00ff00u);
}

TEST_F(LineRendererTest, SegmentsBehindTheCameraAreCut)
{
    LineRenderer lines(8, true);
    // Wholly behind: nothing. Crossing the near plane: cut there, in front only.
    lines.drawLine(Vec3(0, 0, -5), Vec3(1, 0, -10), 0xffffffffu);
    EXPECT_EQ(m_recorder->lines, 0);
    lines.drawLine(Vec3(0, -1, -10), Vec3(0, -1, 10), 0xffffffffu);
    ASSERT_EQ(m_recorder->drawn.size(), 2u);
    for (const ScreenLineVertex& v : m_recorder->drawn) {
        EXPECT_GE(v.z, -1e-5f);
        EXPECT_GT(v.rhw, 0.0f);
        EXPECT_TRUE(std::isfinite(v.y));
    }

    // Without a render view there is nowhere to draw.
    rend::renderView = nullptr;
    m_recorder->lines = 0;
    lines.drawLine(Vec3(0, 0, 5), Vec3(1, 0, 5), 0xffffffffu);
    EXPECT_EQ(m_recorder->lines, 0);
}

TEST_F(LineRendererTest, CircleClosesOnItself)
{
    CircleRenderer circle(33, false);
    const std::vector<Vec3> points = circle.circlePoints(Vec3(0, 0, -1), Vec3(0, 0, 20), 2.0f);
    ASSERT_EQ(points.size(), 33u);
    EXPECT_NEAR(points.front().x, points.back().x, 1e-4f);
    EXPECT_NEAR(points.front().y, points.back().y, 1e-4f);
    for (const Vec3& p : points) {
        EXPECT_NEAR(std::hypot(p.x, p.y), 2.0f, 1e-4f);
        EXPECT_NEAR(p.z, 20.0f, 1e-4f);
    }
    circle.drawCircle(Vec3(0, 0, -1), Vec3(0, 0, 20), 2.0f, 0xffffffffu);
    EXPECT_EQ(m_recorder->lines, 32);

    CircleRenderer tooFew(1, false);
    tooFew.drawCircle(Vec3(0, 1, 0), Vec3(), 1.0f, 0xffffffffu);
    EXPECT_EQ(m_recorder->lines, 32);
}

} // namespace
