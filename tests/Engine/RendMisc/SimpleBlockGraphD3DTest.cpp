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
    for (float v : {3.f, 5.f, 7.f}) {
        const float values[2] = {v, v + 1};
        graph.addValues(values);
    }
    EXPECT_EQ(graph.getColumn(0), (std::vector<float>{3, 4}));
    EXPECT_EQ(graph.getColumn(2), (std::vector<float>{7, 8}));
    EXPECT_TRUE(graph.getColumn(3).empty());
    graph.clearValues();
    EXPECT_EQ(graph.getColumn(2), (std::vector<float>{0, 0}));
    graph.draw(); // no renderer: nothing to draw on

    capture.clear();
    halvo::test::ScopedRenderer renderer(new halvo::test::TestRenderer());
    graph.draw();
    SimpleBlockGraphD3D undimensioned(4, 1);
    undimensioned.draw();
    EXPECT_EQ(capture.texts(DTAssert), std::vector<std::string>{"No or invalid dimension!"});
}
