// The registry file from arbitrary bytes: it lies in the user's folder and
// may be edited by hand or damaged. Every value taken must have a valid name
// and no control byte, survive being written and read back, and come back
// from the file cut to the size asked for.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Platform/PlatformRegistry.h"
#include "FuzzTarget.h"

using namespace tovi::platform;

namespace {

using halvo::fuzz::require;

// A data folder of this process's own under the temporary folder.
std::string registryFile()
{
    static const std::string path = [] {
        std::string data = std::filesystem::temp_directory_path().string() + "/halvo_registry_fuzz_" +
                           std::to_string(::getpid());
        std::filesystem::create_directories(data + "/Tidewar Halvo");
        ::setenv("XDG_DATA_HOME", data.c_str(), 1);
        static std::string folder = data;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
        return registryFilePath();
    }();
    return path;
}

} // namespace

HALVO_FUZZ_TARGET(registry)(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    RegistryValues values = parseRegistryText(text);
    for (const auto& [name, value] : values) {
        require(!name.empty() && name.size() <= 64, "name length");
        require(name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_") ==
                    std::string::npos,
                "name bytes");
        for (char c : value)
            require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f, "control byte in a value");
    }
    require(parseRegistryText(formatRegistryText(values)) == values, "values change when written and read");

    {
        std::ofstream file(registryFile(), std::ios::binary | std::ios::trunc);
        file.write(text.data(), std::streamsize(text.size()));
    }
    for (const auto& [name, limit] : {std::pair<const char*, size_t>{"LANGUAGE", 40}, {"REGSTR", 10}}) {
        std::string value;
        bool found = readRegistryValue(name, limit, value);
        auto it = values.find(name);
        require(found == (size > 0 && size <= 64 * 1024 && it != values.end()), "value found or not");
        if (found)
            require(value == it->second.substr(0, limit), "value not cut to its size");
    }
    return 0;
}
