// Urgency curves: the three kinds, their clamp at 0 and the constant left uncut.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "AIBotBehaviour/UrgencyCurve.h"

using namespace tovi::tw;

namespace {

TEST(UrgencyCurve, LinearFallsToZeroAndStaysThere)
{
    // The slope comes first, then the value at 0. At 5 that gives 1 - 0.5 = 0.5, and at 25 the raw
    // -1.5 is cut to 0.
    UCLinear curve(-0.1f, 1.0f);
    EXPECT_FLOAT_EQ(curve.evaluate(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(curve.evaluate(5.0f), 0.5f);
    EXPECT_FLOAT_EQ(curve.evaluate(10.0f), 0.0f);
    EXPECT_FLOAT_EQ(curve.evaluate(25.0f), 0.0f);
}

TEST(UrgencyCurve, XInverseTakesNumeratorOffsetSlopeAddend)
{
    UCXInverse curve(1.0f, 1.0f, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(curve.evaluate(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(curve.evaluate(1.0f), 0.5f);
    UCXInverse shifted(1.0f, 1.0f, 1.0f, -0.75f);
    EXPECT_FLOAT_EQ(shifted.evaluate(0.0f), 0.25f);
    // 1 / (1 + x) - 0.75 meets zero here, as 1 / (4/3) is 0.75; at 2 the raw value is about -0.42.
    EXPECT_FLOAT_EQ(shifted.evaluate(1.0f / 3.0f), 0.0f);
    EXPECT_FLOAT_EQ(shifted.evaluate(2.0f), 0.0f);
}

TEST(UrgencyCurve, ConstantIsNotClampedAndNaNPassesTheClamp)
{
    UCConstant curve(-2.0f);
    EXPECT_FLOAT_EQ(curve.evaluate(0.0f), -2.0f);
    EXPECT_FLOAT_EQ(curve.evaluate(100.0f), -2.0f);
    // Comparing NaN with 0 is false, so NaN input must come out as NaN and not as 0.
    UCLinear linear(1.0f, 0.0f);
    EXPECT_TRUE(std::isnan(linear.evaluate(std::numeric_limits<float>::quiet_NaN())));
}

} // namespace
