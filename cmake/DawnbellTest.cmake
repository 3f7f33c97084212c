# dawnbell_fail_on_warnings(<target>): a QtTest executable whose test functions fail on a Qt
# warning. QTest::qExec is wrapped by the one in tests/support/WarningsFail.cpp.
function(dawnbell_fail_on_warnings target)
  target_link_options(${target} PRIVATE "LINKER:--wrap=_ZN5QTest5qExecEP7QObjectiPPc")
endfunction()

set(DAWNBELL_TEST_SERVERS ${CMAKE_CURRENT_LIST_DIR}/../tests/support/test-servers.sh)

# dawnbell_add_test(<name> SOURCES <files...> [LIBS <targets...>] [ENVIRONMENT <VAR=value...>]
#                   [TIMEOUT <seconds>] [RUN_SERIAL] [NO_SERVERS])
# One QtTest executable per class, linked against the libraries (never recompiling their
# sources), labelled with the folder it lives in (unit, gui, e2e). Every test runs with a
# pinned locale and time zone; gui tests use the offscreen platform. A Qt warning fails the test
# function that caused it. e2e and install tests run against the real servers of the fixture
# dawnbell_servers (tests/CMakeLists.txt), which CTest starts before the first of them and stops
# after the last, unless NO_SERVERS.
function(dawnbell_add_test name)
  cmake_parse_arguments(T "RUN_SERIAL;NO_SERVERS" "TIMEOUT" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  get_filename_component(area ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} dawnbell_testsupport)
  dawnbell_fail_on_warnings(${name})
  if((area STREQUAL "e2e" OR area STREQUAL "install") AND NOT T_NO_SERVERS)
    add_test(NAME ${name} COMMAND ${DAWNBELL_TEST_SERVERS} run ${DAWNBELL_TEST_SERVERS_STATE} $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED dawnbell_servers)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  set(env "LANG=C.UTF-8" "LC_ALL=C.UTF-8" "TZ=Europe/Berlin"
          "DAWNBELL_PORTABLE_DIR=${DAWNBELL_PORTABLE_DIR}" "DAWNBELL_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  if(area STREQUAL "gui")
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  list(APPEND env ${T_ENVIRONMENT})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${T_TIMEOUT} LABELS ${area})
  if(T_RUN_SERIAL)
    set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
  endif()
  if(area STREQUAL "unit")
    add_dependencies(dawnbell_unit_tests ${name})
  endif()
endfunction()
