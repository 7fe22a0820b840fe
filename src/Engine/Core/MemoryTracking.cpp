/*
 * Keeps account of heap blocks by putting a header in front of them and booking their sizes in
 * global totals, and for one kind also at the source position that asked for them. trackedAllocate
 * writes the header and adds to the counts; trackedRelease finds the header again from the block
 * pointer and takes the same amounts off. The reports read those totals and sites, together with
 * the machine's physical memory figures, and return text. The shared state is plain data without a
 * lock, so calls must not overlap between threads.
 */
#include "Engine/Core/MemoryTracking.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Memory.h"
#include "Engine/Core/ReportText.h"
#include "Platform/Platform.h"
#include "Platform/PlatformMemoryStatus.h"

namespace tovi::kov2 {

bool newEnableBounderyChecking = false;
bool toviNewEnableBounderyChecking = false;

namespace {

const char* const c_memoryTrackingSource = "Engine\\Core\\MemoryTracking";
constexpr uintptr_t c_newKindBit = uintptr_t(1) << (sizeof(uintptr_t) * 8 - 1);
constexpr uintptr_t c_releasedMarker = 0x47FDFD11;

// In front of every tracked block. The release reads the first three words;
// the padding keeps the block as aligned as the heap's own.
struct alignas(alignof(std::max_align_t)) TrackedHeader {
    AllocationSite* site;  // null for kind 0, which is not booked at a site
    uintptr_t kindWord;    // top bit set for kind 0
    uintptr_t size;
    const char* file;
    uintptr_t line;
};

struct SiteKey {
    const char* file;
    uint16_t line;
};
// Files are compared by address, not by text, so one file name stored at two addresses gives two
// sites. std::less is used because the built-in comparison gives no guaranteed order for pointers
// into unrelated strings.
struct SiteKeyLess {
    bool operator()(const SiteKey& a, const SiteKey& b) const
    {
        if (a.file != b.file)
            return std::less<const char*>()(a.file, b.file);
        return a.line < b.line;
    }
};
using SiteMap = std::map<SiteKey, AllocationSite, SiteKeyLess>;
using Snapshot = std::map<SiteKey, std::pair<uint32_t, uint32_t>, SiteKeyLess>;  // bytes, count

SystemMemoryStats g_stats;
bool g_statsInitialised = false;
// Must not be null, as it is called without a check; setPhysicalMemoryQuery keeps that true by
// turning null into the platform's query.
PhysicalMemoryQuery g_query = platform::queryPhysicalMemory;
// Headers and listings hold pointers to the mapped values. Adding sites does not move the nodes of
// a std::map, so these pointers stay good until the map is destroyed; a container that relocates
// its elements could not replace it.
std::unique_ptr<SiteMap> g_sites;  // absent until the first site
uint32_t g_nextSiteId = 0;
bool g_traceKinds[c_trackedKindCount] = {};
Snapshot g_snapshot;
bool g_firstDiff = true;

void debuggerLine(const std::string& text) { platform::debuggerOutput(text.c_str()); }

unsigned long long trackedAddress(const void* p) { return static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)); }

std::string siteLine(const std::string& name, uint16_t line, const std::string& tail)
{
    std::string text;
    std::string lineText;
    appendFormat(lineText, "(%u)", unsigned(line));
    // The name column is as wide as the longest name siteDisplayName returns, which keeps the
    // listing aligned. The full path sent to the debugger may be longer and then pushes the later
    // columns right.
    appendFormat(text, "%-30s%-6s%-28s\n", name.c_str(), lineText.c_str(), tail.c_str());
    return text;
}

// One listing line, also sent to the debugger output with the full file name.
void appendSite(std::string& text, const AllocationSite& site, const std::string& tail)
{
    text += siteLine(siteDisplayName(site.m_file), site.m_line, tail);
    debuggerLine(siteLine(site.m_file != nullptr ? site.m_file : "", site.m_line, tail));
}

// Parts of a byte count: megabytes as a fraction, whole megabytes, kilobytes and bytes past them.
struct Parts {
    double mb;
    unsigned long long m, k, b;
};
// The fraction covers the whole count, while m, k and b split it up. 1572869 bytes give 1.50 for
// mb, 1 for m, 512 for k and 5 for b.
Parts parts(uint64_t v) { return {double(v) / 1048576.0, v >> 20, (v >> 10) & 0x3ff, v & 0x3ff}; }

void appendMk(std::string& text, const char* label, uint64_t v)
{
    Parts p = parts(v);
    appendFormat(text, "%s%3.2fM (%lluM %lluk)\n", label, p.mb, p.m, p.k);
}

void appendMkb(std::string& text, const char* label, uint64_t v)
{
    Parts p = parts(v);
    appendFormat(text, "%s%3.2fM (%lluM %lluk %llub)\n", label, p.mb, p.m, p.k, p.b);
}

} // namespace

void setPhysicalMemoryQuery(PhysicalMemoryQuery query) { g_query = query != nullptr ? query : platform::queryPhysicalMemory; }

void resetPhysicalMemoryQuery() { g_query = platform::queryPhysicalMemory; }

// Takes the memory in use at this moment as the static baseline, so it belongs at start-up. Later
// calls do nothing until resetAllocationTracking clears the flag.
void initSystemMemoryStats()
{
    if (g_statsInitialised)
        return;
    g_statsInitialised = true;
    uint64_t total = 0, available = 0;
    SystemMemoryStats stats;
    if (g_query(total, available)) {
        stats.m_static = total >= available ? total - available : 0;
    } else {
        DebugMessage(DTWarning, c_memoryTrackingSource, __LINE__) << "The physical memory of the machine is unknown";
    }
    stats.m_total = g_stats.m_total;
    stats.m_available = g_stats.m_available;
    stats.m_used = g_stats.m_used;
    stats.m_other = g_stats.m_other;
    // Only the four figures copied above survive; the counters of tracked blocks go back to their
    // defaults, so this has to come before the first tracked allocation.
    g_stats = stats;
}

// When the query fails, the figures of the last successful call stay in place and are returned.
const SystemMemoryStats& updateSystemMemoryStats()
{
    uint64_t total = 0, available = 0;
    if (!g_query(total, available))
        return g_stats;
    g_stats.m_total = total;
    // Keeps the subtraction on the next line from wrapping if the query reports more available
    // than total memory.
    g_stats.m_available = std::min(available, total);
    g_stats.m_used = g_stats.m_total - g_stats.m_available;
    uint64_t known = g_stats.m_static;
    for (uint64_t bytes : g_stats.m_trackedBytes)
        known += bytes;
    // Memory that other programs gave back since start-up can make this negative.
    g_stats.m_other = g_stats.m_used > known ? g_stats.m_used - known : 0;
    return g_stats;
}

const SystemMemoryStats& getSystemMemoryStats() { return g_stats; }

// Books one allocation at its source position and returns the site for the block's header. A site
// is not removed when its counts drop to zero, so its id and trace bit last until the reset.
AllocationSite* findOrAddSite(size_t size, const char* file, int line)
{
    if (!g_sites)
        g_sites = std::make_unique<SiteMap>();
    SiteKey key{file, uint16_t(line)};
    auto it = g_sites->find(key);
    if (it == g_sites->end()) {
        AllocationSite site;
        site.m_file = file;
        site.m_line = uint16_t(line);
        site.m_bytes = uint32_t(size);
        site.m_count = 1;
        // Ids are handed out in order of first use and repeat once the counter passes the mask, so
        // one id can stand for several sites.
        site.m_identifier = uint16_t(g_nextSiteId++ & AllocationSite::c_idMask);
        return &g_sites->emplace(key, site).first->second;
    }
    // The byte count is kept modulo 2^32. trackedRelease subtracts with the same cast, so a
    // wrapped count comes back to the right value.
    it->second.m_bytes += uint32_t(size);
    it->second.m_count += 1;
    return &it->second;
}

void* trackedAllocate(size_t size, int kind, const char* file, int line)
{
    // Only the two kinds with a header pass; the small kinds have counters of their own but are
    // refused here.
    if (kind != c_trackedNew && kind != c_trackedToviNew) {
        DebugMessage(DTAssert, c_memoryTrackingSource, __LINE__, "kind == 0 || kind == 1") << "Not a tracked kind: " << kind;
        return nullptr;
    }
    // Without this test a size close to SIZE_MAX would wrap in the sum below and yield a block
    // smaller than asked for.
    if (size > SIZE_MAX - sizeof(TrackedHeader))
        return nullptr;
    auto* header = static_cast<TrackedHeader*>(engineMalloc(sizeof(TrackedHeader) + size));
    if (header == nullptr) {
        DebugMessage(DTError, c_memoryTrackingSource, __LINE__) << "Out of memory: " << size << " bytes at " << (file != nullptr ? file : "") << "("
                                                      << line << ")";
        return nullptr;
    }
    // Comes after the null check, so a failed allocation leaves no trace in the sites or totals.
    header->site = kind == c_trackedToviNew ? findOrAddSite(size, file, line) : nullptr;
    header->kindWord = kind == c_trackedNew ? c_newKindBit : 0;
    header->size = size;
    header->file = file;
    header->line = uintptr_t(line);
    g_stats.m_trackedBytes[kind] += size;
    g_stats.m_liveBlocks[kind] += 1;
    // Counts calls over the whole run and is not lowered on release, unlike the live block count
    // above.
    g_stats.m_calls[kind] += 1;
    return header + 1;
}

// Accepts only pointers from trackedAllocate, since it reads the header in front of the block. The
// kind comes from the header; file and line name the place of the release and are used for the
// trace text alone.
void trackedRelease(void* block, const char* file, int line)
{
    if (block == nullptr)
        return;
    TrackedHeader* header = static_cast<TrackedHeader*>(block) - 1;
    int kind = (header->kindWord & c_newKindBit) != 0 ? c_trackedNew : c_trackedToviNew;
    std::string text;
    appendFormat(text, kind == c_trackedNew ? "new free %llx\n" : "tovi_new free %llx\n", trackedAddress(block));
    debuggerLine(text);

    uint64_t size = header->size;
    g_stats.m_trackedBytes[kind] -= size;
    g_stats.m_liveBlocks[kind] -= 1;

    AllocationSite* site = header->site;
    // Either switch is enough: the whole kind, or the one site that startTrace marked. The totals
    // were lowered before this, so the number in brackets is what remains without this block.
    if (g_traceKinds[kind] || (kind == c_trackedToviNew && site != nullptr && site->traced())) {
        text.clear();
        appendFormat(text, "%s(%d): MEMORY_INFO(free): ptr %llx, size %llu (%llu)\n", file != nullptr ? file : "",
                     line, trackedAddress(block), static_cast<unsigned long long>(size),
                     static_cast<unsigned long long>(g_stats.m_trackedBytes[kind]));
        debuggerLine(text);
    }
    if (kind == c_trackedToviNew && site != nullptr) {
        site->m_count -= 1;
        site->m_bytes -= uint32_t(size);
    }
    // Marks the header so that a second release of the block is recognisable in a memory dump.
    header->site = reinterpret_cast<AllocationSite*>(c_releasedMarker);
    engineFree(header);
}

// These blocks carry no header, so only their number is known, not their bytes. They must go back
// through countedFree, because trackedRelease would read memory in front of them.
void* countedMalloc(size_t size)
{
    g_stats.m_countedHeapCalls += 1;
    g_stats.m_countedHeapBlocks += 1;
    return engineMalloc(size);
}

void countedFree(void* p)
{
    if (p == nullptr)
        return;
    g_stats.m_countedHeapBlocks -= 1;
    engineFree(p);
}

void setTraceKind(int kind, bool on)
{
    if (kind >= 0 && kind < c_trackedKindCount)
        g_traceKinds[kind] = on;
}

bool isTraceKind(int kind) { return kind >= 0 && kind < c_trackedKindCount && g_traceKinds[kind]; }

void startTrace(uint32_t id)
{
    if (!g_sites)
        return;
    // Goes through all sites instead of stopping at the first match, because ids can repeat. A
    // site first seen later is not affected.
    for (auto& [key, site] : *g_sites)
        if (site.id() == id)
            site.m_identifier |= AllocationSite::c_traceBit;
}

void stopTrace(uint32_t id)
{
    if (!g_sites)
        return;
    for (auto& [key, site] : *g_sites)
        if (site.id() == id)
            site.m_identifier &= uint16_t(~AllocationSite::c_traceBit);
}

// Shortens a path to its last directory and file name, joined by a forward slash:
// src\Engine\Core\Memory.cpp becomes Core/Memory.cpp. Longer results lose characters at the front,
// so the file name's end stays readable.
std::string siteDisplayName(const char* file)
{
    std::string path = file != nullptr ? file : "";
    size_t separator = path.find_last_of("/\\");
    if (separator == std::string::npos)
        return path.size() > 30 ? path.substr(path.size() - 30) : path;
    size_t directoryStart = 0;
    // For a path such as /a.cpp the separator is at 0, and separator - 1 would wrap to npos and
    // search the whole string.
    if (separator > 0) {
        size_t previous = path.find_last_of("/\\", separator - 1);
        if (previous != std::string::npos)
            directoryStart = previous + 1;
    }
    std::string name = path.substr(directoryStart, separator - directoryStart) + "/" + path.substr(separator + 1);
    return name.size() > 30 ? name.substr(name.size() - 30) : name;
}

std::string memoryInfoReport()
{
    const SystemMemoryStats& s = updateSystemMemoryStats();
    std::string text;
    appendMk(text, "Used:      ", s.m_used);
    appendMk(text, "Available: ", s.m_available);
    appendMk(text, "Total:     ", s.m_total);
    text += "----------------------\n";
    appendMk(text, "Static:                  ", s.m_static);
    appendMkb(text, "new allocated:           ", s.m_trackedBytes[c_trackedNew]);
    appendMkb(text, "tovi_new allocated:       ", s.m_trackedBytes[c_trackedToviNew]);
    appendMkb(text, "small new allocated:      ", s.m_trackedBytes[c_trackedSmallNew]);
    appendMkb(text, "small tovi_new allocated: ", s.m_trackedBytes[c_trackedSmallToviNew]);
    appendMk(text, "Other allocated:          ", s.m_other);
    text += "--------------------------------\n";
    appendFormat(text, "Num new allocations:           %u\n", s.m_liveBlocks[c_trackedNew]);
    appendFormat(text, "Num new allocation calls:      %u\n", s.m_calls[c_trackedNew]);
    appendFormat(text, "Num tovi_new allocations:      %u\n", s.m_liveBlocks[c_trackedToviNew]);
    appendFormat(text, "Num tovi_new allocation calls: %u\n", s.m_calls[c_trackedToviNew]);
    text += "--------------------------------\n";
    appendFormat(text, "Num new small allocations:           %u\n", s.m_liveBlocks[c_trackedSmallNew]);
    appendFormat(text, "Num new small allocation calls:      %u\n", s.m_calls[c_trackedSmallNew]);
    appendFormat(text, "Num tovi_new small allocations:      %u\n", s.m_liveBlocks[c_trackedSmallToviNew]);
    appendFormat(text, "Num tovi_new small allocation calls: %u\n", s.m_calls[c_trackedSmallToviNew]);
    return text;
}

std::string listAllocations(int n)
{
    if (!g_sites)
        return "No allocations.";
    // Equal byte counts keep descending key order.
    std::vector<const AllocationSite*> sites;
    // Walking backwards and then sorting stably is what gives the order for ties.
    for (auto it = g_sites->rbegin(); it != g_sites->rend(); ++it)
        sites.push_back(&it->second);
    std::stable_sort(sites.begin(), sites.end(),
                     [](const AllocationSite* a, const AllocationSite* b) { return a->m_bytes > b->m_bytes; });
    std::string text;
    for (int i = 0; i < n && size_t(i) < sites.size(); ++i) {
        const AllocationSite& site = *sites[size_t(i)];
        std::string tail;
        appendFormat(tail, ": id: %-5u num: %-4u size: %u", site.id(), site.m_count, site.m_bytes);
        appendSite(text, site, tail);
    }
    return text;
}

// Lists growth and shrinkage by site since the stored snapshot, largest growth first. The first
// call, or one with reset set, only stores the snapshot and returns an empty string; other calls
// leave it alone, so they all measure from the same point.
std::string listDiffAllocations(int n, bool reset)
{
    if (!g_sites)
        return "No allocations.";
    struct Change {
        const AllocationSite* site;
        // Signed, because a site can shrink: from 100 bytes in 2 blocks to 60 bytes in 1 gives -40
        // and -1.
        int64_t bytes;
        int64_t count;
    };
    Snapshot current;
    std::vector<Change> changes;
    for (const auto& [key, site] : *g_sites) {
        current[key] = {site.m_bytes, site.m_count};
        auto before = g_snapshot.find(key);
        if (before == g_snapshot.end()) {
            // A site new since the snapshot counts as a change only if it still holds memory.
            if (site.m_bytes != 0)
                changes.push_back({&site, int64_t(site.m_bytes), int64_t(site.m_count)});
        } else if (before->second.first != site.m_bytes) {
            changes.push_back({&site, int64_t(site.m_bytes) - int64_t(before->second.first),
                               int64_t(site.m_count) - int64_t(before->second.second)});
        }
    }
    if (reset || g_firstDiff) {
        g_snapshot = std::move(current);
        g_firstDiff = false;
        return std::string();
    }
    std::stable_sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) { return a.bytes > b.bytes; });
    std::string text;
    for (int i = 0; i < n && size_t(i) < changes.size(); ++i) {
        const Change& change = changes[size_t(i)];
        std::string tail;
        appendFormat(tail, ": id: %-5u num: %-4lld mem: %lld", change.site->id(), static_cast<long long>(change.count),
                     static_cast<long long>(change.bytes));
        appendSite(text, *change.site, tail);
    }
    return text;
}

// Destroys the sites that block headers point to and zeroes the totals, so it belongs where no
// tracked block is still to be released. The physical memory query stays as it was set.
void resetAllocationTracking()
{
    g_sites.reset();
    g_nextSiteId = 0;
    std::fill(std::begin(g_traceKinds), std::end(g_traceKinds), false);
    g_snapshot.clear();
    g_firstDiff = true;
    g_stats = SystemMemoryStats();
    g_statsInitialised = false;
    newEnableBounderyChecking = false;
    toviNewEnableBounderyChecking = false;
}

} // namespace tovi::kov2
