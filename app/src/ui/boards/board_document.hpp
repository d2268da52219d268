#pragma once

// What the window needs of a board (canvas, drawing, base) to open and save
// its file, and the file the board holds. Each board view implements it;
// tests use a fake.

#include <filesystem>
#include <memory>
#include <optional>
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
    // For a file that could not be read at all (a read error, bytes that are
    // not UTF-8, an encrypted file without its password, a damaged payload):
    // an empty read-only board, so nothing is ever written over the file.
    virtual void load_unreadable(std::string_view reason, const std::filesystem::path& path) = 0;

    // The document as its file stores it: pretty-printed JSON.
    virtual std::string to_json_pretty() const = 0;

    // Why the loaded file cannot be read, as the reader says it (not
    // translated); none while the board may write its file.
    virtual std::optional<std::string> unreadable_reason() const = 0;

    // The file the board holds; empty until one is loaded and after the file
    // was deleted or the vault switched. Changes are written there and
    // nowhere else.
    std::filesystem::path loaded_path;
    // The message of the last failed write; cleared by the next good one.
    std::optional<std::string> save_error;
    // The file was deleted or moved away by another program while the board
    // held it: the board writes nothing until another file is opened.
    bool file_removed = false;
};

}  // namespace ombrix::app
