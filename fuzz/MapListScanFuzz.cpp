// The map list's current-level line from arbitrary bytes: the file lies in a
// settings folder anyone may edit. The scan must stay inside the text and
// hand back only short words without blanks or control bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "TWMainNewRend/MapListScan.h"
#include "FuzzTarget.h"

namespace {

using halvo::fuzz::require;

void requirePlainWord(const std::string& word)
{
    require(!word.empty() && word.size() <= tovi::tw::c_maxMapListWord, "word length");
    for (char c : word) {
        const auto byte = static_cast<unsigned char>(c);
        require(byte > 0x20 && byte != 0x7f, "blank or control byte in a word");
    }
}

} // namespace

HALVO_FUZZ_TARGET(map_list_scan)(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const tovi::tw::MapListCurrentLevel level = tovi::tw::scanMapListCurrentLevel(text);
    require(level.found || !level.complete, "complete without the command");
    if (level.complete) {
        requirePlainWord(level.map);
        requirePlainWord(level.mode);
        requirePlainWord(level.mod);
        require(text.find(level.mod) != std::string::npos, "mod not from the text");
    }
    return 0;
}
