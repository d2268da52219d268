/*
 * Draws the tree of split panes. A split divides its box between two subtrees with a draggable
 * divider between them, and the recursion ends at single panes. The active pane draws the window's
 * live document, while the others draw a placeholder from their stored snapshot and become active
 * when pressed. On the way down each node receives its share of the whole area, from which a pane
 * works out its pixel width and so which header buttons fit.
 */
#include "ui/panes/render_pane_group.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <span>

#include "i18n/locale.hpp"
#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/window.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/chrome/chrome_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/document/render_document_view.hpp"
#include "ui/panes/pane_commands.hpp"
#include "ui/panes/pane_header_fit.hpp"
#include "ui/panes/panes_state.hpp"

namespace ombrix::app {

namespace {

using workspace::SplitDirection;
using Cx = ui::Context<AppWindow>;

// Thickness in px, measured across the dividing line. The shares handed to the panes are fractions
// of the box and do not count it.
constexpr float kDividerSize = 5;

// Gives a child its fraction of the split's box along the split axis and the full size across it.
// Horizontal means side by side, so there the fraction applies to the width. Both layers clip,
// which keeps wide content from spilling over the divider.
ui::Div wrap_child(ui::Div child, SplitDirection direction, float fraction) {
    ui::Div outer = ui::div().overflow_hidden();
    if (direction == SplitDirection::Horizontal) {
        outer.w(ui::relative(fraction)).h_full();
    } else {
        outer.h(ui::relative(fraction)).w_full();
    }
    return std::move(outer).child(ui::div().size_full().overflow_hidden().child(std::move(child)));
}

// `box_share` is the part of the whole editor area that this split's box covers along its axis. It
// is only stored with the drag, beside the ratio the split had when it was drawn.
ui::Div render_divider(const workspace::Split& split, float box_share, const ThemeRoles& r,
                       Cx& cx) {
    bool horizontal = split.direction == SplitDirection::Horizontal;
    ui::Div d = ui::div().id(
        fmt::format("split-divider-{}-{}", horizontal ? "h" : "v", split.id.to_string()));
    if (horizontal) {
        d.w(ui::px(kDividerSize)).h_full().cursor(ui::CursorStyle::ResizeColumn);
    } else {
        d.w_full().h(ui::px(kDividerSize)).cursor(ui::CursorStyle::ResizeRow);
    }
    // Copied out of the theme so that the hover closure holds the colour itself and not a
    // reference to `r`.
    auto accent = r.accent;
    return std::move(d)
        .bg(r.divider)
        .hover([accent](ui::StyleBuilder& s) { s.bg(accent); })
        .on_mouse_down(ui::MouseButton::Left,
                       cx.listener([id = split.id, direction = split.direction, ratio = split.ratio,
                                    box_share](AppWindow& self, const ui::MouseDownEvent& e,
                                               ui::Window&, Cx& wcx) {
                           wcx.stop_propagation();
                           float coord = direction == SplitDirection::Horizontal ? e.position.x
                                                                                 : e.position.y;
                           // Pressing only records where the drag starts. The id, direction and
                           // ratio are copies captured when the divider was drawn, so nothing here
                           // points into the pane tree, which may have changed since; the pointer
                           // coordinate alone is read at the press.
                           self.chrome->panel_resize_drag.value =
                               PanelDrag::PaneSplit{direction, id, coord, ratio, box_share};
                           wcx.notify();
                       }));
}

ui::Div render_split(AppWindow& w, const workspace::Split& split, PaneBoxShare share,
                     const ThemeRoles& r, Cx& cx) {
    bool horizontal = split.direction == SplitDirection::Horizontal;
    PaneBoxShare first = share, second = share;
    // The share of the whole box, taken before the ratio is applied, because the divider moves
    // within the box and not within one child.
    float along = horizontal ? share.width : share.height;
    if (horizontal) {
        first.width *= split.ratio;
        second.width *= 1 - split.ratio;
    } else {
        first.height *= split.ratio;
        second.height *= 1 - split.ratio;
    }
    ui::Div box = ui::div().size_full();
    if (horizontal) {
        box.flex_row();
    } else {
        box.flex_col();
    }
    return std::move(box)
        .child(wrap_child(render_pane_group(w, *split.first, first, r, cx), split.direction,
                          split.ratio))
        .child(render_divider(split, along, r, cx))
        .child(wrap_child(render_pane_group(w, *split.second, second, r, cx), split.direction,
                          1 - split.ratio));
}

ui::Div pane_container() {
    return ui::div().flex_1().w_full().h_full().flex_col().overflow_hidden();
}

// A pane covering half of a 1000 px area gets a `pane_width` of 498. An unknown area width (0 or
// less) gives 0, which the header fitting reads as "show everything".
ui::Div render_pane(AppWindow& w, const workspace::Pane& pane, PaneBoxShare share,
                    const ThemeRoles& r, Cx& cx) {
    // The pane's border takes a pixel on each side.
    float pane_width = share.area_width > 0 ? share.area_width * share.width - 2 : 0;
    const workspace::WorkspaceState& ws = w.panes->workspace;
    // A lone pane has neither border nor header, so its close and split buttons appear only once
    // there is a second pane.
    bool several = ws.center_panes.pane_count() > 1;
    if (pane.id == ws.active_pane_id) {
        ui::Div container = pane_container();
        if (several) {
            container.border_1().border_color(r.accent).child(
                render_pane_mini_header(w, pane, true, pane_width, r, cx));
        }
        return std::move(container).child(
            ui::div().flex_1().w_full().h_full().overflow_hidden().child(
                render_editor_view(w, r, cx)));
    }
    // Looked up with `find` so that drawing never adds an entry. A pane without a stored snapshot
    // passes null on and gets the hint to open a note.
    auto it = w.panes->pane_snapshots.find(pane.id);
    const PaneSnapshot* snapshot = it == w.panes->pane_snapshots.end() ? nullptr : &it->second;
    return pane_container()
        .id(fmt::format("inactive-pane-{}", pane.id.to_string()))
        .border_1()
        .border_color(r.border)
        .on_mouse_down(
            ui::MouseButton::Left,
            cx.listener([id = pane.id](AppWindow& self, const ui::MouseDownEvent&, ui::Window&,
                                       Cx& wcx) { focus_pane(self, id, wcx); }))
        .child(render_pane_mini_header(w, pane, false, pane_width, r, cx))
        .child(render_inactive_pane_body(w, snapshot, pane.id, r));
}

// One row of the header's button table. `act` is a plain function pointer, so the lambdas assigned
// to it cannot capture anything and must get the window, pane id and context as arguments.
struct HeaderButton {
    const char* prefix;
    const char* zh;
    const char* en;
    ui::Rgba colour;
    ui::Rgba hover;
    void (*act)(AppWindow&, const workspace::Uuid&, Cx&);
};

}  // namespace

// A node that is not a split is taken to be a pane and dereferenced without a check, so a node
// must hold one of the two.
ui::Div render_pane_group(AppWindow& w, const workspace::PaneGroup& node, PaneBoxShare share,
                          const ThemeRoles& r, Cx& cx) {
    if (const workspace::Split* split = node.as_split())
        return render_split(w, *split, share, r, cx);
    return render_pane(w, *node.as_pane(), share, r, cx);
}

ui::Div render_pane_mini_header(AppWindow& w, const workspace::Pane& pane, bool active,
                                float pane_width, const ThemeRoles& r, Cx& cx) {
    const bool zh = prefers_chinese(w.appearance->locale);
    std::string title;
    // The active pane's title comes from the live document. Another pane uses its snapshot, then
    // the title of its active tab, then a fixed text. Where `panel_view_title` returns a title for
    // the view kind, that one replaces the document's.
    if (active) {
        title = w.doc->title;
        if (auto own = panel_view_title(w.doc->view_kind, w.appearance->locale)) title = *own;
    } else if (auto it = w.panes->pane_snapshots.find(pane.id);
               it != w.panes->pane_snapshots.end()) {
        title = it->second.title;
        if (auto own = panel_view_title(it->second.view_kind, w.appearance->locale)) title = *own;
    } else if (const workspace::TabItem* tab = pane.active_item()) {
        title = tab->title;
    } else {
        title = zh ? "空白窗格" : "Empty pane";
    }
    // The order must match the indices used by the fitting code: split right, split down, agent,
    // terminal, close. `button_widths` and `fit.shown` are indexed the same way, and the loops
    // below read exactly `kPaneHeaderButtons` rows. The four split actions ignore the pane id and
    // work on the active pane; only close uses it.
    const HeaderButton buttons[] = {
        {"split-h-pane", "◧ 垂直拆分", "◧ Split Right", r.accent, r.border,
         [](AppWindow& s, const workspace::Uuid&, Cx& c) {
             split_active_pane(s, SplitDirection::Horizontal, c);
         }},
        {"split-v-pane", "⬒ 水平拆分", "⬒ Split Down", r.accent, r.border,
         [](AppWindow& s, const workspace::Uuid&, Cx& c) {
             split_active_pane(s, SplitDirection::Vertical, c);
         }},
        {"split-ai-pane", "🤖 联动AI", "🤖 Split AI", r.teal, r.border,
         [](AppWindow& s, const workspace::Uuid&, Cx& c) {
             split_pane_with_ai(s, SplitDirection::Horizontal, c);
         }},
        {"split-term-pane", "💻 终端", "💻 Split Terminal", r.success, r.border,
         [](AppWindow& s, const workspace::Uuid&, Cx& c) {
             split_pane_with_terminal(s, SplitDirection::Vertical, c);
         }},
        {"close-split-pane", "✕ 关闭", "✕ Close", r.danger, r.border_strong,
         [](AppWindow& s, const workspace::Uuid& id, Cx& c) { close_split_pane(s, id, c); }},
    };
    // The mark and the click hint are part of the label, so they count in the measured title width
    // and are cut along with the title.
    std::string label =
        active ? fmt::format("● {}", title)
               : fmt::format("○ {} {}", title, zh ? "(点击激活此窗格)" : "(click to activate)");

    // Fit the header to the pane: measure the title and the buttons.
    constexpr float kTextSize = 12;      // 0.75 rem
    // These are the px equivalents, at 16 px per rem, of the text size and padding set on the
    // buttons below. Change them together, or the measured widths no longer match what is drawn.
    constexpr float kButtonPadding = 6;  // 0.375 rem each side
    ui::TextSystem& text = cx.app().text_system();
    PaneHeaderMeasures measures{.header_width = pane_width};
    // With an unknown width the measuring is skipped and the zeros stay, since the fitting then
    // ignores them.
    if (pane_width > 0) {
        ui::Font bold;
        bold.weight = ui::FontWeight{ui::FontWeight::BOLD};
        measures.title_width = text.shape_line(label, bold, kTextSize).width();
        for (size_t i = 0; i < kPaneHeaderButtons; ++i) {
            const char* name = zh ? buttons[i].zh : buttons[i].en;
            measures.button_widths[i] =
                text.shape_line(name, ui::Font{}, kTextSize).width() + 2 * kButtonPadding;
        }
    }
    PaneHeaderFit fit = fit_pane_header(measures);

    // The button row does not shrink, so a lack of room falls on the title. Its gap of 0.375 rem
    // and its left margin correspond to the button gap and title gap that the fitting subtracts.
    ui::Div row = ui::div()
                      .flex_row()
                      .items_center()
                      .gap(ui::rems(0.375f))
                      .flex_shrink_0()
                      .ml(ui::px(kPaneHeaderTitleGap));
    std::string id = pane.id.to_string();
    for (size_t i = 0; i < kPaneHeaderButtons; ++i) {
        if (!fit.shown[i]) continue;
        const HeaderButton& b = buttons[i];
        // `b` refers to the local table, which is gone when the handlers run, so the hover colour,
        // the action and the pane id are each captured by value.
        auto hover = b.hover;
        row.child(ui::div()
                      .id(fmt::format("{}-{}", b.prefix, id))
                      .py(ui::rems(0.125f))
                      .px(ui::rems(0.375f))
                      .rounded(ui::rems(0.25f))
                      .flex_shrink_0()
                      .whitespace_nowrap()
                      .cursor_pointer()
                      .text_size(ui::rems(0.75f))
                      .text_color(b.colour)
                      .hover([hover](ui::StyleBuilder& s) { s.bg(hover); })
                      .on_click(cx.listener([act = b.act, pane_id = pane.id](AppWindow& self,
                                                                             const ui::ClickEvent&,
                                                                             ui::Window&, Cx& wcx) {
                          wcx.stop_propagation();
                          act(self, pane_id, wcx);
                      }))
                      .child(ui::text(zh ? b.zh : b.en)));
    }
    // A minimum width of 0 lets the title shrink below its text's natural width; without it a flex
    // item would hold that width and the ellipsis could not take effect.
    ui::Div title_box = ui::div()
                            .id(fmt::format("pane-title-{}", id))
                            .flex_shrink()
                            .min_w(ui::px(0))
                            .text_size(ui::rems(0.75f))
                            .font_weight(ui::FontWeight{ui::FontWeight::BOLD})
                            .text_color(active ? r.accent : r.text_muted)
                            .truncate();
    // With an unknown width the allowance is infinite, so no limit is set at all.
    if (pane_width > 0) title_box.max_w(ui::px(fit.title_max_width));
    return ui::div()
        .h(ui::px(28))
        .w_full()
        .flex_shrink_0()
        .px(ui::rems(0.75f))
        .bg(active ? r.surface : r.panel_deep)
        .border_b_1()
        .border_color(active ? r.accent : r.border)
        .flex_row()
        .items_center()
        .justify_between()
        .overflow_hidden()
        .child(std::move(title_box).child(ui::text(label)))
        .child(std::move(row));
}

// Draws from the snapshot alone, never from the live document, so the pane keeps showing what it
// held when it was left.
ui::Div render_inactive_pane_body(const AppWindow& w, const PaneSnapshot* s,
                                  const workspace::Uuid& pane_id, const ThemeRoles& r) {
    const bool zh = prefers_chinese(w.appearance->locale);
    if (!s) {
        return ui::div()
            .flex_1()
            .p(ui::rems(1.5f))
            .child(ui::div()
                       .text_size(ui::rems(0.75f))
                       .text_color(r.text_faint)
                       .child(ui::text(zh ? "点击左侧文件树打开另一篇文档到当前窗格"
                                          : "Open a note from the file tree into this pane")));
    }
    if (s->view_kind == ViewKind::Markdown) {
        ui::Div scroll = ui::div()
                             .id(fmt::format("inactive-scroll-{}", pane_id.to_string()))
                             .flex_1()
                             .overflow_y_scroll()
                             .py(ui::rems(1.5f))
                             .px(ui::rems(2))
                             .flex_col()
                             .gap(ui::rems(0.75f))
                             .child(ui::div()
                                        .text_size(ui::rems(1.25f))
                                        .font_weight(ui::FontWeight{ui::FontWeight::BOLD})
                                        .text_color(r.accent_alt)
                                        .pb(ui::rems(0.5f))
                                        .border_b_1()
                                        .border_color(r.border)
                                        .child(ui::text(s->title)));
        // The placeholder shows the start of the note: a pane is never
        // taller than this many blocks, and a long note stays cheap to draw.
        constexpr size_t kShownBlocks = 300;
        // Taking the smaller number keeps `first` within the span, where asking for more than it
        // holds is undefined: 1000 blocks show 300, and 12 show 12.
        size_t shown = std::min(s->document.blocks.size(), kShownBlocks);
        for (const auto& block : std::span(s->document.blocks).first(shown)) {
            // Headings of all levels share one size here, while other blocks follow the preview
            // font size setting. Each block is drawn as plain text.
            bool heading = block.kind.is<markdown::BlockKind::Heading>();
            ui::Div line = ui::div();
            if (heading) {
                line.text_size(ui::px(18))
                    .font_weight(ui::FontWeight{ui::FontWeight::BOLD})
                    .text_color(r.heading);
            } else {
                line.text_size(ui::px(w.appearance->preview_font_size))
                    .font_weight(ui::FontWeight{ui::FontWeight::NORMAL})
                    .text_color(r.text_soft);
            }
            scroll.child(std::move(line).child(ui::text(block.text)));
        }
        return scroll;
    }
    std::string text;
    ui::Rgba colour = r.text_muted;
    // (Chinese, English) forms of the placeholder: the kind and the action
    // a click offers.
    auto says = [&](const char* chinese, const char* english) {
        // The format string is picked at run time, hence `fmt::runtime`, which gives up the
        // compile-time check: both forms must be valid for a single argument. The title is that
        // argument, so braces in it are printed as they are.
        return fmt::format(fmt::runtime(zh ? chinese : english), s->title);
    };
    switch (s->view_kind) {
        case ViewKind::Canvas:
            text = says("🧩 白板预览: {} （点击此窗格即可交互编辑）",
                        "🧩 Canvas preview: {} (click this pane to edit)");
            break;
        case ViewKind::Drawing:
            text = says("🎨 画板预览: {} （点击此窗格即可交互绘制）",
                        "🎨 Drawing preview: {} (click this pane to draw)");
            break;
        case ViewKind::Base:
            text = says("📊 数据库预览: {} （点击此窗格即可筛选编辑）",
                        "📊 Base preview: {} (click this pane to filter and edit)");
            break;
        case ViewKind::Image:
            text = says("🖼️ 图片预览: {} （点击此窗格即可查看）",
                        "🖼️ Image preview: {} (click this pane to view)");
            break;
        case ViewKind::Pdf:
            text = says("📑 PDF 文档: {} （点击此窗格即可阅读）",
                        "📑 PDF: {} (click this pane to read)");
            break;
        case ViewKind::Other:
            text = says("📎 文件预览: {} （点击此窗格即可查看）",
                        "📎 File preview: {} (click this pane to view)");
            break;
        // The agent and terminal texts name no document, so they bypass `says` and bring their own
        // colour.
        case ViewKind::AgentChat:
            text = zh ? "🤖 AI 助手 （点击此窗格继续对话）"
                      : "🤖 AI Chat (click this pane to continue the conversation)";
            colour = r.teal;
            break;
        // Markdown has returned above, so among the kinds this leaves the terminal. A newly added
        // view kind without a case of its own would also get this text.
        default:
            text = zh ? "💻 终端 （点击此窗格继续执行命令）"
                      : "💻 Terminal (click this pane to run more commands)";
            colour = r.success;
            break;
    }
    return ui::div()
        .flex_1()
        .p(ui::rems(2))
        .child(ui::div()
                   .text_size(ui::rems(0.875f))
                   .text_color(colour)
                   .child(ui::text(std::move(text))));
}

}  // namespace ombrix::app
