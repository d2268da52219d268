#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "markdown_editor/text_edit.hpp"

namespace ombrix::app {

// Structural edits as pure functions over the text and a selection (byte
// offsets on character boundaries). Each returns at most one edit; the
// editor performs it as one undo step and then selects what it says.
// Lines are separated by line feeds only, so a carriage return stays part of
// its line.

// Which way moved or duplicated lines go: Up leaves the copy (or the moved
// block) above, Down below.
enum class LineDirection : uint8_t { Up, Down };
// Whether a list item gains or loses one level of indentation.
enum class IndentStep : uint8_t { Indent, Outdent };
// Whether headings gain a level ("#" more) or lose one.
enum class HeadingStep : uint8_t { Raise, Lower };
// The order sorted lines take.
enum class SortOrder : uint8_t { Ascending, Descending };
// The case selected text is converted to.
enum class LetterCase : uint8_t { Upper, Lower };

// The block of whole lines the selection touches: from the start of the
// line holding the smaller end to the end of the line holding the larger
// one, without the final line feed. A selection that ends at the start of a
// line does not take that line in.
std::optional<std::pair<size_t, size_t>> selected_lines_bounds(std::string_view text, size_t a,
                                                               size_t b);

std::optional<TextEdit> move_lines_edit(std::string_view text, size_t a, size_t b,
                                        LineDirection direction);
std::optional<TextEdit> duplicate_lines_edit(std::string_view text, size_t a, size_t b,
                                             LineDirection direction);
std::optional<TextEdit> delete_lines_edit(std::string_view text, size_t a, size_t b);

// Indents (two blanks) or outdents the list item holding the cursor; none
// for a line that is not a list item.
std::optional<TextEdit> list_indent_edit(std::string_view text, size_t cursor, IndentStep step);

std::optional<TextEdit> toggle_comment_edit(std::string_view text, size_t a, size_t b);
std::optional<TextEdit> toggle_checkbox_edit(std::string_view text, size_t a, size_t b);
std::optional<TextEdit> toggle_blockquote_edit(std::string_view text, size_t a, size_t b);
// The words a new callout is written with, in the interface language.
struct CalloutWords {
    std::string_view title;        // after "[!NOTE] " ("提示", "Note")
    std::string_view placeholder;  // the line a blank block gets ("内容", "Content")
};

// Puts the block's lines in a note callout titled `words.title`; a blank
// block gets the placeholder line.
std::optional<TextEdit> wrap_callout_edit(std::string_view text, size_t a, size_t b,
                                          const CalloutWords& words);
std::optional<TextEdit> wrap_code_block_edit(std::string_view text, size_t a, size_t b);
std::optional<TextEdit> adjust_heading_level_edit(std::string_view text, size_t a, size_t b,
                                                  HeadingStep step);
std::optional<TextEdit> sort_selected_lines_edit(std::string_view text, size_t a, size_t b,
                                                 SortOrder order);

// Runs of blank lines outside fenced code blocks become one empty line.
std::string collapse_blank_lines(std::string_view text);

// Adds or removes `prefix` and `suffix` around the selection; an empty
// selection is wrapped around `placeholder`, which is left selected.
TextEdit toggle_inline_wrap_edit(std::string_view text, size_t a, size_t b, std::string_view prefix,
                                 std::string_view suffix, std::string_view placeholder);

// Auto-pairing for one typed character over [start, end): wrapping a
// selection in a pair, stepping over a closing character, or inserting an
// empty pair. None when the character is to be inserted plainly.
std::optional<TextEdit> compute_auto_pair_edit(std::string_view text, size_t start, size_t end,
                                               std::string_view typed);

// The range of an empty pair around the cursor, which Backspace deletes as
// a whole.
std::optional<std::pair<size_t, size_t>> pair_backspace_range(std::string_view text, size_t cursor);

}  // namespace ombrix::app
