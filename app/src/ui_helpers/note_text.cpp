/*
 * Cuts note text into pieces for other features: slides, the byte range of one body line, and a
 * title for extracted text. The functions keep no state and work on views of the caller's text,
 * copying only what they return as strings.
 */
#include "ui_helpers/note_text.hpp"

#include <algorithm>

#include "ombrix/core/unicode.hpp"
#include "ui_helpers/text_lines.hpp"

namespace ombrix::app {

namespace {

// Ends the slide being collected. Blank slides are dropped, so two separators in a row add
// nothing, and the lines are cleared either way for the next slide.
void close_slide(std::vector<std::string_view>& lines, std::vector<std::string>& slides) {
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) joined.push_back('\n');
        joined.append(lines[i]);
    }
    lines.clear();
    std::string_view trimmed = core::trim(joined);
    if (!trimmed.empty()) slides.emplace_back(trimmed);
}

size_t count_line_feeds(std::optional<std::string_view> text) {
    return text ? static_cast<size_t>(std::count(text->begin(), text->end(), '\n')) : 0;
}

}  // namespace

std::vector<std::string> split_markdown_slides(std::string_view body) {
    std::vector<std::string> slides;
    std::vector<std::string_view> current;
    bool in_fence = false;
    for_each_text_line(body, [&](std::string_view line, size_t) {
        std::string_view lead = core::trim_start(line);
        if (lead.starts_with("```") || lead.starts_with("~~~")) {
            in_fence = !in_fence;
            current.push_back(line);
            return;
        }
        // Inside a code fence a "---" line is content and must not end the slide.
        if (!in_fence && core::trim(line) == "---") {
            close_slide(current, slides);
            return;
        }
        current.push_back(line);
    });
    close_slide(current, slides);
    if (slides.empty()) slides.emplace_back("(空白幻灯片)");
    return slides;
}

std::pair<size_t, size_t> compute_body_line_range(std::optional<std::string_view> frontmatter_block,
                                                  std::string_view body, size_t raw_line) {
    if (body.empty()) return {0, 0};
    size_t header_lines = count_line_feeds(frontmatter_block);
    std::vector<std::pair<size_t, size_t>> lines;
    size_t start = 0;
    while (start < body.size()) {
        size_t lf = body.find('\n', start);
        size_t end = lf == std::string_view::npos ? body.size() : lf;
        size_t content_end = end;
        while (content_end > start &&
               (body[content_end - 1] == '\r' || body[content_end - 1] == '\n')) {
            --content_end;
        }
        lines.emplace_back(start, content_end);
        if (lf == std::string_view::npos) break;
        start = lf + 1;
    }
    // Unlike for_each_text_line, a final line feed does open an empty line here, so a cursor on it
    // has a range: "a\n" gives {0, 1} and {2, 2}.
    if (body.back() == '\n') lines.emplace_back(body.size(), body.size());
    size_t index = raw_line > header_lines ? raw_line - header_lines - 1 : 0;
    index = std::min(index, lines.size() - 1);
    return lines[index];
}

// Uses the first line that is not blank: "## - [ ] Fix a/b." becomes "Fix a-b".
std::string derive_extracted_note_title(std::string_view selection) {
    std::string_view first;
    bool found = false;
    for_each_text_line(selection, [&](std::string_view line, size_t) {
        if (found) return;
        std::string_view t = core::trim(line);
        if (!t.empty()) {
            first = t;
            found = true;
        }
    });
    std::string_view t = first;
    while (!t.empty() && t.front() == '#') t.remove_prefix(1);
    t = core::trim_start(t);
    // The checkbox forms must come before "- ", since only the first match is removed and "[ ] "
    // would stay behind.
    for (std::string_view prefix : {"- [ ] ", "- [x] ", "- [X] ", "- ", "* ", "> "}) {
        if (t.starts_with(prefix)) {
            t.remove_prefix(prefix.size());
            break;
        }
    }
    std::string cleaned(t);
    for (char& c : cleaned) {
        switch (c) {
            case '"':
            case '*':
            case '/':
            case ':':
            case '<':
            case '>':
            case '?':
            case '\\':
            case '|':
                c = '-';
                break;
            default:
                break;
        }
    }
    std::string_view v = core::trim(cleaned);
    while (!v.empty() && v.front() == '.') v.remove_prefix(1);
    while (!v.empty() && v.back() == '.') v.remove_suffix(1);
    size_t i = 0;
    // Counts characters, not bytes, so the cut at 60 never splits one. A byte that does not decode
    // counts as one character and is stepped over, which keeps the loop moving.
    for (size_t chars = 0; i < v.size() && chars < 60; ++chars) {
        size_t before = i;
        if (!core::decode_utf8(v, i)) i = before + 1;
    }
    std::string title(core::trim(v.substr(0, i)));
    return title.empty() ? "提取笔记" : title;
}

}  // namespace ombrix::app
