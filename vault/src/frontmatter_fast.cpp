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

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ombrix/core/lines.hpp"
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

// A multi-byte character YAML reads as an ordinary printable one: valid
// UTF-8 without C1 controls, the next-line, line and paragraph separators,
// the byte-order mark or the non-characters U+FFFE and U+FFFF.
bool ordinary_multibyte(std::string_view text, size_t& i) {
    auto cp = core::decode_utf8(text, i);
    return cp && *cp >= 0xA0 && *cp != 0x2028 && *cp != 0x2029 && *cp != 0xFEFF && *cp != 0xFFFE &&
           *cp != 0xFFFF;
}

// Whether any of eight bytes is outside printable ASCII (below 0x20 or
// above 0x7E). Exact as to whether there is one.
bool any_special_byte(uint64_t w) {
    constexpr uint64_t kOnes = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL;
    uint64_t below_space = (w - kOnes * 0x20) & ~w & kHigh;
    uint64_t above_tilde = ((w + kOnes) | w) & kHigh;
    return (below_space | above_tilde) != 0;
}

// A first character that starts a plain scalar in both block and flow
// context, with no indicator meaning. A dash is taken when a non-blank
// follows it (negative numbers, "-x").
bool plain_start_ok(std::string_view s) {
    auto c = static_cast<unsigned char>(s[0]);
    if (c >= 0x80 || is_ascii_alnum(c)) return true;
    if (c == '-') return s.size() >= 2 && s[1] != ' ';
    return c != ' ' && !core::is_yaml_indicator(static_cast<char>(c));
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
            case ',':
            case '[':
            case ']':
            case '{':
            case '}':
            case ':':
            case '#':
            case '\'':
            case '"':
                return false;
            default:
                break;
        }
    }
    return true;
}

// "[a, b]" (the whole rest of the line) into its items; "[]" is empty.
template <typename AddItem>
bool split_flow_sequence(std::string_view v, AddItem&& add_item) {
    if (v.size() < 2 || v.front() != '[' || v.back() != ']') return false;
    std::string_view inner = v.substr(1, v.size() - 2);
    if (inner.empty()) return true;
    size_t start = 0;
    while (true) {
        size_t comma = inner.find(',', start);
        std::string_view item = core::trim_bytes(
            inner.substr(start,
                         comma == std::string_view::npos ? std::string_view::npos : comma - start),
            " ");
        if (!flow_plain_ok(item) || !add_item(item)) return false;
        if (comma == std::string_view::npos) return true;
        start = comma + 1;
    }
}

bool key_start_ok(unsigned char c) {
    return c >= 0x80 || is_ascii_alnum(c) || c == '_';
}
bool key_char_ok(unsigned char c) {
    return key_start_ok(c) || c == '-' || c == '.' || c == ' ';
}

// The text split at line ends (LF or CRLF); a line with anything but
// ordinary characters (a tab, a control character, a carriage return of
// its own, which is a line break too) stops the reading.
class LineCursor {
public:
    enum class Step { Line, End, Refused };

    explicit LineCursor(std::string_view text) : text_(text) {}

    Step next(std::string_view& line) {
        const size_t n = text_.size();
        if (pos_ >= n) return Step::End;
        const char* p = text_.data();
        size_t i = pos_;
        while (true) {
            while (i + 8 <= n) {
                uint64_t word;
                std::memcpy(&word, p + i, 8);
                if (any_special_byte(word)) break;
                i += 8;
            }
            if (i >= n) {
                line = text_.substr(pos_);
                pos_ = n;
                return Step::Line;
            }
            auto c = static_cast<unsigned char>(p[i]);
            if (c >= 0x20 && c < 0x7F) {
                ++i;
            } else if (c == '\n' || (c == '\r' && i + 1 < n && p[i + 1] == '\n')) {
                line = text_.substr(pos_, i - pos_);
                pos_ = i + (c == '\n' ? 1 : 2);
                return Step::Line;
            } else if (c < 0x80 || !ordinary_multibyte(text_, i)) {
                return Step::Refused;
            }
        }
    }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

// Reads the lines into a list of entries first (views into the text, no
// allocation), then builds the front matter with every list sized once.
class SimpleReader {
public:
    std::optional<Frontmatter> run(std::string_view yaml) {
        if (!read_entries(yaml) || entry_count_ == 0) return std::nullopt;
        return build();
    }

private:
    // Far more than a header of this shape holds; more goes to the full reader.
    static constexpr size_t kMaxItems = 128;

    enum class Value { Empty, Scalar, Sequence };

    // A piece of the text; trivial, so the arrays below cost nothing to set
    // up.
    struct Span {
        const char* data;
        size_t size;
        Span() = default;
        Span(std::string_view s) : data(s.data()), size(s.size()) {}
        operator std::string_view() const { return {data, size}; }
    };

    struct Entry {
        Span key;
        Value kind;
        Span scalar;
        size_t first_item;
        size_t item_count;

        std::string_view key_text() const { return key; }
    };

    bool add_entry(std::string_view key) {
        if (entry_count_ == kMaxKeys) return false;
        entries_[entry_count_++] = Entry{key, Value::Empty, std::string_view(), item_count_, 0};
        return true;
    }

    bool add_item(std::string_view item) {
        if (item_count_ == kMaxItems) return false;
        items_[item_count_++] = item;
        Entry& entry = entries_[entry_count_ - 1];
        entry.kind = Value::Sequence;
        ++entry.item_count;
        return true;
    }

    bool read_entries(std::string_view yaml) {
        // After a key with nothing after its colon, a block sequence may
        // follow, at indent 0 or 2; its items must all use the same one.
        enum class State { Top, AfterEmptyValue, Sequence0, Sequence2 };
        State state = State::Top;
        LineCursor lines(yaml);
        std::string_view line;
        while (true) {
            LineCursor::Step step = lines.next(line);
            if (step == LineCursor::Step::Refused) return false;
            if (step == LineCursor::Step::End) return true;
            if (line.empty() || line[0] == '#') continue;  // blank or comment line
            if (state != State::Top) {
                if (state == State::AfterEmptyValue) {
                    if (line.starts_with("- "))
                        state = State::Sequence0;
                    else if (line.starts_with("  - "))
                        state = State::Sequence2;
                }
                std::string_view marker = state == State::Sequence0 ? "- " : "  - ";
                if (state != State::AfterEmptyValue && line.starts_with(marker)) {
                    std::string_view item = line.substr(marker.size());
                    if (!block_plain_ok(item) || !add_item(item)) return false;
                    continue;
                }
                // Anything indented or dashed that is not the next item.
                if (line[0] == ' ' || line[0] == '-') return false;
                state = State::Top;
            }

            size_t colon = 0;
            if (!key_start_ok(static_cast<unsigned char>(line[0]))) return false;
            while (colon < line.size() && key_char_ok(static_cast<unsigned char>(line[colon])))
                ++colon;
            if (colon == line.size() || line[colon] != ':' || line[colon - 1] == ' ' ||
                colon > kMaxKeyBytes) {
                return false;
            }
            if (!add_entry(line.substr(0, colon))) return false;
            if (colon + 1 == line.size()) {
                state = State::AfterEmptyValue;
                continue;
            }
            if (line[colon + 1] != ' ') return false;
            std::string_view value = line.substr(colon + 2);
            if (!value.empty() && value[0] == '[') {
                entries_[entry_count_ - 1].kind = Value::Sequence;
                if (!split_flow_sequence(
                        value, [this](std::string_view item) { return add_item(item); })) {
                    return false;
                }
            } else {
                if (!block_plain_ok(value)) return false;
                entries_[entry_count_ - 1].kind = Value::Scalar;
                entries_[entry_count_ - 1].scalar = value;
            }
        }
    }

    std::vector<std::string> texts(const Entry& entry) const {
        std::vector<std::string> out;
        out.reserve(entry.item_count);
        for (size_t k = 0; k < entry.item_count; ++k)
            out.emplace_back(std::string_view(items_[entry.first_item + k]));
        return out;
    }

    // The front matter by the same rules as the full reader.
    std::optional<Frontmatter> build() const {
        Frontmatter fm;
        bool seen_title = false, seen_aliases = false, seen_tags = false;
        size_t free_keys = 0;
        for (size_t i = 0; i < entry_count_; ++i) {
            const Entry& entry = entries_[i];
            std::string_view key = entry.key_text();
            if (key == "title") {
                if (std::exchange(seen_title, true) || entry.kind == Value::Sequence)
                    return std::nullopt;
                if (entry.kind == Value::Scalar &&
                    core::classify_plain_scalar(entry.scalar) != core::YamlPlainKind::Null) {
                    fm.title.emplace(std::string_view(entry.scalar));
                }
            } else if (key == "aliases" || key == "tags") {
                bool is_tags = key == "tags";
                if (std::exchange(is_tags ? seen_tags : seen_aliases, true) ||
                    entry.kind == Value::Scalar) {
                    return std::nullopt;
                }
                (is_tags ? fm.tags : fm.aliases) = texts(entry);
            } else {
                ++free_keys;
            }
        }
        if (free_keys == 0) return fm;
        fm.extra.reserve(free_keys);
        for (size_t i = 0; i < entry_count_; ++i) {
            const Entry& entry = entries_[i];
            std::string_view key = entry.key_text();
            if (key == "title" || key == "aliases" || key == "tags") continue;
            // A free key given again keeps its first place and takes the new value.
            core::YamlValue* slot = nullptr;
            for (auto& [old_key, old_value] : fm.extra) {
                if (old_key == key) slot = &old_value;
            }
            if (!slot) slot = &fm.extra.emplace_back(std::string(key), core::YamlValue()).second;
            if (entry.kind == Value::Sequence) {
                core::YamlSequence seq;
                seq.reserve(entry.item_count);
                for (size_t k = 0; k < entry.item_count; ++k) {
                    seq.push_back(core::resolve_plain_scalar(items_[entry.first_item + k]));
                }
                *slot = std::move(seq);
            } else {
                *slot = core::resolve_plain_scalar(entry.scalar);  // "" for an empty value: null
            }
        }
        return fm;
    }

    std::array<Entry, kMaxKeys> entries_;
    std::array<Span, kMaxItems> items_;
    size_t entry_count_ = 0;
    size_t item_count_ = 0;
};

}  // namespace

std::optional<Frontmatter> read_simple_frontmatter(std::string_view yaml) {
    SimpleReader reader;  // not value-initialised: its arrays stay untouched until used
    return reader.run(yaml);
}

}  // namespace ombrix::vault::detail
