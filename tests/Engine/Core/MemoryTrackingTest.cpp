/*
 * Checks the bookkeeping of tracked allocations and the console commands that report it. Blocks
 * are taken and released through a fixture that remembers the live ones, while a replaced memory
 * query supplies made-up totals, so that whole reports can be compared as text. Most tests read a
 * listing both directly and through its console command and expect the same result. The counters,
 * sites and switches are shared by the whole program, which is why every test starts and ends with
 * a reset. Site ids depend on the order of first allocation, so moving an allocation within a test
 * changes the expected lines.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Core/ConsoleMethodRegistry.h"
#include "Engine/Core/CoreConsoleMethods.h"
#include "Engine/Core/MemoryTracking.h"
#include "Engine/Core/ResourceStats.h"
#include "Engine/Io/Console.h"

using namespace tovi::kov2;

namespace {

constexpr uint64_t c_mb = 1 << 20;

// The replaced query reads these on each call, so a test changes the machine's memory by assigning
// here; the statistics follow at their next update.
uint64_t g_total = 0;
uint64_t g_available = 0;
bool fakeMemory(uint64_t& total, uint64_t& available)
{
    total = g_total;
    available = g_available;
    return true;
}

// Site keys are file name pointers: each file is its own array.
const char c_fileA[] = "c:\\game\\Engine\\Render\\Texture.cpp";
const char c_fileB[] = "src/World/ObjectManager.cpp";
const char c_fileC[] = "Loose.cpp";

// Blocks made through allocate are released by TearDown unless the test released them earlier, so
// a test may leave them alone.
class MemoryTrackingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetAllocationTracking();
        g_total = 1024 * c_mb;
        g_available = 768 * c_mb;  // 256 MB in use at start-up
        // The query has to be in place before the statistics are initialised, because that step
        // records the memory already in use: 1024 MB less 768 MB gives the 256 MB reported as
        // static.
        setPhysicalMemoryQuery(fakeMemory);
        initSystemMemoryStats();
        // The method registry is a single instance that outlasts the fixture, so the commands are
        // registered by the first test only.
        static bool registered = false;
        if (!registered)
            ConsoleMethodRegistry::instance().registerMethods(coreConsoleMethods());
        registered = true;
    }
    void TearDown() override
    {
        // Blocks go back before the reset, while the books that describe them still stand.
        for (void* p : blocks)
            trackedRelease(p, __FILE__, __LINE__);
        resetAllocationTracking();
        resetPhysicalMemoryQuery();
    }

    void* allocate(size_t size, int kind, const char* file, int line)
    {
        void* p = trackedAllocate(size, kind, file, line);
        EXPECT_NE(p, nullptr);
        blocks.push_back(p);
        return p;
    }
    void release(void* p)
    {
        // Forgetting the block first keeps TearDown from releasing it a second time.
        std::erase(blocks, p);
        trackedRelease(p, "release.cpp", 7);
    }

    // Any result but an error passes, and the command's text is returned for comparison. Tests
    // that expect a refusal call the console directly.
    std::string run(const std::string& line, int access = c_totalAccess)
    {
        std::string result;
        EXPECT_NE(console.executeLine(line, result, access), LOError) << line << " -> " << result;
        return result;
    }

    std::vector<void*> blocks;
    Console console{true};
};

// Rebuilds one listing line: name and line number are padded to 30 and 6 characters, and longer
// text is not cut by the format.
std::string siteLine(const char* name, const char* line, const char* tail)
{
    char buffer[256];
    std::snprintf(buffer, sizeof(buffer), "%-30s%-6s%-28s\n", name, line, tail);
    return buffer;
}

} // namespace

TEST_F(MemoryTrackingTest, NothingRecordedYet)
{
    // This text means that no site is known at all. Once a site exists, a listing with nothing to
    // show is an empty string instead.
    EXPECT_EQ(listAllocations(10), "No allocations.");
    EXPECT_EQ(listDiffAllocations(10, false), "No allocations.");
    EXPECT_EQ(run("Memory.listAllocations"), "No allocations.");
    EXPECT_EQ(run("Memory.listDiffAllocations"), "No allocations.");
    EXPECT_EQ(run("Memory.resetDiffAllocations"), "");
    // No site has the id 0 yet; both commands must cope with that.
    run("Memory.startTrace 0");
    run("Memory.stopTrace 0");
    // Tracked new blocks are counted but booked at no site.
    allocate(64, c_trackedNew, c_fileA, 1);
    EXPECT_EQ(listAllocations(10), "No allocations.");
}

TEST_F(MemoryTrackingTest, InfoShowsEveryCounterInItsParts)
{
    // Chosen so that each printed part differs: 3M 5k 7b.
    void* big = allocate(3 * c_mb + 5 * 1024 + 7, c_trackedNew, c_fileA, 10);
    allocate(1024, c_trackedToviNew, c_fileB, 20);
    allocate(100, c_trackedToviNew, c_fileB, 21);
    // A released block leaves the live count and the bytes but stays in the calls: two blocks with
    // 1024 + 100 bytes, shown as 1k 100b, against three calls.
    release(allocate(50, c_trackedToviNew, c_fileB, 22));
    // The odd 3k and 5 bytes force a borrow: used memory is 512M less these, printed as 511M 1020k
    // with the rest cut off. Taking away static, new and tovi_new memory leaves 252M 1014k as
    // other.
    g_available = 512 * c_mb + 3 * 1024 + 5;
    const char* expected =
        "Used:      512.00M (511M 1020k)\n"
        "Available: 512.00M (512M 3k)\n"
        "Total:     1024.00M (1024M 0k)\n"
        "----------------------\n"
        "Static:                  256.00M (256M 0k)\n"
        "new allocated:           3.00M (3M 5k 7b)\n"
        "tovi_new allocated:       0.00M (0M 1k 100b)\n"
        "small new allocated:      0.00M (0M 0k 0b)\n"
        "small tovi_new allocated: 0.00M (0M 0k 0b)\n"
        "Other allocated:          252.99M (252M 1014k)\n"
        "--------------------------------\n"
        "Num new allocations:           1\n"
        "Num new allocation calls:      1\n"
        "Num tovi_new allocations:      2\n"
        "Num tovi_new allocation calls: 3\n"
        "--------------------------------\n"
        "Num new small allocations:           0\n"
        "Num new small allocation calls:      0\n"
        "Num tovi_new small allocations:      0\n"
        "Num tovi_new small allocation calls: 0\n";
    EXPECT_EQ(memoryInfoReport(), expected);
    EXPECT_EQ(run("Memory.info"), expected);

    release(big);
    const SystemMemoryStats& stats = updateSystemMemoryStats();
    EXPECT_EQ(stats.m_trackedBytes[c_trackedNew], 0u);
    EXPECT_EQ(stats.m_liveBlocks[c_trackedNew], 0u);
    EXPECT_EQ(stats.m_calls[c_trackedNew], 1u);
    // Memory handed back by other programs does not make "other" negative.
    g_available = 900 * c_mb;
    // Only 124 MB are in use now, less than the 256 MB static share, so a plain unsigned
    // subtraction would wrap to a huge number.
    EXPECT_EQ(updateSystemMemoryStats().m_other, 0u);
}

TEST_F(MemoryTrackingTest, CountedHeapPair)
{
    void* a = countedMalloc(16);
    void* b = countedMalloc(32);
    countedFree(a);
    countedFree(nullptr);
    // Releasing null counts as nothing; otherwise the live blocks would already be down to 0 here.
    EXPECT_EQ(getSystemMemoryStats().m_countedHeapCalls, 2u);
    EXPECT_EQ(getSystemMemoryStats().m_countedHeapBlocks, 1u);
    countedFree(b);
    EXPECT_EQ(getSystemMemoryStats().m_countedHeapBlocks, 0u);
}

TEST_F(MemoryTrackingTest, SiteDisplayNames)
{
    struct Case {
        const char* file;
        const char* shown;
    };
    // A name keeps the last directory and the file, joined by a forward slash, and at most its
    // last 30 characters. The final case has 47 characters after the first directory and loses 17
    // at the front.
    const Case cases[] = {
        {"c:\\a\\b\\source.x", "b/source.x"},
        {"src/World/ObjectManager.cpp", "World/ObjectManager.cpp"},
        {"a\\b/c.cpp", "b/c.cpp"},  // whichever separator comes last
        {"Loose.cpp", "Loose.cpp"},
        {"\\Root.cpp", "/Root.cpp"},
        {"x/AVeryLongDirectoryName/AndAVeryLongFileName.cpp", "yName/AndAVeryLongFileName.cpp"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(siteDisplayName(c.file), c.shown) << c.file;
}

TEST_F(MemoryTrackingTest, ListAllocationsOrdersSitesByBytes)
{
    // Ids are given in the order in which a file and line first allocate. The second call with the
    // same pair adds to site 0, which ends with 2 blocks and 200 bytes.
    allocate(100, c_trackedToviNew, c_fileA, 10);  // site 0
    allocate(100, c_trackedToviNew, c_fileA, 10);
    allocate(300, c_trackedToviNew, c_fileB, 5);   // site 1
    allocate(200, c_trackedToviNew, c_fileA, 30);  // site 2
    allocate(200, c_trackedToviNew, c_fileA, 20);  // site 3
    allocate(7, c_trackedToviNew, c_fileC, 1);     // site 4
    release(allocate(9, c_trackedToviNew, c_fileC, 2));  // site 5, back to 0 bytes

    std::string sorted = siteLine("World/ObjectManager.cpp", "(5)", ": id: 1     num: 1    size: 300") +
                         // equal bytes: the later key (line 30 before 20, then 10) first
                         siteLine("Render/Texture.cpp", "(30)", ": id: 2     num: 1    size: 200") +
                         siteLine("Render/Texture.cpp", "(20)", ": id: 3     num: 1    size: 200") +
                         siteLine("Render/Texture.cpp", "(10)", ": id: 0     num: 2    size: 200");
    // A limit above the number of sites lists them all. A site whose blocks are all gone remains,
    // with zeros.
    std::string all = listAllocations(1000000);
    EXPECT_EQ(all.substr(0, sorted.size()), sorted);
    EXPECT_NE(all.find(siteLine("Loose.cpp", "(1)", ": id: 4     num: 1    size: 7")), std::string::npos);
    EXPECT_NE(all.find(siteLine("Loose.cpp", "(2)", ": id: 5     num: 0    size: 0")), std::string::npos);
    EXPECT_EQ(listAllocations(1), siteLine("World/ObjectManager.cpp", "(5)", ": id: 1     num: 1    size: 300"));
    EXPECT_EQ(listAllocations(0), "");
    EXPECT_EQ(run("Memory.listAllocations 2"), listAllocations(2));
    EXPECT_EQ(run("Memory.listAllocations"), all);
}

TEST_F(MemoryTrackingTest, DiffListingAgainstTheSnapshot)
{
    void* a = allocate(100, c_trackedToviNew, c_fileA, 10);
    allocate(50, c_trackedToviNew, c_fileB, 5);
    EXPECT_EQ(listDiffAllocations(100, false), "");  // the first call takes the snapshot
    EXPECT_EQ(run("Memory.listDiffAllocations"), "");  // no change

    allocate(400, c_trackedToviNew, c_fileB, 5);  // +400
    allocate(30, c_trackedToviNew, c_fileC, 3);   // a new site
    release(a);                                   // -100
    release(allocate(8, c_trackedToviNew, c_fileC, 4));  // new, but back at 0: left out
    // Changes are sorted by signed value, so a loss comes last, however large. Counts are
    // differences too: site 1 went from one block to two and shows num 1.
    std::string expected = siteLine("World/ObjectManager.cpp", "(5)", ": id: 1     num: 1    mem: 400") +
                           siteLine("Loose.cpp", "(3)", ": id: 2     num: 1    mem: 30") +
                           siteLine("Render/Texture.cpp", "(10)", ": id: 0     num: -1   mem: -100");
    EXPECT_EQ(listDiffAllocations(100, false), expected);
    EXPECT_EQ(run("Memory.listDiffAllocations"), expected);  // the snapshot is kept
    EXPECT_EQ(run("Memory.listDiffAllocations 1"),
              siteLine("World/ObjectManager.cpp", "(5)", ": id: 1     num: 1    mem: 400"));

    EXPECT_EQ(run("Memory.resetDiffAllocations"), "");
    EXPECT_EQ(listDiffAllocations(100, false), "");
    // Site 0 had dropped to no blocks, yet it keeps its id and is compared with the new snapshot,
    // giving a change of 1 byte.
    allocate(1, c_trackedToviNew, c_fileA, 10);
    EXPECT_EQ(listDiffAllocations(100, false), siteLine("Render/Texture.cpp", "(10)", ": id: 0     num: 1    mem: 1"));
}

TEST_F(MemoryTrackingTest, TraceSwitchesReportReleases)
{
    // Only the tovi_new blocks are booked at sites, so c_fileB becomes site 0 and c_fileC site 1.
    // The two plain new blocks can be traced by kind alone.
    void* plain = allocate(10, c_trackedNew, c_fileA, 1);
    void* traced = allocate(20, c_trackedToviNew, c_fileB, 2);
    void* untraced = allocate(30, c_trackedToviNew, c_fileC, 3);
    void* kindTraced = allocate(40, c_trackedNew, c_fileA, 4);

    run("Memory.traceAllocations 9 1");  // no such kind
    for (int kind = 0; kind < c_trackedKindCount; ++kind)
        EXPECT_FALSE(isTraceKind(kind));
    run("Memory.traceAllocations 0 1");
    EXPECT_TRUE(isTraceKind(0));
    run("Memory.startTrace 0");  // the site of the block at c_fileB
    run("Memory.startTrace 77");  // no such site

    // Captures only what the release itself writes, and forgets the block so that TearDown leaves
    // it alone.
    auto releaseCaptured = [this](void* p) {
        testing::internal::CaptureStderr();
        std::erase(blocks, p);
        trackedRelease(p, "free.cpp", 99);
        return testing::internal::GetCapturedStderr();
    };
    auto hex = [](const void* p) {
        char buffer[32];
        std::snprintf(buffer, sizeof(buffer), "%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)));
        return std::string(buffer);
    };
    std::string out = releaseCaptured(traced);
    EXPECT_NE(out.find("tovi_new free " + hex(traced) + "\n"), std::string::npos) << out;
    // The number in brackets is what remains allocated of that kind: 20 + 30 bytes less the 20
    // released gives 30.
    EXPECT_NE(out.find("free.cpp(99): MEMORY_INFO(free): ptr " + hex(traced) + ", size 20 (30)\n"), std::string::npos)
        << out;
    out = releaseCaptured(untraced);
    EXPECT_EQ(out.find("MEMORY_INFO"), std::string::npos) << out;
    out = releaseCaptured(kindTraced);
    EXPECT_NE(out.find("new free " + hex(kindTraced) + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("MEMORY_INFO(free): ptr " + hex(kindTraced) + ", size 40 (10)\n"), std::string::npos) << out;

    run("Memory.traceAllocations 0 0");
    out = releaseCaptured(plain);
    EXPECT_EQ(out.find("MEMORY_INFO"), std::string::npos) << out;

    // The block is allocated while its site is traced and released after the trace stops. Nothing
    // is printed, so the switch counts at the time of release.
    void* again = allocate(5, c_trackedToviNew, c_fileB, 2);
    run("Memory.stopTrace 0");
    out = releaseCaptured(again);
    EXPECT_EQ(out.find("MEMORY_INFO"), std::string::npos) << out;
}

TEST_F(MemoryTrackingTest, BoundaryCheckingFlagsAndAccess)
{
    EXPECT_EQ(run("Memory.newEnableBounderyChecking"), "0");
    run("Memory.newEnableBounderyChecking 1");
    EXPECT_EQ(run("Memory.newEnableBounderyChecking"), "1");
    EXPECT_TRUE(newEnableBounderyChecking);
    // Setting the first flag has left the second untouched.
    EXPECT_EQ(run("Memory.toviNewEnableBounderyChecking"), "0");
    run("Memory.toviNewEnableBounderyChecking 1");
    EXPECT_TRUE(toviNewEnableBounderyChecking);

    std::string result;
    // The same command succeeds elsewhere with full access; here the access level alone makes it
    // fail.
    EXPECT_EQ(console.executeLine("Memory.info", result, c_endUserAccess), LOError);
}

TEST_F(MemoryTrackingTest, ResourceReportsThroughTheConsole)
{
    // The fixture does not reset resource statistics, so this test clears them before and after.
    resetResourceStats();
    addResourceStat("Texture", "Terrain", "a.dds", 2048);
    EXPECT_EQ(run("Memory.systemMemoryReport"), resourceReport(c_resourceReportSummary));
    EXPECT_EQ(run("Memory.systemMemoryReportById -1"), resourceReport(-1));
    EXPECT_EQ(run("Memory.systemMemoryReportById 1"), resourceReport(1));
    // Shows that the reports differ, without which the comparisons above could not tell the two
    // commands apart.
    EXPECT_NE(resourceReport(-1), resourceReport(c_resourceReportSummary));
    resetResourceStats();
}
