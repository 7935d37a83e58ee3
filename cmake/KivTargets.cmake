# Shared compile settings and the source-selection rule used by every directory.
#
# Sources ending in _win32.cpp are built only for Windows, sources ending in
# _posix.cpp only elsewhere; every other source in a platform-neutral directory
# must build on both.

add_library(kiv_options INTERFACE)
target_include_directories(kiv_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_definitions(kiv_options INTERFACE KIV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
# RapidJSON is header-only and lives in the host's /usr/include. Expose only its
# own directory: putting all of /usr/include on the cross compiler's path would
# shadow the Windows C library headers.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/third_party/include)
file(CREATE_LINK /usr/include/rapidjson ${CMAKE_BINARY_DIR}/third_party/include/rapidjson SYMBOLIC)
target_include_directories(kiv_options SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/third_party/include)
if(WIN32)
  target_compile_definitions(kiv_options INTERFACE
    UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00 WINVER=0x0A00)
  target_compile_options(kiv_options INTERFACE -Wall -Wextra -Wno-unused-parameter
    -Wno-cast-function-type -Wno-missing-field-initializers)
  target_link_options(kiv_options INTERFACE -static -static-libgcc -static-libstdc++)
  # The DLL, the designer and every test program link the whole runtime
  # statically; with debug sections each is 50-150 MB. Strip them at link
  # time (the objects keep their debug information for a developer who
  # relinks with this OFF to debug).
  option(KIV_STRIP_BINARIES "Strip debug information from linked Windows binaries" ON)
  if(KIV_STRIP_BINARIES)
    target_link_options(kiv_options INTERFACE -s)
  endif()
else()
  target_compile_options(kiv_options INTERFACE -Wall -Wextra -Wno-unused-parameter)
  if(KIV_SANITIZE)
    target_compile_options(kiv_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
      -fno-sanitize-recover=undefined)
    target_link_options(kiv_options INTERFACE -fsanitize=address,undefined)
  endif()
endif()

# kiv_collect_sources(<out-var> <dir>...): every .cpp below the directories,
# filtered by the platform suffix rule above.
function(kiv_collect_sources out)
  set(result)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND result ${found})
  endforeach()
  if(WIN32)
    list(FILTER result EXCLUDE REGEX "_posix\\.cpp$")
  else()
    list(FILTER result EXCLUDE REGEX "_win32\\.cpp$")
  endif()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Precompiled headers. The system, standard-library and test-framework headers
# that nearly every source includes make up most of each compile: under the
# cross compiler a source that includes <windows.h>, a dozen standard headers
# and GoogleTest spends about five seconds on them before its own code. Each
# kind of target parses them once: kiv_precompile gives a target its own
# precompiled header, and kiv_reuse_precompiled lets a target with the same
# compile settings use another's. <windows.h> goes only into code that is
# Windows code already, so that its macros never reach the platform-neutral
# sources; C sources (the interface checks) get none. Native GCC builds go
# without: there the headers are only the standard library's and GoogleTest's,
# and reading a precompiled header of them costs GCC more than parsing them.
if(WIN32 OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(kiv_precompile_default ON)
else()
  set(kiv_precompile_default OFF)
endif()
option(KIV_PRECOMPILE_HEADERS "Precompile the common system and standard headers" ${kiv_precompile_default})
set(KIV_PRECOMPILED_STANDARD algorithm array atomic cmath cstddef cstdint cstdio cstdlib cstring
  functional limits map memory mutex new optional set string string_view unordered_map utility vector)

# libstdc++ silences three warnings around its character traits with
# `#pragma GCC diagnostic` (its string copies from a short literal read as
# out of bounds, through mingw-w64's inline wmemcpy, as the copy's length
# comes from an opaque wcslen). GCC before 13 leaves such pragmas out of a
# precompiled header, so in a source that uses one those false positives can
# surface (a string made from L"" is enough). The library's and the
# designer's sources keep the three warnings, so that a real overrun in them
# is reported: only the few sources where GCC reports the false positive are
# named (kiv_silence_string_copy_false_positives), beside their targets. The
# test programs' code, built without optimisation in a one-off run where
# these warnings do not arise, keeps the whole silencing. With GCC 13 and
# later, and in every build without precompiled headers (the native one
# among them), the warnings stay on everywhere.
function(kiv_drops_library_pragmas out)
  if(KIV_PRECOMPILE_HEADERS AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()
set(kiv_string_copy_warnings -Wno-array-bounds -Wno-stringop-overread -Wno-stringop-overflow)

# kiv_silence_test_code(<target>): a test program's whole code silences the
# three; the mark lets a target that reuses its precompiled header (which
# must have the same options) do the same.
function(kiv_silence_test_code target)
  kiv_drops_library_pragmas(drops)
  if(drops)
    target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${kiv_string_copy_warnings}>")
  endif()
  set_property(TARGET ${target} PROPERTY KIV_TEST_CODE_SILENCING TRUE)
endfunction()

# kiv_silence_string_copy_false_positives(<target> <source>...): the sources
# of <target> (paths as the target names them) in which GCC reports the
# string-copy false positive above; each was checked to report nothing else.
function(kiv_silence_string_copy_false_positives target)
  kiv_drops_library_pragmas(drops)
  if(drops)
    set_property(SOURCE ${ARGN} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS ${kiv_string_copy_warnings})
  endif()
endfunction()

# kiv_precompile(<target> [WINDOWS] [TESTS]): the standard headers, with
# <windows.h> first for WINDOWS (on Windows builds) and GoogleTest for TESTS.
function(kiv_precompile target)
  cmake_parse_arguments(ARG "WINDOWS;TESTS" "" "" ${ARGN})
  if(NOT KIV_PRECOMPILE_HEADERS)
    return()
  endif()
  set(headers)
  if(ARG_WINDOWS AND WIN32)
    list(APPEND headers "$<$<COMPILE_LANGUAGE:CXX>:<windows.h$<ANGLE-R>>")
  endif()
  foreach(h IN LISTS KIV_PRECOMPILED_STANDARD)
    list(APPEND headers "$<$<COMPILE_LANGUAGE:CXX>:<${h}$<ANGLE-R>>")
  endforeach()
  if(ARG_TESTS)
    list(APPEND headers "$<$<COMPILE_LANGUAGE:CXX>:<gtest/gtest.h$<ANGLE-R>>")
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
  if(ARG_TESTS)
    kiv_silence_test_code(${target})
  endif()
endfunction()

# kiv_reuse_precompiled(<target> <from>): <target> compiles with <from>'s
# precompiled header; both must have the same compile options.
function(kiv_reuse_precompiled target from)
  if(KIV_PRECOMPILE_HEADERS)
    target_precompile_headers(${target} REUSE_FROM ${from})
    get_property(test_code TARGET ${from} PROPERTY KIV_TEST_CODE_SILENCING)
    if(test_code)
      kiv_silence_test_code(${target})
    endif()
  endif()
endfunction()
