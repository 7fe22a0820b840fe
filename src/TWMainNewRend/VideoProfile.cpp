/*
 * Turns profile texts, hardware figures and a small binary counter into plain values, with no
 * state kept between calls. Both text readers work the same way: the text is split into lines,
 * each line into its first word and the rest, and the first line whose command matches and whose
 * arguments can be read decides the result. Results are written only on success, so the caller's
 * defaults survive a failed search.
 */
#include "TWMainNewRend/VideoProfile.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace tovi::tw {

namespace {

constexpr int c_maxDisplaySize = 16384;

// The first word of a line after leading blanks, and the rest.
bool splitCommand(const std::string& line, std::string& command, std::string& rest)
{
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos)
        return false;
    // The carriage return ends a word too, so a bare command on a line ending in CR LF still
    // compares equal.
    size_t end = line.find_first_of(" \t\r", start);
    command = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
    rest = end == std::string::npos ? std::string() : line.substr(end);
    return true;
}

// Lines split at line feeds, as the profile reader takes them.
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A decimal int of the whole word; false for anything else or out of range.
bool parseInt(const std::string& word, int& value)
{
    // Eleven characters are enough for a sign and ten digits.
    if (word.empty() || word.size() > 11)
        return false;
    char* end = nullptr;
    long parsed = std::strtol(word.c_str(), &end, 10);
    // The whole word must be used up: "800x" stops at the x and is refused.
    if (end == nullptr || *end != '\0' || parsed < -2147483647L || parsed > 2147483647L)
        return false;
    value = int(parsed);
    return true;
}

} // namespace

int machineClassFor(bool memoryValid, uint64_t physicalBytes, uint32_t megahertz)
{
    int machineClass = 1;
    if (megahertz > 780)
        machineClass = 2;
    if (megahertz > 1380)
        machineClass = 3;
    // Checked last because it overrides the clock: 2000 MHz with 128 MB still gives class 1. The
    // shift rounds down to whole megabytes.
    if (!memoryValid || (physicalBytes >> 20) < 250)
        machineClass = 1;
    return machineClass;
}

bool findProfileName(const std::string& text, std::string& name)
{
    for (const std::string& line : splitLines(text)) {
        std::string command, rest;
        if (!splitCommand(line, command, rest) || command != "game.setProfile")
            continue;
        std::istringstream words(rest);
        std::string word;
        if (!(words >> word))
            continue;
        word.erase(std::remove(word.begin(), word.end(), '"'), word.end());
        name = word;
        return true;
    }
    return false;
}

bool findDisplayMode(const std::string& text, DisplayMode& mode)
{
    for (const std::string& line : splitLines(text)) {
        std::string command, rest;
        if (!splitCommand(line, command, rest) || command != "game.setDisplayMode")
            continue;
        std::istringstream words(rest);
        std::string w, h, b;
        int width = 0, height = 0, bits = 0;
        // A line with a missing or non-numeric argument is passed over and the search goes on,
        // while a size out of range below ends it.
        if (!(words >> w >> h >> b) || !parseInt(w, width) || !parseInt(h, height) || !parseInt(b, bits))
            continue;
        // A mode the renderer could never open falls back to the default.
        if (width <= 0 || height <= 0 || width > c_maxDisplaySize || height > c_maxDisplaySize)
            return false;
        mode.width = width;
        mode.height = height;
        mode.bits = bits;
        return true;
    }
    return false;
}

uint32_t parseLoadCounter(const void* data, size_t size)
{
    if (data == nullptr || size < 4)
        return 0;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Built byte by byte, so the host's byte order does not matter: 10 27 00 00 (hex) gives 10000.
    // Widening before the shift keeps the top byte out of a signed int's sign bit.
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

} // namespace tovi::tw
