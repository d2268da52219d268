#include "shell_state/state_file.hpp"

#include <spdlog/spdlog.h>

#include "ombrix/core/file_io.hpp"
#include "ombrix/core/json_depth.hpp"
#include "ombrix/core/path.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

namespace fs = std::filesystem;

std::expected<core::Json, StateFileProblem> read_state_json(const fs::path& file,
                                                            std::string_view deep_key) {
    auto utf8 = core::file_is_valid_utf8(file);
    if (!utf8) {
        if (utf8.error().code() != std::errc::no_such_file_or_directory) {
            spdlog::warn("Could not read the state file {}: {}", core::quoted_path(file),
                         utf8.error().full_message());
        }
        return std::unexpected(StateFileProblem::Unreadable);
    }
    if (!*utf8) {
        keep_invalid_state_copy(file, "the file is not UTF-8 text");
        return std::unexpected(StateFileProblem::Unreadable);
    }
    auto json = core::parse_json_file_strict(file);
    if (json) {
        if (auto deep = check_state_json_depth(*json, deep_key); !deep)
            json = core::fail(deep.error());
    }
    if (!json) {
        keep_invalid_state_copy(file, json.error().full_message());
        return std::unexpected(StateFileProblem::Invalid);
    }
    return std::move(*json);
}

void keep_invalid_state_copy(const fs::path& file, std::string_view why) {
    fs::path copy = file;
    copy += ".invalid";
    if (auto written = core::copy_file_atomic(file, copy); !written) {
        spdlog::warn("The state file {} is unusable ({}) and could not be kept aside: {}",
                     core::quoted_path(file), why, written.error().full_message());
        return;
    }
    spdlog::warn("The state file {} is unusable ({}); defaults are used and the file is kept as {}",
                 core::quoted_path(file), why, core::quoted_path(copy));
}

core::Result<core::Json> parse_state_json(std::string_view text, std::string_view deep_key) {
    auto json = core::parse_json_strict(text);
    if (!json) return json;
    if (auto deep = check_state_json_depth(*json, deep_key); !deep) return core::fail(deep.error());
    return json;
}

core::VoidResult check_state_json_depth(const core::Json& json, std::string_view deep_key) {
    auto too_deep = [](const core::Json& value, size_t limit) {
        return core::json_nesting_depth(value, limit) > limit;
    };
    if (json.is_object() && !deep_key.empty()) {
        // The top object is one level; each other value may use the rest.
        for (auto it = json.begin(); it != json.end(); ++it) {
            if (it.key() == deep_key) continue;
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
    return core::write_file_atomic(file, text);
}

}  // namespace ombrix::app
