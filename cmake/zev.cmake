# Build conventions shared by every component of the tree.
#
#   zev_library(<name> SOURCES ... [DEPS ...])   one component = one library
#   zev_test(<name> SOURCES ... [DEPS ...])      GoogleTest binary, one CTest test per case
#   zev_bench(<name> SOURCES ... [DEPS ...])     Google Benchmark binary for ./zev bench

set(ZEV_WARNINGS -Wall -Wextra -Wformat=2 -Wno-format-nonliteral -Wno-format-truncation -Wshadow=local -Wno-missing-field-initializers)
if(ZEV_SANITIZE)
  # GCC's flow analysis gives false "maybe uninitialized" reports under the sanitizers.
  list(APPEND ZEV_WARNINGS -Wno-maybe-uninitialized)
endif()
if(ZEV_WERROR)
  list(APPEND ZEV_WARNINGS -Werror)
endif()

# Production code follows the system's conventions: result codes, no exceptions,
# and a failing operator new returns null, which `new` expressions then check.
set(ZEV_PRODUCT_FLAGS -fno-exceptions -fcheck-new)

function(zev_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PUBLIC_INCLUDE" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${ARG_PUBLIC_INCLUDE})
  target_compile_options(${name} PRIVATE ${ZEV_WARNINGS} ${ZEV_PRODUCT_FLAGS})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

function(zev_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${ZEV_WARNINGS} ${ZEV_PRODUCT_FLAGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZEV_BIN_DIR} ENABLE_EXPORTS ON)
endfunction()

function(zev_test name)
  if(NOT ZEV_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${ZEV_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} zev_testing GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZEV_TEST_BIN_DIR})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${ARG_TIMEOUT})
endfunction()

function(zev_bench name)
  if(NOT ZEV_BENCH)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${ZEV_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZEV_BENCH_BIN_DIR})
endfunction()
