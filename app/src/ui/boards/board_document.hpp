#pragma once

// What the window needs of a board (canvas, drawing, base) to open and save
// its file. Each board view implements it; tests use a fake.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "ombrix/core/error.hpp"

namespace ombrix::app {

class BoardDocument {
public:
    virtual ~BoardDocument() = default;

    // Replaces the board's content with the file's text. On an error (text
    // that is not a document of this board) the board keeps its content.
    virtual core::Result<void> load_json(std::string_view text,
                                         const std::filesystem::path& path) = 0;

    // The document as its file stores it: pretty-printed JSON.
    virtual std::string to_json_pretty() const = 0;
};

}  // namespace ombrix::app
