/*
 * Allocation tracking: a debugging aid that tells, from the console object
 * "Memory", where the memory goes.
 *
 * It keeps one summary record (the machine's physical memory, the memory in
 * use when the program started, and byte, live-block and call counters for
 * four kinds of tracked allocation), a map of allocation sites (source file
 * and line) with their live blocks and bytes, per-kind and per-site trace
 * switches that report releases to the debugger output, and a snapshot for
 * difference listings.
 *
 * Tracked blocks carry a header in front of them. Code that wants its blocks
 * counted allocates them here and releases them here:
 *
 *     void* p = trackedAllocate(size, c_trackedToviNew, __FILE__, __LINE__);
 *     ...
 *     trackedRelease(p, __FILE__, __LINE__);
 *
 * The engine's global new keeps its own statistics (Memory.h) and is not
 * tracked here. Main thread only; nothing is locked.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tovi::kov2 {

// Kinds of tracked allocation; 2 and 3 exist in the summary only.
enum TrackedKind {
    c_trackedNew = 0,
    c_trackedToviNew = 1,
    c_trackedSmallNew = 2,
    c_trackedSmallToviNew = 3,
};
constexpr int c_trackedKindCount = 4;

struct SystemMemoryStats {
    uint64_t m_total = 0;      // physical memory of the machine
    uint64_t m_static = 0;     // physical memory in use when the program started
    uint64_t m_available = 0;  // at the last refresh
    uint64_t m_used = 0;       // total - available at the last refresh
    uint64_t m_other = 0;      // used - static - tracked bytes (0 when that is negative)
    uint64_t m_trackedBytes[c_trackedKindCount] = {};
    uint32_t m_liveBlocks[c_trackedKindCount] = {};
    uint32_t m_calls[c_trackedKindCount] = {};
    uint32_t m_countedHeapCalls = 0;
    uint32_t m_countedHeapBlocks = 0;
};

struct AllocationSite {
    static constexpr uint16_t c_traceBit = 0x8000;
    static constexpr uint16_t c_idMask = 0x7fff;

    const char* m_file = nullptr;
    uint32_t m_bytes = 0;  // live bytes allocated here
    uint16_t m_line = 0;
    uint32_t m_count = 0;  // live blocks
    uint16_t m_identifier = 0;  // site id (low 15 bits) and trace switch (top bit)

    uint32_t id() const { return m_identifier & c_idMask; }
    bool traced() const { return (m_identifier & c_traceBit) != 0; }
};

// Where the summary reads the machine's physical memory; tests install their own.
using PhysicalMemoryQuery = bool (*)(uint64_t& total, uint64_t& available);
void setPhysicalMemoryQuery(PhysicalMemoryQuery query);
void resetPhysicalMemoryQuery();

// Takes the memory in use now as the static part and zeroes the counters;
// only the first call does anything (the Core module's init).
void initSystemMemoryStats();
// Refreshes total, available, used and other; a failed query keeps the last values.
const SystemMemoryStats& updateSystemMemoryStats();
const SystemMemoryStats& getSystemMemoryStats();

// Books one block of the size at the site (file pointer and line), creating it.
AllocationSite* findOrAddSite(size_t size, const char* file, int line);

// A block with a tracking header, of kind c_trackedNew or c_trackedToviNew
// (only the latter is booked at its site); null when out of memory or for
// another kind.
void* trackedAllocate(size_t size, int kind, const char* file, int line);
// Releases a block of trackedAllocate; file and line name the releasing code. Null is ignored.
void trackedRelease(void* block, const char* file, int line);

// Heap blocks counted in the summary; release them with countedFree (null is ignored).
void* countedMalloc(size_t size);
void countedFree(void* p);

// Per-kind trace switches (kinds 0 to 3; others change nothing / read false).
void setTraceKind(int kind, bool on);
bool isTraceKind(int kind);
// Per-site trace switches by site id; nothing happens before the first site.
void startTrace(uint32_t id);
void stopTrace(uint32_t id);

// The memory summary as text (Memory.info).
std::string memoryInfoReport();
// The n sites holding the most bytes, one line each; also sent to the debugger output.
std::string listAllocations(int n);
// Sites whose bytes changed since the snapshot, largest growth first, at most
// n. With reset, or on the first call, takes a new snapshot and returns "".
std::string listDiffAllocations(int n, bool reset);

// "dir/file" of a site's file name, at most its last 30 characters.
std::string siteDisplayName(const char* file);

// Read and set by the console only.
extern bool newEnableBounderyChecking;
extern bool toviNewEnableBounderyChecking;

// Forgets every site, the snapshot, the switches and the whole summary, so that
// initSystemMemoryStats works again (for tests; no tracked block may be live).
void resetAllocationTracking();

} // namespace tovi::kov2
