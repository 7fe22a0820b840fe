/*
 * Checks a graph of stacked bars from two sides: the columns and colours it stores, and the
 * vertices it sends to the renderer. A MessageCapture collects its assertions, and a
 * ScopedRenderer supplies the renderer for its scope. BarRecorder copies the vertices during the
 * draw call, so the test can compare them afterwards.
 */
#include <gtest/gtest.h>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/RendTestSupport.h"
#include "Engine/RendMisc/SimpleBlockGraphD3D.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using tovi::kov2::rend::SimpleBlockGraphD3D;
using halvo::test::MessageCapture;

TEST(SimpleBlockGraph, ColumnsRingAndKeepTheirRows)
{
    MessageCapture capture;
    SimpleBlockGraphD3D graph(3, 2);
    EXPECT_FALSE(graph.setDimensions({0, 10, 0, 20}));
    EXPECT_TRUE(graph.setDimensions({0, 10, 50, 20}));
    const uint32_t colors[2] = {0xff00ff00u, 0xffff0000u};
    graph.setColors(colors);
    EXPECT_EQ(graph.getColor(1), 0xffff0000u);
    const float first[2] = {1, 2};
    graph.addValues(first);
    EXPECT_EQ(capture.texts(DTAssert), std::vector<std::string>{"MinMax vals not set!"});
    graph.setMinMax(0.f, 10.f);
    // Three more columns fill the ring of three, so column 0 is {3, 4} whether or not {1, 2} was
    // stored before the range was set.
    for (float v : {3.f, 5.f, 7.f}) {
        const float values[2] = {v, v + 1};
        graph.addValues(values);
    }
    EXPECT_EQ(graph.getColumn(0), (std::vector<float>{3, 4}));
    EXPECT_EQ(graph.getColumn(2), (std::vector<float>{7, 8}));
    EXPECT_TRUE(graph.getColumn(3).empty());
    graph.clearValues();
    // Clearing leaves columns of zeros, while an index past the ring gives an empty vector.
    EXPECT_EQ(graph.getColumn(2), (std::vector<float>{0, 0}));
    graph.draw(); // no renderer: nothing to draw on

    capture.clear();
    halvo::test::ScopedRenderer renderer(new halvo::test::TestRenderer());
    graph.draw();
    SimpleBlockGraphD3D undimensioned(4, 1);
    undimensioned.draw();
    EXPECT_EQ(capture.texts(DTAssert), std::vector<std::string>{"No or invalid dimension!"});
}

namespace {

class BarRecorder : public halvo::test::TestRenderer {
public:
    void drawPrimitiveUser(int32_t t, int32_t count, uint32_t, const void* v) override
    {
        type = t;
        const auto* first = static_cast<const rend::ScreenLineVertex*>(v);
        // A line list takes two vertices per line, so the four bars arrive as eight points.
        points.assign(first, first + count * 2);
    }
    int32_t type = -1;
    std::vector<rend::ScreenLineVertex> points;
};

} // namespace

TEST(SimpleBlockGraph, BarsStackOldestColumnFirst)
{
    auto* recorder = new BarRecorder;
    halvo::test::ScopedRenderer scope(recorder);
    SimpleBlockGraphD3D graph(2, 2);
    graph.setDimensions({0, 0, 200, 100});
    const uint32_t colours[2] = {0xffff0000u, 0xff00ff00u};
    graph.setColors(colours);
    graph.setMinMax(0.f, 10.f);
    // The range 0..10 over 100 pixels gives 10 pixels a unit, counted up from y 100. Column a ends
    // its bars at 2 (y 80) and 2 + 3 = 5 (y 50). In b both sums, 20 and 21, pass the maximum, so
    // the second bar shrinks to nothing at y 0.
    const float a[2] = {2.f, 3.f}, b[2] = {20.f, 1.f};
    graph.addValues(a);
    graph.addValues(b);
    graph.draw();
    EXPECT_EQ(recorder->type, rend::PTLineList);
    ASSERT_EQ(recorder->points.size(), 8u);
    // Column 0 (a): 0..2 in red, 2..5 in green; column 1 (b) at x 100: 0..20 clamps to the top.
    const float expected[][3] = {{0, 100, 80}, {0, 80, 50}, {100, 100, 0}, {100, 0, 0}};
    for (int bar = 0; bar < 4; ++bar) {
        EXPECT_FLOAT_EQ(recorder->points[size_t(bar * 2)].x, expected[bar][0]) << bar;
        EXPECT_FLOAT_EQ(recorder->points[size_t(bar * 2)].y, expected[bar][1]) << bar;
        EXPECT_FLOAT_EQ(recorder->points[size_t(bar * 2 + 1)].y, expected[bar][2]) << bar;
        EXPECT_EQ(recorder->points[size_t(bar * 2)].colour, colours[bar % 2]) << bar;
    }
}
