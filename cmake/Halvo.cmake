# One static library per source directory. Its sources are every .cpp file in
# the folder, so a new file needs no change here.
add_library(halvo_base INTERFACE)
target_include_directories(halvo_base INTERFACE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(halvo_base INTERFACE Threads::Threads)
if(HALVO_POOLED_NEW)
  target_compile_definitions(halvo_base INTERFACE HALVO_POOLED_NEW=1)
endif()

set(HALVO_LIBRARIES "" CACHE INTERNAL "")

function(halvo_library dir)
  string(REPLACE "/" "_" target "${dir}")
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/src/${dir}/*.c)
  # The program entry is linked into Halvo alone, never into the libraries.
  list(FILTER sources EXCLUDE REGEX "/Main\\.cpp$")
  add_library(${target} STATIC ${sources})
  target_link_libraries(${target} PUBLIC halvo_base ${ARGN})
  set(HALVO_LIBRARIES ${HALVO_LIBRARIES} ${target} CACHE INTERNAL "")
endfunction()

# A test program per folder under tests/: every .cpp file there, linked with
# the whole engine, each test case run on its own by CTest.
function(halvo_test_folder dir)
  string(REPLACE "/" "_" target "test_${dir}")
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE halvo_all halvo_testsupport GTest::gtest_main GTest::gmock)
  target_compile_definitions(${target} PRIVATE HALVO_BINARY="$<TARGET_FILE:Halvo>"
                                               HALVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  add_dependencies(${target} Halvo)
  gtest_discover_tests(${target} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} DISCOVERY_TIMEOUT 60)
endfunction()
