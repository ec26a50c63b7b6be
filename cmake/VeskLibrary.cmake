# One static library per folder. Sources are picked up by glob so that adding a
# class never means editing a shared list.
set(VESK_ALL_LIBRARIES "" CACHE INTERNAL "")

# Precompiled headers: the standard and layer headers that nearly every
# source of a folder includes. Parsing them once per target instead of once
# per source is most of what keeps a clean build fast on two cores.
set(VESK_PCH_STD <algorithm> <atomic> <functional> <map> <memory> <mutex> <string> <thread> <vector>)
set(VESK_PCH_BASE ${VESK_PCH_STD} ${CMAKE_SOURCE_DIR}/platform/base/windef.h ${CMAKE_SOURCE_DIR}/platform/base/CString.h ${CMAKE_SOURCE_DIR}/platform/base/utf.h)
set(VESK_PCH_WIN ${VESK_PCH_BASE} ${CMAKE_SOURCE_DIR}/platform/gdi/wingdi.h ${CMAKE_SOURCE_DIR}/platform/win/winuser.h)
set(VESK_PCH_FRAMEWORK ${VESK_PCH_WIN} ${CMAKE_SOURCE_DIR}/platform/mfc/afxwin.h)
set(VESK_PCH_TESTS ${VESK_PCH_FRAMEWORK} <filesystem> <gtest/gtest.h>)

# Targets that precompile the same headers with the same flags share one
# precompiled header: the first target of a set builds it, the others reuse it.
function(vesk_precompile target)
  if(NOT ARGN)
    return()
  endif()
  get_target_property(defs ${target} COMPILE_DEFINITIONS)
  string(MD5 key "${ARGN}|${defs}")
  get_property(owner GLOBAL PROPERTY VESK_PCH_OWNER_${key})
  if(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  else()
    set_property(GLOBAL PROPERTY VESK_PCH_OWNER_${key} ${target})
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()

# vesk_library(<target> [DEPS libs...] [PKG pkg-config-modules...] [HEADERS_OF pkg-config-modules...]
#              [PCH headers...])
# HEADERS_OF modules give their headers and compile flags only: their
# libraries are loaded at run time (each such module's pkg-config target,
# PkgConfig::PKG_<module as C identifier>, is global for a program that
# calls it directly). Without PCH a library precompiles the framework headers.
function(vesk_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;PKG;HEADERS_OF;PCH" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  # The executable's entry point lives in app/ but is not part of its library.
  list(FILTER srcs EXCLUDE REGEX "/app/shell/main\\.cpp$")
  # A subfolder with a CMakeLists.txt of its own is a library of its own
  # (framework/hooks stands below the control pack, the rest of framework/ above).
  file(GLOB_RECURSE own_lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(list_file ${own_lists})
    get_filename_component(sub ${list_file} DIRECTORY)
    list(FILTER srcs EXCLUDE REGEX "^${sub}/")
  endforeach()
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  foreach(pkg ${ARG_PKG})
    string(MAKE_C_IDENTIFIER ${pkg} id)
    pkg_check_modules(PKG_${id} REQUIRED IMPORTED_TARGET ${pkg})
    target_link_libraries(${target} PUBLIC PkgConfig::PKG_${id})
  endforeach()
  foreach(pkg ${ARG_HEADERS_OF})
    string(MAKE_C_IDENTIFIER ${pkg} id)
    pkg_check_modules(PKG_${id} REQUIRED IMPORTED_TARGET GLOBAL ${pkg})
    target_include_directories(${target} SYSTEM PUBLIC ${PKG_${id}_INCLUDE_DIRS})
    target_compile_options(${target} PUBLIC ${PKG_${id}_CFLAGS_OTHER})
  endforeach()
  if(ARG_PCH)
    vesk_precompile(${target} ${ARG_PCH})
  else()
    vesk_precompile(${target} ${VESK_PCH_FRAMEWORK})
  endif()
  set(VESK_ALL_LIBRARIES ${VESK_ALL_LIBRARIES} ${target} CACHE INTERNAL "")
endfunction()

# Unit tests run one process per test suite: a process of a sanitized test
# program takes longer to start and end than most tests take to run.
# "test" runs every test in a process of its own, the stricter check that a
# test needs nothing an earlier test of its suite left behind.
set(VESK_TEST_PROCESSES "suite" CACHE STRING "How CTest runs the unit tests: one process per suite or per test")
set_property(CACHE VESK_TEST_PROCESSES PROPERTY STRINGS suite test)

# Tests of a folder: tests/<folder>/*.cpp into one GoogleTest executable,
# labelled by the folder in CTest. The folder "program" holds the tests that
# run the veskpro executable under X.
function(vesk_test_folder folder)
  set(dir ${CMAKE_SOURCE_DIR}/tests/${folder})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  string(REPLACE "/" "_" name ${folder})
  add_executable(test_${name} ${srcs})
  target_include_directories(test_${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  if(folder STREQUAL "program")
    # These tests start the built program itself and look at it from outside,
    # so they link none of its libraries but need it built first.
    find_package(ZLIB REQUIRED)
    find_package(X11 REQUIRED)
    target_link_libraries(test_${name} PRIVATE ZLIB::ZLIB X11::X11 GTest::gtest GTest::gmock GTest::gtest_main)
    add_dependencies(test_${name} veskpro)
    target_compile_definitions(test_${name} PRIVATE VESK_PROGRAM_PATH="$<TARGET_FILE:veskpro>"
                               VESK_TOOLS_SOURCE="${CMAKE_SOURCE_DIR}/res/Tools"
                               VESK_IMAGES_SOURCE="${CMAKE_SOURCE_DIR}/res/Images"
                               VESK_DATA_SOURCE="${CMAKE_SOURCE_DIR}/res/data")
    # The harness takes and decodes a screenshot pixel by pixel at every wait
    # for the program's window: optimized, it costs the checks a fraction of
    # the processor time (its sanitizer checks stay on).
    set_source_files_properties(${dir}/ProgramHarness.cpp ${dir}/XConnection.cpp TARGET_DIRECTORY test_${name}
                                PROPERTIES COMPILE_OPTIONS -O2 SKIP_PRECOMPILE_HEADERS ON)
  else()
    target_link_libraries(test_${name} PRIVATE ${VESK_LINK_ALL} GTest::gtest GTest::gmock GTest::gtest_main)
  endif()
  set_target_properties(test_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(test_${name} PRIVATE VESK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # `if (x) EXPECT_…;` is how the tests read; gcc takes the macro's own
  # else for an ambiguous one.
  target_compile_options(test_${name} PRIVATE -Wno-dangling-else)
  # The checks on every pointer use (null, alignment, dynamic type) cost a
  # third of a sanitized test file's compile time, and tests are three
  # quarters of the build: they stay on for the program's own sources, which
  # the tests run (a null pointer in a test still stops it through the
  # address checker).
  if(VESK_SANITIZE)
    target_compile_options(test_${name} PRIVATE -fno-sanitize=null,alignment,vptr)
  endif()
  if(folder STREQUAL "program")
    vesk_precompile(test_${name} ${VESK_PCH_STD} <filesystem> <gtest/gtest.h>)
  else()
    vesk_precompile(test_${name} ${VESK_PCH_TESTS})
  endif()
  # A program test needs an X server of its own (its pointer, focus and
  # screen): tools/run-tests hands them out as CTest resources, so several
  # run at once, each on its own server.
  set(resources)
  if(folder STREQUAL "program")
    set(resources RESOURCE_GROUPS "xserver:1")
  endif()
  if(folder STREQUAL "program" OR VESK_TEST_PROCESSES STREQUAL "test")
    gtest_discover_tests(test_${name}
      PROPERTIES LABELS ${folder} ${resources} ENVIRONMENT "LANG=C.UTF-8"
      DISCOVERY_TIMEOUT 60)
  else()
    # One CTest test per suite, named <folder>:<suite>, listed when CTest
    # runs (cmake/ListTestSuites.cmake).
    set(include_file ${CMAKE_BINARY_DIR}/test_${name}_include.cmake)
    file(WRITE ${include_file}
"set(VESK_SUITES_EXECUTABLE [==[${CMAKE_BINARY_DIR}/tests/test_${name}]==])
set(VESK_SUITES_FOLDER [==[${folder}]==])
set(VESK_SUITES_CMAKE [==[${CMAKE_COMMAND}]==])
set(VESK_SUITES_WORKING_DIRECTORY [==[${CMAKE_BINARY_DIR}]==])
set(VESK_SUITES_FILE [==[${CMAKE_BINARY_DIR}/test_${name}_suites.cmake]==])
if(EXISTS \"\${VESK_SUITES_EXECUTABLE}\")
  include([==[${CMAKE_SOURCE_DIR}/cmake/ListTestSuites.cmake]==])
else()
  add_test([==[${folder}:NOT_BUILT]==] [==[${folder}:NOT_BUILT]==])
endif()
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
  endif()
endfunction()
