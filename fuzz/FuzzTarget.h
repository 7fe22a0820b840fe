// Every fuzz target is linked into one program, which runs the target named by
// the name it was started under (fuzz_<target>, a link the build makes beside
// it) or else by HALVO_FUZZ_TARGET. A target's file defines its entry with
//   HALVO_FUZZ_TARGET(<target>)(const uint8_t* data, size_t size) { ... }
// The targets compile as one file: the names a target's file keeps at file
// scope (anonymous namespace too) are its own, and its checks are require().
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace halvo::fuzz {

using TargetEntry = int (*)(const uint8_t* data, size_t size);

// Lists a target in the program's table; true, for a static's initialiser.
bool addTarget(const char* name, TargetEntry entry);

// A broken promise of the code under test: the run stops, naming the target
// that runs, what failed and its detail, so libFuzzer keeps the input.
void require(bool condition, const char* what);
void require(bool condition, const char* what, const std::string& detail);
void require(bool condition, const char* what, uint64_t detail);

// A debug message handler for the messages a target expects by the thousand.
inline void quiet(int, const std::string&, const std::string&, int, const std::string&, const std::string&,
                  const std::string&)
{
}

} // namespace halvo::fuzz

#define HALVO_FUZZ_TARGET(name)                                                                              \
    static int fuzzEntry_##name(const uint8_t* data, size_t size);                                           \
    [[maybe_unused]] static const bool fuzzListed_##name = ::halvo::fuzz::addTarget(#name, &fuzzEntry_##name); \
    static int fuzzEntry_##name
