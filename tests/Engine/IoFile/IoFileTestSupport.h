// Helpers shared by the file-layer tests.
#pragma once

#include "Engine/Core/ClassManager.h"
#include "TWMainNewRend/ModuleArray.h"

namespace halvo::test {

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
