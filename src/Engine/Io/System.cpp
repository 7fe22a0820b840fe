/*
 * Gives the engine its clock, memory figures, processor details, timers and clipboard text on top
 * of the platform layer. Most of it rests on file-wide state that a set-up call fills: initTime
 * for getTime, loadProcessStatusLibrary for the memory queries, detectProcessor for the processor
 * getters and the log. Called earlier, these answer from defaults or leave their outputs alone.
 * Each Timer keeps its own running count and does not depend on initTime.
 */
#include "Engine/Io/System.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "Platform/PlatformSystem.h"
#include "Platform/PlatformTime.h"

namespace tovi::kov2::io {

namespace {

const char* const c_systemSource = "Engine\\Io\\System";

// The frequency starts at 1 so that getTime never divides by zero before initTime; until then it
// returns the raw counter.
uint64_t g_clockOrigin = 0;
uint64_t g_clockFrequency = 1;

// Gates both memory queries; while it is false they return without touching their outputs.
bool g_memoryQueryLoaded = false;

// Filled once by detectProcessor and only read afterwards.
struct ProcessorRecord {
    bool detected = false;
    ProcessorInfo info;
    uint32_t mhz = 0;
};
ProcessorRecord g_processor;

// Bits tested in ProcessorInfo::features, which identifyProcessor takes from the EDX register.
constexpr uint32_t c_featureMMX = 1u << 23;
constexpr uint32_t c_featureSSE = 1u << 25;
constexpr uint32_t c_featureSSE2 = 1u << 26;
constexpr uint32_t c_feature3DNowExt = 1u << 30;
constexpr uint32_t c_feature3DNow = 1u << 31;

// Address space past 4 TiB (a sanitizer's shadow) reads as the largest value, not wrapped.
uint32_t kilobytes(uint64_t bytes) { return uint32_t(std::min<uint64_t>(bytes >> 10, UINT32_MAX)); }

// Gives the platform call the shape of a CpuidFunction. identifyProcessor takes the function as a
// parameter, so it can also run on register values from another source.
void platformCpuid(uint32_t leaf, uint32_t registers[4]) { platform::cpuid(leaf, registers); }

// Copies the four bytes in memory order: 0x756e6547 on a little-endian machine becomes "Genu". No
// terminator is written; the caller adds it.
void copyRegisterText(char* out, uint32_t value) { std::memcpy(out, &value, 4); }

// Needs type, family, model and extendedFamily filled in beforehand. A combination not listed
// leaves its inner switch and ends at the last return.
const char* intelProcessorName(const ProcessorInfo& info)
{
    switch (info.family) {
    case 4:
        switch (info.model) {
        case 4: return "486(TM) SL";
        case 7: return "Write-Back Enhanced DX2(TM)";
        case 8: return "DX4(TM)";
        }
        break;
    case 5:
        if (info.model == 3 && info.type == 1)
            return "Pentium(R) OverDrive(R)";
        if (info.model >= 1 && info.model <= 4)
            return "Pentium(R)";
        break;
    case 6:
        switch (info.model) {
        case 1: return "Pentium(R) Pro";
        case 3:
        case 5: return "Pentium(R) II";
        case 6: return "Celeron(TM)";
        case 7:
        case 8: return "Pentium(R) III";
        case 10: return "Pentium(R) III Xeon";
        }
        break;
    case 15:
        if ((info.model == 0 || info.model == 2) && info.extendedFamily == 0)
            return "Pentium(R) 4";
        break;
    }
    return "Unknown processor";
}

// Signature 0xf24 gives type 0, family 15 and model 2; the lowest four bits are not kept.
void readSignature(uint32_t signature, ProcessorInfo& info)
{
    info.type = (signature >> 12) & 0x3;
    info.family = (signature >> 8) & 0xf;
    info.model = (signature >> 4) & 0xf;
}

void setName(ProcessorInfo& info, const char* name)
{
    // strncpy writes no terminator when the name fills the space, hence the explicit zero; a
    // longer name is cut.
    std::strncpy(info.name, name, sizeof(info.name) - 1);
    info.name[sizeof(info.name) - 1] = '\0';
}

} // namespace

// ---------------------------------------------------------------------------
// Time

void initTime()
{
    // Sets the zero point of getTime; calling it again restarts the time from 0.
    g_clockOrigin = platform::performanceCounter();
    g_clockFrequency = platform::performanceFrequency();
}

double getTime()
{
    // Subtracting as integers first keeps the precision that two large doubles would lose, and the
    // signed types turn a counter behind the origin into a small negative time.
    return double(int64_t(platform::performanceCounter()) - int64_t(g_clockOrigin)) / double(int64_t(g_clockFrequency));
}

void sleep(uint32_t milliseconds) { platform::sleepMilliseconds(milliseconds); }

// ---------------------------------------------------------------------------
// Process memory

void loadProcessStatusLibrary() { g_memoryQueryLoaded = platform::processMemoryAvailable(); }

void unloadProcessStatusLibrary() { g_memoryQueryLoaded = false; }

// Figures are in kilobytes. On failure the arguments keep their old values and nothing is logged,
// so callers should set them beforehand.
void getMemUsage(uint32_t& workingSet, uint32_t& peakWorkingSet)
{
    if (!g_memoryQueryLoaded)
        return;
    platform::ProcessMemoryCounters counters;
    if (!platform::queryProcessMemory(counters))
        return;
    workingSet = kilobytes(counters.workingSetSize);
    peakWorkingSet = kilobytes(counters.peakWorkingSetSize);
}

void getMemUsageEx(uint32_t& workingSet, uint32_t& peakWorkingSet, uint32_t& pageFaultCount, uint32_t& pagefileUsage,
                   uint32_t& peakPagefileUsage)
{
    if (!g_memoryQueryLoaded)
        return;
    platform::ProcessMemoryCounters counters;
    if (!platform::queryProcessMemory(counters)) {
        // Unlike getMemUsage, a failed query is logged here; the outputs are still left unchanged.
        DebugMessage(DTError, c_systemSource, __LINE__) << "getMemUsageEx error";
        return;
    }
    workingSet = kilobytes(counters.workingSetSize);
    peakWorkingSet = kilobytes(counters.peakWorkingSetSize);
    // A plain count, so it is not converted to kilobytes like its neighbours.
    pageFaultCount = counters.pageFaultCount;
    pagefileUsage = kilobytes(counters.pagefileUsage);
    peakPagefileUsage = kilobytes(counters.peakPagefileUsage);
}

// ---------------------------------------------------------------------------
// Processor

void identifyProcessor(CpuidFunction cpuid, ProcessorInfo& info)
{
    // Clears what an earlier call left. For a vendor handled by neither branch below, only the
    // vendor text and maxLeaf are filled.
    info = ProcessorInfo();
    uint32_t r[4];
    cpuid(0, r);
    info.maxLeaf = r[0];
    // CPUID returns the vendor text in EBX, EDX, ECX order, which is why r[3] comes before r[2]:
    // "Genu", "ineI", "ntel".
    copyRegisterText(info.vendor, r[1]);
    copyRegisterText(info.vendor + 4, r[3]);
    copyRegisterText(info.vendor + 8, r[2]);
    info.vendor[12] = '\0';

    if (std::strcmp(info.vendor, "GenuineIntel") == 0) {
        cpuid(1, r);
        info.features = r[3];
        readSignature(r[0], info);
        info.extendedModel = (r[0] >> 16) & 0xf;
        info.extendedFamily = (r[0] >> 20) & 0xff;
        // Must follow the extended fields, since the name for family 15 depends on extendedFamily.
        setName(info, intelProcessorName(info));
    } else if (std::strcmp(info.vendor, "AuthenticAMD") == 0) {
        // Kept apart from r, which the calls below overwrite; the last branch still needs
        // signature[3].
        uint32_t signature[4];
        cpuid(1, signature);
        readSignature(signature[0], info);
        cpuid(0x80000000u, r);
        // This leaf reports the highest extended leaf; 0 means there is none, and the features
        // then come from leaf 1.
        if (r[0] != 0) {
            cpuid(0x80000001u, r);
            info.features = r[3];
            for (uint32_t leaf = 0; leaf < 3; ++leaf) {
                // Three leaves of four registers give 48 characters, 16 per leaf: register 2 of
                // the second leaf lands at offset 16 + 8 = 24.
                cpuid(0x80000002u + leaf, r);
                for (int i = 0; i < 4; ++i)
                    copyRegisterText(info.name + leaf * 16 + i * 4, r[i]);
            }
            info.name[48] = '\0';
        } else {
            info.features = signature[3];
        }
    }
}

// Rounds the last two digits to the nearest usual clock step. 2394 has rest 94, between 90 and
// 100; 90 is nearer, so the result is 2390. 1997 becomes 2000. A tie goes up: rest 85 gives 90.
uint32_t snapProcessorSpeed(uint32_t mhz)
{
    static const uint32_t steps[] = {0, 20, 33, 50, 60, 66, 80, 90, 100};
    uint32_t hundred = mhz - mhz % 100;
    uint32_t rest = mhz % 100;
    for (size_t i = 1; i < sizeof(steps) / sizeof(steps[0]); ++i) {
        if (rest < steps[i]) {
            uint32_t above = steps[i];
            uint32_t below = steps[i - 1];
            return hundred + (above - rest <= rest - below ? above : below);
        }
    }
    return mhz;
}

// How long the processor's stamp counter is timed.
constexpr int c_speedIntervalMilliseconds = 20;

bool detectProcessor()
{
    // The measurement, and its wait, happen on the first call only.
    if (g_processor.detected)
        return true;
    g_processor.detected = true;

    using Clock = std::chrono::steady_clock;
    // Both references are read back to back and before the identification, so the time that takes
    // counts towards the interval rather than being added to it.
    const uint64_t stampReference = platform::readTimeStampCounter();
    const Clock::time_point clockReference = Clock::now();

    identifyProcessor(platformCpuid, g_processor.info);

    // The stamp counter runs on while the process sleeps, and a clock of
    // microseconds makes a short interval enough: start-up neither spins
    // nor waits half a second for the speed.
    std::this_thread::sleep_until(clockReference + std::chrono::milliseconds(c_speedIntervalMilliseconds));
    const uint64_t stamps = platform::readTimeStampCounter() - stampReference;
    // The real elapsed time is used because a sleep may run past its target.
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - clockReference).count();
    // Stamps per microsecond are megahertz: 60,000,000 stamps in 20,000 microseconds give 3000. A
    // clock that did not advance gives 0 instead of a division by zero.
    g_processor.mhz = elapsed > 0 ? snapProcessorSpeed(uint32_t(stamps / uint64_t(elapsed))) : 0;
    return true;
}

// The vendor and name pointers lead into g_processor; callers must not free them.
const char* getProcessorVendor() { return g_processor.info.vendor; }
const char* getProcessorName() { return g_processor.info.name; }
uint32_t getProcessorMHz() { return g_processor.mhz; }
uint32_t getProcessorFeatures() { return g_processor.info.features; }
uint32_t getProcessorType() { return g_processor.info.type; }
uint32_t getProcessorFamily() { return g_processor.info.family; }
uint32_t getProcessorModel() { return g_processor.info.model; }
bool hasMMX() { return (g_processor.info.features & c_featureMMX) != 0; }
bool hasSSE() { return (g_processor.info.features & c_featureSSE) != 0; }
bool hasSSE2() { return (g_processor.info.features & c_featureSSE2) != 0; }
bool has3DNowExt() { return (g_processor.info.features & c_feature3DNowExt) != 0; }
bool has3DNow() { return (g_processor.info.features & c_feature3DNow) != 0; }

// Takes the smallest of 50 back-to-back readings, since an interruption can only lengthen one. The
// unsigned 32-bit difference survives a wrap: 0xfffffff0 to 0x10 is 32. If no gap is below the
// start value, 0xffffff is returned.
uint32_t measureTimeStampOverhead()
{
    uint32_t smallest = 0xffffff;
    for (int i = 0; i < 50; ++i) {
        uint32_t first = uint32_t(platform::readTimeStampCounter());
        uint32_t second = uint32_t(platform::readTimeStampCounter());
        if (second - first < smallest)
            smallest = second - first;
    }
    return smallest;
}

void logProcessorInfo()
{
    const char* features = "";
    // Tested from the newest extension down, so only the highest one found is named.
    if (hasSSE2())
        features = "with SSE2";
    else if (hasSSE())
        features = "with SSE";
    else if (hasMMX())
        features = "with MMX";
    // Needs both bits, and then replaces whichever text was chosen above.
    if (has3DNow() && has3DNowExt())
        features = "with 3DNow";

    DebugMessage(DTLog, c_systemSource, __LINE__) << "CPU Information:";
    DebugMessage(DTLog, c_systemSource, __LINE__) << formatString("CPU Vendor: %s", getProcessorVendor());
    DebugMessage(DTLog, c_systemSource, __LINE__)
        << formatString("System Processor: %s %i Mhz %s\n", getProcessorName(), int(getProcessorMHz()), features);
}

// ---------------------------------------------------------------------------
// Timer

namespace {
uint64_t g_timerFrequency = 1;
}

Timer::Timer()
{
    g_timerFrequency = platform::performanceFrequency();
    // Must be set before reset, which divides by it.
    m_secondsPerTick = 1.0 / double(g_timerFrequency);
    reset(0.0);
}

void Timer::reset(double seconds)
{
    // Taken first so that the update below adds only the moment spent in here, not the time since
    // the last update.
    m_lastValue = platform::performanceCounter();
    // A negative start has no tick count; it starts from zero.
    double ticks = seconds > 0.0 ? seconds / m_secondsPerTick : 0.0;
    // Converting a double too large for uint64_t is undefined, so values near 2^64 are capped. At
    // 10,000,000 ticks per second, a start of 2.0 becomes 20,000,000 ticks.
    m_ticks = ticks < 1.8e19 ? uint64_t(ticks) : UINT64_MAX;
    update();
}

uint64_t Timer::update()
{
    uint64_t now = platform::performanceCounter();
    uint64_t step = now - m_lastValue;
    m_ticks += step;
    m_lastValue = now;
    m_delta = double(step) * m_secondsPerTick;
    // Derived from the whole tick count rather than by summing deltas, so rounding errors do not
    // pile up over a long run.
    m_time = double(m_ticks) * m_secondsPerTick;
    // The raw counter value, not seconds; the time itself is in m_time.
    return now;
}

// ---------------------------------------------------------------------------
// Clipboard

std::string getClipboardText() { return platform::takeClipboardText(); }

} // namespace tovi::kov2::io
