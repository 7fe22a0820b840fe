#include <gtest/gtest.h>

#include <vector>

#include "AIStrategicMap/ScalarMap.h"
#include "AIUtils/AIEnums.h"
#include "AIUtils/TreeModifiers.h"
#include "support/FakeClock.h"
#include "Engine/Core/DebugMessage.h"
#include "support/TestSupport.h"

namespace halvo::test {
namespace {

using namespace tovi::tw;

constexpr uint64_t c_never = ~uint64_t(0);

TEST(ScalarMap, SmoothingAThreeByThreeMap)
{
    ScalarMap source(3, 3);
    source(1, 1) = 9.0f;
    ScalarMap target(3, 3);
    int32_t progress = 0;
    EXPECT_TRUE(source.smooth(target, c_never, progress));
    EXPECT_FLOAT_EQ(target(1, 1), 1.0f);
    for (auto [x, y] : {std::pair{1, 0}, {0, 1}, {2, 1}, {1, 2}})
        EXPECT_FLOAT_EQ(target(x, y), 1.5f) << x << "," << y;
    for (auto [x, y] : {std::pair{0, 0}, {2, 0}, {0, 2}, {2, 2}})
        EXPECT_FLOAT_EQ(target(x, y), 2.25f) << x << "," << y;
}

TEST(ScalarMap, OneCellAndOneLineMaps)
{
    ScalarMap single(1, 1);
    single(0, 0) = 5.0f;
    ScalarMap singleTarget(1, 1);
    singleTarget(0, 0) = -3.0f;
    int32_t progress = 0;
    EXPECT_TRUE(single.smooth(singleTarget, c_never, progress));
    EXPECT_EQ(singleTarget(0, 0), -3.0f);

    ScalarMap row(3, 1);
    row(1, 0) = 6.0f;
    ScalarMap rowTarget(3, 1);
    progress = 0;
    EXPECT_TRUE(row.smooth(rowTarget, c_never, progress));
    EXPECT_FLOAT_EQ(rowTarget(0, 0), 3.0f);
    EXPECT_FLOAT_EQ(rowTarget(1, 0), 2.0f);
    EXPECT_FLOAT_EQ(rowTarget(2, 0), 3.0f);

    MessageCapture capture;
    ScalarMap smaller(2, 2);
    progress = 0;
    EXPECT_TRUE(row.smooth(smaller, c_never, progress));
    EXPECT_TRUE(capture.contains(tovi::kov2::DTAssert, "Dimensions are not the same"));
}

// A side whose deadline has always passed still gets a row done per call,
// and the result equals smoothing in one go.
TEST(ScalarMap, SmoothingPastTheDeadlineMakesOneRowOfProgressPerCall)
{
    FakeClock clock;
    ScalarMap source(6, 7);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 6; ++x)
            source(x, y) = float(x * 3 + y * y);
    ScalarMap whole(6, 7);
    int32_t progress = 0;
    ASSERT_TRUE(source.smooth(whole, c_never, progress));

    ScalarMap late(6, 7);
    progress = 0;
    std::vector<int32_t> seen;
    int calls = 0;
    while (!source.smooth(late, 0, progress)) {
        seen.push_back(progress);
        ASSERT_LT(++calls, 20);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{2, 3, 4, 5, -1}));
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_FLOAT_EQ(late(x, y), whole(x, y)) << x << "," << y;
}

TEST(ScalarMap, FindLargestKeepsTheEarlierOfEqualCells)
{
    ScalarMap single(1, 1);
    std::vector<int32_t> out(10, 99);
    single.findLargest(10, out.data());
    EXPECT_EQ(out[0], 0);
    for (int i = 1; i < 10; ++i)
        EXPECT_EQ(out[size_t(i)], -1) << i;

    ScalarMap map(3, 2);
    const float values[] = {1, 5, 3, 5, 0, 4};
    for (int i = 0; i < 6; ++i)
        map(i % 3, i / 3) = values[i];
    std::vector<int32_t> top(3);
    map.findLargest(3, top.data());
    EXPECT_EQ(top, (std::vector<int32_t>{1, 3, 5}));
}

TEST(TemperatureTreeCell, AddsUpTheTreeScaledByModifiers)
{
    TreeModifiers modifiers;
    TemperatureTreeCell cell;
    cell.add(modifiers.getValues(), ai::TTNFriendAirMobile, 2.0f, 0.5f);
    EXPECT_EQ(cell.sum[ai::TTNFriendly], 2.0f);
    EXPECT_EQ(cell.sum[ai::TTNDynamic], 2.0f);
    EXPECT_EQ(cell.sum[ai::TTNTop], 2.0f);
    EXPECT_EQ(cell.sum[ai::TTNStatic], 0.0f);
    EXPECT_EQ(cell.product[ai::TTNTop], 0.5f);
    EXPECT_EQ(cell.product[ai::TTNHostile], 1.0f);
    cell.add(modifiers.getValues(), ai::TTNControlPoint, 2.0f, 1.0f);
    EXPECT_EQ(cell.sum[ai::TTNStatic], 2.0f);
    EXPECT_EQ(cell.sum[ai::TTNTop], 4.0f);
    cell.add(modifiers.getValues(), 41, 2.0f, 0.0f);
    EXPECT_EQ(cell.sum[ai::TTNTop], 4.0f);

    // Node modifiers on the path multiply; a 0 at Strategic keeps it out.
    modifiers.set(ai::TTNStrategic, 0.0f);
    modifiers.set(ai::TTNFriendAir, 3.0f);
    modifiers.set(ai::TTNFriendly, 2.0f);
    TemperatureTreeCell scaled;
    scaled.add(modifiers.getValues(), ai::TTNRadar, 5.0f, 1.0f);
    EXPECT_EQ(scaled.sum[ai::TTNStatic], 0.0f);
    EXPECT_EQ(scaled.sum[ai::TTNTop], 0.0f);
    scaled.add(modifiers.getValues(), ai::TTNFriendAirFixed, 1.0f, 1.0f);
    EXPECT_EQ(scaled.sum[ai::TTNFriendly], 6.0f);
    EXPECT_EQ(scaled.sum[ai::TTNTop], 6.0f);

    modifiers.setCombatStrength(ai::TTNRadar, ai::CSTAir, 10.0f);
    modifiers.set(ai::TTNStrategic, 1.0f);
    TemperatureTreeCell strengths;
    const float s[6] = {1, 0, 0, 0, 0, 2};
    strengths.addStrengths(modifiers.getValues(), ai::TTNRadar, s, 0.5f, 1.0f);
    EXPECT_FLOAT_EQ(strengths.sum[ai::TTNStatic], (1 + 20) * 0.5f);
}

} // namespace
} // namespace halvo::test
