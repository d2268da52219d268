#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "ombrix/core/error.hpp"

namespace ombrix::core {

namespace fs = std::filesystem;

// Component-wise prefix test: "/a/bc" does not start with "/a/b", and
// trailing separators or "." components do not matter.
bool path_starts_with(const fs::path& path, const fs::path& prefix);

// The path with `prefix` removed component-wise, or nothing when `path`
// does not start with it. Stripping a path from itself gives an empty path.
std::optional<fs::path> strip_path_prefix(const fs::path& path, const fs::path& prefix);

// The path in double quotes with quotes, backslashes, control characters
// and invalid UTF-8 bytes escaped — the form error messages show.
std::string quoted_path(const fs::path& path);

// The final component as UTF-8 text, or nothing when there is none or it is
// not valid UTF-8.
std::optional<std::string> file_name_utf8(const fs::path& path);

// Extension and stem rules: the extension is the text after the last dot of
// the file name when that dot is not its first character ("a.md" → "md",
// ".md" → none, "a." → ""); the stem is the rest.
std::optional<std::string> file_extension(const fs::path& path);
std::optional<std::string> file_stem(const fs::path& path);

// ASCII-lower-cased extension, empty when there is none.
std::string lower_extension(const fs::path& path);

// True when `name` can stand as one file or folder name inside a folder:
// not empty, no "/" and no NUL byte, and neither "." nor "..". Ids that
// become file names are checked with this before they are joined to a path.
bool is_plain_file_name(std::string_view name);

// How `confine_to_root` treats symbolic links on the way.
enum class LinkPolicy : uint8_t {
    // Every link is followed, the last component's too: the real location
    // must stay inside the root's real location. For reading or writing a
    // file's content.
    StayInside,
    // The links leading to the entry are followed, the entry itself is not:
    // the entry (which may be a link) is what gets moved, renamed or deleted.
    EntryStaysInside,
    // Only the text is checked. For paths the vault's own tree scan produced,
    // which may pass through folders the user linked into the vault.
    Lexical,
};

struct ConfineOptions {
    LinkPolicy links = LinkPolicy::StayInside;  // default: links must stay inside
};

// Resolves `candidate` (relative to `root`, or absolute) and confines it to
// `root` (an empty path names the root): a NUL byte, ".." escapes and absolute paths
// elsewhere are refused, and so are paths whose real location leaves the
// root through a symbolic link (see `LinkPolicy`). Percent signs and other
// characters are taken literally. Returns the lexically normal absolute path
// inside the root, without a trailing separator; callers use that path, not
// the candidate.
Result<fs::path> confine_to_root(const fs::path& root, const fs::path& candidate,
                                 ConfineOptions options = {});

// Where a path really leads: every symbolic link resolved (a dangling last
// one too, up to 40 links), ".." applied to what a link led to as the
// system does, and a missing tail appended as written. Relative paths are
// taken from the working folder.
fs::path real_location(const fs::path& path);

// Canonical form when it can be computed, the path unchanged otherwise.
fs::path canonical_or_same(const fs::path& path);

}  // namespace ombrix::core
