# The personality's conformance tests that state Windows' behaviour, built for Windows against
# mingw-w64's own headers and run under Wine: what they state, Windows (or Wine) must do too.
set(CONFORMANCE_TESTS
  kernel32/tests/files_test.cpp
  kernel32/tests/events_test.cpp
  advapi32/tests/registry_test.cpp
  ole32/tests/com_guid_test.cpp
  ole32/tests/com_init_test.cpp
  ole32/tests/com_memory_test.cpp
  ole32/tests/com_rot_test.cpp
  oleaut32/tests/bstr_test.cpp
  oleaut32/tests/variant_test.cpp)
vorn_gtest(win32_conformance_tests SOURCES ${CONFORMANCE_TESTS} LIBS win32 LOCK wine_registry)
target_include_directories(win32_conformance_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests
                                                           ${CMAKE_CURRENT_SOURCE_DIR}/ole32/tests)
