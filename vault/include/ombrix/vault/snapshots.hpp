#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ombrix/core/error.hpp"

namespace ombrix::vault {

namespace fs = std::filesystem;

class Vault;

// One saved version of a note, as the snapshot dialog shows it.
struct SnapshotItem {
    std::string id;  // file stem: "{seconds}_{8 hex digits}"
    std::string title;
    std::string label;
    fs::path path;           // absolute path of the snapshot file
    uint64_t timestamp = 0;  // Unix seconds
    uint64_t size = 0;       // bytes
    // The copy of the note taken just before a restore wrote over it.
    bool before_restore = false;

    friend bool operator==(const SnapshotItem&, const SnapshotItem&) = default;
};

// The note's snapshot folder under ".snapshots" (named by a hash of the
// note's resolved path). No file access.
fs::path snapshots_dir_for(const Vault& vault, const fs::path& note);

// The snapshot id of a text taken at `seconds`.
std::string snapshot_id(uint64_t seconds, std::string_view text);

// Saves the note's text as read from disk. Two snapshots of the same text in
// the same second share one id (and one file).
core::Result<SnapshotItem> create_snapshot(const Vault& vault, const fs::path& note,
                                           std::optional<std::string_view> label = std::nullopt);
// The same with the creation time given (Unix seconds).
core::Result<SnapshotItem> create_snapshot_at(const Vault& vault, const fs::path& note,
                                              std::optional<std::string_view> label,
                                              uint64_t seconds);

// The note's snapshots, newest first. Our stale temporary files in the
// note's snapshot folder are removed on the way. Never fails.
std::vector<SnapshotItem> list_snapshots(const Vault& vault, const fs::path& note);

// Marks the snapshot `id` as the copy taken before a restore: an empty
// "{id}.before-restore" file beside it, which the listing reads.
core::VoidResult mark_snapshot_before_restore(const Vault& vault, const fs::path& note,
                                              std::string_view id);

// Line-by-line comparison of a snapshot with the note's current text:
// "  line" for equal lines, "- old" and "+ new" for differing ones.
core::Result<std::string> diff_snapshot(const Vault& vault, const fs::path& note,
                                        std::string_view id);
// The same against `text` (the note as an editor holds it, unsaved edits
// included) instead of the file.
core::Result<std::string> diff_snapshot_with(const Vault& vault, const fs::path& note,
                                             std::string_view id, std::string_view text);

// Writes the snapshot's text over the note and returns it.
core::Result<std::string> restore_snapshot(Vault& vault, const fs::path& note, std::string_view id);

}  // namespace ombrix::vault
