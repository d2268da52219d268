# ombrix_embed_bytes(OUTPUT <header> NAMESPACE <ns> FILES <name>=<path> ...)
# Writes a header with one `inline constexpr std::string_view <name>` per
# file holding its bytes, so small binary assets ship inside the program.
# The files are configure dependencies: editing one regenerates the header.
function(ombrix_embed_bytes)
  cmake_parse_arguments(ARG "" "OUTPUT;NAMESPACE" "FILES" ${ARGN})
  set(text "#pragma once\n// Generated from the files named below; do not edit.\n\n#include <string_view>\n\nnamespace ${ARG_NAMESPACE} {\n")
  foreach(entry IN LISTS ARG_FILES)
    string(REGEX MATCH "^([^=]+)=(.+)$" _ "${entry}")
    set(name "${CMAKE_MATCH_1}")
    set(path "${CMAKE_MATCH_2}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${path}")
    file(READ "${path}" hex HEX)
    file(SIZE "${path}" size)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
    # Break the literal into lines of 32 bytes.
    string(REGEX REPLACE "((\\\\x[0-9a-f][0-9a-f]){32})" "\\1\"\n    \"" escaped "${escaped}")
    get_filename_component(file_name "${path}" NAME)
    string(APPEND text "\n// ${file_name}\ninline constexpr std::string_view ${name}{\n    \"${escaped}\",\n    ${size}};\n")
  endforeach()
  string(APPEND text "\n}  // namespace ${ARG_NAMESPACE}\n")
  file(WRITE "${ARG_OUTPUT}.tmp" "${text}")
  file(COPY_FILE "${ARG_OUTPUT}.tmp" "${ARG_OUTPUT}" ONLY_IF_DIFFERENT)
endfunction()
