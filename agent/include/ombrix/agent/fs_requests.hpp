#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "ombrix/core/json.hpp"

namespace ombrix::agent {

namespace fs = std::filesystem;

// Error codes of the host's answers to the agent's requests.
enum class HostErrorCode : int {
    MissingParameter = -32602,
    PathRefused = -32001,
    ReadFailed = -32002,
    WriteFailed = -32003,
    TerminalNotFound = -32004,
    EncryptedRefused = -32005,
};

// Confines a path the agent names to `root`: relative paths are taken from
// the root, ".." and symbolic links may not leave it, NUL bytes are refused.
// Returns the resolved path (links followed) that was checked, or the
// refusal text to send back ("拒绝访问工作区之外的路径", "无法定位工作区: …").
std::expected<fs::path, std::string> resolve_vault_scoped_path(const fs::path& root,
                                                               std::string_view requested);

// The most text one file request reads, and the longest text an edit may
// make: an answer or a note beyond it is refused with a message.
inline constexpr size_t kMaxAgentTextBytes = size_t{16} << 20;

// The most edits one edit request may carry, and the most text its edits
// may scan together (each edit scans the whole text once): beyond either
// the request is refused with a message and the file kept.
inline constexpr size_t kMaxAgentEdits = 1000;
inline constexpr uint64_t kMaxAgentEditScanBytes = uint64_t{256} << 20;

// The answer to the agent's file requests (read, write and edit a text
// file, under their several method names), or nothing when `message` is not
// one or has no "id". Every path is confined to `root`; encrypted notes are
// neither read nor overwritten (-32005). Writes go through a temporary file
// renamed over the target, creating missing folders. A read of more than
// `max_text_bytes` is refused with a message pointing to `line`/`limit`; an
// edit whose file or result exceeds it, or whose work exceeds the limits
// above, is refused and the file kept. Files are opened from the root's
// folder without following links, so a link swapped in meanwhile is
// refused. `cancelled` (when set) is asked between edits and before any
// write: once it says true, nothing is written and the answer says so.
std::optional<core::Json> handle_fs_request(const fs::path& root, const core::Json& message,
                                            size_t max_text_bytes = kMaxAgentTextBytes,
                                            const std::function<bool()>& cancelled = nullptr);

// The refusal text for an encrypted note.
std::string_view encrypted_note_refusal();

}  // namespace ombrix::agent
