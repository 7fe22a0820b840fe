// Data: numbers, flags, texts, lists, operators and logical data.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <tuple>

#include "LumoTestSupport.h"
#include "TwLumo/LogicalData.h"
#include "TwLumo/NumberData.h"
#include "TwLumo/Pointer.h"
#include "TwLumo/TextData.h"

namespace lumotest {

// The buffer of 64 cuts longer texts, so this suits numbers and short words. The system may stay
// null except for data that read from it, such as the pointer coordinates and the focus lock.
std::string textOf(Data& data, System* system = nullptr)
{
    char buffer[64];
    data.getString(system, buffer, sizeof(buffer));
    return buffer;
}

// For the tests that need a system; the others use plain TEST and pass null.
class LumoData : public SystemFixture {};

TEST(LumoNumbers, TextsOfValues)
{
    // A float reads as text with nine decimals. Setting a number and reading a text must agree at
    // once, without a step in between.
    FloatData half;
    half.setFloat(nullptr, 2.5f);
    EXPECT_EQ(textOf(half), "2.500000000");
    half.setFloat(nullptr, -0.25f);
    EXPECT_EQ(textOf(half), "-0.250000000") << "the text follows the value";
    // Values whose text outgrows eighteen characters are held whole.
    half.setFloat(nullptr, -12345678.0f);
    EXPECT_EQ(textOf(half), "-12345678.000000000");
    half.setString(nullptr, "not a number");
    EXPECT_EQ(half.getFloat(nullptr), 0.0f);

    float variable = 0;
    // The variable is read at each call: it changes below without any set on the reference, and
    // the text follows. A reference without a variable keeps a value of its own.
    FloatRefData reference(&variable, "Ref");
    EXPECT_EQ(textOf(reference), "0.000000000");
    variable = 3.0f;
    EXPECT_EQ(textOf(reference), "3.000000000");
    FloatRefData own;
    EXPECT_EQ(textOf(own), "0.000000000");
    own.setFloat(nullptr, 3.0f);
    EXPECT_EQ(textOf(own), "3.000000000");

    // Rounds to the nearest whole number, with halves going away from zero: 2.5 gives 3 and -2.5
    // gives -3. 1e20 is held at the largest int, since a plain conversion of a float that does not
    // fit is undefined.
    IntData whole;
    whole.setString(nullptr, "-2.5");
    EXPECT_EQ(whole.value, -3);
    EXPECT_EQ(textOf(whole), "-3");
    for (auto [in, out] : {std::pair{2.5f, 3}, {-0.4f, 0}, {3.7f, 4}, {1e20f, 2147483647}}) {
        whole.setFloat(nullptr, in);
        EXPECT_EQ(whole.value, out) << in;
    }
    int count = 7;
    // A set writes through to the variable, rounded in the same way.
    IntRefData counter(&count, "Count");
    counter.setString(nullptr, "3.7");
    EXPECT_EQ(count, 4);

    // A text holds a float with seven decimals, not nine, so 0.1 is compared with a tolerance
    // after reading it back.
    StringData text;
    text.setFloat(nullptr, 1.0f);
    EXPECT_EQ(textOf(text), "1.0000000");
    text.setFloat(nullptr, 0.1f);
    EXPECT_EQ(textOf(text), "0.1000000");
    EXPECT_FLOAT_EQ(text.getFloat(nullptr), 0.1f);
}

TEST(LumoNumbers, BoolsFromTextsAndFloats)
{
    // "true" counts in any of the tested cases of letters, and so does exactly "1". The text is
    // neither trimmed nor read as a number, which is why " true" and "01" are false.
    struct Case {
        const char* text;
        bool value;
    } cases[] = {{"TRUE", true}, {"True", true}, {"1", true}, {"01", false}, {"yes", false}, {" true", false},
                 {"truex", false}, {"", false}};
    // One flag serves all rows, so a false after a true also shows that a text that is not
    // accepted clears the flag.
    BoolData flag;
    for (const Case& c : cases) {
        flag.setString(nullptr, c.text);
        EXPECT_EQ(flag.value, c.value) << c.text;
    }
    // Exactly 1 is true here, unlike in the logical data below, where any of the tested values
    // other than 0 counts as true.
    for (auto [in, out] : {std::pair{1.0f, true}, {0.999f, false}, {2.0f, false}}) {
        flag.setFloat(nullptr, in);
        EXPECT_EQ(flag.value, out) << in;
    }
    flag.value = false;
    EXPECT_EQ(textOf(flag), "false");
    // "false" has the positions 0 to 4; outside them the answer is 0.
    EXPECT_EQ(flag.getChar(nullptr, 5), 0);
    EXPECT_EQ(flag.getChar(nullptr, -1), 0);
    bool held = false;
    BoolRefData reference(&held, "Held");
    reference.setString(nullptr, "true");
    EXPECT_TRUE(held);
}

TEST(LumoNumbers, Operators)
{
    FloatData one("One", 1.0f);
    FloatData zero("Zero", 0.0f);
    // With one operand missing the result is 0 and not the value of the other operand.
    AddData add;
    add.data1 = &one;
    EXPECT_EQ(add.getFloat(nullptr), 0.0f) << "an operand is missing";
    EXPECT_EQ(textOf(add), "0.000000000");
    add.data2 = &one;
    EXPECT_EQ(add.getFloat(nullptr), 2.0f);
    // Division follows the float rules without a special case: 1 / 0 is infinity and 0 / 0 is NaN.
    DivData divide;
    divide.data1 = &one;
    divide.data2 = &zero;
    EXPECT_EQ(divide.getFloat(nullptr), std::numeric_limits<float>::infinity());
    divide.data1 = &zero;
    EXPECT_TRUE(std::isnan(divide.getFloat(nullptr)));
    SubData sub;
    sub.data1 = &zero;
    sub.data2 = &one;
    // The same data may stand for both operands: (0 - 1) * (0 - 1) = 1.
    MulData mul;
    mul.data1 = &sub;
    mul.data2 = &sub;
    EXPECT_EQ(mul.getFloat(nullptr), 1.0f);

    // Operands that refer to each other in a circle read as 0, not for ever.
    AddData loop;
    loop.data1 = &loop;
    loop.data2 = &one;
    EXPECT_EQ(loop.getFloat(nullptr), static_cast<float>(c_maxDataDepth));

    // Operands shared level after level would double the reads at each:
    // the reads of one value are bounded.
    std::vector<std::unique_ptr<AddData>> levels;
    Data* below = &one;
    for (int i = 0; i < 60; ++i) {
        levels.push_back(std::make_unique<AddData>());
        levels.back()->data1 = below;
        levels.back()->data2 = below;
        below = levels.back().get();
    }
    // Sixty doublings of 1 would give 2^60 and as many reads. The bound of 131,072 shows that the
    // reading was cut off long before.
    float value = below->getFloat(nullptr);
    EXPECT_LT(value, 65536.0f * 2) << "stopped early, not 2^60";
    EXPECT_EQ(add.getFloat(nullptr), 2.0f) << "the next read starts afresh";
}

TEST_F(LumoData, PointerCoordinates)
{
    // Each coordinate writes through to the system's pointer and leaves the other alone: x is
    // still 100 after y was set.
    PointerXData x;
    PointerYData y;
    x.setFloat(&system, 100.0f);
    y.setString(&system, "-20");
    EXPECT_EQ(system.getPointerPosition()[0], 100.0f);
    EXPECT_EQ(system.getPointerPosition()[1], -20.0f);
    EXPECT_EQ(x.getFloat(&system), 100.0f);
    EXPECT_EQ(textOf(y, &system), "-20.000000000");
}

TEST(LumoLogical, ValuesAndTexts)
{
    IntData three("Three", 3);
    StringData threeText("ThreeText", "3.0");
    FloatData two("Two", 2.0f);
    FloatData half("Half", 0.5f);
    FloatData minusOne("MinusOne", -1.0f);
    FloatData zero("Zero", 0.0f);
    FloatData nan("NaN", std::numeric_limits<float>::quiet_NaN());
    EqualData equal;
    NotEqualData notEqual;
    LessData less;
    LessEqualData lessEqual;
    ExclusiveOrData exclusive;
    OrData either;
    AndData both;
    // Comparisons go by number, so the text "3.0" equals the integer 3. A missing operand makes
    // the result 0. For exclusive-or, 0.5 and -1 both count as true and cancel out. NaN is unequal
    // to itself and not less than 2, but as an operand of "and" and "or" it counts as true, since
    // it is not 0.
    struct Case {
        LogicalData* data;
        Data* a;
        Data* b;
        float value;
    } cases[] = {
        {&equal, &three, &threeText, 1}, {&equal, &zero, nullptr, 0},     {&less, &two, &two, 0},
        {&lessEqual, &two, &two, 1},     {&exclusive, &half, &minusOne, 0}, {&exclusive, &half, &zero, 1},
        {&equal, &nan, &nan, 0},         {&notEqual, &nan, &nan, 1},      {&less, &nan, &two, 0},
        {&either, &zero, &nan, 1},       {&both, &half, &zero, 0},        {&both, &nan, &half, 1},
    };
    // The operator objects are reused, so both operands are set in every row, null included.
    for (const Case& c : cases) {
        c.data->data1 = c.a;
        c.data->data2 = c.b;
        EXPECT_EQ(c.data->getFloat(nullptr), c.value) << c.data->getClassDescriptor()->getShortName();
        EXPECT_EQ(textOf(*c.data), c.value != 0 ? "true" : "false");
    }
    NotData no;
    EXPECT_EQ(no.getFloat(nullptr), 0.0f) << "a missing operand is false, not negated";
    no.data1 = &zero;
    EXPECT_EQ(no.getFloat(nullptr), 1.0f);
    // Without an operator of its own the base class reads as false.
    LogicalData base;
    EXPECT_EQ(textOf(base), "false");
}

TEST(LumoLogical, AndAndOrReadTheSecondOperandOnlyWhenNeeded)
{
    // Each counts how often it is read, which shows whether an operator looked at it. The text of
    // the "and" is also fetched before the count is checked, so both ways must stop at the first
    // operand.
    CountingData zero(0.0f);
    CountingData one(1.0f);
    CountingData second(1.0f);
    AndData both;
    both.data1 = &zero;
    both.data2 = &second;
    EXPECT_EQ(both.getFloat(nullptr), 0.0f);
    EXPECT_EQ(textOf(both), "false");
    EXPECT_EQ(second.reads, 0);
    OrData either;
    either.data1 = &one;
    either.data2 = &second;
    EXPECT_EQ(either.getFloat(nullptr), 1.0f);
    EXPECT_EQ(second.reads, 0);
    // With the first operand at 0 the second decides the result, and it is read exactly once for
    // it.
    either.data1 = &zero;
    EXPECT_EQ(either.getFloat(nullptr), 1.0f);
    EXPECT_EQ(second.reads, 1);
}

TEST_F(LumoData, WideTextsLongerThanTheBufferAreCutOnce)
{
    StringData text;
    // 511 units are the most that fit: 600 are cut to that with one warning, and exactly 511 pass
    // without any.
    for (auto [length, kept, warnings] : {std::tuple{600, 511, 1}, {511, 511, 0}}) {
        std::u16string wide(length, u'w');
        // The warnings are counted over the whole log, so it is emptied for each case. A cut text
        // still counts as set.
        system.logLines.clear();
        EXPECT_TRUE(text.setWstring(&system, wide.c_str()));
        EXPECT_EQ(text.getLength(&system), kept) << length;
        EXPECT_EQ(system.loggedCount("Lumo: Warning: Data::set, string is longer than buffer\r\n"), warnings);
    }
    WstringData wideData;
    // Each byte becomes one wide unit. 0xe9 must stay 0xe9: widened as a signed char it would turn
    // into 0xffe9.
    wideData.setString(nullptr, "\xe9t\xe9");
    EXPECT_EQ(wideData.getChar(nullptr, 0), 0xe9);
    EXPECT_EQ(wideData.getLength(nullptr), 3);
}

TEST(LumoTexts, GetStringCutsAtTheBuffer)
{
    StringData hello("Hello", "hello");
    StringData hi("Hi", "hi");
    // Room for three characters and the end mark. A text that is cut answers the size of the
    // buffer, 4, and one that fits answers its length, 2.
    char buffer[4];
    EXPECT_EQ(hello.getString(nullptr, buffer, sizeof(buffer)), 4);
    EXPECT_STREQ(buffer, "hel");
    EXPECT_EQ(hi.getString(nullptr, buffer, sizeof(buffer)), 2);
    EXPECT_STREQ(buffer, "hi");
    // A buffer of no units is left alone, and so is what lies before it.
    char guarded[2] = {'x', 'x'};
    wchar16 wideGuarded[2] = {u'x', u'x'};
    for (int size : {0, -1}) {
        EXPECT_EQ(hello.getString(nullptr, guarded + 1, size), 0);
        EXPECT_EQ(hello.getWstring(nullptr, wideGuarded + 1, size), 0);
        EXPECT_EQ(guarded[0], 'x');
        EXPECT_EQ(wideGuarded[0], u'x');
    }
}

TEST_F(LumoData, ListsAndViews)
{
    StringData a("A", "ab");
    StringData empty("Empty", nullptr);
    FloatData b("B", 7.0f);
    StringData c("C", "c");
    // Read without an index, the list gives its first element. Beyond its end a read gives 0 and a
    // write is refused.
    DataListData list;
    list.list.append(&system, &a);
    list.list.append(&system, &b);
    EXPECT_EQ(list.getCount(&system), 2);
    EXPECT_EQ(textOf(list), "ab");
    EXPECT_EQ(list.getFloatAt(&system, 1), 7.0f);
    EXPECT_EQ(list.getFloatAt(&system, 2), 0.0f);
    EXPECT_FALSE(list.setFloatAt(&system, 5, 1.0f));
    EXPECT_EQ(list.getElement(1), &b);

    // The parts form one text, so the count is 1 and not 3. The part without a text adds nothing.
    ConcatenateListData joined;
    for (Data* part : {static_cast<Data*>(&a), static_cast<Data*>(&empty), static_cast<Data*>(&c)})
        joined.list.append(&system, part);
    EXPECT_EQ(textOf(joined), "abc");
    EXPECT_EQ(joined.getCount(&system), 1);

    // 1.7 is cut to 1 and selects the second element. Writes go through to that element, as b
    // shows, and without an index the view reads as 0.
    FloatData index("Index", 1.7f);
    IndexDataData element;
    element.data = &list;
    element.index = &index;
    EXPECT_EQ(element.getFloat(&system), 7.0f);
    element.setFloat(&system, 9.0f);
    EXPECT_EQ(b.value, 9.0f);
    element.setString(&system, "4");
    EXPECT_EQ(b.value, 4.0f);
    EXPECT_EQ(textOf(element), "4.000000000");
    element.index = nullptr;
    EXPECT_EQ(element.getFloat(&system), 0.0f);

    // The same data is appended twelve times and counted each time. The text of a count is a whole
    // number, without the decimals of a float.
    DataListData twelve;
    for (int i = 0; i < 12; ++i)
        twelve.list.append(&system, &c);
    IndexCountData count;
    count.data = &twelve;
    EXPECT_EQ(count.getFloat(&system), 12.0f);
    EXPECT_EQ(textOf(count), "12");
}

TEST_F(LumoData, FocusLockedFollowsTheLockCount)
{
    // The text depends on the system, so it is passed to each call. The length 5 is that of
    // "false".
    FocusLockedData locked;
    EXPECT_EQ(textOf(locked, &system), "false");
    EXPECT_EQ(locked.getLength(&system), 5);
    system.lock();
    EXPECT_EQ(textOf(locked, &system), "true");
    EXPECT_EQ(locked.getFloat(&system), 1.0f);
    // Takes back the lock from above, so the count is even again when the test ends.
    system.unlock();
}

} // namespace lumotest
