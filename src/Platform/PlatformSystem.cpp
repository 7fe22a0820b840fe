/*
 * Answers questions about the process and the processor, and keeps a text clipboard in memory.
 * Processor data comes straight from x86 instructions, memory counters from /proc/self/status and
 * getrusage. The clipboard is one string plus one reader pointer, both guarded by the same mutex;
 * a take prefers the in-process text and falls back on the reader.
 */
#include "Platform/PlatformSystem.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define HALVO_X86 1
#endif

namespace tovi::platform {

uint32_t currentProcessId() { return uint32_t(getpid()); }

bool cpuid(uint32_t leaf, uint32_t registers[4])
{
    registers[0] = registers[1] = registers[2] = registers[3] = 0;
#ifdef HALVO_X86
    unsigned a = 0, b = 0, c = 0, d = 0;
    // Subleaf 0 is passed explicitly, since some leaves read ecx as a second input.
    __cpuid_count(leaf, 0, a, b, c, d);
    registers[0] = a;
    registers[1] = b;
    registers[2] = c;
    registers[3] = d;
    return true;
#else
    (void)leaf;
    return false;
#endif
}

uint64_t readTimeStampCounter()
{
#ifdef HALVO_X86
    // The identification instruction serialises: no work is reordered
    // across the reading.
    uint32_t registers[4];
    cpuid(0, registers);
    uint64_t stamp = __rdtsc();
    cpuid(0, registers);
    return stamp;
#else
    return 0;
#endif
}

namespace {
// Reads "Name:   1234 kB" from /proc/self/status; the value in bytes.
bool findStatusValue(const char* text, const char* name, uint64_t& bytes)
{
    size_t nameLength = std::strlen(name);
    for (const char* line = text; line != nullptr && *line != '\0';) {
        // The colon must follow the name directly, so a longer name with the same start does not
        // match. A value of 1234 kB gives 1263616 bytes.
        if (std::strncmp(line, name, nameLength) == 0 && line[nameLength] == ':') {
            unsigned long long kilobytes = 0;
            if (std::sscanf(line + nameLength + 1, "%llu", &kilobytes) != 1)
                return false;
            bytes = uint64_t(kilobytes) * 1024ull;
            return true;
        }
        line = std::strchr(line, '\n');
        if (line != nullptr)
            ++line;
    }
    return false;
}
} // namespace

bool queryProcessMemory(ProcessMemoryCounters& counters)
{
    FILE* file = std::fopen("/proc/self/status", "r");
    if (file == nullptr)
        return false;
    char text[8192];
    size_t length = std::fread(text, 1, sizeof(text) - 1, file);
    std::fclose(file);
    text[length] = '\0';

    // Filled aside and copied out at the end, so counters keeps its old values when a lookup
    // fails.
    ProcessMemoryCounters result;
    if (!findStatusValue(text, "VmRSS", result.workingSetSize) || !findStatusValue(text, "VmHWM", result.peakWorkingSetSize) ||
        !findStatusValue(text, "VmSize", result.pagefileUsage) || !findStatusValue(text, "VmPeak", result.peakPagefileUsage))
        return false;
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return false;
    result.pageFaultCount = uint32_t(usage.ru_minflt + usage.ru_majflt);
    counters = result;
    return true;
}

bool processMemoryAvailable() { return access("/proc/self/status", R_OK) == 0; }

namespace {
std::mutex g_clipboardMutex;
std::string (*g_systemClipboard)() = nullptr;
std::string& clipboard()
{
    static std::string text;
    return text;
}
} // namespace

void setClipboardText(const std::string& text)
{
    std::lock_guard<std::mutex> lock(g_clipboardMutex);
    clipboard() = text;
}

std::string takeClipboardText()
{
    std::lock_guard<std::mutex> lock(g_clipboardMutex);
    std::string text;
    text.swap(clipboard());
    // The reader runs with g_clipboardMutex held, so it must not call the clipboard functions
    // here: the mutex is not recursive.
    if (text.empty() && g_systemClipboard != nullptr)
        text = g_systemClipboard();
    return text;
}

void setSystemClipboardReader(std::string (*reader)())
{
    // Waits for a take in progress, so once this returns the replaced reader is no longer running
    // on behalf of takeClipboardText.
    std::lock_guard<std::mutex> lock(g_clipboardMutex);
    g_systemClipboard = reader;
}

} // namespace tovi::platform
