find_package(GTest REQUIRED)
include(GoogleTest)

# launcher_add_gtest(NAME SOURCES ... LIBS ... [LABELS ...] [TIMEOUT s] [ENV ...])
# One executable per test folder; every case becomes its own CTest test with a
# time-out, discovered when the tests run (not at build time, so GUI and web tests
# never start during the build).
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
    LAUNCHER_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data
    ${T_ENV})
  # gtest_discover_tests flattens list-valued properties, so the environment goes in
  # through the launcher command, used for discovery and for every run.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${CMAKE_COMMAND};-E;env;${env}")
  # For the same reason a test carries only its folder's first label.
  set(label_properties)
  if(T_LABELS)
    list(GET T_LABELS 0 first_label)
    set(label_properties LABELS ${first_label})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${T_TIMEOUT} ${label_properties})
endfunction()
