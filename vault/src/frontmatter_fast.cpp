// Reads headers of the everyday shape without a YAML parser:
//
//   title: Plan
//   aliases: [P, 计划]
//   tags:
//     - work
//   status: todo
//
// Each line is taken or refused whole. Every refusal (quotes, anchors, tags,
// block scalars, nested collections, continuation lines, tabs, odd
// indentation, characters YAML treats specially, a special key given twice)
// hands the header to the full YAML reader, so the subset only has to be
// right, not complete. Scalars are resolved by the same core-schema code the
// full reader uses.
#include "frontmatter_fast.hpp"

#include <string>
#include <utility>
#include <vector>

#include "ombrix/core/unicode.hpp"
#include "ombrix/core/yaml.hpp"

namespace ombrix::vault::detail {

namespace {

// Far below the length at which YAML stops looking for a key's colon.
constexpr size_t kMaxKeyBytes = 256;
// Free keys are checked for repeats by a linear search.
constexpr size_t kMaxKeys = 64;

bool is_ascii_alnum(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Every character of the line is one YAML reads as an ordinary printable
// character: no tab, no control character, valid UTF-8 without C1 controls,
// the next-line, line and paragraph separators, the byte-order mark or the
// non-characters U+FFFE and U+FFFF.
bool ordinary_line(std::string_view line) {
    size_t i = 0;
    while (i < line.size()) {
        auto c = static_cast<unsigned char>(line[i]);
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7F) return false;
            ++i;
            continue;
        }
        auto cp = core::decode_utf8(line, i);
        if (!cp || *cp < 0xA0 || *cp == 0x2028 || *cp == 0x2029 || *cp == 0xFEFF || *cp == 0xFFFE ||
            *cp == 0xFFFF) {
            return false;
        }
    }
    return true;
}

// A first character that starts a plain scalar in both block and flow
// context, with no indicator meaning. A dash is taken when a non-blank
// follows it (negative numbers, "-x").
bool plain_start_ok(std::string_view s) {
    auto c = static_cast<unsigned char>(s[0]);
    if (c >= 0x80 || is_ascii_alnum(c)) return true;
    switch (c) {
        case '-': return s.size() >= 2 && s[1] != ' ';
        case ' ': case '?': case ':': case ',': case '[': case ']': case '{': case '}': case '#':
        case '&': case '*': case '!': case '|': case '>': case '\'': case '"': case '%': case '@':
        case '`':
            return false;
        default: return true;
    }
}

// A plain scalar that is the whole rest of a line in block context: no
// mapping colon (": " or a colon at the end), no comment (" #"), no
// trailing blank.
bool block_plain_ok(std::string_view v) {
    if (v.empty() || !plain_start_ok(v) || v.back() == ' ') return false;
    for (size_t i = 1; i < v.size(); ++i) {
        char c = v[i];
        if (c == ':' && (i + 1 == v.size() || v[i + 1] == ' ')) return false;
        if (c == '#' && v[i - 1] == ' ') return false;
    }
    return true;
}

// An item of a flow sequence, blanks around it already cut: none of the
// characters that end or change a flow scalar.
bool flow_plain_ok(std::string_view v) {
    if (v.empty() || !plain_start_ok(v) || v.back() == ' ') return false;
    for (char c : v) {
        switch (c) {
            case ',': case '[': case ']': case '{': case '}': case ':': case '#': case '\'': case '"':
                return false;
            default: break;
        }
    }
    return true;
}

std::string_view trim_blanks(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// "[a, b]" (the whole rest of the line) into its items; "[]" is empty.
bool split_flow_sequence(std::string_view v, std::vector<std::string_view>& items) {
    if (v.size() < 2 || v.front() != '[' || v.back() != ']') return false;
    std::string_view inner = v.substr(1, v.size() - 2);
    if (inner.empty()) return true;
    size_t start = 0;
    while (true) {
        size_t comma = inner.find(',', start);
        std::string_view item =
            trim_blanks(inner.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (!flow_plain_ok(item)) return false;
        items.push_back(item);
        if (comma == std::string_view::npos) return true;
        start = comma + 1;
    }
}

bool key_start_ok(unsigned char c) { return c >= 0x80 || is_ascii_alnum(c) || c == '_'; }
bool key_char_ok(unsigned char c) { return key_start_ok(c) || c == '-' || c == '.' || c == ' '; }

// The text split at line ends (LF or CRLF); a line with anything but
// ordinary characters stops the reading.
class LineCursor {
public:
    enum class Step { Line, End, Refused };

    explicit LineCursor(std::string_view text) : text_(text) {}

    Step next(std::string_view& line) {
        if (pos_ >= text_.size()) return Step::End;
        size_t feed = text_.find('\n', pos_);
        size_t end = feed == std::string_view::npos ? text_.size() : feed;
        line = text_.substr(pos_, end - pos_);
        pos_ = feed == std::string_view::npos ? text_.size() : feed + 1;
        if (!line.empty() && line.back() == '\r') {
            // A carriage return of its own is a line break too; not ours.
            if (feed == std::string_view::npos) return Step::Refused;
            line.remove_suffix(1);
        }
        return ordinary_line(line) ? Step::Line : Step::Refused;
    }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

class SimpleReader {
public:
    std::optional<Frontmatter> run(std::string_view yaml) {
        enum class State { Top, AfterEmptyValue, Sequence0, Sequence2 };
        State state = State::Top;
        LineCursor lines(yaml);
        std::string_view line;
        while (true) {
            LineCursor::Step step = lines.next(line);
            if (step == LineCursor::Step::Refused) return std::nullopt;
            if (step == LineCursor::Step::End) break;
            if (line.empty() || line[0] == '#') continue;  // blank or comment line
            if (state != State::Top) {
                if (state == State::AfterEmptyValue) {
                    if (line.starts_with("- ")) state = State::Sequence0;
                    else if (line.starts_with("  - ")) state = State::Sequence2;
                }
                std::string_view marker = state == State::Sequence0 ? "- " : "  - ";
                if (state != State::AfterEmptyValue && line.starts_with(marker)) {
                    std::string_view item = line.substr(marker.size());
                    if (!block_plain_ok(item)) return std::nullopt;
                    items_.push_back(item);
                    continue;
                }
                // Anything indented or dashed that is not the next item.
                if (line[0] == ' ' || line[0] == '-') return std::nullopt;
                if (!finish(state == State::AfterEmptyValue ? Value::Empty : Value::Sequence, {})) {
                    return std::nullopt;
                }
                state = State::Top;
            }

            size_t colon = 0;
            if (!key_start_ok(static_cast<unsigned char>(line[0]))) return std::nullopt;
            while (colon < line.size() && key_char_ok(static_cast<unsigned char>(line[colon]))) ++colon;
            if (colon == line.size() || line[colon] != ':' || line[colon - 1] == ' ' || colon > kMaxKeyBytes) {
                return std::nullopt;
            }
            key_ = line.substr(0, colon);
            items_.clear();
            if (colon + 1 == line.size()) {
                state = State::AfterEmptyValue;
                continue;
            }
            if (line[colon + 1] != ' ') return std::nullopt;
            std::string_view value = line.substr(colon + 2);
            if (!value.empty() && value[0] == '[') {
                if (!split_flow_sequence(value, items_) || !finish(Value::Sequence, {})) return std::nullopt;
            } else {
                if (!block_plain_ok(value) || !finish(Value::Scalar, value)) return std::nullopt;
            }
        }
        if (state != State::Top && !finish(state == State::AfterEmptyValue ? Value::Empty : Value::Sequence, {})) {
            return std::nullopt;
        }
        // No key at all: no mapping, which the full reader reports.
        if (keys_ == 0) return std::nullopt;
        return std::move(fm_);
    }

private:
    enum class Value { Empty, Scalar, Sequence };

    // Stores the value of `key_`, by the same rules as the full reader.
    bool finish(Value kind, std::string_view scalar) {
        if (++keys_ > kMaxKeys) return false;
        if (key_ == "title") {
            if (std::exchange(seen_title_, true) || kind == Value::Sequence) return false;
            if (kind == Value::Scalar && core::classify_plain_scalar(scalar) != core::YamlPlainKind::Null) {
                fm_.title.emplace(scalar);
            }
            return true;
        }
        if (key_ == "aliases" || key_ == "tags") {
            bool is_tags = key_ == "tags";
            if (std::exchange(is_tags ? seen_tags_ : seen_aliases_, true) || kind == Value::Scalar) return false;
            std::vector<std::string>& list = is_tags ? fm_.tags : fm_.aliases;
            list.assign(items_.begin(), items_.end());
            return true;
        }
        core::YamlValue value;
        if (kind == Value::Sequence) {
            core::YamlSequence seq;
            seq.reserve(items_.size());
            for (std::string_view item : items_) seq.push_back(core::resolve_plain_scalar(item));
            value = std::move(seq);
        } else {
            value = core::resolve_plain_scalar(scalar);
        }
        // A free key given again keeps its first place and takes the new value.
        for (auto& [key, old] : fm_.extra) {
            if (key == key_) {
                old = std::move(value);
                return true;
            }
        }
        fm_.extra.emplace_back(std::string(key_), std::move(value));
        return true;
    }

    Frontmatter fm_;
    std::string_view key_;
    std::vector<std::string_view> items_;
    size_t keys_ = 0;
    bool seen_title_ = false, seen_aliases_ = false, seen_tags_ = false;
};

}  // namespace

std::optional<Frontmatter> read_simple_frontmatter(std::string_view yaml) { return SimpleReader().run(yaml); }

core::Result<Frontmatter> read_header_yaml(std::string_view yaml, HeaderReader reader) {
    if (reader != HeaderReader::Full) {
        if (auto simple = read_simple_frontmatter(yaml)) return std::move(*simple);
        if (reader == HeaderReader::Simple) return core::fail("The front matter is not of the simple shape");
    }
    return read_frontmatter_yaml(yaml);
}

}  // namespace ombrix::vault::detail
