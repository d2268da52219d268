// The right sidebar's vault-wide lists, computed for its tab and the open note.

#include "ombrix/vault/links.hpp"
#include "ombrix/vault/tags.hpp"
#include "ombrix/vault/tasks.hpp"
#include "ui/app_window.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/operations.hpp"
#include "ui/right_sidebar/calendar_model.hpp"
#include "ui/right_sidebar/right_sidebar_state.hpp"
#include "ui/right_sidebar/sidebar_tabs.hpp"
#include "ui/vault_session/background_index.hpp"

namespace ombrix::app {

namespace {

// Whether the Links tab's lists may come from those kept for the note.
enum class KeptLists : uint8_t { Take, Scan };

void refresh_links_lists(AppWindow& w, KeptLists kept) {
    RightSidebarState& s = *w.right_sidebar;
    const DocumentState& d = *w.doc;
    if (d.view_kind != ViewKind::Markdown || d.title.empty()) {
        s.unlinked_mentions.clear();
        s.backlink_mentions.clear();
        return;
    }
    if (kept == KeptLists::Take) {
        if (const LinksLists* lists = s.links_memo.find(w.vault, d.path, d.title)) {
            s.unlinked_mentions = lists->unlinked_mentions;
            s.backlink_mentions = lists->backlink_mentions;
            return;
        }
    }
    s.unlinked_mentions = vault::find_unlinked_mentions(w.vault, d.title);
    s.backlink_mentions = vault::find_backlink_mentions(w.vault, d.path);
    s.links_memo.keep(w.vault, d.path, d.title, {s.unlinked_mentions, s.backlink_mentions});
}

void refresh_sidebar_data(AppWindow& w, KeptLists kept) {
    RightSidebarState& s = *w.right_sidebar;
    DocumentState& d = *w.doc;
    s.sidebar_data_tab = s.right_panel_tab;
    s.sidebar_data_title = d.title;
    ++s.sidebar_data_passes;
    switch (s.right_panel_tab) {
        case RightPanelTab::Links:
            refresh_links_lists(w, kept);
            break;
        case RightPanelTab::Outline:
            if (d.view_kind == ViewKind::Markdown && d.is_editing)
                d.document = markdown::DocumentTree::from_markdown(d.raw_text, d.path);
            break;
        case RightPanelTab::Tasks:
            s.open_tasks = vault::find_open_tasks(w.vault);
            break;
        case RightPanelTab::Tags:
            s.tag_counts = vault::collect_tag_counts(w.vault);
            break;
        case RightPanelTab::Calendar: {
            std::set<std::string> dates;
            for (const auto& file : w.vault.collect_files()) {
                if (file.node_type != vault::NodeType::Markdown) continue;
                std::string stem = file.path.stem().native();
                if (is_daily_note_name(stem)) dates.insert(stem);
            }
            s.calendar_note_dates = std::move(dates);
            break;
        }
        case RightPanelTab::Ai:
            break;
    }
}

}  // namespace

void force_refresh_right_sidebar_data(AppWindow& w) {
    refresh_sidebar_data(w, KeptLists::Scan);
}

void refresh_right_sidebar_data_if_needed(AppWindow& w) {
    const RightSidebarState& s = *w.right_sidebar;
    if (!w.chrome->right_sidebar_open) return;
    // The vault-wide lists wait for the first index: the tab shows its
    // loading state and the landing asks for them again.
    if (vault_index_pending(w) && right_tab_needs_vault_index(s.right_panel_tab)) return;
    if (s.sidebar_data_tab != s.right_panel_tab) {
        force_refresh_right_sidebar_data(w);
    } else if (s.right_panel_tab == RightPanelTab::Links && w.doc->title != s.sidebar_data_title) {
        // Another note on the same tab: the lists of a note shown before
        // are taken back while the vault's notes have not changed since.
        refresh_sidebar_data(w, KeptLists::Take);
    }
}

bool right_tab_needs_vault_index(RightPanelTab tab) {
    return tab == RightPanelTab::Links || tab == RightPanelTab::Tasks || tab == RightPanelTab::Tags;
}

}  // namespace ombrix::app
