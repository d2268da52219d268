# Helpers that keep each library's CMakeLists to a few lines. Sources and
# tests are picked up by folder, so adding a file never means editing CMake.

function(ombrix_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  if(OMBRIX_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# ombrix_library(NAME <target> DIR <folder> [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
# Builds every .cpp under <folder>/src into a static library whose public
# headers live in <folder>/include.
function(ombrix_library)
  cmake_parse_arguments(ARG "" "NAME;DIR" "PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${ARG_DIR}/src/*.cpp")
  if(NOT sources)
    # A library still being written; it appears once it has a source file.
    message(STATUS "${ARG_NAME}: no sources yet, skipped")
    return()
  endif()
  add_library(${ARG_NAME} STATIC ${sources})
  target_include_directories(${ARG_NAME} PUBLIC "${ARG_DIR}/include" PRIVATE "${ARG_DIR}/src")
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  ombrix_warnings(${ARG_NAME})
endfunction()

# ombrix_tests(NAME <target> DIR <folder> DEPS ... [PROGRAMS <name>...])
# One test program per library from every .cpp under <folder>/tests. Each
# PROGRAMS name is a folder <folder>/tests/<name> holding a helper program the
# tests start (a fake child process); it is built as its own executable and
# the tests find it at OMBRIX_<NAME>_PATH.
function(ombrix_tests)
  cmake_parse_arguments(ARG "" "NAME;DIR" "DEPS;PROGRAMS" ${ARGN})
  if(NOT OMBRIX_BUILD_TESTS)
    return()
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${ARG_DIR}/tests/*.cpp")
  foreach(program ${ARG_PROGRAMS})
    list(FILTER sources EXCLUDE REGEX "/tests/${program}/")
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${ARG_NAME} ${sources})
  target_include_directories(${ARG_NAME} PRIVATE "${ARG_DIR}/tests" "${ARG_DIR}/src")
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} ombrix_test_support
    GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${ARG_NAME} PRIVATE
    OMBRIX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    OMBRIX_TEST_DATA_DIR="${ARG_DIR}/tests/data")
  ombrix_warnings(${ARG_NAME})
  foreach(program ${ARG_PROGRAMS})
    file(GLOB_RECURSE program_sources CONFIGURE_DEPENDS "${ARG_DIR}/tests/${program}/*.cpp")
    add_executable(${program} ${program_sources})
    target_link_libraries(${program} PRIVATE ${ARG_DEPS})
    ombrix_warnings(${program})
    string(TOUPPER "${program}" program_upper)
    target_compile_definitions(${ARG_NAME} PRIVATE
      OMBRIX_${program_upper}_PATH="$<TARGET_FILE:${program}>")
    add_dependencies(${ARG_NAME} ${program})
  endforeach()
  add_test(NAME ${ARG_NAME} COMMAND ${ARG_NAME} --gtest_brief=1)
  set_tests_properties(${ARG_NAME} PROPERTIES TIMEOUT 900)
endfunction()
