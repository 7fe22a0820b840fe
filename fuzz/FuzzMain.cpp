// libFuzzer's entry for the fuzz program: the target is picked once, before
// the first input, and every input goes to it.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "FuzzTarget.h"

namespace halvo::fuzz {

namespace {

// Filled by the targets' static initialisers, so it must exist before any.
std::map<std::string, TargetEntry>& targets()
{
    static std::map<std::string, TargetEntry> table;
    return table;
}

TargetEntry chosen = nullptr;
std::string chosenName;

// Picks the target of that name when there is one.
void choose(const std::string& name)
{
    auto found = targets().find(name);
    if (found != targets().end()) {
        chosen = found->second;
        chosenName = name;
    }
}

[[noreturn]] void fail(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "%s fuzz: %s%s\n", chosenName.c_str(), what, detail.c_str());
    std::abort();
}

} // namespace

void require(bool condition, const char* what)
{
    if (!condition)
        fail(what, "");
}

void require(bool condition, const char* what, const std::string& detail)
{
    if (!condition)
        fail(what, " \"" + detail + "\"");
}

void require(bool condition, const char* what, uint64_t detail)
{
    if (!condition)
        fail(what, " (" + std::to_string(detail) + ")");
}

bool addTarget(const char* name, TargetEntry entry)
{
    if (!targets().emplace(name, entry).second) {
        std::fprintf(stderr, "fuzz target '%s' is defined twice\n", name);
        std::abort();
    }
    return true;
}

} // namespace halvo::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    using namespace halvo::fuzz;
    // The name it runs under first: a shell may still hold the variable
    // from a run of another target.
    std::string self = (*argv)[0];
    self = self.substr(self.find_last_of('/') + 1);
    if (self.rfind("fuzz_", 0) == 0)
        choose(self.substr(5));
    const char* named = std::getenv("HALVO_FUZZ_TARGET");
    if (chosen == nullptr && named != nullptr)
        choose(named);
    if (chosen == nullptr) {
        std::fprintf(stderr, "no fuzz target named by '%s' or HALVO_FUZZ_TARGET='%s'; run it as fuzz_<target> "
                             "or set HALVO_FUZZ_TARGET to one of:\n", self.c_str(), named ? named : "");
        for (const auto& [name, entry] : targets())
            std::fprintf(stderr, "  %s\n", name.c_str());
        std::exit(2);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return halvo::fuzz::chosen(data, size);
}
