#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "Platform/PlatformProcess.h"
#include "support/TestSupport.h"

using namespace tovi::platform;

TEST(PlatformProcess, ReplaceFileContentsThroughATemporaryName)
{
    halvo::test::TempDir dir;
    const std::string path = dir.path() + "/Halvo.pid";
    ASSERT_TRUE(replaceFileContents(path, "12\n34", 0644));
    EXPECT_EQ(dir.readFile("Halvo.pid"), "12\n34");
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    ASSERT_TRUE(replaceFileContents(path, "-1", 0644));
    EXPECT_EQ(dir.readFile("Halvo.pid"), "-1");
}

TEST(PlatformProcess, ReplaceFileContentsFollowsNoLink)
{
    halvo::test::TempDir dir;
    dir.writeFile("victim", "keep");
    dir.writeFile("other", "keep too");
    const std::string path = dir.path() + "/Halvo.pid";
    // A link planted at the temporary name, and the name itself a link.
    ASSERT_EQ(::symlink((dir.path() + "/victim").c_str(), (path + ".tmp").c_str()), 0);
    ASSERT_EQ(::symlink((dir.path() + "/other").c_str(), path.c_str()), 0);
    ASSERT_TRUE(replaceFileContents(path, "5\n6", 0600));
    EXPECT_EQ(dir.readFile("victim"), "keep");
    EXPECT_EQ(dir.readFile("other"), "keep too");
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    EXPECT_EQ(dir.readFile("Halvo.pid"), "5\n6");
    struct stat info = {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(PlatformProcess, ReplaceFileContentsFailsWithoutTouchingTheFile)
{
    halvo::test::TempDir dir;
    EXPECT_FALSE(replaceFileContents(dir.path() + "/missing/Halvo.pid", "1", 0644));
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/missing"));
}

TEST(PlatformProcess, QuitSignalsAreRecordedNotFatal)
{
    ASSERT_TRUE(catchQuitSignals());
    clearQuitSignal();
    EXPECT_FALSE(quitSignalReceived());
    std::raise(SIGTERM);
    EXPECT_TRUE(quitSignalReceived());
    clearQuitSignal();
    std::raise(SIGINT);
    EXPECT_TRUE(quitSignalReceived());
    clearQuitSignal();
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
}

TEST(PlatformProcess, SetOwnerReadWrite)
{
    halvo::test::TempDir dir;
    dir.writeFile("Settings/Default.con", "x");
    const std::string path = dir.path() + "/Settings/Default.con";
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    EXPECT_TRUE(setOwnerReadWrite(path));
    struct stat info = {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_FALSE(setOwnerReadWrite(dir.path() + "/none"));

    // A link at the name keeps its target's mode.
    dir.writeFile("victim", "v");
    ASSERT_EQ(::chmod((dir.path() + "/victim").c_str(), 0644), 0);
    ASSERT_EQ(::symlink((dir.path() + "/victim").c_str(), (dir.path() + "/Settings/Video.con").c_str()), 0);
    EXPECT_FALSE(setOwnerReadWrite(dir.path() + "/Settings/Video.con"));
    ASSERT_EQ(::stat((dir.path() + "/victim").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

// A relative path is checked from the working folder: a linked folder on
// the way is refused and nothing is written where it points.
TEST(PlatformProcess, ReplaceFileContentsRefusesALinkedFolder)
{
    halvo::test::TempDir dir;
    dir.writeFile("outside/keep", "k");
    dir.writeFile("game/Settings/keep", "k");
    ASSERT_EQ(::symlink((dir.path() + "/outside").c_str(), (dir.path() + "/game/Settings/Profiles").c_str()), 0);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path() + "/game");
    EXPECT_FALSE(replaceFileContents("Settings/Profiles/Video.con", "x", 0600));
    EXPECT_TRUE(replaceFileContents("Settings/Video.con", "x", 0600));
    std::filesystem::current_path(previous);
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/outside/Video.con"));
    EXPECT_EQ(dir.readFile("game/Settings/Video.con"), "x");
}

TEST(PlatformProcess, DescriptorsAboveStandardErrorCloseOnExec)
{
    int pipeEnds[2] = {-1, -1};
    ASSERT_EQ(::pipe(pipeEnds), 0);
    ASSERT_EQ(::fcntl(pipeEnds[0], F_GETFD) & FD_CLOEXEC, 0);
    const int stdinFlags = ::fcntl(0, F_GETFD);
    markDescriptorsCloseOnExec();
    EXPECT_NE(::fcntl(pipeEnds[0], F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_NE(::fcntl(pipeEnds[1], F_GETFD) & FD_CLOEXEC, 0);
    // Standard input, output and error pass to the new program.
    EXPECT_EQ(::fcntl(0, F_GETFD), stdinFlags);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}

TEST(PlatformProcess, ReexecutionNeedsAProgramName)
{
    std::string error;
    EXPECT_FALSE(reexecuteSelf({}, error));
    EXPECT_FALSE(error.empty());
}
