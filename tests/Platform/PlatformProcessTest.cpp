/*
 * Runs the process helpers against the real system: files in temporary folders, raised signals,
 * forked children and descriptor flags. Signal handlers, the working folder and the process id
 * lock belong to the whole process. The tests therefore put back the handlers and folder they
 * change, and take the lock in forked children, whose exit ends it. Children report through exit
 * codes and pipes, since a failed expectation in a child would not reach the parent's results.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <ios>
#include <string>
#include <utility>

#include "Platform/PlatformProcess.h"
#include "support/TestSupport.h"

using namespace tovi::platform;

TEST(PlatformProcess, ReplaceFileContentsThroughATemporaryName)
{
    halvo::test::TempDir dir;
    const std::string path = dir.path() + "/Halvo.pid";
    // The text is stored exactly as given: no line end is added after "34".
    ASSERT_TRUE(replaceFileContents(path, "12\n34", 0644));
    EXPECT_EQ(dir.readFile("Halvo.pid"), "12\n34");
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    // The second text is shorter on purpose. Writing "-1" over "12\n34" without truncating would
    // leave "-1\n34".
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
    // Both links are in place before the call, so following either one would overwrite a file
    // whose text is checked below.
    ASSERT_TRUE(replaceFileContents(path, "5\n6", 0600));
    EXPECT_EQ(dir.readFile("victim"), "keep");
    EXPECT_EQ(dir.readFile("other"), "keep too");
    // The new file takes the place of the link, so the name must now be a file of its own.
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    EXPECT_EQ(dir.readFile("Halvo.pid"), "5\n6");
    struct stat info = {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // st_mode also carries the file type; the mask leaves the permission bits to compare.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(PlatformProcess, ReplaceFileContentsFailsWithoutTouchingTheFile)
{
    halvo::test::TempDir dir;
    // A missing parent folder makes the call fail, and the folder must not be created as a side
    // effect.
    EXPECT_FALSE(replaceFileContents(dir.path() + "/missing/Halvo.pid", "1", 0644));
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/missing"));
}

TEST(PlatformProcess, QuitSignalsAreRecordedNotFatal)
{
    ASSERT_TRUE(catchQuitSignals());
    // The record outlasts a single signal, so it is cleared first and again after each one.
    // Otherwise SIGINT could pass on what SIGTERM left behind.
    clearQuitSignal();
    EXPECT_FALSE(quitSignalReceived());
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        // std::raise returns after the handler has run, so the flag can be read at once without
        // waiting.
        std::raise(signal);
        EXPECT_TRUE(quitSignalReceived()) << signal;
        clearQuitSignal();
    }
    // A closed pipe fails the write instead of ending the process.
    int pipeEnds[2] = {-1, -1};
    ASSERT_EQ(::pipe(pipeEnds), 0);
    ::close(pipeEnds[0]);
    // With the read end closed, this write raises SIGPIPE, whose default action would end the test
    // program.
    EXPECT_EQ(::write(pipeEnds[1], "x", 1), -1);
    EXPECT_EQ(errno, EPIPE);
    ::close(pipeEnds[1]);
    // SIGPIPE is survived but does not count as a request to quit.
    EXPECT_FALSE(quitSignalReceived());
    // Handlers stay for the rest of the process, so the defaults return here and Ctrl+C works
    // again on later tests.
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE})
        std::signal(signal, SIG_DFL);
}

// The lock lasts as long as the process: another process finds it held; a
// link planted at the name is not followed.
TEST(PlatformProcess, ProcessIdFileIsLockedForTheProcessLife)
{
    halvo::test::TempDir dir;
    dir.writeFile("victim", "keep");
    const std::string linked = dir.path() + "/Linked.pid";
    ASSERT_EQ(::symlink((dir.path() + "/victim").c_str(), linked.c_str()), 0);
    // Run in a child: the lock stays with the process that took it.
    auto inChild = [](auto body) {
        pid_t child = ::fork();
        // The child leaves through _exit, which skips exit handlers and does not flush output
        // buffers copied from the parent.
        if (child == 0)
            ::_exit(body());
        int status = -1;
        ::waitpid(child, &status, 0);
        // Exit codes lie between 0 and 255, so -1 for a child that did not exit normally matches
        // none of them.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    // The enum value travels as the child's exit code, hence the casts to int on both sides.
    EXPECT_EQ(inChild([&] { return int(lockProcessIdFile(linked)); }), int(ProcessIdLock::Failed));
    EXPECT_EQ(dir.readFile("victim"), "keep");

    const std::string path = dir.path() + "/Halvo.pid";
    // Two pipes set the order: "ready" tells the parent that the lock is taken, "done" tells the
    // holder to finish.
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    pid_t holder = ::fork();
    if (holder == 0) {
        // The file is rewritten only if the lock was obtained; either failure is reported as 'n'.
        bool held = lockProcessIdFile(path) == ProcessIdLock::Held && rewriteLockedProcessIdFile("12\n34");
        char c = held ? 'y' : 'n';
        (void)!::write(ready[1], &c, 1);
        (void)!::read(done[0], &c, 1); // holds the lock until told
        ::_exit(rewriteLockedProcessIdFile("-1") ? 0 : 1);
    }
    char answer = 0;
    // Blocks until the holder has answered, so the checks below cannot run before the lock is
    // taken.
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    EXPECT_EQ(answer, 'y');
    EXPECT_EQ(dir.readFile("Halvo.pid"), "12\n34");
    EXPECT_EQ(inChild([&] { return int(lockProcessIdFile(path)); }), int(ProcessIdLock::HeldByOther));
    (void)!::write(done[1], "x", 1);
    // The raw wait status is 0 only for a normal exit with code 0, which here means the last
    // rewrite to "-1" succeeded.
    int status = -1;
    ::waitpid(holder, &status, 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(dir.readFile("Halvo.pid"), "-1");
    // Its end frees it.
    EXPECT_EQ(inChild([&] { return int(lockProcessIdFile(path)); }), int(ProcessIdLock::Held));
    for (int fd : {ready[0], ready[1], done[0], done[1]})
        ::close(fd);
}

TEST(PlatformProcess, ProgramNameIsTheFirstArgument)
{
    const std::string name = currentProgramName();
    // "test_Platform" has 13 characters; a shorter name would make the subtraction below wrap
    // around. Comparing the end allows any folder before it.
    ASSERT_GE(name.size(), 13u);
    EXPECT_EQ(name.substr(name.size() - 13), "test_Platform");
}

TEST(PlatformProcess, SetOwnerReadWrite)
{
    halvo::test::TempDir dir;
    dir.writeFile("Settings/Default.con", "x");
    const std::string path = dir.path() + "/Settings/Default.con";
    // The owner may write it again; what the others may keeps its bits.
    struct stat info = {};
    // The owner's read and write bits are added to what is there: 0444 becomes 0644, 0400 becomes
    // 0600, and 0640 already has both.
    for (auto [before, after] : {std::pair{0444u, 0644u}, {0400u, 0600u}, {0640u, 0640u}}) {
        ASSERT_EQ(::chmod(path.c_str(), before), 0);
        EXPECT_TRUE(setOwnerReadWrite(path));
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, after) << std::oct << before;
    }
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
    // These are EXPECT checks, so a failure still reaches the line that restores the working
    // folder.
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
    // A plain pipe starts without the flag, so finding it set later is the work of the call under
    // test.
    ASSERT_EQ(::fcntl(pipeEnds[0], F_GETFD) & FD_CLOEXEC, 0);
    // The flags are saved rather than assumed, because standard input comes from whoever started
    // the tests.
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
    // An empty argument list holds no program to start, so the call returns and explains itself in
    // the error text.
    EXPECT_FALSE(reexecuteSelf({}, error));
    EXPECT_FALSE(error.empty());
}
