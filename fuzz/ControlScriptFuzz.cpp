// Control-map script lines and general options files from random bytes:
// every line goes to each input table's reader (a default pass and a normal
// one), the slots stay within their ids, and what a table then writes reads
// back as the same lines; the player name of an options file never holds a
// character that would break its line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzTarget.h"
#include "TWGame/ControlBindings.h"
#include "TWGame/Profiles.h"

HALVO_FUZZ_TARGET(control_script)(const uint8_t* data, size_t size)
{
    using namespace tovi::tw;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string name = playerNameFromOptions(text, "Player");
    if (name.empty() || name.find_first_of("\r\n\"\\") != std::string::npos)
        std::abort();

    ControlBindings bindings;
    for (bool defaultPass : {true, false}) {
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
            for (int kind = CTCommonGame; kind <= CTAir; ++kind)
                bindings.readControlLine(line, ControlBindings::table(ControlTable(kind)), ControlTable(kind),
                                         defaultPass);
    }
    for (int kind = CTCommonGame; kind <= CTAir; ++kind) {
        const auto& table = ControlBindings::table(ControlTable(kind));
        const std::string written = bindings.writeControlTable(table);
        if (written.find('\r') != std::string::npos)
            std::abort();
        // Lines written from what was read are read again without a loss: writing the copy gives the same text.
        ControlBindings copy;
        std::istringstream again(written);
        for (std::string line; std::getline(again, line);)
            copy.readControlLine(line, table, ControlTable(kind), false);
        if (copy.writeControlTable(table) != written)
            std::abort();
    }
    return 0;
}
