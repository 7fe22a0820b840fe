/*
 * Reports physical memory in bytes from /proc/meminfo, or from sysinfo when that file cannot be
 * opened or lacks one of the two entries.
 */
#include "Platform/PlatformMemoryStatus.h"

#include <sys/sysinfo.h>

#include <cstdio>
#include <cstring>

namespace tovi::platform {

namespace {

// MemTotal and MemAvailable in bytes from /proc/meminfo.
bool readMemInfo(uint64_t& total, uint64_t& available)
{
    FILE* file = std::fopen("/proc/meminfo", "r");
    if (file == nullptr)
        return false;
    bool haveTotal = false, haveAvailable = false;
    char line[256];
    while (std::fgets(line, sizeof(line), file) != nullptr) {
        unsigned long long kb = 0;
        // The result is 1 only if the label matched and a number followed; "MemTotal: 2000 kB"
        // gives 2048000 bytes.
        if (std::sscanf(line, "MemTotal: %llu kB", &kb) == 1) {
            total = uint64_t(kb) * 1024;
            haveTotal = true;
        } else if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) {
            available = uint64_t(kb) * 1024;
            haveAvailable = true;
        }
    }
    std::fclose(file);
    return haveTotal && haveAvailable;
}

} // namespace

bool queryPhysicalMemory(uint64_t& total, uint64_t& available)
{
    // A failed try may have filled one of the values already; the sysinfo path overwrites both.
    if (readMemInfo(total, available))
        return true;
    struct sysinfo info;
    if (sysinfo(&info) != 0)
        return false;
    total = uint64_t(info.totalram) * info.mem_unit;
    // sysinfo counts in blocks of mem_unit bytes; the cast makes the sum and product 64-bit.
    available = (uint64_t(info.freeram) + info.bufferram) * info.mem_unit;
    return true;
}

} // namespace tovi::platform
