# Build conventions shared by every component of the tree.
#
#   zev_library(<name> SOURCES ... [DEPS ...])   one component = one library
#   zev_test(<name> SOURCES ... [DEPS ...] [CPUS 2])  GoogleTest binary, one CTest test per case
#                                                (label "case") and one for the whole binary
#                                                in one process; ./zev test runs the whole ones;
#                                                CPUS: the whole one keeps about a core busy
#   zev_test_support(<name> SOURCES ... [DEPS ...])  test sources shared by several test
#                                                binaries, compiled once and linked by each
#   zev_bench(<name> SOURCES ... [DEPS ...])     Google Benchmark binary for ./zev bench
#   zev_fuzz(<name> SOURCES ... [DEPS ...])      libFuzzer target for ./zev fuzz; its seeds
#                                                in fuzz/corpus/<name>/ are replayed by the suite

if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # the same set as GCC's: clang's -Wall also flags unused private fields and constants, which GCC leaves
  set(ZEV_WARNINGS -Wall -Wextra -Wformat=2 -Wno-format-nonliteral -Wno-missing-field-initializers -Wno-unused-parameter
      -Wno-unused-private-field -Wno-unused-const-variable)
else()
  set(ZEV_WARNINGS -Wall -Wextra -Wformat=2 -Wno-format-nonliteral -Wno-format-truncation -Wshadow=local -Wno-missing-field-initializers)
endif()
if(ZEV_SANITIZE AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # GCC's flow analysis gives false "maybe uninitialized" reports under the sanitizers.
  list(APPEND ZEV_WARNINGS -Wno-maybe-uninitialized)
endif()
if(ZEV_WERROR)
  list(APPEND ZEV_WARNINGS -Werror)
endif()

# Test sources are compiled without optimisation in the sanitizer build: the
# assertion macros make them the largest units of the tree, and at -O0 they
# build about three times faster; the code under test keeps its -O1. They
# keep AddressSanitizer but not the undefined-behaviour checks, which made
# their compile about 1.6 times longer; the code under test keeps both. Nor
# the guards around their own stack variables (GCC): each assertion makes a
# few temporaries, and guarding them took a quarter of a test unit's compile
# with GCC, a seventh with clang (8-22 % in eight units measured side by
# side); their heap and global bounds stay checked, and the code under test
# keeps its stack guards. With GCC their checks are calls into the
# sanitizer's runtime rather than code inlined at each access (a twentieth
# less of the test units' compile, every access still checked; with clang no
# gain); the code under test keeps them inline, as most of the suite's run
# time is spent there.
if(ZEV_SANITIZE AND CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(ZEV_TEST_OPT -O0 -fno-sanitize=undefined)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(APPEND ZEV_TEST_OPT --param=asan-stack=0 --param=asan-instrumentation-with-call-threshold=0)
  elseif(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # the only -mllvm of the options (CMake merges a repeated option away)
    list(APPEND ZEV_TEST_OPT -mllvm -asan-stack=0)
  endif()
else()
  set(ZEV_TEST_OPT)
endif()
# Test sources optimised without sanitizers: GCC 12 reports accesses out of
# bounds and reads of uninitialised bytes inside the standard library's
# vector insertion and initializer lists, on paths that cannot be taken (the
# tests' small byte vectors). The code under test keeps both warnings; the
# sanitizer build checks the tests' own bounds at run time.
if(NOT ZEV_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12)
  list(APPEND ZEV_TEST_OPT -Wno-array-bounds -Wno-stringop-overread -Wno-maybe-uninitialized)
endif()

# Production code follows the system's conventions: result codes and no
# exceptions; a failing throwing operator new ends the unit as a fatal error,
# the nothrow forms return null for their callers to check.
set(ZEV_PRODUCT_FLAGS -fno-exceptions -fcheck-new)

# A target reuses a header precompiled once for many: the header's own
# target (an object library of one empty source) is made by the first
# target that asks, with the options those targets compile with, linked to
# LINK for its include folders and definitions.
function(zev_reuse_pch target pch)
  cmake_parse_arguments(ARG "" "" "OPTIONS;LINK;HEADERS" ${ARGN})
  if(NOT TARGET ${pch})
    add_library(${pch} OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch_carrier.cpp)
    target_compile_options(${pch} PRIVATE ${ARG_OPTIONS})
    if(ARG_LINK)
      target_link_libraries(${pch} PRIVATE ${ARG_LINK})
    endif()
    target_precompile_headers(${pch} PRIVATE ${ARG_HEADERS})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      # the header's own files' times left out of it, so that the compiler cache can reuse its users
      target_compile_options(${pch} PRIVATE -Xclang -fno-pch-timestamp)
    endif()
  endif()
  target_precompile_headers(${target} REUSE_FROM ${pch})
endfunction()

# The standard headers that most product units include, most of them through
# the platform's and the managers' own headers (<string> and <mutex> in more
# than half of the units, some 30,000 lines each), precompiled once with the
# product's flags and reused by every library and program. A unit that
# includes none of them pays about 0.1 s to load it, one that does saves
# 0.3-0.5 s of its parse. Standard headers only, each of them included by
# many units already; those only a few units use (<cmath>, <map>, <chrono>)
# are left out, as every unit would pay for loading them.
function(zev_product_pch target)
  zev_reuse_pch(${target} zev_product_pch OPTIONS ${ZEV_WARNINGS} ${ZEV_PRODUCT_FLAGS}
                HEADERS <cstring> <cstdio> <cstdlib> <cerrno> <new> <string> <mutex> <atomic> <vector>)
endfunction()

function(zev_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PUBLIC_INCLUDE" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  zev_product_pch(${name})
  # The log and shared helpers (mcl/public) and the managers they report to
  # use each other: a link may have to pass that group of archives three
  # times (two were too few for an optimised build).
  set_target_properties(${name} PROPERTIES LINK_INTERFACE_MULTIPLICITY 3)
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${ARG_PUBLIC_INCLUDE})
  target_compile_options(${name} PRIVATE ${ZEV_WARNINGS} ${ZEV_PRODUCT_FLAGS})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

function(zev_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  zev_product_pch(${name})
  target_compile_options(${name} PRIVATE ${ZEV_WARNINGS} ${ZEV_PRODUCT_FLAGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZEV_BIN_DIR} ENABLE_EXPORTS ON)
endfunction()

# GoogleTest's header and the standard headers every test uses, precompiled
# once with the flags of the test sources and reused by every test binary
# (about 1.4 s of each test unit in the sanitizer build is that header).
function(zev_test_pch target)
  zev_reuse_pch(${target} zev_test_pch OPTIONS ${ZEV_WARNINGS} ${ZEV_TEST_OPT} LINK GTest::gtest
                HEADERS <gtest/gtest.h> <string> <vector> <memory> <functional> <sstream> <cstring> <cstdio> <cstdlib>)
endfunction()

function(zev_test name)
  if(NOT ZEV_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "NOT_WHOLE" "TIMEOUT;CPUS" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${ZEV_WARNINGS} ${ZEV_TEST_OPT})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} zev_testing GTest::gtest_main)
  zev_test_pch(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZEV_TEST_BIN_DIR})
  # The sources of one test binary compile as one unit: each test source
  # repeats the same inline code of GoogleTest and the standard library, which
  # a unit of its own generated again (about 0.5 s a source before its tests).
  list(LENGTH ARG_SOURCES n_sources)
  if(n_sources GREATER 1)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  # One test per case, to run or debug a case alone (ctest -R); the suite
  # leaves them out (ctest -LE case): every case runs in the whole run below.
  # Listing them runs every test binary once at its build, so the suite's own
  # build (./zev test) goes without.
  if(ZEV_TEST_CASES OR ARG_NOT_WHOLE)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS case)
  endif()
  # The binary once more as a whole, every case in one process: a case that
  # leaves a singleton, a task or a board file behind fails the cases after it.
  if(NOT ARG_NOT_WHOLE)
    add_test(NAME ${name}.whole COMMAND ${name})
    # the longest first: a long run started last would hold the suite's end alone
    set(whole_timeout 600)
    if(ARG_TIMEOUT GREATER whole_timeout)
      set(whole_timeout ${ARG_TIMEOUT})
    endif()
    set_tests_properties(${name}.whole PROPERTIES TIMEOUT ${whole_timeout} COST ${ARG_TIMEOUT})
    # Most whole tests wait on a unit's board time and a peer's answers for
    # most of their run, and ./zev test runs a few more of them than there
    # are cores; one that keeps a core busy counts as two of those, so that
    # no more of them run at once than the cores can carry.
    if(ARG_CPUS)
      set_tests_properties(${name}.whole PROPERTIES PROCESSORS ${ARG_CPUS})
    endif()
  endif()
endfunction()

# Objects rather than a static archive: every binary that links it gets every
# object, so nothing a shared source defines is dropped for being unreferenced.
function(zev_test_support name)
  if(NOT ZEV_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} OBJECT ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  target_compile_options(${name} PRIVATE ${ZEV_WARNINGS} ${ZEV_TEST_OPT})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

function(zev_bench name)
  if(NOT ZEV_BENCH)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${ZEV_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  # bench_board.h: a board root of the run's own; source_tree.h: peer scripts of the tree
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/platform/testing)
  target_compile_definitions(${name} PRIVATE ZEV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZEV_BENCH_BIN_DIR})
endfunction()

# A fuzz target: one source with LLVMFuzzerTestOneInput that feeds its bytes
# to a parser through the same entry the unit uses, and a seed corpus of valid
# inputs in fuzz/corpus/<name>/ beside it. The clang build of ./zev fuzz
# (ZEV_FUZZ) links it with libFuzzer as fuzz_<name>; the test build links it
# with the seed replay and runs every seed once as the test fuzz_replay.<name>.
function(zev_fuzz name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${name})
  if(ZEV_FUZZ)
    add_executable(fuzz_${name} ${ARG_SOURCES})
    target_compile_options(fuzz_${name} PRIVATE ${ZEV_WARNINGS})
    target_link_libraries(fuzz_${name} PRIVATE ${ARG_DEPS})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    file(APPEND ${CMAKE_BINARY_DIR}/fuzz_targets.txt "${name} ${corpus}\n")
  elseif(ZEV_TESTS)
    # the replay's main, compiled once for every target
    if(NOT TARGET zev_fuzz_replay_main)
      add_library(zev_fuzz_replay_main STATIC ${PROJECT_SOURCE_DIR}/tools/fuzz/replay_main.cpp)
      target_compile_options(zev_fuzz_replay_main PRIVATE ${ZEV_WARNINGS})
    endif()
    add_executable(${name}_fuzz_replay ${ARG_SOURCES})
    # A replay of harness sources alone (fuzz/, tests/) builds as the test
    # sources do: the parsers it feeds are in the libraries it links, with the
    # product's flags. One that compiles a product source itself keeps them.
    set(replay_opt ${ZEV_TEST_OPT})
    foreach(src ${ARG_SOURCES})
      if(NOT src MATCHES "(^|/)(fuzz|tests|testing)/")
        set(replay_opt)
      endif()
    endforeach()
    target_compile_options(${name}_fuzz_replay PRIVATE ${ZEV_WARNINGS} ${replay_opt})
    target_link_libraries(${name}_fuzz_replay PRIVATE ${ARG_DEPS} zev_fuzz_replay_main)
    set_target_properties(${name}_fuzz_replay PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZEV_TEST_BIN_DIR})
    add_test(NAME fuzz_replay.${name} COMMAND ${name}_fuzz_replay ${corpus})
    set_tests_properties(fuzz_replay.${name} PROPERTIES TIMEOUT 120 ENVIRONMENT "ZEV_TIME_SCALE=100000")
  endif()
endfunction()
