/*
 * Exercises Win32FileSystem against real files in a temporary folder, checking results both
 * through the engine interface and directly on disk. The shared fixture writes one small file and
 * builds full names from a root that ends in a backslash, so names often mix separators and letter
 * case. Streams come back from open() as raw pointers that the tests release themselves. Tests of
 * profiling and load statistics swap a global pointer for a local object, while change
 * notifications arrive when the test calls update().
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/LoadStat.h"
#include "Engine/Core/Profiler.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/IoFile/BufferedStream.h"
#include "Engine/IoFile/Win32FileSystem.h"
#include "IoFileTestSupport.h"
#include "support/DiskFiles.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
namespace fs = std::filesystem;

namespace {

class Win32FileSystemTest : public ::testing::Test {
protected:
    // The nine bytes written here are the size that later checks rely on, and M1.con with a
    // capital M is the spelling on disk that name lookups must find.
    void SetUp() override
    {
        halvo::test::registerIoFileClasses();
        dir.writeFile("objects/tanks/M1.con", "run tank\n");
        root = dir.path() + "\\";
    }

    // Sizes the buffer from getSize(), then cuts it to the count actually read, so a short read
    // shows up as a shorter string instead of trailing zero bytes. The caller still owns the
    // stream.
    std::string read(INonlinearStream* s)
    {
        std::string out(s->getSize(), '\0');
        out.resize(s->read(out.data(), uint32_t(out.size())));
        return out;
    }

    // Declared before files, so it is destroyed after the file system has been released.
    halvo::test::TempDir dir;
    std::string root;
    RefPtr<Win32FileSystem> files{new Win32FileSystem};
};

// Joins the three arguments of a notification into one string, so a single comparison checks them
// all: subtree 1 and filter 0x10 end in "|1|16".
class RecordingListener final : public RefCounted<IFileChangeListener> {
public:
    void onFileChange(const std::string& directory, int subtree, uint32_t filter) override
    {
        calls.push_back(directory + "|" + std::to_string(subtree) + "|" + std::to_string(filter));
    }
    std::vector<std::string> calls;
};

} // namespace

TEST_F(Win32FileSystemTest, OpensAnyLetterCaseAndEitherSeparator)
{
    for (const char* name : {"Objects\\TANKS\\m1.CON", "objects/tanks/M1.con", "OBJECTS/Tanks\\m1.con"}) {
        // The numeric arguments are mode, access and options: mode 2 opens an existing file,
        // access 0 reads, and options 0 asks for nothing special.
        INonlinearStream* s = files->open(root + name, 2, 0, 0);
        ASSERT_NE(s, nullptr) << name;
        EXPECT_EQ(read(s), "run tank\n");
        s->release();
    }
    // exists() is true for folders as well as files.
    EXPECT_TRUE(files->exists(root + "OBJECTS\\TANKS"));
    EXPECT_FALSE(files->exists(root + "Objects\\Tanks\\m2.con"));
}

// Opening and existence tests are timed as sections of their own, never as
// the frame's global timer.
TEST_F(Win32FileSystemTest, OpeningIsProfiledUnderItsOwnTimer)
{
    // The file system reports to whichever profiler the global points at, so a local one is
    // installed to make its timers readable here.
    Profiler* saved = theProfiler;
    Profiler profiler(true);
    theProfiler = &profiler;
    profiler.startGlobalTimer();
    INonlinearStream* s = files->open(root + "objects/tanks/M1.con", 2, 0, 0);
    ASSERT_NE(s, nullptr);
    s->release();
    EXPECT_TRUE(files->exists(root + "objects/tanks/M1.con"));
    profiler.stopGlobalTimer();
    theProfiler = saved;
    // The global timer was started first and must keep index 0; the open and exists sections are
    // added beside it under their own names.
    EXPECT_EQ(profiler.getTimerName(0), "GlobalTimer");
    EXPECT_NE(profiler.listTimers().find("Win32FileSystem_open"), std::string::npos);
    EXPECT_NE(profiler.listTimers().find("Win32FileSystem_fileExists"), std::string::npos);
}

TEST_F(Win32FileSystemTest, CreatesNewFilesWithTheCaseGiven)
{
    // Mode 0 creates and access 2 writes. The folders match the existing objects/tanks whatever
    // their case, while the new last part keeps its capital N.
    INonlinearStream* s = files->open(root + "Objects\\Tanks\\New.txt", 0, 2, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->write("abc", 3), 3u);
    s->release();
    EXPECT_TRUE(fs::exists(dir.path() + "/objects/tanks/New.txt"));

    // Missing folders are created as named, existing ones reused.
    ASSERT_TRUE(files->writeFile(root + "OBJECTS/Planes/F4.con", "x", 1, true));
    EXPECT_TRUE(fs::exists(dir.path() + "/objects/Planes/F4.con"));
    EXPECT_FALSE(fs::exists(dir.path() + "/OBJECTS"));
}

// Files the engine names itself (logs, reports) are opened without
// following links: a linked folder below the working folder, or a link at
// the name, sends nothing outside.
TEST_F(Win32FileSystemTest, NoFollowOpensStayBelowTheWorkingFolder)
{
    // Two ways out of the working folder are laid: Linked is a folder link to outside, and
    // Logs/Debug.log is a file link to victim.log. Logs itself is a real folder.
    dir.writeFile("outside/victim.log", "keep");
    dir.writeFile("game/Logs/keep", "");
    fs::create_directory_symlink(dir.path() + "/outside", dir.path() + "/game/Linked");
    fs::create_symlink(dir.path() + "/outside/victim.log", dir.path() + "/game/Logs/Debug.log");
    halvo::test::WorkingFolder working(dir.path() + "/game");

    // A link in the folder part refuses the open before anything is made: neither Debug.log nor
    // the folder New may appear under outside, as checked at the end.
    EXPECT_EQ(files->open("Linked/Debug.log", OMCreate, OAWrite, OONoFollow), nullptr);
    EXPECT_EQ(files->open("Linked\\New\\Debug.log", OMCreate, OAWrite, OONoFollow), nullptr);
    EXPECT_EQ(files->open("Logs/Debug.log", OMOpenExisting, OAWrite, OONoFollow), nullptr);
    // Logs is a real folder and Other.log is not a link, so this refusal comes from combining
    // open-always with no-follow.
    EXPECT_EQ(files->open("Logs/Other.log", OMOpenAlways, OAWrite, OONoFollow), nullptr);
    // Creating at a name held by a link replaces the link with a regular file instead of writing
    // through it, so victim.log keeps its text.
    INonlinearStream* s = files->open("logs\\Debug.log", OMCreate, OAWrite, OONoFollow | OOUnbuffered);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->write("new\n", 4), 4u);
    s->release();
    // The same open was refused above while the name was a link; it works now that a regular file
    // stands there.
    s = files->open("Logs/Debug.log", OMOpenExisting, OAWrite, OONoFollow);
    ASSERT_NE(s, nullptr);
    // Origin 2 counts from the end, so the next write appends and the file becomes "new\nmore\n".
    EXPECT_TRUE(s->seek(2, 0));
    EXPECT_EQ(s->write("more\n", 5), 5u);
    s->release();
    // No-follow creation still makes missing folders, here both Reports and Sub.
    s = files->open("Reports/Sub/Profile.txt", OMCreate, OAWrite, OONoFollow);
    ASSERT_NE(s, nullptr);
    s->release();

    EXPECT_EQ(dir.readFile("outside/victim.log"), "keep");
    EXPECT_FALSE(fs::exists(dir.path() + "/outside/Debug.log"));
    EXPECT_FALSE(fs::exists(dir.path() + "/outside/New"));
    EXPECT_FALSE(fs::is_symlink(dir.path() + "/game/Logs/Debug.log"));
    EXPECT_EQ(dir.readFile("game/Logs/Debug.log"), "new\nmore\n");
    EXPECT_TRUE(fs::exists(dir.path() + "/game/Reports/Sub/Profile.txt"));
}

TEST_F(Win32FileSystemTest, NamedRoots)
{
    files->setTempRoot("T\\");
    files->setPersRoot("P\\");
    struct Case {
        const char* name;
        const char* resolved;
    };
    // A known prefix is replaced together with its separator, in any letter case: "Pers:/x"
    // becomes "P\x". It must stand at the very start and be complete with its colon, so
    // "temp\x.dat" and "C:\temp:\x" stay as they are. "user:" is simply removed, and "pack:" is
    // left alone.
    const Case cases[] = {
        {"temp:\\a\\b.txt", "T\\a\\b.txt"}, {"TEMP:\\x.dat", "T\\x.dat"}, {"Pers:/x", "P\\x"},
        {"temp\\x.dat", "temp\\x.dat"},     {"tem:\\x", "tem:\\x"},       {"C:\\temp:\\x", "C:\\temp:\\x"},
        {"user:\\a\\b", "a\\b"},            {"pack:\\a", "pack:\\a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(files->resolveName(c.name), c.resolved) << c.name;
}

TEST_F(Win32FileSystemTest, OpenModesAccessAndWrapping)
{
    std::string m1 = root + "objects\\tanks\\M1.con";
    INonlinearStream* s = files->open(m1, 2, 0, 0);
    ASSERT_NE(s, nullptr);
    // With options 0 the stream is wrapped in a buffer; option 2 returns it without one.
    EXPECT_NE(queryInterfaceAs<IBufferedStream>(s), nullptr);
    s->release();
    s = files->open(m1, 2, 0, 2);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(queryInterfaceAs<IBufferedStream>(s), nullptr);
    s->release();

    // Mode 4 and, on the next line, access 3 lie outside the accepted values and give no stream,
    // although the file exists.
    EXPECT_EQ(files->open(m1, 4, 0, 0), nullptr);
    EXPECT_EQ(files->open(m1, 2, 3, 0), nullptr);
    EXPECT_EQ(files->open(m1, 1, 1, 0), nullptr); // create new on an existing file
    EXPECT_EQ(files->open(root + "missing.txt", 2, 0, 0), nullptr);
    EXPECT_EQ(files->open(root + "objects", 2, 0, 0), nullptr); // a directory

    // Access 2 is write-only: a read returns 0 bytes.
    s = files->open(m1, 2, 2, 0);
    ASSERT_NE(s, nullptr);
    char c;
    EXPECT_FALSE(s->canRead());
    EXPECT_TRUE(s->canWrite());
    EXPECT_EQ(s->read(&c, 1), 0u);
    s->release();

    s = files->open(m1, 3, 1, 0); // open always, existing: contents kept
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getSize(), 9u);
    // Four back from the end of nine bytes is position 5, which leaves 4 bytes.
    EXPECT_TRUE(s->seek(2, -4));
    EXPECT_EQ(s->getBytesLeft(), 4u);
    EXPECT_TRUE(s->seek(0, 20)); // past the end is allowed
    EXPECT_FALSE(s->seek(0, -1));
    s->release();

    // Kept for last because it empties M1.con, whose nine bytes the checks above need.
    s = files->open(m1, 0, 0, 0); // create truncates, even for reading
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getSize(), 0u);
    s->release();
}

TEST_F(Win32FileSystemTest, WholeFileReadAndWrite)
{
    std::string name = root + "data\\blob.bin";
    // Writing zero bytes reports false, yet the missing data folder and an empty blob.bin are
    // still created.
    EXPECT_FALSE(files->writeFile(name, "", 0, true));
    EXPECT_TRUE(fs::exists(dir.path() + "/data/blob.bin"));
    EXPECT_TRUE(files->writeFile(name, "0123456789", 10, true));
    // The last argument allows replacing: with false an existing file is refused.
    EXPECT_FALSE(files->writeFile(name, "zz", 2, false));

    char buf[4] = {};
    // Starts at a value no call here returns, so the test can tell that readFile() sets the count.
    // A buffer smaller than the file is filled and counts as success: 4 of 10 bytes. A failed read
    // sets the count to 0.
    uint32_t n = 99;
    EXPECT_TRUE(files->readFile(name, buf, 4, n));
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(std::string(buf, 4), "0123");
    EXPECT_FALSE(files->readFile(root + "none", buf, 4, n));
    EXPECT_EQ(n, 0u);
}

TEST_F(Win32FileSystemTest, FileInfoAndTimes)
{
    FileInfo info;
    ASSERT_TRUE(files->getFileInfo(root + "OBJECTS\\tanks\\m1.con", info));
    // The name is the last part as spelled on disk, not as it was asked for.
    EXPECT_EQ(info.name, "M1.con");
    EXPECT_EQ(info.size, 9u);
    EXPECT_FALSE(info.isDirectory);
    // Windows file time of now: (unix seconds + 11644473600) * 10^7.
    uint64_t now = (uint64_t(std::time(nullptr)) + 11644473600ull) * 10000000ull;
    // File times count 100 ns steps, so the time may lie up to 2 seconds ahead of now and 60
    // seconds behind it.
    EXPECT_LE(info.lastWriteTime, now + 20000000ull);
    EXPECT_GE(info.lastWriteTime, now - 600000000ull);
    EXPECT_NE(info.creationTime, 0u);

    ASSERT_TRUE(files->getFileInfo(root + "Objects", info));
    EXPECT_TRUE(info.isDirectory);
    // info still holds the folder from the call above, so the empty fields show that a failed
    // lookup clears it.
    EXPECT_FALSE(files->getFileInfo(root + "nothing", info));
    EXPECT_EQ(info.name, "");
    EXPECT_EQ(info.size, 0u);
    EXPECT_EQ(info.lastWriteTime, 0u);
}

TEST_F(Win32FileSystemTest, ListDirectory)
{
    dir.writeFile("Data/a.txt", "1");
    dir.writeFile("Data/A.TXT", "22");
    dir.writeFile("Data/.hidden", "3");
    dir.writeFile("Data/Sub/file.txt", "4");
    dir.writeFile("Data/b.txt", "5");
    std::vector<FileInfo> list(1);
    // The result is the length of the whole list: one old entry plus four found. The dot file is
    // left out, and a.txt and A.TXT count as one name.
    EXPECT_EQ(files->listDirectory(root + "Data", true, list), 5u); // appended after the entry already there
    std::vector<std::string> names;
    for (size_t i = 1; i < list.size(); ++i)
        names.push_back(list[i].name);
    ASSERT_EQ(names.size(), 4u);
    // Either spelling of the pair may be the one kept, hence the comparison without case.
    EXPECT_TRUE(equalsNoCase(names[0], "a.txt"));
    EXPECT_EQ(names[1], "b.txt");
    EXPECT_EQ(names[2], "Sub");
    EXPECT_EQ(names[3], "Sub\\file.txt");
    EXPECT_TRUE(list[3].isDirectory);

    list.clear();
    // Without recursion the entries are the a.txt pair as one, b.txt and Sub; the file inside Sub
    // is missing.
    EXPECT_EQ(files->listDirectory(root + "data\\", false, list), 3u);
}

TEST_F(Win32FileSystemTest, LinkedFoldersAreListedButNotEntered)
{
    dir.writeFile("Levels/Area.rfa", "1");
    fs::create_directory_symlink(".", dir.path() + "/Levels/self");
    fs::create_directory_symlink("..", dir.path() + "/Levels/up");
    fs::create_symlink("Area.rfa", dir.path() + "/Levels/alias.rfa");
    fs::create_symlink("missing", dir.path() + "/Levels/dangling");
    std::vector<FileInfo> list;
    // Four of the five entries are listed: the dangling link is dropped. Entering self or up would
    // add names such as "self\Area.rfa".
    ASSERT_EQ(files->listDirectory(root + "Levels", true, list), 4u);
    std::vector<std::string> names;
    for (const FileInfo& info : list)
        names.push_back(info.name + (info.isDirectory ? "/" : ""));
    // The order ignores case, which puts "alias" before "Area".
    EXPECT_EQ(names, (std::vector<std::string>{"alias.rfa", "Area.rfa", "self/", "up/"}));
    EXPECT_EQ(list[0].size, 1u); // a link to a file reads as the file
}

TEST_F(Win32FileSystemTest, DeleteMoveCopy)
{
    std::string m1 = root + "Objects\\Tanks\\m1.con";
    EXPECT_TRUE(files->copyFile(m1, root + "copy.con", true));
    // With true as last argument an existing target is refused, and COPY.con counts as the
    // existing copy.con. With false it is overwritten under its old spelling.
    EXPECT_FALSE(files->copyFile(m1, root + "COPY.con", true));
    EXPECT_TRUE(files->copyFile(m1, root + "COPY.con", false));
    EXPECT_EQ(dir.readFile("copy.con"), "run tank\n");

    dir.writeFile("other.con", "other");
    EXPECT_FALSE(files->moveFile(root + "copy.con", root + "OTHER.con")); // never replaces
    EXPECT_TRUE(files->moveFile(root + "copy.con", root + "Moved.con"));
    EXPECT_EQ(dir.readFile("Moved.con"), "run tank\n");
    EXPECT_FALSE(files->exists(root + "copy.con"));

    EXPECT_TRUE(files->deleteFile(root + "MOVED.CON"));
    EXPECT_FALSE(files->deleteFile(root + "moved.con"));
    EXPECT_FALSE(files->deleteFile(root + "Objects")); // not a file
}

TEST_F(Win32FileSystemTest, AsyncTransfers)
{
    // The bytes step by 7 and repeat after 256, so data taken from a slightly wrong offset does
    // not match: byte 10 is 70, byte 11 is 77.
    std::string blob(8000, '\0');
    for (size_t i = 0; i < blob.size(); ++i)
        blob[i] = char(i * 7);
    dir.writeFile("blob.bin", blob);

    INonlinearStream* s = files->open(root + "blob.bin", 2, 1, 1);
    ASSERT_NE(s, nullptr);
    auto* async = queryInterfaceAs<IAsyncStream>(s);
    ASSERT_NE(async, nullptr);
    // Asynchronous transfers carry their own offset; position 100 must survive all of them.
    s->seek(0, 100);

    std::vector<char> small(400), large(4000);
    IAsyncRequest* a = async->beginRead(small.data(), 10, 400);
    IAsyncRequest* b = async->beginRead(large.data(), 3000, 4000);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The 400-byte read is already complete when beginRead() returns, whereas the 4000-byte one
    // can be waited for.
    EXPECT_TRUE(a->isDone());
    EXPECT_FALSE(a->wait(10)); // nothing to wait for
    EXPECT_TRUE(b->wait(10000));
    // endRead() gives the byte count but does not free the request, which the caller releases
    // separately.
    EXPECT_EQ(async->endRead(a), 400u);
    EXPECT_EQ(async->endRead(b), 4000u);
    a->release();
    b->release();
    EXPECT_EQ(std::memcmp(small.data(), blob.data() + 10, 400), 0);
    EXPECT_EQ(std::memcmp(large.data(), blob.data() + 3000, 4000), 0);
    EXPECT_EQ(s->getPosition(), 100u);

    // Writes, and a read at the end that finds nothing: the position stays.
    IAsyncRequest* w = async->beginWrite("XYZ", 5, 3);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(async->endWrite(w), 3u);
    w->release();
    // Offset 9000 lies beyond the 8000 bytes, so no request is made and there is nothing to end or
    // release.
    EXPECT_EQ(async->beginRead(small.data(), 9000, 10), nullptr);
    EXPECT_EQ(s->getPosition(), 100u);
    s->release();
    EXPECT_EQ(dir.readFile("blob.bin").substr(5, 3), "XYZ");

    // Without the option, and write-only: done at once.
    s = files->open(root + "blob.bin", 2, 2, 1);
    async = queryInterfaceAs<IAsyncStream>(s);
    // A write-only stream hands out no read request, while writing through it still works.
    EXPECT_EQ(async->beginRead(small.data(), 0, 10), nullptr);
    w = async->beginWrite("Q", 0, 1);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(async->endWrite(w), 1u);
    w->release();
    s->release();
    EXPECT_EQ(dir.readFile("blob.bin")[0], 'Q');
}

TEST_F(Win32FileSystemTest, CloseWithPendingReadReports)
{
    halvo::test::MessageCapture capture;
    dir.writeFile("big.bin", std::string(100000, 'x'));
    INonlinearStream* s = files->open(root + "big.bin", 2, 0, 1);
    ASSERT_NE(s, nullptr);
    std::vector<char> buf(100000);
    // Large enough to be unfinished on return, and deliberately never passed to endRead(), which
    // is what the closing message reports.
    IAsyncRequest* r = queryInterfaceAs<IAsyncStream>(s)->beginRead(buf.data(), 0, 100000);
    ASSERT_NE(r, nullptr);
    s->release(); // waits for the transfer before closing
    // The request stays valid after its stream is released, since the test holds its own
    // reference.
    EXPECT_TRUE(r->isDone());
    r->release();
    EXPECT_TRUE(capture.contains(DTAssert, "Cannot close before calling endRead: " + files->resolveName(root + "big.bin")));
}

TEST_F(Win32FileSystemTest, LoadStatisticsCountOpensAndBytes)
{
    LoadStat stats;
    LoadStat* saved = loadStat;
    loadStat = &stats;
    // Static so that the lambda can use it without a capture; it is reset because its value
    // outlasts one run of the test.
    static int calls;
    calls = 0;
    stats.setProgressCallback([] { ++calls; });
    INonlinearStream* s = files->open(root + "objects\\tanks\\M1.con", 2, 0, 2);
    char buf[64];
    EXPECT_EQ(s->read(buf, 64), 9u);
    s->release();
    // Testing for a missing file changes the current file name but does not count as an open.
    files->exists(root + "x");
    loadStat = saved;
    EXPECT_EQ(stats.getFileOpens(), 1u);
    EXPECT_EQ(stats.getBytesRead(), 9u);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(stats.getCurrentFile(), root + "x");
}

TEST_F(Win32FileSystemTest, ChangeNotificationIsPolled)
{
    fs::create_directories(dir.path() + "/watched/deep");
    RefPtr<RecordingListener> listener(new RecordingListener);
    auto* notifier = queryInterfaceAs<IFileChangeNotifier>(static_cast<IFileSystem*>(files.get()));
    ASSERT_NE(notifier, nullptr);
    ASSERT_TRUE(notifier->addListener(listener.get(), root + "Watched", 1, 0x10));
    EXPECT_FALSE(notifier->addListener(listener.get(), root + "absent", 0, 0x10));
    // One reference is the test's own and one belongs to the accepted registration; the refused
    // one for the absent folder adds none.
    EXPECT_EQ(listener->getRefCount(), 2);

    // Nothing has changed since the listener was added, so polling must stay silent.
    files->update();
    EXPECT_TRUE(listener->calls.empty());
    dir.writeFile("watched/deep/x.txt", "1");
    files->update();
    ASSERT_EQ(listener->calls.size(), 1u);
    // The folder is reported as it was given to addListener(), with a capital W, not as spelled on
    // disk.
    EXPECT_EQ(listener->calls[0], root + "Watched|1|16");
    // A change is reported once; polling again without a new one adds no call.
    files->update();
    EXPECT_EQ(listener->calls.size(), 1u);

    // A link to a folder above is not followed into an endless tree.
    fs::create_directory_symlink("..", dir.path() + "/watched/deep/up");
    RefPtr<RecordingListener> linked(new RecordingListener);
    ASSERT_TRUE(notifier->addListener(linked.get(), root + "Watched", 1, 0x10));
    notifier->removeListener(linked.get());

    // Removal drops the registration's reference, and the later change to y.txt is no longer
    // reported.
    notifier->removeListener(listener.get());
    EXPECT_EQ(listener->getRefCount(), 1);
    dir.writeFile("watched/y.txt", "1");
    files->update();
    EXPECT_EQ(listener->calls.size(), 1u);
}
