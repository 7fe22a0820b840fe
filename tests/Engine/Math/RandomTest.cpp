/*
 * Pins down the random generator: its integer steps, the floats made from them, the uniform,
 * exponential and normal values, and RandomDistribution with its text form. Several tests copy a
 * generator and repeat its draws by hand on the copy, so a change in the number or order of draws
 * fails as surely as a wrong value. The cache of normal() is shared by all generators and outlives
 * a test, so tests that rely on it being empty call clearNormalCache() first.
 */
#include <gtest/gtest.h>

#include "Engine/Math/Random.h"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

using namespace tovi::kov2;

namespace {

// Empties the normal cache that all generators share, so that the next
// normal() starts a fresh round.
void clearNormalCache()
{
    Random scratch(12345);
    // Two passes are enough. A full cache serves the first call without moving the state; an empty
    // one makes the first call draw a pair and cache its second half, which the second call then
    // takes.
    for (int i = 0; i < 2; ++i) {
        int32_t before = scratch.getState();
        scratch.normal();
        if (scratch.getState() == before)
            return; // served from the cache, which is now empty
    }
}

} // namespace

TEST(Random, SequencesFromKnownStates)
{
    // State 0 steps to itself, so it yields 0 for ever. State 2147483646 is -1 modulo 2^31 - 1, so
    // its draw mirrors that of state 1: 2147483647 - 630360016 = 1517123631.
    struct Case {
        int32_t state;
        std::vector<int32_t> expected;
    } cases[] = {
        {1, {630360016, 1549035330, 264620982}},
        {c_randomDefaultState, {860127133, 1317664762, 931142530}},
        {2147483646, {1517123631}},
        {0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        Random r(c.state);
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(r.next(), c.expected[i]) << "state " << c.state << " draw " << i;
    }
    EXPECT_EQ(Random().getState(), c_randomDefaultState);
}

TEST(Random, CopyRepeatsTheSequence)
{
    Random a(777);
    a.next();
    Random b = a;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(a.next(), b.next());
}

TEST(Random, NextFloatBounds)
{
    Random zero(0);
    // The low bit is set before 1 is added, so state 0 gives 2 / 2^24. The result is never 0,
    // which keeps the logarithm in exponential() finite.
    EXPECT_EQ(zero.nextFloat(), 1.1920929e-7f);
    EXPECT_EQ(zero.getState(), 0);
    // 1401422252 steps to 2^31 - 2, the largest draw: exactly 1.
    Random top(1401422252);
    EXPECT_EQ(top.nextFloat(), 1.0f);
    Random one(1);
    // 630360016 >> 7 is 4924687, already odd, so the float is 4924688 / 16777216, about 0.2935.
    EXPECT_EQ(one.nextFloat(), static_cast<float>(((630360016u >> 7) | 1u) + 1u) / 16777216.0f);
}

TEST(Random, ValueByType)
{
    Random r(99);
    Random copy = r;
    EXPECT_EQ(r.value(CRD_NONE, 4.5f, 9.0f), 4.5f);
    // An unknown type gives 0; it does not fall back to the first parameter as CRD_NONE does.
    EXPECT_EQ(r.value(17, 4.5f, 9.0f), 0.0f);
    EXPECT_EQ(r.getState(), copy.getState()); // neither draws

    float u = r.value(CRD_UNIFORM, 2.0f, 3.0f);
    EXPECT_EQ(u, 2.0f + copy.nextFloat() * 1.0f);
    float e = r.value(CRD_EXPONENTIAL, 2.0f, 0.0f);
    EXPECT_FLOAT_EQ(e, -std::log(copy.nextFloat()) * 2.0f);

    for (int i = 0; i < 200; ++i) {
        float v = r.uniform(-1.0f, 1.0f);
        // The lower bound is excluded and the upper one included, because nextFloat() lies above 0
        // and can reach 1.
        EXPECT_GT(v, -1.0f);
        EXPECT_LE(v, 1.0f);
        EXPECT_GE(r.exponential(1.0f), 0.0f);
    }
}

TEST(Random, NormalDrawsAPairAndCachesTheSecond)
{
    clearNormalCache();
    Random r(4242);
    // The copy has to be taken before normal() draws, or the replay would start from the wrong
    // state.
    Random replay = r;
    float first = r.normal();
    // Replay the rounds: u first, then v, until one lands inside the circle.
    float u = 0, v = 0, s = 0;
    int draws = 0;
    do {
        u = 2.0f * replay.nextFloat() - 1.0f;
        v = 2.0f * replay.nextFloat() - 1.0f;
        s = v * v + u * u;
        draws += 2;
    } while (s > 1.0f || s == 0.0f);
    EXPECT_EQ(r.getState(), replay.getState());
    EXPECT_GE(draws, 2);
    float f = std::sqrt(-2.0f * std::log(s) / s);
    EXPECT_EQ(first, u * f);

    // The cached value serves the next call of any generator, without a draw.
    Random other(5);
    float second = other.normal(10.0f, 2.0f);
    EXPECT_EQ(other.getState(), 5);
    // The cache holds the bare v * f. The mean and deviation come from the call that takes the
    // value, here 10 and 2, not from the call that drew it.
    EXPECT_FLOAT_EQ(second, v * f * 2.0f + 10.0f);
}

TEST(Random, NormalFromStuckGeneratorDoesNotHang)
{
    clearNormalCache();
    Random stuck(0);
    // From state 0 both u and v are always about -1, so s is about 2 and each round is rejected.
    // normal() has to give up after a limited number of rounds and return 0.
    EXPECT_EQ(stuck.normal(), 0.0f);
    // Nothing was cached by the failed attempt.
    Random r(4242);
    int32_t before = r.getState();
    r.normal();
    EXPECT_NE(r.getState(), before);
    clearNormalCache();
}

TEST(RandomDistribution, RandomSignDrawsSignFirst)
{
    RandomDistribution d;
    d.type = CRD_UNIFORM;
    d.a = 1.0f;
    d.b = 2.0f;
    d.randomSign = true;
    Random r(31337);
    Random replay = r;
    float value = d.getValue(r);
    float signDraw = replay.nextFloat();
    float magnitude = replay.uniform(1.0f, 2.0f);
    // The sign takes the first draw and the magnitude the second; a sign draw of exactly 0.5 gives
    // a negative value. Swapping the two draws would change every signed sequence.
    EXPECT_EQ(value, signDraw > 0.5f ? magnitude : -magnitude);

    RandomDistribution constant;
    constant.a = 3.0f;
    constant.randomSign = true;
    int positive = 0;
    // The seed is fixed, so the count is the same on each run; the bounds allow 100 either side of
    // the expected 1000.
    for (int i = 0; i < 2000; ++i) {
        float v = constant.getValue(r);
        ASSERT_TRUE(v == 3.0f || v == -3.0f);
        positive += v > 0;
    }
    EXPECT_GT(positive, 900);
    EXPECT_LT(positive, 1100);
}

TEST(RandomDistribution, TextForm)
{
    struct WriteCase {
        RandomDistribution d;
        const char* text;
    } writes[] = {
        {{CRD_UNIFORM, 1, 3, false}, "CRD_UNIFORM/1/3/0"},
        {{CRD_NORMAL, -0.5f, 1234567, true}, "CRD_NORMAL/-0.5/1.23457e+06/1"},
        {{CRD_EXPONENTIAL, 2, 0, false}, "CRD_EXPONENTIAL/2/0/0"},
        {{9, 1, 1, false}, "CRD_NONE/1/1/0"},
    };
    // Numbers are written with six significant digits, so 1234567 becomes 1.23457e+06. The unknown
    // type 9 is written as CRD_NONE.
    for (const WriteCase& c : writes) {
        std::ostringstream out;
        out << c.d;
        EXPECT_EQ(out.str(), c.text);
    }

    struct ReadCase {
        const char* text;
        int32_t type;
        float a, b;
        bool sign;
        bool ok;
    } reads[] = {
        {"CRD_UNIFORM/1/3/0", CRD_UNIFORM, 1, 3, false, true},
        {"CRD_FOO/1/3/1", CRD_NONE, 1, 3, true, true},
        {"CRD_NORMAL/-0.5/2/1", CRD_NORMAL, -0.5f, 2, true, true},
        {"crd_uniform/1/3/0", CRD_NONE, 1, 3, false, true}, // names compare exactly
        {"CRD_UNIFORM/1/x", CRD_UNIFORM, 1, 0, false, false},
    };
    // An unknown type name reads as CRD_NONE without failing the stream, while a bad number fails
    // it: "CRD_UNIFORM/1/x" keeps the type and a already read and leaves b at 0.
    for (const ReadCase& c : reads) {
        std::istringstream in(c.text);
        RandomDistribution d;
        in >> d;
        EXPECT_EQ(d.type, c.type) << c.text;
        EXPECT_EQ(d.a, c.a) << c.text;
        EXPECT_EQ(d.b, c.b) << c.text;
        EXPECT_EQ(d.randomSign, c.sign) << c.text;
        EXPECT_EQ(!in.fail(), c.ok) << c.text;
    }
}

TEST(RandomDistribution, OverlongTypeNameFailsSafely)
{
    std::istringstream in(std::string(200, 'N') + "/1/2/0");
    RandomDistribution d;
    d.type = CRD_NORMAL;
    in >> d;
    // Unlike a short unknown name, which reads as CRD_NONE, a name of 200 characters fails the
    // stream before the type is assigned.
    EXPECT_TRUE(in.fail());
    EXPECT_EQ(d.type, CRD_NORMAL); // left as it was
}
