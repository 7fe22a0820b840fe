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

# Unity builds: all sources of a test folder compiled as one file, so the
# test framework's and the engine's headers and templates they share are
# compiled once per folder rather than once per file (about half the test
# programs' compile time). Names at file scope, in anonymous namespaces too,
# must then be unique within the folder; a using-directive at file scope
# reaches the files after it, so test programs build without -Wshadow.
option(HALVO_UNITY "Compile each test program as one unity file" ON)
# The engine's libraries too, in batches of 8 files: a clean build (CI's)
# then parses the shared headers an eighth as often. Off by default, so a
# developer's change rebuilds one file rather than its batch.
option(HALVO_UNITY_SOURCES "Compile the engine's libraries as unity batches" OFF)

function(halvo_use_unity target)
  if(HALVO_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    # A file's "using namespace" reaches the files after it, whose locals then
    # shadow that namespace's globals (a local renderer, a local fileManager)
    # without harm; and g++ takes a test class deriving from a fixture in an
    # anonymous namespace for a header's class once the file is included.
    target_compile_options(${target} PRIVATE -Wno-shadow)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# Lets <target> reuse the precompiled header of <pch target> when it is on.
function(halvo_use_pch target pch)
  if(HALVO_PCH)
    target_precompile_headers(${target} REUSE_FROM ${pch})
  endif()
endfunction()
