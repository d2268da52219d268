/*
 * Answers an agent's JSON-RPC requests to read, write or edit text files below one root folder.
 * The method name selects the operation, the path is resolved to a real location under the root,
 * and the handler then opens the file again through that root. Encrypted notes are recognised by
 * their first bytes and refused before any text is returned or replaced. Edits are made in memory
 * and written once at the end, so a refused edit leaves the file as it was. An empty optional
 * means the message is not one to answer here; a failure after that point becomes a JSON-RPC
 * error.
 */
#include "ombrix/agent/fs_requests.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <array>
#include <functional>
#include <initializer_list>

#include "json_access.hpp"
#include "ombrix/agent/protocol.hpp"
#include "ombrix/core/confined_write.hpp"
#include "ombrix/core/file_io.hpp"
#include "ombrix/core/file_lines_bounded.hpp"
#include "ombrix/core/path.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/vault/crypto.hpp"

namespace ombrix::agent {

namespace {

// Shared by the checks before and after links are followed, so the reply does not tell which of
// them refused the path.
constexpr std::string_view kOutsideRoot = "拒绝访问工作区之外的路径";

enum class FsOperation { Read, Write, Edit };

// Matching is exact and case-sensitive. An unlisted name gives an empty optional, which
// handle_fs_request passes on as "not handled".
std::optional<FsOperation> fs_operation(std::string_view method) {
    static constexpr std::array<std::string_view, 4> reads = {
        "fs/read_text_file", "fs/readTextFile", "read_text_file", "readTextFile"};
    static constexpr std::array<std::string_view, 4> writes = {
        "fs/write_text_file", "fs/writeTextFile", "write_text_file", "writeTextFile"};
    static constexpr std::array<std::string_view, 5> edits = {
        "fs/edit_text_file", "fs/editTextFile", "edit_text_file", "editTextFile", "fs/edit"};
    for (auto name : reads)
        if (name == method) return FsOperation::Read;
    for (auto name : writes)
        if (name == method) return FsOperation::Write;
    for (auto name : edits)
        if (name == method) return FsOperation::Edit;
    return std::nullopt;
}

// The first of `keys` that is present decides; it counts only when it is a
// string.
std::optional<std::string> first_string(const core::Json& object,
                                        std::initializer_list<std::string_view> keys) {
    for (auto key : keys) {
        // A present key of the wrong type ends the search: {"oldText": 5, "old_text": "a"} gives
        // nothing, not "a".
        if (const core::Json* found = member(object, key)) {
            if (found->is_string()) return found->get<std::string>();
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::string system_text(const core::Error& error) {
    return error.full_message();
}

// Replaces every `old_text` in `text`; false (and `text` unchanged) when the
// result would be longer than `max_bytes`.
bool replace_all(std::string& text, std::string_view old_text, std::string_view new_text,
                 size_t max_bytes) {
    // An empty pattern matches at every position without moving pos forward, so the loop below
    // could run forever. It counts as nothing to replace.
    if (old_text.empty()) return true;
    std::string out;
    size_t pos = 0;
    while (true) {
        size_t found = text.find(old_text, pos);
        if (found == std::string::npos) break;
        // Checked before appending, so out never outgrows the limit. With "aXbX", "X" to "YYY" and
        // a limit of 6, the first match needs 0+1+3=4 bytes and passes; the second needs 4+1+3=8
        // and fails, with text still untouched.
        if (out.size() + (found - pos) + new_text.size() > max_bytes) return false;
        out.append(text, pos, found - pos);
        out.append(new_text);
        // The search goes on in the original text behind the match, so inserted text is not
        // searched again: "a" to "aa" turns "aba" into "aabaa" and ends.
        pos = found + old_text.size();
    }
    // Each match moves pos by at least one byte, so zero means nothing matched. That counts as
    // success and leaves text as it is.
    if (pos == 0) return true;
    if (out.size() + (text.size() - pos) > max_bytes) return false;
    out.append(text, pos, std::string::npos);
    text = std::move(out);
    return true;
}

core::Json too_long_to_read(const core::Json& id, size_t max_bytes) {
    return json_rpc_error(
        id, static_cast<int>(HostErrorCode::ReadFailed),
        fmt::format("读取失败: 内容超过 {0} 字节，请用 line 和 limit 参数分段读取 / "
                    "Read failed: the text is longer than {0} bytes; read it in parts with "
                    "the line and limit parameters",
                    max_bytes));
}

// An encrypted note, told by its first bytes; a note cut short after the
// marker counts too (it is a damaged encrypted note, not text).
bool has_encrypted_marker(std::string_view bytes) {
    return bytes.starts_with(vault::crypto::kMagic);
}

// Where a request reads and writes: the vault's real folder and the file's
// real location below it, with every link resolved when the request was
// checked. Every open goes from that folder without following a link, so a
// name swapped for a link after the check is refused, never followed out.
struct VaultFile {
    fs::path root;
    fs::path relative;
};

// Whether the file holds an encrypted note; a missing or unreadable file
// does not.
bool is_encrypted_file(const VaultFile& file) {
    auto opened = core::open_file_inside(file.root, file.relative);
    if (!opened) return false;
    // Reads no more than the marker's length, so the size of the note does not matter.
    auto head = core::read_prefix_from(opened->get(), vault::crypto::kMagic.size());
    return head && has_encrypted_marker(*head);
}

core::Json read_failed(const core::Json& id, const core::Error& error) {
    return json_rpc_error(id, static_cast<int>(HostErrorCode::ReadFailed),
                          fmt::format("读取失败: {}", system_text(error)));
}

// The whole file, or only the lines asked for: those are read as a stream,
// so a few lines of a huge note cost neither its size in memory nor the
// time to read all of it. Only the text returned is checked for UTF-8.
core::Json read_file(const core::Json& id, const VaultFile& file, const core::Json& params,
                     size_t max_bytes) {
    auto opened = core::open_file_inside(file.root, file.relative);
    if (!opened) return read_failed(id, opened.error());
    const int fd = opened->get();
    // The marker and the text come from the same descriptor. Opening the path twice could test one
    // file and return the text of another.
    auto head = core::read_prefix_from(fd, vault::crypto::kMagic.size());
    if (!head) return read_failed(id, head.error());
    if (has_encrypted_marker(*head)) {
        return json_rpc_error(id, static_cast<int>(HostErrorCode::EncryptedRefused),
                              encrypted_note_refusal());
    }
    // Reading the marker may have moved the file offset; without going back, the text would lack
    // its beginning and lines would be counted from the wrong place.
    if (::lseek(fd, 0, SEEK_SET) != 0) return read_failed(id, core::Error::from_errno(errno));
    auto line = non_negative_member(params, "line");
    auto limit = non_negative_member(params, "limit");
    uint64_t start = line && *line > 0 ? *line - 1 : 0;
    // Never more than one byte past the limit is read, whatever the size.
    auto text = !limit && start == 0 ? core::read_prefix_from(fd, max_bytes + 1)
                                     : core::read_lines_bounded_from(fd, start, limit, max_bytes);
    if (!text) return read_failed(id, text.error());
    // The extra byte tells a full text from a cut one: with a limit of 10, 10 bytes pass and 11
    // are too long. This must come before the UTF-8 check, since a cut in the middle of a
    // character would be reported as invalid text.
    if (text->size() > max_bytes) return too_long_to_read(id, max_bytes);
    if (!core::is_valid_utf8(*text)) {
        return json_rpc_error(id, static_cast<int>(HostErrorCode::ReadFailed),
                              "读取失败: stream did not contain valid UTF-8");
    }
    core::Json result = core::Json::object();
    result["content"] = std::move(*text);
    return json_rpc_result(id, std::move(result));
}

// The answer to a request that was still being handled when the agent was
// disconnected; nothing was written.
core::Json disconnected(const core::Json& id) {
    return json_rpc_error(id, static_cast<int>(HostErrorCode::WriteFailed),
                          "写入失败: 连接已断开，文件未改动 / "
                          "Write failed: the agent was disconnected; the file is unchanged");
}

core::Json too_much_work(const core::Json& id) {
    return json_rpc_error(
        id, static_cast<int>(HostErrorCode::WriteFailed),
        fmt::format("更新文件失败: 编辑需扫描的文本超过 {0} 字节，文件未改动 / "
                    "Edit failed: the edits would scan more than {0} bytes of text; the file is "
                    "unchanged",
                    kMaxAgentEditScanBytes));
}

core::Json write_file(const core::Json& id, const VaultFile& file, const core::Json& params,
                      const std::function<bool()>& cancelled) {
    // Looks at what is on disk now, not at the new content. A file that does not exist yet passes,
    // so new notes can be created.
    if (is_encrypted_file(file)) {
        return json_rpc_error(id, static_cast<int>(HostErrorCode::EncryptedRefused),
                              encrypted_note_refusal());
    }
    // Missing or non-string content counts as empty text.
    std::string content = first_string(params, {"content"}).value_or("");
    // The last point at which a disconnect can stop the write. An empty function means the request
    // cannot be cancelled.
    if (cancelled && cancelled()) return disconnected(id);
    if (auto written = core::write_file_inside(file.root, file.relative, content); !written) {
        return json_rpc_error(id, static_cast<int>(HostErrorCode::WriteFailed),
                              fmt::format("写入失败: {}", system_text(written.error())));
    }
    return json_rpc_result(id, core::Json::object());
}

// Edits run in order, each on the result of the one before: "a" to "b" followed by "b" to "c"
// turns "ab" into "bb" and then "cc".
core::Json edit_file(const core::Json& id, const VaultFile& file, const core::Json& params,
                     size_t max_bytes, const std::function<bool()>& cancelled) {
    // Counted before the file is opened, so an oversized list costs no file access. Exactly
    // kMaxAgentEdits entries are still accepted.
    if (const core::Json* edits = member(params, "edits");
        edits && edits->is_array() && edits->size() > kMaxAgentEdits) {
        return json_rpc_error(
            id, static_cast<int>(HostErrorCode::WriteFailed),
            fmt::format("更新文件失败: 一次最多 {0} 处编辑，文件未改动 / "
                        "Edit failed: at most {0} edits per request; the file is unchanged",
                        kMaxAgentEdits));
    }
    auto opened = core::open_file_inside(file.root, file.relative);
    // An open error is carried over into bytes, so one variable holds either failure. The tests
    // below skip it until the single report of read errors.
    auto bytes = opened ? core::read_prefix_from(opened->get(), max_bytes + 1)
                        : core::Result<std::string>(core::fail(opened.error()));
    // The content is in memory, so the descriptor is given up before the edits and the write.
    opened = core::OwnedFd();
    // Comes before the length and UTF-8 tests, so that an encrypted note gets its own refusal
    // instead of a misleading complaint about its size or encoding.
    if (bytes && has_encrypted_marker(*bytes)) {
        return json_rpc_error(id, static_cast<int>(HostErrorCode::EncryptedRefused),
                              encrypted_note_refusal());
    }
    const auto too_long = [&] {
        return json_rpc_error(
            id, static_cast<int>(HostErrorCode::WriteFailed),
            fmt::format(
                "更新文件失败: 文本会超过 {0} 字节，文件未改动 / "
                "Edit failed: the text would be longer than {0} bytes; the file is unchanged",
                max_bytes));
    };
    if (bytes && bytes->size() > max_bytes) return too_long();
    if (bytes && !core::is_valid_utf8(*bytes)) {
        // Stored as an error so that it shares the reply for failed reads below.
        bytes = core::fail("stream did not contain valid UTF-8");
    }
    if (!bytes) {
        return json_rpc_error(id, static_cast<int>(HostErrorCode::ReadFailed),
                              fmt::format("读取原文件失败: {}", system_text(bytes.error())));
    }
    std::string text = std::move(*bytes);
    // Each edit scans the whole text: the bytes scanned bound the work of
    // one request, and a disconnect between two edits ends it unwritten.
    uint64_t scanned = 0;
    // Gives an empty optional when the edit was applied, or else the finished error reply, which
    // ends the whole request.
    auto apply = [&](std::string_view old_text,
                     std::string_view new_text) -> std::optional<core::Json> {
        if (cancelled && cancelled()) return disconnected(id);
        // Charged before the scan at the current length, even if nothing matches: three edits on
        // an unchanging text of 1000 bytes cost 3000. If an edit lengthens the text, the later
        // ones cost more.
        scanned += text.size();
        if (scanned > kMaxAgentEditScanBytes) return too_much_work(id);
        if (!replace_all(text, old_text, new_text, max_bytes)) return too_long();
        return std::nullopt;
    };
    const core::Json* edits = member(params, "edits");
    // An "edits" array takes precedence, even an empty one: the old and new text given directly in
    // params is then not looked at.
    if (edits && edits->is_array()) {
        for (const core::Json& edit : *edits) {
            auto old_text = first_string(edit, {"oldText", "old_text"});
            // An entry without a usable old text is skipped, and the remaining entries still run.
            if (!old_text) continue;
            // Without a new text the replacement is empty, which deletes each occurrence of the
            // old text.
            if (auto refused =
                    apply(*old_text, first_string(edit, {"newText", "new_text"}).value_or(""))) {
                return *refused;
            }
        }
    } else if (auto old_text = first_string(params, {"oldText", "old_text", "oldStr", "old_str"})) {
        if (auto refused = apply(
                *old_text,
                first_string(params, {"newText", "new_text", "newStr", "new_str"}).value_or(""))) {
            return *refused;
        }
    }
    // Asked once more because the disconnect may have come during the last edit, or no edit may
    // have run to notice it.
    if (cancelled && cancelled()) return disconnected(id);
    if (auto written = core::write_file_inside(file.root, file.relative, text); !written) {
        return json_rpc_error(id, static_cast<int>(HostErrorCode::WriteFailed),
                              fmt::format("更新文件失败: {}", system_text(written.error())));
    }
    return json_rpc_result(id, core::Json::object());
}

}  // namespace

std::string_view encrypted_note_refusal() {
    return "拒绝访问：该文件已启用端到端加密 (E2EE)。为保障隐私安全，严禁向外部 AI Agent "
           "披露或覆盖加密敏感笔记。";
}

// Returns the real path with links resolved, or the reason for refusal as text for the agent. The
// file itself need not exist, so a write can name a new one.
std::expected<fs::path, std::string> resolve_vault_scoped_path(const fs::path& root,
                                                               std::string_view requested) {
    std::error_code ec;
    // Needs an existing root: canonical fails on a missing folder, and nothing below it can then
    // be resolved.
    fs::path real_root = fs::canonical(root, ec);
    if (ec) return std::unexpected(fmt::format("无法定位工作区: {}", ec.message()));
    // System calls end a path at the first NUL, so the name that was checked and the name that was
    // opened could differ.
    if (requested.find('\0') != std::string_view::npos) return std::unexpected("无效的文件路径");
    fs::path candidate(requested);
    // An absolute path written through the root as given (before its links
    // were followed) names the same place under the resolved root.
    if (candidate.is_absolute() && real_root != root) {
        // With root /notes linking to /data/notes, a request for /notes/a.md leaves a.md and
        // becomes /data/notes/a.md. Left as written, it would not lie under the resolved root.
        // Both sides are normalised first so that "." and ".." do not spoil the comparison.
        if (auto rest = core::strip_path_prefix(candidate.lexically_normal(),
                                                fs::absolute(root, ec).lexically_normal())) {
            candidate = real_root / *rest;
        }
    }
    auto confined = core::confine_to_root(real_root, candidate);
    if (!confined) return std::unexpected(std::string(kOutsideRoot));
    // Follows links in the part of the path that exists and keeps the rest by name; plain
    // canonical would fail for a file about to be created.
    fs::path resolved = fs::weakly_canonical(*confined, ec);
    if (ec) return std::unexpected(fmt::format("无法解析路径: {}", ec.message()));
    // Repeated now that links are resolved: if /data/notes/out links to /etc, then out/x lies
    // below the root by name but resolves to /etc/x.
    if (!core::path_starts_with(resolved, real_root)) {
        return std::unexpected(std::string(kOutsideRoot));
    }
    return resolved;
}

std::optional<core::Json> handle_fs_request(const fs::path& root, const core::Json& message,
                                            size_t max_text_bytes,
                                            const std::function<bool()>& cancelled) {
    auto method = string_member(message, "method");
    if (!method) return std::nullopt;
    auto operation = fs_operation(*method);
    const core::Json* id = member(message, "id");
    // A message without an id expects no reply, so it is left alone even when its method is known.
    if (!operation || !id) return std::nullopt;
    const core::Json& params = params_of(message);
    auto requested = string_member(params, "path");
    // A path of nothing but white space counts as missing. Trimming serves this test alone; the
    // path is resolved as it was sent.
    if (!requested || core::trim(*requested).empty()) {
        return json_rpc_error(*id, static_cast<int>(HostErrorCode::MissingParameter),
                              "缺少 path 参数");
    }
    auto path = resolve_vault_scoped_path(root, *requested);
    if (!path)
        return json_rpc_error(*id, static_cast<int>(HostErrorCode::PathRefused), path.error());
    std::error_code ec;
    // The resolved path contains no links, so the root must be in its real form too, or the prefix
    // would not match.
    VaultFile file{.root = fs::canonical(root, ec)};
    auto relative = core::strip_path_prefix(*path, file.root);
    // An empty remainder is the root folder itself, which is not a file to read or write.
    if (ec || !relative || relative->empty()) {
        return json_rpc_error(*id, static_cast<int>(HostErrorCode::PathRefused),
                              std::string(kOutsideRoot));
    }
    file.relative = *relative;
    switch (*operation) {
        case FsOperation::Read:
            // Reading takes no cancellation check because it changes nothing on disk.
            return read_file(*id, file, params, max_text_bytes);
        case FsOperation::Write:
            return write_file(*id, file, params, cancelled);
        case FsOperation::Edit:
            return edit_file(*id, file, params, max_text_bytes, cancelled);
    }
    return std::nullopt;
}

}  // namespace ombrix::agent
