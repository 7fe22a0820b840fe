/*
 * The renderer's video mode lists, kept apart from the device so that they
 * can be checked with any input: the monitor modes come from the display,
 * the display modes are those a device may be created with, and a request is
 * looked up among them. The saved desktop mode of a full-screen restart
 * ("cache/orgDisplayMode.dat") is read here too.
 *
 *     std::vector<DisplayMode> monitor = selectMonitorModes(platform::getDisplayModes(), true);
 *     std::vector<DisplayMode> modes = selectDisplayModes(monitor);
 *     int32_t index = findVideoMode(modes, request);   // -1: "Invalid videomode specified"
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Engine/Rend/IRenderer.h"
#include "Platform/Video/PlatformVideo.h"

namespace tovi::kov2::rend {

// Sizes beyond any display: a mode or record holding them is not believed.
constexpr int32_t c_maxModeEdge = 16384;
// The saved desktop mode record: its size and where its fields lie.
constexpr size_t c_displayModeRecordSize = 156;

// 16- and 32-bit modes of sane sizes, refresh 0 and 1 read as 60; with
// onlyStandardRefreshRates other rates are dropped. Each kept mode is logged.
std::vector<DisplayMode> selectMonitorModes(const std::vector<platform::VideoMode>& found,
                                            bool onlyStandardRefreshRates);
// The monitor modes plus 640 x 480 and 800 x 600 at 60 Hz, 32 bits, each once.
std::vector<DisplayMode> selectDisplayModes(const std::vector<DisplayMode>& monitorModes);
// The first mode of the request's size and bits (and refresh rate unless
// 0); it takes the request's windowed flag. -1 when none matches.
int32_t findVideoMode(std::vector<DisplayMode>& modes, const DisplayMode& request);
// The mode a saved record holds; false, after a Warning, when the record is
// short or its sizes are absurd.
bool readDisplayModeRecord(const uint8_t* bytes, size_t size, DisplayMode& mode);

} // namespace tovi::kov2::rend
