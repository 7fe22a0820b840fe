// Debug lines and circles: world-space strips written into their block and
// drawn through the render states in a frame of their own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/RendTestSupport.h"
#include "Engine/Rend/States.h"
#include "Engine/RendMisc/LineRenderer.h"
#include "Engine/RendMisc/MemBlocks.h"

using namespace tovi::kov2;
using rend::CircleRenderer;
using rend::LineRenderer;
using rend::States;
using rend::WorldLineVertex;

namespace {

// Hands out memory blocks and writes down each draw: its vertices and the
// states the top frame holds while it draws.
class LineRecorder : public halvo::test::TestRenderer {
public:
    // The new block goes straight to the caller and the recorder keeps nothing but its format, so
    // a test can check which format was asked for without touching the block.
    rend::VertexBlock* createVertexBlock(uint32_t flags, uint32_t format, uint32_t count) override
    {
        auto* block = new rend::MemVertexBlock();
        block->init(flags, format, count);
        formats.push_back(format);
        return block;
    }
    void setVertexBlock(rend::VertexBlock* block, int32_t) override { m_block = block; }
    void drawPrimitive(int32_t type, int32_t first, int32_t count) override
    {
        // The stack depth is taken at the moment of the draw, so it counts the frame the line
        // renderer has pushed for itself.
        Draw draw{type, {}, States::getStackDepth()};
        void* data = nullptr;
        if (m_block != nullptr && m_block->lock(&data, 0, 0)) {
            const auto* v = static_cast<const WorldLineVertex*>(data) + first;
            // count is a number of lines, and a strip of n lines has n + 1 vertices: 3 lines copy
            // 4 vertices. They are copied out because the pointer from lock serves only until
            // unlock, and the next strip may overwrite the block.
            draw.vertices.assign(v, v + count + 1);
            m_block->unlock(false);
        }
        // The states have to be read inside the draw call, because the renderer's own frame is
        // popped before drawLineStrip returns.
        const rend::StateFrame& top = *States::getTopFrame();
        draw.worldIdentity = std::memcmp(&top.m_world, &Mat4::identity(), sizeof(Mat4)) == 0;
        draw.colourStage0 = top.m_colorOp[0][0];
        draw.colourArg0 = top.m_colorOp[0][1];
        draw.stage1 = top.m_colorOp[1][0];
        draw.lighting = top.m_words[rend::SLightingEnable];
        draw.depthMode = top.m_words[rend::SDepthBufferMode];
        // The depth function counts only if the frame has marked it as set; otherwise 0 is
        // recorded in place of whatever the word holds.
        draw.depthFunc = top.m_dirtyStates[rend::SDepthFunc] != 0 ? top.m_words[rend::SDepthFunc] : 0;
        draws.push_back(draw);
    }

    // The first three fields are filled by the braces in drawPrimitive, in this order; the rest
    // start at zero and are filled from the top frame.
    struct Draw {
        int32_t type;
        std::vector<WorldLineVertex> vertices;
        uint32_t depth;
        bool worldIdentity = false;
        uint32_t colourStage0 = 0, colourArg0 = 0, stage1 = 0, lighting = 0, depthMode = 0, depthFunc = 0;
    };
    std::vector<uint32_t> formats;
    std::vector<Draw> draws;

private:
    // Not owned: it is the block last passed to setVertexBlock, null until then, in which case a
    // draw is recorded without vertices.
    rend::VertexBlock* m_block = nullptr;
};

// The states bound to the recorder (no device) for each test.
class LineRendererTest : public ::testing::Test {
protected:
    // m_recorder is declared before m_scope, so the recorder exists when the scope takes it. The
    // device is bound last, once the recorder is installed as the renderer.
    LineRendererTest() : m_recorder(new LineRecorder), m_scope(m_recorder) { States::bindDevice(); }
    // This body runs before m_scope is destroyed, so the states let go of the recorder while it is
    // still installed.
    ~LineRendererTest() override { States::unbindRenderer(m_recorder); }

    LineRecorder* m_recorder;
    halvo::test::ScopedRenderer m_scope;
};

TEST_F(LineRendererTest, StripsAreDrawnInWorldSpaceInAFrameOfTheirOwn)
{
    // Room for 4 points, which sets the limit the table below probes.
    LineRenderer lines(4, false);
    EXPECT_EQ(m_recorder->formats, std::vector<uint32_t>{LineRenderer::c_vertexFormat});
    const Vec3 strip[5] = {{0, 0, 10}, {1, 0, 10}, {1, 1, 10}, {0, 1, 10}, {0, 0, 10}};
    struct Case {
        uint32_t count;
        size_t draws;
    } cases[] = {{2, 1}, {4, 1}, {5, 0}, {1, 0}};
    // Two and four points fit and give one draw. Five exceed the capacity of 4, so the strip is
    // dropped whole, not cut short, and a single point makes no line.
    for (const Case& c : cases) {
        m_recorder->draws.clear();
        lines.drawLineStrip(c.count, strip, 0xffff0000u);
        ASSERT_EQ(m_recorder->draws.size(), c.draws) << c.count << " points";
        if (c.draws == 0)
            continue;
        const LineRecorder::Draw& draw = m_recorder->draws[0];
        EXPECT_EQ(draw.type, rend::PTLineStrip);
        ASSERT_EQ(draw.vertices.size(), c.count) << "count - 1 lines of a strip";
        for (uint32_t i = 0; i < c.count; ++i) {
            EXPECT_EQ(draw.vertices[i].x, strip[i].x);
            EXPECT_EQ(draw.vertices[i].y, strip[i].y);
            EXPECT_EQ(draw.vertices[i].z, strip[i].z);
            EXPECT_EQ(draw.vertices[i].colour, 0xffff0000u);
        }
    }

    // Identity world, the diffuse colour alone, no lighting, no depth test,
    // in a frame pushed for the draw and popped after it.
    m_recorder->draws.clear();
    // The caller's frame has lighting on, so a 0 recorded below can only come from the frame
    // pushed for the draw. From a depth of 1 the test's push makes 2 and the draw runs at 3, hence
    // depth + 2; afterwards depth + 1 is left.
    const uint32_t depth = States::getStackDepth();
    States::pushStates();
    States::setLightingEnable(true);
    lines.drawLine(Vec3(0, 0, 10), Vec3(0, 2, 10), 0xff00ff00u);
    ASSERT_EQ(m_recorder->draws.size(), 1u);
    const LineRecorder::Draw& drawn = m_recorder->draws[0];
    EXPECT_EQ(drawn.depth, depth + 2);
    EXPECT_TRUE(drawn.worldIdentity);
    EXPECT_EQ(drawn.colourStage0, 2u);
    EXPECT_EQ(drawn.colourArg0, 0u);
    EXPECT_EQ(drawn.stage1, 1u);
    EXPECT_EQ(drawn.lighting, 0u);
    EXPECT_EQ(drawn.depthMode, 0u);
    EXPECT_EQ(States::getStackDepth(), depth + 1);
    EXPECT_EQ(States::getTopFrame()->m_words[rend::SLightingEnable], 1u) << "the caller's frame is untouched";
    States::popStates();
}

TEST_F(LineRendererTest, CircleClosesOnItselfAndDrawsOverEverything)
{
    // The last of the 33 points repeats the first, which leaves 32 lines. The second argument is
    // what turns depthMode to 1 and sets a depth function; the line test passes false and reads 0.
    CircleRenderer circle(33, true);
    const std::vector<Vec3> points = circle.circlePoints(Vec3(0, 0, -1), Vec3(0, 0, 20), 2.0f);
    ASSERT_EQ(points.size(), 33u);
    EXPECT_NEAR(points.front().x, points.back().x, 1e-4f);
    EXPECT_NEAR(points.front().y, points.back().y, 1e-4f);
    // The normal lies along z and the centre on the z axis, so the circle stays in the plane z =
    // 20 and the distance of x and y from zero is the radius itself.
    for (const Vec3& p : points) {
        EXPECT_NEAR(std::hypot(p.x, p.y), 2.0f, 1e-4f);
        EXPECT_NEAR(p.z, 20.0f, 1e-4f);
    }
    circle.drawCircle(Vec3(0, 0, -1), Vec3(0, 0, 20), 2.0f, 0xffffffffu);
    ASSERT_EQ(m_recorder->draws.size(), 1u);
    EXPECT_EQ(m_recorder->draws[0].vertices.size(), 33u) << "32 lines";
    EXPECT_EQ(m_recorder->draws[0].depthMode, 1u);
    EXPECT_EQ(m_recorder->draws[0].depthFunc, 8u);

    // One point cannot make a line, so nothing is drawn and the count stays at the one draw made
    // above.
    CircleRenderer tooFew(1, false);
    tooFew.drawCircle(Vec3(0, 1, 0), Vec3(), 1.0f, 0xffffffffu);
    EXPECT_EQ(m_recorder->draws.size(), 1u);
}

} // namespace
