// The file change manager: registration, debouncing by directory, dispatch
// by last-write time, callbacks that change the registrations; with a
// scripted notifier, and once end to end with the disk file system.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Engine/Core/RefPtr.h"
#include "Engine/Io/System.h"
#include "Engine/IoFile/FileChangeManager.h"
#include "Engine/IoFile/FileManager.h"
#include "Engine/IoFile/Win32FileSystem.h"
#include "IoFileTestSupport.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;

namespace {

// A base file system whose file times the test sets, and which records the
// watches asked for.
class ScriptedDisk final : public RefCounted<IFileSystem, IFileChangeNotifier> {
public:
    INonlinearStream* open(const std::string&, int, int, uint32_t) override { return nullptr; }
    bool exists(const std::string&) override { return false; }
    bool deleteFile(const std::string&) override { return false; }
    bool moveFile(const std::string&, const std::string&) override { return false; }
    bool copyFile(const std::string&, const std::string&, bool) override { return false; }
    bool readFile(const std::string&, void*, uint32_t, uint32_t&) override { return false; }
    bool writeFile(const std::string&, const void*, uint32_t, bool) override { return false; }
    uint32_t listDirectory(const std::string&, bool, std::vector<FileInfo>& list) override
    {
        return static_cast<uint32_t>(list.size());
    }
    // A name missing from times counts as a file that does not exist, so a test deletes a file by
    // erasing its entry. The lookup is exact: keys must be spelled as the manager asks for them,
    // in lower case with forward slashes.
    bool getFileInfo(const std::string& name, FileInfo& info) override
    {
        auto it = times.find(name);
        if (it == times.end())
            return false;
        info.name = name;
        info.lastWriteTime = it->second;
        return true;
    }
    bool getFullPath(std::string&) override { return false; }
    void update() override {}

    bool addListener(IFileChangeListener* listener, const std::string& directory, int, uint32_t filter) override
    {
        // Refusing comes before recording, so a refused watch leaves no trace in watches, filters
        // or m_listener.
        if (refuse)
            return false;
        watches.push_back(directory);
        filters.push_back(filter);
        m_listener = listener;
        return true;
    }
    void removeListener(IFileChangeListener*) override {}
    // Calls straight into the listener, in the caller's thread. It needs an earlier successful
    // addListener, since m_listener is null until then.
    void notify(const std::string& directory) { m_listener->onFileChange(directory, 0, FCFLastWrite); }

    std::map<std::string, uint64_t> times;
    std::vector<std::string> watches;
    std::vector<uint32_t> filters;
    bool refuse = false;

private:
    IFileChangeListener* m_listener = nullptr;
};

// Turns each call into one string, "path#userValue", so a single vector comparison checks paths,
// numbers, order and the count of calls.
class Recorder final : public RefCounted<IFileChangeCallback> {
public:
    void onFileChanged(const std::string& path, int userValue) override
    {
        calls.push_back(path + "#" + std::to_string(userValue));
        // Runs after the call is recorded, so the entry is there even when onCall removes this
        // very registration.
        if (onCall)
            onCall(path);
    }
    std::vector<std::string> calls;
    std::function<void(const std::string&)> onCall;
};

// Puts a FileManager with the scripted disk behind io::fileManager, where the change manager finds
// it; nothing hands the disk to the change manager directly.
class FileChangeManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        io::initTime();
        m_savedFileManager = io::fileManager;
        m_fileManager.reset(new FileManager());
        m_disk = new ScriptedDisk();
        m_fileManager->setBaseSystem(m_disk);
        // The file manager holds its own reference by now. m_disk is only borrowed from here on
        // and stays valid as long as m_fileManager does.
        m_disk->release();
        io::fileManager = m_fileManager.get();
        m_manager.reset(new FileChangeManager());
        m_manager->setEnabled(true);
        m_manager->setDelayTime(0.05f);
    }
    void TearDown() override
    {
        // The change manager goes first, while io::fileManager still points to the test's file
        // manager. That one is destroyed with the fixture, after the global has stopped pointing
        // to it.
        m_manager.reset();
        io::fileManager = m_savedFileManager;
    }
    // Runs update until the time has passed.
    void updateFor(double seconds)
    {
        // Waits in real time, because the delay is measured in real time too: to see a dispatch,
        // seconds must be longer than the delay set on the manager.
        double end = io::getTime() + seconds;
        while (io::getTime() < end) {
            m_manager->update();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    IFileManager* m_savedFileManager = nullptr;
    RefPtr<FileManager> m_fileManager;
    ScriptedDisk* m_disk = nullptr;
    RefPtr<FileChangeManager> m_manager;
};

} // namespace

TEST_F(FileChangeManagerTest, RegistersOnlyWhenEnabledAndWatchesEachDirectoryOnce)
{
    RefPtr<Recorder> recorder(new Recorder());
    m_manager->setEnabled(false);
    EXPECT_FALSE(m_manager->addListener(recorder.get(), "textures/tanks/m1.dds", 1));
    EXPECT_TRUE(m_disk->watches.empty());
    m_manager->setEnabled(true);
    EXPECT_TRUE(m_manager->addListener(recorder.get(), "textures\\tanks/m1.dds", 1));
    EXPECT_TRUE(m_manager->addListener(recorder.get(), "TEXTURES/TANKS/m2.dds", 2));
    // Both spellings fold to "textures/tanks", so the second registration reuses the first one's
    // watch.
    ASSERT_EQ(m_disk->watches.size(), 1u);
    EXPECT_EQ(m_disk->watches[0], "textures/tanks");
    EXPECT_EQ(m_disk->filters[0], 16u);
    // One reference is the test's own, and each of the two registrations holds another.
    EXPECT_EQ(recorder->getRefCount(), 3);

    // "other" has no watch yet, so this registration depends on a new one and fails when the disk
    // refuses it.
    m_disk->refuse = true;
    EXPECT_FALSE(m_manager->addListener(recorder.get(), "other/x.dds", 3));

    // Names match whatever their case. The first call drops the registration and its reference, so
    // the second finds nothing.
    EXPECT_TRUE(m_manager->removeListener(recorder.get(), "textures/tanks/M1.DDS"));
    EXPECT_FALSE(m_manager->removeListener(recorder.get(), "textures/tanks/m1.dds"));
    EXPECT_EQ(recorder->getRefCount(), 2);
    EXPECT_FALSE(m_manager->removeListener(recorder.get())); // only names without a directory
    EXPECT_TRUE(m_manager->removeListener(recorder.get(), "textures/tanks/m2.dds"));
}

TEST_F(FileChangeManagerTest, DispatchesChangedFilesAfterTheDirectorySettles)
{
    RefPtr<Recorder> recorder(new Recorder());
    m_disk->times["textures/tanks/m1.dds"] = 100;
    m_disk->times["textures/tanks/m2.dds"] = 200;
    ASSERT_TRUE(m_manager->addListener(recorder.get(), "textures/tanks/m1.dds", 1));
    ASSERT_TRUE(m_manager->addListener(recorder.get(), "textures/tanks/m2.dds", 2));
    // A longer delay than the fixture's, so that the update right after the first notice surely
    // comes too early.
    m_manager->setDelayTime(0.3f);

    // The manager took the times 100 and 200 at registration. Only m1 now differs from its
    // remembered time, so only m1 is reported although both share the directory.
    m_disk->times["textures/tanks/m1.dds"] = 101;
    m_disk->notify("textures/tanks");
    m_manager->update();
    EXPECT_TRUE(recorder->calls.empty()); // not quiet for long enough yet
    m_disk->notify("textures/tanks");
    // The second notice for the same directory moves its time instead of adding an entry.
    EXPECT_EQ(m_manager->getPendingCount(), 1u);
    updateFor(0.5);
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"textures/tanks/m1.dds#1"});
    EXPECT_EQ(m_manager->getPendingCount(), 0u);

    // A change that touched none of the registered files calls nobody; a
    // file that disappears is reported once.
    m_disk->notify("textures/tanks");
    updateFor(0.4);
    // The dispatch stored 101 as the new time of m1, so a notice without a newer time finds no
    // difference.
    EXPECT_EQ(recorder->calls.size(), 1u);
    m_disk->times.erase("textures/tanks/m2.dds");
    m_disk->notify("textures/tanks");
    updateFor(0.4);
    m_disk->notify("textures/tanks");
    updateFor(0.4);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"textures/tanks/m1.dds#1", "textures/tanks/m2.dds#2"}));
}

TEST_F(FileChangeManagerTest, CallbacksMayChangeRegistrations)
{
    RefPtr<Recorder> first(new Recorder());
    RefPtr<Recorder> second(new Recorder());
    for (const char* name : {"d/a", "d/b", "d/c"})
        m_disk->times[name] = 1;
    // The times are set before registering, since registration takes the time that later ones are
    // compared with.
    ASSERT_TRUE(m_manager->addListener(first.get(), "d/a", 1));
    ASSERT_TRUE(m_manager->addListener(second.get(), "d/b", 2));
    ASSERT_TRUE(m_manager->addListener(second.get(), "d/c", 3));
    // Removes a registration from inside the dispatch that is going through them. The two entries
    // after it must still be called, each once.
    first->onCall = [&](const std::string&) { m_manager->removeListener(first.get(), "d/a"); };
    for (const char* name : {"d/a", "d/b", "d/c"})
        m_disk->times[name] = 2;
    m_disk->notify("d");
    updateFor(0.2);
    EXPECT_EQ(first->calls, std::vector<std::string>{"d/a#1"});
    EXPECT_EQ(second->calls, (std::vector<std::string>{"d/b#2", "d/c#3"}));
    // Only the test's reference is left: the removal gave back the registration's, and the
    // dispatch kept none for itself.
    EXPECT_EQ(first->getRefCount(), 1);
}

TEST_F(FileChangeManagerTest, AtMostElevenDirectoriesPend)
{
    RefPtr<Recorder> recorder(new Recorder());
    // Registers once so that the scripted disk has a listener; the notices below are for
    // directories nobody registered.
    ASSERT_TRUE(m_manager->addListener(recorder.get(), "x/y", 0));
    // Twelve different directories, dir0 to dir11, for eleven places: the last one is not taken
    // in.
    for (int i = 0; i < 12; ++i)
        m_disk->notify("dir" + std::to_string(i));
    EXPECT_EQ(m_manager->getPendingCount(), 11u);
    m_disk->notify("dir3"); // already pending: only its time moves
    EXPECT_EQ(m_manager->getPendingCount(), 11u);
    updateFor(0.15);
    // Three delays have passed, so some entries must be gone. How many one update handles is left
    // open.
    EXPECT_LT(m_manager->getPendingCount(), 11u);
    EXPECT_EQ(m_manager->getDelayTime(), 0.05f);
}

TEST(FileChangeManagerDisk, RewritingAFileCallsBack)
{
    halvo::test::registerIoFileClasses();
    io::initTime();
    halvo::test::TempDir dir;
    dir.writeFile("watched/tex.dds", "one");
    // The file is registered by a relative name, so the test moves into its own folder and returns
    // to this one at the end.
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);

    IFileManager* saved = io::fileManager;
    RefPtr<FileManager> files(new FileManager());
    RefPtr<Win32FileSystem> disk(new Win32FileSystem());
    files->setBaseSystem(disk.get());
    io::fileManager = files.get();
    {
        // The inner block destroys the manager while the file manager and the disk it uses still
        // exist and io::fileManager still points to them.
        RefPtr<FileChangeManager> manager(new FileChangeManager());
        manager->setEnabled(true);
        manager->setDelayTime(0.05f);
        RefPtr<Recorder> recorder(new Recorder());
        ASSERT_TRUE(manager->addListener(recorder.get(), "watched/tex.dds", 9));
        // File times have a coarse grain on some file systems: wait it out.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        {
            std::ofstream out(dir.path() + "/watched/tex.dds", std::ios::trunc);
            out << "two, longer";
        }
        // Five seconds is only the limit for a slow disk; the loop ends with the first call. The
        // file system is updated before the manager, so a notice it delivers can be pending when
        // the manager looks.
        double end = io::getTime() + 5;
        while (recorder->calls.empty() && io::getTime() < end) {
            files->update();
            manager->update();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(recorder->calls, std::vector<std::string>{"watched/tex.dds#9"});
        // The disk outlives the manager, so the watch has to end before the block destroys its
        // listener.
        disk->removeListener(manager.get());
    }
    io::fileManager = saved;
    ASSERT_EQ(chdir(previous), 0);
}
