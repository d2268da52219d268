// Our own YAML emitter: block style, exact scalars.
#include <fmt/format.h>

#include <string>

#include "ombrix/core/unicode.hpp"
#include "ombrix/core/yaml.hpp"

namespace ombrix::core {

namespace {

// Characters that may stand in any scalar style as they are. Line breaks,
// tabs, control characters, the byte-order mark and the characters libyaml
// reads as line breaks (NEL, LS, PS) are not among them.
bool is_safe_char(char32_t cp) {
    if (cp >= 0x20 && cp <= 0x7E) return true;
    if (cp >= 0xA0 && cp <= 0xD7FF) return cp != 0x2028 && cp != 0x2029;
    if (cp >= 0xE000 && cp <= 0xFFFD) return cp != 0xFEFF;
    return cp >= 0x10000 && cp <= 0x10FFFF;
}

struct TextShape {
    bool valid_utf8 = true;
    bool has_line_feed = false;
    bool has_tab = false;
    bool has_unsafe = false;  // anything but safe characters, tabs and line feeds
};

TextShape shape_of_text(std::string_view s) {
    TextShape shape;
    size_t i = 0;
    while (i < s.size()) {
        auto byte = static_cast<unsigned char>(s[i]);
        char32_t cp = byte;
        if (byte < 0x80) {
            ++i;
        } else {
            auto decoded = decode_utf8(s, i);
            if (!decoded) {
                shape.valid_utf8 = false;
                return shape;
            }
            cp = *decoded;
        }
        if (cp == '\n') {
            shape.has_line_feed = true;
        } else if (cp == '\t') {
            shape.has_tab = true;
        } else if (!is_safe_char(cp)) {
            shape.has_unsafe = true;
        }
    }
    return shape;
}

// White space (Unicode's, wider than YAML's) at either end: written plain
// or as a block it would not survive a caller trimming the document.
bool has_white_space_at_ends(std::string_view s) {
    size_t front = 0, back = s.size();
    auto first = decode_utf8(s, front);
    auto last = decode_utf8_before(s, back);
    return (first && is_white_space(*first)) || (last && is_white_space(*last));
}

// A single-line text that a plain scalar in block context reads back as
// the same string.
bool plain_reads_back(std::string_view s, const TextShape& shape) {
    if (s.empty() || shape.has_line_feed || shape.has_tab || shape.has_unsafe) return false;
    if (classify_plain_scalar(s) != YamlPlainKind::String) return false;
    if (has_white_space_at_ends(s)) return false;
    if (s.starts_with("---") || s.starts_with("...")) return false;
    if (is_yaml_indicator(s[0])) {
        // "-x", "?x" and ":x" are plain; the other indicators never start one.
        bool may_start = (s[0] == '-' || s[0] == '?' || s[0] == ':') && s.size() > 1 && s[1] != ' ';
        if (!may_start) return false;
    }
    if (s.back() == ':') return false;
    if (s.find(": ") != std::string_view::npos) return false;
    if (s.find(" #") != std::string_view::npos) return false;
    return true;
}

// Text with line feeds that a literal block scalar reproduces exactly, also
// when the document's trailing white space is trimmed away: at most one
// final line feed, and no white space at the end of the last line.
bool literal_reads_back(std::string_view s, const TextShape& shape) {
    if (!shape.has_line_feed || shape.has_unsafe) return false;
    std::string_view body = s;
    if (body.ends_with('\n')) body.remove_suffix(1);
    if (body.empty() || body.back() == '\n') return false;
    size_t end = body.size();
    auto last = decode_utf8_before(body, end);
    return last && !is_white_space(*last);
}

void append_single_quoted(std::string& out, std::string_view s) {
    out += '\'';
    for (char c : s) {
        if (c == '\'') out += '\'';
        out += c;
    }
    out += '\'';
}

void append_double_quoted(std::string& out, std::string_view s) {
    out += '"';
    size_t i = 0;
    while (i < s.size()) {
        size_t start = i;
        char32_t cp = static_cast<unsigned char>(s[i]);
        if (cp < 0x80) {
            ++i;
        } else {
            cp = decode_utf8(s, i).value_or(0xFFFD);
        }
        switch (cp) {
            case '"':
                out += "\\\"";
                continue;
            case '\\':
                out += "\\\\";
                continue;
            case 0x00:
                out += "\\0";
                continue;
            case 0x07:
                out += "\\a";
                continue;
            case 0x08:
                out += "\\b";
                continue;
            case 0x09:
                out += "\\t";
                continue;
            case 0x0A:
                out += "\\n";
                continue;
            case 0x0B:
                out += "\\v";
                continue;
            case 0x0C:
                out += "\\f";
                continue;
            case 0x0D:
                out += "\\r";
                continue;
            case 0x1B:
                out += "\\e";
                continue;
            case 0x85:
                out += "\\N";
                continue;
            case 0x2028:
                out += "\\L";
                continue;
            case 0x2029:
                out += "\\P";
                continue;
            default:
                break;
        }
        if (is_safe_char(cp)) {
            out.append(s.substr(start, i - start));
        } else if (cp <= 0xFF) {
            out += fmt::format("\\x{:02X}", static_cast<unsigned>(cp));
        } else if (cp <= 0xFFFF) {
            out += fmt::format("\\u{:04X}", static_cast<unsigned>(cp));
        } else {
            out += fmt::format("\\U{:08X}", static_cast<unsigned>(cp));
        }
    }
    out += '"';
}

void append_spaces(std::string& out, size_t n) {
    out.append(n, ' ');
}

// "|", "|-" or "|2-" and the lines at `content_indent`.
void append_literal(std::string& out, std::string_view s, size_t content_indent) {
    bool keeps_final_line_feed = s.ends_with('\n');
    std::string_view body = keeps_final_line_feed ? s.substr(0, s.size() - 1) : s;
    // The reader guesses the indentation from the first line with text; a
    // line starting with a blank or a tab there needs the indentation stated.
    size_t first_text = body.find_first_not_of('\n');
    bool needs_indicator = first_text != std::string_view::npos &&
                           (body[first_text] == ' ' || body[first_text] == '\t');
    out += '|';
    if (needs_indicator) out += '2';
    if (!keeps_final_line_feed) out += '-';
    out += '\n';
    size_t pos = 0;
    while (true) {
        size_t end = body.find('\n', pos);
        std::string_view line = body.substr(pos, end == std::string_view::npos ? end : end - pos);
        if (!line.empty()) {
            append_spaces(out, content_indent);
            out.append(line);
        }
        out += '\n';
        if (end == std::string_view::npos) break;
        pos = end + 1;
    }
}

bool is_uri_safe(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
        case '-':
        case '_':
        case ';':
        case '/':
        case '?':
        case ':':
        case '@':
        case '&':
        case '=':
        case '+':
        case '$':
        case '.':
        case '~':
        case '*':
        case '\'':
        case '(':
        case ')':
            return true;
        default:
            return false;
    }
}

void append_uri_escaped(std::string& out, std::string_view s) {
    for (char c : s) {
        auto byte = static_cast<unsigned char>(c);
        if (is_uri_safe(byte)) {
            out += c;
        } else {
            out += fmt::format("%{:02X}", static_cast<unsigned>(byte));
        }
    }
}

bool is_core_schema_tag(std::string_view tag) {
    return tag == "!!str" || tag == "!!null" || tag == "!!bool" || tag == "!!int" ||
           tag == "!!float" || tag == "!!seq" || tag == "!!map";
}

enum class Place {
    Top,       // the document's root
    AfterKey,  // "key:" has been written
    AfterDash  // "- " has been written
};

constexpr size_t kMaxDepth = 1000;
// libyaml only looks this far for the ':' of an implicit key.
constexpr size_t kMaxImplicitKey = 1000;

class Writer {
public:
    Result<std::string> run(const YamlValue& value) {
        write_value(value, 0, Place::Top, 0);
        if (!error_.empty()) return fail(ErrorKind::Invalid, std::move(error_));
        return std::move(out_);
    }

private:
    bool failed() const { return !error_.empty(); }
    void set_error(std::string message) {
        if (error_.empty()) error_ = std::move(message);
    }

    // `indent` is the column of the collection the value belongs to (its
    // key or its dash); nested blocks go two columns further in.
    void write_value(const YamlValue& value, size_t indent, Place place, size_t depth) {
        if (failed()) return;
        if (depth > kMaxDepth) return set_error("The YAML value is nested too deeply");
        if (auto* tagged = std::get_if<YamlTagged>(&value.data)) {
            return write_tagged(*tagged, indent, place, depth);
        }
        if (auto* seq = std::get_if<YamlSequence>(&value.data)) {
            if (seq->empty()) return write_inline(place, "[]");
            if (place == Place::AfterKey) out_ += '\n';
            // Items sit at their key's column; after a dash they start inline.
            size_t items_indent = place == Place::AfterDash ? indent + 2 : indent;
            return write_sequence(*seq, items_indent, place == Place::AfterDash, depth);
        }
        if (auto* map = std::get_if<YamlMapping>(&value.data)) {
            if (map->empty()) return write_inline(place, "{}");
            if (place == Place::AfterKey) out_ += '\n';
            size_t entries_indent = place == Place::Top ? indent : indent + 2;
            return write_mapping(*map, entries_indent, place == Place::AfterDash, depth);
        }
        if (place == Place::AfterKey) out_ += ' ';
        write_scalar(value, indent + 2, true);
        out_ += '\n';
    }

    void write_inline(Place place, std::string_view text) {
        if (place == Place::AfterKey) out_ += ' ';
        out_.append(text);
        out_ += '\n';
    }

    void write_tagged(const YamlTagged& tagged, size_t indent, Place place, size_t depth) {
        if (!tagged.value) return set_error("A tagged YAML value has no value");
        const YamlValue& inner = *tagged.value;
        if (std::holds_alternative<YamlTagged>(inner.data)) {
            return set_error("A YAML value cannot carry two tags");
        }
        if (place == Place::AfterKey) out_ += ' ';
        if (!append_tag(tagged.tag)) return;
        auto* seq = std::get_if<YamlSequence>(&inner.data);
        auto* map = std::get_if<YamlMapping>(&inner.data);
        if ((seq && !seq->empty()) || (map && !map->empty())) {
            // The block starts on the next line, indented past the tag's owner.
            out_ += '\n';
            size_t block_indent = place == Place::Top ? indent : indent + 2;
            if (seq) return write_sequence(*seq, block_indent, false, depth);
            return write_mapping(*map, block_indent, false, depth);
        }
        out_ += ' ';
        if (seq) return write_inline(Place::AfterDash, "[]");
        if (map) return write_inline(Place::AfterDash, "{}");
        write_scalar(inner, indent + 2, true);
        out_ += '\n';
    }

    bool append_tag(std::string_view tag) {
        if (is_core_schema_tag(tag)) {
            // Read back, these give the plain value, never a tagged one.
            set_error(fmt::format("The standard tag {} cannot be kept on a value", tag));
            return false;
        }
        if (tag.starts_with("!!") && tag.size() > 2) {
            out_ += "!!";
            append_uri_escaped(out_, tag.substr(2));
        } else if (tag.starts_with("!") && tag.size() > 1 && !tag.starts_with("!!")) {
            out_ += '!';
            append_uri_escaped(out_, tag.substr(1));
        } else if (!tag.empty() && tag != "!") {
            // A global tag, or "!!" itself.
            out_ += "!<";
            append_uri_escaped(out_, tag);
            out_ += '>';
        } else {
            set_error(fmt::format("\"{}\" is not a tag YAML can write", tag));
            return false;
        }
        return true;
    }

    // Items at column `indent`; the first one continues the current line
    // when `first_inline`.
    void write_sequence(const YamlSequence& seq, size_t indent, bool first_inline, size_t depth) {
        for (size_t i = 0; i < seq.size(); ++i) {
            if (i > 0 || !first_inline) append_spaces(out_, indent);
            out_ += "- ";
            write_value(seq[i], indent, Place::AfterDash, depth + 1);
            if (failed()) return;
        }
    }

    void write_mapping(const YamlMapping& map, size_t indent, bool first_inline, size_t depth) {
        for (size_t i = 0; i < map.size(); ++i) {
            if (i > 0 || !first_inline) append_spaces(out_, indent);
            size_t key_start = out_.size();
            if (!write_key(map[i].first)) return;
            if (out_.size() - key_start > kMaxImplicitKey) {
                // Too long for an implicit key: "? key" and ":" on lines of their own.
                out_.insert(key_start, "? ");
                out_ += '\n';
                append_spaces(out_, indent);
            }
            out_ += ':';
            write_value(map[i].second, indent, Place::AfterKey, depth + 1);
            if (failed()) return;
        }
    }

    bool write_key(const YamlValue& key) {
        const YamlValue* scalar = &key;
        if (auto* tagged = std::get_if<YamlTagged>(&key.data)) {
            if (!tagged->value) {
                set_error("A tagged YAML key has no value");
                return false;
            }
            if (!append_tag(tagged->tag)) return false;
            out_ += ' ';
            scalar = tagged->value.get();
        }
        if (std::holds_alternative<YamlSequence>(scalar->data) ||
            std::holds_alternative<YamlMapping>(scalar->data) ||
            std::holds_alternative<YamlTagged>(scalar->data)) {
            set_error("A YAML mapping key must be a scalar");
            return false;
        }
        write_scalar(*scalar, 0, false);
        return !failed();
    }

    void write_scalar(const YamlValue& value, size_t content_indent, bool allow_block) {
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, YamlNull>) {
                    out_ += "null";
                } else if constexpr (std::is_same_v<T, bool>) {
                    out_ += v ? "true" : "false";
                } else if constexpr (std::is_same_v<T, int64_t>) {
                    out_ += fmt::format("{}", v);
                } else if constexpr (std::is_same_v<T, double>) {
                    out_ += format_yaml_float(v);
                } else if constexpr (std::is_same_v<T, std::string>) {
                    write_string(v, content_indent, allow_block);
                } else {
                    set_error("Not a YAML scalar");
                }
            },
            value.data);
    }

    void write_string(std::string_view s, size_t content_indent, bool allow_block) {
        TextShape shape = shape_of_text(s);
        if (!shape.valid_utf8) return set_error("YAML text must be valid UTF-8");
        if (plain_reads_back(s, shape)) {
            out_.append(s);
        } else if (allow_block && literal_reads_back(s, shape)) {
            append_literal(out_, s, content_indent);
            // The literal ends its own last line; the caller adds one more.
            out_.pop_back();
        } else if (!shape.has_line_feed && !shape.has_unsafe) {
            append_single_quoted(out_, s);
        } else {
            append_double_quoted(out_, s);
        }
    }

    std::string out_;
    std::string error_;
};

}  // namespace

Result<std::string> write_yaml(const YamlValue& value) {
    return Writer().run(value);
}

}  // namespace ombrix::core
