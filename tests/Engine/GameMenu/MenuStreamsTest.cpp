// The engine's menu streams: whole-file reads through the file system,
// writes through the file manager, and the log stream.
#include <gtest/gtest.h>

#include <string>

#include "Engine/Core/DebugMessage.h"
#include "Engine/GameMenu/MenuStreams.h"
#include "support/DiskFiles.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using tovi::kov2::menu::MenuFileInputStream;
using tovi::kov2::menu::MenuFileOutputStream;
using tovi::kov2::menu::MenuLogStream;

namespace {

// Googletest builds this fixture anew for each test, so no file written by one test is there for
// the next.
class MenuStreams : public ::testing::Test {
protected:
    // Declared ahead of the working folder, whose initialiser calls folder.path(); members are
    // destroyed in reverse, so the folder also outlives it.
    halvo::test::TempDir folder;
    halvo::test::WorkingFolder working{folder.path()};
    halvo::test::DiskFileManager files;
};

TEST_F(MenuStreams, InputReadsTheWholeFile)
{
    folder.writeFile("menu/Empty", "");
    folder.writeFile("menu/Screen", "abcdef");
    MenuFileInputStream empty("menu/Empty");
    // An empty file and a missing one both report 0 bytes left; only isOpen() tells them apart.
    EXPECT_TRUE(empty.isOpen());
    EXPECT_EQ(empty.bytesLeft(), 0);
    MenuFileInputStream missing("menu/Missing");
    EXPECT_FALSE(missing.isOpen());
    EXPECT_EQ(missing.bytesLeft(), 0);
    char byte;
    EXPECT_EQ(missing.readBytes(&byte, 1), 0);

    // The name resolves whatever its letter case.
    MenuFileInputStream screen("MENU/screen");
    ASSERT_EQ(screen.bytesLeft(), 6);
    char bytes[4] = {};
    EXPECT_EQ(screen.readBytes(bytes, 2), 2);
    EXPECT_TRUE(screen.skip(1));
    // Two bytes read and one skipped leave 3 of the 6. A skip past the end fails without moving,
    // so the next read still starts at "d" and comes back short, 3 for the 4 asked.
    EXPECT_FALSE(screen.skip(9));
    EXPECT_EQ(screen.getPosition(), 3);
    EXPECT_EQ(screen.readBytes(bytes, 4), 3);
    EXPECT_EQ(std::string(bytes, 3), "def");
    // At the end, as a file's last record ends there, nothing is still there to pass over.
    EXPECT_TRUE(screen.skip(0));
    EXPECT_FALSE(screen.skip(1));
    EXPECT_TRUE(screen.setPosition(1));
    EXPECT_EQ(screen.bytesLeft(), 5);
}

TEST_F(MenuStreams, OutputReplacesTheWholeFile)
{
    folder.writeFile("menu/Screen", "a much longer old file");
    {
        // The inner block destroys the stream before the file is read back.
        MenuFileOutputStream out("menu/Screen");
        ASSERT_TRUE(out.isOpen());
        EXPECT_EQ(out.writeBytes("new", 3), 3);
        // Going back overwrites in place: "new" becomes "New", still 3 bytes long.
        EXPECT_TRUE(out.setPosition(0));
        EXPECT_EQ(out.writeBytes("N", 1), 1);
    }
    EXPECT_EQ(folder.readFile("menu/Screen"), "New") << "no old tail";

    halvo::test::MessageCapture capture;
    for (const char* path : {"../outside", "/tmp/lumo-outside"}) {
        MenuFileOutputStream refused(path);
        EXPECT_FALSE(refused.isOpen()) << path;
        EXPECT_EQ(refused.writeBytes("x", 1), 0);
    }
    // One warning for each refused path; the failed writes add none.
    EXPECT_EQ(capture.texts(DTWarning).size(), 2u);
}

TEST_F(MenuStreams, LogLinesReachTheEngineLogWithoutTheirLineEnd)
{
    halvo::test::MessageCapture capture;
    MenuLogStream log;
    const char line[] = "Lumo: Info: hello\r\n";
    // sizeof counts the closing zero, hence the - 1. The result covers all 19 bytes, line end
    // included, though the log gets 17.
    EXPECT_EQ(log.writeBytes(line, static_cast<int>(sizeof(line) - 1)), static_cast<int>(sizeof(line) - 1));
    EXPECT_EQ(log.writeBytes("", 0), 0);
    // Text starting with a zero byte is reported as written in full but logs nothing, as the
    // single captured message shows.
    EXPECT_EQ(log.writeBytes("\0ignored", 8), 8);
    ASSERT_EQ(capture.texts(DTInfo), std::vector<std::string>{"Lumo: Info: hello"});
    EXPECT_EQ(capture.messages()[0].sourcePath, "Engine\\GameMenu\\OStream");
}

} // namespace
