// Turning plain-text mentions of the open note's title in other notes into
// wiki-links.

#include <fmt/core.h>

#include <algorithm>
#include <vector>

#include "ombrix/core/path.hpp"
#include "i18n/pick_text.hpp"
#include "ombrix/vault/links.hpp"
#include "ui/file_tree/link_rewrite_job.hpp"
#include "ui/app_window.hpp"
#include "ui/document/document_state.hpp"
#include "ui/navigation/reload_note.hpp"
#include "ui/operations.hpp"
#include "ui/document/editor_sessions.hpp"
#include "ui/right_sidebar/right_sidebar_state.hpp"
#include "ui/vault_session/background_index.hpp"

namespace ombrix::app {

namespace {

// Links the first mention of `title` in `path`; the open note is saved
// first when it is that note, and read again afterwards.
core::Result<bool> link_mention(AppWindow& w, const std::filesystem::path& path,
                                std::string_view title, WindowCx& cx) {
    finish_link_rewrite(w, cx);
    bool open_note = w.doc->view_kind == ViewKind::Markdown && path == w.doc->path;
    if (open_note && w.doc->note_dirty && !save_current_note(w, cx)) {
        return core::fail(core::Error("the open note could not be saved"));
    }
    auto linked = vault::link_mention_in_note(w.vault, path, title);
    if (linked && *linked) {
        take_rewritten_notes(w);
        if (open_note) reload_open_note_from_disk(w, cx);
    }
    return linked;
}

// The Links tab's mention lists follow the files at once, so a second click
// never acts on a row that was already converted.
void refresh_links_lists(AppWindow& w) {
    if (w.right_sidebar->right_panel_tab == RightPanelTab::Links) {
        force_refresh_right_sidebar_data(w);
    } else {
        w.right_sidebar->sidebar_data_tab.reset();
    }
}

}  // namespace

void convert_unlinked_mention(AppWindow& w, const std::filesystem::path& path, WindowCx& cx) {
    std::string title = w.doc->title;
    auto linked = link_mention(w, path, title, cx);
    if (!linked) {
        set_status(w, LocalText{fmt::format("转换链接失败: {}", linked.error().message()),
                                fmt::format("Could not convert the mention: {}",
                                            linked.error().message())});
    } else if (!*linked) {
        set_status(w, LocalText{"未找到可转换的未链接提及", "No unlinked mention to convert"});
    } else {
        w.graph.index_vault(w.vault);
        sync_graph_board(w);
        set_status(w, LocalText{fmt::format("已将 {} 中的提及转为 [[{}]]",
                                            core::file_stem(path).value_or("笔记"), title),
                                fmt::format("Linked the mention in {} as [[{}]]",
                                            core::file_stem(path).value_or("笔记"), title)});
    }
    refresh_links_lists(w);
    cx.notify();
}

void convert_all_unlinked_mentions(AppWindow& w, WindowCx& cx) {
    if (w.doc->view_kind != ViewKind::Markdown || w.doc->title.empty()) return;
    // Finding the mentions reads every note: until the vault's first index
    // and the note cache have landed that would be most of them, read here.
    if (vault_index_pending(w)) {
        set_status(w, LocalText{"笔记仍在加载中，请稍后再转换未链接提及",
                                "Notes are still loading; convert the mentions in a moment"});
        cx.notify();
        return;
    }
    std::string title = w.doc->title;
    auto hits = vault::find_unlinked_mentions(w.vault, title);
    if (hits.empty()) {
        set_status(w, LocalText{"暂无可转换的未链接提及", "No unlinked mentions to convert"});
        refresh_links_lists(w);
        cx.notify();
        return;
    }
    std::vector<std::filesystem::path> notes;
    for (const auto& hit : hits) {
        if (std::find(notes.begin(), notes.end(), hit.path) == notes.end())
            notes.push_back(hit.path);
    }
    size_t count = 0;
    for (const auto& note : notes) {
        auto linked = link_mention(w, note, title, cx);
        if (linked && *linked) ++count;
    }
    if (count > 0) {
        w.graph.index_vault(w.vault);
        sync_graph_board(w);
        set_status(
            w, LocalText{fmt::format("已将 {} 篇笔记中的提及全部转为 [[{}]]", count, title),
                         fmt::format("Linked the mentions in {} notes as [[{}]]", count, title)});
    } else {
        set_status(w, LocalText{"未找到可转换的未链接提及", "No unlinked mention to convert"});
    }
    refresh_links_lists(w);
    cx.notify();
}

}  // namespace ombrix::app
