#include "ombrix/core/path.hpp"

#include <fmt/format.h>

#include <vector>

#include "ombrix/core/unicode.hpp"

namespace ombrix::core {

namespace {

// Walks a path's components as the comparisons see them, without
// allocating: the root "/" first, then the names between separators; empty
// names (repeated or trailing separators) and "." after the first component
// are skipped.
class ComponentCursor {
public:
    explicit ComponentCursor(std::string_view text) : text_(text) {}

    bool next(std::string_view& out) {
        if (!started_) {
            started_ = true;
            if (!text_.empty() && text_.front() == '/') {
                while (pos_ < text_.size() && text_[pos_] == '/') ++pos_;
                out = text_.substr(0, 1);
                return true;
            }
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
        if (!path.next(a) || a != b) return false;
    }
    return true;
}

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
    fs::path rest;
    std::string_view part;
    while (cursor.next(part)) rest /= part;
    return rest;
}

std::string quoted_path(const fs::path& path) {
    const std::string& raw = path.native();
    std::string out;
    out.reserve(raw.size() + 2);
    out.push_back('"');
    size_t i = 0;
    while (i < raw.size()) {
        size_t start = i;
        auto cp = decode_utf8(raw, i);
        if (!cp) {
            out += fmt::format("\\x{:02x}", static_cast<unsigned char>(raw[start]));
            i = start + 1;
            continue;
        }
        switch (*cp) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\0':
                out += "\\0";
                break;
            default:
                if (*cp < 0x20 || *cp == 0x7f) {
                    out += fmt::format("\\u{{{:x}}}", static_cast<unsigned>(*cp));
                } else {
                    out.append(raw, start, i - start);
                }
        }
    }
    out.push_back('"');
    return out;
}

std::optional<std::string> file_name_utf8(const fs::path& path) {
    auto parts = significant_components(path);
    if (parts.empty()) return std::nullopt;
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
    return {name.substr(0, dot), name.substr(dot + 1)};
}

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
    if (!ext) return {};
    return ascii_lower(*ext);
}

fs::path canonical_or_same(const fs::path& path) {
    std::error_code ec;
    auto canonical = fs::canonical(path, ec);
    return ec ? path : canonical;
}

bool is_plain_file_name(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

Result<fs::path> confine_to_root(const fs::path& root, const fs::path& candidate) {
    const fs::path normal_root = root.lexically_normal();
    fs::path joined = candidate.is_absolute() ? candidate : root / candidate;
    fs::path normal = joined.lexically_normal();
    if (!path_starts_with(normal, normal_root)) {
        return fail(ErrorKind::Invalid, fmt::format("Path {} is outside the vault {}",
                                                    quoted_path(candidate), quoted_path(root)));
    }
    // Symbolic links: whatever part of the path exists must resolve inside
    // the root's real location.
    std::error_code ec;
    fs::path real_root = fs::weakly_canonical(normal_root, ec);
    if (ec) real_root = normal_root;
    fs::path real = fs::weakly_canonical(normal, ec);
    if (!ec && !path_starts_with(real, real_root)) {
        return fail(ErrorKind::Invalid,
                    fmt::format("Path {} leads outside the vault {} through a symbolic link",
                                quoted_path(candidate), quoted_path(root)));
    }
    // Drop a trailing separator left by lexically_normal ("a/b/").
    if (!normal.empty() && !normal.has_filename() && normal != normal.root_path()) {
        normal = normal.parent_path();
    }
    return normal;
}

}  // namespace ombrix::core
