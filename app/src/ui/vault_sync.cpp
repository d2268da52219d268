// Bringing the window in line with changes made to the vault by other
// programs, and the right sidebar's vault-wide lists.

#include <algorithm>

#include "ombrix/core/unicode.hpp"
#include "ombrix/vault/links.hpp"
#include "ombrix/vault/tags.hpp"
#include "ombrix/vault/tasks.hpp"
#include "ui/app_window.hpp"
#include "ui/vault_paths.hpp"
#include "ui_helpers/dates.hpp"

namespace ombrix::app {

// Takes the pending events from the vault and brings the link graph, the sidebar, the open note
// and an open search in line with them. With no events it returns before any of this work or a
// redraw.
void AppWindow::sync_vault_changes(ui::Context<AppWindow>& cx) {
    std::vector<vault::VaultEvent> events = vault.poll_events();
    if (events.empty()) return;

    // Link graph: a removal rebuilds it, otherwise changed notes are updated.
    bool any_removal = std::any_of(events.begin(), events.end(), [](const vault::VaultEvent& e) {
        return e.kind == vault::VaultEventKind::Removed;
    });
    if (any_removal) {
        graph.index_vault(vault);
    } else {
        // Each changed note is fed to the graph by its stem, tags and body. Other file types,
        // notes in the encrypted set, stems that aren't valid UTF-8 and notes that can't be read
        // are passed over without stopping the loop.
        for (const auto& e : events) {
            if (vault::node_type_from_path(e.path) != vault::NodeType::Markdown) continue;
            if (vault.is_in_encrypted_set(e.path)) continue;
            std::string stem = e.path.stem().native();
            if (!core::is_valid_utf8(stem)) continue;
            auto note = vault.read_cached_note(e.path);
            if (!note) continue;
            graph.update_markdown_note(stem, e.path, note->frontmatter().tags, note->body());
        }
    }
    sync_graph_board();
    // refresh_right_sidebar_data_if_needed compares this number with the current tab, so a tab
    // with another number has its data rebuilt at the next check, even though the user never
    // switched tabs.
    sidebar_data_tab = 6;
    transclusion_cache.clear();

    // The open note: only the first change of its path counts.
    auto it = std::find_if(events.begin(), events.end(), [&](const vault::VaultEvent& e) {
        // Removed events don't count, so the text of an open note stays in the window when its
        // file disappears.
        return e.kind != vault::VaultEventKind::Removed && same_path(e.path, path);
    });
    if (it != events.end() && view_kind == 0) {
        // The body is compared with raw_text, so an event for a file whose body already matches,
        // such as one just saved from here, doesn't reset the editor.
        if (auto parts = vault.read_note_full(path); parts && parts->body != raw_text) {
            // Unsaved edits win: the text in memory is kept and only the status line tells of the
            // change on disk.
            if (note_dirty) {
                status_message = "⚠️ 磁盘已被外部修改 (未保存 *)";
            } else {
                frontmatter_block = std::move(parts->header);
                frontmatter = std::move(parts->frontmatter);
                raw_text = std::move(parts->body);
                // raw_text must hold the new body before this call and the parse below, since both
                // read it.
                update_editor(editor, cx.app(), [&](MarkdownEditor& e, EditorContext& ecx) {
                    e.set_content(raw_text, ecx);
                });
                document = markdown::DocumentTree::from_markdown(raw_text, path);
                status_message = "已从磁盘同步更新";
            }
        }
    }

    if (search_modal_open) {
        vault::SearchOptions options{search_match_case, search_whole_word, search_file_names_only};
        std::optional<std::string_view> scope;
        // The scope is a view into search_scope, which has to stay unchanged until the search
        // returns.
        if (search_scope) scope = *search_scope;
        search_hits = vault::search_vault_with_options(vault, editor_text(search_input, cx.app()),
                                                       scope, options);
    }
    cx.notify();
}

void AppWindow::sync_graph_board() {
    // The graph board follows the open note; its view arrives with the board.
    graph_focus_title = title;
}

// Rebuilds the data of the current tab only. The tab and title are recorded first, which is what
// lets refresh_right_sidebar_data_if_needed skip the work until one of them changes.
void AppWindow::force_refresh_right_sidebar_data() {
    sidebar_data_tab = static_cast<uint8_t>(right_panel_tab);
    sidebar_data_title = title;
    switch (right_panel_tab) {
        case RightPanelTab::Links:
            // Mentions are looked up by title, so another kind of view or an untitled note gets
            // empty lists rather than those of the note before.
            if (view_kind != 0 || title.empty()) {
                unlinked_mentions.clear();
                backlink_mentions.clear();
            } else {
                unlinked_mentions = vault::find_unlinked_mentions(vault, title);
                backlink_mentions = vault::find_backlink_mentions(vault, title);
            }
            break;
        case RightPanelTab::Outline:
            if (view_kind == 0 && is_editing)
                document = markdown::DocumentTree::from_markdown(raw_text, path);
            break;
        case RightPanelTab::Tasks:
            open_tasks = vault::find_open_tasks(vault);
            break;
        case RightPanelTab::Tags:
            tag_counts = vault::collect_tag_counts(vault);
            break;
        case RightPanelTab::Calendar: {
            // The set keeps one entry per date, so two notes with the same dated stem in different
            // folders mark a single day.
            std::set<std::string> dates;
            for (const auto& file : vault.collect_files()) {
                if (file.node_type != vault::NodeType::Markdown) continue;
                std::string stem = file.path.stem().native();
                if (core::is_valid_utf8(stem) && parse_ymd(stem)) dates.insert(stem);
            }
            calendar_note_dates = std::move(dates);
            break;
        }
        case RightPanelTab::Ai:
            break;
    }
}

void AppWindow::refresh_right_sidebar_data_if_needed() {
    if (!right_sidebar_open) return;
    // The title matters only to the Links tab; the other tabs are rebuilt on a tab change alone.
    if (static_cast<uint8_t>(right_panel_tab) != sidebar_data_tab ||
        (right_panel_tab == RightPanelTab::Links && title != sidebar_data_title)) {
        force_refresh_right_sidebar_data();
    }
}

// Searches the vault's tree first and then looks on disk for a file directly under the root:
// "Plan" becomes Plan.md there. The second step can find a note the tree doesn't list yet. The
// error_code overload makes a failed check count as not found instead of throwing.
std::optional<fs::path> AppWindow::find_path_for_note(std::string_view name) const {
    if (auto found = find_md_by_stem(vault.tree(), name)) return found;
    fs::path candidate = vault.root() / (std::string(name) + ".md");
    std::error_code ec;
    if (fs::exists(candidate, ec)) return candidate;
    return std::nullopt;
}

}  // namespace ombrix::app
