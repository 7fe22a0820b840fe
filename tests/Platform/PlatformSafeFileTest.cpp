// Files written below a base folder: links planted on the way or at the name
// send nothing outside, modes are exact, and a failure leaves nothing behind.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <ios>
#include <string>

#include "Platform/PlatformSafeFile.h"
#include "support/TestSupport.h"

using namespace tovi::platform;
namespace fs = std::filesystem;

namespace {

// A game folder with an outside folder beside it that links point to.
class PlatformSafeFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = dir.path() + "/game";
        outside = dir.path() + "/outside";
        dir.writeFile("game/Settings/keep", "");
        dir.writeFile("outside/victim", "keep");
    }

    void link(const std::string& target, const std::string& at) const
    {
        ASSERT_EQ(::symlink(target.c_str(), (game + "/" + at).c_str()), 0) << at;
    }

    unsigned mode(const std::string& path) const
    {
        struct stat info = {};
        EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
        return info.st_mode & 0777;
    }

    // Nothing but the planted victim is in the outside folder.
    void expectOutsideUntouched() const
    {
        EXPECT_EQ(dir.readFile("outside/victim"), "keep");
        size_t entries = 0;
        for ([[maybe_unused]] const auto& entry : fs::recursive_directory_iterator(outside))
            ++entries;
        EXPECT_EQ(entries, 1u);
    }

    halvo::test::TempDir dir;
    std::string game;
    std::string outside;
};

TEST_F(PlatformSafeFileTest, WritesReplaceTheFileWithItsModeWhateverTheUmask)
{
    mode_t saved = ::umask(0077);
    ASSERT_TRUE(writeFileBelow(game, "Settings/Server.con", "one", 0644));
    ::umask(saved);
    EXPECT_EQ(dir.readFile("game/Settings/Server.con"), "one");
    EXPECT_EQ(mode(game + "/Settings/Server.con"), 0644u);
    ASSERT_TRUE(writeFileBelow(game, "Settings/Server.con", "two", 0600));
    EXPECT_EQ(dir.readFile("game/Settings/Server.con"), "two");
    EXPECT_EQ(mode(game + "/Settings/Server.con"), 0600u);
    // No temporary file stays.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(game + "/Settings"))
        ++entries;
    EXPECT_EQ(entries, 2u);

    FileHandle log = createFileBelow(game, "Logs.log", 0640);
    ASSERT_NE(log, c_invalidFile);
    EXPECT_EQ(writeFile(log, "line\n", 5), 5);
    closeFile(log);
    EXPECT_EQ(dir.readFile("game/Logs.log"), "line\n");
    EXPECT_EQ(mode(game + "/Logs.log"), 0640u);
    // Opened again to append; folders and FIFOs are no files.
    log = openFileBelow(game, "Logs.log", false, true);
    ASSERT_NE(log, c_invalidFile);
    EXPECT_TRUE(seekFile(log, 0, 2));
    EXPECT_EQ(writeFile(log, "more\n", 5), 5);
    closeFile(log);
    EXPECT_EQ(dir.readFile("game/Logs.log"), "line\nmore\n");
    EXPECT_EQ(openFileBelow(game, "Settings", true, false), c_invalidFile);
    ASSERT_EQ(::mkfifo((game + "/fifo").c_str(), 0600), 0);
    EXPECT_EQ(openFileBelow(game, "fifo", false, true), c_invalidFile);
}

// Every call refuses a linked folder on the way, and none writes, creates,
// removes or changes anything outside.
TEST_F(PlatformSafeFileTest, LinkedFoldersAreRefused)
{
    link(outside, "Profiles");
    link(outside, "Settings/Logs");
    const std::string names[] = {"Profiles/Video.con", "Settings/Logs/Debug.log", "Profiles/victim",
                                 "Profiles/New/File.con"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(hasNoLinkedFolder(game, name));
        EXPECT_FALSE(writeFileBelow(game, name, "x", 0600));
        EXPECT_EQ(createFileBelow(game, name, 0600), c_invalidFile);
        EXPECT_EQ(openFileBelow(game, name, false, true), c_invalidFile);
        EXPECT_FALSE(createFoldersBelow(game, name));
        EXPECT_FALSE(deleteFileBelow(game, name));
        EXPECT_FALSE(setFileModeBelow(game, name, 0600));
        EXPECT_FALSE(addFileModeBelow(game, name, 0600));
        EXPECT_FALSE(rewriteFileBelow(game, name, "x", 0600, 0));
    }
    expectOutsideUntouched();
    EXPECT_EQ(mode(outside + "/victim"), mode(game + "/Settings/keep"));

    // The base itself may be a link: the operator's choice.
    const std::string linkedGame = dir.path() + "/linkedGame";
    ASSERT_EQ(::symlink(game.c_str(), linkedGame.c_str()), 0);
    EXPECT_TRUE(writeFileBelow(linkedGame, "Settings/Through.con", "y", 0644));
    EXPECT_EQ(dir.readFile("game/Settings/Through.con"), "y");
}

// A settings file the operator keeps: rewritten, it keeps its mode unless
// that holds a bit asked to reset it; a new one, an empty one and one in
// place of a link get the mode given. Adding bits keeps the others.
TEST_F(PlatformSafeFileTest, RewritesKeepTheModeOfTheFile)
{
    struct Case {
        unsigned before, reset, after;
    };
    const std::string file = game + "/Settings/keep";
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    ASSERT_TRUE(rewriteFileBelow(game, "Settings/keep", "first", 0600, 0));
    EXPECT_EQ(mode(file), 0600u) << "an empty file";
    for (Case c : {Case{0644, 0, 0644}, {0660, 0007, 0660}, {0664, 0007, 0600}, {0604, 0007, 0600}}) {
        ASSERT_EQ(::chmod(file.c_str(), c.before), 0);
        ASSERT_TRUE(rewriteFileBelow(game, "Settings/keep", "text", 0600, c.reset));
        EXPECT_EQ(mode(file), c.after) << std::oct << c.before << " reset by " << c.reset;
        EXPECT_EQ(dir.readFile("game/Settings/keep"), "text");
    }
    ASSERT_TRUE(rewriteFileBelow(game, "Settings/New.con", "new", 0600, 0));
    EXPECT_EQ(mode(game + "/Settings/New.con"), 0600u);
    ASSERT_EQ(::chmod((outside + "/victim").c_str(), 0644), 0);
    link(outside + "/victim", "Settings/Linked.con");
    ASSERT_TRUE(rewriteFileBelow(game, "Settings/Linked.con", "mine", 0600, 0));
    EXPECT_FALSE(fs::is_symlink(game + "/Settings/Linked.con"));
    EXPECT_EQ(mode(game + "/Settings/Linked.con"), 0600u);
    EXPECT_EQ(mode(outside + "/victim"), 0644u);
    expectOutsideUntouched();

    ASSERT_EQ(::chmod(file.c_str(), 0440), 0);
    ASSERT_TRUE(addFileModeBelow(game, "Settings/keep", 0600));
    EXPECT_EQ(mode(file), 0640u);
}

// A link at the name is replaced, never followed; so is a dangling one.
TEST_F(PlatformSafeFileTest, LinksAtTheNameAreReplaced)
{
    link(outside + "/victim", "Settings/Video.con");
    link(outside + "/made", "Settings/TempFileName");
    link(outside + "/victim", "Settings/Mode.con");
    ASSERT_TRUE(writeFileBelow(game, "Settings/Video.con", "new", 0600));
    FileHandle file = createFileBelow(game, "Settings/TempFileName", 0600);
    ASSERT_NE(file, c_invalidFile);
    closeFile(file);
    EXPECT_FALSE(setFileModeBelow(game, "Settings/Mode.con", 0600));
    EXPECT_EQ(openFileBelow(game, "Settings/Mode.con", true, true), c_invalidFile);
    EXPECT_TRUE(deleteFileBelow(game, "Settings/Mode.con"));
    expectOutsideUntouched();
    EXPECT_FALSE(fs::is_symlink(game + "/Settings/Video.con"));
    EXPECT_EQ(dir.readFile("game/Settings/Video.con"), "new");
    EXPECT_FALSE(fs::is_symlink(game + "/Settings/TempFileName"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(game + "/Settings/Mode.con")));
}

TEST_F(PlatformSafeFileTest, NewFilesTakeOnlyAFreeName)
{
    link(outside + "/victim", "Settings/Linked.dds");
    link(outside + "/made", "Settings/Dangling.dds");
    ASSERT_TRUE(writeNewFileBelow(game, "Settings/New.dds", "abc", 3, 0644));
    EXPECT_EQ(dir.readFile("game/Settings/New.dds"), "abc");
    EXPECT_EQ(mode(game + "/Settings/New.dds"), 0644u);
    EXPECT_FALSE(writeNewFileBelow(game, "Settings/New.dds", "xyz", 3, 0644));
    EXPECT_EQ(dir.readFile("game/Settings/New.dds"), "abc");
    EXPECT_FALSE(writeNewFileBelow(game, "Settings/Linked.dds", "x", 1, 0644));
    EXPECT_FALSE(writeNewFileBelow(game, "Settings/Dangling.dds", "x", 1, 0644));
    EXPECT_FALSE(writeNewFileBelow(game, "Settings", "x", 1, 0644));
    EXPECT_FALSE(writeNewFileBelow(game, "../outside/made", "x", 1, 0644));
    expectOutsideUntouched();
    // No temporary file stays behind.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(game + "/Settings"))
        ++entries;
    EXPECT_EQ(entries, 4u); // keep, New.dds and the two links
}

TEST_F(PlatformSafeFileTest, FoldersAreMadeAndNamesChecked)
{
    ASSERT_TRUE(createFoldersBelow(game, "Settings/Profiles/Default/Controls"));
    EXPECT_TRUE(fs::is_directory(game + "/Settings/Profiles/Default/Controls"));
    EXPECT_TRUE(createFoldersBelow(game, "Settings/Profiles/Default")); // already there
    EXPECT_TRUE(hasNoLinkedFolder(game, "Settings/Missing/File.con"));  // made as named
    ASSERT_TRUE(setFileModeBelow(game, "Settings/keep", 0600));
    EXPECT_EQ(mode(game + "/Settings/keep"), 0600u);

    for (const char* bad : {"", "/etc/passwd", "../outside/victim", "Settings/../../outside/victim", "."}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(writeFileBelow(game, bad, "x", 0600));
        EXPECT_FALSE(createFoldersBelow(game, bad));
    }
    // A folder at the name is not replaced; a missing folder is not made.
    EXPECT_FALSE(writeFileBelow(game, "Settings", "x", 0600));
    EXPECT_FALSE(writeFileBelow(game, "Nowhere/File.con", "x", 0600));
    EXPECT_FALSE(fs::exists(game + "/Nowhere"));
    expectOutsideUntouched();

    // An empty base is the working folder.
    const fs::path previous = fs::current_path();
    fs::current_path(game);
    EXPECT_TRUE(writeFileBelow("", "Settings/Here.con", "h", 0644));
    fs::current_path(previous);
    EXPECT_EQ(dir.readFile("game/Settings/Here.con"), "h");
}

// Lines go to the end whole: after a last line without its end, on a line
// of their own; never through a link; and a write that fails part way
// (here: the file size limit) leaves the file as it was.
TEST_F(PlatformSafeFileTest, LinesAreAppendedWholeOrNotAtAll)
{
    ASSERT_TRUE(appendLineBelow(game, "Settings/crc.con", "one\n", 0644));
    EXPECT_EQ(mode(game + "/Settings/crc.con"), 0644u);
    ASSERT_TRUE(appendLineBelow(game, "Settings/crc.con", "two", 0600));
    EXPECT_EQ(dir.readFile("game/Settings/crc.con"), "one\ntwo\n");
    EXPECT_EQ(mode(game + "/Settings/crc.con"), 0644u) << "an existing file keeps its mode";
    dir.writeFile("game/Settings/cut.con", "whole\nhalf");
    ASSERT_TRUE(appendLineBelow(game, "Settings/cut.con", "next\n", 0644));
    EXPECT_EQ(dir.readFile("game/Settings/cut.con"), "whole\nhalf\nnext\n");

    link(outside + "/victim", "Settings/linked.con");
    link(outside, "Linked");
    EXPECT_FALSE(appendLineBelow(game, "Settings/linked.con", "x\n", 0644));
    EXPECT_FALSE(appendLineBelow(game, "Linked/new.con", "x\n", 0644));
    EXPECT_FALSE(appendLineBelow(game, "../outside/victim", "x\n", 0644));
    expectOutsideUntouched();

    struct rlimit saved = {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = 20; // the file holds 8 bytes: the next line stops part way
    void (*previous)(int) = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool appended = appendLineBelow(game, "Settings/crc.con", "game.addContentCrc32 a b c 1\n", 0644);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previous);
    EXPECT_FALSE(appended);
    EXPECT_EQ(dir.readFile("game/Settings/crc.con"), "one\ntwo\n");
}

TEST(PlatformSafeFile, SplitBelowBase)
{
    struct Case {
        const char* path;
        const char* base;
        const char* name;
    } cases[] = {
        {"Settings/A.con", "", "Settings/A.con"},
        {"/home/u/.local/share/x/A.con", "/home/u/.local/share/x", "A.con"},
        {"/A.con", "/", "A.con"},
    };
    for (const Case& c : cases) {
        std::string base, name;
        splitBelowBase(c.path, base, name);
        EXPECT_EQ(base, c.base) << c.path;
        EXPECT_EQ(name, c.name) << c.path;
    }
}

} // namespace
