# The engine's libraries: one static library per source folder, made of every
# .cpp file in it, so a new file needs no change here.
#
# Each library names in LINKS the folders whose headers it includes (Platform
# <- Engine <- game <- program). The names are kept as a property, not as
# target_link_libraries between our libraries: programs link the whole closure
# of what they use, every library whole (objects that only register themselves
# at static initialisation must stay), and a library cycle the design has would
# otherwise be repeated on the link line. scripts/check_layering.sh holds every
# include and every undefined symbol of a library to its list.
add_library(halvo_base INTERFACE)
target_include_directories(halvo_base INTERFACE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(halvo_base INTERFACE Threads::Threads)
if(HALVO_POOLED_NEW)
  target_compile_definitions(halvo_base INTERFACE HALVO_POOLED_NEW=1)
endif()
# The engine's memory pools hand out heap blocks, which the sanitizers watch.
if(HALVO_SANITIZE)
  target_compile_definitions(halvo_base INTERFACE HALVO_SANITIZE=1)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/Pch.cmake)
halvo_pch_target(halvo_pch_engine ${halvo_pch_std})
target_link_libraries(halvo_pch_engine PRIVATE halvo_base)

set_property(GLOBAL PROPERTY HALVO_LIBRARIES "")
set(HALVO_UNITY_PENDING_FOLDERS "")
# Files per unity batch of a library; 0 puts a whole library in one batch,
# which parses the shared headers once per library.
set(HALVO_UNITY_BATCH 8 CACHE STRING "Files per unity batch of an engine library (0: one batch)")
set_property(GLOBAL PROPERTY HALVO_MODULES "")

# "Engine/IoFile" -> "Engine_IoFile"
function(halvo_target_name out dir)
  string(REPLACE "/" "_" name "${dir}")
  set(${out} ${name} PARENT_SCOPE)
endfunction()

# halvo_library(<folder> [LINKS <folders>...] [PACKAGES <imported targets>...])
function(halvo_library dir)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LINKS;PACKAGES;SOURCES")
  halvo_target_name(target ${dir})
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/src/${dir}/*.c)
  # The program entry is linked into Halvo alone, never into the libraries.
  list(FILTER sources EXCLUDE REGEX "/Main\\.cpp$")
  add_library(${target} STATIC ${sources} ${arg_SOURCES})
  target_link_libraries(${target} PUBLIC halvo_base ${arg_PACKAGES})
  set_target_properties(${target} PROPERTIES HALVO_FOLDER "${dir}" HALVO_LINKS "${arg_LINKS}")
  set_property(GLOBAL APPEND PROPERTY HALVO_LIBRARIES ${target})
  # Unity batches need names at file scope (anonymous namespaces and statics
  # too) unique within the folder; the folders listed in
  # HALVO_UNITY_PENDING_FOLDERS are not there yet and compile file by file.
  if(HALVO_UNITY_SOURCES AND NOT dir IN_LIST HALVO_UNITY_PENDING_FOLDERS)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${HALVO_UNITY_BATCH})
  endif()
endfunction()

# halvo_module(<folder> [LINKS ...] [PACKAGES ...]): a library with a module
# object, in module array order. A folder without a Module.cpp of its own gets
# a placeholder module made in the build tree, so adding the real one there
# needs no other change. Every module object is a Core class.
function(halvo_module dir)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LINKS;PACKAGES")
  halvo_target_name(target ${dir})
  get_filename_component(name ${dir} NAME)
  set(placeholder "")
  if(NOT EXISTS ${PROJECT_SOURCE_DIR}/src/${dir}/Module.cpp)
    set(placeholder ${PROJECT_BINARY_DIR}/generated/${dir}/Module.cpp)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/PlaceholderModule.cpp.in ${placeholder} @ONLY)
    set_source_files_properties(${placeholder} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
  set(links ${arg_LINKS})
  if(NOT dir STREQUAL "Engine/Core")
    list(APPEND links Engine/Core)
    list(REMOVE_DUPLICATES links)
  endif()
  halvo_library(${dir} LINKS ${links} PACKAGES ${arg_PACKAGES} SOURCES ${placeholder})
  set_property(GLOBAL APPEND PROPERTY HALVO_MODULES ${dir})
endfunction()

# Writes the module array of all modules declared so far into <program folder>
# and makes the program library link every module.
function(halvo_module_array program_dir)
  get_property(modules GLOBAL PROPERTY HALVO_MODULES)
  set(HALVO_MODULE_DECLARATIONS "")
  set(HALVO_MODULE_FACTORIES "")
  foreach(dir IN LISTS modules)
    halvo_target_name(target ${dir})
    string(APPEND HALVO_MODULE_DECLARATIONS "IModule* createModule_${target}();\n")
    string(APPEND HALVO_MODULE_FACTORIES "        createModule_${target},\n")
  endforeach()
  set(array ${PROJECT_BINARY_DIR}/generated/${program_dir}/ModuleArray.cpp)
  configure_file(${PROJECT_SOURCE_DIR}/src/${program_dir}/ModuleArray.cpp.in ${array} @ONLY)
  halvo_target_name(program ${program_dir})
  target_sources(${program} PRIVATE ${array})
  get_target_property(links ${program} HALVO_LINKS)
  list(APPEND links ${modules})
  list(REMOVE_ITEM links ${program_dir})
  list(REMOVE_DUPLICATES links)
  set_target_properties(${program} PROPERTIES HALVO_LINKS "${links}")
endfunction()

# Gives every library the precompiled header made with its own options: the
# libraries the fuzz targets link are built for fuzzing (see fuzz/), and the
# few optimised apart from them have none.
function(halvo_assign_pch)
  get_property(libraries GLOBAL PROPERTY HALVO_LIBRARIES)
  foreach(lib IN LISTS libraries)
    get_target_property(fuzzed ${lib} HALVO_FUZZED)
    if(fuzzed STREQUAL "FAST")
      continue()
    elseif(fuzzed)
      halvo_use_pch(${lib} halvo_pch_fuzz)
    else()
      halvo_use_pch(${lib} halvo_pch_engine)
    endif()
  endforeach()
endfunction()

# The folders the fuzz build keeps optimised whatever HALVO_FUZZ_OPT says
# (fuzz/CMakeLists.txt says why).
set(HALVO_FUZZ_FAST_FOLDERS Engine/Math Engine/Geom Engine/GeomBase Engine/GeomPatchTerrain Engine/WorldObject
    AIPathFinding)

# The targets of the given folders and of every folder they link, directly or
# not.
function(halvo_link_closure out)
  set(pending ${ARGN})
  set(seen "")
  while(pending)
    list(POP_FRONT pending dir)
    halvo_target_name(target ${dir})
    if(target IN_LIST seen)
      continue()
    endif()
    if(NOT TARGET ${target})
      message(FATAL_ERROR "No library for folder '${dir}'")
    endif()
    list(APPEND seen ${target})
    get_target_property(links ${target} HALVO_LINKS)
    if(links)
      list(APPEND pending ${links})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Links a program with the given folders' libraries and all they use, each
# library whole and once.
function(halvo_link_folders target)
  halvo_link_closure(libraries ${ARGN})
  # The fuzz build optimises a few folders (fuzz/CMakeLists.txt): their
  # libraries come first, as the first copy of an inline function the linker
  # meets is the one every caller runs, and theirs are optimised (a level
  # load under the sanitizers then takes a fifth less).
  if(HALVO_FUZZ)
    set(first "")
    set(rest "")
    foreach(lib IN LISTS libraries)
      get_target_property(dir ${lib} HALVO_FOLDER)
      if(dir IN_LIST HALVO_FUZZ_FAST_FOLDERS)
        list(APPEND first ${lib})
      else()
        list(APPEND rest ${lib})
      endif()
    endforeach()
    set(libraries ${first} ${rest})
  endif()
  foreach(lib IN LISTS libraries)
    target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
  endforeach()
  target_link_libraries(${target} PRIVATE halvo_base)
endfunction()

# The table the layering check reads: one line per library, its folder, its
# archive and the folders it links.
function(halvo_write_layering file)
  get_property(libraries GLOBAL PROPERTY HALVO_LIBRARIES)
  set(text "")
  foreach(lib IN LISTS libraries)
    get_target_property(dir ${lib} HALVO_FOLDER)
    get_target_property(links ${lib} HALVO_LINKS)
    if(NOT links)
      set(links "")
    endif()
    string(REPLACE ";" " " links "${links}")
    string(APPEND text "${dir}|$<TARGET_FILE:${lib}>|${links}\n")
  endforeach()
  file(GENERATE OUTPUT ${file} CONTENT "${text}")
endfunction()

# The tests of a folder under tests/: every .cpp file there, linked with the
# library of the same folder (or of the nearest folder above it that has one),
# what it links, and the folders named after LINKS. Folders that link the same
# libraries share one test program (halvo_test_programs): a link per folder
# cost more than compiling the tests. Linking more than a folder links would
# change what its tests see (what registers itself at start-up). CTest still runs each folder on its own
# (test_<folder>, "--folder=<folder>" of its program) with all its cases: a
# process per case costs more than the cases themselves (run one with
# --gtest_filter).
function(halvo_test_folder dir)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LINKS")
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(library ${dir})
  halvo_target_name(library_target ${library})
  while(NOT TARGET ${library_target} AND library MATCHES "/")
    get_filename_component(library ${library} DIRECTORY)
    halvo_target_name(library_target ${library})
  endwhile()
  halvo_link_closure(libraries ${library} ${arg_LINKS})
  list(SORT libraries)
  # A global test environment (the engine started before the first test)
  # reaches every test of its program: a folder that registers its own runs
  # alone, and one that uses a shared one only beside folders that use the
  # same. A folder's own environment made through support/FolderEnvironment.h
  # starts with that folder's tests only, so such folders share a program.
  set(environment "")
  get_property(environment_headers GLOBAL PROPERTY HALVO_TEST_ENVIRONMENT_HEADERS)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} registers REGEX "AddGlobalTestEnvironment")
    if(registers)
      set(environment "${dir}")
      break()
    endif()
    foreach(header IN LISTS environment_headers)
      file(STRINGS ${source} includes REGEX "#include \"support/${header}\"")
      if(includes)
        list(APPEND environment ${header})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES environment)
  set(gl OFF)
  if(dir IN_LIST HALVO_GL_TEST_DIRS)
    set(gl ON)
  endif()
  string(REPLACE "/" "_" program "tests_${dir}")
  if(dir IN_LIST HALVO_TEST_ALONE_DIRS)
    set(environment "${dir}")
    string(REPLACE "/" "_" program "test_${dir}")
  endif()
  string(MD5 key "${libraries}|${environment}|${gl}")
  get_property(keys GLOBAL PROPERTY HALVO_TEST_GROUPS)
  if(NOT key IN_LIST keys)
    set_property(GLOBAL APPEND PROPERTY HALVO_TEST_GROUPS ${key})
    set_property(GLOBAL PROPERTY HALVO_TEST_GROUP_${key}_PROGRAM ${program})
    set_property(GLOBAL PROPERTY HALVO_TEST_GROUP_${key}_GL ${gl})
    set_property(GLOBAL PROPERTY HALVO_TEST_GROUP_${key}_LINKS ${library} ${arg_LINKS})
  endif()
  set_property(GLOBAL APPEND PROPERTY HALVO_TEST_GROUP_${key}_DIRS ${dir})
  foreach(source IN LISTS sources)
    # Each folder stays one unity file of its own, as names at file scope are
    # unique within a folder only.
    set_source_files_properties(${source} PROPERTIES UNITY_GROUP "${dir}")
  endforeach()
  set_property(GLOBAL APPEND PROPERTY HALVO_TEST_GROUP_${key}_SOURCES ${sources})
endfunction()

# The test program of each group of folders, named after its first folder
# (tests_<folder>), and a CTest test per folder. A folder in
# HALVO_TEST_ALONE_DIRS keeps a program of its own, test_<folder>. Call where the tests are
# added.
function(halvo_test_programs)
  get_property(keys GLOBAL PROPERTY HALVO_TEST_GROUPS)
  foreach(key IN LISTS keys)
    get_property(dirs GLOBAL PROPERTY HALVO_TEST_GROUP_${key}_DIRS)
    get_property(sources GLOBAL PROPERTY HALVO_TEST_GROUP_${key}_SOURCES)
    get_property(links GLOBAL PROPERTY HALVO_TEST_GROUP_${key}_LINKS)
    get_property(gl GLOBAL PROPERTY HALVO_TEST_GROUP_${key}_GL)
    get_property(target GLOBAL PROPERTY HALVO_TEST_GROUP_${key}_PROGRAM)
    add_executable(${target} ${sources})
    halvo_link_folders(${target} ${links})
    target_link_libraries(${target} PRIVATE halvo_test_base halvo_testsupport halvo_test_main)
    halvo_use_pch(${target} halvo_pch_tests)
    halvo_use_unity(${target})
    add_dependencies(${target} Halvo)
    if(gl)
      set_property(GLOBAL APPEND PROPERTY HALVO_GL_TEST_PROGRAMS ${target})
      # The sanitizer build never runs them, so it does not build them either.
      if(HALVO_SANITIZE)
        set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
      endif()
    endif()
    foreach(dir IN LISTS dirs)
      string(REPLACE "/" "_" name "test_${dir}")
      add_test(NAME ${name} COMMAND ${target} --folder=${dir} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
      set_property(GLOBAL PROPERTY HALVO_TEST_PROGRAM_${name} ${target})
      # Folders that draw through OpenGL run in the shipped build's pass only;
      # the software rasterizer keeps two cores busy (scripts/test.sh).
      if(gl)
        set_tests_properties(${name} PROPERTIES LABELS gl PROCESSORS 2)
      endif()
    endforeach()
  endforeach()
endfunction()
