// The terminal view: header, log and prompt. The log is cut into rows of
// the view's width (monospaced, so the cut is known before layout) and
// drawn as a uniform list: a long log costs only the rows in view.

#include <fmt/core.h>

#include <cmath>
#include <memory>
#include <string>

#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/text_system.hpp"
#include "ombrix/ui/window.hpp"
#include "i18n/locale.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/chrome/chrome_look.hpp"
#include "ui/terminal/render_terminal_drawer.hpp"
#include "ui/terminal/terminal_ops.hpp"
#include "ui/terminal/terminal_state.hpp"

namespace ombrix::app {

namespace {

using Cx = ui::Context<AppWindow>;

// The Linux stand-in for the log's "Menlo, Monaco, 'Courier New', monospace".
constexpr const char* kLogFont = "DejaVu Sans Mono";
constexpr float kTextSize = 12;                  // 0.75 rem
constexpr float kLineHeight = kTextSize * 1.4f;  // 16.8 px
constexpr float kLineGap = 4;                    // 0.25 rem between lines
// Every row has this height, 16.8 + 4 = 20.8 px, which the uniform list depends on to place rows
// without laying them all out.
constexpr float kRowPitch = kLineHeight + kLineGap;
constexpr float kLogPadX = 12;  // 0.75 rem
constexpr float kLogPadY = 8;   // 0.5 rem
constexpr float kBarHeight = 32;

// The vault's folder name as the header, prompt and banner show it.
std::string vault_display_name(const fs::path& root) {
    // Trailing slashes go first because the filename of "/home/notes/" would be empty; with them
    // cut it is "notes". The size check leaves a bare "/" as it is, and its empty filename then
    // falls through to "Vault".
    std::string text = root.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    std::string name = fs::path(text).filename().string();
    // A folder name on Linux can hold any bytes, so one that is not valid UTF-8 is replaced before
    // it reaches text drawing.
    if (name.empty() || !core::is_valid_utf8(name)) return "Vault";
    return name;
}

// A colour of command output (base palette) as the active theme draws it.
ui::Rgba output_colour(const ThemePalette& p, const ThemeRoles& r,
                       std::optional<terminal::Rgb> colour) {
    // Output without a colour of its own takes the theme's text colour. Sky and white are picked
    // out before the general mapping: sky has its own role, and white turns into the text colour
    // on a light theme, where it would hardly show against the background.
    if (!colour) return r.text;
    if (*colour == base_hex::kSky) return r.sky;
    if (*colour == base_hex::kWhite) return p.light ? r.text : ui::rgb(base_hex::kWhite);
    return ui::rgb(p.map_hex(*colour));
}

// Width of one cell of the log's font, measured once.
float cell_width(TerminalState& t, ui::TextSystem& text) {
    // Zero or less means not measured yet. The result can be kept for good because the font and
    // size are constants here; if either becomes a setting, t.cell_width has to be reset when it
    // changes.
    if (t.cell_width <= 0) {
        ui::Font font;
        font.family = kLogFont;
        // Measures ten digits and divides, which evens out rounding in a single glyph's width.
        // Should shaping yield no width, 0.6 em (7.2 px) stands in, so refresh_rows never divides
        // by zero.
        t.cell_width = text.shape_line("0000000000", font, kTextSize).width() / 10;
        if (t.cell_width <= 0) t.cell_width = kTextSize * 0.6f;
    }
    return t.cell_width;
}

// The log's rows for `width` px, cut again only when the log or the width
// changed.
void refresh_rows(TerminalState& t, TerminalLogRows& rows, float width, ui::TextSystem& text) {
    const float cell = cell_width(t, text);
    // A cell that fits only in part is dropped, and at least one column is kept however narrow the
    // view. With 7.2 px cells, 522 px gives 72.5 and so 72 columns.
    const size_t columns = static_cast<size_t>(std::max(1.0f, std::floor(width / cell)));
    // Saved before the early return on purpose. A resize that leaves the column count unchanged
    // does not cut the rows again, but render_log compares this width with the laid-out one and
    // would ask for a new frame on every draw if it stayed old.
    rows.width = width;
    // The log's text is not compared, so whatever changes session.lines has to change
    // session.revision too, or the old cut stays in use.
    if (rows.revision == t.session.revision && rows.columns == columns) return;
    rows.rows = terminal::wrap_log(t.session.lines, columns);
    rows.revision = t.session.revision;
    rows.columns = columns;
}

// Builds one row of the cut log. The rows are read together with session.lines, so both must
// belong to the same revision; refresh_rows sees to that earlier in the frame.
ui::AnyElement render_row(const TerminalState& t, const TerminalLogRows& rows, size_t index,
                          const ThemePalette& p, const ThemeRoles& r) {
    std::string text;
    std::vector<ui::StyledRange> ranges;
    for (auto& piece : terminal::row_segments(t.session.lines, rows.rows, index)) {
        // Ranges are byte offsets into the joined text, so each must be made before its piece is
        // appended. Pieces "ab" and "cde" give 0 to 2 and 2 to 5.
        ui::StyledRange range{text.size(), text.size() + piece.text.size(), {}};
        range.style.color = output_colour(p, r, piece.colour);
        if (piece.bold) range.style.font_weight = ui::FontWeight{ui::FontWeight::BOLD};
        ranges.push_back(range);
        text += piece.text;
    }
    // Rows are laid out on their own, so each carries the log's text style.
    return ui::AnyElement(ui::div()
                              .id(fmt::format("terminal-row-{}", index))
                              .w_full()
                              .h(ui::px(kRowPitch))
                              .overflow_hidden()
                              .font_family(kLogFont)
                              .text_size(ui::px(kTextSize))
                              .line_height(ui::px(kLineHeight))
                              .whitespace_nowrap()
                              .text_color(r.text)
                              .child(ui::styled_text(std::move(text), std::move(ranges))));
}

// Cuts the log for the current width, then hands the list a callback that builds just the rows
// asked for. Each host has its own view, with its own scroll position and cut rows, while the
// session's lines are shared.
ui::Div render_log(AppWindow& w, TerminalHost host, float width_hint, const ThemeRoles& r, Cx& cx) {
    TerminalState& t = *w.terminal;
    TerminalLogView& view = t.log_view(host);
    // The list's own width as last laid out; the host's until then.
    float width = view.scroll.bounds().size.width;
    // Before the first layout the bounds are empty, so the width comes from the host less the
    // padding on both sides: a hint of 800 px gives 776. The clamp keeps a tiny host from giving a
    // negative width.
    if (width <= 0) width = std::max(0.0f, width_hint - 2 * kLogPadX);
    // Has to come before the list is made, since the list takes its item count from the rows.
    refresh_rows(t, view.rows, width, cx.app().text_system());
    // The callback runs after this function has returned, so it gets pointers to the terminal
    // state and view, which must stay in place until the list is drawn. The palette and the roles
    // are copied instead, as one is a local and the other a reference owned by the caller.
    const TerminalState* state = &t;
    const TerminalLogView* shown = &view;
    ThemePalette palette = w.palette();
    auto list =
        ui::uniform_list(
            "terminal-scroll-area", view.rows.rows.size(),
            [state, shown, palette, r](size_t first, size_t last, ui::Window& window, ui::App&) {
                // Laid out at another width than the rows were cut
                // for: cut them again next frame.
                const float laid_out = shown->scroll.bounds().size.width;
                // This frame still shows rows cut for the earlier width; the refresh brings
                // another render, which cuts them for the new one. The half pixel of tolerance
                // keeps rounding in layout from causing endless redraws, and a width of 0 means
                // there is no layout to compare with yet.
                if (laid_out > 0 && std::abs(laid_out - shown->rows.width) > 0.5f) {
                    window.refresh();
                }
                std::vector<ui::AnyElement> rows;
                rows.reserve(last - first);
                // `last` is one past the final row wanted, so a request for 10 to 35 builds 25
                // rows.
                for (size_t i = first; i < last; ++i) {
                    rows.push_back(render_row(*state, shown->rows, i, palette, r));
                }
                return rows;
            })
            .track_scroll(view.scroll);
    list.size_full();
    return ui::div()
        .id("terminal-log")
        .flex_1()
        .min_h(ui::px(0))
        .w_full()
        .px(ui::px(kLogPadX))
        .py(ui::px(kLogPadY))
        .child(std::move(list));
}

// A small bordered chip of the header's left group.
ui::Div label_chip(std::string id, std::string label, ui::Rgba text, ui::Rgba background,
                   ui::Rgba border) {
    return ui::div()
        .id(std::move(id))
        .py(ui::rems(0.125f))
        .px(ui::rems(0.375f))
        .rounded(ui::rems(0.25f))
        .bg(background)
        .border_1()
        .border_color(border)
        .text_size(ui::px(kTextSize))
        .text_color(text)
        .whitespace_nowrap()
        .flex_shrink_0()
        .child(ui::text(std::move(label)));
}

// A quick command chip: runs its command like typed input.
ui::Div command_chip(const char* id, const char* label, ui::Rgba text, const char* command,
                     const ThemeRoles& r, Cx& cx) {
    // The click handler keeps the `command` pointer, not a copy of the text, so pass a string
    // literal or something else that outlives the chip.
    return chrome_chip(id, text, {.bg = r.border, .text = text}, 8, 2, 4)
        .bg(r.surface)
        .border_1()
        .border_color(r.border)
        .on_click(on_chrome_click(cx, [command](AppWindow& s, ui::Window&,
                                                Cx& c) { run_terminal_command(s, command, c); }))
        .child(ui::text(label));
}

// Lays out three groups: title and state on the left, quick commands in the middle, window
// controls on the right. The outer two are marked not to shrink, so in a narrow window the middle
// group is the one left to give way, and the header clips what still does not fit.
ui::Div render_header(AppWindow& w, const std::string& name, const ThemeRoles& r, Cx& cx) {
    const TerminalState& t = *w.terminal;
    const bool running = t.session.running;
    const bool zh = prefers_chinese(w.appearance->locale);
    ui::Div left = ui::div()
                       .flex_row()
                       .items_center()
                       .gap(ui::rems(0.5f))
                       .flex_shrink_0()
                       .child(ui::div()
                                  .text_size(ui::px(kTextSize))
                                  .font_weight(ui::FontWeight::BOLD)
                                  .text_color(r.text)
                                  .whitespace_nowrap()
                                  .child(ui::text(zh ? "💻 终端" : "💻 Terminal")))
                       .child(label_chip("terminal-vault-chip", fmt::format("📁 {}", name), r.accent,
                                         r.surface, r.border));
    // Added between the vault chip and the run state, since children show in the order they are
    // appended. Without a known branch the chip is left out altogether.
    if (t.session.git_branch) {
        left.child(label_chip("terminal-branch-chip", fmt::format("🌿 {}", *t.session.git_branch),
                              r.success, r.branch_tint, r.success)
                       .font_weight(ui::FontWeight::BOLD));
    }
    left.child(ui::div()
                   .id("terminal-run-state")
                   .flex_row()
                   .items_center()
                   .gap(ui::rems(0.25f))
                   .text_size(ui::px(kTextSize))
                   .whitespace_nowrap()
                   .text_color(running ? r.warning : r.text_faint)
                   .font_weight(running ? ui::FontWeight::BOLD : ui::FontWeight::NORMAL)
                   .child(ui::text(running ? (zh ? "🟡 运行中..." : "🟡 Running...")
                                           : (zh ? "🟢 就绪" : "🟢 Ready"))));

    // The first three chips go through run_terminal_command. Clear is built separately because it
    // calls clear_terminal and has no command text to run.
    ui::Div chips =
        ui::div()
            .flex_row()
            .items_center()
            .gap(ui::rems(0.375f))
            .child(command_chip("terminal-chip-status", "🌿 status", r.success, "git status", r, cx))
            .child(command_chip("terminal-chip-diff", "📊 diff", r.sky, "git diff --stat", r, cx))
            .child(command_chip("terminal-chip-log", "📜 log", r.accent_alt,
                                "git log -n 5 --oneline", r, cx))
            .child(chrome_chip("terminal-chip-clear", r.text_faint, {.bg = r.border}, 8, 2, 4)
                       .bg(r.surface)
                       .border_1()
                       .border_color(r.border)
                       .on_click(on_chrome_click(
                           cx, [](AppWindow& s, ui::Window&, Cx& c) { clear_terminal(s, c); }))
                       .child(ui::text(zh ? "🧹 清屏" : "🧹 Clear")));

    ui::Div controls = ui::div().flex_row().items_center().gap(ui::rems(0.375f)).flex_shrink_0();
    // The stop button exists only while a command runs; the prompt's Interrupt action reaches the
    // same stop_terminal_command from the keyboard.
    if (running) {
        controls.child(
            chrome_chip("terminal-hdr-kill-btn", r.danger, {.bg = r.stop_tint_hover}, 8, 2, 4)
                .bg(r.stop_tint)
                .border_1()
                .border_color(r.danger)
                .font_weight(ui::FontWeight::BOLD)
                .on_click(on_chrome_click(
                    cx, [](AppWindow& s, ui::Window&, Cx& c) { stop_terminal_command(s, c); }))
                .child(ui::text(zh ? "⚡ 终止" : "⚡ Stop")));
    }
    controls
        .child(chrome_chip("terminal-max-toggle-btn", r.text_muted, {.bg = r.border}, 6, 2, 4)
                   .on_click(on_chrome_click(cx,
                                             [](AppWindow& s, ui::Window&, Cx& c) {
                                                 // Flips a flag that render_terminal_drawer turns
                                                 // into a height on the next render; the button's
                                                 // label follows the same flag.
                                                 s.terminal->terminal_expanded =
                                                     !s.terminal->terminal_expanded;
                                                 c.notify();
                                             }))
                   .child(ui::text(t.terminal_expanded ? (zh ? "⤓ 还原" : "⤓ Restore")
                                                       : (zh ? "⤢ 放大" : "⤢ Expand"))))
        .child(chrome_chip("terminal-close-btn", r.text_faint,
                           {.bg = r.stop_tint, .text = r.danger}, 6, 2, 4)
                   .on_click(on_chrome_click(cx,
                                             [](AppWindow& s, ui::Window&, Cx& c) {
                                                 // Closing hides the terminal and tells the session
                                                 // it is no longer visible. The handler does not stop
                                                 // a running command; that is left to the stop button
                                                 // and the Interrupt action.
                                                 s.terminal->terminal_open = false;
                                                 s.terminal->session.visible = false;
                                                 c.notify();
                                             }))
                   .child(ui::text("✕")));

    return ui::div()
        .id("terminal-header")
        .h(ui::px(kBarHeight))
        .flex_shrink_0()
        .w_full()
        .px(ui::rems(0.75f))
        .bg(r.chrome)
        .border_b_1()
        .border_color(r.border)
        .flex_row()
        .items_center()
        .justify_between()
        .overflow_hidden()
        .child(std::move(left))
        .child(std::move(chips))
        .child(std::move(controls));
}

// Draws the vault name and prompt signs, then the input, then the run button. The signs do not
// shrink, while the input box takes the remaining width and may go down to zero, so a long folder
// name costs the input its room.
ui::Div render_prompt(AppWindow& w, const std::string& name, const ThemeRoles& r, Cx& cx) {
    const TerminalState& t = *w.terminal;
    ui::Div prompt = ui::div()
                         .id("terminal-prompt")
                         .flex_row()
                         .items_center()
                         .gap(ui::rems(0.25f))
                         .flex_shrink_0()
                         .font_family(kLogFont)
                         .text_size(ui::px(kTextSize))
                         .font_weight(ui::FontWeight::BOLD)
                         .whitespace_nowrap()
                         .child(ui::div().text_color(r.success).child(ui::text("➜")))
                         .child(ui::div().text_color(r.accent).child(ui::text(name)))
                         .child(ui::div().text_color(r.text_faint).child(ui::text("$")));
    // The key context is what lets key bindings limited to the terminal prompt apply while the
    // focus is inside this line, so the Interrupt action arrives here and not elsewhere in the
    // window.
    return ui::div()
        .id("terminal-prompt-line")
        .key_context(std::string(kTerminalPromptContext))
        .on_action<terminal_keys::Interrupt>(
            cx.listener([](AppWindow& self, const terminal_keys::Interrupt&, ui::Window&, Cx& c) {
                // No command: the key copies, as it does elsewhere.
                if (!self.terminal->session.running) {
                    // Handling an action would normally end its journey; propagating passes it on
                    // to the next handler.
                    c.propagate();
                    return;
                }
                stop_terminal_command(self, c);
            }))
        .h(ui::px(kBarHeight))
        .flex_shrink_0()
        .w_full()
        .px(ui::rems(0.75f))
        .bg(r.chrome)
        .border_t_1()
        .border_color(r.border)
        .flex_row()
        .items_center()
        .gap(ui::rems(0.5f))
        .child(std::move(prompt))
        .child(ui::div()
                   .id("terminal-input-box")
                   .flex_1()
                   .min_w(ui::px(0))
                   .h_full()
                   .flex_row()
                   .items_center()
                   .overflow_hidden()
                   .child(t.terminal_input.entity))
        .child(
            chrome_chip("terminal-run-btn", r.accent, {.bg = r.border, .text = r.accent}, 8, 2, 4)
                .bg(r.surface)
                .border_1()
                .border_color(r.border)
                .on_click(on_chrome_click(
                    cx, [](AppWindow& s, ui::Window&, Cx& c) { submit_terminal_prompt(s, c); }))
                .child(ui::text(prefers_chinese(w.appearance->locale) ? "执行 ↵" : "Run ↵")));
}

}  // namespace

// Stacks a header and a prompt of fixed height around a log that takes the rest. In a box 400 px
// tall the two bars use 64, leaving 336 for the log, or 320 inside its padding, which shows about
// 15 rows. The folder name is worked out once here so that the header and the prompt agree.
ui::Div render_terminal_panel(AppWindow& w, TerminalHost host, float width_hint,
                              const ThemeRoles& r, Cx& cx) {
    const std::string name = vault_display_name(w.vault.root());
    return ui::div()
        .id("terminal-panel-main")
        .size_full()
        .bg(r.panel)
        .flex_col()
        .overflow_hidden()
        .child(render_header(w, name, r, cx))
        .child(render_log(w, host, width_hint, r, cx))
        .child(render_prompt(w, name, r, cx));
}

}  // namespace ombrix::app
