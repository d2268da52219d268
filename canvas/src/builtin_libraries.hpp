#pragma once

#include <span>
#include <string_view>

namespace ombrix::canvas {

// The texts of assets/canvas_libraries/*.excalidrawlib in file-name order,
// embedded when the program is built.
std::span<const std::string_view> builtin_library_texts();

}  // namespace ombrix::canvas
