/*
 * Checks the way of a debug message from the stream to its handler. The text is collected in a
 * temporary and delivered when that ends, provided that the type has a handler and that the
 * directory taken from the source path is enabled. Each type has an all-on flag and a set of
 * directories that are exceptions to it. These settings are shared by all threads, so one test
 * changes them while another thread is writing. The string hash set is tested separately at the
 * end.
 */
#include <gtest/gtest.h>

#include <thread>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringHashSet.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using halvo::test::MessageCapture;

TEST(DebugRouting, SplitsSourcePathAtTheLastTwoBackslashes)
{
    // The file is what follows the last backslash, and the directory is the part between the last
    // two. Forward slashes do not split. A path without a backslash serves as both, and a single
    // leading one leaves the directory empty.
    struct Case {
        const char* path;
        const char* directory;
        const char* file;
    } cases[] = {
        {"Engine\\Core\\ClassManager", "Core", "ClassManager"},
        {"Core\\Console", "Core", "Console"},
        {".\\Engine/WorldObject/Object", ".", "Engine/WorldObject/Object"},
        {"Plain/Forward/Slashes", "Plain/Forward/Slashes", "Plain/Forward/Slashes"},
        {"\\Lead", "", "Lead"},
    };
    for (const Case& c : cases) {
        std::string dir, file;
        splitDebugSourcePath(c.path, dir, file);
        EXPECT_EQ(dir, c.directory) << c.path;
        EXPECT_EQ(file, c.file) << c.path;
    }
}

TEST(DebugRouting, HandlerReceivesAllFields)
{
    MessageCapture capture;
    // The temporary ends with the statement, which sends the message, so the next line can already
    // count it.
    DebugMessage(DTAssert, "Engine\\Core\\ClassManager", 42, "x != 0") << "value " << 7;
    ASSERT_EQ(capture.messages().size(), 1u);
    const auto& m = capture.messages()[0];
    EXPECT_EQ(m.type, DTAssert);
    EXPECT_EQ(m.directory, "Core");
    EXPECT_EQ(m.fileName, "ClassManager");
    EXPECT_EQ(m.line, 42);
    EXPECT_EQ(m.expression, "x != 0");
    EXPECT_EQ(m.text, "value 7");
    EXPECT_EQ(m.sourcePath, "Engine\\Core\\ClassManager");
}

// Texts from outside must not cut, forge or colour log lines.
TEST(DebugRouting, HandlersReceivePrintableMessages)
{
    // Each unprintable byte becomes one "?", while line feeds and tabs stay. The replacement works
    // on bytes: the delete character and the two bytes of one accented letter give three marks. A
    // carriage return is replaced even before a line feed.
    struct Case {
        std::string text;
        const char* shown;
    } cases[] = {
        {"plain text ~ 123", "plain text ~ 123"},
        {"refused \"\x1b[31mred\x1b[0m\"", "refused \"?[31mred?[0m\""},
        {"\nlisting:\n\ta\n", "\nlisting:\n\ta\n"},
        {std::string("cut\0here\r", 9), "cut?here?"},
        {"tab\tdel\x7f\xc3\xa9", "tab\tdel???"},
        {"ends with a line end\r\n\n", "ends with a line end?\n\n"},
        {"\n", "\n"},
    };
    for (const Case& c : cases) {
        // A new capture for each row keeps the message count at one.
        MessageCapture capture;
        DebugMessage(DTWarning, "Engine\\Core\\X", 1) << c.text;
        ASSERT_EQ(capture.messages().size(), 1u);
        EXPECT_EQ(capture.messages()[0].text, c.shown);
    }
    EXPECT_EQ(printableText(std::string("a\0b", 3)), "a?b");
}

TEST(DebugRouting, WithoutHandlerNothingHappens)
{
    MessageCapture capture;
    // Without a handler the text is dropped. The types 99 and -1 below are dropped as well.
    setDebugHandler(DTInfo, nullptr);
    DebugMessage(DTInfo, "Engine\\Core\\X", 1) << "dropped";
    DebugMessage(99, "Engine\\Core\\X", 1) << "bad type";
    DebugMessage(-1, "Engine\\Core\\X", 1) << "bad type";
    EXPECT_TRUE(capture.messages().empty());
}

TEST(DebugRouting, ToggleSetsAreExceptionsToTheAllOnFlag)
{
    MessageCapture capture;
    // With everything off, the set lists the directories that still get through. "Core" is listed
    // for the first message only, and "Io" not at all.
    turnOffAllDebug(DTWarning);
    turnOnDebug(DTWarning, "Core");
    turnOnDebug(DTWarning, "Core"); // twice leaves one entry
    DebugMessage(DTWarning, "Engine\\Core\\A", 1) << "core";
    DebugMessage(DTWarning, "Engine\\Io\\B", 1) << "io";
    turnOffDebug(DTWarning, "Core"); // the single entry goes
    DebugMessage(DTWarning, "Engine\\Core\\A", 1) << "core again";
    EXPECT_EQ(capture.texts(DTWarning), std::vector<std::string>{"core"});

    capture.clear();
    // With everything on, the same set lists the directories that are silenced, so turnOffDebug
    // now adds an entry and turnOnDebug removes it.
    turnOnAllDebug(DTDebug);
    turnOffDebug(DTDebug, "Io");
    turnOffDebug(DTDebug, "core"); // exact keys: does not silence "Core"
    DebugMessage(DTDebug, "Engine\\Io\\B", 1) << "io";
    DebugMessage(DTDebug, "Engine\\Core\\A", 1) << "core";
    turnOnDebug(DTDebug, "Io"); // on an all-on type this removes the exception
    DebugMessage(DTDebug, "Engine\\Io\\B", 1) << "io back";
    EXPECT_EQ(capture.texts(DTDebug), (std::vector<std::string>{"core", "io back"}));
}

TEST(DebugRouting, AllOnAndAllOffForgetExceptions)
{
    MessageCapture capture;
    turnOffDebug(DTInfo, "Core");
    // This has to empty the set too. If "Core" stayed in it, the entry would now mean that Core is
    // enabled, and "off" would be delivered.
    turnOffAllDebug(DTInfo);
    DebugMessage(DTInfo, "Engine\\Core\\A", 1) << "off";
    turnOnDebug(DTInfo, "Io");
    // The reverse case: a leftover "Io" would count as silenced from here on.
    turnOnAllDebug(DTInfo);
    DebugMessage(DTInfo, "Engine\\Core\\A", 1) << "on";
    EXPECT_EQ(capture.texts(DTInfo), std::vector<std::string>{"on"});
    // Types outside 0..5 are ignored by every operation.
    turnOffAllDebug(6);
    turnOnDebug(-1, "Core");
    EXPECT_FALSE(isDebugEnabled(6, "Core"));
}

// The sound, film and transport threads write messages while the main
// thread's Debug commands change the routing under them.
TEST(DebugRouting, AnotherThreadsMessagesMeetTheRoutingAsItChanges)
{
    MessageCapture capture;
    {
        // The inner block limits the life of the writer, so that its messages cannot follow the
        // "after" written below.
        halvo::test::MessageWritingThread writer("Engine\\Racing\\Writer", "written");
        for (int i = 0; i < 3000; ++i) {
            turnOffDebug(DTDebug, "Racing");
            // The seven changing keys make the set grow and shrink around the entry that the
            // writer's messages are checked against.
            turnOffDebug(DTDebug, "Racing" + std::to_string(i % 7));
            turnOnDebug(DTDebug, "Racing");
            turnOnDebug(DTDebug, "Racing" + std::to_string(i % 7));
            // Every few changes meet messages written after them.
            if (i % 30 == 0)
                writer.waitForMore();
        }
    }
    turnOnAllDebug(DTDebug);
    // A new thread has to see the final routing. It is joined before the capture is read, so its
    // message has arrived by then.
    std::thread([] { DebugMessage(DTDebug, "Engine\\Racing\\Writer", 2) << "after"; }).join();
    ASSERT_FALSE(capture.texts(DTDebug).empty());
    EXPECT_EQ(capture.texts(DTDebug).back(), "after");
}

TEST(StringHashSetTest, InsertRemoveContainsWithValues)
{
    StringHashSet set(3);
    EXPECT_TRUE(set.insert("Core", "v"));
    EXPECT_FALSE(set.insert("Core"));
    EXPECT_TRUE(set.insert("core"));
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(set.insert("k" + std::to_string(i)));
    // "Core", "core" and k0 to k19 make 22 entries. The refused second "Core" adds none.
    EXPECT_EQ(set.size(), 22u);
    ASSERT_NE(set.find("Core"), nullptr);
    // The refused insert came without a value and must not have replaced the stored one.
    EXPECT_EQ(*set.find("Core"), "v");
    EXPECT_TRUE(set.remove("k7"));
    EXPECT_FALSE(set.remove("k7"));
    EXPECT_FALSE(set.contains("k7"));
    // Removing one key leaves the others reachable.
    EXPECT_TRUE(set.contains("k8"));
    set.clear();
    EXPECT_EQ(set.size(), 0u);
    EXPECT_FALSE(set.contains("Core"));
}
