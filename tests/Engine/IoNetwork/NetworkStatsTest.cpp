/*
 * Checks the read and write counters behind NetworkStats and the graphs that are fed from them.
 * Both are reached through static calls, so they outlive a single test and are shared by the tests
 * of one process. Bits are added per kind and then taken as a whole record or one kind at a time.
 * The graphs do not exist until a sample is fed, so the graph test needs a process in which
 * nothing has fed one before it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/IoNetwork/NetworkStats.h"
#include "Engine/RendMisc/SimpleBlockGraphD3D.h"
#include "Engine/RendMisc/SimpleLineGraphD3D.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::io;

TEST(NetworkStats, CollectingReadsAndResetsEachCounter)
{
    NetworkStatsRecord record;
    // Clears out counts left by code that ran earlier in the process, since the sums below are
    // compared exactly.
    NetworkStats::collect(record);
    NetworkStats::collectWritten(record);
    EXPECT_EQ(NetworkStats::getRecordSize(), 15);

    NetworkStats::addRead(NSSimpleObject, 10);
    NetworkStats::addRead(NSSimpleObject, 5);
    NetworkStats::addRead(NSSpawnPointManager, 7);
    NetworkStats::addWritten(NSPlayer, 34);
    NetworkStats::addRead(NetworkStatsKind(15), 1); // no such kind: nothing
    ASSERT_TRUE(NetworkStats::collect(record));
    EXPECT_EQ(record.bits[NSSimpleObject], 15.0f);
    EXPECT_EQ(record.bits[NSSpawnPointManager], 7.0f);
    EXPECT_EQ(record.bits[NSUnused], 0.0f);
    EXPECT_EQ(record.bits[NSPlayer], 0.0f); // written, not read
    // Nothing was added since the last collection, so a read count that was not reset would show
    // up here again.
    ASSERT_TRUE(NetworkStats::collect(record));
    for (float bits : record.bits)
        EXPECT_EQ(bits, 0.0f);
    ASSERT_TRUE(NetworkStats::collectWritten(record));
    EXPECT_EQ(record.bits[NSPlayer], 34.0f);

    NetworkStats::addWritten(NSEngine, 3);
    NetworkStats::addRead(NSEngine, 4);
    EXPECT_EQ(NetworkStats::takeWritten(NSEngine), 3);
    EXPECT_EQ(NetworkStats::takeWritten(NSEngine), 0);
    EXPECT_EQ(NetworkStats::takeRead(NSEngine), 4);
    EXPECT_EQ(NetworkStats::takeRead(NSEngine), 0);
}

// The graphs are made on the first feed and drawn by threshold colour.
TEST(NetworkStats, GraphsComeWithTheFirstFeed)
{
    halvo::test::MessageCapture capture;
    EXPECT_FALSE(NetworkStats::hasGraphs());
    NetworkStats::draw(); // nothing to draw yet
    EXPECT_EQ(NetworkStats::lineGraph(NGSentPackets), nullptr);

    NetworkStats::addLineSample(NGSentPackets, 700.0f);
    ASSERT_TRUE(NetworkStats::hasGraphs());
    rend::SimpleLineGraphD3D* sent = NetworkStats::lineGraph(NGSentPackets);
    ASSERT_NE(sent, nullptr);
    sent->addValue(600.0f);
    EXPECT_EQ(sent->getValues(), (std::vector<float>{1.0f, 700.0f, 600.0f}));
    // The high threshold is 600 and a sample must lie above it to change colour: 700 does, while
    // 600 itself keeps the colour of 1.
    EXPECT_EQ(sent->getSampleColors(), (std::vector<uint32_t>{0xff0000ffu, 0xffff00ffu, 0xff0000ffu}));
    EXPECT_EQ(sent->getMaximum(), 5120.0f);
    EXPECT_EQ(sent->getHighThreshold(), 600.0f);
    EXPECT_FALSE(sent->getShowMinMaxLines());
    EXPECT_TRUE(NetworkStats::lineGraph(NGReceivedPackets)->getShowMinMaxLines());
    // Making the graphs creates them together, but the sample goes only to the one named: this
    // graph still holds just its starting value.
    EXPECT_EQ(NetworkStats::lineGraph(NGReceivedKiloBytes)->getValues(), std::vector<float>{1.0f});
    EXPECT_TRUE(NetworkStats::lineGraph(NGSentPacketRate)->getValues().empty());
    EXPECT_EQ(NetworkStats::lineGraph(NGSentPacketRate)->getDimension().left, 250);
    EXPECT_EQ(NetworkStats::lineGraph(NGLineGraphCount), nullptr);

    rend::SimpleBlockGraphD3D* managers = NetworkStats::streamManagerGraph();
    ASSERT_NE(managers, nullptr);
    EXPECT_EQ(managers->getColumns(), 400);
    EXPECT_EQ(managers->getValuesPerColumn(), 5);
    EXPECT_EQ(managers->getColor(3), 0xffffff00u);
    const float bits[5] = {104, 0, 312, 0, 0};
    NetworkStats::addStreamManagerSample(bits);
    // Column 399 is the last of 400, so the newest sample is found at the end.
    EXPECT_EQ(managers->getColumn(399), (std::vector<float>{104, 0, 312, 0, 0}));

    NetworkStats::addRead(NSSpring, 12);
    NetworkStats::addNetworkableKindSample();
    std::vector<float> column = NetworkStats::networkableKindGraph()->getColumn(399);
    ASSERT_EQ(column.size(), 15u);
    EXPECT_EQ(column[NSSpring], 12.0f);
    EXPECT_EQ(NetworkStats::networkableKindGraph()->getColor(NSPlayer), 0xffff00ffu);
    NetworkStats::draw(); // no renderer: nothing, and no complaint
    EXPECT_TRUE(capture.messages().empty());
}
