// The canvas chrome's inputs and their wiring.

#include "ui/boards/canvas/chrome/create_canvas_chrome.hpp"

#include "markdown_editor/markdown_editor.hpp"
#include "markdown_editor/markdown_editor_event.hpp"
#include "ui/app_window.hpp"

namespace ombrix::app {

namespace {

// Builds a one-line text input: an editor without a gutter, 12 px text on a 20 px line with 5 px
// above and below, 30 px in all. The focus handle is kept beside the entity so that callers need
// not update the editor to reach it.
EditorInput make_line_input(WindowCx& cx) {
    EditorInput input;
    input.entity = cx.app().make<MarkdownEditor>([](ui::Context<MarkdownEditor>&) {
        MarkdownEditor e{std::string()};
        e.single_line = true;
        e.gutter_width = 0;
        e.padding_x = 8;
        e.padding_y = 5;
        e.font_size = 12;
        e.line_height = 20;
        return e;
    });
    // A second step, because the handle is asked of the editor once its entity exists.
    input.focus = input.entity.update(
        cx.app(),
        [&](MarkdownEditor& e, ui::Context<MarkdownEditor>&) { return e.focus_handle(cx.app()); });
    return input;
}

}  // namespace

// Both inputs are made first, since the reader and the subscriptions below take their entities.
void create_canvas_chrome(CanvasBoard& board, WindowCx& cx) {
    board.chrome.asset_search = make_line_input(cx);
    board.chrome.edge_label = make_line_input(cx);
    // The model calls this when it wants the label, so it gets the text as it stands then. The app
    // is held by pointer and must outlive the reader.
    board.model.set_edge_label_reader([entity = board.chrome.edge_label.entity, app = &cx.app()] {
        return entity.read(*app).content();
    });
    // The search filters the library on every change.
    cx.subscribe<MarkdownEditorEvent>(board.chrome.asset_search.entity,
                                      [](AppWindow&, const ui::Entity<MarkdownEditor>&,
                                         const MarkdownEditorEvent& e, WindowCx& c) {
                                          // Nothing is copied into the model: the redraw reads the
                                          // search text afresh and shelves the assets by it.
                                          if (e.is<MarkdownEditorEvent::Changed>()) c.notify();
                                      })
        .detach();
    // Enter in the label input applies the label and gives the board the
    // keys back.
    cx.subscribe<MarkdownEditorEvent>(
          board.chrome.edge_label.entity,
          [](AppWindow& w, const ui::Entity<MarkdownEditor>&, const MarkdownEditorEvent& e,
             WindowCx& c) {
              if (!e.is<MarkdownEditorEvent::Submitted>()) return;
              // Looked up again through the window, which may have no canvas board by the time
              // Enter arrives.
              CanvasBoard* b = canvas_board(w);
              if (!b) return;
              // Enter goes through the model's own key handling, flagged as coming from the label
              // editor. The drain then carries out what the model asked for; it gets a null window
              // because a subscription is handed none.
              b->model.on_key_down({.key = "enter", .edge_label_editor_focused = true});
              drain_canvas_board(w, nullptr, c);
              b->chrome.refocus_board = true;
          })
        .detach();
}

}  // namespace ombrix::app
