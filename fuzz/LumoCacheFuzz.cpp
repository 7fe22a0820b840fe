// Cache files from arbitrary bytes: the input is the cache file of a load of
// "Sample", beside the menu files it would replay (our saves). A cache that
// does not match them is not replayed; one that does replays within the
// bytes it holds. Either way the load ends and what it made goes at shutdown.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzTarget.h"
#include "LumoInput.h"

HALVO_FUZZ_TARGET(lumo_cache)(const uint8_t* data, size_t size)
{
    using namespace tovi::lumo;
    static const halvo::fuzz::LumoFiles c_files = halvo::fuzz::lumoSampleFiles();
    int baseline = ClassDescriptor::totalInstanceCount();
    {
        halvo::fuzz::LumoFiles files = c_files;
        files["Sample.cache"] = std::string(reinterpret_cast<const char*>(data), size);
        halvo::fuzz::MemoryLumoSystem system(files);
        system.init();
        system.load("Sample", "Sample.cache");
        system.update(0.1f);
        system.draw();
        system.shutdown();
    }
    if (ClassDescriptor::totalInstanceCount() != baseline) {
        std::fprintf(stderr, "lumo cache fuzz: objects outlived their System\n");
        std::abort();
    }
    return 0;
}
