/*
 * Keeps dated copies of a note's text in a hidden folder under the vault, lists them, compares one
 * with other text and writes one back to the note. The folder name comes from a hash of the note's
 * resolved path and the file name from the snapshot id, so a listing is rebuilt from file names
 * and sizes without an index. A snapshot taken before a restore is told apart by an empty marker
 * file with the same stem. An id passed in is checked before a path built from it is read or
 * written.
 */
#include "ombrix/vault/snapshots.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <chrono>

#include <fmt/format.h>

#include "ombrix/core/confined_write.hpp"
#include "ombrix/core/file_io.hpp"
#include "ombrix/core/kept_file.hpp"
#include "ombrix/core/lines.hpp"
#include "ombrix/core/path.hpp"
#include "ombrix/core/siphash.hpp"
#include "ombrix/core/temp_file.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/vault/vault.hpp"
#include "text_scan.hpp"

namespace ombrix::vault {

namespace {

constexpr std::string_view kSnapshotExtension = "snapshot";
constexpr std::string_view kBeforeRestoreExtension = "before-restore";

uint64_t now_seconds() {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    auto secs = std::chrono::duration_cast<std::chrono::seconds>(since).count();
    // A clock set before 1970 gives a negative count, which the cast would turn into a huge value,
    // so it becomes 0.
    return secs < 0 ? 0 : static_cast<uint64_t>(secs);
}

// An id names a file inside the snapshot folder: no separators, no "." or
// "..", no NUL.
bool is_safe_id(std::string_view id) {
    return !id.empty() && id != "." && id != ".." && id.find('/') == std::string_view::npos &&
           id.find('\0') == std::string_view::npos;
}

core::Result<fs::path> snapshot_file(const Vault& vault, const fs::path& note,
                                     std::string_view id) {
    // The path is built first but handed out only when the id passes, so a caller gets either a
    // file directly in the note's folder or an error.
    fs::path file = snapshots_dir_for(vault, note) / fmt::format("{}.{}", id, kSnapshotExtension);
    if (!is_safe_id(id)) {
        return core::fail(
            core::Error(core::ErrorKind::Invalid, fmt::format("Invalid snapshot id \"{}\"", id)));
    }
    return file;
}

// Unsigned decimal with an optional leading '+'; nothing on any other text
// or on overflow.
std::optional<uint64_t> parse_seconds(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    uint64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first non-digit without reporting an error, so the end is compared
    // too: "12x" gives nothing rather than 12.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The tree scan at vault open never enters the hidden snapshot folders, so
// each folder is swept of our stale temporary files (interrupted snapshot
// writes) whenever a snapshot is written there or the folder is listed.
void remove_stale_temps_in(const fs::path& dir) {
    // Paths are gathered first and removed after the walk, so the folder does not change under the
    // iterator. An error, such as a folder that does not exist yet, just ends the walk.
    std::vector<fs::path> temps;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (core::is_temp_file_name(it->path().filename().native())) temps.push_back(it->path());
    }
    core::remove_stale_temp_files(temps, std::chrono::system_clock::now() - core::kStaleTempAge);
}

// The snapshot folder's files are the program's own records: written below
// the vault's real folder with no link at their names, and read the same
// way, so a ".snapshots" linked elsewhere is never written or read through.
fs::path below_root(const Vault& vault, const fs::path& path) {
    // A path that does not lie under the root is passed on whole.
    return core::strip_path_prefix(path, vault.root()).value_or(path);
}

core::Result<std::string> read_snapshot_text(const Vault& vault, const fs::path& file) {
    auto bytes = core::read_file_inside(vault.root(), below_root(vault, file),
                                        {.final_link = core::FinalLink::Refuse});
    if (!bytes) return bytes;
    // Snapshot text goes into the diff and back into the note as UTF-8, so other bytes are an
    // error here and nothing is replaced.
    if (!core::is_valid_utf8(*bytes)) {
        return core::fail(core::ErrorKind::Invalid, "stream did not contain valid UTF-8");
    }
    return bytes;
}

// The folder, when its real place is in the vault.
bool snapshot_folder_inside(const Vault& vault, const fs::path& dir) {
    return vault.confine(dir).has_value();
}

}  // namespace

// The folder depends only on the resolved path, so spellings that resolve alike share one folder.
// The hash is padded to 16 hex digits: 0x2a becomes "000000000000002a". Changing the hash, the
// UTF-8 step or the format would leave existing folders unfound.
fs::path snapshots_dir_for(const Vault& vault, const fs::path& note) {
    fs::path resolved = vault.resolve_path(note);
    uint64_t hash = core::siphash13(core::to_valid_utf8(resolved.native()));
    return vault.root() / ".snapshots" / fmt::format("{:016x}", hash);
}

// The id is the time, "_" and the low 32 bits of a hash over time and text, as 8 hex digits. With
// seconds 1700000000 and low bits 0x1f it is "1700000000_0000001f". list_snapshots reads the time
// back from the part before "_", so that part must stay a plain decimal. The same text in the same
// second gives the same id.
std::string snapshot_id(uint64_t seconds, std::string_view text) {
    core::SipHasher13 hasher;
    hasher.write_u64_le(seconds);
    hasher.write(text);
    auto low = static_cast<uint32_t>(hasher.finish() & 0xffffffffULL);
    return fmt::format("{}_{:08x}", seconds, low);
}

core::Result<SnapshotItem> create_snapshot(const Vault& vault, const fs::path& note,
                                           std::optional<std::string_view> label) {
    return create_snapshot_at(vault, note, label, now_seconds());
}

core::Result<SnapshotItem> create_snapshot_at(const Vault& vault, const fs::path& note,
                                              std::optional<std::string_view> label,
                                              uint64_t seconds) {
    auto checked = vault.confine(note);
    // When the note is refused, the resolved path serves only to name it in the error; the file is
    // read only if confine succeeded.
    const fs::path resolved = checked.value_or(vault.resolve_path(note));
    auto text = checked ? core::read_file_utf8(resolved)
                        : core::Result<std::string>(core::fail(checked.error()));
    if (!text) {
        return core::fail(std::move(text.error())
                              .context(fmt::format("Failed to read note for snapshot: {}",
                                                   core::quoted_path(resolved))));
    }
    fs::path dir = snapshots_dir_for(vault, resolved);
    // The note is read before this point because the id, and so the file name, depends on its
    // text.
    std::string id = snapshot_id(seconds, *text);
    fs::path file = dir / fmt::format("{}.{}", id, kSnapshotExtension);
    if (auto written = core::write_kept_file(vault.root(), below_root(vault, file), *text);
        !written) {
        return core::fail(
            std::move(written.error())
                .context(fmt::format("Failed to write the snapshot {}", core::quoted_path(file))));
    }
    remove_stale_temps_in(dir);
    SnapshotItem item;
    // The label goes only into the returned item. The file holds the bare note text, and
    // list_snapshots sets its own labels.
    item.label = label ? std::string(*label) : std::string("自动快照");
    item.title = fmt::format("{}_{}", seconds, item.label);
    item.id = std::move(id);
    item.path = std::move(file);
    item.timestamp = seconds;
    item.size = text->size();
    return item;
}

std::vector<SnapshotItem> list_snapshots(const Vault& vault, const fs::path& note) {
    std::vector<SnapshotItem> out;
    const fs::path dir = snapshots_dir_for(vault, note);
    // This check comes before the sweep, so no file is removed through a folder that really lies
    // outside the vault.
    if (!snapshot_folder_inside(vault, dir)) return out;
    remove_stale_temps_in(dir);
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) return out;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const fs::path& path = it->path();
        const std::string name = path.filename().native();
        size_t dot = name.rfind('.');
        // The extension is what follows the last dot. Names with no dot, or only a leading one,
        // have no stem and are passed over; marker files drop out at the extension check below.
        if (dot == std::string::npos || dot == 0) continue;
        if (std::string_view(name).substr(dot + 1) != kSnapshotExtension) continue;
        // A link is no snapshot of ours: it is neither listed nor read.
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        std::string stem = name.substr(0, dot);
        SnapshotItem item;
        // A stem that is not UTF-8 gives an empty id. The item is still listed, but is_safe_id
        // refuses that id, so it cannot be compared or restored.
        item.id = core::is_valid_utf8(stem) ? stem : std::string();
        std::string_view secs = std::string_view(stem).substr(0, stem.find('_'));
        // A name without a readable time gets 0 and so sorts after the dated ones. Without a "_"
        // the whole stem is tried as the time.
        item.timestamp = parse_seconds(secs).value_or(0);
        item.title = fmt::format("快照 {}", item.id);
        std::error_code marker_ec;
        // The marker is looked up by the raw stem, and symlink_status does not follow links, so a
        // link at that name does not count as a marker.
        item.before_restore = fs::is_regular_file(fs::symlink_status(
            dir / fmt::format("{}.{}", stem, kBeforeRestoreExtension), marker_ec));
        item.label = item.before_restore ? "恢复前自动备份" : "历史版本";
        item.path = path;
        item.size = static_cast<uint64_t>(st.st_size);
        out.push_back(std::move(item));
    }
    // Newest first; snapshots of the same second keep the order in which the folder gave them.
    std::stable_sort(out.begin(), out.end(), [](const SnapshotItem& a, const SnapshotItem& b) {
        return a.timestamp > b.timestamp;
    });
    return out;
}

// The presence of the file is the whole message, so its content is empty. It shares the snapshot's
// stem, which is how list_snapshots finds it.
core::VoidResult mark_snapshot_before_restore(const Vault& vault, const fs::path& note,
                                              std::string_view id) {
    auto file = snapshot_file(vault, note, id);
    if (!file) return core::fail(file.error());
    fs::path marker = file->parent_path() / fmt::format("{}.{}", id, kBeforeRestoreExtension);
    return core::write_kept_file(vault.root(), below_root(vault, marker), "");
}

// Compares the snapshot with the note as it is on disk; diff_snapshot_with takes the text from the
// caller instead.
core::Result<std::string> diff_snapshot(const Vault& vault, const fs::path& note,
                                        std::string_view id) {
    auto checked = vault.confine(note);
    if (!checked) return core::fail(checked.error());
    auto new_text = core::read_file_utf8(*checked);
    if (!new_text) return core::fail(new_text.error());
    return diff_snapshot_with(vault, *checked, id, *new_text);
}

core::Result<std::string> diff_snapshot_with(const Vault& vault, const fs::path& note,
                                             std::string_view id, std::string_view text) {
    auto checked = vault.confine(note);
    if (!checked) return core::fail(checked.error());
    auto file = snapshot_file(vault, *checked, id);
    if (!file) return core::fail(file.error());
    auto old_text = read_snapshot_text(vault, *file);
    if (!old_text) return core::fail(old_text.error());
    const std::string_view new_text = text;
    auto old_lines = core::split_lines(*old_text, core::LineEnds::LfOrCrLf);
    auto new_lines = core::split_lines(new_text, core::LineEnds::LfOrCrLf);
    std::string out;
    size_t count = std::max(old_lines.size(), new_lines.size());
    // Lines are compared by position, with no search for moved or inserted ones. Old "a", "b"
    // against new "x", "a", "b" gives "- a", "+ x", "- b", "+ a", "+ b". Once one side runs out,
    // the rest of the other is written with its own sign.
    for (size_t i = 0; i < count; ++i) {
        bool has_old = i < old_lines.size();
        bool has_new = i < new_lines.size();
        if (has_old && has_new && old_lines[i] == new_lines[i]) {
            fmt::format_to(std::back_inserter(out), "  {}\n", old_lines[i]);
            continue;
        }
        if (has_old) fmt::format_to(std::back_inserter(out), "- {}\n", old_lines[i]);
        if (has_new) fmt::format_to(std::back_inserter(out), "+ {}\n", new_lines[i]);
    }
    return out;
}

// The snapshot is read and checked in full before the note is written, so a failed read leaves the
// note as it was. This function itself takes no snapshot of the text it replaces. On success it
// returns the restored text.
core::Result<std::string> restore_snapshot(Vault& vault, const fs::path& note,
                                           std::string_view id) {
    // This path only names the file in the error message; the read below uses the path that passed
    // the id check.
    fs::path file = snapshots_dir_for(vault, note) / fmt::format("{}.{}", id, kSnapshotExtension);
    auto checked = snapshot_file(vault, note, id);
    core::Result<std::string> text = checked
                                         ? read_snapshot_text(vault, *checked)
                                         : core::Result<std::string>(core::fail(checked.error()));
    if (!text) {
        return core::fail(
            std::move(text.error())
                .context(fmt::format("Snapshot file not found: {}", core::quoted_path(file))));
    }
    auto checked_note = vault.confine(note);
    const fs::path resolved = checked_note.value_or(vault.resolve_path(note));
    auto written = checked_note ? vault.write_raw(resolved, *text)
                                : core::VoidResult(core::fail(checked_note.error()));
    if (!written) {
        return core::fail(
            std::move(written.error())
                .context(fmt::format("Failed to restore note: {}", core::quoted_path(resolved))));
    }
    return std::move(*text);
}

}  // namespace ombrix::vault
