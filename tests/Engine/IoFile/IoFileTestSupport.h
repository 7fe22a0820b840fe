// Helpers shared by the file-layer tests.
#pragma once

#include <string>

#include "Engine/Core/ClassManager.h"
#include "Engine/IoFile/IStream.h"
#include "TWMainNewRend/ModuleArray.h"

namespace halvo::test {

// What the stream holds from its position to its size.
inline std::string readAll(tovi::kov2::INonlinearStream* stream)
{
    std::string out(stream->getSize(), '\0');
    uint32_t got = out.empty() ? 0 : stream->read(out.data(), static_cast<uint32_t>(out.size()));
    out.resize(got);
    return out;
}

// Registers the IoFile module's classes with the registry once per program.
inline void registerIoFileClasses()
{
    static bool done = [] {
        tovi::kov2::classManager->registerModule(tovi::kov2::getModuleArray()[4]);
        return true;
    }();
    (void)done;
}

} // namespace halvo::test
