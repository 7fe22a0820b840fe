// Every fuzz target is linked into one program, which runs the target named by
// the name it was started under (fuzz_<target>, a link the build makes beside
// it) or else by HALVO_FUZZ_TARGET. A target's file defines its entry with
//   HALVO_FUZZ_TARGET(<target>)(const uint8_t* data, size_t size) { ... }
#pragma once

#include <cstddef>
#include <cstdint>

namespace halvo::fuzz {

using TargetEntry = int (*)(const uint8_t* data, size_t size);

// Lists a target in the program's table; true, for a static's initialiser.
bool addTarget(const char* name, TargetEntry entry);

} // namespace halvo::fuzz

#define HALVO_FUZZ_TARGET(name)                                                                              \
    static int fuzzEntry_##name(const uint8_t* data, size_t size);                                           \
    [[maybe_unused]] static const bool fuzzListed_##name = ::halvo::fuzz::addTarget(#name, &fuzzEntry_##name); \
    static int fuzzEntry_##name
