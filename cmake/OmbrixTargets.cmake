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
  ombrix_batch_sources(${ARG_NAME})
endfunction()

# ombrix_batch_sources(<target>)
# With OMBRIX_BATCH_SOURCES, a library's own files compile in groups like the
# test programs' (see ombrix_compile_in_groups): the headers they share are
# parsed, and the templates they share instantiated, once per group. A clean
# build (CI's fresh clone) then takes a fraction of the compiler time; the
# price is that touching one file rebuilds its group, so a developer's build
# folder keeps it off. The groups are made once the calling folder's
# CMakeLists is read, so they take the path definitions given after this.
function(ombrix_batch_sources target)
  if(OMBRIX_BATCH_SOURCES)
    # A deferred call reads its arguments when it runs: bake them in now.
    cmake_language(EVAL CODE
      "cmake_language(DEFER CALL ombrix_compile_in_groups [[${target}]] [[\\.cpp$]])")
  endif()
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
  ombrix_test_flags(${ARG_NAME})
  ombrix_compile_in_groups(${ARG_NAME})
  add_test(NAME ${ARG_NAME} COMMAND ${ARG_NAME} --gtest_brief=1)
  set_tests_properties(${ARG_NAME} PROPERTIES TIMEOUT ${OMBRIX_TEST_TIMEOUT})
endfunction()

# ombrix_test_flags(<target>)
# Test code gains nothing from the Release build's heavy optimisation and
# costs a third more to compile with it; the libraries it tests keep theirs.
function(ombrix_test_flags target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-Og>)
endfunction()

# ombrix_compile_in_groups(<target> [<member regex>])
# Compiles a test program's files (or, given a regex, the target's files that
# match it) in groups of up to six, in path order: each group is one
# generated file including its members, so the headers the files share (the
# window, the UI kit, GoogleTest) are parsed once per group instead of once
# per file. Each test file therefore keeps its helpers in a namespace named
# after the file. A group takes the path definitions of all its members.
# Call it after the target's definitions are set.
function(ombrix_compile_in_groups target)
  set(group_size 6)
  # Support files of a test program (an allocation counter, say) compile
  # alone.
  set(member_pattern "_test\\.cpp$")
  if(ARGC GREATER 1)
    set(member_pattern "${ARGV1}")
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(members "")
  foreach(source ${sources})
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}" OUTPUT_VARIABLE absolute)
    # Generated files (the embedded locale packs, say) compile alone.
    cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${absolute}" NORMALIZE generated)
    if(source MATCHES "${member_pattern}" AND NOT generated)
      list(APPEND members "${absolute}")
    endif()
  endforeach()
  list(LENGTH members total)
  if(total LESS 2)
    return()
  endif()
  list(SORT members)
  set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/groups/${target}")
  set(index 0)
  set(seen 0)
  set(content "")
  set(definitions "")
  foreach(member ${members})
    file(RELATIVE_PATH relative "${out_dir}" "${member}")
    string(APPEND content "#include \"${relative}\"\n")
    get_source_file_property(own "${member}" TARGET_DIRECTORY ${target} COMPILE_DEFINITIONS)
    if(own)
      list(APPEND definitions ${own})
    endif()
    set_source_files_properties("${member}" TARGET_DIRECTORY ${target}
      PROPERTIES HEADER_FILE_ONLY ON)
    math(EXPR seen "${seen} + 1")
    math(EXPR in_group "${seen} % ${group_size}")
    if(in_group EQUAL 0 OR seen EQUAL total)
      set(group "${out_dir}/group_${index}.cpp")
      file(CONFIGURE OUTPUT "${group}"
        CONTENT "// Generated: compiles these files as one.\n${content}")
      target_sources(${target} PRIVATE "${group}")
      # The members are source files, not headers: a test type built on a
      # fixture of the file's own anonymous namespace is fine there. With
      # more code inlined together, GCC 12 warns of overlapping copies inside
      # std::string that cannot happen (its -Wrestrict false positive); each
      # file compiled on its own keeps the check.
      set_source_files_properties("${group}" TARGET_DIRECTORY ${target}
        PROPERTIES COMPILE_OPTIONS "-Wno-subobject-linkage;-Wno-restrict")
      if(definitions)
        list(REMOVE_DUPLICATES definitions)
        set_source_files_properties("${group}" TARGET_DIRECTORY ${target}
          PROPERTIES COMPILE_DEFINITIONS "${definitions}")
      endif()
      math(EXPR index "${index} + 1")
      set(content "")
      set(definitions "")
    endif()
  endforeach()
endfunction()
