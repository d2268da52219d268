// Writing a changed front matter back into the header the user wrote,
// touching only the keys that changed.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "ombrix/core/unicode.hpp"
#include "ombrix/core/yaml.hpp"
#include "ombrix/vault/frontmatter.hpp"

namespace ombrix::vault {

namespace {

// One top-level key of the header's YAML with every line that belongs to it
// (its value's lines, and comments or blank lines up to the next key).
struct Entry {
    std::string key;
    std::string_view lines;
};

// The header cut into its parts: `lead` + "---" + `opening` + `preamble` +
// the entries' lines + `closing` is the head again.
struct HeaderLayout {
    std::string_view lead;
    std::string_view opening;   // the rest of the opening line, line break included
    std::string_view preamble;  // lines before the first key
    std::vector<Entry> entries;
    std::string_view closing;  // the closing line and the line breaks after it
    bool crlf = false;
};

// The key a top-level line starts, unquoted; none for a line that starts no
// key (indented, a sequence item, a comment or blank).
std::optional<std::string> key_of_line(std::string_view line) {
    if (line.empty()) return std::nullopt;
    const char c = line.front();
    if (c == ' ' || c == '\t' || c == '-' || c == '#' || c == '\r' || c == '\n') {
        return std::nullopt;
    }
    if (c == '"' || c == '\'') {
        size_t end = line.find(c, 1);
        if (end == std::string_view::npos) return std::nullopt;
        return std::string(line.substr(1, end - 1));
    }
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    return std::string(core::trim(line.substr(0, colon)));
}

std::optional<HeaderLayout> layout_of(std::string_view head) {
    HeaderLayout out;
    std::string_view start = core::trim_start(head);
    if (!start.starts_with("---")) return std::nullopt;
    out.lead = head.substr(0, head.size() - start.size());
    std::string_view rest = start.substr(3);
    size_t close = rest.find("\n---");
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view yaml = rest.substr(0, close + 1);
    out.closing = rest.substr(close + 1);
    size_t first_break = yaml.find('\n');
    out.opening = yaml.substr(0, first_break + 1);
    out.crlf = out.opening.ends_with("\r\n");
    std::string_view lines = yaml.substr(first_break + 1);
    size_t pos = 0;
    size_t entry_start = std::string_view::npos;
    std::string key;
    auto finish = [&](size_t end) {
        if (entry_start == std::string_view::npos) {
            out.preamble = lines.substr(0, end);
        } else {
            out.entries.push_back(Entry{key, lines.substr(entry_start, end - entry_start)});
        }
    };
    while (pos < lines.size()) {
        size_t end = lines.find('\n', pos);
        end = end == std::string_view::npos ? lines.size() : end + 1;
        if (auto k = key_of_line(lines.substr(pos, end - pos))) {
            finish(pos);
            entry_start = pos;
            key = std::move(*k);
        }
        pos = end;
    }
    finish(lines.size());
    return out;
}

bool is_blank_line(std::string_view line) {
    return line.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// The lines of an entry that belong to no value: comment lines starting at
// the line's start, and the blank lines at its end. They stay where they
// were when the key is written again or removed.
std::string loose_lines(std::string_view lines) {
    std::vector<std::string_view> rows;
    size_t pos = 0;
    while (pos < lines.size()) {
        size_t end = lines.find('\n', pos);
        end = end == std::string_view::npos ? lines.size() : end + 1;
        rows.push_back(lines.substr(pos, end - pos));
        pos = end;
    }
    // rows[0] is the key's own line.
    size_t tail = rows.size();
    while (tail > 1 && (is_blank_line(rows[tail - 1]) || rows[tail - 1].starts_with('#'))) --tail;
    std::string out;
    for (size_t i = 1; i < rows.size(); ++i) {
        if (i >= tail || rows[i].starts_with('#')) out += rows[i];
    }
    return out;
}

// The comment a key's own line ends with (" # …", the blanks before it
// included, the line break not), when its value is a one-line scalar; empty
// otherwise.
std::string_view inline_comment(std::string_view lines) {
    std::string_view line = lines.substr(0, lines.find('\n'));
    if (line.ends_with('\r')) line.remove_suffix(1);
    size_t pos = 0;
    if (line.front() == '"' || line.front() == '\'') pos = line.find(line.front(), 1);
    pos = line.find(':', pos);
    if (pos == std::string_view::npos) return {};
    std::string_view value = line.substr(pos + 1);
    size_t first = value.find_first_not_of(" \t");
    if (first == std::string_view::npos || value[first] == '#') return {};
    size_t scan = first;
    // A quoted value ends at its closing quote; a '#' inside it is text.
    if (value[first] == '"' || value[first] == '\'') {
        scan = value.find(value[first], first + 1);
        if (scan == std::string_view::npos) return {};
    }
    for (size_t i = scan; i < value.size(); ++i) {
        if (value[i] != '#' || (value[i - 1] != ' ' && value[i - 1] != '\t')) continue;
        size_t blanks = value.find_last_not_of(" \t", i - 1);
        return value.substr(blanks == std::string_view::npos ? 0 : blanks + 1);
    }
    return {};
}

// `text` (one entry written again) with the comment the old key line ended
// with, when both are one line.
std::string with_inline_comment(std::string text, std::string_view comment) {
    if (comment.empty()) return text;
    size_t brk = text.find('\n');
    if (brk + 1 != text.size()) return text;
    if (brk > 0 && text[brk - 1] == '\r') --brk;
    text.insert(brk, comment);
    return text;
}

// One key and its value as YAML lines, with the header's line breaks.
std::optional<std::string> entry_text(std::string_view key, core::YamlValue value, bool crlf) {
    core::YamlMapping one;
    one.emplace_back(std::string(key), std::move(value));
    auto written = core::write_yaml(one);
    if (!written) return std::nullopt;
    std::string text = std::move(*written);
    if (!text.ends_with('\n')) text.push_back('\n');
    if (!crlf) return text;
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '\n') out.push_back('\r');
        out.push_back(c);
    }
    return out;
}

// ---- lists edited in the style they were written in ----

// The rows of `lines`, each with its line break.
std::vector<std::string_view> rows_of(std::string_view lines) {
    std::vector<std::string_view> rows;
    size_t pos = 0;
    while (pos < lines.size()) {
        size_t end = lines.find('\n', pos);
        end = end == std::string_view::npos ? lines.size() : end + 1;
        rows.push_back(lines.substr(pos, end - pos));
        pos = end;
    }
    return rows;
}

// Where the value starts on a key's line: just after the colon that ends
// the key; npos when there is none.
size_t value_start_of(std::string_view line) {
    size_t from = 0;
    if (!line.empty() && (line.front() == '"' || line.front() == '\'')) {
        from = line.find(line.front(), 1);
        if (from == std::string_view::npos) return std::string_view::npos;
    }
    size_t colon = line.find(':', from);
    return colon == std::string_view::npos ? colon : colon + 1;
}

// One list item as a scalar on its own, written as the YAML writer would.
std::optional<std::string> item_scalar(const std::string& item) {
    auto written = core::write_yaml(core::YamlValue(item));
    if (!written) return std::nullopt;
    std::string text = std::move(*written);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    if (text.find('\n') != std::string::npos) return std::nullopt;
    return text;
}

// The same item inside a flow list, where commas and brackets end a plain
// scalar.
std::optional<std::string> flow_item_scalar(const std::string& item) {
    auto text = item_scalar(item);
    if (!text) return std::nullopt;
    const bool quoted = !text->empty() && (text->front() == '\'' || text->front() == '"');
    if (quoted || text->find_first_of(",[]{}") == std::string::npos) return text;
    std::string out = "'";
    for (char c : *text) {
        out.push_back(c);
        if (c == '\'') out.push_back('\'');
    }
    out.push_back('\'');
    return out;
}

// Which items of `before` stay, in order, when the list becomes `after`:
// each kept item is matched in turn, the rest of `after` is new. Returns
// the keep flags and the new items.
std::pair<std::vector<bool>, std::vector<std::string>> list_change(
    const std::vector<std::string>& before, const std::vector<std::string>& after) {
    std::vector<bool> keep(before.size(), false);
    size_t next = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        if (next < after.size() && before[i] == after[next]) {
            keep[i] = true;
            ++next;
        }
    }
    return {keep, std::vector<std::string>(after.begin() + static_cast<std::ptrdiff_t>(next),
                                           after.end())};
}

// The items of a one-line flow list ("[a, 'b, c']") split at the commas
// between them, untrimmed; none when a quote is left open.
std::optional<std::vector<std::string_view>> flow_items(std::string_view inner) {
    std::vector<std::string_view> items;
    size_t start = 0;
    char quote = 0;
    for (size_t i = 0; i < inner.size(); ++i) {
        char c = inner[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ',') {
            items.push_back(inner.substr(start, i - start));
            start = i + 1;
        }
    }
    if (quote) return std::nullopt;
    std::string_view last = inner.substr(start);
    if (!core::trim(last).empty() || !items.empty()) items.push_back(last);
    // "[a, b,]": a trailing comma adds no item.
    if (!items.empty() && core::trim(items.back()).empty()) items.pop_back();
    return items;
}

// A flow list on the key's line, edited in place.
std::optional<std::string> edit_flow_list(std::string_view first, std::string_view rest,
                                          const std::vector<std::string>& before,
                                          const std::vector<std::string>& after) {
    size_t open = first.find('[');
    size_t close = first.rfind(']');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
        return std::nullopt;
    }
    auto items = flow_items(first.substr(open + 1, close - open - 1));
    if (!items || items->size() != before.size()) return std::nullopt;
    auto [keep, added] = list_change(before, after);
    std::vector<std::string> shown;
    for (size_t i = 0; i < items->size(); ++i) {
        if (keep[i]) shown.emplace_back(core::trim((*items)[i]));
    }
    for (const std::string& item : added) {
        auto text = flow_item_scalar(item);
        if (!text) return std::nullopt;
        shown.push_back(std::move(*text));
    }
    std::string out(first.substr(0, open + 1));
    for (size_t i = 0; i < shown.size(); ++i) {
        if (i > 0) out += ", ";
        out += shown[i];
    }
    out += first.substr(close);
    out += rest;
    return out;
}

// A block list under its key, edited line by line: the lines of the items
// that stay and every other line (comments among the items) keep their
// place; new items follow the last one at its indentation.
std::optional<std::string> edit_block_list(const std::vector<std::string_view>& rows,
                                           const std::vector<std::string>& before,
                                           const std::vector<std::string>& after) {
    std::vector<size_t> item_rows;
    std::string_view indent;
    for (size_t i = 1; i < rows.size(); ++i) {
        std::string_view row = rows[i];
        size_t lead = row.find_first_not_of(' ');
        if (lead == std::string_view::npos) continue;
        std::string_view body = row.substr(lead);
        if (!body.starts_with("- ")) {
            if (body.starts_with('#') || is_blank_line(body)) continue;
            return std::nullopt;  // an item over several lines
        }
        if (item_rows.empty()) {
            indent = row.substr(0, lead);
        } else if (row.substr(0, lead) != indent) {
            return std::nullopt;
        }
        item_rows.push_back(i);
    }
    if (item_rows.empty() || item_rows.size() != before.size()) return std::nullopt;
    auto [keep, added] = list_change(before, after);
    std::string_view last_row = rows[item_rows.back()];
    std::string_view brk = last_row.ends_with("\r\n") ? "\r\n" : "\n";
    std::string added_rows;
    for (const std::string& item : added) {
        auto text = item_scalar(item);
        if (!text) return std::nullopt;
        added_rows += indent;
        added_rows += "- ";
        added_rows += *text;
        added_rows += brk;
    }
    std::string out;
    size_t item = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const bool is_item = item < item_rows.size() && item_rows[item] == i;
        if (!is_item || keep[item]) out += rows[i];
        if (is_item && item + 1 == item_rows.size()) {
            if (!rows[i].ends_with('\n')) out += brk;
            out += added_rows;
        }
        if (is_item) ++item;
    }
    return out;
}

// The lines of a tags or aliases entry once the list went from `before` to
// `after` (not empty), in the style the user wrote it in; none when the
// entry is written in a way this cannot follow.
std::optional<std::string> edited_list_entry(std::string_view lines,
                                             const std::vector<std::string>& before,
                                             const std::vector<std::string>& after) {
    std::vector<std::string_view> rows = rows_of(lines);
    if (rows.empty()) return std::nullopt;
    std::string_view first = rows[0];
    size_t value = value_start_of(first);
    if (value == std::string_view::npos) return std::nullopt;
    std::string_view on_line = core::trim(first.substr(value));
    if (on_line.starts_with('[')) {
        return edit_flow_list(first, lines.substr(first.size()), before, after);
    }
    if (!on_line.empty() && !on_line.starts_with('#')) return std::nullopt;
    return edit_block_list(rows, before, after);
}

core::YamlValue text_list(const std::vector<std::string>& items) {
    core::YamlSequence seq;
    for (const auto& item : items) seq.emplace_back(item);
    return seq;
}

// The value `fm` holds for `key` when it has one worth writing: a title, a
// non-empty list, or a free property.
std::optional<core::YamlValue> value_of(const Frontmatter& fm, std::string_view key) {
    if (key == "title") {
        if (!fm.title) return std::nullopt;
        return core::YamlValue(*fm.title);
    }
    if (key == "aliases" || key == "tags") {
        const auto& list = key == "tags" ? fm.tags : fm.aliases;
        if (list.empty()) return std::nullopt;
        return text_list(list);
    }
    if (const core::YamlValue* v = fm.find_extra(key)) return *v;
    return std::nullopt;
}

// Whether `key` reads the same in both.
bool same_value(const Frontmatter& a, const Frontmatter& b, std::string_view key) {
    if (key == "title") return a.title == b.title;
    if (key == "aliases") return a.aliases == b.aliases;
    if (key == "tags") return a.tags == b.tags;
    const core::YamlValue* x = a.find_extra(key);
    const core::YamlValue* y = b.find_extra(key);
    return x && y ? *x == *y : x == y;
}

// Every key `fm` would write, in writing order.
std::vector<std::string> keys_of(const Frontmatter& fm) {
    std::vector<std::string> keys;
    if (fm.title) keys.emplace_back("title");
    if (!fm.aliases.empty()) keys.emplace_back("aliases");
    if (!fm.tags.empty()) keys.emplace_back("tags");
    for (const auto& [key, value] : fm.extra) keys.push_back(key);
    return keys;
}

// A header holding only the keys that hold something.
std::optional<std::string> minimal_header(const Frontmatter& fm, bool crlf) {
    const std::string_view brk = crlf ? "\r\n" : "\n";
    std::string out = "---";
    out += brk;
    bool any = false;
    for (const std::string& key : keys_of(fm)) {
        auto text = entry_text(key, *value_of(fm, key), crlf);
        if (!text) return std::nullopt;
        out += *text;
        any = true;
    }
    if (!any) return std::nullopt;
    out += "---";
    out += brk;
    return out;
}

bool reads_as(std::string_view head, const Frontmatter& expected) {
    // A body after the head makes the split see the head as a note's start.
    std::string note(head);
    note += "x";
    ParsedNote parsed = Frontmatter::parse_with_header(note);
    return parsed.header && parsed.frontmatter == expected;
}

// The line breaks after a closing line, which the body does not hold.
std::string_view breaks_after_closing(std::string_view closing) {
    size_t line_end = closing.find('\n');
    if (line_end == std::string_view::npos) return {};
    return closing.substr(line_end + 1);
}

}  // namespace

std::optional<std::string> rewrite_header(std::string_view head, const Frontmatter& after) {
    if (after.empty()) return std::nullopt;
    ParsedNote before_note = Frontmatter::parse_with_header(head);
    auto layout = before_note.header ? layout_of(head) : std::nullopt;
    if (!layout) return minimal_header(after, false);
    const Frontmatter& before = before_note.frontmatter;

    std::string out;
    out.reserve(head.size() + 64);
    out += layout->lead;
    out += "---";
    out += layout->opening;
    out += layout->preamble;
    std::vector<std::string> written;
    bool failed = false;
    for (const Entry& entry : layout->entries) {
        // A key given twice is written once, where it first stood.
        if (std::find(written.begin(), written.end(), entry.key) != written.end()) continue;
        written.push_back(entry.key);
        if (same_value(before, after, entry.key)) {
            out += entry.lines;
            continue;
        }
        if (entry.key == "tags" || entry.key == "aliases") {
            const bool tags = entry.key == "tags";
            const auto& now_list = tags ? after.tags : after.aliases;
            if (!now_list.empty()) {
                if (auto edited = edited_list_entry(
                        entry.lines, tags ? before.tags : before.aliases, now_list)) {
                    out += *edited;
                    continue;
                }
            }
        }
        auto now = value_of(after, entry.key);
        if (now) {
            auto text = entry_text(entry.key, std::move(*now), layout->crlf);
            if (!text)
                failed = true;
            else
                out += with_inline_comment(std::move(*text), inline_comment(entry.lines));
        }
        out += loose_lines(entry.lines);
    }
    for (const std::string& key : keys_of(after)) {
        if (std::find(written.begin(), written.end(), key) != written.end()) continue;
        auto text = entry_text(key, *value_of(after, key), layout->crlf);
        if (!text)
            failed = true;
        else
            out += *text;
    }
    out += layout->closing;
    if (!failed && reads_as(out, after)) return out;
    // A header this edit cannot follow line by line (flow style, keys that
    // span lines): written whole, keeping the white space around it.
    auto whole = minimal_header(after, layout->crlf);
    if (!whole) return std::nullopt;
    return std::string(layout->lead) + *whole + std::string(breaks_after_closing(layout->closing));
}

}  // namespace ombrix::vault
