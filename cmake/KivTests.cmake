include(GoogleTest)

if(WIN32)
  # One Xvfb display, one persistent wineserver and one prefix per build tree.
  set(KIV_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
  add_test(NAME wine.start COMMAND ${PROJECT_SOURCE_DIR}/cmake/wine-fixture.sh start ${KIV_WINEPREFIX})
  add_test(NAME wine.stop COMMAND ${PROJECT_SOURCE_DIR}/cmake/wine-fixture.sh stop ${KIV_WINEPREFIX})
  set_tests_properties(wine.start PROPERTIES FIXTURES_SETUP wine TIMEOUT 1800)
  set_tests_properties(wine.stop PROPERTIES FIXTURES_CLEANUP wine)
  set(KIV_TEST_ENVIRONMENT "WINEPREFIX=${KIV_WINEPREFIX};WINEDEBUG=-all")
endif()

# kiv_add_test_program(<name> SOURCES ... LIBS ...): one GoogleTest program.
# Natively every test case is a CTest test of its own. Under Windows each program
# is one CTest test that runs all its cases in one Wine process: where 32-bit code
# has to go through a user-mode emulator, starting a Wine process costs close to a
# minute, so one process per case would not fit in a CI run.
function(kiv_add_test_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(WIN32)
    list(APPEND ARG_SOURCES ${PROJECT_SOURCE_DIR}/tests/support/crash_report_win32.cpp)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main kiv_options)
  if(WIN32)
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1 WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine
      ENVIRONMENT "${KIV_TEST_ENVIRONMENT}" TIMEOUT 900)
  else()
    gtest_add_tests(TARGET ${name} SOURCES ${ARG_SOURCES} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  endif()
endfunction()

# kiv_add_test_dir(<prefix> <dir> LIBS ...): a test program per subdirectory of <dir>.
function(kiv_add_test_dir prefix dir)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB groups LIST_DIRECTORIES true ${dir}/*)
  foreach(group IN LISTS groups)
    if(IS_DIRECTORY ${group})
      get_filename_component(gname ${group} NAME)
      kiv_collect_sources(srcs ${group})
      if(srcs)
        kiv_add_test_program(${prefix}_${gname} SOURCES ${srcs} LIBS ${ARG_LIBS})
      endif()
    endif()
  endforeach()
endfunction()
