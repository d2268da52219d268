/*
 * Reads note text line by line to cut a body into slides, to find the byte range of a numbered
 * line and to derive a file title from a selection. The three functions share no state. Each has a
 * fallback for blank input: a placeholder slide, an empty range or a default title.
 */
#include "note_text/note_text.hpp"

#include <algorithm>

#include "ombrix/core/lines.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

namespace {

// Ends the slide being collected. The lines are cleared even when the slide turns out blank and is
// dropped, so the next slide starts empty.
void close_slide(std::vector<std::string_view>& lines, std::vector<std::string>& slides) {
    std::string joined = core::join_with_line_feeds(lines);
    lines.clear();
    std::string_view trimmed = core::trim(joined);
    if (!trimmed.empty()) slides.emplace_back(trimmed);
}

}  // namespace

std::vector<std::string> split_markdown_slides(std::string_view body) {
    std::vector<std::string> slides;
    std::vector<std::string_view> current;
    bool in_fence = false;
    core::for_each_line<core::LineEnds::LfOrCrLf>(body, [&](const core::TextLine& text_line) {
        const std::string_view line = text_line.text;
        std::string_view lead = core::trim_start(line);
        if (lead.starts_with("```") || lead.starts_with("~~~")) {
            // Fence lines stay in the slide's text. While a fence is open, "---" is ordinary
            // content and does not split.
            in_fence = !in_fence;
            current.push_back(line);
            return;
        }
        if (!in_fence && core::trim(line) == "---") {
            close_slide(current, slides);
            return;
        }
        current.push_back(line);
    });
    // No separator follows the last slide, so it is closed here.
    close_slide(current, slides);
    if (slides.empty()) slides.emplace_back("(空白幻灯片)");
    return slides;
}

std::pair<size_t, size_t> body_line_range(std::string_view body, size_t line) {
    if (body.empty()) return {0, 0};
    // Every "\r" at a line's end stays out of the range, and a final "\n"
    // opens one more (empty) line the jump may land on.
    std::vector<std::pair<size_t, size_t>> lines;
    core::for_each_line<core::LineEnds::LfAfterAnyCrs>(body, [&](const core::TextLine& text_line) {
        lines.emplace_back(text_line.start, text_line.start + text_line.text.size());
    });
    if (body.back() == '\n') lines.emplace_back(body.size(), body.size());
    size_t index = line > 0 ? line - 1 : 0;
    index = std::min(index, lines.size() - 1);
    return lines[index];
}

std::string derive_extracted_note_title(std::string_view selection) {
    std::string_view first;
    core::for_each_line<core::LineEnds::LfOrCrLf>(selection, [&](const core::TextLine& line) {
        first = core::trim(line.text);
        // Returning true moves on to the next line, so the walk stops at the first line with text.
        // A blank selection leaves the view empty and ends in the default title.
        return first.empty();
    });
    std::string_view t = first;
    while (!t.empty() && t.front() == '#') t.remove_prefix(1);
    t = core::trim_start(t);
    // One marker at most is removed, and the task forms must come before "- ": the shorter prefix
    // would match them too and leave "[ ] " in the title.
    for (std::string_view prefix : {"- [ ] ", "- [x] ", "- [X] ", "- ", "* ", "> "}) {
        if (t.starts_with(prefix)) {
            t.remove_prefix(prefix.size());
            break;
        }
    }
    std::string cleaned(t);
    // Characters no file name may hold, and those that would break the
    // wiki-link put in place of the selection ("[[a#b]]" links a heading).
    for (char& c : cleaned) {
        switch (c) {
            case '[':
            case ']':
            case '#':
            case '^':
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
    // Leading and trailing dots go as well: a leading one hides a file on Unix-like systems, and
    // Windows drops trailing ones.
    std::string_view v = core::trim(cleaned);
    while (!v.empty() && v.front() == '.') v.remove_prefix(1);
    while (!v.empty() && v.back() == '.') v.remove_suffix(1);
    size_t i = 0;
    for (size_t chars = 0; i < v.size() && chars < 60; ++chars) {
        size_t before = i;
        // The limit counts characters, not bytes. A byte that does not decode counts as one, and
        // stepping past it keeps the loop moving.
        if (!core::decode_utf8(v, i)) i = before + 1;
    }
    // The cut at 60 characters can leave a space at the end, hence the second trim.
    std::string title(core::trim(v.substr(0, i)));
    return title.empty() ? "提取笔记" : title;
}

}  // namespace ombrix::app
