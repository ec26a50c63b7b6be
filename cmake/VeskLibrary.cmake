# One static library per folder. Sources are picked up by glob so that adding a
# class never means editing a shared list.
set(VESK_ALL_LIBRARIES "" CACHE INTERNAL "")

# vesk_library(<target> [DEPS libs...] [PKG pkg-config-modules...])
function(vesk_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;PKG" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  # The executable's entry point lives in app/ but is not part of its library.
  list(FILTER srcs EXCLUDE REGEX "/app/shell/main\\.cpp$")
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
# labelled by the folder in CTest.
function(vesk_test_folder folder)
  set(dir ${CMAKE_SOURCE_DIR}/tests/${folder})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  string(REPLACE "/" "_" name ${folder})
  add_executable(test_${name} ${srcs})
  target_include_directories(test_${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(test_${name} PRIVATE ${VESK_LINK_ALL} GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(test_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(test_${name} PRIVATE VESK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(test_${name}
    PROPERTIES LABELS ${folder} ENVIRONMENT "LANG=C.UTF-8;LC_ALL=C.UTF-8"
    DISCOVERY_TIMEOUT 60)
endfunction()
