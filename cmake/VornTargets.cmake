# Helpers that give every component the same build rules.

# The files matching <pattern> (e.g. "*.cpp") in each of the folders under <base>, and the folders
# themselves: <prefix>_FILES and <prefix>_DIRS in the caller.
#   vorn_files_of(<prefix> <base> <pattern> folder...)
function(vorn_files_of prefix base pattern)
  set(files)
  set(dirs)
  foreach(folder ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${base}/${folder}/${pattern})
    list(APPEND files ${found})
    list(APPEND dirs ${base}/${folder})
  endforeach()
  set(${prefix}_FILES ${files} PARENT_SCOPE)
  set(${prefix}_DIRS ${dirs} PARENT_SCOPE)
endfunction()

# Warnings as errors for our own code.
function(vorn_strict target)
  target_compile_options(${target} PRIVATE ${VORN_WARNINGS})
endfunction()

# A Windows-side module (.dll or .arx): an ELF shared object that bears its Windows file name as
# file name and SONAME, exports only what it marks for export, and binds to its own symbols.
#   vorn_windows_module(<target> FILE_NAME <name> DIR <build folder> [INSTALL <stage folder>] SOURCES ...)
function(vorn_windows_module target)
  cmake_parse_arguments(M "" "FILE_NAME;DIR;INSTALL" "SOURCES" ${ARGN})
  add_library(${target} SHARED ${M_SOURCES})
  set_target_properties(${target} PROPERTIES
    PREFIX "" SUFFIX "" OUTPUT_NAME "${M_FILE_NAME}"
    LIBRARY_OUTPUT_DIRECTORY "${M_DIR}"
    C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    INSTALL_RPATH "$ORIGIN/../lib")
  target_link_options(${target} PRIVATE LINKER:-Bsymbolic LINKER:--no-as-needed)
  # The fuzzing runtime's coverage symbols live in the executable, not in the module.
  if(NOT VORN_FUZZ)
    target_link_options(${target} PRIVATE LINKER:--no-undefined)
  endif()
  target_link_libraries(${target} PRIVATE win32)
  vorn_strict(${target})
  if(M_INSTALL)
    install(TARGETS ${target} LIBRARY DESTINATION ${M_INSTALL})
  endif()
endfunction()

# Compiles a Windows resource script into a resource table linked into <target>.
#   vorn_add_resources(<target> <script.rc> [INCLUDE_DIRS dir...])
function(vorn_add_resources target script)
  cmake_parse_arguments(R "" "" "INCLUDE_DIRS" ${ARGN})
  get_filename_component(abs "${script}" ABSOLUTE)
  get_filename_component(dir "${abs}" DIRECTORY)
  get_filename_component(base "${abs}" NAME_WE)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}_${base}_res.cpp")
  set(incs -I "${dir}")
  foreach(d ${R_INCLUDE_DIRS})
    list(APPEND incs -I "${d}")
  endforeach()
  add_custom_command(OUTPUT "${out}"
    COMMAND vornrc ${incs} --depfile "${out}.d" -o "${out}" "${abs}"
    DEPENDS vornrc "${abs}"
    DEPFILE "${out}.d"
    COMMENT "Compiling resources ${script}"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}")
endfunction()

# A GoogleTest executable registered with CTest.
#   vorn_gtest(<target> SOURCES ... LIBS ... [LOCK name])
# Every test process starts with a fresh WIN32_PREFIX of its own (tests/support/FreshPrefix.cpp).
function(vorn_gtest target)
  cmake_parse_arguments(T "" "LOCK" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${T_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/FreshPrefix.cpp)
  target_link_libraries(${target} PRIVATE ${T_LIBS} win32_host GTest::gtest GTest::gtest_main)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  vorn_strict(${target})
  target_compile_definitions(${target} PRIVATE VORN_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set(props ENVIRONMENT "VORN_BUILD_DIR=${CMAKE_BINARY_DIR}")
  if(T_LOCK)
    list(APPEND props RESOURCE_LOCK ${T_LOCK})
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST PROPERTIES ${props})
endfunction()

# A fuzz target registered with CTest over its seed corpus. With VORN_FUZZ and clang it is a
# libFuzzer program; otherwise a plain program that runs every file of the corpus.
#   vorn_fuzz_target(<target> TEST <name> CORPUS <folder> SOURCES ... [CORPUS_RUN_SOURCES ...]
#                    [LIBFUZZER_DEFINITIONS ...] [LIBS ...])
# CORPUS_RUN_SOURCES go only into the plain program; LIBFUZZER_DEFINITIONS only into the other.
function(vorn_fuzz_target target)
  cmake_parse_arguments(F "" "TEST;CORPUS" "SOURCES;CORPUS_RUN_SOURCES;LIBFUZZER_DEFINITIONS;LIBS" ${ARGN})
  if(VORN_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_executable(${target} ${F_SOURCES})
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    target_compile_definitions(${target} PRIVATE ${F_LIBFUZZER_DEFINITIONS})
    set(args -runs=0 ${F_CORPUS})
  else()
    add_executable(${target} ${F_SOURCES} ${F_CORPUS_RUN_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/FuzzCorpusRunner.cpp)
    set(args ${F_CORPUS})
  endif()
  target_link_libraries(${target} PRIVATE ${F_LIBS})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  vorn_strict(${target})
  add_test(NAME ${F_TEST} COMMAND ${target} ${args})
endfunction()

# The main module's core in a program of the build (tests, fuzz targets, benchmarks): the
# module's sources with the module-loading core and the libraries it runs on, presenting itself
# as the newer release's module.
function(vorn_link_main_core target)
  target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/main/ModuleInfo.cpp)
  target_link_libraries(${target} PRIVATE vornhale_core vorn_module_loading recbase geomkit arx win32)
  target_compile_definitions(${target} PRIVATE VORN_ARX_RELEASE=19 VORN_MODULE_FILE_NAME="Vornhale_R19_x64.arx")
endfunction()
