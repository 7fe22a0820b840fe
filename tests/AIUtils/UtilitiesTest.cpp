// The AI's numeric tools: the three lookup curves, the ground-plane box
// tools, the strength accumulator, the tree-modifier record and the view
// cones.
#include <gtest/gtest.h>

#include <cmath>

#include "AIUtils/BoxTools.h"
#include "AIUtils/Curves.h"
#include "AIUtils/StrengthAccumulator.h"
#include "AIUtils/TreeModifiers.h"
#include "AIUtils/ViewCones.h"
#include "Engine/Core/DebugMessage.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::tw;
using halvo::test::MessageCapture;

namespace {

// The function pointer lets one loop run the rows of all three curves.
struct CurveRow {
    float (*curve)(float);
    float x;
    float expected;
};

TEST(AICurves, TableRowsInterpolationAndTheEnds)
{
    // The curves end differently. Above 1 curveLookup and curveSmoothStep give 1, but curvePow6
    // gives 1.02 at 2, so its callers cannot count on a result of at most 1. curveSmoothStep is
    // symmetric about 0.5: its values at 0.25 and 0.75 add up to 1.
    const CurveRow rows[] = {
        {&AI::curveLookup, 0.185f, 0.526358f},  {&AI::curveLookup, 1.0f, 0.998937f},
        {&AI::curveLookup, 1.0001f, 1.0f},      {&AI::curveLookup, -0.1f, 0.0f},
        {&AI::curveLookup, 0.24f, 0.666667f},   {&AI::curveLookup, 0.199f, 0.551246f},
        {&AI::curvePow6, 0.5f, 0.015625f},      {&AI::curvePow6, 1.0f, 1.0f},
        {&AI::curvePow6, 2.0f, 1.02f},          {&AI::curvePow6, 0.9f, 0.531441f},
        {&AI::curveSmoothStep, 0.5f, 0.5f},     {&AI::curveSmoothStep, 0.25f, 0.0872565f},
        {&AI::curveSmoothStep, 0.75f, 0.912744f}, {&AI::curveSmoothStep, 1.0f, 1.0f},
        {&AI::curveSmoothStep, 3.0f, 1.0f},     {&AI::curveSmoothStep, 0.0f, 0.0f},
        {&AI::curveSmoothStep, -2.0f, 0.0f},
    };
    for (const CurveRow& row : rows)
        EXPECT_NEAR(row.curve(row.x), row.expected, 2e-6f) << row.x;
    // Half way to the first entry.
    EXPECT_NEAR(AI::curvePow6(0.005f), 5e-13f, 1e-15f);
    // Table entries lie 0.01 apart and values between them are interpolated linearly, so 0.005
    // gives half the entry at 0.01. For the sixth power that is 1e-12 / 2 = 5e-13, well above the
    // exact 0.005^6 of about 1.6e-14.
    EXPECT_NEAR(AI::curveSmoothStep(0.005f), 0.00224939f / 2.0f, 2e-6f);
}

TEST(AICurves, ARebuildGivesTheSameValues)
{
    const float before = AI::curveSmoothStep(0.33f);
    AI::buildCurveSmoothStep();
    AI::buildCurvePow6();
    AI::buildCurveLookup();
    // Exact equality is meant: building again must overwrite the table with the same numbers, not
    // add to it.
    EXPECT_EQ(AI::curveSmoothStep(0.33f), before);
}

TEST(AIBoxTools, EdgesAndCornersBelongToTheBox)
{
    // The centre form gets the lower corner and the centre and has to derive the far corner: 2 *
    // (2, 1) - (0, 0) = (4, 2), the same box as upper describes.
    const Vec2 lower(0, 0), upper(4, 2), centre(2, 1);
    for (const Vec2& p : {Vec2(0, 0), Vec2(4, 2), Vec2(4, 1), Vec2(2, 0)}) {
        EXPECT_TRUE(AI::isPointInBox(p, lower, upper));
        EXPECT_TRUE(AI::isPointInBoxAroundCentre(p, lower, centre));
    }
    EXPECT_FALSE(AI::isPointInBox(Vec2(4.01f, 1), lower, upper));
    EXPECT_FALSE(AI::isPointInBoxAroundCentre(Vec2(2, -0.01f), lower, centre));
    // Mirroring is twice the centre minus the point: (4 - 1, 4 - 3) = (3, 1).
    const Vec2 mirrored = AI::mirrorPoint2d(Vec2(1, 3), Vec2(2, 2));
    EXPECT_EQ(mirrored.x, 3.0f);
    EXPECT_EQ(mirrored.y, 1.0f);
    const Vec2 mid = AI::midPoint2d(lower, upper);
    EXPECT_EQ(mid.x, 2.0f);
    EXPECT_EQ(mid.y, 1.0f);
}

TEST(AIBoxTools, IntersectBoxes)
{
    Vec2 start, end;
    // Touching along x: a zero-width range, z overlapping.
    ASSERT_TRUE(AI::intersectBoxes(Vec2(0, 0), Vec2(2, 2), Vec2(2, 1), Vec2(4, 3), start, end));
    // Each range runs from the larger lower bound to the smaller upper one: x from max(0, 2) to
    // min(2, 4), z from max(0, 1) to min(2, 3).
    EXPECT_EQ(start.x, 2.0f);
    EXPECT_EQ(end.x, 2.0f);
    EXPECT_EQ(start.y, 1.0f);
    EXPECT_EQ(end.y, 2.0f);
    // A's x range inside B's: on B's top edge (A lies above), even with z apart.
    ASSERT_TRUE(AI::intersectBoxes(Vec2(1, 10), Vec2(2, 12), Vec2(0, 0), Vec2(4, 3), start, end));
    // A true result does not mean the boxes overlap: A spans z 10 to 12 and B ends at 3, so the
    // answer is A's x range laid on B's edge at z 3.
    EXPECT_EQ(start.x, 1.0f);
    EXPECT_EQ(end.x, 2.0f);
    EXPECT_EQ(start.y, 3.0f);
    EXPECT_EQ(end.y, 3.0f);
    // ... and on its bottom edge when A lies below.
    ASSERT_TRUE(AI::intersectBoxes(Vec2(1, -5), Vec2(2, -4), Vec2(0, 0), Vec2(4, 3), start, end));
    // A ends at z -4, below B's lower edge at 0, so the range is laid on that edge.
    EXPECT_EQ(start.y, 0.0f);
    // Apart on x.
    EXPECT_FALSE(AI::intersectBoxes(Vec2(0, 0), Vec2(1, 1), Vec2(2, 0), Vec2(3, 1), start, end));
    // Meeting on x, apart on z: the x range stays written.
    start = end = Vec2(-1, -1);
    // A's x range, 0 to 2, is not inside B's, 1 to 3, so the edge rule does not apply. The outputs
    // may be half written after a false result and should not be read as an answer.
    EXPECT_FALSE(AI::intersectBoxes(Vec2(0, 0), Vec2(2, 1), Vec2(1, 5), Vec2(3, 6), start, end));
    EXPECT_EQ(start.x, 1.0f);
    EXPECT_EQ(end.x, 2.0f);
}

TEST(AIBoxTools, ExitPointOnTheEdgeTheDirectionPointsTo)
{
    const Vec2 lower(0, 0), upper(4, 4), centre(2, 2);
    struct Row {
        Vec2 direction;
        Vec2 expected;
    } rows[] = {
        {Vec2(0, 1), Vec2(2, 4)}, {Vec2(0, -1), Vec2(2, 0)}, {Vec2(1, 0), Vec2(4, 2)},
        {Vec2(-1, 0), Vec2(0, 2)}, {Vec2(1, 1), Vec2(4, 4)},
    };
    for (const Row& row : rows) {
        Vec2 exit(-9, -9);
        // The direction need not have unit length: (1, 1) from the centre reaches both far edges
        // after 2 units each and leaves at the corner (4, 4).
        AI::findBoxExitPoint(lower, upper, row.direction, centre, exit);
        EXPECT_NEAR(exit.x, row.expected.x, 1e-5f) << row.direction.x << "," << row.direction.y;
        EXPECT_NEAR(exit.y, row.expected.y, 1e-5f) << row.direction.x << "," << row.direction.y;
    }
    Vec2 exit(-9, -9);
    AI::findBoxExitPoint(Vec2(0, 0), Vec2(0, 4), Vec2(1, 0), Vec2(7, 7), exit);
    EXPECT_EQ(exit.x, 7.0f); // no width: the point itself
}

TEST(AIBoxTools, AZeroDirectionIsReportedAndLeavesTheExitAlone)
{
    MessageCapture capture;
    // Marker values: with no direction there is no exit, so a caller must give the output a usable
    // value beforehand.
    Vec2 exit(-9, -9);
    AI::findBoxExitPoint(Vec2(0, 0), Vec2(4, 4), Vec2(0, 0), Vec2(2, 2), exit);
    EXPECT_TRUE(capture.contains(DTAssert, "Length of lineDir is ZERO"));
    EXPECT_EQ(exit.x, -9.0f);
    EXPECT_EQ(exit.y, -9.0f);
}

TEST(AIBoxTools, AxisSegmentsCrossOrOverlap)
{
    Vec2 start, end;
    bool overlap = true;
    // The number after each segment is its axis, 0 for x and 1 for z. The one at z 1 meets the one
    // at x 2 in the single point (2, 1), read from start.
    ASSERT_TRUE(AI::intersectAxisSegments(Vec2(0, 1), Vec2(4, 1), 0, Vec2(2, 0), Vec2(2, 3), 1, start, end, overlap));
    EXPECT_FALSE(overlap);
    EXPECT_EQ(start.x, 2.0f);
    EXPECT_EQ(start.y, 1.0f);
    // Two segments on the same line share a stretch instead: 0 to 4 and 3 to 6 have 3 to 4 in
    // common, given by start and end with overlap set.
    ASSERT_TRUE(AI::intersectAxisSegments(Vec2(0, 1), Vec2(4, 1), 0, Vec2(3, 1), Vec2(6, 1), 0, start, end, overlap));
    EXPECT_TRUE(overlap);
    EXPECT_EQ(start.x, 3.0f);
    EXPECT_EQ(end.x, 4.0f);
    // The crossing would be at x 5, past the first segment's end at 4.
    EXPECT_FALSE(AI::intersectAxisSegments(Vec2(0, 1), Vec2(4, 1), 0, Vec2(5, 0), Vec2(5, 3), 1, start, end, overlap));
}

TEST(AIBoxTools, PositiveModuloWrapsNegativesAndRefusesAModulusBelowOne)
{
    struct Case {
        int32_t a, b, expected;
    };
    // The built-in remainder keeps the sign of the dividend: -9 % 4 is -1, which becomes 3 by
    // adding 4. An exact multiple such as -8 must stay 0 and not become 8.
    for (const Case& c : {Case{-1, 8, 7}, Case{-8, 8, 0}, Case{9, 8, 1}, Case{5, 4, 1}, Case{-9, 4, 3}})
        EXPECT_EQ(AI::positiveModulo(c.a, c.b), c.expected) << c.a << " mod " << c.b;
    MessageCapture capture;
    // A modulus of 0 has to be caught before the remainder is taken, which would be undefined;
    // each refused call reports once.
    EXPECT_EQ(AI::positiveModulo(5, 0), 0);
    EXPECT_EQ(AI::positiveModulo(-5, -3), 0);
    EXPECT_EQ(capture.texts(DTAssert).size(), 2u);
}

TEST(AIStrengthAccumulator, BlendAssignAddAndClear)
{
    const float values[6] = {1, 2, 3, 4, 5, 6};
    const int32_t counts[6] = {6, 5, 4, 3, 2, 1};
    StrengthAccumulator first;
    first.blend(values, counts); // no samples yet: a copy
    EXPECT_EQ(first.getStrength(2), 3.0f);
    EXPECT_EQ(first.getCount(0), 6.0f);
    first.setSampleNumber(3);
    const float zero[6] = {};
    const int32_t none[6] = {};
    // The stored mean weighs as many samples as the sample number says and the new values weigh
    // one: (3 * 4 + 0) / 4 = 3. The blend leaves the number at 3, so advancing it is up to the
    // caller.
    first.blend(zero, none); // three samples against one
    EXPECT_FLOAT_EQ(first.getStrength(3), 3.0f);
    EXPECT_EQ(first.getSampleNumber(), 3);

    // The factor belongs to the accumulator itself: assign takes over strengths and sample number
    // but keeps the 2, and clear keeps it as well.
    StrengthAccumulator second(2.0f);
    second.assign(first);
    EXPECT_EQ(second.getFactor(), 2.0f);
    EXPECT_EQ(second.getSampleNumber(), 3);
    second.add(first);
    // Plain sums, 3 + 3 for the strength and 3 + 3 for the samples; the factor of 2 enters
    // neither.
    EXPECT_FLOAT_EQ(second.getStrength(3), 6.0f);
    EXPECT_EQ(second.getSampleNumber(), 6);
    second.clear();
    EXPECT_EQ(second.getStrength(3), 0.0f);
    EXPECT_EQ(second.getSampleNumber(), 0);
    EXPECT_EQ(second.getFactor(), 2.0f);

    float sums[6] = {}, other[6] = {9, 9, 9, 9, 9, 9};
    int32_t tally[6] = {};
    AI::addStrengthSample(values, 1, sums, tally, 6);
    EXPECT_EQ(sums[5], 6.0f);
    EXPECT_EQ(tally[1], 1);
    // Both arrays are emptied; the nines in other make the clearing visible.
    AI::clearStrengthArrays(sums, other, 6);
    EXPECT_EQ(sums[5], 0.0f);
    EXPECT_EQ(other[0], 0.0f);
}

TEST(AITreeModifiers, AllOnesAndRowsOfSixPerNode)
{
    TreeModifiers modifiers;
    for (int i = 0; i < TreeModifiers::c_entries; ++i)
        EXPECT_EQ(modifiers.getValues()[i], 1.0f);
    modifiers.setCombatStrength(2, 5, 3.0f);
    // The combat strengths start at entry 41 with six values per node, so node 2, column 5 is
    // entry 41 + 12 + 5 = 58. Entry 40, set below, is the last one before them.
    EXPECT_EQ(modifiers.getValues()[41 + 2 * 6 + 5], 3.0f);
    modifiers.set(40, 0.5f);
    EXPECT_EQ(modifiers.get(40), 0.5f);
    ASSERT_NE(AI::getDefaultTreeModifiers(), nullptr);
}

TEST(AIViewCones, FieldsFromDegreesThresholdsAQuarterOfThem)
{
    const float degree = 3.14159265f / 180.0f;
    EXPECT_NEAR(AI::getViewCone(0, 0).fieldOfView, 100.0f * degree, 1e-6f);
    // The threshold is stored as a cosine, so it can be compared with a dot product of unit
    // directions. A quarter of 100 degrees is 25.
    EXPECT_NEAR(AI::getViewCone(0, 0).turnThreshold, std::cos(25.0f * degree), 1e-6f);
    EXPECT_NEAR(AI::getViewCone(1, 2).fieldOfView, 15.0f * degree, 1e-6f);
}

} // namespace
