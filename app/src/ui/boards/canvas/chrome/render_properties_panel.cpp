// The canvas board's properties panel.
//
// Sections: pieces · node section · overview · the panel.

#include "ui/boards/canvas/chrome/render_properties_panel.hpp"

#include <fmt/core.h>

#include <cmath>
#include <memory>

#include "ombrix/canvas/connector_geometry.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/ui/elements.hpp"
#include "ui/app_window.hpp"
#include "ui/boards/canvas/chrome/chrome_widgets.hpp"
#include "ui/boards/canvas/chrome/render_connector_panel.hpp"

namespace ombrix::app {

namespace {

using canvas::BoardModel;
using canvas::CanvasEdge;
using canvas::CanvasNode;
namespace color = chrome::color;

// A label made only of whitespace counts as empty here, so both lists treat it like a missing
// label and show their fallback text instead of a blank.
bool core_trim_empty(std::string_view text) {
    return core::trim(text).empty();
}

// connection_list multiplies this by the row count, so every row must really be this high: 30 px
// is a 26 px row over 4 px of bottom padding, and 10 rows make 300 px.
constexpr float kConnectionRow = 30.0f;       // a row and the gap under it
// The floor holds only when there are enough rows to fill it; two rows still take 60 px.
constexpr float kConnectionListMin = 120.0f;  // the least a long list shows
// What sits above each list in the panel (header, cards, the list's title),
// so that a long list ends at the panel's bottom and scrolls by itself.
constexpr float kAboveOverviewList = 290.0f;
// Larger than the overview's figure because the card section puts the node card and the layer card
// above its list. Both figures are fixed estimates and nothing measures the real heights, so
// adjust them by hand when a card above a list gains or loses rows.
constexpr float kAboveCardList = 560.0f;

// ---- pieces ----

ui::Div card(std::string id, float gap) {
    // Without flex_shrink_0 the column holding the cards could squeeze them to fit its height
    // instead of overflowing and scrolling.
    return ui::div()
        .id(std::move(id))
        .flex_shrink_0()
        .flex_col()
        .gap(ui::px(gap))
        .p(ui::px(10))
        .rounded(ui::px(8))
        .bg(ui::rgb(color::kBase))
        .border_1()
        .border_color(ui::rgb(color::kSurface0));
}

// A key and its value on one line; a value too long for the panel ends in
// "…" and leaves the key whole.
ui::Div kv_row(std::string key, std::string value) {
    // The value needs min_w(0) because a flex item does not normally shrink below its content's
    // width, and truncate would then have nothing to cut. The key has flex_shrink_0, so all the
    // giving way falls on the value.
    return ui::div()
        .flex_row()
        .items_center()
        .justify_between()
        .gap(ui::px(8))
        .child(chrome::label(std::move(key), color::kSubtext).flex_shrink_0().whitespace_nowrap())
        .child(chrome::label(std::move(value), color::kText, true).min_w(ui::px(0)).truncate());
}

// Halves round away from zero: 12.5 gives "13" and -12.5 gives "-13". Going through an integer
// also turns -0.4 into "0" with no minus sign. Only the shown text is rounded; the model keeps its
// fractions.
std::string rounded(float v) {
    return fmt::format("{}", static_cast<long long>(std::llround(v)));
}

// flex_1 gives the buttons of a row equal shares whatever their text, which is why the horizontal
// padding is zero and the text is centred. The caller picks the text colour so that it can grey
// the button out.
ui::Div grow_button(std::string id, std::string text, uint32_t text_color, ui::ClickHandler click) {
    return chrome::chrome_button(std::move(id), std::move(text),
                                 {.text = text_color,
                                  .hover = color::kSurface0,
                                  .padding_x = 0,
                                  .padding_y = 2,
                                  .radius = 4},
                                 std::move(click))
        .flex_1()
        .flex()
        .justify_center();
}

// One connection row: its texts at both ends; the left one gives way and
// ends in "…" when the two do not fit, the right one only past 45 % of the
// row. A click selects the connector.
ui::Div connection_row(std::string id, std::string left, std::string right,
                       const chrome::BoardClicks& clicks, std::string edge_id) {
    // The handler keeps its own copy of the connector's id, not a reference to the edge, so it
    // still names the right connector if the document's edge list changes before the click.
    return ui::div()
        .id(std::move(id))
        .w_full()
        .text_size(ui::px(12))
        .flex_row()
        .items_center()
        .justify_between()
        .gap(ui::px(4))
        .py(ui::px(4))
        .px(ui::px(8))
        .rounded(ui::px(6))
        .bg(ui::rgb(color::kButton))
        .hover([](ui::StyleBuilder& s) { s.bg(ui::rgb(color::kSurface0)); })
        .cursor(ui::CursorStyle::PointingHand)
        .whitespace_nowrap()
        .overflow_hidden()
        .on_click(clicks([edge_id](BoardModel& m) { m.select_edge(edge_id, true); }))
        .child(chrome::label(std::move(left), color::kText).min_w(ui::px(0)).truncate())
        .child(chrome::label(std::move(right), color::kYellow)
                   .flex_shrink_0()
                   .max_w(ui::relative(0.45f))
                   .truncate());
}

// The height a list has below what sits above it: the panel is as high as
// the board surface beside it.
float list_room(const CanvasBoard& board, float above) {
    // 38 is the height of the header in render_properties_panel and must change with it. With a
    // surface 900 px high the overview list gets 900 - 38 - 290 = 572 px. The result can be
    // negative: 400 px with 560 above gives -198, which connection_list raises to its minimum.
    return board.model.viewport_size().y - 38.0f - above;
}

// A windowed list of connection rows: row `i` is made by `make(i)`.
ui::AnyElement connection_list(std::string id, std::size_t count, float room,
                               std::function<ui::Div(std::size_t)> make) {
    // The floor is applied first and the rows' own height caps the result, so a short list leaves
    // no empty space. With 572 px of room, 40 rows want 1200 and get 572, while 3 rows get 90;
    // with -198 px of room, 10 rows get 120.
    float height =
        std::min(std::max(kConnectionListMin, room), static_cast<float>(count) * kConnectionRow);
    // The list calls this function back with the range of rows it needs, `last` excluded, after
    // connection_list has returned. `make` is therefore moved into it, and whatever `make` uses
    // must be owned by it or outlive the list.
    return ui::uniform_list(std::move(id), count,
                            [make = std::move(make)](std::size_t first, std::size_t last,
                                                     ui::Window&, ui::App&) {
                                std::vector<ui::AnyElement> out;
                                for (std::size_t i = first; i < last; ++i) {
                                    // The wrapper fixes the height at kConnectionRow whatever the
                                    // row's content, which keeps the rows uniform and the height
                                    // computed above correct. The gap between rows is padding
                                    // inside the wrapper, so it is already counted.
                                    out.push_back(ui::div()
                                                      .w_full()
                                                      .h(ui::px(kConnectionRow))
                                                      .pb(ui::px(4))
                                                      .flex_col()
                                                      .child(make(i)));
                                }
                                return out;
                            })
        .w_full()
        .h(ui::px(height))
        .flex_shrink_0();
}

// The Chinese text on a Chinese board, else the English.
const char* tr(bool zh, const char* chinese, const char* english) {
    // Returns one of the two pointers without copying, so the caller's strings must outlive the
    // use of the result; the calls here pass literals.
    return zh ? chinese : english;
}

// "2卡 · 1线"; in English "2 cards · 1 link", one of each in the singular.
std::string inspector_counts(std::size_t cards, std::size_t links, bool zh) {
    // Chinese needs no plural form. In English only exactly one is singular, so an empty board
    // reads "0 cards · 0 links".
    if (zh) return fmt::format("{}卡 · {}线", cards, links);
    return fmt::format("{} {} · {} {}", cards, cards == 1 ? "card" : "cards", links,
                       links == 1 ? "link" : "links");
}

// The type is compared exactly, and whatever is not one of the three named kinds gets the general
// card title, so a new node type still shows a heading.
const char* kind_title(const std::string& type, bool zh) {
    if (type == "file") return tr(zh, "选中: 笔记卡片", "Selected: Note Card");
    if (type == "group") return tr(zh, "选中: 分组", "Selected: Group");
    if (type == "image") return tr(zh, "选中: 图片卡片", "Selected: Image Card");
    return tr(zh, "选中: 卡片", "Selected: Card");
}

// ---- node section ----

void node_section(ui::Div& body, CanvasBoard& board, const CanvasNode& node, bool zh,
                  WindowCx& cx) {
    // The actions built with this carry no node id: they act on whatever the model has selected
    // when the click arrives. The lambda captures by reference and is used only while this
    // function runs; the handlers it returns are what the buttons keep.
    auto click = [&](chrome::BoardAction a) {
        return chrome::on_board_click(board, cx, std::move(a));
    };
    // Locking only changes the colour of the step buttons. Their handlers stay attached, so what a
    // click does to a locked card is decided by the model's move and resize methods.
    uint32_t step_text = node.locked ? color::kSurface2 : color::kText;
    // Takes offsets, not target positions. Y grows downwards, so the up arrow passes -28 and the
    // down arrow 28.
    auto nudge = [&](const char* id, const char* text, float dx, float dy) {
        return grow_button(id, text, step_text,
                           click([dx, dy](BoardModel& m) { m.move_selected_nudge(dx, dy); }));
    };
    // Passes changes in width and height, one of them zero for each button: 30 per step in width
    // and 24 in height. Any limit on the resulting size is for the model to apply.
    auto size = [&](const char* id, const char* text, float dw, float dh) {
        return grow_button(id, text, step_text,
                           click([dw, dh](BoardModel& m) { m.resize_selected(dw, dh); }));
    };
    // Default clears the colour by passing nullopt instead of a colour code. Its background is the
    // lighter one while the node has no colour, which marks it as the current choice.
    ui::Div colors =
        ui::div().flex_row().flex_wrap().items_center().gap(ui::px(6)).child(chrome::chrome_button(
            "inspector-node-color-default", tr(zh, "默认", "Default"),
            {.background = node.color ? color::kButton : color::kSurface1,
             .padding_x = 6,
             .padding_y = 2,
             .radius = 4},
            click([](BoardModel& m) { m.set_selected_node_color(std::nullopt); })));
    // An unset colour equals no preset code, so no swatch is marked then. A colour outside the
    // presets marks neither a swatch nor the default button.
    for (const chrome::ColorPreset& p : chrome::kColorPresets) {
        colors.child(chrome::color_swatch(fmt::format("inspector-node-color-{}", p.code), p.swatch,
                                          2,
                                          node.color == p.code ? color::kRosewater : color::kCrust,
                                          click([code = std::string(p.code)](BoardModel& m) {
                                              // `code` is the handler's own string copied from the
                                              // preset, since the click comes long after the loop
                                              // has ended.
                                              m.set_selected_node_color(code);
                                          })));
    }
    // The text and fill show the present state, not what a click will do: a locked card reads
    // "On". The click toggles in the model, so it needs no state captured from this render.
    ui::Div lock =
        chrome::chrome_button("inspector-node-lock-toggle",
                              node.locked ? tr(zh, "开启 🔒", "On 🔒") : tr(zh, "关闭", "Off"),
                              {.background = node.locked ? color::kYellow : color::kButton,
                               .text = node.locked ? color::kCrust : color::kText,
                               .padding_x = 8,
                               .padding_y = 2,
                               .radius = 4},
                              click([](BoardModel& m) { m.toggle_lock_selected(); }));

    // `child` is called for its effect on `body`, which the caller passed by reference, so the
    // order of these calls is the order of the cards in the panel. Values are formatted once from
    // the node as it is now; a change shows at the next render.
    body.child(
        card("inspector-node-card", 8)
            .child(chrome::label(kind_title(node.type, zh), color::kBlue, true))
            .child(kv_row(tr(zh, "名称", "Name"), canvas::node_shown_title(node)))
            .child(kv_row(tr(zh, "位置", "Position"),
                          fmt::format("{}, {}", rounded(node.x), rounded(node.y))))
            .child(ui::div()
                       .flex_row()
                       .gap(ui::px(4))
                       .child(nudge("x-", "←", -28, 0))
                       .child(nudge("x+", "→", 28, 0))
                       .child(nudge("y-", "↑", 0, -28))
                       .child(nudge("y+", "↓", 0, 28)))
            .child(kv_row(tr(zh, "尺寸", "Size"),
                          fmt::format("{} × {}", rounded(node.width), rounded(node.height))))
            .child(ui::div()
                       .flex_row()
                       .gap(ui::px(4))
                       .child(size("w-", tr(zh, "宽-", "W-"), -30, 0))
                       .child(size("w+", tr(zh, "宽+", "W+"), 30, 0))
                       .child(size("h-", tr(zh, "高-", "H-"), 0, -24))
                       .child(size("h+", tr(zh, "高+", "H+"), 0, 24)))
            .child(kv_row(tr(zh, "颜色", "Colour"), chrome::color_preset_name(node.color, zh)))
            .child(std::move(colors))
            .child(ui::div()
                       .flex_row()
                       .items_center()
                       .justify_between()
                       .child(chrome::label(tr(zh, "锁定", "Locked"), color::kSubtext))
                       .child(std::move(lock))));

    using canvas::LayerMove;
    // The mode is captured by value because `layer` and its parameters are gone by the time a
    // button is clicked.
    auto layer = [&](const char* id, const char* text, LayerMove mode) {
        return chrome::chrome_button(
            id, text, {.hover = color::kSurface0, .padding_x = 8, .padding_y = 2, .radius = 4},
            click([mode](BoardModel& m) { m.move_selected_layer(mode); }));
    };
    // The row wraps, so the longer English names can move to a second line in the narrow panel
    // instead of being cut off.
    body.child(
        card("inspector-layer-card", 6)
            .child(chrome::label(tr(zh, "图层顺序", "Layer Order"), color::kText, true))
            .child(ui::div()
                       .flex_row()
                       .flex_wrap()
                       .gap(ui::px(4))
                       .child(layer("ins-front", tr(zh, "置顶", "To Front"), LayerMove::ToFront))
                       .child(layer("ins-fwd", tr(zh, "上移", "Forward"), LayerMove::Forward))
                       .child(layer("ins-bwd", tr(zh, "下移", "Backward"), LayerMove::Backward))
                       .child(layer("ins-back", tr(zh, "置底", "To Back"), LayerMove::ToBack))));

    // Connections of the card, each once, in document order.
    auto connected = std::make_shared<std::vector<const CanvasEdge*>>();
    // This is the list's own copy of the edges. `connected` holds plain pointers into it, so the
    // two belong together: the row builder must hold both, and this copy must not be modified
    // while the pointers are in use.
    auto edges = std::make_shared<canvas::CowList<CanvasEdge>>(board.model.document().edges);
    // The loop runs over the copy, not the document, since the stored pointers must stay valid as
    // long as the copy lives. One test covers both ends, so a connector from a card to itself is
    // added once.
    for (const CanvasEdge& e : *edges) {
        if (e.from_node == node.id || e.to_node == node.id) connected->push_back(&e);
    }
    // fmt::runtime is needed because the format string is picked while running and cannot be
    // checked at compile time. Both translations must keep one placeholder for the count; a
    // mismatched one would only show up as an exception here.
    ui::Div header = ui::div().flex_row().items_center().justify_between().child(chrome::label(
        fmt::format(fmt::runtime(tr(zh, "关联连线 ({})", "Connections ({})")), connected->size()),
        color::kText, true));
    // Offered only when there is something to cut. The action names no card and works on the
    // primary one, which is the card shown here, as render_properties_panel looks it up by the
    // primary id.
    if (!connected->empty()) {
        header.child(ui::div()
                         .id("inspector-disconnect-all")
                         .text_color(ui::rgb(color::kRed))
                         .cursor(ui::CursorStyle::PointingHand)
                         .on_click(click([](BoardModel& m) { m.disconnect_primary(); }))
                         .child(std::string(tr(zh, "全部断开", "Disconnect All"))));
    }
    ui::Div links = card("inspector-links-card", 6).child(std::move(header));
    // An empty list would get a height of zero, so a hint on how to connect cards takes its place.
    if (connected->empty()) {
        links.child(
            chrome::label(tr(zh, "暂无连线，可切换顶部“🔗 连线”连接卡片",
                             "No connections yet: use “🔗 Connect” at the top to link cards"),
                          color::kOverlay));
    } else {
        // Made here because the row builder receives only an index and has no WindowCx with which
        // to make click handlers later.
        chrome::BoardClicks clicks(board, cx);
        CanvasBoard* b = &board;
        // Copied because `node` is a reference into the document, while the rows are built after
        // this function has returned. The board is captured as a pointer for the same reason and
        // must outlive the list.
        std::string self = node.id;
        links.child(connection_list(
            "inspector-node-edges", connected->size(), list_room(board, kAboveCardList),
            [b, connected, edges, clicks, self, zh](std::size_t i) {
                const CanvasEdge& e = *(*connected)[i];
                // A connector from the card to itself counts as outgoing and names the card as its
                // target. For the others the title is that of the far end, so from card A an edge
                // A to B reads "→ B", and from card B it reads "← A".
                bool outgoing = e.from_node == self;
                std::string left =
                    fmt::format("{} {}", outgoing ? "→" : "←",
                                connection_end_title(*b, outgoing ? e.to_node : e.from_node));
                // The test ignores surrounding whitespace, but the label is shown as stored. The
                // null check must come first, since the label is optional.
                bool labelled = e.label && !core_trim_empty(*e.label);
                return connection_row(
                    "inspector-node-edge-" + e.id, std::move(left),
                    labelled ? *e.label : std::string(tr(zh, "无标签", "No label")), clicks, e.id);
            }));
    }
    body.child(std::move(links));
}

// ---- overview ----

void overview(ui::Div& body, CanvasBoard& board, bool zh, WindowCx& cx) {
    const BoardModel& m = board.model;
    const canvas::CanvasDocument& doc = m.document();
    // The node count takes in every type, groups included. Zoom is kept as a factor and shown as a
    // percentage: 1.25 becomes "125%".
    body.child(
        card("inspector-overview-card", 6)
            .child(chrome::label(tr(zh, "画布概览", "Canvas Overview"), color::kText, true))
            .child(kv_row(tr(zh, "总节点", "Cards"), fmt::format("{}", doc.nodes.size())))
            .child(kv_row(tr(zh, "总连线", "Connections"), fmt::format("{}", doc.edges.size())))
            .child(kv_row(tr(zh, "网格吸附", "Grid Snap"),
                          m.snap_to_grid() ? tr(zh, "开启", "On") : tr(zh, "关闭", "Off")))
            .child(
                kv_row(tr(zh, "视图缩放", "Zoom"), fmt::format("{}%", rounded(m.zoom() * 100.0f))))
            .child(ui::div().pt(ui::px(4)).child(chrome::label(
                tr(zh, "点击任意卡片或连线中间的圆点标签，可在此查看并编辑属性。",
                   "Click a card or a connector's middle dot to see and edit it here."),
                color::kOverlay))));
    ui::Div all =
        card("inspector-all-edges-card", 6)
            .child(chrome::label(tr(zh, "全部连线", "All Connections"), color::kText, true));
    if (doc.edges.empty()) {
        all.child(chrome::label(tr(zh, "暂无连线", "No connections"), color::kOverlay));
    } else {
        // A copy shared with the row builder, so that indices from 0 to the count taken below stay
        // valid even if the document's list shrinks before a row is built.
        auto edges = std::make_shared<canvas::CowList<CanvasEdge>>(doc.edges);
        chrome::BoardClicks clicks(board, cx);
        CanvasBoard* b = &board;
        // The count and the rows come from the same copy. With 572 px of room, 19 rows of 30 px
        // fit in full and the rest are reached by scrolling the list.
        all.child(connection_list(
            "inspector-all-edges", edges->size(), list_room(board, kAboveOverviewList),
            [b, edges, clicks, zh](std::size_t i) {
                const CanvasEdge& e = (*edges)[i];
                std::string right;
                // A label with visible text wins over the arrow style, so a labelled connector
                // does not show its arrow here. After "both" and "none", any other arrow value
                // counts as one way.
                if (e.label && !core_trim_empty(*e.label)) {
                    right = *e.label;
                } else if (e.arrow == "both") {
                    right = tr(zh, "双向 ↔", "Both ↔");
                } else if (e.arrow == "none") {
                    right = tr(zh, "无箭头 —", "No Arrow —");
                } else {
                    right = tr(zh, "单向 →", "One Way →");
                }
                // The left text always gives the stored order, from source to target, whatever the
                // arrow style says; the style appears only in the right text.
                return connection_row("inspector-edge-item-" + e.id,
                                      fmt::format("{} → {}", connection_end_title(*b, e.from_node),
                                                  connection_end_title(*b, e.to_node)),
                                      std::move(right), clicks, e.id);
            }));
    }
    body.child(std::move(all));
}

}  // namespace

// ---- the panel ----

ui::Div render_properties_panel(CanvasBoard& board, bool zh, WindowCx& cx) {
    const BoardModel& m = board.model;
    const canvas::CanvasDocument& doc = m.document();
    // The zero basis and zero minimum height let the body take exactly what the header leaves, so
    // content that is too tall scrolls inside it instead of stretching the panel.
    ui::Div body = ui::div()
                       .id("canvas-inspector-scroll")
                       .flex_grow()
                       .flex_shrink()
                       .flex_basis(ui::px(0))
                       .min_h(ui::px(0))
                       .w_full()
                       .overflow_y_scroll()
                       .p(ui::px(12))
                       .flex_col()
                       .gap(ui::px(12));
    // The id is checked before it is dereferenced, and the lookup may still find no node; then no
    // card section is added.
    if (m.primary_node_id()) {
        if (const CanvasNode* node = m.find_node(*m.primary_node_id())) {
            node_section(body, board, *node, zh, cx);
        }
    }
    // Independent of the card test above, so with both a primary card and a selected connector the
    // two sections appear together, the card first.
    if (m.selected_edge_id()) {
        for (const CanvasEdge& e : doc.edges) {
            if (e.id == *m.selected_edge_id()) {
                body.child(render_connector_panel(board, e, zh, cx));
                break;
            }
        }
    }
    // Depends on both ids being unset, so a single selected card or connector is enough to replace
    // the overview.
    if (!m.primary_node_id() && !m.selected_edge_id()) overview(body, board, zh, cx);

    // The header is a sibling of the scrolling body, so it stays in place while the body moves.
    // Its 38 px are subtracted again in list_room, and flex_shrink_0 keeps that figure true.
    ui::Div header =
        ui::div()
            .h(ui::px(38))
            .flex_shrink_0()
            .px(ui::px(14))
            .border_b_1()
            .border_color(ui::rgb(color::kSurface0))
            .flex_row()
            .items_center()
            .justify_between()
            .child(
                ui::div()
                    .flex_row()
                    .items_center()
                    .gap(ui::px(8))
                    .child(chrome::label(tr(zh, "属性面板", "Properties"), color::kText, true))
                    .child(chrome::label(inspector_counts(doc.nodes.size(), doc.edges.size(), zh),
                                         color::kOverlay)
                               .id("inspector-counts")))
            .child(ui::div()
                       .id("inspector-collapse-btn")
                       .px(ui::px(6))
                       .py(ui::px(2))
                       .rounded(ui::px(4))
                       .text_size(ui::px(12))
                       .font_weight(700)
                       .text_color(ui::rgb(color::kOverlay))
                       .cursor(ui::CursorStyle::PointingHand)
                       .hover([](ui::StyleBuilder& s) {
                           s.bg(ui::rgb(color::kButton)).text_color(ui::rgb(color::kText));
                       })
                       .on_click(chrome::on_board_click(
                           board, cx, [](BoardModel& bm) { bm.set_show_inspector(false); }))
                       .child("»"));

    // The full height bounds the column, which is what makes the body scroll. The fixed width with
    // flex_shrink_0 means that the panel does not give way when space beside the board is short.
    return chrome::keep_pointer(ui::div()
                                    .id("canvas-property-inspector")
                                    .w(ui::px(264))
                                    .h_full()
                                    .flex_shrink_0()
                                    .bg(ui::rgb(color::kMantle))
                                    .border_l_1()
                                    .border_color(ui::rgb(color::kSurface0))
                                    .flex_col()
                                    .overflow_hidden()
                                    .text_size(ui::px(12))
                                    .child(std::move(header))
                                    .child(std::move(body)));
}

}  // namespace ombrix::app
