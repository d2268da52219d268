/*
 * Compares, splits and confines paths. The comparison and name helpers work on text alone, through
 * `ComponentCursor`, so repeated or trailing separators do not matter and the disk is not read.
 * `real_location` follows symbolic links by hand and also accepts paths whose end does not exist.
 * `confine_to_root` joins both: it first tests the normalized text against the root, then, unless
 * the policy is lexical, tests where the two really lead.
 */
#include "ombrix/core/path.hpp"

#include <fmt/format.h>

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "ombrix/core/quoted_text.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::core {

namespace {

// Walks a path's components as the comparisons see them, without
// allocating: the root "/" first, then the names between separators; empty
// names (repeated or trailing separators) and "." after the first component
// are skipped.
class ComponentCursor {
public:
    // The cursor and the parts it yields are views, so the path text must outlive them.
    explicit ComponentCursor(std::string_view text) : text_(text) {}

    bool next(std::string_view& out) {
        if (!started_) {
            started_ = true;
            if (!text_.empty() && text_.front() == '/') {
                while (pos_ < text_.size() && text_[pos_] == '/') ++pos_;
                // Several leading slashes yield a single "/", so "//a" and "/a" give the same
                // parts.
                out = text_.substr(0, 1);
                return true;
            }
            // "./a" yields "." and "a", while "a/./b" yields "a" and "b"; so "./a" does not start
            // with "a".
            if (next_name(out)) return true;  // a leading "." counts
            return false;
        }
        while (next_name(out)) {
            if (out != ".") return true;
        }
        return false;
    }

private:
    bool next_name(std::string_view& out) {
        while (pos_ < text_.size() && text_[pos_] == '/') ++pos_;
        if (pos_ >= text_.size()) return false;
        size_t end = text_.find('/', pos_);
        if (end == std::string_view::npos) end = text_.size();
        out = text_.substr(pos_, end - pos_);
        pos_ = end;
        return true;
    }

    std::string_view text_;
    size_t pos_ = 0;
    bool started_ = false;
};

// Components of `path` left after matching all of `prefix`, or false when
// `prefix` is not a component-wise prefix.
bool match_prefix(ComponentCursor& path, std::string_view prefix) {
    ComponentCursor want(prefix);
    std::string_view a, b;
    while (want.next(b)) {
        // Whole names are compared, so "/a/b" is no prefix of "/a/bc". On success `path` stands
        // just after the prefix, which `strip_path_prefix` relies on.
        if (!path.next(a) || a != b) return false;
    }
    return true;
}

// The parts point into `path`, so it must stay alive and unchanged while they are used.
std::vector<std::string_view> significant_components(const fs::path& path) {
    std::vector<std::string_view> out;
    ComponentCursor cursor(path.native());
    std::string_view part;
    while (cursor.next(part)) out.push_back(part);
    return out;
}

}  // namespace

bool path_starts_with(const fs::path& path, const fs::path& prefix) {
    ComponentCursor cursor(path.native());
    return match_prefix(cursor, prefix.native());
}

std::optional<fs::path> strip_path_prefix(const fs::path& path, const fs::path& prefix) {
    ComponentCursor cursor(path.native());
    if (!match_prefix(cursor, prefix.native())) return std::nullopt;
    // Equal paths give an empty path, which is a match and differs from nullopt.
    fs::path rest;
    std::string_view part;
    while (cursor.next(part)) rest /= part;
    return rest;
}

std::string quoted_path(const fs::path& path) {
    return quote_escaped(path.native(), {.control = QuoteOptions::Control::Braced,
                                         .invalid_byte = QuoteOptions::InvalidByte::Hex,
                                         .nul_as_backslash_zero = true});
}

std::optional<std::string> file_name_utf8(const fs::path& path) {
    auto parts = significant_components(path);
    if (parts.empty()) return std::nullopt;
    // Trailing separators and dots were skipped, so "a/b/" and "a/b/." both give "b".
    std::string_view name = parts.back();
    if (name == "." || name == ".." || name == "/") return std::nullopt;
    if (!is_valid_utf8(name)) return std::nullopt;
    return std::string(name);
}

namespace {

// Splits a file name at its last dot; `.hidden` has no extension.
std::pair<std::string, std::optional<std::string>> split_name(const std::string& name) {
    if (name == "..") return {name, std::nullopt};
    auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return {name, std::nullopt};
    // "a.tar.gz" splits into "a.tar" and "gz"; "a." has an extension that is present but empty.
    return {name.substr(0, dot), name.substr(dot + 1)};
}

// Does not require valid UTF-8, so extension and stem also work for names that `file_name_utf8`
// turns down.
std::optional<std::string> raw_file_name(const fs::path& path) {
    auto parts = significant_components(path);
    if (parts.empty()) return std::nullopt;
    std::string_view name = parts.back();
    if (name == "." || name == ".." || name == "/") return std::nullopt;
    return std::string(name);
}

}  // namespace

std::optional<std::string> file_extension(const fs::path& path) {
    auto name = raw_file_name(path);
    if (!name) return std::nullopt;
    return split_name(*name).second;
}

std::optional<std::string> file_stem(const fs::path& path) {
    auto name = raw_file_name(path);
    if (!name) return std::nullopt;
    return split_name(*name).first;
}

std::string lower_extension(const fs::path& path) {
    auto ext = file_extension(path);
    // No extension and an empty one both give "" here; `file_extension` tells them apart.
    if (!ext) return {};
    return ascii_lower(*ext);
}

fs::path canonical_or_same(const fs::path& path) {
    std::error_code ec;
    auto canonical = fs::canonical(path, ec);
    // `fs::canonical` fails for a path that does not exist; the input then comes back unchanged,
    // even if relative.
    return ec ? path : canonical;
}

bool is_plain_file_name(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // A name that passes stays a single component when appended to a folder.
    return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

fs::path real_location(const fs::path& path) {
    const fs::path absolute = path.is_absolute() ? path : fs::current_path() / path;
    // Components still to walk, the next one last.
    std::vector<std::string> todo;
    auto push_components = [&todo](const fs::path& p) {
        std::vector<std::string> parts;
        for (const auto& part : p.relative_path()) parts.push_back(part.native());
        todo.insert(todo.end(), parts.rbegin(), parts.rend());
    };
    push_components(absolute);
    fs::path done = "/";
    bool missing = false;
    int links = 0;
    while (!todo.empty()) {
        std::string name = std::move(todo.back());
        todo.pop_back();
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            // `done` already has its links resolved, so ".." after a link leads to the parent of
            // the link's target, not of the link. At "/" it stays put.
            done = done.parent_path();
            continue;
        }
        fs::path next = done / name;
        // A component that is not there ends the real part: the rest is
        // taken as written.
        struct stat st {};
        if (!missing && ::lstat(next.c_str(), &st) != 0) missing = true;
        // After 40 links a further one is kept as a plain name, so links that point at each other
        // cannot loop forever.
        if (missing || !S_ISLNK(st.st_mode) || links >= 40) {
            done = std::move(next);
            continue;
        }
        ++links;
        // Some filesystems, such as procfs, report size 0 for a link, so 255 is assumed then.
        std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        ssize_t n = ::readlink(next.c_str(), target.data(), target.size());
        if (n < 0) {
            done = std::move(next);
            continue;
        }
        target.resize(static_cast<size_t>(n));
        fs::path link_target(target);
        // A relative target continues from the link's own folder, which `done` still holds; an
        // absolute one starts again at the top.
        if (link_target.is_absolute()) done = "/";
        push_components(link_target);
    }
    return done;
}

Result<fs::path> confine_to_root(const fs::path& root, const fs::path& candidate,
                                 ConfineOptions options) {
    const std::string& text = candidate.native();
    // System calls stop at a NUL, so the path they use would be shorter than the one checked here.
    if (text.find('\0') != std::string::npos) {
        return fail(ErrorKind::Invalid,
                    fmt::format("Path {} contains a NUL byte", quoted_path(candidate)));
    }
    const fs::path normal_root = root.lexically_normal();
    // Normalizing comes before the test so that ".." cannot hide: with root "/v", "a/../../x"
    // becomes "/x" and is refused.
    fs::path normal = (candidate.is_absolute() ? candidate : root / candidate).lexically_normal();
    if (!path_starts_with(normal, normal_root)) {
        return fail(ErrorKind::Invalid, fmt::format("Path {} is outside the vault {}",
                                                    quoted_path(candidate), quoted_path(root)));
    }
    // Drop a trailing separator left by lexically_normal ("a/b/").
    if (!normal.empty() && !normal.has_filename() && normal != normal.root_path()) {
        // Without this, `filename()` below would be empty for "a/b/" and the entry would be taken
        // for its own parent.
        normal = normal.parent_path();
    }
    // Symbolic links: where the path really leads must be inside where the
    // root really is.
    if (options.links != LinkPolicy::Lexical) {
        const fs::path real_root = real_location(normal_root);
        fs::path real;
        if (options.links == LinkPolicy::EntryStaysInside &&
            !strip_path_prefix(normal, normal_root).value_or(fs::path()).empty()) {
            // Only the parent is resolved, so the entry may itself be a link that points
            // elsewhere. The root is excluded above, as its parent lies outside it.
            real = real_location(normal.parent_path()) / normal.filename();
        } else {
            real = real_location(normal);
        }
        if (!path_starts_with(real, real_root)) {
            return fail(ErrorKind::Invalid,
                        fmt::format("Path {} leads outside the vault {} through a symbolic link",
                                    quoted_path(candidate), quoted_path(root)));
        }
    }
    // The normalized path is returned with its links unresolved; the real location served only for
    // the check.
    return normal;
}

}  // namespace ombrix::core
