// The resource manager's ranking, unloading under the memory limit and
// reloading, and the cache manager's paths; the null classes.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Io/System.h"
#include "Engine/IoFile/FileManager.h"
#include "Engine/IoFile/Win32FileSystem.h"
#include "Engine/IoResource/CacheManager.h"
#include "Engine/IoResource/ResourceManager.h"
#include "support/DiskFiles.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;

namespace {

// A request that completes only when the test sets done. wait() returns the flag at once instead
// of blocking, so a load stays pending for as many updates as the test wants.
class HeldRequest final : public RefCounted<IAsyncRequest> {
public:
    bool isDone() override { return done; }
    bool wait(uint32_t) override { return done; }
    bool done = false;
};

// A resource without real data: it counts the loads started and lets the test choose how they
// behave, by being slow, failing to start or refusing to load. Being lost is simply the opposite
// of m_loaded, so a resource added as not loaded is a candidate for reloading from the first
// update.
class FakeResource final : public RefCounted<IResource> {
public:
    FakeResource(std::string name, uint32_t size, bool loaded) : m_name(std::move(name)), m_size(size), m_loaded(loaded)
    {
    }
    IAsyncRequest* startLoad() override
    {
        ++loads;
        if (failStart)
            return nullptr;
        HeldRequest* request = new HeldRequest();
        // An ordinary request is already done when it is returned, so the manager can start and
        // finish the load within one update.
        request->done = !slow;
        if (slow) {
            // The returned reference belongs to the caller. The extra one keeps the request alive
            // through pending, so the test can still set done on it later; the destructor gives it
            // back.
            request->addRef();
            pending = request;
        }
        return request;
    }
    // Only here does the resource become loaded, so loaded() shows that the manager finished a
    // load and did not merely start it.
    void finishLoad(IAsyncRequest*) override { m_loaded = true; }
    // Returns whether there was anything to unload: true for a loaded resource, false if it is
    // called again.
    bool unload() override
    {
        bool was = m_loaded;
        m_loaded = false;
        return was;
    }
    std::string getName() override { return m_name; }
    uint32_t getSize() override { return m_size; }
    bool canLoad() override { return loadable; }
    bool isLost() override { return !m_loaded; }

    bool loaded() const { return m_loaded; }
    int loads = 0;
    bool slow = false;
    bool failStart = false;
    bool loadable = true;
    HeldRequest* pending = nullptr;
    ~FakeResource() override
    {
        if (pending != nullptr)
            pending->release();
    }

private:
    std::string m_name;
    uint32_t m_size;
    bool m_loaded;
};

// Owns a manager and the resources registered with it. The raw pointers from add() stay usable for
// the life of the fixture because the vector holds a RefPtr to each object, even when it grows.
struct Fixture {
    Fixture() { io::initTime(); }
    RefPtr<ResourceManager> manager{new ResourceManager()};
    std::vector<RefPtr<FakeResource>> resources;

    FakeResource* add(const std::string& name, uint32_t size, bool loaded, int kind = 0)
    {
        resources.emplace_back(new FakeResource(name, size, loaded));
        manager->addResource(resources.back().get(), kind);
        return resources.back().get();
    }
    ~Fixture()
    {
        // Resources are unregistered before the members are destroyed. The vector, declared last,
        // goes first, so otherwise the manager would outlive resources still on its list.
        for (auto& r : resources)
            manager->removeResource(r.get());
    }
};

} // namespace

TEST(ResourceManager, UnloadsTheLowestRankedUntilBelowTheLimit)
{
    halvo::test::MessageCapture capture;
    Fixture f;
    // The limit counts units of 1024 bytes while sizes are in bytes: 100 stands for 102400. Three
    // resources of 40000 exceed it, and dropping one leaves 80000, which fits.
    f.manager->setMemoryLimit(100);
    FakeResource* old = f.add("old", 40000, true);
    FakeResource* mid = f.add("mid", 40000, true);
    FakeResource* fresh = f.add("fresh", 40000, true);
    f.manager->update(1.0f); // counter 0 -> 1
    f.manager->updatePriority(mid, 0.5f);
    f.manager->update(1.0f);
    f.manager->updatePriority(fresh, 0.5f);
    f.manager->updatePriority(old, 0.5f);
    f.manager->updatePriority(mid, 0.5f);
    f.manager->update(1.0f); // loaded 120000 > 102400: one goes
    EXPECT_EQ(f.manager->getLoadedCount(), 2u);
    EXPECT_EQ(f.manager->getLoadedSize(), 80000u);
    EXPECT_EQ(f.manager->getTotalSize(), 120000u);
    EXPECT_EQ(f.manager->getResourceCount(), 3u);
    // All three were last reported in the same update with the same priority, so the test counts
    // the unloaded ones instead of naming which one goes.
    int unloaded = !old->loaded() + !mid->loaded() + !fresh->loaded();
    EXPECT_EQ(unloaded, 1);
    bool messaged = false;
    // rfind with position 0 can match only at the start of the text, so it works as a prefix test.
    for (const std::string& text : capture.texts(DTDebug))
        messaged |= text.rfind("Unloading resource: ", 0) == 0 && text.find("\" (priority: ") != std::string::npos &&
                    text.find("), tmpResult: 1") != std::string::npos;
    EXPECT_TRUE(messaged);
}

TEST(ResourceManager, ReloadsOnlyByUnloadingLowerRanks)
{
    Fixture f;
    f.manager->setMemoryLimit(100); // 102400 bytes
    FakeResource* low = f.add("low", 40000, true);
    FakeResource* high = f.add("high", 40000, true);
    FakeResource* lost = f.add("lost", 50000, false);
    // Everyone used in update 0; the lost one most urgently.
    f.manager->updatePriority(low, 0.1f);
    f.manager->updatePriority(high, 0.9f);
    f.manager->updatePriority(lost, 0.5f);
    f.manager->update(1.0f);
    // need = 80000 + 50000 - 102400 = 27600: "low" ranks below "lost" and goes.
    EXPECT_FALSE(low->loaded());
    EXPECT_TRUE(high->loaded());
    EXPECT_TRUE(lost->loaded());
    EXPECT_EQ(lost->loads, 1);

    // Now the lost one ranks lowest: nothing ranks below it, it stays lost.
    f.manager->updatePriority(low, 0.1f);
    f.manager->updatePriority(high, 0.9f);
    f.manager->updatePriority(lost, 0.5f);
    f.manager->update(1.0f);
    EXPECT_FALSE(low->loaded());
    EXPECT_EQ(low->loads, 0);
    EXPECT_TRUE(high->loaded());
    EXPECT_TRUE(lost->loaded());

    // Unreported, a priority of zero ranks above all others: it is loaded
    // at the expense of the lowest-ranked.
    f.manager->updatePriority(high, 0.9f);
    f.manager->updatePriority(lost, 0.5f);
    f.manager->update(1.0f);
    // The same 27600 bytes are needed, and "lost" at 0.5 is now the lowest-ranked. Unloading its
    // 50000 bytes makes room, leaving "low" and "high" at 80000.
    EXPECT_TRUE(low->loaded());
    EXPECT_FALSE(lost->loaded());
}

TEST(ResourceManager, PendingAsynchronousLoadHoldsUpdates)
{
    halvo::test::MessageCapture capture;
    Fixture f;
    FakeResource* slow = f.add("slow", 10, false);
    slow->slow = true;
    // This update starts the load and still steps the counter to 1. The request is not done, so
    // the next updates stop at it, neither counting nor starting a second load.
    f.manager->update(1.0f);
    EXPECT_TRUE(f.manager->hasPendingLoad());
    EXPECT_EQ(f.manager->getUpdateCounter(), 1u);
    f.manager->update(1.0f);
    f.manager->update(1.0f);
    EXPECT_EQ(f.manager->getUpdateCounter(), 1u); // returned at once
    EXPECT_EQ(slow->loads, 1);
    // Completing the request lets the next update call finishLoad() and go on counting.
    slow->pending->done = true;
    f.manager->update(1.0f);
    EXPECT_TRUE(slow->loaded());
    EXPECT_FALSE(f.manager->hasPendingLoad());
    EXPECT_EQ(f.manager->getUpdateCounter(), 2u);

    FakeResource* broken = f.add("broken", 10, false);
    // startLoad() now returns null. The manager has to cope with having no request and reports the
    // resource by name.
    broken->failStart = true;
    f.manager->update(1.0f);
    EXPECT_TRUE(capture.contains(DTDebug, "Error starting async load of resource \"broken\""));
}

TEST(ResourceManager, PriorityListRanksZeroPriorityFirst)
{
    halvo::test::MessageCapture capture;
    Fixture f;
    FakeResource* five = f.add("five", 7, true);
    // As it cannot be loaded, the update leaves it lost, which the LOST mark in the list depends
    // on.
    f.add("zero", 3, false)->loadable = false;
    f.manager->update(1.0f);
    // Reported after the first update, so its last use is 1. "zero" is never reported and keeps
    // last use 0 and priority 0, yet it is listed first.
    f.manager->updatePriority(five, 5.0f);
    f.manager->printPriorityList();
    EXPECT_EQ(capture.texts(DTInfo), (std::vector<std::string>{
                                         "Resource: LOST: \"zero\", lastUsed: 0, priority: 0, size: 3",
                                         "Resource: \"five\", lastUsed: 1, priority: 5, size: 7",
                                     }));
}

TEST(ResourceManager, LimitsAndNullClass)
{
    ResourceManager standard;
    EXPECT_EQ(standard.getMemoryLimit(), 50000u);
    standard.setMemoryLimit(3);
    EXPECT_EQ(standard.getMemoryLimit(), 3u);
    RefPtr<NullResourceManager> null(new NullResourceManager());
    EXPECT_EQ(null->getMemoryLimit(), 50000u);
    null->setMemoryLimit(77);
    EXPECT_EQ(null->getMemoryLimit(), 77u);
    EXPECT_FALSE(null->getUpdateOnAdd());
    // Only the real manager offers the statistics interface, so callers must expect null when they
    // ask for it.
    EXPECT_NE(standard.queryInterface(IResourceStatistics::c_iid), nullptr);
    EXPECT_EQ(null->queryInterface(IResourceStatistics::c_iid), nullptr);
    standard.addRef(); // the stack object is never deleted by release
}

TEST(CacheManager, CacheFilesLiveUnderCacheFolder)
{
    halvo::test::TempDir dir;
    halvo::test::TempDir work;
    // Cache files are made below the working folder: a temporary one, never the source tree.
    halvo::test::WorkingFolder folder(work.path());
    RefPtr<FileManager> files(new FileManager());
    RefPtr<Win32FileSystem> disk(new Win32FileSystem());
    files->setBaseSystem(disk.get());
    files->addSearchPath(dir.path());
    RefPtr<CacheManager> cache(new CacheManager());
    cache->setFileSystem(files.get());

    // An empty name yields null both for creating and for opening.
    EXPECT_EQ(cache->createCacheFile(""), nullptr);
    EXPECT_EQ(cache->openCacheFile(""), nullptr);
    INonlinearStream* out = cache->createCacheFile("tex1");
    ASSERT_NE(out, nullptr);
    out->write("cached!", 7);
    // The stream is released before the file is read back from disk, so that the write is over by
    // then.
    out->release();
    EXPECT_EQ(work.readFile("Cache/tex1.cache"), "cached!");
    EXPECT_TRUE(cache->cacheFileExists("tex1"));
    cache->deleteCacheFile("tex1");
    EXPECT_FALSE(cache->cacheFileExists("tex1"));

    // Names not found as given are looked for under the search paths.
    dir.writeFile("Cache/tex2.cache", "0123456789");
    EXPECT_TRUE(cache->cacheFileExists("tex2"));
    IAsyncStream* in = cache->openCacheFile("tex2");
    ASSERT_NE(in, nullptr);
    char buffer[4] = {};
    // Reads 4 bytes from offset 3, which in "0123456789" are "3456". The buffer has no room for a
    // terminator, hence the explicit length when the string is built below.
    IAsyncRequest* request = in->beginRead(buffer, 3, 4);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(in->endRead(request), 4u);
    // endRead() does not take over the request: the caller releases it, and then the stream.
    request->release();
    EXPECT_EQ(std::string(buffer, 4), "3456");
    in->release();

    RefPtr<NullCacheManager> null(new NullCacheManager());
    // "tex2" can still be found by the real manager at this point, so these answers show that the
    // null class does not look at all.
    EXPECT_EQ(null->openCacheFile("tex2"), nullptr);
    EXPECT_FALSE(null->cacheFileExists("tex2"));
}
