/*
 * Filters what the display reports into a list of usable modes, adds two small sizes, and looks
 * requests up in that list by index. Rates are normalised in the first step and compared exactly
 * in the last, so the lookup relies on the lists having been built in that order. No state is kept
 * between calls; the caller owns the vectors, and an index holds only for the vector it was found
 * in. Reading a saved mode record is a separate path that checks raw bytes before it fills in a
 * mode.
 */
#include "Engine/RendPCOpenGL/VideoModes.h"

#include <algorithm>

#include "Engine/Core/ByteOrder.h"
#include "Engine/Core/DebugMessage.h"

namespace tovi::kov2::rend {

namespace {

const char* const c_videoModesSource = "Engine\\RendPCOpenGL\\VideoModes";
constexpr int32_t c_alwaysOffered[][2] = {{640, 480}, {800, 600}};
// Bits per pixel, width, height and frequency of the saved record.
constexpr size_t c_recordBits = 104;
constexpr size_t c_recordWidth = 108;
constexpr size_t c_recordHeight = 112;
constexpr size_t c_recordFrequency = 120;
constexpr int32_t c_maxRefreshRate = 1000;

int32_t refreshOrSixty(int32_t rate) { return rate == 0 || rate == 1 ? 60 : rate; }

// SDL reports the 32-bit desktop formats (X8R8G8B8) as 24 bits per pixel.
int32_t deviceBits(int32_t bits) { return bits == 24 ? 32 : bits; }

// Flags are left out, so a windowed and a full-screen entry of one size count as the same mode.
// Rates 0, 1 and 60 compare equal.
bool sameMode(const DisplayMode& a, const DisplayMode& b)
{
    return a.width == b.width && a.height == b.height && a.bitsPerPixel == b.bitsPerPixel &&
           refreshOrSixty(a.refreshRate) == refreshOrSixty(b.refreshRate);
}

// The 64-bit parameters take both signed display sizes and unsigned record fields without changing
// their value. An edge of exactly 16384 passes, 16385 does not.
bool saneSize(int64_t width, int64_t height)
{
    return width > 0 && height > 0 && width <= c_maxModeEdge && height <= c_maxModeEdge;
}

} // namespace

std::vector<DisplayMode> selectMonitorModes(const std::vector<platform::VideoMode>& found,
                                            bool onlyStandardRefreshRates)
{
    std::vector<DisplayMode> modes;
    for (const platform::VideoMode& entry : found) {
        const int32_t bits = deviceBits(entry.bitsPerPixel);
        // Tests the raw rate, so 0 and 1 must be let through here to become 60 below; 59 or 75 is
        // dropped.
        if (onlyStandardRefreshRates && entry.refreshRate != 0 && entry.refreshRate != 1 && entry.refreshRate != 60)
            continue;
        // Checks the converted depth: a 24-bit entry passes as 32, an 8-bit one is skipped.
        if ((bits != 16 && bits != 32) || !saneSize(entry.width, entry.height) || entry.refreshRate < 0 ||
            entry.refreshRate > c_maxRefreshRate)
            continue;
        DisplayMode mode;
        mode.width = entry.width;
        mode.height = entry.height;
        mode.bitsPerPixel = bits;
        mode.refreshRate = refreshOrSixty(entry.refreshRate);
        DebugMessage(DTWarning, c_videoModesSource, __LINE__) << "Storing monitor mode  w: " << mode.width << " h: " << mode.height
                                                    << " b: " << mode.bitsPerPixel << " r: " << mode.refreshRate << " ";
        // Duplicates may remain in this list; selectDisplayModes removes them.
        modes.push_back(mode);
    }
    return modes;
}

std::vector<DisplayMode> selectDisplayModes(const std::vector<DisplayMode>& monitorModes)
{
    // The adapter offers what the display lists plus the two small modes
    // every GL window can take.
    std::vector<DisplayMode> candidates = monitorModes;
    // Appended last, so a monitor's own 640 x 480 entry at 32 bits and 60 Hz comes first and this
    // copy is then dropped as listed.
    for (const auto& size : c_alwaysOffered) {
        DisplayMode mode;
        mode.width = size[0];
        mode.height = size[1];
        mode.bitsPerPixel = 32;
        mode.refreshRate = 60;
        candidates.push_back(mode);
    }
    std::vector<DisplayMode> modes;
    for (const DisplayMode& mode : candidates) {
        bool small = false;
        for (const auto& size : c_alwaysOffered)
            small |= mode.width == size[0] && mode.height == size[1];
        const bool standard =
            small && refreshOrSixty(mode.refreshRate) == 60 && (mode.bitsPerPixel == 16 || mode.bitsPerPixel == 32);
        const bool onMonitor = std::any_of(monitorModes.begin(), monitorModes.end(),
                                           [&](const DisplayMode& m) { return sameMode(m, mode); });
        // Searches only what has been kept so far, so the first of several equal modes wins and
        // the monitor's order is preserved.
        const bool listed =
            std::any_of(modes.begin(), modes.end(), [&](const DisplayMode& m) { return sameMode(m, mode); });
        if ((!standard && !onMonitor) || listed || mode.bitsPerPixel == 0)
            continue;
        DisplayMode stored = mode;
        // Entries start without the windowed flag; findVideoMode sets it per request.
        stored.flags = 0;
        DebugMessage(DTWarning, c_videoModesSource, __LINE__) << "Storing disp mode  W: " << stored.width << " H: " << stored.height
                                                    << " : B: " << stored.bitsPerPixel << " : R: " << stored.refreshRate;
        modes.push_back(stored);
    }
    return modes;
}

// Takes the list by non-const reference because a match is modified. With rate 0, a request for
// 800 x 600 at 32 bits gets the first such entry, whatever its rate.
int32_t findVideoMode(std::vector<DisplayMode>& modes, const DisplayMode& request)
{
    for (size_t i = 0; i < modes.size(); ++i) {
        DisplayMode& entry = modes[i];
        if (entry.width != request.width || entry.height != request.height ||
            entry.bitsPerPixel != request.bitsPerPixel)
            continue;
        // An exact comparison, unlike sameMode: a request for rate 1 does not match an entry
        // stored at 60.
        if (request.refreshRate != 0 && entry.refreshRate != request.refreshRate)
            continue;
        // Clears the old windowed bit before copying the request's, so a full-screen request
        // undoes an earlier windowed one on the same entry. Other flag bits stay.
        entry.flags = uint8_t((entry.flags & ~c_displayModeWindowed) | (request.flags & c_displayModeWindowed));
        return int32_t(i);
    }
    return -1;
}

bool readDisplayModeRecord(const uint8_t* bytes, size_t size, DisplayMode& mode)
{
    // Longer input is accepted. The size check also covers the reads below, the last of which ends
    // at byte 123.
    if (bytes == nullptr || size < c_displayModeRecordSize) {
        DebugMessage(DTWarning, c_videoModesSource, __LINE__)
            << "display mode record holds " << size << " bytes, not " << c_displayModeRecordSize << "; ignored";
        return false;
    }
    const uint32_t bits = readLE32(bytes + c_recordBits);
    const uint32_t width = readLE32(bytes + c_recordWidth);
    const uint32_t height = readLE32(bytes + c_recordHeight);
    const uint32_t frequency = readLE32(bytes + c_recordFrequency);
    // 8 and 24 bits are valid here although the mode lists hold neither.
    if (!saneSize(width, height) || (bits != 8 && bits != 16 && bits != 24 && bits != 32) ||
        frequency > uint32_t(c_maxRefreshRate)) {
        DebugMessage(DTWarning, c_videoModesSource, __LINE__) << "display mode record holds " << width << "x" << height << "x"
                                                    << bits << " at " << frequency << " Hz; ignored";
        return false;
    }
    // Written only after every check, so a refused record leaves the caller's mode untouched. A
    // frequency of 0 is kept, which findVideoMode takes as any rate.
    mode.width = int32_t(width);
    mode.height = int32_t(height);
    mode.bitsPerPixel = int32_t(bits);
    mode.refreshRate = int32_t(frequency);
    mode.flags = 0;
    return true;
}

} // namespace tovi::kov2::rend
