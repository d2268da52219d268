# A precompiled header for the window's files, off unless the build is
# configured with -DOMBRIX_PRECOMPILED_HEADERS=ON (the UI kit then gets
# its own too).
#
# Off, because here it makes the build slower. A file compiled with it
# skips parsing the ~126,000 lines of library headers (the standard
# library, fmt, nlohmann/json, the UI kit, the vault, the graph, the
# editor), but it maps the 230 MB header into memory and then spends most
# of its time on the templates the whole header uses, instantiated at the
# end of every file (-ftime-report: "phase lang. deferred"); measured file
# by file (user + system time, the
# same file with and without it, interleaved), the window's files took
# 25-40 % longer with it, small ones more than twice as long, and the UI
# kit's files ~25 % longer with its own. A header of only the standard
# library, fmt and nlohmann/json (120,000 lines, 129 MB) lost the same way
# on the libraries' files and tests. Measure again before turning it on.
#
# What goes in never changes with the window's features: library headers
# and the headers of the modules below the window, never `app_window.hpp`
# or a feature's state, so touching a feature rebuilds only the files that
# include it. The header's text names no checkout folder, so ccache reuses
# it, and every file compiled with it, from any checkout.
#
# Two host targets compile it, each with the flags of the targets that
# reuse it (GCC refuses a header compiled with other definitions or code
# model): `ombrix_window_pch` for the window's library and the programs
# built on it, `ombrix_window_pch_tests` (with GoogleTest, position-
# independent since the window's tests link Qt) for app_ui_tests.
#
# The rest of the project compiles without it.

set(OMBRIX_PCH_HEADERS
  <algorithm> <array> <atomic> <charconv> <chrono> <cmath> <cstddef> <cstdint> <cstdio>
  <cstdlib> <cstring> <deque> <expected> <filesystem> <fstream> <functional> <iterator>
  <limits> <map> <memory> <mutex> <optional> <random> <ranges> <set> <span> <sstream>
  <string> <string_view> <system_error> <thread> <tuple> <type_traits> <unordered_map>
  <unordered_set> <utility> <variant> <vector>
  <fmt/format.h> <nlohmann/json.hpp>)

set(OMBRIX_PCH_TEST_HEADERS <gtest/gtest.h> <gmock/gmock.h>)

# What the window's state is made of, below its features.
set(OMBRIX_PCH_WINDOW_HEADERS
  <ombrix/ui/app.hpp> <ombrix/ui/div.hpp> <ombrix/ui/element.hpp> <ombrix/ui/elements.hpp>
  <ombrix/ui/input.hpp> <ombrix/ui/scroll.hpp> <ombrix/ui/view.hpp> <ombrix/ui/window.hpp>
  <ombrix/vault/vault.hpp> <ombrix/vault/search.hpp> <ombrix/vault/snapshots.hpp>
  <ombrix/vault/note_name_index.hpp> <ombrix/vault/vault_task_item.hpp>
  <ombrix/graph/graph_topology.hpp> <ombrix/graph/graph_board.hpp>
  <ombrix/markdown/document_tree.hpp>
  <markdown_editor/editor_context.hpp> <markdown_editor/markdown_editor.hpp>
  <shell_state/persisted_state.hpp> <theme/theme_palette.hpp> <theme/theme_roles.hpp>
  <i18n/i18n_registry.hpp> <note_text/text_metrics.hpp> <editor_tools/completion_sources.hpp>
  <file_tree/tree_rows.hpp> <transclusion/transclusion.hpp>)

# The targets `target` is compiled with the usage requirements of: itself,
# its own links and, through their public links, theirs.
function(ombrix_compile_closure target out)
  set(seen "")
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    if(NOT TARGET ${current})
      continue()
    endif()
    if(current STREQUAL target)
      get_target_property(links ${current} LINK_LIBRARIES)
    else()
      get_target_property(links ${current} INTERFACE_LINK_LIBRARIES)
    endif()
    foreach(link IN LISTS links)
      # Link-only entries (a static library's private links) carry no
      # compile flags.
      if(link AND NOT link MATCHES "^\\$<")
        list(APPEND queue ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(ombrix_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    ombrix_targets_below(${sub} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# A host target named `name` compiling `headers` with the usage
# requirements of `links`.
function(ombrix_pch_host name)
  cmake_parse_arguments(ARG "PIC" "" "LINKS;HEADERS" ${ARGN})
  set(source "${PROJECT_BINARY_DIR}/${name}.cpp")
  file(CONFIGURE OUTPUT "${source}" CONTENT "// Compiles a shared precompiled header.\n")
  add_library(${name} STATIC "${source}")
  target_link_libraries(${name} PRIVATE ${ARG_LINKS})
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
  if(ARG_PIC)
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endif()
  ombrix_warnings(${name})
endfunction()

# Gives every C++ target built on the window's library the window's
# precompiled header made with its flags.
function(ombrix_precompile_all)
  if(NOT OMBRIX_PRECOMPILED_HEADERS OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR NOT TARGET ombrix_app_ui)
    return()
  endif()
  ombrix_targets_below(${PROJECT_SOURCE_DIR} targets)
  ombrix_pch_host(ombrix_window_pch LINKS ombrix_app_ui
    HEADERS ${OMBRIX_PCH_HEADERS} ${OMBRIX_PCH_WINDOW_HEADERS})
  if(TARGET GTest::gtest)
    ombrix_pch_host(ombrix_window_pch_tests PIC LINKS ombrix_app_ui GTest::gtest GTest::gmock
      HEADERS ${OMBRIX_PCH_HEADERS} ${OMBRIX_PCH_WINDOW_HEADERS} ${OMBRIX_PCH_TEST_HEADERS})
  endif()
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(own ${target} PRECOMPILE_HEADERS)
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.(cpp|cc|cxx)$")
    if(own OR NOT sources)
      continue()
    endif()
    ombrix_compile_closure(${target} closure)
    if(NOT target STREQUAL "ombrix_app_ui" AND NOT "ombrix_app_ui" IN_LIST closure)
      continue()
    endif()
    set(tests FALSE)
    if("GTest::gtest" IN_LIST closure)
      set(tests TRUE)
    endif()
    list(FILTER closure INCLUDE REGEX "^Qt6::")
    # Qt's targets compile position-independent; only the tests' header is.
    if(tests AND closure AND TARGET ombrix_window_pch_tests)
      target_precompile_headers(${target} REUSE_FROM ombrix_window_pch_tests)
    elseif(NOT tests AND NOT closure)
      target_precompile_headers(${target} REUSE_FROM ombrix_window_pch)
    endif()
  endforeach()
endfunction()

# Every target that compiles a precompiled header of its own does so through
# `fresh-pch`, which deletes the last one before it compiles the new one, so
# no file is compiled against a header left from an earlier build.
function(ombrix_fresh_precompiled_headers)
  ombrix_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(own ${target} PRECOMPILE_HEADERS)
    if(NOT own)
      continue()
    endif()
    foreach(lang C CXX)
      set(launcher "${PROJECT_SOURCE_DIR}/cmake/fresh-pch" ${CMAKE_${lang}_COMPILER_LAUNCHER})
      set_target_properties(${target} PROPERTIES ${lang}_COMPILER_LAUNCHER "${launcher}")
    endforeach()
  endforeach()
endfunction()
