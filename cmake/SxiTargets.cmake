# Build conventions shared by every folder: one library target per subsystem folder,
# one GoogleTest program per test folder, benchmarks, tools and fuzz targets.

find_package(Threads REQUIRED)

set(SXI_COMMON_WARNINGS -Wall -Wextra)
if(SXI_WERROR)
  list(APPEND SXI_COMMON_WARNINGS -Werror)
endif()

if(SXI_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(SXI_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "SXI_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang")
  endif()
  # Everything is instrumented for coverage; only fuzz targets link the libFuzzer driver. Undefined
  # behaviour aborts, as in the test build, so that libFuzzer stops and keeps the input.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(SXI_TSAN)
  if(SXI_SANITIZE OR SXI_FUZZ)
    message(FATAL_ERROR "SXI_TSAN is a build of its own: ThreadSanitizer does not combine with SXI_SANITIZE or SXI_FUZZ")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# Adds every immediate subfolder of DIR (recursively through folders without their own
# CMakeLists.txt) that holds a CMakeLists.txt.
function(sxi_add_subdirectories dir)
  set(base ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
  if(EXISTS ${base}/CMakeLists.txt)
    add_subdirectory(${dir})
    return()
  endif()
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${base}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child})
      sxi_add_subdirectories(${child})
    endif()
  endforeach()
endfunction()

function(_sxi_common target)
  target_compile_options(${target} PRIVATE ${SXI_COMMON_WARNINGS})
  # Headers are included from the repository root: #include "sxi/core/String.h".
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# sxi_library(NAME SOURCES a.cpp b.cpp DEPS other_lib ...)
function(sxi_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  _sxi_common(${name})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} Threads::Threads)
endfunction()

# sxi_test(NAME SOURCES ... DEPS ...): a GoogleTest program whose cases CTest runs one by one.
function(sxi_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  _sxi_common(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    SXI_SOURCE_DIR="${PROJECT_SOURCE_DIR}" SXI_BINARY_DIR="${PROJECT_BINARY_DIR}")
  include(GoogleTest)
  # NO_PRETTY_VALUES: CTest names a parameterised case as GoogleTest does, not by its printed value.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "SXI_SOURCE_DIR=${PROJECT_SOURCE_DIR};SXI_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()

# sxi_tool(NAME SOURCES ... DEPS ...): a command-line program of ours.
function(sxi_tool name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  _sxi_common(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} Threads::Threads)
endfunction()

# sxi_benchmark(NAME SOURCES ... DEPS ...): a Google Benchmark program (built, never run by the tests).
function(sxi_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  _sxi_common(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark_main Threads::Threads)
endfunction()

# sxi_fuzz_target(NAME SOURCES ... DEPS ...): a libFuzzer program (SXI_FUZZ builds only). It joins
# the target fuzz_targets and has a smoke test that runs every input of fuzz/seeds/NAME once.
function(sxi_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  _sxi_common(${name})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} Threads::Threads)
  add_dependencies(fuzz_targets ${name})
  set(seeds ${PROJECT_SOURCE_DIR}/fuzz/seeds/${name})
  if(NOT IS_DIRECTORY ${seeds})
    set(seeds)  # without seeds libFuzzer runs the empty input
  endif()
  # -runs=0: the seeds only, no mutation, so the run is the same every time; a crash leaves its
  # input in the build folder.
  add_test(NAME ${name} COMMAND ${name} -runs=0 -timeout=10 ${seeds}
           WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
