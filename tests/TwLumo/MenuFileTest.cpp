// Menu files: the "LumoFile 2.0" layout, the older form, loading by path,
// the cache file, and damaged or unsaveable files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "LumoTestSupport.h"
#include "TwLumo/MenuFile.h"
#include "TwLumo/NumberData.h"
#include "TwLumo/ObjectList.h"
#include "TwLumo/PathNode.h"

namespace lumotest {

// A node of the tests' own with a list of data, to fill one file with names.
class DataHolderNode : public NameNode {
    LUMO_CLASS(DataHolderNode)
public:
    // The list is set up for the class Data, which lets the tests append FloatData objects to it.
    DataHolderNode() : list(Data::classDescriptor()) {}
    bool streamFields(System* s, FieldStream* f) override
    {
        // The order of these calls is the order in the record: the base's fields come first, then
        // the list. If the base fails, the list is not streamed at all.
        return NameNode::streamFields(s, f) && f->list(s, &list, "Data list");
    }
    ObjectList list;
};
LUMO_DEFINE_CLASS(DataHolderNode, NameNode, "tests::DataHolderNode")

// A class whose full name does not fit a static string.
class LongNamedNode : public Node {
    LUMO_CLASS(LongNamedNode)
};
// The length of a string is stored in one byte, so 255 is the longest that can be written. This
// name is longer, and a test below checks that before relying on it.
LUMO_DEFINE_CLASS(LongNamedNode, Node,
                  "tests::aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
                  "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
                  "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa::LongNamedNode")

class LumoFiles : public SystemFixture {
protected:
    template <class T>
    T* registered(const char* name, const char* folderPath = nullptr)
    {
        // Makes an object, names it and registers it under the folder path, or without a folder if
        // none is given. The name has to be set before the registration, since the object's path
        // is built from it. A failed registration fails the test but still returns the object.
        auto* object = new T();
        object->setName(name);
        EXPECT_NE(system.registerObject(object, folderPath), nullptr);
        return object;
    }
    bool save(Object* object)
    {
        // saveObjectFile takes the address of a pointer, so it gets a local copy and the caller's
        // own pointer stays as it is.
        Object* slot = object;
        return saveObjectFile(&system, &slot);
    }
    // A record of the 2.0 body: size, then indexes and fields.
    static std::string record(unsigned objectIndex, unsigned classIndex, const std::string& fields = "")
    {
        // The size counts itself and both indexes, 4 + 2 + 2 = 8 bytes, plus the fields. A record
        // without fields therefore has size 8, and one that holds such a record as its only field
        // has size 16.
        return Bytes().u32(static_cast<uint32_t>(8 + fields.size())).u16(objectIndex).u16(classIndex).raw(fields).data;
    }
    static std::string header(std::initializer_list<const char*> table)
    {
        // The table carries no count of its entries; the closing string ends it, and the body
        // follows directly. Indexes into the table start at 1, because 0 in a record stands for no
        // entry.
        Bytes bytes;
        bytes.str("LumoFile 2.0");
        for (const char* entry : table)
            bytes.str(entry);
        return bytes.str("").data;
    }
};

TEST_F(LumoFiles, SavedPathNodeIsMagicTableThenIndexedBody)
{
    auto* path = registered<PathNode>("Sample");
    ASSERT_TRUE(save(path));
    // The body starts with the class index of the root, here entry 1, the PathNode. Its record has
    // 0 for both indexes, as it links to nothing.
    EXPECT_EQ(readFile("Sample"), header({"tovi::lumo::PathNode"}) + Bytes().u16(1).data + record(0, 0));

    // With its first screen: a reference by path, a second table entry.
    auto* screen = registered<NameNode>("SampleA");
    path->setLink(0, screen);
    ASSERT_TRUE(save(path));
    // The linked screen is registered, so only its path goes into the table, as entry 2, and the
    // record names it by object index 2. The screen's own fields stay out of this file.
    EXPECT_EQ(readFile("Sample"), header({"tovi::lumo::PathNode", "SampleA"}) + Bytes().u16(1).data + record(2, 0));
}

TEST_F(LumoFiles, RecordsOfOneClassShareATableEntry)
{
    auto* screen = registered<NameNode>("Screen");
    Node* first = nullptr;
    Node* second = nullptr;
    ASSERT_TRUE(createNode(&system, &first, Node::classDescriptor()));
    ASSERT_TRUE(createNode(&system, &second, Node::classDescriptor()));
    // These two nodes are not registered and have no path to refer to, so the file has to carry
    // them inline, each one inside the record of the node that links to it.
    first->setLink(0, second);
    screen->setLink(0, first);
    ASSERT_TRUE(save(screen));
    std::string end = record(0, 0);
    // Both inline nodes name class entry 2, so "tovi::lumo::Node" stands in the table once. The
    // records nest: the innermost has 8 bytes, the one around it 16 and the outer one 24.
    EXPECT_EQ(readFile("Screen"), header({"tovi::lumo::NameNode", "tovi::lumo::Node"}) + Bytes().u16(1).data +
                                      record(0, 2, record(0, 2, end)));
}

TEST_F(LumoFiles, LoadingAPathTwiceReadsItsFileOnce)
{
    writeFile("Screen", header({"tovi::lumo::NameNode"}) + Bytes().u16(1).data + record(0, 0));
    ASSERT_TRUE(system.load("Screen", nullptr));
    Object* first = system.findObject("Screen");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(*system.getStartNode(), first);
    Object* again = nullptr;
    ASSERT_TRUE(system.loadFile("Screen", &again));
    EXPECT_EQ(again, first);
    // The second request was answered with the registered object, so the file was not opened
    // again.
    EXPECT_EQ(system.opened["Screen"], 1);
    EXPECT_TRUE(system.logged("Lumo: Loading: Screen\r\n"));
}

TEST_F(LumoFiles, OlderFormatLoadsAfterTheVersionError)
{
    // The body alone, every string inline; its first node refers to a 2.0 file.
    writeFile("Old", Bytes().str("tovi::lumo::NameNode").u32(4 + 5 + 1).str("Next").str("").data);
    writeFile("Next", header({"tovi::lumo::NameNode"}) + Bytes().u16(1).data + record(0, 0));
    ASSERT_TRUE(system.load("Old", nullptr));
    auto* old = lumoCast<NameNode>(system.findObject("Old"));
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->getNext(), system.findObject("Next"));
    // A loader that expects the version first reads the class name in its place, which is why that
    // name appears in the error. The whole log is compared, so the order counts too: "Next" is
    // loaded while "Old" is being read.
    const std::vector<std::string> expected = {
        "Lumo: Error: Wrong file version(tovi::lumo::NameNode)\r\n",
        "Lumo: Info: Trying old format \"Old\"\r\n",
        "Lumo: Loading: Old\r\n",
        "Lumo: Loading: Next\r\n",
    };
    EXPECT_EQ(system.logLines, expected);
}

TEST_F(LumoFiles, CacheIsCreatedThenReplayedWithoutTheMenuFiles)
{
    writeFile("Main", header({"tovi::lumo::PathNode", "MainA"}) + Bytes().u16(1).data + record(2, 0));
    // The body uses only entry 1; the two further names in the table are not referred to, and the
    // file still has to load and go into the cache.
    writeFile("MainA", header({"tovi::lumo::NameNode", "tovi::lumo::FloatData", "Volume"}) + Bytes().u16(1).data +
                           record(0, 0));
    ASSERT_TRUE(system.load("Main", "Main.cache"));
    EXPECT_TRUE(system.logged("Lumo: Creating cache file 'Main.cache'\r\n"));
    EXPECT_EQ(system.opened["MainA"], 1);

    // Two runs, because a replay must also leave the cache file usable for the next start.
    for (int run = 0; run < 2; ++run) {
        halvo::test::RecordingLumoSystem second(folder.path());
        second.init();
        ASSERT_TRUE(second.load("Main", "Main.cache"));
        EXPECT_TRUE(second.logged("Lumo: Using cache file 'Main.cache' for loading\r\n"));
        EXPECT_EQ(second.opened.count("Main") + second.opened.count("MainA"), 0u) << "only the cache was read";
        auto* main = lumoCast<PathNode>(second.findObject("Main"));
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(main->getNext(), second.findObject("MainA"));
        // The instance count that TearDown compares covers the objects of all systems, so each
        // extra system has to be shut down within the test.
        second.shutdown();
    }
}

TEST_F(LumoFiles, CacheOfOtherFilesIsNotReplayed)
{
    writeFile("Main", header({"tovi::lumo::PathNode", "MainA"}) + Bytes().u16(1).data + record(2, 0));
    writeFile("MainA", header({"tovi::lumo::NameNode"}) + Bytes().u16(1).data + record(0, 0));
    ASSERT_TRUE(system.load("Main", "Main.cache"));

    // MainA changes size: its recorded bytes would be wrong.
    writeFile("MainA", header({"tovi::lumo::NameNode", "Other"}) + Bytes().u16(1).data + record(2, 0));
    writeFile("Other", header({"tovi::lumo::NameNode"}) + Bytes().u16(1).data + record(0, 0));
    for (const char* damage : {"", "garbage"}) {
        // Without new bytes to write, the pass meets the cache as the load before left it,
        // recorded from the shorter MainA. The other pass replaces it with bytes that are no
        // recording.
        if (*damage != 0)
            writeFile("Main.cache", damage);
        halvo::test::RecordingLumoSystem second(folder.path());
        second.init();
        ASSERT_TRUE(second.load("Main", "Main.cache"));
        EXPECT_EQ(second.loggedCount("Lumo: Warning: Cache file 'Main.cache' does not match"), 1) << damage;
        EXPECT_EQ(second.opened["MainA"], 1);
        auto* screen = lumoCast<NameNode>(second.findObject("MainA"));
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->getNext(), second.findObject("Other")) << "read from the file as it is now";
        EXPECT_TRUE(second.logged("Lumo: Creating cache file 'Main.cache'\r\n"));
        second.shutdown();
    }
    // The new recording replays.
    halvo::test::RecordingLumoSystem third(folder.path());
    third.init();
    ASSERT_TRUE(third.load("Main", "Main.cache"));
    // The last pass above ended by writing a new recording, which matches the files again, so
    // MainA is not opened and no warning appears.
    EXPECT_EQ(third.opened.count("MainA"), 0u);
    EXPECT_FALSE(third.logged("Warning"));
    ASSERT_NE(third.findObject("Other"), nullptr);
    third.shutdown();

    // A load that asks for its files in another order reads them itself.
    halvo::test::RecordingLumoSystem other(folder.path());
    other.init();
    // The recording begins with Main, so a load that begins with MainA does not match it although
    // no file has changed.
    ASSERT_TRUE(other.load("MainA", "Main.cache"));
    EXPECT_EQ(other.loggedCount("does not match the menu files"), 1);
    EXPECT_EQ(other.opened["MainA"], 1);
    EXPECT_NE(other.findObject("Other"), nullptr);
    other.shutdown();
}

TEST_F(LumoFiles, SavesThatCannotBeWrittenAreRefusedAndKeepTheOldFile)
{
    auto* holder = registered<DataHolderNode>("Holder");
    ASSERT_TRUE(save(holder));
    std::string good = readFile("Holder");

    // 512 distinct names: one more than the table holds.
    for (int i = 0; i < 511; ++i) {
        std::string name = "Value" + std::to_string(i);
        // The 511 data paths and the holder's own class name together make the 512 names.
        ASSERT_TRUE(holder->list.append(&system, registered<FloatData>(name.c_str(), "Values")));
    }
    EXPECT_FALSE(save(holder));
    EXPECT_TRUE(system.logged("Lumo: Error: Writing to stream \"Holder\"\r\n"));
    // A failed save must leave the file untouched, so the content has to be complete before the
    // old file is replaced.
    EXPECT_EQ(readFile("Holder"), good);

    // A class name of 256 bytes or more: its length byte cannot hold it.
    ASSERT_GE(std::strlen(LongNamedNode::classDescriptor()->getFullName()), 256u);
    // Empties the list so that the long class name is the only reason left for the next save to
    // fail.
    holder->list.clear(&system);
    Node* longNamed = nullptr;
    ASSERT_TRUE(createNode(&system, &longNamed, LongNamedNode::classDescriptor()));
    holder->setLink(0, longNamed);
    system.logLines.clear();
    EXPECT_FALSE(save(holder));
    EXPECT_TRUE(system.logged("Lumo: Error: Writing to stream \"Holder\"\r\n"));
    EXPECT_EQ(readFile("Holder"), good);
    release(&system, &longNamed);
    holder->setLink(0, nullptr);
}

TEST_F(LumoFiles, DamagedTablesFailTheLoad)
{
    std::vector<std::string> texts;
    // With the class name in front, this table has 513 entries.
    for (int i = 0; i < 512; ++i)
        texts.push_back("Name" + std::to_string(i));
    Bytes tooMany;
    tooMany.str("LumoFile 2.0").str("tovi::lumo::NameNode");
    for (const std::string& text : texts)
        tooMany.str(text);
    tooMany.str("").u16(1).raw(record(0, 0));
    const struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"TooMany", tooMany.data},
        {"PastTable", header({"tovi::lumo::NameNode"}) + Bytes().u16(1).data + record(5, 0)},
        {"ClassPastTable", header({"tovi::lumo::NameNode"}) + Bytes().u16(9).data},
        {"Cut", header({"tovi::lumo::NameNode"}) + Bytes().u16(1).data + record(0, 0).substr(0, 5)},
    };
    for (const Case& c : cases) {
        writeFile(c.name, c.bytes);
        system.logLines.clear();
        EXPECT_FALSE(system.load(c.name, nullptr)) << c.name;
        EXPECT_TRUE(system.logged("Lumo: Error: Reading from istream")) << c.name;
        // These files start with the right version string, so the damage must not send them to the
        // reader of the older form.
        EXPECT_FALSE(system.logged("Trying old format")) << c.name;
    }
}

TEST_F(LumoFiles, FilesThatReferToThemselvesEnd)
{
    // A root that takes no name is not found by path: it would load itself for ever.
    writeFile("Loop", header({"tovi::lumo::Node", "Loop"}) + Bytes().u16(1).data + record(2, 0));
    EXPECT_TRUE(system.load("Loop", nullptr));
    EXPECT_TRUE(system.logged("Lumo: Error: Unable to open istream \"Loop\"\r\n"));
    EXPECT_EQ(system.opened["Loop"], 1);

    // A screen that is its own next node: walks along the chain stop.
    writeFile("Ring", header({"tovi::lumo::NameNode", "Ring"}) + Bytes().u16(1).data + record(2, 0));
    halvo::test::RecordingLumoSystem ring(folder.path());
    ring.init();
    EXPECT_TRUE(ring.load("Ring", nullptr));
    EXPECT_EQ(*ring.getStartNode(), ring.findObject("Ring"));
    EXPECT_TRUE(ring.update(0.1f));
    EXPECT_TRUE(ring.draw());
    // Update and draw both walk the ring and both still answer true; the warning is logged once
    // for the two together.
    EXPECT_EQ(ring.loggedCount("Lumo: Warning: Node chain deeper than 256"), 1);
    ring.shutdown();
}

} // namespace lumotest
