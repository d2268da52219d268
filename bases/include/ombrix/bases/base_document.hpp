#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ombrix::bases {

// The column a base's rows are sorted by; written as its lower-case word.
enum class BaseSortColumn : uint8_t { Name, Status, Folder, Words, Links };

// The layout of a base board; written as its lower-case word.
enum class BaseViewMode : uint8_t { Table, Kanban };

// "name", "status", "folder", "words", "links" / "table", "kanban".
std::string_view sort_column_word(BaseSortColumn column);
std::string_view view_mode_word(BaseViewMode mode);
// The member whose word is exactly `word` (case matters); nothing otherwise.
std::optional<BaseSortColumn> sort_column_from_word(std::string_view word);
std::optional<BaseViewMode> view_mode_from_word(std::string_view word);

// A member of a base file that is not one of the six: its key and the
// pretty text of its value, indented for one level of nesting.
struct BaseExtraMember {
    std::string key;
    std::string pretty_value;
    friend bool operator==(const BaseExtraMember&, const BaseExtraMember&) = default;
};

// A `.base` file: a saved view over every file of the vault. It holds no
// rows of its own; `source_folder` is kept and written back but narrows
// nothing.
//
// The file is one JSON object with the members "title", "sourceFolder",
// "filterQuery", "sortBy", "sortDesc" and "viewMode". Members a base file
// may carry beyond those six (written by another program, say a list of
// columns) are kept in `extras`, in their order, and written back after the
// six, so saving a view never drops them.
struct BaseDocument {
    std::string title = "知识库多维表";
    std::optional<std::string> source_folder;
    std::string filter_query;
    BaseSortColumn sort_by = BaseSortColumn::Name;
    bool sort_desc = false;
    BaseViewMode view_mode = BaseViewMode::Table;
    // Unknown top-level members in file order, each kept as the pretty text
    // of its value (as it stands one level inside the file's object), so a
    // large member costs its text and no JSON tree.
    std::vector<BaseExtraMember> extras;

    // The file text: the six members in the order above (a missing source
    // folder as null), then `extras`; two-space pretty JSON without a final
    // line break. A document without extras gives exactly the six lines
    // between the braces. Never fails.
    std::string to_json_pretty() const;

    // The document a file's text describes, or the default document when
    // the text is blank or unreadable (see `read_base_text`). Never fails;
    // callers that must not overwrite unreadable files use `open_base_text`
    // (opened_base.hpp) instead.
    static BaseDocument from_json_or_default(std::string_view text);

    friend bool operator==(const BaseDocument&, const BaseDocument&) = default;
};

// A blank `.base` text (empty or white space only): reads as the default
// document and may be overwritten freely.
struct BlankBaseText {
    friend bool operator==(const BlankBaseText&, const BlankBaseText&) = default;
};

// A `.base` text that is not a base document, with the reason why (a
// diagnostic in English, e.g. "Invalid JSON at line 1 column 1: …" or
// "\"sortBy\" is not one of name, status, folder, words, links").
struct UnreadableBaseText {
    std::string reason;
    friend bool operator==(const UnreadableBaseText&, const UnreadableBaseText&) = default;
};

using BaseTextRead = std::variant<BlankBaseText, BaseDocument, UnreadableBaseText>;

// Reads a `.base` text strictly:
// - blank text is `BlankBaseText`;
// - otherwise the text must be exactly one JSON value (white space around
//   it allowed) and that value an object with no repeated key at any depth;
// - "title" is required and a string; "filterQuery" a string;
//   "sourceFolder" a string or null; "sortDesc" a boolean; "sortBy" and
//   "viewMode" one of their words exactly as written (case matters);
//   missing optional members take their defaults;
// - any other member is kept in `extras`, whatever its value.
// Anything else is `UnreadableBaseText`. There is no partial result.
// A readable text is read in one pass from the parser's events, without a
// JSON tree; an unreadable one is read again as a tree for the exact reason.
BaseTextRead read_base_text(std::string_view text);

}  // namespace ombrix::bases
