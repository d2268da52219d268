#pragma once

// Inline completion in the note editor: the candidates offered after a
// wiki-link opening "[[", a tag "#" or a slash command "/", stepping
// through them and the text a chosen one inserts. Pure functions over what
// the editor reported and what the vault holds; the cache of vault lists
// lives in completion_sources.hpp.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ombrix/core/local_time.hpp"
#include "ombrix/plugins/manifest.hpp"
#include "ombrix/vault/tags.hpp"

namespace ombrix::app {

enum class InlineCompletionKind : uint8_t { WikiLink = 0, Tag = 1, SlashCommand = 2 };

// One row of the popup: what it shows and what accepting it inserts.
struct InlineCompletionItem {
    std::string label;
    std::string insert;
    friend bool operator==(const InlineCompletionItem&, const InlineCompletionItem&) = default;
};

// The popup's content: the prefix text as the editor reported it, its kind
// and a list that is never empty.
struct InlineCandidates {
    std::string query;
    InlineCompletionKind kind = InlineCompletionKind::WikiLink;
    std::vector<InlineCompletionItem> items;
    friend bool operator==(const InlineCandidates&, const InlineCandidates&) = default;
};

// Names, headings and tags are listed up to this many; slash commands all.
inline constexpr size_t kMaxListedCandidates = 8;

// The token of a slash insert that stands for today's date.
inline constexpr std::string_view kTodayToken = "__TODAY__";

// A built-in slash command: its label and what it inserts in a Chinese
// interface, then in any other.
struct BuiltinSlashCommand {
    std::string_view key;
    std::string_view label;
    std::string_view insert;
    std::string_view label_en;
    std::string_view insert_en;
};

// The twenty built-in slash commands, in menu order.
std::span<const BuiltinSlashCommand> builtin_slash_commands();

// The prefixes the editor reports at the caret, in the order they decide:
// the first present one is used even when it yields nothing.
struct CompletionPrefixes {
    std::optional<std::string> wikilink;  // typed after an unclosed "[["
    std::optional<std::string> tag;       // the tag word after "#"
    std::optional<std::string> slash;     // typed after "/"; none with a selection
    friend bool operator==(const CompletionPrefixes&, const CompletionPrefixes&) = default;
};

// The Markdown note stems of the vault, sorted by bytes without
// duplicates, each with its lower-cased form for matching.
struct NoteStems {
    std::vector<std::string> stems;
    std::vector<std::string> lowered;
};

// Builds the list from file stems in any order (duplicates allowed).
NoteStems make_note_stems(std::vector<std::string> stems);

// "[[" followed by a name query: the first eight stems whose lower-cased
// form contains the lower-cased query (all for an empty one), as
// "[[stem]]" inserting the stem.
std::vector<InlineCompletionItem> note_name_items(const NoteStems& stems, std::string_view typed);

// A wiki-link text holding "#": the part before it names the note (trimmed),
// the part after it is the heading query (trimmed, lower-cased).
struct HeadingQuery {
    std::string note_name;  // empty: the open note
    std::string heading;    // lower-cased
};
// None when `typed` holds no "#".
std::optional<HeadingQuery> split_heading_query(std::string_view typed);

// The first eight headings (in document order) whose lower-cased text
// contains the query: "Name#Heading" (or "#Heading" for the open note),
// shown as "[[…]]".
std::vector<InlineCompletionItem> heading_items(std::span<const std::string> headings,
                                                const HeadingQuery& query);

// The first eight tags, in the order given (most used first), whose
// lower-cased text contains the lower-cased query: "#tag" inserting "tag".
std::vector<InlineCompletionItem> tag_items(std::span<const vault::TagCount> tags,
                                            std::string_view typed);

// Built-ins whose key or lower-cased label contains the lower-cased query,
// then the plugins' commands whose lower-cased name or label contains it;
// everything for an empty query. The built-ins' labels and inserts are
// those of the interface language of `locale_code` (Chinese for "zh…").
std::vector<InlineCompletionItem> slash_items(std::string_view typed,
                                              std::span<const plugins::PluginSlashCommand> plugin,
                                              std::string_view locale_code);

// The text a slash command inserts: every "__TODAY__" becomes today's date
// as YYYY-MM-DD, or "Today" when the clock could not be read.
std::string expand_today_token(std::string_view insert, std::optional<core::LocalDateTime> now);

// The highlighted row after a step of `step` rows through `count` rows,
// wrapping both ways; a `selected` beyond the list counts from the last
// row. 0 for an empty list.
size_t step_completion_index(size_t selected, size_t count, int64_t step);

// The row shown highlighted: `selected` limited to the last row.
size_t shown_completion_index(size_t selected, size_t count);

}  // namespace ombrix::app
