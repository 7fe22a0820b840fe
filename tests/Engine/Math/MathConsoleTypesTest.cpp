// The console's vector text forms read and write what the vectors' stream
// operators do.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "Engine/Math/MathConsoleTypes.h"

using namespace tovi::kov2;

namespace {

TEST(MathConsoleTypesTest, VectorsMatchTheirStreamForms)
{
    // Mixes separators, spaces, missing components, doubled slashes and trailing text, so both
    // readers must agree on bad input as well as good.
    const char* texts[] = {"1/2/3",   "1,2,3",    " 1 / 2 / 3", "1 2 3",     "1/x/3",  "1/2",     "",
                           "1e2/-3.5/.5", "12abc", "1//3",     "-0/+4/5e-1", "1.5/2.25/3/4", "7/8/9 trailing"};
    for (const char* text : texts) {
        // Both vectors start from the same values, so components that a failed read leaves
        // untouched are compared too.
        Vec3 expected(9, 9, 9);
        std::istringstream in(text);
        in >> expected;
        Vec3 parsed(9, 9, 9);
        bool good = ConsoleType<Vec3>::parse(text, parsed);
        EXPECT_EQ(parsed, expected) << text;
        // Only a failed read counts as bad. Reaching the end of the text, as "1/2/3" does, is no
        // failure.
        EXPECT_EQ(good, !in.fail()) << text;

        std::ostringstream out;
        out << expected;
        std::string written;
        ConsoleType<Vec3>::format(written, expected);
        EXPECT_EQ(written, out.str()) << text;
    }
    std::string written;
    ConsoleType<Vec4>::format(written, Vec4(1, 2.5f, 0, 1234567.0f));
    // Numbers keep six significant digits, as streams do by default, so 1234567 is rounded.
    EXPECT_EQ(written, "1/2.5/0/1.23457e+06");
    Vec2 v;
    EXPECT_TRUE(ConsoleType<Vec2>::parse("3/4", v));
    EXPECT_EQ(v, Vec2(3, 4));
}

TEST(MathConsoleTypesTest, RandomDistributionUsesItsStreamForm)
{
    RandomDistribution d;
    // The type is written by its name and must survive being parsed and formatted again.
    EXPECT_TRUE(ConsoleType<RandomDistribution>::parse("CRD_UNIFORM/1/3/0", d));
    EXPECT_EQ(d.type, CRD_UNIFORM);
    std::string written;
    ConsoleType<RandomDistribution>::format(written, d);
    EXPECT_EQ(written, "CRD_UNIFORM/1/3/0");
    EXPECT_STREQ(ConsoleType<RandomDistribution>::name(), "RandomDistribution");
}

} // namespace
