/*
 * Resource statistics: the engine's resource owners (textures, vertex and
 * index blocks, animations, instances, terrain cells ...) book here the
 * memory that each named resource holds, by category and subcategory:
 *
 *     addResourceStat("Texture", "Terrain", name, bytes);     // on load
 *     removeResourceStat("Texture", "Terrain", name, bytes);  // on release
 *
 * resourceReport lists the booked memory by category against the machine's
 * used physical memory (Memory.systemMemoryReport and
 * Memory.systemMemoryReportById). Categories are grouped as graphics ("G "),
 * instances ("I ") or other ("O "). Entries are never removed; an entry back
 * at 0 bytes is skipped by the report. Main thread only; nothing is locked.
 */
#pragma once

#include <cstdint>
#include <string>

namespace tovi::kov2 {

struct ResourceStat {
    int64_t bytes = 0;
    int32_t count = 0;
};

// Report selectors: everything, and groups with totals only.
constexpr int32_t c_resourceReportAll = -1;
constexpr int32_t c_resourceReportSummary = 10001;

// The entry, created empty when new.
ResourceStat& getResourceStat(const std::string& category, const std::string& subcategory, const std::string& item);
void addResourceStat(const std::string& category, const std::string& subcategory, const std::string& item,
                     int64_t size);
void removeResourceStat(const std::string& category, const std::string& subcategory, const std::string& item,
                        int64_t size);

// selector -1: groups, subcategories and items; 0 or below -1: without items;
// 1 to 10000: the subcategory of that index and its items; above 10000:
// groups and totals only. Subcategories are numbered from 1 across all groups.
std::string resourceReport(int32_t selector);

// "G Texture", "I ObjectInstance", "O PatchTerrain" ...
std::string resourceGroupKey(const std::string& category);

// Forgets every entry (for tests).
void resetResourceStats();

} // namespace tovi::kov2
