// Over-time distributions: their text form (read and written, malformed
// fields, the "|" that must follow at once), the four-channel colour form,
// the split of a normalised time (also NaN and times outside 0 .. 1), and
// the console's refusal of distribution texts it cannot read in full.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "Engine/Math/MathConsoleTypes.h"
#include "Engine/Math/OverTimeDistribution.h"

using namespace tovi::kov2;

namespace {

std::string text(const OverTimeDistribution& d)
{
    std::string out;
    d.writeText(out);
    return out;
}

float at(const OverTimeDistribution& d, float t)
{
    int32_t index = 0;
    float fraction = 0.0f;
    OverTimeDistribution::splitTime(t, index, fraction);
    return d.getValueAt(index, fraction);
}

TEST(OverTimeDistributionTest, ReadsTheKeysItWrites)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"0/1|100/0", "0/1|100/0"},
        {"50/2", "50/2"},
        {"100/0|0/1", "0/1|100/0"},      // any order, the same samples
        {"20/0.5 |80/1", "20/0.5"},      // a blank before "|" ends the reading
        {"10/0.5|20/abc|30/1", "10/0.5"}, // an unparsed field sets no key, earlier keys stay
        {"200/5|10/2", "10/2"},          // an index outside 0 .. 100 is skipped
        {"-1/5|10/2", "10/2"},
        {"10/1e999|20/1", ""},           // a value out of range is no value
        {"", ""},
        {"garbage", ""},
        {"5:3", "5/3"},                  // any character separates
    };
    for (const Case& c : cases) {
        OverTimeDistribution d(1.0f);
        d.readText(c.in);
        EXPECT_EQ(text(d), c.out) << c.in;
    }
}

TEST(OverTimeDistributionTest, KeysAndTheBaseShapeTheSamples)
{
    OverTimeDistribution fade(1.0f);
    fade.readText("0/1|100/0");
    EXPECT_FLOAT_EQ(fade.getSample(50), 0.5f);
    EXPECT_FLOAT_EQ(fade.getSample(100), 0.0f);
    EXPECT_NEAR(at(fade, 0.255f), 0.745f, 1e-5f);

    // Sample 0 is not a key: it keeps the base and ramps up to the key.
    OverTimeDistribution rise(1.0f);
    rise.readText("50/2");
    EXPECT_FLOAT_EQ(rise.getSample(0), 1.0f);
    EXPECT_FLOAT_EQ(rise.getSample(25), 1.5f);
    EXPECT_FLOAT_EQ(rise.getSample(75), 2.0f);

    rise.removeKey(50);
    for (int k : {0, 50, 100})
        EXPECT_FLOAT_EQ(rise.getSample(k), 1.0f);
    EXPECT_FALSE(rise.hasKeys());
    EXPECT_EQ(text(OverTimeDistribution(3.0f)), "");
}

TEST(OverTimeDistributionTest, TimesOutsideTheLifeReadTheEnds)
{
    OverTimeDistribution d(1.0f);
    d.readText("0/4|100/8");
    struct Case {
        float t;
        int32_t index;
        float value;
    } cases[] = {
        {std::numeric_limits<float>::quiet_NaN(), 0, 4.0f},
        {-3.0f, 0, 4.0f},
        {0.0f, 0, 4.0f},
        {0.5f, 50, 6.0f},
        {1.0f, 100, 8.0f},
        {7.0f, 100, 8.0f},
        {std::numeric_limits<float>::infinity(), 100, 8.0f},
        {-std::numeric_limits<float>::infinity(), 0, 4.0f},
    };
    for (const Case& c : cases) {
        int32_t index = -1;
        float fraction = -1.0f;
        OverTimeDistribution::splitTime(c.t, index, fraction);
        EXPECT_EQ(index, c.index) << c.t;
        EXPECT_NEAR(d.getValueAt(index, fraction), c.value, 1e-5f) << c.t;
    }
}

TEST(OverTimeDistributionTest, FourChannelsAreKeyedTogether)
{
    OverTimeVec4Distribution colour(1, 1, 1, 1);
    colour.readText("0/1/1/1/1|100/1/0/0/0");
    EXPECT_EQ(colour.getSample(50).x, 1.0f);
    EXPECT_FLOAT_EQ(colour.getSample(50).y, 0.5f);
    EXPECT_FLOAT_EQ(colour.getSample(100).w, 0.0f);
    std::string out;
    colour.writeText(out);
    EXPECT_EQ(out, "0/1/1/1/1|100/1/0/0/0");

    // A group cut short sets nothing; the group before it stays.
    colour.readText("0/1/2/3/4|50/1/2");
    out.clear();
    colour.writeText(out);
    EXPECT_EQ(out, "0/1/2/3/4");
}

TEST(OverTimeDistributionTest, ConsoleReadsIntoARecordOfBaseOne)
{
    OverTimeDistribution holder;
    EXPECT_TRUE(ConsoleType<OverTimeDistribution>::parse("50/2", holder));
    EXPECT_EQ(holder.getBaseValue(), 1.0f);
    EXPECT_FLOAT_EQ(holder.getSample(0), 1.0f);
    std::string out;
    ConsoleType<OverTimeDistribution>::format(out, holder);
    EXPECT_EQ(out, "50/2");
}

TEST(OverTimeDistributionTest, DistributionTextsThatDoNotReadInFullAreRefused)
{
    struct Case {
        const char* text;
        bool accepted;
        int32_t type;
        float a;
    } cases[] = {
        {"CRD_UNIFORM/1/3/0", true, CRD_UNIFORM, 1.0f},
        {"crd_uniform/1/3/0", true, CRD_NONE, 1.0f},
        {"CRD_NONE/1e999/0/0", false, 0, 0.0f},
        {"CRD_NONE/1/x/0", false, 0, 0.0f},
        {"no separator at all", false, 0, 0.0f},
    };
    for (const Case& c : cases) {
        RandomDistribution d = RandomDistribution::constant(5.0f);
        bool accepted = ConsoleType<RandomDistribution>::parse(c.text, d);
        EXPECT_EQ(accepted, c.accepted) << c.text;
        EXPECT_EQ(d.isFinite(), c.accepted) << c.text;
        if (c.accepted) {
            EXPECT_EQ(d.type, c.type) << c.text;
            EXPECT_EQ(d.a, c.a) << c.text;
        }
    }
    EXPECT_EQ(RandomDistribution().a, 1.0f);
}

} // namespace
