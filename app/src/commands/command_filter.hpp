#pragma once

// Choosing commands by what the user typed: the palette's list, the
// shortcut sheet's list with its category chips, and the palette's
// highlighted row. Every call computes its list afresh; only the
// registry's own texts are lower-cased once, for the palette's matching.

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_registry.hpp"

namespace ombrix::app {

// A record made ready for showing in the active language.
struct CommandEntry {
    std::string title;
    std::string hint;
    std::string_view id;
    std::string_view shortcut;
};

// Looks a text up by key in the active locale pack only; none when the
// pack lacks the key.
using PackLookup = std::function<std::optional<std::string>(std::string_view key)>;

// Whether `locale` shows the Chinese texts: empty, or its first two bytes
// are "zh".
bool prefers_chinese_texts(std::string_view locale);

// The entry of `command`: the title from the pack key "cmd.<id>.title", else
// the record's Chinese or English title by the locale; the hint likewise
// from "cmd.<id>.hint". `lookup` may be empty (no pack).
CommandEntry resolve_command_entry(const CommandDefinition& command, std::string_view locale,
                                   const PackLookup& lookup);

// The palette's query: white space trimmed at both ends, then lower-cased
// (full Unicode).
std::string normalise_command_query(std::string_view text);

// The palette's rows for `text`, in registry order: every entry for an
// empty query; otherwise those where the query is a substring of the
// lower-cased title, hint, Chinese title, English title, shortcut label,
// the label as shown on Linux ("Ctrl+…") or the id.
std::vector<CommandEntry> filter_palette_commands(std::string_view text, std::string_view locale,
                                                  const PackLookup& lookup);

// ---- the shortcut sheet ----

// The sheet's six chips, in order: label in each language and the ids of
// the commands it holds (index 0, "All", holds every id).
struct ShortcutCategory {
    std::string_view zh_label;
    std::string_view en_label;
    std::span<const std::string_view> ids;
};
std::span<const ShortcutCategory> shortcut_categories();

// The sheet's rows: records with a shortcut label, in the chip `category`
// (0 = all; an index past the end keeps nothing), whose Chinese or English
// title or description, shortcut label (as written or as shown) or id
// holds the normalised query. Matching ignores the active language; the
// entries show it.
std::vector<CommandEntry> filter_shortcut_sheet(std::string_view text, size_t category,
                                                std::string_view locale, const PackLookup& lookup);

// ---- the palette's highlight ----

// The highlighted row: min(selected, n - 1); none with no rows.
std::optional<size_t> highlighted_row(size_t selected, size_t n);
// One step up (-1) or down (+1) from the highlighted row, wrapping at both
// ends; 0 with no rows.
size_t step_selection(size_t selected, size_t n, int step);
// The row Enter runs: `selected` when inside the list, else the first; none
// with no rows.
std::optional<size_t> row_to_run(size_t selected, size_t n);

}  // namespace ombrix::app
