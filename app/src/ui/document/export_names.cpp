#include "ui/document/export_names.hpp"

#include <fmt/format.h>

namespace ombrix::app {

std::string export_file_name(std::string_view title, std::string_view ext) {
    std::string stem(title);
    if (stem.ends_with(".draw")) {
        stem.resize(stem.size() - std::string_view(".draw").size());
    } else if (stem.ends_with(".excalidraw.md")) {
        stem.resize(stem.size() - std::string_view(".excalidraw.md").size());
    }
    for (char& c : stem) {
        if (c == '/' || c == ':' || c == '\\') c = '_';
    }
    return fmt::format("{}.{}", stem, ext);
}

}  // namespace ombrix::app
