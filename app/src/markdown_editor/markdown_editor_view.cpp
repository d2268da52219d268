// The editor's view: focus, key context, action handlers and mouse input
// around the element that draws the text.
#include "markdown_editor/edit_menu_actions.hpp"
#include "markdown_editor/editor_action_types.hpp"
#include "markdown_editor/key_map.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "markdown_editor/markdown_editor_element.hpp"
#include "markdown_editor/system_clipboard.hpp"
#include "markdown_editor/view_editor_context.hpp"
#include "ombrix/ui/div.hpp"
#include "ombrix/ui/window.hpp"

namespace ombrix::app {

namespace {

using EditorCx = ui::Context<MarkdownEditor>;

// An action handler that runs `f(editor, EditorContext&)` in an update of
// the editor; nothing once the editor is gone.
template <typename F>
auto editor_handler(ui::WeakEntity<MarkdownEditor> weak, F f) {
    // The handler captures the weak handle, so a handler stored in the element tree does not keep
    // the editor alive. The action's own value is ignored, as its type alone has already chosen
    // the handler. The context wraps the update's cx and the current window, both valid just for
    // this call, so it is built anew each time and f must not keep it.
    return [weak, f](const auto&, ui::Window& window, ui::App& app) {
        weak.update(app, [&](MarkdownEditor& e, EditorCx& cx) {
            ViewEditorContext vc(cx, &window, e.focus_handle(app));
            f(e, vc);
        });
    };
}

// Runs a clipboard operation on the owner's clipboard or the system one.
template <typename F>
void with_clipboard(MarkdownEditor& e, F f) {
    // An owner's clipboard takes precedence, which lets the owner replace the system one without
    // any change to the handlers below.
    if (e.clipboard) {
        f(*e.clipboard);
        return;
    }
    // This clipboard lives on the stack until f returns, so f must finish its work with it and not
    // store the reference.
    SystemClipboard system;
    f(system);
}

}  // namespace

// Creates the focus identity on first use, with 0 meaning that there is none yet. Later calls
// rebuild a handle from the same id, so render, the action handlers and the mouse listeners all
// speak of one focus. Asking the app for a new handle on each render would detach the tree from
// the focus the user already gave it.
ui::FocusHandle MarkdownEditor::focus_handle(ui::App& app) {
    if (focus_id_ == 0) focus_id_ = app.focus_handle().id();
    return ui::FocusHandle(focus_id_);
}

// Builds the tree that connects input to the editor; the text state stays in the editor itself.
// Actions go through editor_handler, which wraps the update in a ViewEditorContext, while mouse
// events go through cx.listener, which hands over the editor directly. The font, text size and
// line height set on the div are inherited by the MarkdownEditorElement child, which reads the
// text style during layout, so a change of font belongs here.
ui::AnyElement MarkdownEditor::render(ui::Window& window, EditorCx& cx) {
    namespace me = markdown_editor;
    auto weak = cx.weak_entity();
    const ui::FocusHandle focus = focus_handle(cx.app());
    // Menlo where it exists, else the monospace face every test machine has.
    std::string family = window.text_system().has_family("Menlo") ? std::string("Menlo")
                                                                  : std::string("DejaVu Sans Mono");

    // Capturing by reference is fine because h is used just while this function runs;
    // editor_handler copies the weak handle and f into the handler that lives on.
    auto h = [&](auto f) { return editor_handler(weak, f); };
    // The key context and the tracked focus together let key bindings for the editor reach the
    // handlers below. The minimum height of one full parent keeps the area under a short text part
    // of the editor, so a click there still lands in it, and the zero shrink lets a long text
    // exceed the parent.
    return ui::div()
        .w_full()
        .min_h(ui::relative(1))
        .flex_shrink_0()  // grows with its text inside a scrolling parent
        .flex_col()
        .key_context(std::string(kEditorKeyContext))
        .track_focus(focus)
        .cursor(ui::CursorStyle::IBeam)
        .font_family(std::move(family))
        .text_size(ui::px(font_size))
        .line_height(ui::px(line_height))
        .on_action<me::Up>(h([](MarkdownEditor& e, EditorContext& c) { e.move_up(c); }))
        .on_action<me::Down>(h([](MarkdownEditor& e, EditorContext& c) { e.move_down(c); }))
        .on_action<me::Left>(h([](MarkdownEditor& e, EditorContext& c) { e.move_left(c); }))
        .on_action<me::Right>(h([](MarkdownEditor& e, EditorContext& c) { e.move_right(c); }))
        .on_action<me::Home>(h([](MarkdownEditor& e, EditorContext& c) { e.move_home(c); }))
        .on_action<me::End>(h([](MarkdownEditor& e, EditorContext& c) { e.move_end(c); }))
        .on_action<me::SelectUp>(h([](MarkdownEditor& e, EditorContext& c) { e.select_up(c); }))
        .on_action<me::SelectDown>(h([](MarkdownEditor& e, EditorContext& c) { e.select_down(c); }))
        .on_action<me::SelectLeft>(h([](MarkdownEditor& e, EditorContext& c) { e.select_left(c); }))
        .on_action<me::SelectRight>(
            h([](MarkdownEditor& e, EditorContext& c) { e.select_right(c); }))
        .on_action<me::SelectAll>(h([](MarkdownEditor& e, EditorContext& c) { e.select_all(c); }))
        .on_action<me::Backspace>(h([](MarkdownEditor& e, EditorContext& c) { e.backspace(c); }))
        .on_action<me::Delete>(h([](MarkdownEditor& e, EditorContext& c) { e.delete_forward(c); }))
        .on_action<me::Enter>(h([](MarkdownEditor& e, EditorContext& c) { e.enter(c); }))
        .on_action<me::NewLine>(h([](MarkdownEditor& e, EditorContext& c) { e.new_line(c); }))
        .on_action<me::Tab>(h([](MarkdownEditor& e, EditorContext& c) { e.tab(c); }))
        .on_action<me::Outdent>(h([](MarkdownEditor& e, EditorContext& c) { e.outdent(c); }))
        .on_action<me::DeleteLine>(
            h([](MarkdownEditor& e, EditorContext& c) { e.delete_lines(c); }))
        .on_action<me::MoveLineUp>(
            h([](MarkdownEditor& e, EditorContext& c) { e.move_lines(LineDirection::Up, c); }))
        .on_action<me::MoveLineDown>(
            h([](MarkdownEditor& e, EditorContext& c) { e.move_lines(LineDirection::Down, c); }))
        .on_action<me::DuplicateLineUp>(
            h([](MarkdownEditor& e, EditorContext& c) { e.duplicate_lines(LineDirection::Up, c); }))
        .on_action<me::DuplicateLineDown>(h(
            [](MarkdownEditor& e, EditorContext& c) { e.duplicate_lines(LineDirection::Down, c); }))
        .on_action<me::ToggleComment>(
            h([](MarkdownEditor& e, EditorContext& c) { e.trigger_toggle_comment(c); }))
        .on_action<me::ToggleCheckbox>(
            h([](MarkdownEditor& e, EditorContext& c) { e.trigger_toggle_checkbox(c); }))
        .on_action<me::Cut>(h([](MarkdownEditor& e, EditorContext& c) {
            // The inner lambda holds e and c by reference, which works because with_clipboard
            // calls it before returning. Copy and paste follow the same pattern.
            with_clipboard(e, [&](Clipboard& cb) { e.cut(cb, c); });
        }))
        .on_action<me::Copy>(h([](MarkdownEditor& e, EditorContext& c) {
            with_clipboard(e, [&](Clipboard& cb) { e.copy(cb, c); });
        }))
        .on_action<me::Paste>(h([](MarkdownEditor& e, EditorContext& c) {
            with_clipboard(e, [&](Clipboard& cb) { e.paste(cb, c); });
        }))
        .on_action<me::Undo>(h([](MarkdownEditor& e, EditorContext& c) { e.undo(c); }))
        .on_action<me::Redo>(h([](MarkdownEditor& e, EditorContext& c) { e.redo(c); }))
        // The Edit menu's items act on the focused editor like its keys.
        .on_action<app_menu::CutAction>(h([](MarkdownEditor& e, EditorContext& c) {
            // The menu's action is a different type from the key's, so it needs its own
            // registration, but it runs the same editor call. A change to how cut works with the
            // clipboard has to be made in both places.
            with_clipboard(e, [&](Clipboard& cb) { e.cut(cb, c); });
        }))
        .on_action<app_menu::CopyAction>(h([](MarkdownEditor& e, EditorContext& c) {
            with_clipboard(e, [&](Clipboard& cb) { e.copy(cb, c); });
        }))
        .on_action<app_menu::PasteAction>(h([](MarkdownEditor& e, EditorContext& c) {
            with_clipboard(e, [&](Clipboard& cb) { e.paste(cb, c); });
        }))
        .on_action<app_menu::UndoAction>(h([](MarkdownEditor& e, EditorContext& c) { e.undo(c); }))
        .on_action<app_menu::RedoAction>(h([](MarkdownEditor& e, EditorContext& c) { e.redo(c); }))
        .on_action<app_menu::SelectAllAction>(
            h([](MarkdownEditor& e, EditorContext& c) { e.select_all(c); }))
        .on_action<me::FollowWikiLink>(
            h([](MarkdownEditor& e, EditorContext& c) { e.follow_wikilink(c); }))
        .on_action<me::Save>(h([](MarkdownEditor& e, EditorContext& c) { e.request_save(c); }))
        .on_action<me::TogglePreview>(
            h([](MarkdownEditor& e, EditorContext& c) { e.request_toggle_preview(c); }))
        .on_mouse_down(ui::MouseButton::Left, cx.listener([](MarkdownEditor& e,
                                                             const ui::MouseDownEvent& ev,
                                                             ui::Window& w, EditorCx& c) {
            // The press passes on the click count and the Shift state along with the position, so
            // the editor can decide what the click selects. The release is handled twice further
            // down, inside the div and outside it, because a drag may end beyond the editor's
            // bounds and is_selecting would otherwise stay set.
            ViewEditorContext vc(c, &w, e.focus_handle(c.app()));
            e.on_mouse_down(ev.position.x, ev.position.y, ev.click_count, ev.modifiers.shift, vc);
        }))
        .on_mouse_down(ui::MouseButton::Right,
                       cx.listener([](MarkdownEditor& e, const ui::MouseDownEvent& ev,
                                      ui::Window& w, EditorCx& c) {
                           // The result decides who sees the click: true stops it here, so a
                           // parent's right-click handler does not run as well, and false lets it
                           // travel on.
                           ViewEditorContext vc(c, &w, e.focus_handle(c.app()));
                           if (e.on_right_mouse_down(ev.position.x, ev.position.y, vc))
                               c.stop_propagation();
                       }))
        .on_mouse_up(ui::MouseButton::Left,
                     cx.listener([](MarkdownEditor& e, const ui::MouseUpEvent&, ui::Window&,
                                    EditorCx&) { e.is_selecting = false; }))
        .on_mouse_up_out(ui::MouseButton::Left,
                         cx.listener([](MarkdownEditor& e, const ui::MouseUpEvent&, ui::Window&,
                                        EditorCx&) { e.is_selecting = false; }))
        .child(MarkdownEditorElement(cx.entity()));
}

}  // namespace ombrix::app
