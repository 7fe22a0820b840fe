// Bytes made by the demo generator's writers (scripts/make_demo.py), for
// tests that need mesh data: the script runs with make_demo imported and
// leaves the bytes in a variable named data. Empty when Python fails.
//
//     std::string portals = generatorBytes("data = make_demo.portal_mesh([[(0, 0, 0), (0, 1, 0), (1, 1, 0)]])");
#pragma once

#include <cstdlib>
#include <string>

#include "support/TestSupport.h"

namespace halvo::test {

inline std::string generatorBytes(const std::string& script)
{
    TempDir folder;
    folder.writeFile("make.py", "import sys\nsys.dont_write_bytecode = True\nsys.path.insert(0, sys.argv[1])\n"
                                "import make_demo\n" +
                                    script + "\nopen(sys.argv[2], 'wb').write(data)\n");
    std::string command = "python3 '" + folder.path() + "/make.py' '" + std::string(HALVO_SOURCE_DIR) +
                          "/scripts' '" + folder.path() + "/data'";
    if (std::system(command.c_str()) != 0)
        return std::string();
    return folder.readFile("data");
}

} // namespace halvo::test
