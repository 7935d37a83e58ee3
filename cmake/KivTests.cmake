include(GoogleTest)

if(WIN32)
  # Each build tree has its own Wine environments (an Xvfb display, a
  # persistent wineserver and a prefix each): the shared one, where most test
  # programs run beside each other, and one for each program that needs a
  # display to itself (kiv_use_own_display). Each environment is a fixture of
  # its own, so that a run of some programs starts only the environments they
  # use. Every prefix is a copy of one template, made once per build tree
  # (itself copied from KIV_WINE_TEMPLATE when the caller names a prepared
  # prefix there), so that environments start side by side without each
  # setting a prefix up.
  set(KIV_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
  set(KIV_WINE_TEMPLATE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix-template)
  set(KIV_WINE_FIXTURE ${PROJECT_SOURCE_DIR}/cmake/wine-fixture.sh)
  add_test(NAME wine.template COMMAND ${KIV_WINE_FIXTURE} prepare ${KIV_WINE_TEMPLATE_PREFIX})
  set_tests_properties(wine.template PROPERTIES FIXTURES_SETUP wine-template TIMEOUT 1800)
  # Wine's own error output stays on (the err channel of every part of
  # Wine): a program that ends before it writes anything leaves only that to
  # say why.
  set(KIV_WINE_DEBUG "WINEDEBUG=-all,err+all")
  # The runner (wine-test.sh) notes each program it starts a second time in
  # the build tree's test-restarts.log, which the test command's summary and
  # the stress script read.
  set(KIV_TEST_RESTARTS ${CMAKE_BINARY_DIR}/test-restarts.log)
  set(KIV_TEST_ENVIRONMENT "WINEPREFIX=${KIV_WINEPREFIX};${KIV_WINE_DEBUG};KIV_TEST_RESTARTS=${KIV_TEST_RESTARTS}")
  # The loopback HTTP and HTTPS server of the network tests; programs that use
  # it find its ports through KIV_LOOPBACK_DIR.
  set(KIV_LOOPBACK_DIR ${CMAKE_BINARY_DIR}/loopback)
  add_test(NAME loopback.start COMMAND ${PROJECT_SOURCE_DIR}/cmake/loopback-fixture.sh start ${KIV_LOOPBACK_DIR})
  add_test(NAME loopback.stop COMMAND ${PROJECT_SOURCE_DIR}/cmake/loopback-fixture.sh stop ${KIV_LOOPBACK_DIR})
  set_tests_properties(loopback.start PROPERTIES FIXTURES_SETUP loopback TIMEOUT 120)
  set_tests_properties(loopback.stop PROPERTIES FIXTURES_CLEANUP loopback)
endif()

# kiv_add_wine_environment(<fixture> <prefix> <suffix>): the fixture that
# starts the Wine environment of <prefix> (wine.start<suffix>, a copy of the
# template when the prefix is new) and stops it (wine.stop<suffix>).
function(kiv_add_wine_environment fixture prefix suffix)
  add_test(NAME wine.start${suffix} COMMAND ${KIV_WINE_FIXTURE} start ${prefix})
  add_test(NAME wine.stop${suffix} COMMAND ${KIV_WINE_FIXTURE} stop ${prefix})
  set_tests_properties(wine.start${suffix} PROPERTIES FIXTURES_SETUP ${fixture} FIXTURES_REQUIRED wine-template
    ENVIRONMENT "KIV_WINE_TEMPLATE=${KIV_WINE_TEMPLATE_PREFIX}" TIMEOUT 1800)
  set_tests_properties(wine.stop${suffix} PROPERTIES FIXTURES_CLEANUP ${fixture})
endfunction()
if(WIN32)
  kiv_add_wine_environment(wine ${KIV_WINEPREFIX} "")
endif()

# kiv_use_loopback_server(<test>...): the Windows test programs that talk to
# the loopback server.
function(kiv_use_loopback_server)
  foreach(program IN LISTS ARGN)
    kiv_program_tests(tests ${program})
    foreach(t IN LISTS tests)
      if(TEST ${t})
        get_test_property(${t} ENVIRONMENT environment)
        set_tests_properties(${t} PROPERTIES FIXTURES_REQUIRED "wine;loopback"
          ENVIRONMENT "${environment};KIV_LOOPBACK_DIR=${KIV_LOOPBACK_DIR}")
      endif()
    endforeach()
  endforeach()
endfunction()

# The compile options of the test code alone (test programs, their support
# and harness, not the code under test), after the build type's: a one-off CI
# run compiles the test code without optimisation (-O0), which halves the
# cost of its heaviest sources while the library and the designer are built
# and tested as they ship. Every target that shares a precompiled header gets
# the same options.
set(KIV_TEST_CODE_FLAGS "" CACHE STRING "Compile options of the test code only (for instance -O0)")
add_library(kiv_test_options INTERFACE)
target_compile_options(kiv_test_options INTERFACE "$<$<COMPILE_LANGUAGE:CXX>:${KIV_TEST_CODE_FLAGS}>")

# What every Windows test program links, compiled once for all of them: the
# project's own main, which writes the record wine-test.sh reads after the
# tests, and the crash report, which ends a crashing program at once and marks
# the record failed. Its precompiled header (the system, standard and test
# headers) serves every Windows test source.
if(WIN32)
  add_library(kiv_test_support OBJECT ${PROJECT_SOURCE_DIR}/tests/support/test_main.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/crash_report_win32.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/test_record_win32.cpp)
  target_link_libraries(kiv_test_support PRIVATE GTest::gtest kiv_options kiv_test_options)
  kiv_precompile(kiv_test_support WINDOWS TESTS)
endif()
# The precompiled header of the platform-neutral test programs (standard and
# test headers, no <windows.h>), which have no source of their own in common.
set(unit_anchor ${CMAKE_BINARY_DIR}/generated/unit_precompiled.cpp)
file(CONFIGURE OUTPUT ${unit_anchor} CONTENT "// Carries the precompiled header of the platform-neutral test programs.\n")
add_library(kiv_unit_precompiled OBJECT ${unit_anchor})
target_link_libraries(kiv_unit_precompiled PRIVATE GTest::gtest kiv_options kiv_test_options)
kiv_precompile(kiv_unit_precompiled TESTS)

# kiv_use_own_display(<test>...): Windows test programs that each run in an
# environment of their own (display, server and prefix: wineprefix-<test>),
# beside each other and the programs of the shared one. What they do with a
# display's one pointer, a server's clipboard or their windows' frames would
# otherwise meet other programs' windows: every program that posts pointer
# input is one, so that only its own windows lie under the real pointer it
# puts where it posts (tests/support/harness/real_pointer.h).
# A program split into parts (KIV_TEST_PARTS_<program>) gets an environment
# for each part, since the parts run beside each other.
function(kiv_use_own_display)
  foreach(program IN LISTS ARGN)
    kiv_program_tests(tests ${program})
    foreach(t IN LISTS tests)
      if(NOT TEST ${t})
        message(FATAL_ERROR "${t}: no such test program")
      endif()
      kiv_add_wine_environment(wine-${t} ${CMAKE_BINARY_DIR}/wineprefix-${t} .${t})
      get_test_property(${t} FIXTURES_REQUIRED fixtures)
      list(REMOVE_ITEM fixtures wine)
      list(APPEND fixtures wine-${t})
      get_test_property(${t} ENVIRONMENT environment)
      list(FILTER environment EXCLUDE REGEX "^WINEPREFIX=")
      set_tests_properties(${t} PROPERTIES FIXTURES_REQUIRED "${fixtures}"
        ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix-${t};${environment}")
    endforeach()
  endforeach()
endfunction()

# kiv_program_tests(<out> <program>): the CTest tests that run a Windows test
# program: the program's own test, or <program>.1 to <program>.N when it is
# split into N parts.
function(kiv_program_tests out program)
  set(parts ${KIV_TEST_PARTS_${program}})
  if(parts)
    set(tests "")
    foreach(i RANGE 1 ${parts})
      list(APPEND tests ${program}.${i})
    endforeach()
  else()
    set(tests ${program})
  endif()
  set(${out} ${tests} PARENT_SCOPE)
endfunction()

# kiv_add_test_executable(<name> SOURCES ... LIBS ... [PRECOMPILED <target>]):
# a GoogleTest program built as every test program is, with nothing to run it,
# compiled with the precompiled header of <target> (by default that of the
# Windows test programs).
function(kiv_add_test_executable name)
  cmake_parse_arguments(ARG "" "PRECOMPILED" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest kiv_options kiv_test_options)
  if(WIN32)
    target_link_libraries(${name} PRIVATE kiv_test_support)
    if(NOT ARG_PRECOMPILED)
      set(ARG_PRECOMPILED kiv_test_support)
    endif()
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  if(ARG_PRECOMPILED)
    kiv_reuse_precompiled(${name} ${ARG_PRECOMPILED})
  endif()
endfunction()

# kiv_add_test_program(<name> SOURCES ... LIBS ...): one GoogleTest program.
# Natively every test case is a CTest test of its own. Under Windows each program
# is one CTest test that runs all its cases in one Wine process: where 32-bit code
# has to go through a user-mode emulator, starting a Wine process costs close to a
# minute, so one process per case would not fit in a CI run.
function(kiv_add_test_program name)
  cmake_parse_arguments(ARG "" "PRECOMPILED" "SOURCES;LIBS" ${ARGN})
  kiv_add_test_executable(${name} SOURCES ${ARG_SOURCES} LIBS ${ARG_LIBS} PRECOMPILED ${ARG_PRECOMPILED})
  if(WIN32)
    # Run through wine-test.sh, which passes a run only when the program
    # shows it passed, and says how it ended otherwise.
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/cmake/wine-test.sh)
    # A long program may be split into N parts (KIV_TEST_PARTS_<name>, set
    # before the program is added): N CTest tests, each running every N-th
    # case in a process of its own (GoogleTest's shards), so that the cases
    # spread over the cores rather than keep one core busy after the rest of
    # the suite has finished.
    kiv_program_tests(tests ${name})
    set(part 0)
    foreach(t IN LISTS tests)
      set(environment "${KIV_TEST_ENVIRONMENT}")
      if(KIV_TEST_PARTS_${name})
        list(APPEND environment "GTEST_TOTAL_SHARDS=${KIV_TEST_PARTS_${name}}" "GTEST_SHARD_INDEX=${part}")
        math(EXPR part "${part} + 1")
      endif()
      add_test(NAME ${t} COMMAND ${name} --gtest_brief=1 WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
      set_tests_properties(${t} PROPERTIES FIXTURES_REQUIRED wine ENVIRONMENT "${environment}" TIMEOUT 900)
    endforeach()
  else()
    gtest_add_tests(TARGET ${name} SOURCES ${ARG_SOURCES} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  endif()
endfunction()

# kiv_add_test_dir(<prefix> <dir> LIBS ... [PRECOMPILED <target>]): a test
# program per subdirectory of <dir>.
function(kiv_add_test_dir prefix dir)
  cmake_parse_arguments(ARG "" "PRECOMPILED" "LIBS" ${ARGN})
  file(GLOB groups LIST_DIRECTORIES true ${dir}/*)
  foreach(group IN LISTS groups)
    if(IS_DIRECTORY ${group})
      get_filename_component(gname ${group} NAME)
      kiv_collect_sources(srcs ${group})
      if(srcs)
        kiv_add_test_program(${prefix}_${gname} SOURCES ${srcs} LIBS ${ARG_LIBS} PRECOMPILED ${ARG_PRECOMPILED})
      endif()
    endif()
  endforeach()
endfunction()
