/*
 * Runs note commands against the vault and then brings the window into line with what was written.
 * Both creating commands write through the vault first and, once that succeeds, go through
 * open_new_note, which drops the cached rows, updates the graph, opens the note and turns editing
 * on. A failed write is logged and shown in the status bar, and the command stops there with the
 * open document untouched. The copy commands take what the window holds in w.doc, not the file on
 * disk, and share one helper that shows a toast after a successful copy.
 */
#include "ui/dialogs/stats/stats_state.hpp"
#include "ui/file_tree/note_commands.hpp"
#include "i18n/pick_text.hpp"

#include <fmt/core.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <iterator>

#include "i18n/locale.hpp"
#include "ombrix/core/path.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/ui/window.hpp"
#include "ombrix/vault/file_tree.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/file_tree/file_commands.hpp"
#include "ui/file_tree/file_tree_state.hpp"
#include "ui/operations.hpp"
#include "ui/right_sidebar/right_sidebar_state.hpp"
#include "ui/vault_session/graph_sync.hpp"
#include "dates/dates.hpp"

namespace ombrix::app {

namespace {

// The log gets the full message of the error, the status bar the shorter one. Callers still have
// to call cx.notify() themselves.
void report_create_failure(AppWindow& w, const core::Error& error) {
    spdlog::warn("Could not create a note: {}", error.full_message());
    set_status(w, LocalText{fmt::format("创建失败: {}", error.message()),
                            fmt::format("Create failed: {}", error.message())});
}

// Opens a note just written for editing, with the graph and its board up to date.
void open_new_note(AppWindow& w, const fs::path& path, ui::Window* window,
                   ui::Context<AppWindow>& cx) {
    // The cached rows were built before this note existed, so they must go before the next draw.
    w.tree->tree_rows_cache.invalidate();
    const vault::VaultEvent created{vault::VaultEventKind::Created, path};
    // A span of one event, so the graph is told about this file alone. It points at the local
    // above, which lives until the call returns.
    update_graph_for_events(w.graph, w.vault, {&created, 1});
    open_note(w, path, cx);
    w.doc->is_editing = true;
    sync_graph_board(w);
    // Without a window, as when the note comes from a link, the keyboard focus stays where it was.
    if (window) w.doc->editor.focus.focus(*window);
}

// Both strings are taken by value and moved on. A message that quotes the copied text must be
// built before that text is moved in here.
void copy_with_toast(AppWindow& w, std::string text, std::string message,
                     ui::Context<AppWindow>& cx) {
    if (!copy_to_clipboard(w, std::move(text), cx)) return;
    show_toast(w, std::move(message), ToastKind::Success, cx);
}

}  // namespace

// The stamp serves three times: as the wanted file name, as the id and as the heading. When the
// file gets another name, the id and heading still carry the plain stamp.
void create_unique_note(AppWindow& w, ui::Window* window, ui::Context<AppWindow>& cx) {
    auto now = w.env.now();
    // Zero padding keeps the stamp at twelve digits, so names sort by time: 1 March 2026, 14:05
    // gives 202603011405.
    std::string stamp = now ? fmt::format("{:04}{:02}{:02}{:02}{:02}", now->year, now->month,
                                          now->day, now->hour, now->minute)
                            : std::string("Zettel");
    // The same minute in readable form, 2026-03-01 14:05; without a clock it repeats the stamp,
    // Zettel.
    std::string created = now ? fmt::format("{:04}-{:02}-{:02} {:02}:{:02}", now->year, now->month,
                                            now->day, now->hour, now->minute)
                              : stamp;
    std::string text = fmt::format(
        "---\nid: \"{0}\"\ncreated: \"{1}\"\ntags: [zettel]\n---\n# {0}\n\n", stamp, created);
    auto path = w.vault.create_file_with_ext(std::nullopt, stamp, "md", text);
    if (!path) {
        report_create_failure(w, path.error());
        cx.notify();
        return;
    }
    // Read back from the path, since a second note in the same minute cannot have the bare stamp
    // as its name.
    std::string shown = core::file_stem(*path).value_or(stamp);
    open_new_note(w, *path, window, cx);
    set_status(w, LocalText{fmt::format("已创建唯一编码笔记 {}", shown),
                            fmt::format("Created the note {}", shown)});
    cx.notify();
}

// Known file types are settled by the vault's own classification; the extension list below only
// adds media kinds that it does not report as one of these cases.
bool link_names_attachment(std::string_view link_name) {
    std::string_view name = core::trim(link_name);
    switch (vault::node_type_from_file_name(name)) {
        case vault::NodeType::Image:
        case vault::NodeType::Pdf:
        case vault::NodeType::Canvas:
        case vault::NodeType::Drawing:
        case vault::NodeType::Base:
            return true;
        default:
            break;
    }
    // Only the text after the last dot counts, in lower case: "talk.v2.MP3" gives "mp3" and
    // matches, while "v1.2 plan" gives "2 plan" and does not.
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    static constexpr std::string_view kMedia[] = {"bmp", "ico",  "tif", "tiff", "avif",
                                                  "mp3", "wav",  "ogg", "m4a",  "flac",
                                                  "mp4", "webm", "mov", "mkv",  "avi"};
    const std::string ext = core::ascii_lower(name.substr(dot + 1));
    return std::find(std::begin(kMedia), std::end(kMedia), ext) != std::end(kMedia);
}

// The checks run from refusal to writing: blank name, attachment, path outside the vault, existing
// note. Only a name that passes all four causes a file to be written.
void create_missing_note_from_link(AppWindow& w, std::string_view link_name,
                                   ui::Context<AppWindow>& cx) {
    std::string name(core::trim(link_name));
    if (name.empty()) return;
    if (link_names_attachment(name)) {
        set_status(w,
                   LocalText{fmt::format("附件 {} 不存在，不会为它创建笔记", name),
                             fmt::format("The file {} is missing; no note is made for it", name)});
        cx.notify();
        return;
    }
    // The link text comes from a note: it may not reach outside the vault.
    auto path = core::confine_to_root(w.vault.root(), fs::path(name + ".md"));
    if (!path) {
        report_create_failure(w, path.error());
        cx.notify();
        return;
    }
    // Looked up before writing, so a note that already answers to this name is opened instead of a
    // new one being written.
    if (auto existing = find_path_for_note(w, name)) {
        w.stats->stats_modal_open = false;
        open_note(w, *existing, cx);
        cx.notify();
        return;
    }
    const std::string_view made_by = pick_text(w.appearance->locale, "从知识库断链体检自动补建",
                                               "Created from the vault's link check");
    if (auto written = w.vault.write_note(*path, fmt::format("# {}\n\n> {}\n", name, made_by));
        !written) {
        report_create_failure(w, written.error());
        cx.notify();
        return;
    }
    // write_note is given a finished path, so the tree is refreshed here, before open_new_note
    // hands the vault to the graph.
    w.vault.refresh_tree();
    open_new_note(w, *path, nullptr, cx);
    w.stats->stats_modal_open = false;
    cx.notify();
}

// The title decides the starting day: from a note titled 2026-03-01, an offset of -1 opens
// 2026-02-28. The calendar fields change only after the shifted date is known to exist.
void open_adjacent_daily_note(AppWindow& w, int64_t day_offset, ui::Window* window,
                              ui::Context<AppWindow>& cx) {
    std::optional<Ymd> from = parse_ymd(w.doc->title);
    if (!from) {
        auto now = w.env.now();
        if (!now) return;
        from = Ymd{.year = now->year, .month = now->month, .day = now->day};
    }
    auto to = shift_ymd(from->year, from->month, from->day, day_offset);
    if (!to) return;
    w.right_sidebar->calendar_year = to->year;
    w.right_sidebar->calendar_month = static_cast<int32_t>(to->month);
    open_daily_note_for_date(w, fmt::format("{:04}-{:02}-{:02}", to->year, to->month, to->day),
                             window, cx);
}

void copy_current_wikilink(AppWindow& w, ui::Context<AppWindow>& cx) {
    std::string name(core::trim(w.doc->title));
    if (name.empty()) return;
    std::string link = fmt::format("[[{}]]", name);
    // Built while link still holds its text; the next line moves it away.
    std::string message = w.appearance->i18n.tf("status.copied_wikilink", {{"link", link}});
    copy_with_toast(w, std::move(link), std::move(message), cx);
}

void copy_current_note_markdown(AppWindow& w, MarkdownCopy what, ui::Context<AppWindow>& cx) {
    const I18nRegistry& t = w.appearance->i18n;
    if (w.doc->view_kind != ViewKind::Markdown || w.doc->path.empty()) {
        show_toast(w, std::string(t.t("status.markdown_only_copy")), ToastKind::Warning, cx);
        return;
    }
    // raw_text holds the body without its front matter, which is kept apart. The two are joined
    // with no separator, so the block has to bring its own line break.
    std::string text = w.doc->raw_text;
    if (what == MarkdownCopy::WithFrontmatter && w.doc->frontmatter_block) {
        text = *w.doc->frontmatter_block + text;
    }
    copy_with_toast(
        w, std::move(text),
        std::string(t.t(what == MarkdownCopy::WithFrontmatter ? "status.copied_full_md"
                                                              : "status.copied_body_md")),
        cx);
}

// A document at notes/a.md under the root copies as "notes/a.md". The path is turned into valid
// UTF-8 first, since file names on Linux may hold other bytes, and the toast quotes that same
// text.
void copy_current_relative_path(AppWindow& w, ui::Context<AppWindow>& cx) {
    if (w.doc->path.empty()) return;
    fs::path rel = core::strip_path_prefix(w.doc->path, w.vault.root()).value_or(w.doc->path);
    std::string text = core::to_valid_utf8(rel.native());
    std::string message = w.appearance->i18n.tf("status.copied_rel_path", {{"path", text}});
    copy_with_toast(w, std::move(text), std::move(message), cx);
}

}  // namespace ombrix::app
