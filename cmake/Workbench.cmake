# Small helpers so that adding a source file never needs a CMake edit.

# gw_library(<name> <STATIC|SHARED|OBJECT> DIRS <dir>... [LIBS <lib>...])
# Builds <name> from every *.cpp directly inside the given folders (relative
# to the calling CMakeLists.txt). Nothing is created when no source exists
# yet, so callers test `if(TARGET ...)`. LIBS that are not targets (yet) are
# left out: folders are added platform, widgets, decoder, app, so a library
# only names libraries of earlier folders or earlier in its own file. Headers are included from the
# source root: #include "app/extraction/log_checks.h".
function(gw_library name kind)
  cmake_parse_arguments(A "" "" "DIRS;LIBS" ${ARGN})
  set(srcs)
  foreach(d IN LISTS A_DIRS)
    file(GLOB s CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp")
    list(APPEND srcs ${s})
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_library(${name} ${kind} ${srcs})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
  foreach(l IN LISTS A_LIBS)
    if(TARGET ${l})
      target_link_libraries(${name} PUBLIC ${l})
    endif()
  endforeach()
endfunction()

# gw_test_program(<target>): what every GoogleTest program shares.
# - ctest starts a test program once per test, some thousand times a run, and
#   under the sanitizers a position-independent program has over a million
#   relocations of its own data for the loader to apply at every start (about
#   a third of the start's time): test programs are linked position-dependent.
#   The libraries they test are built as always.
# - With GW_TEST_PCH, the headers nearly every test file includes are parsed
#   once per test program instead of once per file. Each file still includes
#   what it uses, so the tree also builds without it.
# - With GW_TEST_CODE_O0, the test programs' own files are compiled without
#   optimisation (the code they test keeps the build type's flags). Under the
#   sanitizers optimising GoogleTest's expanded assertions takes about half of
#   a test file's compile time and buys nothing: the libraries, the program and
#   the stand-ins the tests run are built as before.
# - The programs a test program starts get none of the descriptors its caller
#   handed it beyond standard input, output and error
#   (tests/start/caller_descriptors.cpp): a lock the caller holds on one
#   (`flock FILE tools/test-all`) never reaches the programs under test.
function(gw_test_program name)
  target_link_options(${name} PRIVATE -no-pie)
  target_sources(${name} PRIVATE "${CMAKE_SOURCE_DIR}/tests/start/caller_descriptors.cpp")
  if(GW_TEST_CODE_O0)
    target_compile_options(${name} PRIVATE -O0)
  endif()
  if(GW_TEST_PCH)
    target_precompile_headers(${name} PRIVATE
      <gtest/gtest.h> <algorithm> <chrono> <cmath> <cstdint> <cstdio> <cstdlib> <cstring>
      <fstream> <functional> <map> <memory> <sstream> <string> <thread> <vector>)
  endif()
endfunction()

# gw_test_area(<name> DIRS <dir>... [LIBS <lib>...])
# One GoogleTest program from every *.cpp below the given folders (relative to
# tests/). LIBS that do not exist (yet) are left out.
function(gw_test_area name)
  cmake_parse_arguments(A "" "" "DIRS;LIBS" ${ARGN})
  set(srcs)
  foreach(d IN LISTS A_DIRS)
    file(GLOB_RECURSE s CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp")
    list(APPEND srcs ${s})
  endforeach()
  if(NOT srcs)
    return()
  endif()
  # Every test program carries LeakSanitizer's suppressions (font caches).
  add_executable(${name} ${srcs} "${CMAKE_SOURCE_DIR}/tests/lsan/lsan_suppressions.cpp")
  foreach(l IN LISTS A_LIBS)
    if(TARGET ${l})
      target_link_libraries(${name} PRIVATE ${l})
    endif()
  endforeach()
  target_link_libraries(${name} PRIVATE test_support GTest::gmock GTest::gtest GTest::gtest_main)
  gw_test_program(${name})
  # No GW_SHARED_DATA_DIR in the tests' environment: the caller's own value
  # reaches them, and the cache value is the compiled-in default.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES LABELS ${name})
endfunction()

# gw_bench(<name> SOURCES <file>... [LIBS <lib>...]): a Google Benchmark program.
function(gw_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  foreach(l IN LISTS A_LIBS)
    if(TARGET ${l})
      target_link_libraries(${name} PRIVATE ${l})
    endif()
  endforeach()
  target_link_libraries(${name} PRIVATE test_support benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE GW_SHARED_DATA_DIR_DEFAULT="${GW_SHARED_DATA_DIR}")
endfunction()
