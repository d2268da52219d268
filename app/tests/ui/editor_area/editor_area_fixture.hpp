/*
 * Puts a window on a vault note and drives its source editor for the tests of the editor area.
 * open_large comes first, since the other helpers work on the window it sets up; open_path or
 * edit_note then picks the file, and set_editor, set_find_query or set_replacement change what the
 * inputs hold. Changes go through update, while editor_text, editor and text_of read the result
 * back.
 */
#pragma once

#include <string>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/document/inline_completion_ops.hpp"
#include "ui/document/view_modes.hpp"
#include "ui/find/find_ops.hpp"
#include "ui/find/find_state.hpp"
#include "ui/graph_board/graph_board_state.hpp"
#include "ui/window_fixture.hpp"

namespace ombrix::app::testing {

// A window large enough for an image of 880 × 580 with its frame, both
// sidebars hidden, on a note or file of the vault.
class EditorAreaFixture : public WindowFixture {
protected:
    void open_large() {
        open();
        // Only the TestWindow is replaced; it shows the same entity that open() made, so the
        // window's state carries over.
        tw = std::make_unique<ui::TestWindow>(*app, entity, ui::Size{1400, 1000});
        update([](AppWindow& win, auto&) {
            win.chrome->left_sidebar_open = false;
            win.chrome->right_sidebar_open = false;
            win.graph_view->show_graph_view = false;
        });
    }

    void open_path(const fs::path& p) {
        update([&](AppWindow& win, auto& cx) {
            open_file_by_path_internal(win, p, vault::NodeType::Other, cx);
            win.graph_view->show_graph_view = false;
        });
        // Pictures decode on the background pool.
        app->run_until_parked();
        tw->draw();
    }

    // Opens a note in the source editor with `text` and the caret (or a
    // selection) at the given byte offsets.
    void edit_note(const std::string& name, const std::string& text) {
        write_text(vault_dir / name, text);
        // The file was written behind the window's back, so the tree is read again before the note
        // is opened by its path.
        update([&](AppWindow& win, auto&) { win.vault.refresh_tree(); });
        open_path(vault_dir / name);
        update([](AppWindow& win, auto& cx) {
            set_markdown_view_mode(win, true, false, nullptr, cx);
        });
    }

    void set_editor(const std::string& text, size_t start, size_t end) {
        update([&](AppWindow& win, auto& cx) {
            win.update_editor(win.doc->editor, cx.app(),
                              [&](MarkdownEditor& e, EditorContext& ecx) {
                                  // The text goes in before the range, whose offsets count bytes
                                  // of the new text.
                                  e.set_content(text, ecx);
                                  e.selected_range = {start, end};
                              });
        });
        // Assigning selected_range is a plain field write that reports nothing, so completion is
        // brought up to date for the new caret by hand.
        update([](AppWindow& win, auto& cx) { refresh_autocomplete_state(win, cx); });
    }
    void set_editor(const std::string& text) { set_editor(text, text.size(), text.size()); }

    void set_find_query(const std::string& query) { set_input_text(w().find->find_input, query); }
    void set_replacement(const std::string& text) { set_input_text(w().find->replace_input, text); }

    std::string editor_text() { return w().editor_text(w().doc->editor, *app); }
    const MarkdownEditor& editor() { return w().doc->editor.entity.read(*app); }

    std::string text_of(std::string_view id) {
        auto rec = tw->find(id);
        // A missing element gives a readable mismatch instead of reading an empty optional.
        return rec ? rec->text : std::string("<missing>");
    }

    void shot(const std::string& name) {
        // ASSERT_TRUE below returns from this helper alone: after a failed picture the calling
        // test runs on.
        auto path = fs::temp_directory_path() / ("ombrix_editor_area_" + name + ".png");
        ASSERT_TRUE(tw->save_png(path.string())) << name;
    }

private:
    void set_input_text(const EditorInput& input, const std::string& text) {
        update([&](AppWindow& win, auto& cx) {
            // As typed: the input reports the change.
            win.update_editor(input, cx.app(), [&](MarkdownEditor& e, EditorContext& ecx) {
                e.replace_text_in_range(ByteRange{0, e.content().size()}, text, ecx);
            });
        });
    }
};

}  // namespace ombrix::app::testing
