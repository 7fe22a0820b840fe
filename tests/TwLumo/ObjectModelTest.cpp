// Class descriptors, the class list, object lifetime and the framework's
// string functions.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "LumoTestSupport.h"
#include "TwLumo/LumoString.h"
#include "TwLumo/NumberData.h"
#include "TwLumo/Pointer.h"
#include "TwLumo/TextData.h"

namespace lumotest {

// Two classes whose short names equal, and a third whose full name is that
// short name: the first two stay in construction order, and a full name
// wins over a short one wherever it stands in the list.
class ProbeShortFirst : public Object {
    LUMO_CLASS(ProbeShortFirst)
};
class ProbeShortSecond : public Object {
    LUMO_CLASS(ProbeShortSecond)
};
class ProbeFullName : public Object {
    LUMO_CLASS(ProbeFullName)
};
// The order of these three definitions matters: it is the construction order that the list test
// below expects among equal short names. The short name is the part after the last "::", or the
// whole name if there is none.
LUMO_DEFINE_CLASS(ProbeShortFirst, Object, "tests::first::LumoProbe")
LUMO_DEFINE_CLASS(ProbeShortSecond, Object, "tests::second::LumoProbe")
LUMO_DEFINE_CLASS(ProbeFullName, Object, "LumoProbe")

TEST(LumoClasses, FindClassByShortAndFullName)
{
    // "LumoProbe" must give the third probe class although two classes with that short name stand
    // before it in the list. Unknown and empty names give null.
    struct Case {
        const char* text;
        ClassDescriptor* expected;
    } cases[] = {
        {"TextNodeNotThere", nullptr},
        {"FloatData", FloatData::classDescriptor()},
        {"tovi::lumo::FloatData", FloatData::classDescriptor()},
        {"RuntimeObject", RuntimeObject::classDescriptor()},
        {"tests::second::LumoProbe", ProbeShortSecond::classDescriptor()},
        {"LumoProbe", ProbeFullName::classDescriptor()},
        {"", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassDescriptor::findClass(c.text), c.expected) << c.text;
}

TEST(LumoClasses, ListKeepsShortNameOrderAndConstructionOrderAmongEquals)
{
    std::vector<std::string> probes;
    // Passing null as the base walks all classes. With a base, firstClass and nextClass must be
    // given the same one, as in the second loop below.
    for (ClassDescriptor* cls = ClassDescriptor::firstClass(nullptr); cls != nullptr; cls = cls->nextClass(nullptr)) {
        if (std::strcmp(cls->getShortName(), "LumoProbe") == 0)
            probes.push_back(cls->getFullName());
        // getNext is the direct neighbour in the list and is null for the last class, which has
        // nothing to compare with.
        if (ClassDescriptor* next = cls->getNext()) {
            // Equal names are allowed. strcmp compares byte by byte, so upper case sorts before
            // lower case.
            EXPECT_LE(std::strcmp(cls->getShortName(), next->getShortName()), 0) << cls->getFullName();
        }
    }
    EXPECT_EQ(probes, (std::vector<std::string>{"tests::first::LumoProbe", "tests::second::LumoProbe", "LumoProbe"}));

    // The logical classes, enumerated from their base, in short-name order.
    std::string names;
    for (ClassDescriptor* cls = ClassDescriptor::firstClass(Data::classDescriptor()); cls != nullptr;
         cls = cls->nextClass(Data::classDescriptor()))
        if (cls->isKindOf("tovi::lumo::LogicalData"))
            names += std::string(cls->getShortName()) + " ";
    // LogicalData appears in its own list because a class counts as a kind of itself. Each name is
    // followed by a space, the last one too.
    EXPECT_EQ(names, "AndData EqualData ExclusiveOrData LessData LessEqualData LogicalData NotData NotEqualData OrData ");
}

TEST(LumoClasses, KindsDescriptionsAndRegistration)
{
    // isKindOf takes either a descriptor or a name, so a bare nullptr would be ambiguous and needs
    // the cast. A null descriptor counts as a base of the class.
    EXPECT_TRUE(Object::classDescriptor()->isKindOf(static_cast<const ClassDescriptor*>(nullptr)));
    EXPECT_TRUE(FloatData::classDescriptor()->isKindOf(FloatData::classDescriptor()));
    EXPECT_TRUE(Object::classDescriptor()->isKindOf(RuntimeObject::classDescriptor()));
    EXPECT_TRUE(IStream::classDescriptor()->isKindOf("RuntimeObject"));
    EXPECT_FALSE(Data::classDescriptor()->isKindOf(Node::classDescriptor()));
    EXPECT_STREQ(Object::classDescriptor()->getBaseClass()->getFullName(), "RuntimeObject");
    // RuntimeObject is the root: code that climbs the base classes ends at this null.
    EXPECT_EQ(RuntimeObject::classDescriptor()->getBaseClass(), nullptr);
    EXPECT_STREQ(PointerXData::classDescriptor()->getDescription(), "Returns x coordinate from pointer");
    EXPECT_STREQ(PointerYData::classDescriptor()->getDescription(), "Returns y coordinate from pointer");
    EXPECT_EQ(FloatData::classDescriptor()->getDescription(), nullptr);
    EXPECT_TRUE(System::classDescriptor()->isRegistered());
    // Classes without a descriptor of their own report their base's.
    int made = 0;
    BoolRefData flag(nullptr, "Flag");
    IntRefData number(&made, "Number");
    EXPECT_EQ(flag.getClassDescriptor(), Data::classDescriptor());
    EXPECT_EQ(number.getClassDescriptor(), Data::classDescriptor());
}

TEST(LumoClasses, EveryClassIsCreatableByItsDescriptor)
{
    // Covers each class in the list, the three probes above included. A new class with a
    // descriptor must therefore be creatable without arguments to pass here.
    for (ClassDescriptor* cls = ClassDescriptor::firstClass(nullptr); cls != nullptr; cls = cls->nextClass(nullptr)) {
        RuntimeObject* object = nullptr;
        int before = cls->getInstanceCount();
        // A failure has to end the test, since the following lines dereference the object.
        ASSERT_TRUE(createInstance(&object, cls)) << cls->getFullName();
        // Catches a class whose descriptor creates an instance of its base or of another class.
        EXPECT_EQ(object->getClassDescriptor(), cls) << cls->getFullName();
        EXPECT_EQ(cls->getInstanceCount(), before + 1);
        EXPECT_TRUE(releaseRef(&object));
        EXPECT_EQ(object, nullptr);
        EXPECT_EQ(cls->getInstanceCount(), before);
    }
}

TEST(LumoLifetime, ReleaseDestroysOwnedObjectsAndKeepsNamedOnes)
{
    RuntimeObject* empty = nullptr;
    // Releasing an empty reference succeeds and leaves it null, so callers need no check of their
    // own.
    EXPECT_TRUE(releaseRef(&empty));
    EXPECT_EQ(empty, nullptr);

    // Counts are compared with this baseline because objects from elsewhere may be alive.
    int baseline = ClassDescriptor::totalInstanceCount();
    // An operator owning one unnamed operand and naming a shared one.
    Object* made = nullptr;
    ASSERT_TRUE(createObject(nullptr, &made, AddData::classDescriptor()));
    auto* add = static_cast<AddData*>(made);
    Object* operand = nullptr;
    ASSERT_TRUE(createObject(nullptr, &operand, FloatData::classDescriptor()));
    // The operand now belongs to the operator, which releases it along with itself. Releasing it
    // here as well would destroy it twice.
    add->data1 = static_cast<Data*>(operand);
    // This object lives on the stack, so its name is essential: the operator's release leaves
    // named operands alone, but would try to destroy an unnamed one.
    FloatData shared("Shared", 2.0f);
    add->data2 = &shared;
    // Only the operator and its unnamed operand count; the object on the stack was not made
    // through createObject and does not.
    EXPECT_EQ(ClassDescriptor::totalInstanceCount(), baseline + 2);
    EXPECT_TRUE(release(nullptr, &made));
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(ClassDescriptor::totalInstanceCount(), baseline);
    EXPECT_FLOAT_EQ(shared.getFloat(nullptr), 2.0f);

    // A class that is not a Node cannot be made as one.
    Node* node = nullptr;
    EXPECT_FALSE(createNode(nullptr, &node, FloatData::classDescriptor()));
    EXPECT_FALSE(createObject(nullptr, &made, nullptr));
}

TEST(LumoStrings, Conversions)
{
    // Digits are cut off, not rounded: -1.239 with two decimals gives "-1.23", and 0.5 with none
    // gives "0" without a point. NaN is written as zero.
    struct Case {
        int decimals;
        float value;
        const char* text;
    } cases[] = {
        {2, -1.239f, "-1.23"},     {0, 0.5f, "0"},       {9, 2.5f, "2.500000000"},
        {9, -0.25f, "-0.250000000"}, {7, 0.1f, "0.1000000"}, {7, 3.5f, "3.5000000"},
        // Beyond 32 bits the integer part saturates: nothing outgrows the buffer.
        {9, 3e10f, "2147483647.000000000"}, {9, -1e20f, "-2147483647.000000000"},
        {2, std::numeric_limits<float>::quiet_NaN(), "0.00"},
    };
    for (const Case& c : cases) {
        // Sized for nine decimals, the most used in the table. A case with more decimals needs a
        // larger buffer.
        char text[floatTextSize(9)];
        floatToText(c.decimals, text, c.value);
        EXPECT_STREQ(text, c.text) << c.value;
    }
    // Exactly enough for the longest int: the eleven characters of "-2147483648" and the
    // terminator.
    char number[12];
    // The smallest int is written as a subtraction because the literal 2147483648 does not fit a
    // 32-bit int before the minus is applied.
    intToText(-2147483647 - 1, number);
    EXPECT_STREQ(number, "-2147483648");

    const wchar16 emptyWide[] = {0};
    // Copying an empty wide string yields null and not an empty copy, so null also stands for
    // empty text.
    EXPECT_EQ(copyWideString(emptyWide), nullptr);
    EXPECT_EQ(copyString(nullptr), nullptr);
    char dots[] = "a.b.c";
    // The replacement comes first and the character to find second. The text is changed in place,
    // which is why dots is an array and not a pointer to a literal; the result is the number of
    // replacements.
    EXPECT_EQ(replaceChar(dots, '/', '.'), 2);
    EXPECT_STREQ(dots, "a/b/c");
    // Plain conversion of NaN or of an out-of-range float to int is undefined in C++. This
    // function gives 0 for NaN and the largest int for 1e30, and otherwise cuts towards zero.
    EXPECT_EQ(truncateToInt(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(truncateToInt(-2.9f), -2);
    EXPECT_EQ(truncateToInt(1e30f), 2147483647);
}

} // namespace lumotest
