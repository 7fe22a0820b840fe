// Command lines from arbitrary bytes: a server manager or a restart passes
// them on, values and all. Parsing must never read outside the text, every
// value must keep to the parser's rules, and the masked text that goes to
// the logs must carry no password value: parsed again, each password option
// of it is empty or begins with the mask.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <string>

#include "TWMainNewRend/CommandLine.h"
#include "TWMainNewRend/SimpleParser.h"
#include "FuzzTarget.h"

using tovi::tw::SimpleParser;

namespace {

using halvo::fuzz::require;

bool isSecret(int id) { return id == tovi::tw::CLPassword || id == tovi::tw::CLReconnectPassword; }

} // namespace

HALVO_FUZZ_TARGET(simple_parser)(const uint8_t* data, size_t size)
{
    static const SimpleParser parser = [] {
        SimpleParser p('+');
        tovi::tw::addCommandLineOptions(p);
        return p;
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::list<SimpleParser::Option> options;
    bool parsed = parser.parseString(text, options);
    require(parsed == (text.find('+') != std::string::npos), "result and separator disagree", text);
    for (const SimpleParser::Option& option : options) {
        require(option.id >= 0 && option.id < tovi::tw::CLOptionCount, "unknown id", text);
        require(option.value.size() <= SimpleParser::c_maxValueLength, "over-long value", text);
        require(text.find(option.value) != std::string::npos, "value not from the text", text);
    }

    const std::string masked = parser.maskSecrets(text);
    std::list<SimpleParser::Option> again;
    parser.parseString(masked, again);
    for (const SimpleParser::Option& option : again)
        if (isSecret(option.id) && !option.value.empty())
            require(option.value.compare(0, 4, SimpleParser::c_mask) == 0, "password left in the masked text", text);
    return 0;
}
