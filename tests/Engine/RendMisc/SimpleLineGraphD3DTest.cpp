/*
 * Tests a line graph that keeps a limited number of samples, each with the colour chosen when it
 * was added. Samples go in after a value range or auto scale is set, and drawing also needs a
 * dimension. Assertions are read back from a MessageCapture, while GraphRecorder copies the
 * vertices of a draw call so that positions can be compared in pixels.
 */
#include <gtest/gtest.h>

#include "Engine/Rend/IRenderer.h"
#include "Engine/RendMisc/SimpleLineGraphD3D.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Rend/RendTestSupport.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using tovi::kov2::rend::LineGraphRect;
using tovi::kov2::rend::SimpleLineGraphD3D;
using halvo::test::MessageCapture;

TEST(SimpleLineGraph, DimensionMustBeAProperRectangle)
{
    SimpleLineGraphD3D graph(10);
    struct Case {
        LineGraphRect rect;
        bool accepted;
    } cases[] = {{{0, 200, 600, 400}, true}, {{0, 400, 600, 400}, false}, {{0, 500, 600, 400}, false},
                 {{600, 200, 600, 400}, false}, {{700, 200, 600, 400}, false}};
    // The accepted rectangle has to come first, because the later rounds compare against its top
    // of 200. Edges that merely touch, such as top 400 and bottom 400, are refused like swapped
    // ones.
    for (const Case& c : cases) {
        EXPECT_EQ(graph.setDimension(c.rect), c.accepted) << c.rect.left << "," << c.rect.top;
        EXPECT_EQ(graph.getDimension().top, 200);  // a refused one changes nothing
    }
}

TEST(SimpleLineGraph, RingKeepsTheNewestSamples)
{
    SimpleLineGraphD3D graph(3);
    graph.setMinMax(0.f, 10.f);
    // The graph holds three samples, so the fourth pushes out the 1.
    for (float v : {1.f, 2.f, 3.f, 4.f})
        graph.addValue(v);
    EXPECT_EQ(graph.getValues(), (std::vector<float>{2.f, 3.f, 4.f}));
    graph.setMinMax(0.f, 20.f);  // clears the samples
    EXPECT_TRUE(graph.getValues().empty());
    graph.draw();  // no renderer: nothing to draw on
}

TEST(SimpleLineGraph, SamplesNeedARangeOrAutoScale)
{
    MessageCapture capture;
    SimpleLineGraphD3D graph(4);
    // The assertion does not stop the sample from being stored: the last check of this test still
    // finds 1 in front of 2.
    graph.addValue(1.f);
    EXPECT_EQ(capture.texts(DTAssert), std::vector<std::string>{"MinMax vals not set!"});
    EXPECT_EQ(capture.messages()[0].expression, "!(m_MinMaxVals[0] == 0.f && m_MinMaxVals[1] == 0.f)");
    capture.clear();
    graph.setAutoScale(1);
    graph.addValue(2.f);
    EXPECT_TRUE(capture.messages().empty());
    EXPECT_EQ(graph.getValues(), (std::vector<float>{1.f, 2.f}));
}

TEST(SimpleLineGraph, DrawingWithARendererNeedsSamplesAndADimension)
{
    MessageCapture capture;
    halvo::test::ScopedRenderer renderer(new halvo::test::TestRenderer());
    SimpleLineGraphD3D empty(0);
    empty.setDimension({0, 0, 10, 10});
    empty.draw();
    SimpleLineGraphD3D undimensioned(8);
    undimensioned.draw();
    // This graph has room for eight samples but holds none, and still draws without a message. The
    // complaint about samples therefore concerns the capacity of 0 given to the first graph.
    SimpleLineGraphD3D ready(8);
    ready.setDimension({0, 200, 600, 400});
    ready.draw();
    EXPECT_EQ(capture.texts(DTAssert), (std::vector<std::string>{"No valid samples found!", "No or invalid dimension!"}));
}

TEST(SimpleLineGraph, ThresholdColoursMarkValleysAndPeaks)
{
    SimpleLineGraphD3D graph(8);
    graph.setMinMax(0.f, 100.f);
    graph.setColors(1, 2, 3);
    EXPECT_TRUE(graph.setThresholds(10.f, 60.f));
    // The low threshold must be below the high one. Equal or swapped values are refused and leave
    // 10 and 60 in place.
    EXPECT_FALSE(graph.setThresholds(600.f, 0.f));
    EXPECT_FALSE(graph.setThresholds(5.f, 5.f));
    EXPECT_EQ(graph.getLowThreshold(), 10.f);
    EXPECT_EQ(graph.getHighThreshold(), 60.f);
    graph.addValue(5.f); // threshold colours still off
    graph.setUseThresholdColors(true);
    for (float v : {5.f, 10.f, 60.f, 61.f})
        graph.addValue(v);
    // A colour is fixed when its sample is added: the first 5 keeps colour 1, the second 5 gets
    // the valley colour 2. The thresholds themselves count as normal, so 10 and 60 get colour 1
    // and 61 is the first peak with 3.
    EXPECT_EQ(graph.getSampleColors(), (std::vector<uint32_t>{1, 2, 1, 1, 3}));

    MessageCapture capture;
    SimpleLineGraphD3D bare(4);
    bare.setMinMax(0.f, 1.f);
    // Valley and peak colours of 0 count as undefined.
    bare.setColors(0xffffffffu, 0, 0);
    bare.setUseThresholdColors(true);
    bare.addValue(0.5f);
    EXPECT_EQ(capture.texts(DTAssert), (std::vector<std::string>{"No valley/peak colors defined!", "No thresholds defined!"}));
}

namespace {

class GraphRecorder : public halvo::test::TestRenderer {
public:
    void drawPrimitiveUser(int32_t t, int32_t count, uint32_t f, const void* v) override
    {
        type = t;
        lines = count;
        format = f;
        const auto* first = static_cast<const rend::ScreenLineVertex*>(v);
        // A strip of n lines has n + 1 points because neighbours share one, while a list has 2n.
        points.assign(first, first + (t == rend::PTLineStrip ? count + 1 : count * 2));
    }
    int32_t type = -1;
    int32_t lines = 0;
    uint32_t format = 0;
    std::vector<rend::ScreenLineVertex> points;
};

} // namespace

TEST(SimpleLineGraph, DrawsSamplesOldestFirstClampedToTheRectangle)
{
    auto* recorder = new GraphRecorder;
    halvo::test::ScopedRenderer scope(recorder);
    SimpleLineGraphD3D graph(4);
    graph.setDimension({100, 200, 500, 300});
    graph.setMinMax(0.f, 100.f);
    // The step in x follows the capacity, not the number of samples: 400 pixels / 4 = 100, giving
    // x 100, 200 and 300. In y, 150 is held at the top edge 200, -5 at the bottom edge 300, and 50
    // lands halfway at 250.
    for (float v : {150.f, -5.f, 50.f})
        graph.addValue(v);
    graph.draw();
    EXPECT_EQ(recorder->type, rend::PTLineStrip);
    EXPECT_EQ(recorder->format, 0x44u);
    ASSERT_EQ(recorder->lines, 2);
    const float expected[][2] = {{100.f, 200.f}, {200.f, 300.f}, {300.f, 250.f}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(recorder->points[size_t(i)].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(recorder->points[size_t(i)].y, expected[i][1]) << i;
    }
    // The marker lines come first: four more points, four more lines.
    graph.setShowMinMaxLines(true);
    graph.draw();
    // Two lines for the samples plus four for the markers. Point 0 lies on the maximum at y 200
    // and point 2 on the minimum at y 300.
    EXPECT_EQ(recorder->lines, 6);
    EXPECT_FLOAT_EQ(recorder->points[0].y, 200.f);
    EXPECT_FLOAT_EQ(recorder->points[2].y, 300.f);
}
