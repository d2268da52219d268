// Transforms over the block of selected lines: comments, task boxes,
// quotes, callouts, code fences, heading levels and sorting.
#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "ombrix/core/lines.hpp"
#include "markdown_editor/text_transforms.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

namespace {

// A run of lines as byte offsets into the document, end exclusive. The text is a view of the
// caller's string and must not outlive it.
struct Block {
    size_t start;
    size_t end;
    std::string_view text;
};

Block block_of(std::string_view text, size_t a, size_t b) {
    auto [bs, be] = *selected_lines_bounds(text, a, b);
    return {bs, be, text.substr(bs, be - bs)};
}

bool is_blank(std::string_view line) {
    return core::trim(line).empty();
}

// Rewrites every line of the block with `rule` and joins them again.
template <typename Rule>
std::string map_lines(std::string_view block, Rule rule) {
    std::vector<std::string> out;
    for (auto line : core::split_at_line_feeds(block)) out.push_back(rule(line));
    return core::join_with_line_feeds(out);
}

// Flips one line on its own, so a mixed block has each of its boxes reversed. The box forms are
// tested before the plain bullet, else "- [ ] milk" would become "- [ ] [ ] milk". A "* milk"
// bullet comes out as "- [ ] milk", and an empty line gets an empty box.
std::string checkbox_line(std::string_view line) {
    auto indent = core::leading_blanks(line);
    auto rest = line.substr(indent.size());
    if (rest.starts_with("- [ ] ")) return fmt::format("{}- [x] {}", indent, rest.substr(6));
    if (rest.starts_with("- [x] ") || rest.starts_with("- [X] ")) {
        return fmt::format("{}- [ ] {}", indent, rest.substr(6));
    }
    if (rest.starts_with("- ") || rest.starts_with("* ")) {
        return fmt::format("{}- [ ] {}", indent, rest.substr(2));
    }
    return fmt::format("{}- [ ] {}", indent, rest);
}

// Needs the space after the mark or a bare mark: ">text" doesn't count as quoted here.
bool is_quoted(std::string_view line) {
    auto rest = core::trim_start(line);
    return rest.starts_with("> ") || rest == ">";
}

// Raise adds a "#" and the other step removes one: "## Plan" becomes "### Plan" or "# Plan". Text
// without a heading mark becomes a level one heading when raised and stays as it is when lowered.
std::string heading_line(std::string_view line, HeadingStep step) {
    const bool raise = step == HeadingStep::Raise;
    auto indent = core::leading_blanks(line);
    auto rest = line.substr(indent.size());
    size_t hashes = 0;
    while (hashes < rest.size() && rest[hashes] == '#') ++hashes;
    // Raising treats the whole line as text, so "#tag" becomes "# #tag"; blank lines are left
    // alone.
    auto plain = [&] {
        if (raise && !is_blank(rest)) return fmt::format("{}# {}", indent, rest);
        return std::string(line);
    };
    // The last test also keeps the next line from reading past the end when the line is nothing
    // but "#" signs.
    if (hashes == 0 || hashes > 6 || hashes == rest.size()) return plain();
    if (rest[hashes] == ' ') {
        if (raise) return hashes == 6 ? std::string(line) : fmt::format("{}#{}", indent, rest);
        auto lowered = rest.substr(1);
        // Lowering level one leaves plain text, so the spaces after the mark go too: "#  Plan"
        // gives "Plan". When only spaces follow, the search returns npos and the minimum limits
        // the cut to what is there.
        if (hashes == 1)
            lowered.remove_prefix(std::min(lowered.find_first_not_of(' '), lowered.size()));
        return fmt::format("{}{}", indent, lowered);
    }
    // A "#" run followed by other text, such as a tag.
    return plain();
}

}  // namespace

// Treats the block as one comment, not line by line: a single pair of markers encloses all its
// lines. The indent stays outside the markers, and trailing blanks are dropped.
std::optional<TextEdit> toggle_comment_edit(std::string_view text, size_t a, size_t b) {
    auto block = block_of(text, a, b);
    auto indent = core::leading_blanks(block.text);
    auto rest = core::trim_end(block.text.substr(indent.size()));
    std::string replacement;
    if (rest.empty()) {
        replacement = fmt::format("{}<!--  -->", indent);
    } else if (rest.starts_with("<!--") && rest.ends_with("-->") && rest.size() > 6) {
        replacement = fmt::format("{}{}", indent, core::trim(rest.substr(4, rest.size() - 7)));
    } else {
        replacement = fmt::format("{}<!-- {} -->", indent, rest);
    }
    // Taken before the replacement is moved into the edit, after which its size can't be relied
    // on. Both ends of the resulting selection are this position, so it is a plain cursor behind
    // the new text.
    size_t cursor = block.start + replacement.size();
    return TextEdit{std::move(replacement), block.start, block.end, cursor, cursor};
}

std::optional<TextEdit> toggle_checkbox_edit(std::string_view text, size_t a, size_t b) {
    auto block = block_of(text, a, b);
    std::string replacement = map_lines(block.text, checkbox_line);
    size_t cursor = block.start + replacement.size();
    return TextEdit{std::move(replacement), block.start, block.end, cursor, cursor};
}

// Decides once for the whole block, then applies that to each line. Marks come off only if no line
// is unquoted text: "> a" above "b" becomes "> > a" above "> b", and the next call restores the
// first form.
std::optional<TextEdit> toggle_blockquote_edit(std::string_view text, size_t a, size_t b) {
    auto block = block_of(text, a, b);
    auto lines = core::split_at_line_feeds(block.text);
    // Blank lines don't count against removal, so a quote with gaps in it can still be unquoted.
    bool remove = std::ranges::all_of(
        lines, [](std::string_view line) { return is_blank(line) || is_quoted(line); });
    std::string replacement = map_lines(block.text, [remove](std::string_view line) {
        auto indent = core::leading_blanks(line);
        auto rest = line.substr(indent.size());
        if (!remove) return fmt::format("{}> {}", indent, rest);
        // The form with a space goes first so that the space leaves with the mark; the next test
        // then handles the bare mark.
        if (rest.starts_with("> ")) return fmt::format("{}{}", indent, rest.substr(2));
        if (rest.starts_with(">")) return fmt::format("{}{}", indent, rest.substr(1));
        return std::string(line);
    });
    // A block of blank lines only has nothing to unquote.
    if (replacement == block.text) return std::nullopt;
    size_t end = block.start + replacement.size();
    // Selects the whole new text, so a repeated call works on the same lines.
    return TextEdit{std::move(replacement), block.start, block.end, block.start, end};
}

std::optional<TextEdit> wrap_callout_edit(std::string_view text, size_t a, size_t b,
                                          const CalloutWords& words) {
    auto block = block_of(text, a, b);
    std::string body;
    if (is_blank(block.text)) {
        body = fmt::format("> {}", words.placeholder);
    } else {
        body = map_lines(block.text, [](std::string_view line) {
            // Any leading ">" is enough here, a looser test than is_quoted, so existing quotes
            // join the callout without being nested a level deeper. Empty lines do get a mark,
            // which keeps the callout in one piece.
            if (core::trim_start(line).starts_with(">")) return std::string(line);
            return fmt::format("> {}", line);
        });
    }
    std::string replacement = fmt::format("> [!NOTE] {}\n{}", words.title, body);
    size_t end = block.start + replacement.size();
    return TextEdit{std::move(replacement), block.start, block.end, block.start, end};
}

std::optional<TextEdit> wrap_code_block_edit(std::string_view text, size_t a, size_t b) {
    auto block = block_of(text, a, b);
    std::string replacement = fmt::format("```\n{}\n```", block.text);
    // Puts the cursor right behind the three opening backticks, where Markdown takes the language
    // name.
    size_t cursor = block.start + 3;
    return TextEdit{std::move(replacement), block.start, block.end, cursor, cursor};
}

std::optional<TextEdit> adjust_heading_level_edit(std::string_view text, size_t a, size_t b,
                                                  HeadingStep step) {
    auto block = block_of(text, a, b);
    std::string replacement =
        map_lines(block.text, [step](std::string_view line) { return heading_line(line, step); });
    // No edit when no line changed, as when lowering plain text or raising a level six heading.
    if (replacement == block.text) return std::nullopt;
    size_t cursor = block.start + replacement.size();
    return TextEdit{std::move(replacement), block.start, block.end, cursor, cursor};
}

std::optional<TextEdit> sort_selected_lines_edit(std::string_view text, size_t a, size_t b,
                                                 SortOrder order) {
    auto block = block_of(text, a, b);
    auto lines = core::split_at_line_feeds(block.text);
    if (lines.size() < 2) return std::nullopt;
    // The lowered key is made once per line instead of at each comparison; the line stays a view
    // of the document text, which must live until the join below.
    struct Keyed {
        std::string key;
        std::string_view line;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(lines.size());
    for (auto line : lines) keyed.push_back({core::to_lower(line), line});
    // Compares without regard to case, then by the original bytes, so lines differing only in case
    // get a fixed order: "b", "A", "B" sort to "A", "B", "b".
    auto less = [](const Keyed& x, const Keyed& y) {
        if (x.key != y.key) return x.key < y.key;
        return x.line < y.line;
    };
    if (order == SortOrder::Descending) {
        // Descending swaps the operands, which also reverses the tie-break: the same lines give
        // "b", "B", "A".
        std::ranges::stable_sort(keyed, [&](const Keyed& x, const Keyed& y) { return less(y, x); });
    } else {
        std::ranges::stable_sort(keyed, less);
    }
    std::vector<std::string_view> sorted;
    for (const auto& k : keyed) sorted.push_back(k.line);
    std::string replacement = core::join_with_line_feeds(sorted);
    if (replacement == block.text) return std::nullopt;
    size_t end = block.start + replacement.size();
    return TextEdit{std::move(replacement), block.start, block.end, block.start, end};
}

// Shortens each run of blank lines to one empty line, outside code fences only: "a", three blank
// lines and "b" become "a", one empty line and "b".
std::string collapse_blank_lines(std::string_view text) {
    std::vector<std::string_view> out;
    bool in_fence = false;
    size_t blank_run = 0;
    for (auto line : core::split_at_line_feeds(text)) {
        auto rest = core::trim_start(line);
        if (rest.size() > 2 && (rest.starts_with("```") || rest.starts_with("~~~"))) {
            out.push_back(line);
            in_fence = !in_fence;
            // A fence line ends the current run, so one blank line right after a closing fence is
            // kept.
            blank_run = 0;
        } else if (in_fence || !is_blank(line)) {
            out.push_back(line);
            blank_run = 0;
        } else if (blank_run++ == 0) {
            // Pushes an empty view instead of the line, which drops any spaces the blank line
            // held.
            out.push_back(std::string_view{});
        }
    }
    return core::join_with_line_feeds(out);
}

}  // namespace ombrix::app
