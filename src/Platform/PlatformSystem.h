/*
 * Process and machine information: the processor's identification
 * instruction and time-stamp counter (x86 only; zeros elsewhere), the
 * process's memory counters, and the text clipboard.
 *
 * The clipboard is held inside the process: setClipboardText puts text on it
 * (the menu's copy, or a test) and takeClipboardText reads and empties it.
 */
#pragma once

#include <cstdint>
#include <string>

namespace tovi::platform {

uint32_t currentProcessId();

// Runs the processor identification for a leaf; registers eax, ebx, ecx, edx.
// False (and all zeros) where the instruction is not available.
bool cpuid(uint32_t leaf, uint32_t registers[4]);
// Serialised time-stamp counter reading; 0 where there is none.
uint64_t readTimeStampCounter();

struct ProcessMemoryCounters {
    uint32_t pageFaultCount = 0;
    uint64_t workingSetSize = 0;      // bytes resident now
    uint64_t peakWorkingSetSize = 0;  // most bytes ever resident
    uint64_t pagefileUsage = 0;       // bytes of address space in use
    uint64_t peakPagefileUsage = 0;
};
// The calling process's counters; false when the system cannot tell.
bool queryProcessMemory(ProcessMemoryCounters& counters);
// Whether queryProcessMemory can work here at all.
bool processMemoryAvailable();

void setClipboardText(const std::string& text);
// The clipboard's text ("" when none), leaving the clipboard empty; when
// it holds none, the window system's clipboard text (a windowed client's),
// which stays where it is.
std::string takeClipboardText();
// The reader of the window system's clipboard (video start sets it, video
// stop clears it with nullptr).
void setSystemClipboardReader(std::string (*reader)());

} // namespace tovi::platform
