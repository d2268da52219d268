# Helpers that keep each library's CMakeLists to a few lines. Sources and
# tests are picked up by folder, so adding a file never means editing CMake.

function(ombrix_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  if(OMBRIX_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# ombrix_path_definitions(<target> NAME=VALUE ...)
# Definitions whose value is a path of this checkout or build (a data folder,
# a helper program) go only to the target's sources that name them, so every
# other compile command is the same in any checkout folder and ccache reuses
# it; when a header beside the sources names one, the whole target gets it.
# A source that starts using one needs a configure run (`cmake build`).
function(ombrix_path_definitions target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(files "")
  set(headers "")
  foreach(source ${sources})
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}")
    if(source MATCHES "\\.(c|cpp)$" AND EXISTS "${source}")
      list(APPEND files "${source}")
      cmake_path(GET source PARENT_PATH folder)
      file(GLOB folder_headers "${folder}/*.hpp" "${folder}/*.h")
      list(APPEND headers ${folder_headers})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES headers)
  foreach(definition ${ARGN})
    string(REGEX REPLACE "=.*" "" name "${definition}")
    set(in_header FALSE)
    foreach(header ${headers})
      file(STRINGS "${header}" uses REGEX "${name}" LIMIT_COUNT 1)
      if(uses)
        set(in_header TRUE)
        break()
      endif()
    endforeach()
    if(in_header)
      target_compile_definitions(${target} PRIVATE "${definition}")
      continue()
    endif()
    foreach(source ${files})
      file(STRINGS "${source}" uses REGEX "${name}" LIMIT_COUNT 1)
      if(uses)
        set_property(SOURCE "${source}" TARGET_DIRECTORY ${target}
          APPEND PROPERTY COMPILE_DEFINITIONS "${definition}")
      endif()
    endforeach()
  endforeach()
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
  ombrix_path_definitions(${ARG_NAME}
    OMBRIX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    OMBRIX_TEST_DATA_DIR="${ARG_DIR}/tests/data")
  ombrix_warnings(${ARG_NAME})
  foreach(program ${ARG_PROGRAMS})
    file(GLOB_RECURSE program_sources CONFIGURE_DEPENDS "${ARG_DIR}/tests/${program}/*.cpp")
    add_executable(${program} ${program_sources})
    target_link_libraries(${program} PRIVATE ${ARG_DEPS})
    ombrix_warnings(${program})
    string(TOUPPER "${program}" program_upper)
    ombrix_path_definitions(${ARG_NAME}
      OMBRIX_${program_upper}_PATH="$<TARGET_FILE:${program}>")
    add_dependencies(${ARG_NAME} ${program})
  endforeach()
  add_test(NAME ${ARG_NAME} COMMAND ${ARG_NAME} --gtest_brief=1)
  set_tests_properties(${ARG_NAME} PROPERTIES TIMEOUT 900)
endfunction()
