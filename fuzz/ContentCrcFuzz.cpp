// Content checksum files from arbitrary bytes: a mod folder is outside
// input. Reading must stay inside the text, take only five-piece lines of
// the checksum command, and file every checksum under a key of three names
// without blanks.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Engine/Core/DebugMessage.h"
#include "TWMainNewRend/ContentCrcFile.h"
#include "FuzzTarget.h"

namespace {

using halvo::fuzz::require;

} // namespace

HALVO_FUZZ_TARGET(content_crc)(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        for (int type = 0; type < tovi::kov2::c_debugTypeCount; ++type)
            tovi::kov2::setDebugHandler(type, nullptr);
        return true;
    }();
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    tovi::tw::ContentCrcTable table;
    const int added = tovi::tw::readContentCrcText(text, table);
    size_t stored = 0;
    for (const auto& [key, crcs] : table) {
        require(key.size() >= 5, "key shorter than three names");
        require(key.find_first_of(" \t\r\n") == std::string::npos, "blank in a key");
        stored += crcs.size();
    }
    require(stored == size_t(added), "count and table disagree");
    require(size_t(added) <= text.size() / 29 + 1, "more checksums than lines could hold");
    return 0;
}
