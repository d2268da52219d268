// The document toolbar: history, breadcrumbs, view modes, note actions,
// encryption, auto-save, save, the status text and the split buttons.

#include <cmath>
#include <functional>
#include <memory>

#include "i18n/locale.hpp"
#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/text_system.hpp"
#include "ombrix/ui/window.hpp"
#include "ui/app_window.hpp"
#include "ui/dialogs/password/password_ops.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/chrome/chrome_look.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/chrome/render_chrome.hpp"
#include "ui/chrome/toolbar/toolbar_model.hpp"
#include "ui/dialogs/slides/slides_state.hpp"
#include "ui/dialogs/templates/templates_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/graph_board/graph_board_state.hpp"
#include "ui/navigation/navigation_state.hpp"
#include "ui/operations.hpp"
#include "ui/panes/pane_commands.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;

// Both gaps are used twice: to lay out the bar and to work out the room left for the controls.
// Keep the layout on these constants, or the computed room no longer matches what is drawn.
constexpr float kGroupGap = 16;  // between the left and the right group
constexpr float kGap = 8;        // between the controls of a group
// A long status text ends in "…" at this width.
constexpr float kStatusTextMaxWidth = 220;

// An invisible element filling its parent that keeps the parent's width in
// `measure`'s `field`; a change asks for one more frame, so the toolbar
// fits its controls to the width it really has.
ui::Canvas measure_width(std::shared_ptr<ToolbarMeasure> measure, float ToolbarMeasure::*field) {
    // The lambda holds its own share of the measure, so the slot stays alive for as long as the
    // canvas does. The half-pixel tolerance keeps tiny rounding differences from asking for frame
    // after frame. Absolute placement with zero insets makes the canvas take its parent's size
    // without taking room among the parent's other children.
    return ui::canvas([measure, field](ui::Bounds b, ui::Window& window) {
               float& slot = (*measure).*field;
               if (std::abs(slot - b.size.width) > 0.5f) {
                   slot = b.size.width;
                   window.refresh();
               }
           })
        .absolute()
        .inset_0();
}

// The enabled flag changes the look only: a disabled button is drawn fainter and has no pointer
// cursor or hover. The caller attaches the click handler either way.
ui::Div history_button(std::string id, std::string glyph, bool enabled, const ThemeRoles& r) {
    ui::Div b = ui::div()
                    .id(std::move(id))
                    .px(ui::px(6))
                    .py(ui::px(2))
                    .rounded(ui::px(4))
                    .text_size(ui::px(12))
                    .flex_shrink_0()
                    .text_color(enabled ? r.text : r.border_strong);
    if (enabled) {
        b.cursor_pointer().hover([bg = r.border](ui::StyleBuilder& s) { s.bg(bg); });
    }
    return std::move(b).child(ui::text(std::move(glyph)));
}

// A view-mode button: bold in its own colour while active.
ui::Div mode_button(std::string id, std::string label, bool active, ui::Rgba active_colour,
                    const ThemeRoles& r) {
    // The hover background of an active button is its active colour again, so hovering does not
    // make it look switched off.
    return chrome_chip(std::move(id), active ? r.panel : r.text_muted,
                       {.bg = active ? active_colour : r.border}, 10, 2, 4)
        .bg(active ? active_colour : r.panel)
        .font_weight(ui::FontWeight{active ? ui::FontWeight::BOLD : ui::FontWeight::NORMAL})
        .child(ui::text(std::move(label)));
}

// The 8 given to the chip is the same number the control list stores as pad_x for the note
// actions. Change both together, since the fit works out widths from pad_x and not from the
// finished chip.
ui::Div action_button(std::string id, std::string label, ui::Rgba text, const ThemeRoles& r) {
    return chrome_chip(std::move(id), text, {.bg = r.border}, 8, 4, 6)
        .bg(r.surface)
        .border_1()
        .border_color(r.border)
        .child(ui::text(std::move(label)));
}

}  // namespace

// Builds the toolbar anew on each call, in three stages. First come the history buttons,
// breadcrumbs and view modes, which are measured but never fitted. Then the other controls are
// collected as labels with functions that draw them. Last, their text widths are compared with the
// room measured in an earlier frame, and each is drawn or listed for the menu. The call also
// changes window state: it refills toolbar_overflowed and may close the overflow menu.
ui::Div render_top_toolbar(AppWindow& w, const ThemeRoles& r, Cx& cx) {
    bool zh = prefers_chinese(w.appearance->locale);
    const DocumentState& d = *w.doc;
    bool note = d.view_kind == ViewKind::Markdown;
    bool graph = w.graph_view->show_graph_view;
    ToolbarControls shown = toolbar_controls(note, graph);
    ModeButtons active = active_mode(note, graph, d.is_editing, d.split_preview);
    const NavigationState& nav = *w.nav;

    // History, breadcrumbs and the view modes: their natural width is
    // measured, and the note actions and the right group's controls fit
    // the rest. A column too narrow even for them cuts them at the end (the
    // breadcrumbs first), so the "»" menu always stays in reach.
    ui::Div left =
        ui::div().flex_row().items_center().gap(ui::px(kGap)).flex_shrink().min_w(ui::px(0));
    // This part must not shrink, because its measured width has to be the natural one. If it gave
    // way, the width would depend on the space left over, which is itself worked out from this
    // width. Being relative, it is the parent that the absolute measuring canvas fills.
    ui::Div fixed = ui::div()
                        .relative()
                        .flex_row()
                        .items_center()
                        .gap(ui::px(kGap))
                        .flex_shrink_0()
                        .child(measure_width(w.chrome->toolbar_measure, &ToolbarMeasure::left));
    // Back needs an older entry, so index 0 disables it. Forward compares index + 1 with the size:
    // at index 2 of 3 entries, 3 < 3 is false and the button is disabled. Written this way, an
    // empty history disables both without subtracting from an unsigned zero.
    fixed.child(history_button("toolbar-nav-back-btn", "←", nav.history_index > 0, r)
                    .on_click(on_chrome_click(
                        cx, [](AppWindow& s, ui::Window&, Cx& c) { go_back(s, c); })));
    fixed.child(history_button("toolbar-nav-forward-btn", "→",
                               nav.history_index + 1 < nav.history.size(), r)
                    .on_click(on_chrome_click(
                        cx, [](AppWindow& s, ui::Window&, Cx& c) { go_forward(s, c); })));
    fixed.child(render_breadcrumbs(w, r, cx));

    ui::Div segment = ui::div()
                          .flex_row()
                          .items_center()
                          .gap(ui::px(2))
                          .p(ui::px(2))
                          .rounded(ui::px(6))
                          .bg(r.panel)
                          .border_1()
                          .border_color(r.border)
                          .flex_shrink_0();
    // The three note modes are two flags, editing and split: Source passes true and false, Preview
    // false and false, Split true and true. The graph button is added outside this condition, so
    // the way into and out of the graph stays there when the other three are left out.
    if (shown.source_preview_split) {
        segment.child(
            mode_button("mode-source-btn", zh ? "源码" : "Source", active.source, r.accent, r)
                .on_click(on_chrome_click(cx, [](AppWindow& s, ui::Window& win, Cx& c) {
                    set_markdown_view_mode(s, true, false, &win, c);
                })));
        segment.child(mode_button("toggle-edit-mode-btn", zh ? "预览" : "Preview", active.preview,
                                  r.accent, r)
                          .on_click(on_chrome_click(cx, [](AppWindow& s, ui::Window& win, Cx& c) {
                              set_markdown_view_mode(s, false, false, &win, c);
                          })));
        segment.child(
            mode_button("toggle-split-btn", zh ? "分屏" : "Split", active.split, r.accent_alt, r)
                .on_click(on_chrome_click(cx, [](AppWindow& s, ui::Window& win, Cx& c) {
                    set_markdown_view_mode(s, true, true, &win, c);
                })));
    }
    segment.child(
        mode_button("toggle-view-mode", zh ? "图谱" : "Graph", active.graph, r.accent_alt, r)
            .on_click(on_chrome_click(
                cx, [](AppWindow& s, ui::Window&, Cx& c) { toggle_view_mode(s, c); })));
    fixed.child(std::move(segment));
    // The wrapper is what gives way in a narrow column. With a minimum width of zero and hidden
    // overflow it can become narrower than its child and clip it, while the child keeps the
    // natural width that is measured.
    left.child(ui::div()
                   .id("toolbar-fixed-part")
                   .flex_shrink()
                   .min_w(ui::px(0))
                   .overflow_hidden()
                   .child(std::move(fixed)));

    // The one-pixel child is there only to measure. Its left and right offsets repeat the bar's 12
    // px padding, so the width recorded is the one the groups can use: a bar 800 px wide records
    // 776. Change the padding and the offsets together. It is absolute, so it does not count as a
    // third item between the two groups.
    ui::Div bar =
        ui::div()
            .id("top-toolbar")
            .w_full()
            .h(ui::px(38))
            .flex_shrink_0()
            .px(ui::px(12))
            .bg(r.chrome)
            .border_b_1()
            .border_color(r.border)
            .flex_row()
            .items_center()
            .justify_between()
            .gap(ui::px(kGroupGap))
            .overflow_x_scroll()
            .child(ui::div()
                       .absolute()
                       .left(ui::px(12))
                       .right(ui::px(12))
                       .top(ui::px(0))
                       .h(ui::px(1))
                       .child(measure_width(w.chrome->toolbar_measure, &ToolbarMeasure::bar)));

    // The empty check comes first, so the vault is never asked about a document without a path.
    // The Encrypt chip takes its colours from this value.
    bool encrypted = !d.path.empty() && w.vault.is_file_encrypted(d.path);
    bool agent_view = d.view_kind == ViewKind::AgentChat || d.view_kind == ViewKind::Terminal;

    // The right group's controls in order. Each is drawn labelled, as its
    // glyph alone, or only as an entry of the "»" menu, whatever fits the
    // width the bar had in its last frame.
    struct Control {
        std::optional<ToolbarControl> control;  // none: the status text
        std::string label;
        // Horizontal padding on each side, used only to estimate the width. It has to agree with
        // the padding that the chip function gives its element.
        float pad_x = 8;
        // Takes the text as an argument because the choice between full label and glyph is made
        // only after the whole list has been measured. Several of these functions refer to locals
        // of the render call, so they must be run before it returns.
        std::function<ui::Div(std::string text)> chip;
        bool in_left = false;  // a note action, drawn after the view modes
    };
    // The order here is the order on screen and in the overflow list. The items and fits further
    // down are matched to this list by index, so each control must add exactly one item.
    std::vector<Control> controls;
    if (shown.note_actions) {
        struct Action {
            ToolbarControl control;
            const char* id;
            ui::Rgba text;
        };
        const Action actions[] = {
            {ToolbarControl::Template, "top-template-btn", r.accent_alt},
            {ToolbarControl::Slides, "top-slides-btn", r.teal},
            {ToolbarControl::ExportHtml, "export-html-btn", r.warning},
            {ToolbarControl::ExportPdf, "export-pdf-btn", r.danger},
            {ToolbarControl::ShareCard, "export-card-btn", r.success},
        };
        for (const Action& a : actions) {
            // The action is captured by value because its array ends with this block, while the
            // chip function runs in a later loop. The theme is captured by reference, as it
            // outlives the whole call.
            controls.push_back({a.control, toolbar_control_label(w, a.control), 8,
                                [&r, a](std::string text) {
                                    return action_button(a.id, std::move(text), a.text, r);
                                },
                                true});
        }
    }
    if (shown.right_group) {
        // In the agent and terminal views the toggle would act on a note that is
        // not on screen, so it is left out there.
        if (!agent_view) {
            controls.push_back(
                {ToolbarControl::Encrypt, toolbar_control_label(w, ToolbarControl::Encrypt), 10,
                 [&](std::string text) {
                     return chrome_chip("top-e2ee-toggle-btn", encrypted ? r.warning : r.text,
                                        {.bg = r.border}, 10, 2, 4)
                         .bg(encrypted ? r.encrypted_row : r.surface)
                         .border_1()
                         .border_color(encrypted ? r.warning : r.border_strong)
                         .font_weight(ui::FontWeight{ui::FontWeight::BOLD})
                         .child(ui::text(std::move(text)));
                 }});
        }
        // Auto-save and Save are offered in the agent and terminal views too; only the encryption
        // toggle is held back there.
        controls.push_back({ToolbarControl::AutoSave,
                            toolbar_control_label(w, ToolbarControl::AutoSave), 8,
                            [&](std::string text) {
                                return chrome_chip("toggle-autosave-btn",
                                                   w.doc->auto_save ? r.accent : r.text_faint,
                                                   {.bg = r.border}, 8, 2, 4)
                                    .child(ui::text(std::move(text)));
                            }});
        controls.push_back({ToolbarControl::Save, toolbar_control_label(w, ToolbarControl::Save), 8,
                            [&](std::string text) {
                                return chrome_chip("save-note-btn", r.text, {.bg = r.border_strong},
                                                   8, 2, 4)
                                    .bg(r.border)
                                    .child(ui::text(std::move(text)));
                            }});
        // The unsaved colour follows the note's own flag, so a toast or a copied
        // link in the status text never hides unsaved edits. The bottom status
        // bar shows the same text, so here it is the first to give way.
        controls.push_back({std::nullopt, w.feedback->status_message, 0, [&](std::string text) {
                                // The maximum width is the same constant that caps this text when
                                // its room is estimated. Without the cap in both places, a long
                                // message would claim more room than it is drawn in, or be drawn
                                // wider than the room kept for it.
                                return ui::div()
                                    .id("toolbar-status-text")
                                    .text_size(ui::px(12))
                                    .max_w(ui::px(kStatusTextMaxWidth))
                                    .truncate()
                                    .text_color(w.doc->note_dirty ? r.warning : r.text_muted)
                                    .child(ui::text(std::move(text)));
                            }});
        struct Split {
            ToolbarControl control;
            const char* id;
            ui::Rgba text;
            // Border colour on hover, given per button so that the AI and terminal splits light up
            // in the colour of their own text.
            ui::Rgba hover_border;
        };
        const Split splits[] = {
            {ToolbarControl::SplitRight, "toolbar-split-h-btn", r.text_muted, r.accent},
            {ToolbarControl::SplitDown, "toolbar-split-v-btn", r.text_muted, r.accent},
            {ToolbarControl::SplitAi, "toolbar-split-ai-btn", r.teal, r.teal},
            {ToolbarControl::SplitTerminal, "toolbar-split-term-btn", r.success, r.success},
        };
        for (const Split& sp : splits) {
            // As with the note actions, the entry is copied into the lambda, since the array is
            // gone by the time the chip is drawn.
            controls.push_back(
                {sp.control, toolbar_control_label(w, sp.control), 6, [&r, sp](std::string text) {
                     return chrome_chip(sp.id, sp.text, {.bg = r.border, .border = sp.hover_border},
                                        6, 2, 4)
                         .bg(r.surface)
                         .border_1()
                         .border_color(r.border)
                         .child(ui::text(std::move(text)));
                 }});
        }
    }

    ui::TextSystem& texts = cx.app().text_system();
    // Measures a text in the default font at size 12. Empty text, such as a blank status message,
    // counts as zero and is not shaped at all.
    auto width_of = [&](std::string_view text) {
        return text.empty() ? 0.0f : texts.shape_line(text, ui::Font{}, 12).width();
    };
    std::vector<FitItem> items;
    for (const Control& c : controls) {
        if (!c.control) {
            // The status text has no padding, no border and no glyph form, so its capped text
            // width stands alone and its icon width is 0. A message 300 px wide is counted as 220.
            items.push_back({std::min(width_of(c.label), kStatusTextMaxWidth), 0});
            continue;
        }
        // With pad_x 10 the frame is 2 * 10 + 2 = 22, so a label 60 px wide needs 82. The same
        // frame is added to the glyph, because shrinking a control to its icon keeps the padding.
        float frame = 2 * c.pad_x + 2;  // padding and border
        items.push_back({width_of(c.label) + frame, width_of(label_glyph(c.label)) + frame});
    }
    // What the bar had beside its fixed part in the last frame: one gap
    // after the view modes, and the wider gap between the two groups.
    const ToolbarMeasure& measured = *w.chrome->toolbar_measure;
    // Left empty until a bar width has been recorded, so that the fit can tell an unknown width
    // from no room at all. With a bar of 776 and a fixed part of 300, the room is 776 - 300 - 8 -
    // 8 = 460. The result can be negative when the fixed part alone is wider than the bar.
    std::optional<float> available;
    if (measured.bar > 0) available = measured.bar - measured.left - kGap - (kGroupGap - kGap);
    // The last argument is the width of the menu button: its glyph plus 14, which is 6 px of
    // padding on both sides and 2 px of border. Keep it in step with the button built below.
    std::vector<ControlFit> fits = fit_toolbar_controls(items, available, kGap, width_of("»") + 14);

    ui::Div right = ui::div().flex_row().items_center().gap(ui::px(kGap)).flex_shrink_0();
    // Emptied on each render, so the list names only controls hidden this time. Otherwise controls
    // that fit again after the window grew would stay in it, and repeated renders would add
    // duplicates.
    w.chrome->toolbar_overflowed.clear();
    for (size_t i = 0; i < controls.size(); ++i) {
        const Control& c = controls[i];
        // An overflowing control is remembered for the menu, in list order. The status text has no
        // control to run, so it is simply left out.
        if (fits[i] == ControlFit::Overflow) {
            if (c.control) w.chrome->toolbar_overflowed.push_back(*c.control);
            continue;
        }
        std::string text =
            fits[i] == ControlFit::Icon ? std::string(label_glyph(c.label)) : c.label;
        // The chip functions run here, while the locals they refer to still exist.
        ui::Div chip = c.chip(std::move(text));
        if (c.control) {
            ToolbarControl which = *c.control;
            // The click comes long after this render has returned, so the handler captures only
            // the control's value and is handed the window state afresh. Capturing the loop's
            // reference instead would leave it dangling.
            chip.on_click(on_chrome_click(cx, [which](AppWindow& s, ui::Window& win, Cx& cc) {
                run_toolbar_control(s, which, win, cc);
            }));
        }
        right.child(std::move(chip));
    }
    // Once nothing overflows, the button that toggles the menu is not drawn, so an open menu is
    // closed with it. Left set, the menu would count as open again as soon as the column narrowed.
    if (w.chrome->toolbar_overflowed.empty()) {
        w.chrome->toolbar_overflow_menu.reset();
    } else {
        right.child(
            chrome_chip("toolbar-overflow-btn", r.text, {.bg = r.border}, 6, 2, 4)
                .bg(w.chrome->toolbar_overflow_menu ? r.border : r.surface)
                .border_1()
                .border_color(r.border)
                // Its own press: the root's press would close the menu first.
                .on_mouse_down(ui::MouseButton::Left, [](const ui::MouseDownEvent&, ui::Window&,
                                                         ui::App& app) { app.stop_propagation(); })
                .on_click(
                    cx.listener([](AppWindow& s, const ui::ClickEvent& e, ui::Window&, Cx& cc) {
                        // The stored position doubles as the open flag: set means open, at the
                        // point where the mouse was released, and empty means closed. The button's
                        // background above reads the same value.
                        if (s.chrome->toolbar_overflow_menu) {
                            s.chrome->toolbar_overflow_menu.reset();
                        } else {
                            s.chrome->toolbar_overflow_menu = e.up.position;
                        }
                        // Asks for a redraw, since the click has only changed state.
                        cc.notify();
                    }))
                .child(ui::text("»")));
    }
    return std::move(bar).child(std::move(left)).child(std::move(right));
}

// Gives the text of a control for the current locale and state. Rendering measures this string,
// draws it, and takes the icon form from it through label_glyph, so a change to a label also
// changes how the bar is fitted.
std::string toolbar_control_label(const AppWindow& w, ToolbarControl control) {
    const I18nRegistry& i18n = w.appearance->i18n;
    auto t = [&](std::string_view key) { return std::string(i18n.t(key)); };
    // For the split labels, whose two wordings stand here in the code; the other labels are looked
    // up by key in the registry.
    auto pick = [zh = prefers_chinese(w.appearance->locale)](const char* chinese,
                                                             const char* english) {
        return std::string(zh ? chinese : english);
    };
    switch (control) {
        case ToolbarControl::Template:
            return t("toolbar.template");
        case ToolbarControl::Slides:
            return t("toolbar.slides");
        case ToolbarControl::ExportHtml:
            return t("toolbar.export_html");
        case ToolbarControl::ExportPdf:
            return t("toolbar.export_pdf");
        case ToolbarControl::ShareCard:
            return t("toolbar.share_card");
        case ToolbarControl::Encrypt: {
            // The same test as in the render function, so that the wording and the colours of the
            // button agree.
            bool encrypted = !w.doc->path.empty() && w.vault.is_file_encrypted(w.doc->path);
            return t(encrypted ? "toolbar.e2ee.unlock" : "toolbar.e2ee.encrypt");
        }
        case ToolbarControl::AutoSave:
            return t(w.doc->auto_save ? "toolbar.autosave.on" : "toolbar.autosave.off");
        case ToolbarControl::Save:
            return t("toolbar.save");
        case ToolbarControl::SplitRight:
            return pick("◧ 向右分屏", "◧ Split Right");
        case ToolbarControl::SplitDown:
            return pick("⬒ 向下分屏", "⬒ Split Down");
        case ToolbarControl::SplitAi:
            return pick("🤖 AI分屏", "🤖 Split AI");
        case ToolbarControl::SplitTerminal:
            return pick("💻 终端分屏", "💻 Split Terminal");
    }
    // Reached only by a value outside the listed controls, which gets an empty label.
    return {};
}

// Runs the action behind a control. It depends on the control and the current window state only,
// not on how the control was drawn, so a labelled chip and a bare glyph do the same.
void run_toolbar_control(AppWindow& w, ToolbarControl control, ui::Window& window, Cx& cx) {
    switch (control) {
        case ToolbarControl::Template:
            open_template_modal(w, cx);
            break;
        case ToolbarControl::Slides:
            open_slides_mode(w, &window, cx);
            break;
        case ToolbarControl::ExportHtml:
            export_current_note_html(w, cx);
            break;
        case ToolbarControl::ExportPdf:
            export_current_note_pdf(w, cx);
            break;
        case ToolbarControl::ShareCard:
            export_current_note_share_card(w, cx);
            break;
        case ToolbarControl::Encrypt:
            // "Unlock" on an encrypted file unlocks it; only the file
            // tree's "Decrypt" writes it back in the clear.
            if (w.doc->path.empty()) break;
            // Asked again at the click instead of relying on what was drawn, as the file's state
            // may have changed since that frame.
            if (w.vault.is_file_encrypted(w.doc->path)) {
                unlock_file(w, w.doc->path, cx);
            } else {
                toggle_file_encryption(w, w.doc->path, cx);
            }
            break;
        case ToolbarControl::AutoSave:
            toggle_auto_save(w, cx);
            break;
        case ToolbarControl::Save:
            save_current_note(w, cx);
            break;
        case ToolbarControl::SplitRight:
            // Horizontal goes with the right-hand split and Vertical with the downward one. The AI
            // split below uses the first direction, the terminal split the second.
            split_active_pane(w, workspace::SplitDirection::Horizontal, cx);
            break;
        case ToolbarControl::SplitDown:
            split_active_pane(w, workspace::SplitDirection::Vertical, cx);
            break;
        case ToolbarControl::SplitAi:
            split_pane_with_ai(w, workspace::SplitDirection::Horizontal, cx);
            break;
        case ToolbarControl::SplitTerminal:
            split_pane_with_terminal(w, workspace::SplitDirection::Vertical, cx);
            break;
    }
}

}  // namespace ombrix::app
