/*
 * System services: the engine clock, sleeping, the process's memory counters,
 * a description of the processor, a high-resolution step timer and reading
 * the clipboard.
 *
 * The engine clock counts seconds from the last initTime (the Io module's
 * init, and again when the game proper starts):
 *
 *     io::initTime();
 *     double t = io::getTime();
 *
 * The memory queries work only between loadProcessStatusLibrary and
 * unloadProcessStatusLibrary; otherwise they leave their outputs untouched.
 * detectProcessor runs once per process and busy-waits half a second to
 * measure the processor's speed.
 */
#pragma once

#include <cstdint>
#include <string>

namespace tovi::kov2::io {

// Time
void initTime();
double getTime();
void sleep(uint32_t milliseconds);

// Process memory, sizes in kilobytes
void loadProcessStatusLibrary();
void unloadProcessStatusLibrary();
void getMemUsage(uint32_t& workingSet, uint32_t& peakWorkingSet);
void getMemUsageEx(uint32_t& workingSet, uint32_t& peakWorkingSet, uint32_t& pageFaultCount, uint32_t& pagefileUsage,
                   uint32_t& peakPagefileUsage);

// Processor
bool detectProcessor();
const char* getProcessorVendor();
const char* getProcessorName();
uint32_t getProcessorMHz();
uint32_t getProcessorFeatures();
uint32_t getProcessorType();
uint32_t getProcessorFamily();
uint32_t getProcessorModel();
bool hasMMX();
bool hasSSE();
bool hasSSE2();
bool has3DNowExt();
bool has3DNow();
// Smallest cost, in time-stamp ticks, of one serialised time-stamp reading.
uint32_t measureTimeStampOverhead();
// Writes the vendor, name, speed and best instruction set as log lines.
void logProcessorInfo();

// What processor identification finds; filled by identifyProcessor.
struct ProcessorInfo {
    char vendor[13] = {};
    uint32_t maxLeaf = 0;
    uint32_t features = 0;
    uint32_t type = 0;
    uint32_t family = 0;
    uint32_t model = 0;
    uint32_t extendedModel = 0;
    uint32_t extendedFamily = 0;
    char name[49] = {};
};
// One identification query: registers eax, ebx, ecx, edx of a leaf.
using CpuidFunction = void (*)(uint32_t leaf, uint32_t registers[4]);
// Vendor, feature bits, signature and name from the identification leaves.
void identifyProcessor(CpuidFunction cpuid, ProcessorInfo& info);
// Moves a measured speed to the nearest usual clock step of its hundred.
uint32_t snapProcessorSpeed(uint32_t mhz);

// A step timer over the performance counter: update() once per step, then
// getDelta() is the step's length and getTime() the seconds since reset.
class Timer {
public:
    Timer();
    void reset(double seconds);
    uint64_t update();
    double getDelta() const { return m_delta; }
    double getTime() const { return m_time; }

private:
    uint64_t m_lastValue = 0;
    uint64_t m_ticks = 0;
    double m_delta = 0.0;
    double m_time = 0.0;
    double m_secondsPerTick = 0.0;
};

// The clipboard's text, or "" when it holds none; the clipboard is emptied.
std::string getClipboardText();

} // namespace tovi::kov2::io
