/*
 * The readers of the settings a render set-up starts from: the display mode
 * of a video profile, the machine class and a level's expected load size.
 * They take texts and bytes, never files, so any input is safe to hand them:
 *
 *     std::string name;
 *     DisplayMode mode;   // 800 x 600 x 32 until a line is found
 *     if (findProfileName(profileText, name) && findDisplayMode(videoText, mode)) ...
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tovi::tw {

// A display mode as the video profile and the renderer see it.
struct DisplayMode {
    int width = 800;
    int height = 600;
    int bits = 32;
    int refresh = 0;
    bool windowed = false;
};

// 1, 2 or 3 from the clock and the physical memory; 1 whenever the memory
// status is invalid or below 250 MB.
int machineClassFor(bool memoryValid, uint64_t physicalBytes, uint32_t megahertz);

// The name of the first "game.setProfile <name>" line of a Profile.con text,
// every double quote removed; false when there is none.
bool findProfileName(const std::string& text, std::string& name);
// The first "game.setDisplayMode <w> <h> <bits>" line of a Video.con text.
// False when there is none or its size lies outside 1..16384.
bool findDisplayMode(const std::string& text, DisplayMode& mode);

// The expected load size of "loadcounter.dat": u32 little-endian, 0 when
// shorter than 4 bytes.
uint32_t parseLoadCounter(const void* data, size_t size);

} // namespace tovi::tw
