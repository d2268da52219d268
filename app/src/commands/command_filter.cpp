/*
 * Turns the command registry into the rows of two lists and does the index arithmetic for a moving
 * highlight. Both filters normalise the typed text, walk the registry by index beside a
 * lower-cased copy of it, and keep matches in registry order. The palette also searches the locale
 * pack's texts, lower-casing them on each call, while the shortcut sheet matches registry texts
 * only and asks the pack just for the rows it keeps. The lower-cased copy is the only state built
 * at run time and held between calls; it relies on the registry keeping its order and content.
 */
#include "commands/command_filter.hpp"

#include <array>

#include "commands/shortcut_text.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

namespace {

// `query` must already be lower-cased, since only `text` is lowered here. Used for pack texts,
// which come through the caller's lookup and so have no stored lower-case form.
bool holds(std::string_view text, std::string_view query) {
    return core::to_lower(text).find(query) != std::string::npos;
}

// For the fields of LoweredCommand. An empty field, such as the label of a command without a
// shortcut, matches no non-empty query.
bool holds_lowered(std::string_view lowered, std::string_view query) {
    return lowered.find(query) != std::string_view::npos;
}

// The pack's text for "cmd.<id>.<field>"; `key` is a buffer the caller
// keeps across commands.
std::optional<std::string> from_pack(const PackLookup& lookup, std::string& key,
                                     std::string_view id, std::string_view field) {
    // Calling an empty std::function throws, so the case of no pack is answered here and callers
    // fall back to the record's own text.
    if (!lookup) return std::nullopt;
    // Assigning into the same buffer reuses its capacity from one command to the next. Id
    // "toggle_graph" with field "title" gives "cmd.toggle_graph.title".
    key.assign("cmd.");
    key.append(id);
    key += '.';
    key.append(field);
    return lookup(key);
}

std::string looked_up(const PackLookup& lookup, std::string_view id, std::string_view field,
                      std::string_view fallback) {
    std::string key;
    // A pack text that is present but empty still wins; only an absent key gives the fallback.
    if (auto found = from_pack(lookup, key, id, field)) return std::move(*found);
    return std::string(fallback);
}

// The registry's texts lower-cased, made once: the registry never changes
// and the palette filters it at every frame.
struct LoweredCommand {
    std::string zh_title, zh_hint, en_title, en_hint, shortcut, shown_shortcut, id;
};

// The static local is filled on the first call, and the returned reference stays valid for later
// calls.
const std::vector<LoweredCommand>& lowered_registry() {
    static const std::vector<LoweredCommand> lowered = [] {
        std::vector<LoweredCommand> out;
        // One push per record, with none skipped, keeps lowered[i] in step with
        // command_registry()[i], which both filters rely on. A label "Cmd+Shift+F" is stored as
        // "cmd+shift+f" and also as "ctrl+shift+f", so either spelling finds it.
        for (const CommandDefinition& c : command_registry()) {
            out.push_back({.zh_title = core::to_lower(c.zh_title),
                           .zh_hint = core::to_lower(c.zh_hint),
                           .en_title = core::to_lower(c.en_title),
                           .en_hint = core::to_lower(c.en_hint),
                           .shortcut = core::to_lower(c.shortcut),
                           .shown_shortcut = core::to_lower(shortcut_display_text(c.shortcut)),
                           .id = core::to_lower(c.id)});
        }
        return out;
    }();
    return lowered;
}

using Ids = std::span<const std::string_view>;

// The ids in these lists must equal registry ids exactly. A command in none of them appears only
// under category 0. The array sizes are written out: an extra id without a larger size does not
// compile, while a size left too large adds empty ids.
constexpr std::array<std::string_view, 17> kFileNav{
    "new_note",           "daily_note",           "file_finder",
    "unique_note",        "random_note",          "quick_search",
    "recent_files",       "switch_vault",         "import_vault",
    "quick_capture",      "reveal_in_tree",       "quick_goto_line",
    "prev_daily_note",    "next_daily_note",      "insert_template",
    "quick_goto_heading", "follow_link_at_cursor"};
constexpr std::array<std::string_view, 18> kEditor{"zoom_in",
                                                   "zoom_out",
                                                   "save_note",
                                                   "insert_toc",
                                                   "zoom_reset",
                                                   "toggle_edit",
                                                   "find_in_file",
                                                   "format_tables",
                                                   "toggle_comment",
                                                   "sort_lines_asc",
                                                   "toggle_checkbox",
                                                   "sort_lines_desc",
                                                   "extract_to_note",
                                                   "heading_increase",
                                                   "heading_decrease",
                                                   "transform_uppercase",
                                                   "transform_lowercase",
                                                   "collapse_blank_lines"};
constexpr std::array<std::string_view, 20> kGraphViews{
    "open_slides",           "vault_stats",
    "vault_tasks",           "toggle_graph",
    "open_calendar",         "open_snapshots",
    "open_tags_panel",       "create_snapshot",
    "toggle_tag_graph",      "open_links_panel",
    "open_tasks_panel",      "fold_all_headings",
    "toggle_local_graph",    "open_outline_panel",
    "toggle_left_sidebar",   "unfold_all_headings",
    "toggle_right_sidebar",  "convert_all_unlinked",
    "toggle_readable_width", "toggle_local_graph_depth"};
constexpr std::array<std::string_view, 10> kAiExtensions{"new_base",
                                                         "new_canvas",
                                                         "new_drawing",
                                                         "export_html",
                                                         "open_ai_panel",
                                                         "check_updates",
                                                         "open_acp_registry",
                                                         "export_share_card",
                                                         "ask_agent_with_selection",
                                                         "clean_orphan_attachments"};
constexpr std::array<std::string_view, 19> kTabsWindow{"toggle_split",
                                                       "toggle_theme",
                                                       "move_tab_left",
                                                       "open_settings",
                                                       "toggle_locale",
                                                       "split_vertical",
                                                       "toggle_pin_tab",
                                                       "move_tab_right",
                                                       "toggle_terminal",
                                                       "toggle_autosave",
                                                       "toggle_zen_mode",
                                                       "split_horizontal",
                                                       "close_split_pane",
                                                       "close_other_tabs",
                                                       "toggle_tree_sort",
                                                       "toggle_tree_filter",
                                                       "keyboard_shortcuts",
                                                       "close_tabs_to_right",
                                                       "toggle_collapse_all_folders"};

// The position here is the `category` number that filter_shortcut_sheet takes, so reordering
// changes what a caller's index means. Each span points into the arrays above, which must
// therefore keep static storage.
const std::array<ShortcutCategory, 6> kCategories{{
    {"全部", "All", {}},
    {"🗂️ 文件与导航", "🗂️ File & Nav", kFileNav},
    {"✍️ 编辑与排版", "✍️ Editor", kEditor},
    {"🌌 知识网络与视图", "🌌 Graph & Views", kGraphViews},
    {"🤖 AI Agent 与扩展", "🤖 AI & Extensions", kAiExtensions},
    {"🪟 标签页与窗口", "🪟 Tabs & Window", kTabsWindow},
}};

bool in_category(std::string_view id, size_t category) {
    // Category 0 is decided before its id list is read; that list is empty and would otherwise
    // match nothing.
    if (category == 0) return true;
    if (category >= kCategories.size()) return false;
    for (std::string_view member : kCategories[category].ids) {
        if (member == id) return true;
    }
    return false;
}

}  // namespace

// "zh", "zh-CN" and "zh_TW" all count; the comparison is case-sensitive, so "ZH" does not. A
// one-letter locale is no problem, because substr stops at the end.
bool prefers_chinese_texts(std::string_view locale) {
    return locale.empty() || locale.substr(0, 2) == "zh";
}

CommandEntry resolve_command_entry(const CommandDefinition& command, std::string_view locale,
                                   const PackLookup& lookup) {
    const bool zh = prefers_chinese_texts(locale);
    // The title and hint are owned copies, but `id` and `shortcut` are views of the record's text
    // and depend on that text staying alive.
    return CommandEntry{
        .title = looked_up(lookup, command.id, "title", zh ? command.zh_title : command.en_title),
        .hint = looked_up(lookup, command.id, "hint", zh ? command.zh_hint : command.en_hint),
        .id = command.id,
        .shortcut = command.shortcut,
    };
}

// Blanks inside the text stay: "  Zoom In " becomes "zoom in". Text of blanks alone becomes empty,
// which both filters take as no restriction.
std::string normalise_command_query(std::string_view text) {
    return core::to_lower(core::trim(text));
}

std::vector<CommandEntry> filter_palette_commands(std::string_view text, std::string_view locale,
                                                  const PackLookup& lookup) {
    const std::string query = normalise_command_query(text);
    const bool zh = prefers_chinese_texts(locale);
    const std::span<const CommandDefinition> registry = command_registry();
    const std::vector<LoweredCommand>& lowered = lowered_registry();
    std::vector<CommandEntry> kept;
    std::string key;
    for (size_t i = 0; i < registry.size(); ++i) {
        const CommandDefinition& command = registry[i];
        const LoweredCommand& low = lowered[i];
        // Fetched before matching, because the pack's text, where there is one, is both searched
        // and shown. The optionals keep "not in the pack" apart from an empty text.
        std::optional<std::string> title = from_pack(lookup, key, command.id, "title");
        std::optional<std::string> hint = from_pack(lookup, key, command.id, "hint");
        // Both registry titles are searched whatever the locale, so a Chinese title can be found
        // from an English window. Hints are narrower: only the one that would be shown is
        // searched, and a pack hint replaces the registry's. This test must finish before the
        // entry is built, since that moves the pack texts out.
        const bool match =
            query.empty() ||
            (title ? holds(*title, query)
                   : holds_lowered(zh ? low.zh_title : low.en_title, query)) ||
            (hint ? holds(*hint, query) : holds_lowered(zh ? low.zh_hint : low.en_hint, query)) ||
            holds_lowered(low.zh_title, query) || holds_lowered(low.en_title, query) ||
            holds_lowered(low.shortcut, query) || holds_lowered(low.shown_shortcut, query) ||
            holds_lowered(low.id, query);
        if (!match) continue;
        kept.push_back(CommandEntry{
            .title =
                title ? std::move(*title) : std::string(zh ? command.zh_title : command.en_title),
            .hint = hint ? std::move(*hint) : std::string(zh ? command.zh_hint : command.en_hint),
            .id = command.id,
            .shortcut = command.shortcut,
        });
    }
    return kept;
}

std::span<const ShortcutCategory> shortcut_categories() {
    return kCategories;
}

std::vector<CommandEntry> filter_shortcut_sheet(std::string_view text, size_t category,
                                                std::string_view locale, const PackLookup& lookup) {
    const std::string query = normalise_command_query(text);
    const std::span<const CommandDefinition> registry = command_registry();
    const std::vector<LoweredCommand>& lowered = lowered_registry();
    std::vector<CommandEntry> kept;
    for (size_t i = 0; i < registry.size(); ++i) {
        const CommandDefinition& command = registry[i];
        const LoweredCommand& low = lowered[i];
        // Drops commands that have no label to show, and those outside the chip, before any text
        // is searched.
        if (command.shortcut.empty() || !in_category(command.id, category)) continue;
        // The query must be missing from all seven lowered fields for the row to be dropped. Pack
        // texts are not among them, so a row can match on wording that differs from the title it
        // shows.
        if (!query.empty() && !holds_lowered(low.zh_title, query) &&
            !holds_lowered(low.zh_hint, query) && !holds_lowered(low.en_title, query) &&
            !holds_lowered(low.en_hint, query) && !holds_lowered(low.shortcut, query) &&
            !holds_lowered(low.shown_shortcut, query) && !holds_lowered(low.id, query)) {
            continue;
        }
        // Resolving only kept rows avoids pack lookups for the rest.
        kept.push_back(resolve_command_entry(command, locale, lookup));
    }
    return kept;
}

// Clamps a selection left over from a longer list: with 3 rows, 7 gives row 2. The early return
// also keeps n - 1 from wrapping around at zero.
std::optional<size_t> highlighted_row(size_t selected, size_t n) {
    if (n == 0) return std::nullopt;
    return std::min(selected, n - 1);
}

size_t step_selection(size_t selected, size_t n, int step) {
    if (n == 0) return 0;
    // Signed arithmetic lets the step go below zero, which size_t could not hold.
    const long count = static_cast<long>(n);
    // Starts from the clamped row, the same one highlighted_row reports, so a stale selection
    // moves from where the highlight is.
    const long from = static_cast<long>(std::min(selected, n - 1));
    // C++ keeps the sign of the dividend in %, hence the added count and second %. With 5 rows,
    // stepping up from 0 gives -1 % 5 = -1, then 4; stepping down from 4 gives 5 % 5 = 0.
    return static_cast<size_t>(((from + step) % count + count) % count);
}

// Unlike highlighted_row, an index past the end goes to the first row, not the last: with 3 rows,
// 7 gives 0.
std::optional<size_t> row_to_run(size_t selected, size_t n) {
    if (n == 0) return std::nullopt;
    return selected < n ? selected : 0;
}

}  // namespace ombrix::app
