// Jotting a line into today's daily note.

#include <fmt/core.h>

#include "i18n/locale.hpp"
#include "i18n/pick_text.hpp"
#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "note_text/quick_capture_text.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/ui/window.hpp"
#include "ombrix/vault/crypto.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/dialogs/quick_capture/quick_capture_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/navigation/reload_note.hpp"
#include "ui/operations.hpp"
#include "ui/right_sidebar/right_sidebar_state.hpp"

namespace ombrix::app {

namespace {

// The status of a capture that wrote nothing; the dialog stays open.
void capture_failed(AppWindow& w, std::string_view zh, std::string_view en,
                    ui::Context<AppWindow>& cx) {
    // Each failure path in `submit_quick_capture` ends here. Neither `quick_capture_open` nor the
    // input is touched, so the user can try again with the same text.
    set_status(w, LocalText{std::string(zh), std::string(en)});
    cx.notify();
}

}  // namespace

// Yields the bare name without folder or extension; callers add "Daily/" and ".md" themselves.
// When the clock gives no time, the capture goes to Daily/Today.md.
std::string today_daily_note_date(const AppWindow& w) {
    auto now = w.env.now();
    return now ? core::format_ymd(*now) : std::string("Today");
}

void open_quick_capture(AppWindow& w, ui::Window* window, ui::Context<AppWindow>& cx) {
    w.quick_capture->quick_capture_open = true;
    // Closing and submitting both leave the typed text in the input, so it is emptied here, on the
    // next opening.
    w.update_editor(w.quick_capture->quick_capture_input, cx.app(),
                    [](MarkdownEditor& e, EditorContext& ecx) { e.set_content("", ecx); });
    // `window` may be null; the dialog then opens without the focus moving to its input.
    if (window) w.quick_capture->quick_capture_input.focus.focus(*window);
    cx.notify();
}

void submit_quick_capture(AppWindow& w, ui::Context<AppWindow>& cx) {
    QuickCaptureState& q = *w.quick_capture;
    std::string input = w.editor_text(q.quick_capture_input, cx.app());
    // `text` is a view into `input`, so `input` has to stay alive and unchanged until the capture
    // line has been built.
    std::string_view text = core::trim(input);
    if (text.empty()) {
        q.quick_capture_open = false;
        cx.notify();
        return;
    }
    auto now = w.env.now();
    std::string date = today_daily_note_date(w);
    // Without a clock a localized word takes the place of the time in the line.
    std::string time =
        now ? core::format_hm(*now) : std::string(pick_text(w.appearance->locale, "速记", "Note"));

    fs::path dir = w.vault.root() / "Daily";
    std::error_code ec;
    // The error_code form keeps a failure from throwing. `ec` is not looked at; trouble with the
    // folder is left for the write below to report.
    fs::create_directories(dir, ec);
    fs::path file = dir / (date + ".md");
    // Path equality compares the spelling, not the file on disk, so the open note matches only if
    // its path is built from the vault root in the same way.
    bool open_note = w.doc->view_kind == ViewKind::Markdown && w.doc->path == file;
    // The open daily note's edits go to disk first, so the reload after the
    // capture loses nothing.
    if (open_note && w.doc->note_dirty && !save_current_note(w, cx)) {
        capture_failed(w, "⚠️ 写入今日日记失败", "⚠️ Failed to write to Daily Note",
                       cx);
        return;
    }
    // Has to come before anything is written: a plain line added to an encrypted note would spoil
    // its content.
    if (w.vault.is_file_encrypted(file)) {
        capture_failed(w, "⚠️ 今日日记已加密，速记未写入",
                       "⚠️ Today's Daily Note is encrypted; nothing was written", cx);
        return;
    }
    if (!fs::exists(file, ec)) {
        (void)w.vault.write_note(file,
                                 daily_note_template(date, prefers_chinese(w.appearance->locale)));
        // A new file has appeared in the vault, so the tree has to pick it up.
        w.vault.refresh_tree();
    }
    std::string old_text;
    // A note just made from the template is read back here too, so the line lands after the
    // template's text and does not replace it.
    if (fs::exists(file, ec)) {
        auto read = w.vault.read_raw(file);
        // The whole file is written back below, so content that can't be read, isn't UTF-8 or
        // proves to be an encrypted payload must stop the capture before it is overwritten.
        if (!read || !core::is_valid_utf8(*read) || vault::crypto::is_encrypted_payload(*read)) {
            capture_failed(w, "⚠️ 写入今日日记失败",
                           "⚠️ Failed to write to Daily Note", cx);
            return;
        }
        old_text = std::move(*read);
    }
    std::string new_text = append_capture_line(old_text, quick_capture_line(text, time));
    if (auto written = w.vault.write_note(file, new_text); !written) {
        capture_failed(w, "⚠️ 写入今日日记失败", "⚠️ Failed to write to Daily Note",
                       cx);
        return;
    }
    // Reached only after a successful write. The graph is indexed before the board is synced, so
    // that the board sees the new line's effect.
    w.graph.index_vault(w.vault);
    sync_graph_board(w);
    w.right_sidebar->sidebar_data_tab.reset();
    if (open_note) reload_open_note_from_disk(w, cx, ReloadUndo::Keep);
    q.quick_capture_open = false;
    set_status(w, LocalText{fmt::format("⚡ 已速记至今日日记 Daily/{}.md", date),
                            fmt::format("⚡ Captured to Daily Note Daily/{}.md", date)});
    cx.notify();
}

void handle_quick_capture_input_event(AppWindow& w, const MarkdownEditorEvent& e,
                                      ui::Context<AppWindow>& cx) {
    if (e.is<MarkdownEditorEvent::Submitted>()) submit_quick_capture(w, cx);
}

}  // namespace ombrix::app
