// The labelled streams: the byte encodings, object records, lists and what
// damaged records do.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "LumoTestSupport.h"
#include "TwLumo/LogicalData.h"
#include "TwLumo/NumberData.h"
#include "TwLumo/ObjectList.h"
#include "TwLumo/TextData.h"
#include "TwLumo/LumoString.h"

namespace lumotest {

// A row passes when the value leaves the stream as exactly the bytes listed, lowest byte first.
// The second half feeds hand-made bytes to the same field methods on a MemoryIStream, since one
// FieldStream call serves both directions: it writes from the pointer or reads into it.
TEST(LumoStreams, EncodingsOfEachValueKind)
{
    struct Case {
        const char* what;
        std::string bytes;
        // Takes the base class, so a lambda does not know which direction it runs in. The lambdas
        // capture the locals below by reference, which therefore have to keep their values until
        // the loop has written them.
        std::function<bool(FieldStream&)> stream;
    };
    uint8_t ub = 0xfe;
    int8_t sb = -2;
    uint16_t us = 0x1234;
    int16_t ss = -2;
    uint32_t ul = 0x12345678;
    int32_t sl = -3;
    float f = 1.0f;
    bool yes = true;
    int i = 7;
    // The stream takes the address of a mutable pointer because a read replaces the text. Writing
    // leaves the literal alone, which is why casting its const away works here.
    char* text = const_cast<char*>("ab");
    // 0x101 needs more than one byte, so the row shows that wide text goes out as 16 bit units.
    // The count before them is 2: the closing zero is neither counted nor written.
    wchar16 wide[] = {0x101, 0x41, 0};
    wchar16* wideText = wide;
    // A single wide character takes four bytes in the stream although the variable has two, unlike
    // the units inside a wide text.
    uint16_t unit = 0xbeef;
    int choice = 2;
    const Case cases[] = {
        {"ubyte", Bytes().u8(0xfe).data, [&](FieldStream& s) { return s.ubyte(&ub, "U"); }},
        {"byte", Bytes().u8(0xfe).data, [&](FieldStream& s) { return s.byte(&sb, "B"); }},
        {"ushort", Bytes().u16(0x1234).data, [&](FieldStream& s) { return s.ushort(&us, "U"); }},
        {"short", Bytes().u16(0xfffe).data, [&](FieldStream& s) { return s.short_(&ss, "S"); }},
        {"ulong", Bytes().u32(0x12345678).data, [&](FieldStream& s) { return s.ulong(&ul, "U"); }},
        {"long", Bytes().u32(0xfffffffd).data, [&](FieldStream& s) { return s.long_(&sl, "L"); }},
        {"float", Bytes().u32(0x3f800000).data, [&](FieldStream& s) { return s.float_(&f, "F"); }},
        {"boolean", Bytes().u8(1).data, [&](FieldStream& s) { return s.boolean(&yes, "B"); }},
        {"int", Bytes().u32(7).data, [&](FieldStream& s) { return s.int_(&i, "I"); }},
        {"cstring", Bytes().u32(2).raw("ab").data, [&](FieldStream& s) { return s.cstring(&text, "C"); }},
        {"wstring", Bytes().u32(2).u16(0x101).u16(0x41).data, [&](FieldStream& s) { return s.wstring(&wideText, "W"); }},
        {"wchar", Bytes().u32(0xbeef).data, [&](FieldStream& s) { return s.wchar(&unit, "W"); }},
        {"enumeration", Bytes().u32(2).data, [&](FieldStream& s) { return s.enumeration(&choice, nullptr, 0, "E"); }},
    };
    for (const Case& c : cases)
        EXPECT_EQ(written([&](OStream& out) { EXPECT_TRUE(c.stream(out)); }), c.bytes) << c.what;

    // Read back: any non-zero byte is true; the wide character keeps 16 bits.
    MemoryIStream in(Bytes().u8(0x7f).u32(0x1beef).u32(0xffffffff).data.data(), 9);
    // The start values differ from the expected ones, so a read that changed nothing would be
    // noticed. 0x1beef loses its bit 16 and arrives as 0xbeef.
    bool flag = false;
    uint16_t low = 0;
    int32_t minusOne = 0;
    EXPECT_TRUE(in.boolean(&flag, "B"));
    EXPECT_TRUE(in.wchar(&low, "W"));
    EXPECT_TRUE(in.long_(&minusOne, "L"));
    EXPECT_TRUE(flag);
    EXPECT_EQ(low, 0xbeef);
    EXPECT_EQ(minusOne, -1);
    // The three reads took 1 + 4 + 4 = 9 bytes, the whole stream, so even a single byte more has
    // to fail.
    EXPECT_FALSE(in.ubyte(&ub, "past the end"));
}

// An empty text is written as the bare length 0, and a length of 0 is read as a null pointer, not
// as an allocated "". Code that uses a text field after loading has to expect null.
TEST(LumoStreams, EmptyTextsReadBackAsNull)
{
    char* empty = const_cast<char*>("");
    std::string bytes = written([&](OStream& out) { out.cstring(&empty, "C"); });
    EXPECT_EQ(bytes, Bytes().u32(0).data);
    MemoryIStream in(bytes.data(), static_cast<int>(bytes.size()));
    // Starting from a text that is not null shows that the read replaces the old value and does
    // not merely leave the field alone.
    char* read = copyString("old");
    EXPECT_TRUE(in.cstring(&read, "C"));
    EXPECT_EQ(read, nullptr);
}

TEST(LumoStreams, StaticStringsHoldAtMost255Bytes)
{
    std::string longest(255, 'n');
    std::string bytes = written([&](OStream& out) { EXPECT_TRUE(out.staticString(nullptr, longest.c_str(), "S")); });
    EXPECT_EQ(bytes, Bytes().str(longest).data);
    MemoryIStream in(bytes.data(), static_cast<int>(bytes.size()));
    // 255 characters and the terminator fill these 256 bytes exactly.
    char buffer[256];
    EXPECT_TRUE(in.staticString(nullptr, buffer, sizeof(buffer), "S"));
    EXPECT_EQ(std::string(buffer), longest);
    // Its length byte cannot say 256: refused, nothing written.
    std::string tooLong(256, 'n');
    // The empty result matters as much as the refusal: the length is checked before the first byte
    // goes out, so a refused string leaves no half-written field behind.
    EXPECT_EQ(written([&](OStream& out) { EXPECT_FALSE(out.staticString(nullptr, tooLong.c_str(), "S")); }), "");
    // A string that does not fit the reader's buffer with its terminator.
    MemoryIStream small(bytes.data(), static_cast<int>(bytes.size()));
    // The text needs 256 bytes with its terminator and is offered 255. The read fails instead of
    // cutting the text.
    EXPECT_FALSE(small.staticString(nullptr, buffer, 255, "S"));
}

TEST(LumoStreams, MemoryStreamIsNotGrown)
{
    MemoryOStream out(16);
    char bytes[20] = {};
    EXPECT_EQ(out.writeBytes(bytes, 16), 16);
    // The 16 bytes are used up, and the return value is the number of bytes taken, so a full
    // stream answers 0. Callers have to compare it with the length they asked for.
    EXPECT_EQ(out.writeBytes(bytes, 4), 0);
    EXPECT_TRUE(out.setPosition(15));
    // In a stream of 16 bytes the positions that can be set end at 15; the end itself is refused.
    EXPECT_FALSE(out.setPosition(16));
}

class LumoRecords : public SystemFixture {};

// Both objects are named and registered, yet their records differ. Data writes its path, class and
// fields, so the value travels with the file. A node writes its path and an empty class name,
// which marks a reference to be looked up by path.
TEST_F(LumoRecords, NamedDataIsEmbeddedAndNamedNodesAreReferences)
{
    auto* volume = new FloatData("Volume", 0.5f);
    ASSERT_NE(system.registerObject(volume, "Options"), nullptr);
    auto* screen = new NameNode();
    screen->setName("Screen");
    ASSERT_NE(system.registerObject(screen, nullptr), nullptr);

    Object* slot = volume;
    std::string data = written([&](OStream& out) { EXPECT_TRUE(writeObjectRecord(&system, &slot, &out)); });
    // The size in front counts its own four bytes: 4 + 15 for the path with its length byte + 22
    // for the class name + 4 for the float make 45. 0x3f000000 is 0.5f.
    std::string expected = Bytes().str("Options/Volume").str("tovi::lumo::FloatData").u32(0x3f000000).data;
    EXPECT_EQ(data, Bytes().u32(static_cast<uint32_t>(4 + expected.size())).raw(expected).data);

    slot = screen;
    std::string node = written([&](OStream& out) { EXPECT_TRUE(writeObjectRecord(&system, &slot, &out)); });
    EXPECT_EQ(node, Bytes().u32(4 + 7 + 1).str("Screen").str("").data);

    // A null object still gets a record, made of the size 6 and two empty strings. The same six
    // bytes end a list.
    slot = nullptr;
    EXPECT_EQ(written([&](OStream& out) { writeObjectRecord(&system, &slot, &out); }), Bytes().u32(6).u8(0).u8(0).data);
}

TEST_F(LumoRecords, ListWritesUpToTheFirstEmptyElement)
{
    FloatData first;
    FloatData second;
    // The list is made for Data, so append refuses this node and the list keeps its three
    // elements.
    NameNode notData;
    ObjectList list(Data::classDescriptor());
    ASSERT_TRUE(list.append(&system, &first));
    ASSERT_TRUE(list.append(&system, &second));
    ASSERT_TRUE(list.append(&system, &first));
    EXPECT_FALSE(list.append(&system, &notData));
    // Empties the middle element but leaves the third filled. A writer that skipped the gap would
    // write two records; the expected bytes hold one record and the end mark, so writing stops at
    // the gap.
    list.elementAt(1)->object = nullptr;

    std::string bytes = written([&](OStream& out) { EXPECT_TRUE(out.list(&system, &list, "List")); });
    std::string record = Bytes().u8(0).str("tovi::lumo::FloatData").u32(0).data;
    EXPECT_EQ(bytes, Bytes().u32(static_cast<uint32_t>(4 + record.size())).raw(record).u32(6).u8(0).u8(0).data);
}

TEST_F(LumoRecords, UnknownClassesAreSkippedWholeAndReadingGoesOn)
{
    // Builds a record without a name (the 0 byte) whose size counts itself: IntData with four
    // field bytes gives 4 + 1 + 20 + 4 = 29.
    auto record = [](const std::string& cls, const std::string& fields) {
        std::string body = Bytes().u8(0).str(cls).raw(fields).data;
        return Bytes().u32(static_cast<uint32_t>(4 + body.size())).raw(body).data;
    };
    // The third record uses the class name without its namespace, which the reader accepts too, as
    // the AddData part below shows. It could have been loaded, so its absence proves that the
    // unknown class before it ended the list.
    std::string list = record("tovi::lumo::IntData", Bytes().u32(5).data) + record("tovi::lumo::NoSuchData", "xyz") +
                       record("IntData", Bytes().u32(6).data) + Bytes().u32(6).u8(0).u8(0).data;
    MemoryIStream in(list.data(), static_cast<int>(list.size()));
    DataListData data;
    ASSERT_TRUE(in.list(&system, &data.list, "Data list"));
    ASSERT_EQ(data.getCount(&system), 1) << "a list ends at the first record without an object";
    EXPECT_FLOAT_EQ(data.getFloat(&system), 5.0f);
    // The rest of the list is left for the enclosing record's end to pass over.
    EXPECT_EQ(in.getPosition(), static_cast<int>(record("tovi::lumo::IntData", "....").size() +
                                                 record("tovi::lumo::NoSuchData", "xyz").size()));
    EXPECT_TRUE(system.logged("Lumo: Error: Loading: Unknown class: tovi::lumo::NoSuchData\r\n"));
    data.list.clear(&system);

    // In fields: an unknown class skips that field's record, and fields a
    // newer version added to a record are passed over.
    std::string inner = record("tovi::lumo::Unknown", "....");
    // AddData reads two object fields in a row. The first holds the unknown class and stays null.
    // The second is an IntData with four bytes (99) that its reader does not know. Reading data2
    // correctly depends on going to the end of the first record by its size.
    std::string outer = record("tovi::lumo::AddData", inner + record("IntData", Bytes().u32(4).u32(99).data));
    MemoryIStream in2(outer.data(), static_cast<int>(outer.size()));
    Object* slot = nullptr;
    ASSERT_TRUE(readObjectRecord(&system, &slot, &in2));
    auto* add = lumoCast<AddData>(slot);
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->data1, nullptr);
    ASSERT_NE(add->data2, nullptr);
    EXPECT_FLOAT_EQ(add->data2->getFloat(&system), 4.0f);
    // After a record the stream stands at the end its size gives, not where the fields stopped, so
    // the extra 99 costs a warning and shifts nothing that follows.
    EXPECT_EQ(in2.bytesLeft(), 0);
    EXPECT_TRUE(system.logged("Lumo: Warning: Reading differs from saved file \"IntData\"\r\n"));
    release(&system, &slot);
}

TEST_F(LumoRecords, DamagedRecordsFailWithoutReadingBeyondThem)
{
    auto body = [](const std::string& cls, const std::string& fields) { return Bytes().u8(0).str(cls).raw(fields).data; };
    std::string intBody = body("tovi::lumo::IntData", Bytes().u32(1).data);
    // Claims 0x7ffffff0 bytes of text and has two. The length has to be held against the bytes
    // left before it is used.
    std::string stringBody = body("tovi::lumo::StringData", Bytes().u32(0x7ffffff0).raw("ab").data);
    // Read as a signed length, 0xffffffff is -1, which a check for "too long" alone would let
    // through.
    std::string negative = body("tovi::lumo::StringData", Bytes().u32(0xffffffff).data);
    // "Size below its header" says 3 where the size field alone takes 4. "Fields read past the
    // record's end" has every byte in the stream but declares two fewer, 27 instead of 29, so the
    // limit that stops the integer is the record's and not the stream's.
    const struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"truncated header", Bytes().u32(20).u8(0).data},
        {"size below its header", Bytes().u32(3).raw(intBody).data},
        {"size beyond the stream", Bytes().u32(400).raw(intBody).data},
        {"fields read past the record's end", Bytes().u32(4 + static_cast<uint32_t>(intBody.size()) - 2).raw(intBody).data},
        {"text longer than the stream", Bytes().u32(4 + static_cast<uint32_t>(stringBody.size())).raw(stringBody).data},
        {"negative text length", Bytes().u32(4 + static_cast<uint32_t>(negative.size())).raw(negative).data},
        {"name longer than its buffer", Bytes().u32(200).str(std::string(130, 'a')).u8(0).raw(std::string(60, 0)).data},
    };
    for (const Case& c : cases) {
        MemoryIStream in(c.bytes.data(), static_cast<int>(c.bytes.size()));
        Object* slot = nullptr;
        EXPECT_FALSE(readObjectRecord(&system, &slot, &in)) << c.what;
        // Released after a failure as well, because a record that fails in its fields may already
        // have put an object in the slot.
        release(&system, &slot);
    }
}

TEST_F(LumoRecords, NestingDeeperThan64IsRefused)
{
    // NotData inside NotData, each record holding the next, around an empty one.
    auto nest = [](int records) {
        // The empty record in the middle counts as a level, so the loop starts at 1 and nest(64)
        // wraps 63 NotData around it. Each wrapping adds 4 + 1 + 20 = 25 bytes to the 6.
        std::string bytes = Bytes().u32(6).u8(0).u8(0).data;
        for (int i = 1; i < records; ++i) {
            std::string body = Bytes().u8(0).str("tovi::lumo::NotData").raw(bytes).data;
            bytes = Bytes().u32(static_cast<uint32_t>(4 + body.size())).raw(body).data;
        }
        return bytes;
    };
    for (int depth : {64, 65}) {
        std::string bytes = nest(depth);
        MemoryIStream in(bytes.data(), static_cast<int>(bytes.size()));
        Object* slot = nullptr;
        EXPECT_EQ(readObjectRecord(&system, &slot, &in), depth == 64) << depth;
        release(&system, &slot);
    }
    // Depth 64 must not log and depth 65 logs once, although the refusal passes through all the
    // enclosing records on its way out.
    EXPECT_EQ(system.loggedCount("nested deeper than 64"), 1);
}

TEST_F(LumoRecords, AnObjectOfTheWrongClassLeavesTheFieldEmpty)
{
    // A node where "Data 1" expects a Data: released, the field stays empty.
    std::string node = Bytes().u8(0).str("tovi::lumo::Node").u32(6).u8(0).u8(0).data;
    std::string field = Bytes().u32(static_cast<uint32_t>(4 + node.size())).raw(node).data;
    std::string body = Bytes().u8(0).str("tovi::lumo::NotData").raw(field).data;
    std::string bytes = Bytes().u32(static_cast<uint32_t>(4 + body.size())).raw(body).data;
    MemoryIStream in(bytes.data(), static_cast<int>(bytes.size()));
    Object* slot = nullptr;
    // An object of the wrong class is no damage: the outer record still reads successfully and
    // just the field is left null. The instance count in the fixture would show a node that was
    // dropped without being released.
    ASSERT_TRUE(readObjectRecord(&system, &slot, &in));
    EXPECT_EQ(static_cast<NotData*>(slot)->data1, nullptr);
    release(&system, &slot);
}

} // namespace lumotest
