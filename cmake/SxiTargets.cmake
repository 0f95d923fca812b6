# Build conventions shared by every folder: one library target per subsystem folder,
# one GoogleTest program per test folder, benchmarks, tools and fuzz targets.
#
# Two platforms, one source tree. The portable code (the Sxi core, the Wi-Fi model, the download
# helper, the setup engine) is compiled twice: NAME_win over the Windows half of the Sxi library
# (sxi_win_system) and the Windows stand-in (host_win), NAME_mac over the Mac half
# (sxi_mac_system) and the Mac stand-in (host_mac). Each variant carries SXI_PLATFORM_WIN=1 or
# SXI_PLATFORM_MAC=1 to everything built on it, and a portable library's dependencies on other
# portable libraries resolve to the same platform's variants. The plain name (sxi_core,
# setup_engine, ...) is an alias of the Windows variant, the reference build, so tools and the
# Windows-only libraries keep linking it.
#
# Layering: the QUILL libraries (quill_runtime, quill_client, quill_generated) take no Sxi type and
# include no Sxi header, so they stay single libraries that both variants link; only the helper
# that writes downloads into a Sxi::File (quill_curl_file) is portable. A library that includes a
# Sxi header must be a portable library, since a shared header may differ between the platforms.
# The platform-split test (tests/platform-split) checks every object of the variants against the
# other platform's folders.
#
# Each target declares its platform where it is made: the helpers below take PLATFORM win or
# PLATFORM mac (a target of neither takes none) and set the target's property SXI_PLATFORM; the
# portable helpers set it on each variant, with SXI_PORTABLE_VARIANT. When the configuration ends,
# every target, its platform and the platform halves it links are written to
# sxi-target-platforms.json, which the platform-split check reads: it checks each target by its own
# declaration; a source of a platform's folder (a folder named mac or win on its path) in a target
# that declares another platform, or none, is an offence too, and so is a target that links a
# platform's half (sxi_win_system or host_win, sxi_mac_system or host_mac, itself or through its
# dependencies) without declaring that platform, or links both halves. A target that declares no
# platform is listed with the platforms of the targets that link it, and checked by their rules.

find_package(Threads REQUIRED)

# lld links several times faster than GNU ld; every test build links about a hundred programs.
if(SXI_LLD)
  find_program(SXI_LLD_PROGRAM ld.lld)
  include(CheckLinkerFlag)
  if(SXI_LLD_PROGRAM)
    check_linker_flag(CXX -fuse-ld=lld SXI_LINKER_TAKES_LLD)
  endif()
  if(SXI_LINKER_TAKES_LLD)
    add_link_options(-fuse-ld=lld)
  else()
    message(NOTICE "lld is not installed: linking with the compiler's default linker, which takes longer "
                   "(scripts/install-deps installs lld)")
  endif()
endif()

# Shared libraries (the test builds): each program links the libraries it uses instead of copying
# them in, which makes a link a fraction of the work and a build a fraction of the disk. Every
# library of ours is then shared, so each one, and the process-wide state it holds (the current
# simulated machine, the Sxi library's objects, the trace lock, the SUI registries), is loaded once
# per process. The exception: a library that links GoogleTest stays static, since GoogleTest is a
# static library whose state must exist once, in the test program; such a library is only ever
# linked into test programs. All libraries go to one folder, which the programs' run path names.
if(SXI_SHARED_LIBS)
  set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
  # Every library named is loaded, also one whose objects register themselves and are otherwise
  # unreferenced (a distribution's linker may drop such libraries by default).
  add_link_options(LINKER:--no-as-needed)
endif()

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

# Unity builds (SXI_UNITY_BUILD, on in scripts/test's builds): a target's C++ sources are compiled
# SXI_UNITY_BATCH_SIZE at a time as one translation unit, so the headers they share are read once
# per batch instead of once per source. Libraries take larger batches (SXI_UNITY_LIBRARY_BATCH_SIZE):
# their sources read many of the same headers, so a larger batch saves a good deal more, while a
# test program's time goes to generating its code and a larger batch saves it nothing (and only
# makes each rebuild of one changed test source longer). Internal names (anonymous namespaces,
# statics, macros) must then be unique within a target. A file-scope "using namespace" would reach
# the files after it in its batch, so a source with such lines shares batches only with sources
# that have the very same lines, where it changes nothing. A source that must stay alone sets
# SKIP_UNITY_BUILD_INCLUSION.
set(SXI_UNITY_LIBRARY_BATCH_SIZE 32 CACHE STRING "How many sources a unity batch of a library holds")

# _sxi_unity(TARGET [BATCH_SIZE]): BATCH_SIZE defaults to SXI_UNITY_BATCH_SIZE.
function(_sxi_unity target)
  if(NOT SXI_UNITY_BUILD)
    return()
  endif()
  set(batch_size ${SXI_UNITY_BATCH_SIZE})
  if(ARGC GREATER 1)
    set(batch_size ${ARGV1})
  endif()
  get_target_property(sources ${target} SOURCES)
  set(keys)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    set(path ${source})
    if(NOT IS_ABSOLUTE ${path})
      set(path ${CMAKE_CURRENT_SOURCE_DIR}/${source})
    endif()
    set(directives)
    if(EXISTS ${path})
      file(STRINGS ${path} directives REGEX "^using namespace ")
      list(SORT directives)
    endif()
    if(directives)
      string(MD5 key "${directives}")
      string(SUBSTRING ${key} 0 8 key)
    else()
      set(key batch)
    endif()
    if(NOT key IN_LIST keys)
      list(APPEND keys ${key})
      set(count_${key} 0)
    endif()
    math(EXPR batch "${count_${key}} / ${batch_size}")
    math(EXPR count_${key} "${count_${key}} + 1")
    set_property(SOURCE ${source} PROPERTY UNITY_GROUP "${key}_${batch}")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()

# Records a target's platform (win, mac or empty) and whether it is a variant of portable code.
function(_sxi_declare_platform target platform portable)
  if(platform AND NOT platform MATCHES "^(win|mac)$")
    message(FATAL_ERROR "${target}: PLATFORM is win or mac, not '${platform}'")
  endif()
  set_target_properties(${target} PROPERTIES SXI_PLATFORM "${platform}" SXI_PORTABLE_VARIANT ${portable})
  set_property(GLOBAL APPEND PROPERTY SXI_DECLARED_TARGETS ${target})
endfunction()

# The platform halves: whatever links one of these (itself, or through what it links) runs on that
# platform's stand-in and must declare it.
set(SXI_PLATFORM_HALVES_win sxi_win_system host_win)
set(SXI_PLATFORM_HALVES_mac sxi_mac_system host_mac)

# The targets of ours that an item of a link list names: a link feature or LINK_ONLY around a name
# is taken off, aliases resolve, imported targets (system packages) and plain flags drop out.
function(_sxi_link_item_targets out)
  set(result)
  foreach(item IN LISTS ARGN)
    # CMake marks items added from another folder with ::@(...) entries around them.
    if(item MATCHES "^::@")
      continue()
    endif()
    string(REGEX REPLACE "\\$<LINK_LIBRARY:[A-Za-z_]+," "" item "${item}")
    string(REGEX REPLACE "\\$<[A-Za-z_]+:" "" item "${item}")
    string(REPLACE ">" "" item "${item}")
    if(NOT TARGET "${item}")
      continue()
    endif()
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
      set(item ${aliased})
    endif()
    get_target_property(imported ${item} IMPORTED)
    if(NOT imported)
      list(APPEND result ${item})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Every target of ours that TARGET brings into a program: itself, what it links and what those pass
# on (for a shared library also what it links privately, which is loaded with it). Remembered per
# target for the configuration's remaining questions.
function(_sxi_link_closure out target)
  get_property(known GLOBAL PROPERTY _SXI_LINK_CLOSURE_${target} SET)
  if(known)
    get_property(closure GLOBAL PROPERTY _SXI_LINK_CLOSURE_${target})
    set(${out} ${closure} PARENT_SCOPE)
    return()
  endif()
  # A cycle (a portable library and its platform half) ends at a target already being walked.
  set_property(GLOBAL PROPERTY _SXI_LINK_CLOSURE_${target} ${target})
  get_target_property(type ${target} TYPE)
  set(items)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(direct ${target} LINK_LIBRARIES)
    if(direct)
      list(APPEND items ${direct})
    endif()
  endif()
  get_target_property(passed ${target} INTERFACE_LINK_LIBRARIES)
  if(passed)
    list(APPEND items ${passed})
  endif()
  _sxi_link_item_targets(dependencies ${items})
  set(closure ${target})
  foreach(dependency IN LISTS dependencies)
    _sxi_link_closure(below ${dependency})
    list(APPEND closure ${below})
  endforeach()
  list(REMOVE_DUPLICATES closure)
  set_property(GLOBAL PROPERTY _SXI_LINK_CLOSURE_${target} ${closure})
  set(${out} ${closure} PARENT_SCOPE)
endfunction()

# Every target made in FOLDER and the folders below it.
function(_sxi_targets_below out folder)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(subfolder IN LISTS subfolders)
    _sxi_targets_below(below ${subfolder})
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Writes every target's declared platform, and the platform halves it links, for the platform-split
# check (when the top folder's configuration ends, so that every folder's targets and links are
# known). Targets made without the helpers are listed too, with no platform: the check fails one
# that links a platform's half without declaring it.
function(_sxi_write_target_platforms)
  _sxi_targets_below(targets ${PROJECT_SOURCE_DIR})
  get_property(declared GLOBAL PROPERTY SXI_DECLARED_TARGETS)
  list(APPEND targets ${declared})
  list(REMOVE_DUPLICATES targets)
  list(SORT targets)
  # The platforms whose targets link each target that declares none: it is built into their
  # programs, so the check holds it to each of their rules.
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(platform ${target} SXI_PLATFORM)
    if(type STREQUAL "UTILITY" OR NOT platform)
      continue()
    endif()
    _sxi_link_closure(closure ${target})
    foreach(linked IN LISTS closure)
      get_target_property(linked_platform ${linked} SXI_PLATFORM)
      if(NOT linked_platform)
        set_property(GLOBAL APPEND PROPERTY _SXI_LINKED_BY_${linked} ${platform})
      endif()
    endforeach()
  endforeach()
  set(entries)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(platform ${target} SXI_PLATFORM)
    if(NOT platform)
      set(platform "")
    endif()
    get_target_property(portable ${target} SXI_PORTABLE_VARIANT)
    if(portable)
      set(portable true)
    else()
      set(portable false)
    endif()
    _sxi_link_closure(closure ${target})
    set(halves)
    foreach(side IN LISTS SXI_PLATFORMS)
      foreach(half IN LISTS SXI_PLATFORM_HALVES_${side})
        if(half IN_LIST closure)
          list(APPEND halves "\"${side}\"")
          break()
        endif()
      endforeach()
    endforeach()
    list(JOIN halves ", " halves)
    get_property(linked_by GLOBAL PROPERTY _SXI_LINKED_BY_${target})
    set(linking_sides)
    foreach(side IN LISTS SXI_PLATFORMS)
      if(side IN_LIST linked_by)
        list(APPEND linking_sides "\"${side}\"")
      endif()
    endforeach()
    list(JOIN linking_sides ", " linking_sides)
    list(APPEND entries "  \"${target}\": {\"platform\": \"${platform}\", \"portable\": ${portable}, \"links\": [${halves}], \"linked_by\": [${linking_sides}]}")
  endforeach()
  list(JOIN entries ",\n" body)
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/sxi-target-platforms.json CONTENT "{\n${body}\n}\n" @ONLY)
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _sxi_write_target_platforms)

# _sxi_common(TARGET [UNITY_BATCH_SIZE]): warnings, include folder and unity batches.
function(_sxi_common target)
  target_compile_options(${target} PRIVATE ${SXI_COMMON_WARNINGS})
  # Headers are included from the repository root: #include "sxi/core/String.h".
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  _sxi_unity(${target} ${ARGN})
endfunction()

# sxi_library(NAME [PLATFORM win|mac] SOURCES a.cpp b.cpp DEPS other_lib ...): static, or shared
# with SXI_SHARED_LIBS.
function(sxi_library name)
  cmake_parse_arguments(ARG "" "PLATFORM" "SOURCES;DEPS" ${ARGN})
  set(kind STATIC)
  if(SXI_SHARED_LIBS AND NOT ARG_DEPS MATCHES "(^|;)GTest::")
    set(kind SHARED)
  endif()
  add_library(${name} ${kind} ${ARG_SOURCES})
  _sxi_declare_platform(${name} "${ARG_PLATFORM}" OFF)
  _sxi_common(${name} ${SXI_UNITY_LIBRARY_BATCH_SIZE})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} Threads::Threads)
  _sxi_library_header(${name})
endfunction()

# sxi_build_kind_library(NAME [PLATFORM win|mac] SOURCES ... DEPS ...): a library whose sources behave differently in
# a development build (SXI_DEVELOPMENT_BUILD), made twice: NAME as this build is configured and
# NAME_default always as a default build, so that a development build's tests also show what a
# default build does. Their sources see SXI_DEVELOPMENT_BUILD as 1 or 0. The two define the same
# names: a program links one of them.
function(sxi_build_kind_library name)
  cmake_parse_arguments(ARG "" "PLATFORM" "SOURCES;DEPS" ${ARGN})
  sxi_library(${name} PLATFORM "${ARG_PLATFORM}" SOURCES ${ARG_SOURCES} DEPS ${ARG_DEPS})
  sxi_library(${name}_default PLATFORM "${ARG_PLATFORM}" SOURCES ${ARG_SOURCES} DEPS ${ARG_DEPS})
  if(SXI_DEVELOPMENT_BUILD)
    target_compile_definitions(${name} PRIVATE SXI_DEVELOPMENT_BUILD=1)
  else()
    target_compile_definitions(${name} PRIVATE SXI_DEVELOPMENT_BUILD=0)
  endif()
  target_compile_definitions(${name}_default PRIVATE SXI_DEVELOPMENT_BUILD=0)
endfunction()

# sxi_link_whole(INTERFACE_TARGET LIBRARY): programs linking INTERFACE_TARGET get every object of
# LIBRARY, also those that nothing references (file-scope objects that register themselves). A
# shared library is loaded whole anyway.
function(sxi_link_whole target library)
  get_target_property(kind ${library} TYPE)
  if(kind STREQUAL "STATIC_LIBRARY")
    target_link_libraries(${target} INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${library}>")
  else()
    target_link_libraries(${target} INTERFACE ${library})
  endif()
endfunction()

# The platforms of the portable variants, and what each variant builds on.
set(SXI_PLATFORMS win mac)
set(SXI_PLATFORM_DEPS_win sxi_win_system host_win)
set(SXI_PLATFORM_DEPS_mac sxi_mac_system host_mac)
set(SXI_PLATFORM_DEFINITION_win SXI_PLATFORM_WIN=1)
set(SXI_PLATFORM_DEFINITION_mac SXI_PLATFORM_MAC=1)

# The dependencies of one platform's variant: each portable library becomes its variant.
function(_sxi_platform_deps out platform)
  get_property(portable GLOBAL PROPERTY SXI_PORTABLE_LIBRARIES)
  set(result)
  foreach(dep IN LISTS ARGN)
    if(dep IN_LIST portable)
      list(APPEND result ${dep}_${platform})
    else()
      list(APPEND result ${dep})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# sxi_portable_library(NAME SOURCES ... DEPS ... [WIN_DEPS ...] [MAC_DEPS ...]): NAME_win and
# NAME_mac from the same sources (see the top of this file); NAME is the Windows variant.
function(sxi_portable_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;WIN_DEPS;MAC_DEPS" ${ARGN})
  foreach(platform IN LISTS SXI_PLATFORMS)
    string(TOUPPER ${platform} upper)
    _sxi_platform_deps(deps ${platform} ${ARG_DEPS})
    sxi_library(${name}_${platform}
      SOURCES ${ARG_SOURCES}
      DEPS ${deps})
    _sxi_declare_platform(${name}_${platform} ${platform} ON)
    # The platform half (and what WIN_DEPS or MAC_DEPS name: a platform's side of this library)
    # implements what the portable code declares and is often built over the variant itself: the
    # two depend on each other, which only static libraries may do in a link. So the half is linked
    # into whatever uses the variant, not into the variant; portable code includes nothing of it
    # (the platform-split test sees to that).
    target_link_libraries(${name}_${platform} INTERFACE ${ARG_${upper}_DEPS} ${SXI_PLATFORM_DEPS_${platform}})
    target_compile_definitions(${name}_${platform} PUBLIC ${SXI_PLATFORM_DEFINITION_${platform}})
    # A portable library and its platform half call each other; a linker that reads each archive
    # once needs the cycle repeated until the last member pulled in finds its symbols.
    set_property(TARGET ${name}_${platform} PROPERTY LINK_INTERFACE_MULTIPLICITY 3)
  endforeach()
  add_library(${name} ALIAS ${name}_win)
  set_property(GLOBAL APPEND PROPERTY SXI_PORTABLE_LIBRARIES ${name})
  set_property(GLOBAL APPEND PROPERTY SXI_PORTABLE_TARGETS ${name})
endfunction()

# Precompiled headers: most of a source's compile time goes to reading the standard library's
# headers (in a test also GoogleTest's and the simulated machine's), so they are read once, ahead
# of the sources. Only the standard headers go into a library's: portable code must see nothing of
# a platform (the platform-split test checks what each object includes).
set(SXI_PRECOMPILED_STANDARD_HEADERS <algorithm> <atomic> <cstdint> <cstring> <functional> <map> <memory>
    <mutex> <optional> <sstream> <string> <string_view> <unordered_map> <vector>)
set(SXI_PRECOMPILED_TEST_HEADERS <gtest/gtest.h> <gmock/gmock.h> [["host/sim/Machine.h"]])

if(SXI_PRECOMPILED_HEADERS)
  # A compiler cache (ccache) caches a compile that uses a precompiled header only when it may
  # ignore the header's defines and time stamps, and clang's header then carries none; the header
  # is made with the same flags as its users, so the cache loses nothing by it.
  foreach(language C CXX)
    set(launcher_name "")
    if(CMAKE_${language}_COMPILER_LAUNCHER)
      list(GET CMAKE_${language}_COMPILER_LAUNCHER 0 launcher)
      get_filename_component(launcher_name "${launcher}" NAME)
    endif()
    if(launcher_name STREQUAL "ccache")
      set(CMAKE_${language}_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
          CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
          ${CMAKE_${language}_COMPILER_LAUNCHER})
    endif()
  endforeach()

  # With clang one precompiled header serves every library, and one every test program: clang
  # takes a header made with fewer macros or other include folders than the source it is used
  # for, as long as the code is generated alike (sanitizers, position independence). Each is made
  # by a target of its own (sxi_precompiled_library, sxi_precompiled_test) from an empty source.
  # Other compilers (g++ refuses a header made with other macros) make one per target.
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:SHELL:-Xclang -fno-pch-timestamp>")
    set(holder_source ${PROJECT_BINARY_DIR}/sxi_precompiled.cpp)
    file(CONFIGURE OUTPUT ${holder_source} CONTENT "// Makes the shared precompiled headers.\n")
    add_library(sxi_precompiled_library OBJECT ${holder_source})
    _sxi_common(sxi_precompiled_library)
    if(SXI_SHARED_LIBS)
      set_target_properties(sxi_precompiled_library PROPERTIES POSITION_INDEPENDENT_CODE ON)
    endif()
    target_precompile_headers(sxi_precompiled_library PRIVATE ${SXI_PRECOMPILED_STANDARD_HEADERS})
    if(SXI_TESTS)
      find_package(GTest REQUIRED)
      add_library(sxi_precompiled_test OBJECT ${holder_source})
      _sxi_common(sxi_precompiled_test)
      target_link_libraries(sxi_precompiled_test PRIVATE GTest::gtest GTest::gmock)
      target_precompile_headers(sxi_precompiled_test PRIVATE ${SXI_PRECOMPILED_STANDARD_HEADERS}
                                ${SXI_PRECOMPILED_TEST_HEADERS})
    endif()
    # The fuzz targets of a sanitizer build carry coverage counters of their own
    # (-fsanitize=fuzzer-no-link), which a header must be made with too.
    if(SXI_SANITIZE AND NOT SXI_FUZZ)
      add_library(sxi_precompiled_fuzz OBJECT ${holder_source})
      _sxi_common(sxi_precompiled_fuzz)
      target_compile_options(sxi_precompiled_fuzz PRIVATE -fsanitize=fuzzer-no-link)
      target_precompile_headers(sxi_precompiled_fuzz PRIVATE ${SXI_PRECOMPILED_STANDARD_HEADERS})
    endif()
  endif()
endif()

# _sxi_precompile(TARGET MIN_SOURCES [HEADER...]): the standard headers and HEADERs precompiled for
# TARGET alone, when it has at least MIN_SOURCES C++ sources (with fewer, making the header costs
# more than it saves).
function(_sxi_precompile target min_sources)
  if(NOT SXI_PRECOMPILED_HEADERS)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources count)
  if(count LESS min_sources)
    return()
  endif()
  target_precompile_headers(${target} PRIVATE ${SXI_PRECOMPILED_STANDARD_HEADERS} ${ARGN})
endfunction()

# A library's precompiled header: the shared one when its code is generated alike (a static
# library in a shared build is not position-independent), else its own.
function(_sxi_library_header target)
  get_target_property(kind ${target} TYPE)
  set(shared OFF)
  if(kind STREQUAL "SHARED_LIBRARY")
    set(shared ON)
  endif()
  if(TARGET sxi_precompiled_library AND ((shared AND SXI_SHARED_LIBS) OR NOT (shared OR SXI_SHARED_LIBS)))
    target_precompile_headers(${target} REUSE_FROM sxi_precompiled_library)
  else()
    _sxi_precompile(${target} 3)
  endif()
endfunction()

function(_sxi_test_header target)
  if(TARGET sxi_precompiled_test)
    target_precompile_headers(${target} REUSE_FROM sxi_precompiled_test)
  else()
    _sxi_precompile(${target} 2 ${SXI_PRECOMPILED_TEST_HEADERS})
  endif()
endfunction()

# sxi_test(NAME [PLATFORM win|mac] SOURCES ... DEPS ... [LABELS ...]): a GoogleTest program whose
# cases CTest runs one by one, any number at once: the programs' shared main (sxi_test_main,
# tests/support/TestMain.cpp) gives each process a network namespace and a temporary folder of its
# own.
function(sxi_test name)
  cmake_parse_arguments(ARG "" "PLATFORM" "SOURCES;DEPS;LABELS" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  _sxi_declare_platform(${name} "${ARG_PLATFORM}" OFF)
  _sxi_common(${name})
  set_property(GLOBAL APPEND PROPERTY SXI_TEST_PROGRAMS ${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock sxi_test_main Threads::Threads)
  _sxi_test_header(${name})
  target_compile_definitions(${name} PRIVATE
    SXI_SOURCE_DIR="${PROJECT_SOURCE_DIR}" SXI_BINARY_DIR="${PROJECT_BINARY_DIR}")
  include(GoogleTest)
  set(labels)
  if(ARG_LABELS)
    set(labels LABELS "${ARG_LABELS}")
  endif()
  # One environment variable: a second one would split the property list at its semicolon.
  # NO_PRETTY_VALUES: CTest names a parameterised case as GoogleTest does, not by its printed value.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES ${labels} ENVIRONMENT "SXI_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# sxi_portable_test(NAME SOURCES ... DEPS ... [WIN_DEPS ...] [MAC_DEPS ...]): the test program of
# portable code, built once per platform as NAME_win and NAME_mac over the same platform's
# variants of its portable DEPS. CTest labels their cases "win" and "mac"; the Mac cases are named
# "mac/<suite>.<case>". tests/support/Platform.h gives the cases their platform's machine.
function(sxi_portable_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;WIN_DEPS;MAC_DEPS" ${ARGN})
  find_package(GTest REQUIRED)
  include(GoogleTest)
  set_property(GLOBAL APPEND PROPERTY SXI_PORTABLE_TARGETS ${name})
  foreach(platform IN LISTS SXI_PLATFORMS)
    string(TOUPPER ${platform} upper)
    set(program ${name}_${platform})
    _sxi_platform_deps(deps ${platform} ${ARG_DEPS})
    add_executable(${program} ${ARG_SOURCES})
    _sxi_declare_platform(${program} ${platform} ON)
    _sxi_common(${program})
    set_property(GLOBAL APPEND PROPERTY SXI_TEST_PROGRAMS ${program})
    target_link_libraries(${program} PRIVATE ${deps} ${ARG_${upper}_DEPS} ${SXI_PLATFORM_DEPS_${platform}}
      GTest::gtest GTest::gmock sxi_test_main Threads::Threads)
    _sxi_test_header(${program})
    target_compile_definitions(${program} PRIVATE ${SXI_PLATFORM_DEFINITION_${platform}}
      SXI_SOURCE_DIR="${PROJECT_SOURCE_DIR}" SXI_BINARY_DIR="${PROJECT_BINARY_DIR}")
    set(prefix)
    if(NOT platform STREQUAL "win")
      set(prefix TEST_PREFIX "${platform}/")
    endif()
    gtest_discover_tests(${program} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES ${prefix}
      PROPERTIES LABELS ${platform} ENVIRONMENT "SXI_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  endforeach()
endfunction()

# sxi_tool(NAME [PLATFORM win|mac] SOURCES ... DEPS ...): a command-line program of ours.
function(sxi_tool name)
  cmake_parse_arguments(ARG "" "PLATFORM" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  _sxi_declare_platform(${name} "${ARG_PLATFORM}" OFF)
  _sxi_common(${name})
  _sxi_precompile(${name} 3)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} Threads::Threads)
  set_property(GLOBAL APPEND PROPERTY SXI_TOOLS ${name})
endfunction()

# sxi_benchmark(NAME [PLATFORM win|mac] SOURCES ... DEPS ...): a Google Benchmark program (built, never run by the tests).
function(sxi_benchmark name)
  cmake_parse_arguments(ARG "" "PLATFORM" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  _sxi_declare_platform(${name} "${ARG_PLATFORM}" OFF)
  _sxi_common(${name})
  _sxi_precompile(${name} 3)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark_main Threads::Threads)
endfunction()

# sxi_fuzz_target(NAME [PLATFORM win|mac] SOURCES ... DEPS ...): a libFuzzer program (SXI_FUZZ builds, and clang
# builds with SXI_SANITIZE). It joins the target fuzz_targets and has a smoke test (label fuzz) that
# runs every input of fuzz/seeds/NAME once, with its dictionary fuzz/dictionaries/NAME.dict if any.
function(sxi_fuzz_target name)
  cmake_parse_arguments(ARG "" "PLATFORM" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  _sxi_declare_platform(${name} "${ARG_PLATFORM}" OFF)
  _sxi_common(${name})
  if(NOT SXI_FUZZ)
    # Outside the fuzzing build only the target's own code carries coverage counters: enough for
    # libFuzzer's driver to run the seeds.
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
    if(TARGET sxi_precompiled_fuzz)
      target_precompile_headers(${name} REUSE_FROM sxi_precompiled_fuzz)
    endif()
  endif()
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} Threads::Threads)
  add_dependencies(fuzz_targets ${name})
  set(seeds ${PROJECT_SOURCE_DIR}/fuzz/seeds/${name})
  if(NOT IS_DIRECTORY ${seeds})
    set(seeds)  # without seeds libFuzzer runs the empty input
  endif()
  # A dictionary (fuzz/dictionaries/NAME.dict, the names the reader knows) is read here too, so
  # that one libFuzzer cannot read fails the test.
  set(dictionary ${PROJECT_SOURCE_DIR}/fuzz/dictionaries/${name}.dict)
  if(EXISTS ${dictionary})
    set(dictionary -dict=${dictionary})
  else()
    set(dictionary)
  endif()
  # -runs=0: the seeds only, no mutation, so the run is the same every time; a crash leaves its
  # input in the build folder.
  add_test(NAME ${name} COMMAND ${name} -runs=0 -timeout=10 ${dictionary} ${seeds}
           WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(${name} PROPERTIES LABELS fuzz)
endfunction()
