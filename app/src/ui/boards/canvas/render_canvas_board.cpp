// The canvas board's frame: the surface and its pointer input, the layers
// over it, the viewport strip and the card editor overlay. Cards and
// connector badges are built only where they meet the surface.
//
// Sections: helpers · badges · viewport strip · editor overlay · the board.

#include "ui/boards/canvas/render_canvas_board.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "i18n/locale.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/canvas/connector_geometry.hpp"
#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/window.hpp"
#include "ui/app_menu.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/boards/boards_state.hpp"
#include "ui/boards/edit_menu_keys.hpp"
#include "ui/boards/canvas/canvas_board_palette.hpp"
#include "ui/boards/canvas/chrome/render_floating_bar.hpp"
#include "ui/boards/canvas/chrome/render_properties_panel.hpp"
#include "ui/boards/canvas/chrome/render_picker_overlays.hpp"
#include "ui/boards/canvas/chrome/render_top_toolbar.hpp"
#include "ui/boards/canvas/paint_board_layer.hpp"
#include "ui/boards/canvas/render_node_card.hpp"
#include "ui/boards/render_board_notice.hpp"
#include "ui/preview/decoded_pictures.hpp"

namespace ombrix::app {

namespace canvas_pal = canvas_board_palette;

namespace {

namespace fs = std::filesystem;
using canvas::CanvasNode;

// ---- helpers ----

canvas::PointerInput pointer(ui::Point p, const ui::Modifiers& m, int clicks = 1) {
    // The position goes over unconverted; the model learns the surface's origin separately,
    // through set_surface in the paint step. Moves and releases leave clicks at 1, and the
    // surface's mouse-down handler passes the real count.
    return {.position = {p.x, p.y}, .modifiers = board_modifiers(m), .click_count = clicks};
}

// Whether a board box shows on the surface, with a margin in pixels.
bool on_surface(const canvas::BoardModel& m, float x, float y, float w, float h, float margin) {
    // Board coordinates become surface pixels as value * zoom + pan, the same mapping that places
    // the cards. At zoom 0.5 and pan 100, a box at x = -300 of width 100 spans -50 to 0 and passes
    // with a margin of 16; at x = -400 it spans -100 to -50 and is skipped.
    float z = m.zoom();
    canvas::Point pan = m.pan();
    canvas::Point size = m.viewport_size();
    float left = x * z + pan.x, top = y * z + pan.y;
    float right = (x + w) * z + pan.x, bottom = (y + h) * z + pan.y;
    // Taking the larger and the smaller of each pair keeps the test right for a box with negative
    // width or height. A box of zero size works too and tests a single point, which the connector
    // badges rely on.
    return std::max(left, right) >= -margin && std::min(left, right) <= size.x + margin &&
           std::max(top, bottom) >= -margin && std::min(top, bottom) <= size.y + margin;
}

// The vault image an image card shows: its file, inside the vault, with an
// image extension, present on disk.
std::optional<fs::path> card_image_file(AppWindow& w, const CanvasNode& card) {
    // The type and the name are checked before the disk is touched. This runs in every frame for
    // each card on the surface, so a text card must cost no more than one comparison here.
    if (card.type != "image" || !card.file || card.file->empty()) return std::nullopt;
    std::string lower = *card.file;
    // The cast to unsigned char matters: tolower is undefined for negative values, which the bytes
    // of a non-ASCII name have where char is signed.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    bool image = false;
    // The match is on the end of the lowered name, so "Photo.PNG" passes as "photo.png" and
    // "photo.png.md" does not.
    for (std::string_view ext : {".png", ".jpg", ".jpeg", ".svg", ".webp", ".gif"}) {
        image = image || lower.ends_with(ext);
    }
    if (!image) return std::nullopt;
    // The path is built from the name as written in the card, not from the lowered copy, which
    // would miss the file on a case-sensitive disk. A path that confine turns down gives no image.
    auto confined = w.vault.confine(fs::path(*card.file));
    // With an error code, is_regular_file reports a failed lookup as false where the plain
    // overload would throw in the middle of building the frame.
    std::error_code ec;
    if (!confined || !fs::is_regular_file(*confined, ec)) return std::nullopt;
    return *confined;
}

// The picture an image card shows, once decoded. The file is never read
// during the frame: the preview's background loader decodes it (checking
// its kind and size first) and the window draws again when it is done.
std::shared_ptr<const ui::RenderImage> card_image(AppWindow& w, const CanvasNode& card,
                                                  WindowCx& cx) {
    // Null stands for several cases alike: no usable file, a picture still loading and one that
    // failed. In each of them body() passes over its picture branch and shows the card's text.
    auto file = card_image_file(w, card);
    if (!file) return nullptr;
    // The record belongs to the preview, so its state is read afresh in each frame and the caller
    // receives a shared pointer to the picture, not a reference into the record.
    const PreviewImage& picture = decoded_picture(w, *file, cx);
    return picture.state == ImageLoad::Ready ? picture.image : nullptr;
}

// Select leaves the switch and takes the arrow below. With no default label, a compiler that
// checks enum switches can point out a tool added later; until it gets a case it shows the arrow
// as well.
ui::CursorStyle cursor_for(canvas::CanvasTool tool) {
    switch (tool) {
        case canvas::CanvasTool::Pan:
            return ui::CursorStyle::ClosedHand;
        case canvas::CanvasTool::Connect:
            return ui::CursorStyle::Crosshair;
        case canvas::CanvasTool::Text:
            return ui::CursorStyle::IBeam;
        case canvas::CanvasTool::Select:
            break;
    }
    return ui::CursorStyle::Arrow;
}

// Put on the parts that float over the surface. Without it a press on them would go on to the
// surface's own mouse-down handler and count as a press on the board. It stops the press alone;
// moves and releases pass through.
void stop(const ui::MouseDownEvent&, ui::Window&, ui::App& app) {
    app.stop_propagation();
}

// ---- badges ----

ui::Div edge_badge(const canvas::CanvasEdge& e, canvas::Point mid, bool selected,
                   CanvasBoard& board, WindowCx& cx) {
    // The badge sits in surface pixels: its position follows zoom and pan, while its text and
    // padding keep their size at each zoom.
    const canvas::BoardModel& m = board.model;
    auto content = canvas::edge_badge_content(e);
    canvas::Rgb color = canvas::connector_color(e.color);
    // The shift to the left and up stands in for half the badge's size, since the text is not
    // measured here. With mid.x = 200, zoom 0.5 and pan 40 the middle is at 140, and a badge that
    // is not a label starts at 129.
    float x = mid.x * m.zoom() + m.pan().x - (content.is_label ? 30.0f : 11.0f);
    float y = mid.y * m.zoom() + m.pan().y - (content.is_label ? 12.0f : 11.0f);
    CanvasBoard* b = &board;
    // Selection overrides the other colours: yellow fill and border with dark text. Unselected,
    // the border carries the connector's colour and so does the text, except that a label's text
    // is yellow.
    ui::Div badge = ui::div()
                        .id("canvas-edge-badge-" + e.id)
                        .absolute()
                        .left(ui::px(x))
                        .top(ui::px(y))
                        .py(ui::px(2))
                        .px(ui::px(content.is_label ? 8.0f : 6.0f))
                        .rounded_full()
                        .border_1()
                        .text_size(ui::px(12))
                        .font_weight(700)
                        .whitespace_nowrap()
                        .cursor(ui::CursorStyle::PointingHand)
                        .bg(canvas_pal::rgb(selected ? canvas_pal::kYellow : canvas_pal::kBar))
                        .border_color(canvas_pal::rgb(selected ? canvas_pal::kYellow : color))
                        .text_color(canvas_pal::rgb(selected           ? canvas_pal::kBackground
                                                    : content.is_label ? canvas_pal::kYellow
                                                                       : color))
                        .on_mouse_down(ui::MouseButton::Left, &stop)
                        .on_click(cx.listener([b, id = e.id](AppWindow& w, const ui::ClickEvent&,
                                                             ui::Window& window, WindowCx& c) {
                            // The id is captured by value because the edge is a reference into the
                            // document, which may have changed by the time of the click. Stopping
                            // the click keeps it from handlers further out.
                            c.stop_propagation();
                            b->model.select_edge(id, true);
                            drain_canvas_board(w, &window, c);
                        }))
                        .child(content.text);
    // Far out the badge goes without its shadow, at the same threshold as the cards.
    if (m.zoom() >= kFarOutZoom) badge.shadow_sm();
    return badge;
}

// ---- viewport strip ----

template <typename F>
ui::Div strip_button(std::string id, std::string label, canvas::Rgb text, bool square,
                     CanvasBoard& board, WindowCx& cx, F action) {
    // The action is copied into the listener and receives the model when the click comes, so it
    // works on the state at that moment and not on the one the button was built from.
    CanvasBoard* b = &board;
    ui::Div button =
        ui::div()
            .id(std::move(id))
            .rounded(ui::px(4))
            .bg(canvas_pal::rgb(canvas_pal::kButton))
            .hover([](ui::StyleBuilder& s) { s.bg(canvas_pal::rgb(canvas_pal::kLine)); })
            .text_size(ui::px(12))
            .text_color(canvas_pal::rgb(text))
            .cursor(ui::CursorStyle::PointingHand)
            .whitespace_nowrap()
            .on_click(cx.listener(
                [b, action](AppWindow& w, const ui::ClickEvent&, ui::Window& window, WindowCx& c) {
                    // The model changes first and is drained after. In the other order, what the
                    // change asks for would wait until some later event drained the board.
                    action(b->model);
                    drain_canvas_board(w, &window, c);
                }))
            .child(std::move(label));
    // A square button has a fixed 20 px box with its sign centred. Any other button grows with its
    // label, whose width depends on the language.
    if (square) {
        button.w(ui::px(20)).h(ui::px(20)).flex().items_center().justify_center();
    } else {
        button.py(ui::px(2)).px(ui::px(8));
    }
    return button;
}

// The buttons change nothing but the model, and the new percentage shows when the board is built
// again. Presses that land between the buttons are stopped too, so the strip as a whole shields
// the board below it.
ui::Div viewport_strip(CanvasBoard& board, bool zh, WindowCx& cx) {
    CanvasBoard* b = &board;
    // Rounded for display, so a zoom of 0.666 reads 67 where a plain cast would give 66. The
    // format string below is chosen by language at run time, hence fmt::runtime; each version must
    // take exactly this one number.
    int percent = static_cast<int>(std::round(board.model.zoom() * 100.0f));
    return ui::div()
        .id("canvas-viewport-controls")
        .absolute()
        .bottom(ui::px(14))
        .left(ui::px(14))
        .py(ui::px(6))
        .px(ui::px(10))
        .rounded(ui::px(8))
        .bg(canvas_pal::rgb(canvas_pal::kBar))
        .border_1()
        .border_color(canvas_pal::rgb(canvas_pal::kLine))
        .shadow_md()
        .flex_row()
        .items_center()
        .gap(ui::px(8))
        .on_mouse_down(ui::MouseButton::Left, &stop)
        .child(strip_button("canvas-zoom-out", "−", canvas_pal::kText, true, board, cx,
                            [](canvas::BoardModel& m) { m.zoom_step(-1); }))
        .child(ui::div()
                   .id("canvas-zoom-label")
                   .text_size(ui::px(12))
                   .font_weight(700)
                   .text_color(canvas_pal::rgb(canvas_pal::kText))
                   .cursor(ui::CursorStyle::PointingHand)
                   .whitespace_nowrap()
                   .on_click(cx.listener(
                       [b](AppWindow& w, const ui::ClickEvent&, ui::Window& window, WindowCx& c) {
                           // A click on the percentage calls reset_zoom, whereas the Reset View
                           // button further along calls reset_view.
                           b->model.reset_zoom();
                           drain_canvas_board(w, &window, c);
                       }))
                   .child(fmt::format(fmt::runtime(zh ? "缩放 {}%" : "Zoom {}%"), percent)))
        .child(strip_button("canvas-zoom-in", "+", canvas_pal::kText, true, board, cx,
                            [](canvas::BoardModel& m) { m.zoom_step(1); }))
        .child(ui::div().w(ui::px(1)).h(ui::px(14)).bg(canvas_pal::rgb(canvas_pal::kLine)))
        .child(strip_button("canvas-reset-view-btn", zh ? "◎ 重置视图" : "◎ Reset View",
                            canvas_pal::kSubtext, false, board, cx,
                            [](canvas::BoardModel& m) { m.reset_view(); }))
        .child(strip_button("canvas-fit-view-btn", zh ? "⬚ 适应全图" : "⬚ Fit All",
                            canvas_pal::kBlue, false, board, cx,
                            [](canvas::BoardModel& m) { m.fit_view(); }));
}

// ---- editor overlay ----

bool shows_editor_overlay(const canvas::BoardModel& m) {
    // The overlay is tied to the model's editing id alone, so it goes away in the first frame
    // built after editing has ended.
    if (!m.editing_node_id()) return false;
    const CanvasNode* card = m.find_node(*m.editing_node_id());
    // A plain text card is edited in place by body() in the card's own element. This test has to
    // agree with CardLook::plain_text: if the two drift apart, the one editor entity would be
    // placed twice or not at all. An id with no matching card gets the overlay.
    return !(card && card->type == "text" && card->shape == "plain_text");
}

// Being a child of the surface, the overlay dims the surface and leaves the toolbar and the
// properties panel clear. A left press on the dimmed part is swallowed and does not end the
// editing; the button does.
ui::Div editor_overlay(CanvasBoard& board, bool zh, WindowCx& cx) {
    CanvasBoard* b = &board;
    // The alpha of 0xaa is 170 of 255, about two thirds opaque, so the board stays faintly
    // visible. In the fixed 340 px box the title bar keeps its 40 px and the editor gets the rest;
    // its minimum height of zero lets it shrink below its content and scroll.
    return ui::div()
        .id("canvas-card-editor-modal")
        .absolute()
        .inset_0()
        .bg(canvas_pal::with_alpha(canvas_pal::kBackground, 0xaa))
        .flex()
        .items_center()
        .justify_center()
        .on_mouse_down(ui::MouseButton::Left, &stop)
        .child(
            ui::div()
                .w(ui::px(520))
                .h(ui::px(340))
                .rounded(ui::px(8))
                .bg(canvas_pal::rgb(canvas_pal::kCard))
                .border_1()
                .border_color(canvas_pal::rgb(canvas_pal::kMauve))
                .flex_col()
                .overflow_hidden()
                .child(ui::div()
                           .h(ui::px(40))
                           .flex_shrink_0()
                           .px(ui::px(16))
                           .bg(canvas_pal::rgb(canvas_pal::kBar))
                           .border_b_1()
                           .border_color(canvas_pal::rgb(canvas_pal::kLine))
                           .flex_row()
                           .items_center()
                           .justify_between()
                           .child(ui::div()
                                      .text_size(ui::px(12))
                                      .font_weight(700)
                                      .text_color(canvas_pal::rgb(canvas_pal::kMauve))
                                      .child(std::string(zh ? "✏️ 编辑白板卡片内容"
                                                            : "✏️ Edit Card")))
                           .child(ui::div()
                                      .id("canvas-card-done-btn")
                                      .py(ui::px(4))
                                      .px(ui::px(12))
                                      .rounded(ui::px(6))
                                      .bg(canvas_pal::rgb(canvas_pal::kGreen))
                                      .text_size(ui::px(12))
                                      .font_weight(700)
                                      .text_color(canvas_pal::rgb(canvas_pal::kBackground))
                                      .cursor(ui::CursorStyle::PointingHand)
                                      .on_click(cx.listener([b](AppWindow& w, const ui::ClickEvent&,
                                                                ui::Window& window, WindowCx& c) {
                                          // Finishing alters the model's state, and the drain
                                          // right after carries out what that asks for. After it
                                          // the editing id decides whether the overlay is built
                                          // again.
                                          b->model.finish_editing_node();
                                          drain_canvas_board(w, &window, c);
                                      }))
                                      .child(std::string(zh ? "✓ 完成并保存" : "✓ Done and Save"))))
                .child(ui::div()
                           .id("canvas-card-editor-scroll")
                           .flex_1()
                           .w_full()
                           .min_h(ui::px(0))
                           .overflow_y_scroll()
                           .child(board.card_editor.entity)));
}

}  // namespace

// ---- the board ----

ui::Div render_canvas_board(AppWindow& w, CanvasBoard& board, WindowCx& cx) {
    // Runs for each frame: it gathers the painter's input, builds the surface with its listeners,
    // adds what lies on it from bottom to top, and last wraps it with the toolbar, notice and
    // inspector.
    canvas::BoardModel& m = board.model;
    // A reference into the model, used until the end of the function. Nothing called while the
    // frame is built may change the document, or the cards and the edge indices below would no
    // longer fit together.
    const canvas::CanvasDocument& doc = m.document();

    // The paint callback runs after this function has returned, so its input lives on the heap and
    // is shared with the callback. Locals captured by reference would be gone by then.
    auto layer = std::make_shared<BoardLayerInput>();
    layer->nodes = doc.nodes;
    layer->edges = doc.edges;
    // One entry per edge, in the order of doc.edges. The badges below use the same list, so they
    // and the painted connectors agree on which cards an edge joins.
    layer->ends = board.connector_ends();
    // The ids are moved out, which holds only as long as painted_selection returns a list of its
    // own and not the model's.
    for (auto& id : m.painted_selection()) layer->selected.insert(std::move(id));
    layer->connect_source = m.connect_source_id();
    layer->selected_edge = m.selected_edge_id();
    // Zoom and pan are taken at build time, like those that place the cards. If the paint step
    // read them from the model, a change in between could shift the connectors against the cards.
    layer->zoom = m.zoom();
    layer->pan = m.pan();
    // Passed by pointer, so the grid has to live in the board until the paint step has run.
    layer->grid = &board.grid;
    std::optional<std::string> target;
    // A drag is in one mode at a time, so at most one of these branches fills the input. In any
    // other mode the preview, the marquee and the moving set stay empty.
    if (auto* c = std::get_if<canvas::DragMode::Connecting>(&m.drag())) {
        // The target is worked out afresh from the pointer's current place in each frame. It goes
        // to the painter and to render_node_card, so outlined shapes and boxed cards can mark the
        // same card.
        target = canvas::find_connect_target_node(doc.nodes, c->source_id, c->current);
        layer->preview = std::make_pair(c->anchor, c->current);
    } else if (auto* mq = std::get_if<canvas::DragMode::Marquee>(&m.drag())) {
        layer->marquee = std::make_pair(mq->start, mq->current);
    } else if (auto* mv = std::get_if<canvas::DragMode::MovingNodes>(&m.drag())) {
        // The card under the pointer is kept apart from the others that move with it, so both have
        // to be added. A resize fills the same set with its one card, and the painter cannot tell
        // the two apart.
        layer->moving.insert(mv->node_id);
        for (const canvas::MovedCard& other : mv->others) layer->moving.insert(other.id);
    } else if (auto* rs = std::get_if<canvas::DragMode::Resizing>(&m.drag())) {
        layer->moving.insert(rs->node_id);
    }
    layer->connect_target = target;

    // The listeners hold this raw pointer beyond the call, so the board has to outlive the
    // elements built from it.
    CanvasBoard* b = &board;
    // Being relative, the surface is the origin for the absolute children placed on it, and it
    // clips those that stick out. The zero minimum width lets it give way to the inspector in the
    // row.
    ui::Div surface =
        ui::div()
            .id("canvas-board-surface")
            .relative()
            .flex_1()
            .h_full()
            .min_w(ui::px(0))
            .bg(canvas_pal::rgb(canvas_pal::kBackground))
            .overflow_hidden()
            .cursor(cursor_for(m.tool()))
            .on_mouse_down(
                ui::MouseButton::Left, cx.listener([b](AppWindow& w, const ui::MouseDownEvent& e,
                                                       ui::Window& window, WindowCx& c) {
                    // This is the one pointer call that carries the click count, so the model can
                    // tell a double click from a single one. Presses taken by a card, a badge or
                    // the strip do not get here.
                    b->model.on_board_mouse_down(pointer(e.position, e.modifiers, e.click_count));
                    drain_canvas_board(w, &window, c);
                }))
            .on_mouse_move(cx.listener(
                [b](AppWindow& w, const ui::MouseMoveEvent& e, ui::Window& window, WindowCx& c) {
                    // Moves are sent with or without a button held; whether one belongs to a drag
                    // is left to the model.
                    b->model.on_board_mouse_move(pointer(e.position, e.modifiers));
                    drain_canvas_board(w, &window, c);
                }))
            // A release outside the surface ends the drag as well, so a
            // card never stays stuck to the pointer.
            .on_mouse_up(ui::MouseButton::Left,
                         cx.listener([b](AppWindow& w, const ui::MouseUpEvent& e,
                                         ui::Window& window, WindowCx& c) {
                             b->model.on_board_mouse_up(pointer(e.position, e.modifiers));
                             drain_canvas_board(w, &window, c);
                         }))
            .on_mouse_up_out(ui::MouseButton::Left,
                             cx.listener([b](AppWindow& w, const ui::MouseUpEvent& e,
                                             ui::Window& window, WindowCx& c) {
                                 b->model.on_board_mouse_up(pointer(e.position, e.modifiers));
                                 drain_canvas_board(w, &window, c);
                             }))
            .on_scroll_wheel(cx.listener([b](AppWindow& w, const ui::ScrollWheelEvent& e,
                                             ui::Window& window, WindowCx& c) {
                // The kit's deltas grow towards the user; the board's grow
                // away from them (a wheel turned away pans the board down
                // and zooms in).
                bool lines = e.delta.unit == ui::ScrollDelta::Unit::Lines;
                // Both axes change sign: a wheel turned away by three lines arrives as y = -3 and
                // is passed on as 3. The unit goes along, because three lines and three pixels are
                // very different distances.
                if (b->model.on_board_scroll_wheel({.position = {e.position.x, e.position.y},
                                                    .delta = {-e.delta.value.x, -e.delta.value.y},
                                                    .in_lines = lines,
                                                    .modifiers = board_modifiers(e.modifiers)})) {
                    // An event the model has no use for goes on to the elements around the board.
                    // The drain below runs in both cases.
                    c.stop_propagation();
                }
                drain_canvas_board(w, &window, c);
            }));

    // Added as the first child, so it lies beneath the cards and badges. The bounds are known only
    // after layout, so the model gets its surface here, and the on_surface tests in this function
    // work with the size it already had.
    surface.child(ui::canvas([b, layer](ui::Bounds bounds, ui::Window& window) {
                      b->model.set_surface({bounds.origin.x, bounds.origin.y},
                                           {bounds.size.width, bounds.size.height});
                      paint_board_layer(window, bounds, *layer);
                  })
                      .absolute()
                      .inset_0());

    // Cards that meet the surface: groups first, then the others, each in
    // document order.
    for (bool groups : {true, false}) {
        // Later children lie on top, so the group pass puts the frames below the cards that stand
        // in them. A single pass in document order would let a group that comes late in the
        // document cover its cards.
        for (const CanvasNode& card : doc.nodes) {
            if ((card.type == "group") != groups) continue;
            // This test comes before card_image, so an image card off the surface is neither
            // looked up on disk nor handed to the decoder.
            if (!on_surface(m, card.x, card.y, card.width, card.height, 16.0f)) continue;
            surface.child(render_node_card(card, board, target, card_image(w, card, cx),
                                           prefers_chinese(w.appearance->locale), cx));
        }
    }
    const auto& ends = layer->ends->ends();
    // The loop stops at the shorter of the two lists, so an edge without an entry gets no badge
    // and nothing is read past the end.
    for (std::size_t i = 0; i < doc.edges.size() && i < ends.size(); ++i) {
        // The from and to entries are used below as indices into doc.nodes, so an edge that lacks
        // an end has to be left out before they are read.
        if (!ends[i].complete()) continue;
        const canvas::CanvasEdge& e = doc.edges[i];
        canvas::Point mid =
            canvas::edge_label_point(e, doc.nodes[ends[i].from], doc.nodes[ends[i].to]);
        // The middle is tested as a point, and the margin makes up for the width of the badge.
        // With the middle 100 px left of the surface the badge is still built, since a long label
        // may reach back in.
        if (!on_surface(m, mid.x, mid.y, 0, 0, 120.0f)) continue;
        surface.child(edge_badge(e, mid, m.selected_edge_id() == e.id, board, cx));
    }
    // From here on the order is the stacking order: the strip, the selection bar, the pickers, and
    // the editor overlay last so that it covers the others.
    surface.child(viewport_strip(board, prefers_chinese(w.appearance->locale), cx));
    if (auto bar = render_floating_selection_bar(board, prefers_chinese(w.appearance->locale), cx))
        surface.child(std::move(*bar));
    for (ui::Div& panel : render_picker_overlays(w, board, cx)) surface.child(std::move(panel));
    if (shows_editor_overlay(m))
        surface.child(editor_overlay(board, prefers_chinese(w.appearance->locale), cx));

    // Keys and menu actions are bound on the root and not on the surface, so they also work while
    // the focus is elsewhere inside the board, in the card editor for instance.
    ui::Div root =
        ui::div()
            .id("canvas-board")
            .size_full()
            .flex_col()
            .bg(canvas_pal::rgb(canvas_pal::kBackground))
            .track_focus(w.boards->canvas_board.focus)
            .on_key_down(cx.listener(
                [b](AppWindow& w, const ui::KeyDownEvent& e, ui::Window& window, WindowCx& c) {
                    const ui::Keystroke& k = e.keystroke;
                    canvas::KeyInput key{
                        .key = k.key,
                        .modifiers = board_modifiers(k.modifiers),
                    };
                    // The card editor is a dialog over the board: while it
                    // is open no chord goes on to the window (a daily note
                    // opened behind it, a tab closed); typed text still
                    // reaches the editor.
                    const bool chord_in_card = b->model.editing_node_id().has_value() &&
                                               (k.modifiers.control || k.modifiers.platform);
                    // The model is asked first on purpose. With the operands swapped, an open
                    // editor would short-circuit the test and the model would never see its
                    // chords. The editing state was read before the call, so a chord that closes
                    // the editor still stops here.
                    if (b->model.on_key_down(key) || chord_in_card) c.stop_propagation();
                    drain_canvas_board(w, &window, c);
                }))
            // While the board has focus its zoom keys zoom the
            // board, not the note text.
            .on_action<app_menu::ZoomInAction>(cx.listener(
                [b](AppWindow& w, const app_menu::ZoomInAction&, ui::Window& window, WindowCx& c) {
                    // One step, the same call as the strip's plus button, so key and button move
                    // through the same zoom levels.
                    b->model.zoom_step(1);
                    drain_canvas_board(w, &window, c);
                }))
            .on_action<app_menu::ZoomOutAction>(cx.listener(
                [b](AppWindow& w, const app_menu::ZoomOutAction&, ui::Window& window, WindowCx& c) {
                    b->model.zoom_step(-1);
                    drain_canvas_board(w, &window, c);
                }))
            .on_action<app_menu::ResetZoomAction>(
                cx.listener([b](AppWindow& w, const app_menu::ResetZoomAction&, ui::Window& window,
                                WindowCx& c) {
                    // The reset key calls reset_view, like the strip's Reset View button and
                    // unlike a click on the percentage.
                    b->model.reset_view();
                    drain_canvas_board(w, &window, c);
                }));
    // Edit menu commands arrive as keystrokes and take the same path through on_key_down as typed
    // keys. The result is dropped because there is no key event here whose propagation could be
    // stopped.
    bind_edit_menu_as_keys(
        root, cx, [b](AppWindow& w, const ui::Keystroke& k, ui::Window& window, WindowCx& c) {
            (void)b->model.on_key_down({.key = k.key, .modifiers = board_modifiers(k.modifiers)});
            drain_canvas_board(w, &window, c);
        });
    // The root is a column, so the order of these calls is the order on screen: the toolbar, then
    // a notice if there is one, then the row that takes the remaining height.
    root.child(render_top_toolbar(w, board, cx));
    if (auto notice = render_board_notice(w, board, ViewKind::Canvas, "canvas-board-notice"))
        root.child(std::move(*notice));
    // The surface is moved into the row, so whatever belongs on it has to be added before this
    // point.
    ui::Div row = ui::div().flex_1().w_full().min_h(ui::px(0)).flex_row().overflow_hidden().child(
        std::move(surface));
    // The inspector stands beside the surface and takes its width from it. The model learns of the
    // narrower surface through set_surface when the frame is painted.
    if (m.show_inspector())
        row.child(render_properties_panel(board, prefers_chinese(w.appearance->locale), cx));
    return root.child(std::move(row));
}

}  // namespace ombrix::app
