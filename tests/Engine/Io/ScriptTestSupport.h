// Helpers of the script, input and Console-command tests: the Io bindings
// registered with the script alias the Io module's init enters, a file
// manager over the disk for script files, and what a console printed.
#pragma once

#include <string>
#include <vector>

#include "ConsoleTestSupport.h"
#include "Engine/Core/ConsoleMethodRegistry.h"
#include "Engine/Io/Console.h"
#include "Engine/IoFile/FileManager.h"
#include "support/DiskFiles.h"

namespace halvo::test {

inline void registerIoBindings()
{
    registerConsoleTestBindings();
    tovi::kov2::ConsoleMethodRegistry::instance().addTypeAlias("std::string", "string");
}

inline std::vector<std::string> outputOf(const tovi::kov2::Console& console)
{
    const std::deque<std::string> lines = console.copyOutputLines();
    return {lines.begin(), lines.end()};
}

inline bool printed(const tovi::kov2::Console& console, const std::string& line)
{
    for (const std::string& l : console.copyOutputLines())
        if (l == line)
            return true;
    return false;
}

} // namespace halvo::test
