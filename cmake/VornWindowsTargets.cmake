# The Windows build: the Windows-side code cross-built as PE modules, against the compiler's own
# Windows headers and import libraries, with the same target names and helpers as the Linux build
# (vorn_windows_module, vorn_add_resources, vorn_gtest), so that each component's CMakeLists.txt
# serves both. Its tests run under Wine (CMAKE_CROSSCOMPILING_EMULATOR of the toolchain file).

# Windows itself: the system DLLs' import libraries of mingw-w64.
add_library(win32 INTERFACE)
target_link_libraries(win32 INTERFACE ole32 oleaut32 uuid wininet bcrypt version user32 gdi32 advapi32 kernel32)

# The HVAC application's automation interface (the header stands in for its type library's).
add_library(zentivo_interface INTERFACE)
target_include_directories(zentivo_interface INTERFACE ${CMAKE_SOURCE_DIR}/host/zentivo/include)
target_link_libraries(zentivo_interface INTERFACE win32)

# tinyxml2 from Debian's source package (scripts/deps puts it in build/deps), compiled in.
file(GLOB VORN_TINYXML2_DIR LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/build/deps/tinyxml2-*)
if(NOT VORN_TINYXML2_DIR OR NOT EXISTS ${VORN_TINYXML2_DIR}/tinyxml2.cpp)
  message(FATAL_ERROR "The source of tinyxml2 is missing in build/deps; run scripts/deps.")
endif()
list(GET VORN_TINYXML2_DIR 0 VORN_TINYXML2_DIR)
add_library(vorn_tinyxml2 STATIC ${VORN_TINYXML2_DIR}/tinyxml2.cpp)
target_include_directories(vorn_tinyxml2 SYSTEM PUBLIC ${VORN_TINYXML2_DIR})
add_library(PkgConfig::TINYXML2 ALIAS vorn_tinyxml2)

# zlib of mingw-w64 (libz-mingw-w64-dev), linked in statically: no zlib1.dll to ship.
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)

# GoogleTest from Debian's sources (its own CMake file names the targets GTest::gtest, GTest::gtest_main).
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)

# The loopback server of the download tests: the build machine's program (the debug build's).
set(VORN_LOOPSERVE ${CMAKE_SOURCE_DIR}/build/debug/bin/loopserve CACHE FILEPATH "the loopserve program of the build machine")

# Every program and module carries its compiler's run-time libraries: nothing to ship beside it.
add_link_options(-static)

function(vorn_strict target)
  target_compile_options(${target} PRIVATE ${VORN_WARNINGS})
endfunction()

# A Windows module (.dll or .arx): a PE DLL of that file name, exporting what it marks.
#   vorn_windows_module(<target> FILE_NAME <name> DIR <build folder> [INSTALL <stage folder>] SOURCES ...)
function(vorn_windows_module target)
  cmake_parse_arguments(M "" "FILE_NAME;DIR;INSTALL" "SOURCES" ${ARGN})
  add_library(${target} SHARED ${M_SOURCES})
  set_target_properties(${target} PROPERTIES
    PREFIX "" SUFFIX "" OUTPUT_NAME "${M_FILE_NAME}" IMPORT_PREFIX "lib" IMPORT_SUFFIX ".dll.a"
    RUNTIME_OUTPUT_DIRECTORY "${M_DIR}"
    C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${target} PRIVATE win32)
  vorn_strict(${target})
endfunction()

# Compiles a resource script with the cross resource compiler into an object of <target>.
#   vorn_add_resources(<target> <script.rc> [INCLUDE_DIRS dir...])
function(vorn_add_resources target script)
  cmake_parse_arguments(R "" "" "INCLUDE_DIRS" ${ARGN})
  get_filename_component(abs "${script}" ABSOLUTE)
  get_filename_component(dir "${abs}" DIRECTORY)
  get_filename_component(base "${abs}" NAME_WE)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}_${base}.res.obj")
  set(incs -I "${dir}")
  foreach(d ${R_INCLUDE_DIRS})
    list(APPEND incs -I "${d}")
  endforeach()
  add_custom_command(OUTPUT "${out}"
    COMMAND ${CMAKE_RC_COMPILER} ${incs} -O coff -i "${abs}" -o "${out}"
    DEPENDS "${abs}"
    IMPLICIT_DEPENDS C "${abs}"
    COMMENT "Compiling resources ${script}"
    VERBATIM)
  set_source_files_properties("${out}" PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
  target_sources(${target} PRIVATE "${out}")
endfunction()

# A GoogleTest program, run under Wine, each of its tests a CTest test.
#   vorn_gtest(<target> SOURCES ... LIBS ... [LOCK name] [MAIN source] [GUI] [LEAVE_OUT test...])
# MAIN replaces GoogleTest's own main; GUI tests need a display (label gui: scripts/wintest runs
# them under a virtual display); LEAVE_OUT names tests not run under Wine (say why beside them).
function(vorn_gtest target)
  cmake_parse_arguments(T "GUI" "LOCK;MAIN" "SOURCES;LIBS;LEAVE_OUT" ${ARGN})
  add_executable(${target} ${T_SOURCES} ${T_MAIN})
  target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gtest)
  if(NOT T_MAIN)
    target_link_libraries(${target} PRIVATE GTest::gtest_main)
  endif()
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  vorn_strict(${target})
  target_compile_definitions(${target} PRIVATE VORN_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set(props ENVIRONMENT "VORN_BUILD_DIR=${CMAKE_BINARY_DIR}")
  if(T_LOCK)
    list(APPEND props RESOURCE_LOCK ${T_LOCK})
  endif()
  if(T_GUI)
    list(APPEND props LABELS gui)
  endif()
  set(filter)
  if(T_LEAVE_OUT)
    list(JOIN T_LEAVE_OUT ":" filter)
    set(filter TEST_FILTER "-${filter}")
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 ${filter} PROPERTIES ${props})
endfunction()
