# One static library per folder. Sources are picked up by glob so that adding a
# class never means editing a shared list.
set(VESK_ALL_LIBRARIES "" CACHE INTERNAL "")

# vesk_library(<target> [DEPS libs...] [PKG pkg-config-modules...])
function(vesk_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;PKG" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  # The executable's entry point lives in app/ but is not part of its library.
  list(FILTER srcs EXCLUDE REGEX "/app/main\\.cpp$")
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  foreach(pkg ${ARG_PKG})
    string(MAKE_C_IDENTIFIER ${pkg} id)
    pkg_check_modules(PKG_${id} REQUIRED IMPORTED_TARGET ${pkg})
    target_link_libraries(${target} PUBLIC PkgConfig::PKG_${id})
  endforeach()
  set(VESK_ALL_LIBRARIES ${VESK_ALL_LIBRARIES} ${target} CACHE INTERNAL "")
endfunction()

# Tests of a folder: tests/<folder>/*.cpp into one GoogleTest executable,
# labelled by the folder in CTest. The folder "program" holds the tests that
# run the veskpro executable under X.
function(vesk_test_folder folder)
  set(dir ${CMAKE_SOURCE_DIR}/tests/${folder})
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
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
    target_link_libraries(test_${name} PRIVATE ZLIB::ZLIB GTest::gtest GTest::gmock GTest::gtest_main)
    add_dependencies(test_${name} veskpro)
    target_compile_definitions(test_${name} PRIVATE VESK_PROGRAM_PATH="$<TARGET_FILE:veskpro>"
                               VESK_TOOLS_SOURCE="${CMAKE_SOURCE_DIR}/res/Tools")
  else()
    target_link_libraries(test_${name} PRIVATE ${VESK_LINK_ALL} GTest::gtest GTest::gmock GTest::gtest_main)
  endif()
  set_target_properties(test_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(test_${name} PRIVATE VESK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(test_${name}
    PROPERTIES LABELS ${folder} ENVIRONMENT "LANG=C.UTF-8;LC_ALL=C.UTF-8"
    DISCOVERY_TIMEOUT 60)
endfunction()
