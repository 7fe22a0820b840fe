// What the listing fuzz targets share with the seed writer. Their input is
// a TransportStream (TransportInput.h): a setup byte, then pieces, each with
// flags (bit 0: from the queried server or the master, else a stranger;
// bits 2-7: the clock first moves on by that many times 250 ms), a 16-bit
// size and the bytes. The registry file the listing settings live in is a
// temporary one of the fuzz process.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Platform/PlatformRegistry.h"

namespace halvo::fuzz {

// Listing reporters' replies to tables of long entries (query reporter) or many rules (second reporter).
constexpr uint8_t c_listingLongTables = 1;

// Points the registry file at a fresh folder once (removed at exit) and sets one value there.
inline void setListingSetting(const char* name, const char* value)
{
    static char folder[] = "/tmp/halvo_listing_fuzz.XXXXXX";
    static const bool ready = [] {
        if (::mkdtemp(folder) == nullptr)
            return false;
        ::setenv("XDG_DATA_HOME", folder, 1);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
        return true;
    }();
    if (ready)
        tovi::platform::writeRegistryValue(name, value);
}

} // namespace halvo::fuzz
