/*
 * Reads and writes the JSON state files through the core kept-file functions and sorts what goes
 * wrong into two kinds of problem. A read passes through four gates in a fixed order: size and
 * access, UTF-8, strict JSON, nesting depth. Failing at the size limit or a later gate first
 * copies the bytes aside, so the caller can fall back to defaults and save over the file. Nothing
 * is held between calls.
 */
#include "shell_state/state_file.hpp"

#include <spdlog/spdlog.h>

#include "ombrix/core/json_depth.hpp"
#include "ombrix/core/kept_file.hpp"
#include "ombrix/core/path.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

namespace fs = std::filesystem;

namespace {

// A state file's folder and its name in it: the file is read and written
// below that folder, never through a link at its name.
fs::path state_folder(const fs::path& file) {
    // A bare name such as "state.json" has an empty parent path, so "." stands in for it and the
    // folder argument is never empty.
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

}  // namespace

std::expected<core::Json, StateFileProblem> read_state_json(const fs::path& file,
                                                            std::string_view deep_key) {
    auto bytes = core::read_kept_file(state_folder(file), file.filename(),
                                      {.max_bytes = kMaxStateFileBytes});
    if (!bytes) {
        const core::Error& error = bytes.error();
        // A missing file is the normal first start, so it returns Unreadable without a warning.
        if (error.code() != std::errc::no_such_file_or_directory) {
            spdlog::warn("Could not read the state file {}: {}", core::quoted_path(file),
                         error.full_message());
        }
        // A file too large to be one of ours counts as invalid JSON.
        std::error_code ec;
        // The kind alone is not enough: the name must still hold a regular file. symlink_status
        // does not follow a link, and with `ec` a failed query yields a status that is not
        // regular, which falls through to Unreadable.
        if (error.kind() == core::ErrorKind::Invalid &&
            fs::is_regular_file(fs::symlink_status(file, ec))) {
            keep_invalid_state_copy(file, error.message());
            return std::unexpected(StateFileProblem::Invalid);
        }
        return std::unexpected(StateFileProblem::Unreadable);
    }
    // Checked before parsing so that bad encoding is reported as Unreadable, not Invalid, although
    // a copy is kept in both cases.
    if (!core::is_valid_utf8(*bytes)) {
        keep_invalid_state_copy(file, "the file is not UTF-8 text");
        return std::unexpected(StateFileProblem::Unreadable);
    }
    auto json = parse_state_json(*bytes, deep_key);
    if (!json) {
        keep_invalid_state_copy(file, json.error().full_message());
        return std::unexpected(StateFileProblem::Invalid);
    }
    return std::move(*json);
}

void keep_invalid_state_copy(const fs::path& file, std::string_view why) {
    // Appending to the whole name keeps the extension: "state.json" becomes "state.json.invalid".
    // The copy is made from the file on disk, not from memory, so it also works for a file that
    // was too large to load.
    fs::path copy = file.filename();
    copy += ".invalid";
    const fs::path folder = state_folder(file);
    // A failed copy is only logged; the caller gets the same problem code either way.
    if (auto written = core::copy_kept_file(folder, file.filename(), copy); !written) {
        spdlog::warn("The state file {} is unusable ({}) and could not be kept aside: {}",
                     core::quoted_path(file), why, written.error().full_message());
        return;
    }
    spdlog::warn("The state file {} is unusable ({}); defaults are used and the file is kept as {}",
                 core::quoted_path(file), why, core::quoted_path(folder / copy));
}

core::Result<core::Json> parse_state_json(std::string_view text, std::string_view deep_key) {
    auto json = core::parse_json_strict(text);
    if (!json) return json;
    // Depth is measured on the parsed value, so text that is not strict JSON fails first with the
    // parser's own error.
    if (auto deep = check_state_json_depth(*json, deep_key); !deep) return core::fail(deep.error());
    return json;
}

core::VoidResult check_state_json_depth(const core::Json& json, std::string_view deep_key) {
    auto too_deep = [](const core::Json& value, size_t limit) {
        return core::json_nesting_depth(value, limit) > limit;
    };
    // Only an object has a key to exempt; a top-level array is measured whole even when `deep_key`
    // is given.
    if (json.is_object() && !deep_key.empty()) {
        // The top object is one level; each other value may use the rest.
        for (auto it = json.begin(); it != json.end(); ++it) {
            if (it.key() == deep_key) continue;
            // With the limit of 127, a value under another key may nest 126 levels, since the top
            // object already uses one. A key of the same name further down is not exempt.
            if (too_deep(it.value(), kMaxStateJsonDepth - 1)) {
                return core::fail(core::ErrorKind::Invalid,
                                  "Invalid JSON: recursion limit exceeded");
            }
        }
        return {};
    }
    if (too_deep(json, kMaxStateJsonDepth))
        return core::fail(core::ErrorKind::Invalid, "Invalid JSON: recursion limit exceeded");
    return {};
}

core::VoidResult write_state_text(const fs::path& file, std::string_view text) {
    return core::write_kept_file(state_folder(file), file.filename(), text);
}

}  // namespace ombrix::app
