find_package(GTest REQUIRED)
include(GoogleTest)

# launcher_add_gtest(NAME SOURCES ... LIBS ... [LABELS ...] [TIMEOUT s] [ENV ...])
# One executable per test folder; every case becomes its own CTest test with a
# time-out, discovered when the tests run (not at build time, so GUI and web tests
# never start during the build). The shared test support (tests/support) is on the
# include path as "support/...".
function(launcher_add_gtest name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 60)
  endif()
  add_executable(${name} ${T_SOURCES})
  launcher_warnings(${name})
  target_include_directories(${name} PRIVATE ${LAUNCHER_SRC_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock Threads::Threads)
  set(env
    QT_QPA_PLATFORM=offscreen
    QTWEBENGINE_DISABLE_SANDBOX=1
    "QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu --no-sandbox"
    ${T_ENV})
  # gtest_discover_tests flattens list-valued properties, so the environment goes in
  # through the launcher command, used for discovery and for every run.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${CMAKE_COMMAND};-E;env;${env}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${T_TIMEOUT})
  # The labels cannot go through gtest_discover_tests for the same reason: a script
  # read after the discovery one labels the tests it found (NAME_TESTS is the list
  # the discovery leaves behind), so `ctest -L` finds a suite under each of its labels.
  if(T_LABELS)
    set(label_script ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
    file(WRITE ${label_script}
      "if(${name}_TESTS)\n"
      "  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${T_LABELS}\")\n"
      "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${label_script})
  endif()
endfunction()
