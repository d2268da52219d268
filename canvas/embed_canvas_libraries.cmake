# cmake -DOUT=<file.cpp> -DDIR=<assets/canvas_libraries> -P embed_canvas_libraries.cmake
# Writes the built-in asset libraries, in file-name order, into a source file
# as raw strings.
set(delimiter "ombrix_lib")
file(GLOB FILES "${DIR}/*.excalidrawlib")
list(SORT FILES)
set(entries "")
foreach(file IN LISTS FILES)
  file(READ "${file}" text)
  string(FIND "${text}" ")${delimiter}\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${file} contains the raw-string delimiter")
  endif()
  string(APPEND entries "    R\"${delimiter}(${text})${delimiter}\",\n")
endforeach()
get_filename_component(out_dir "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${out_dir}")
file(WRITE "${OUT}.tmp"
"// Generated at build time from assets/canvas_libraries; edit those files
// (scripts/generate-canvas-libraries) instead.
#include \"builtin_libraries.hpp\"

namespace ombrix::canvas {

namespace {

constexpr std::string_view kTexts[] = {
${entries}};

}  // namespace

std::span<const std::string_view> builtin_library_texts() {
    return kTexts;
}

}  // namespace ombrix::canvas
")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
