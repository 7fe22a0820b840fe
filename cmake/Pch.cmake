# Precompiled headers: the standard library for the engine's libraries, and
# GoogleTest besides for the test programs. Each group shares one precompiled
# header, so every file of it no longer parses them again.
option(HALVO_PCH "Precompile the standard and test framework headers" ON)

set(halvo_pch_std <algorithm> <atomic> <cstdint> <cstdio> <cstring> <functional> <map> <memory> <mutex>
                  <set> <string> <string_view> <thread> <unordered_map> <vector>)

file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/generated/PchAnchor.cpp CONTENT "// Builds the shared precompiled header.\n")

# halvo_pch_target(<name> <headers>...): an object library that only builds a
# precompiled header for others to reuse.
function(halvo_pch_target name)
  add_library(${name} OBJECT ${PROJECT_BINARY_DIR}/generated/PchAnchor.cpp)
  target_precompile_headers(${name} PRIVATE ${ARGN})
endfunction()

# Lets <target> reuse the precompiled header of <pch target> when it is on.
function(halvo_use_pch target pch)
  if(HALVO_PCH)
    target_precompile_headers(${target} REUSE_FROM ${pch})
  endif()
endfunction()
