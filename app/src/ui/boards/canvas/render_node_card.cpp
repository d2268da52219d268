// A canvas card as an element. Outlines a box cannot draw (diamonds,
// parallelograms, vector outlines) come from the painted layer beneath, so
// those cards have a transparent box.
//
// Sections: what a card is · texts · header and body · handles · the card.

#include "ui/boards/canvas/render_node_card.hpp"

#include <fmt/core.h>

#include <algorithm>

#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/canvas/canvas_colors.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/ui/elements.hpp"
#include "ombrix/ui/window.hpp"
#include "ui/app_window.hpp"
#include "ui/boards/canvas/canvas_board_palette.hpp"
#include "ui/boards/canvas/paint_board_layer.hpp"

namespace ombrix::app {

namespace canvas_pal = canvas_board_palette;

namespace {

using canvas::CanvasNode;

// ---- what a card is ----

struct CardLook {
    // look_of does not know the language and leaves this default; render_node_card sets it before
    // any text is built.
    bool chinese = true;  // the card's own labels in Chinese, else English
    bool group = false;
    bool image = false;
    bool note = false;
    // A view and not a copy, so a CardLook is meant for one build of its card and must not be kept
    // after it.
    std::string_view shape;
    // True for text cards with one of four shapes: diamond, parallelogram, terminator or
    // subroutine. Such a card has no header and centres its text.
    bool flowchart = false;
    bool plain_text = false;
    // Set by the card's outlines and not by its type, so it can hold together with another kind.
    // body() therefore tests it before the flowchart shapes.
    bool vector = false;
    // The card's element gets no fill, shadow or coloured frame; the shape comes from the painted
    // layer, or there is none, as for plain text.
    bool transparent = false;
    bool selected = false;
    bool hovered = false;
    bool source = false;
    bool target = false;
    bool editing = false;
    // The card's own colour, used for its title, for the border while no other state claims it,
    // and for the bars of a subroutine.
    canvas::Rgb code = canvas::kFallbackCardColor;
};

// The tests on type, shape and board state are made here once, and the functions below branch on
// the flags. This keeps the header, the body and the frame from judging the same card differently.
CardLook look_of(const CanvasNode& card, const canvas::BoardModel& m,
                 const std::optional<std::string>& target) {
    CardLook l;
    l.group = card.type == "group";
    l.image = card.type == "image";
    l.note = card.type == "file";
    l.shape = card.shape_kind();
    bool text = card.type == "text";
    // The shape counts for text cards alone: an image or a group that carries the shape "diamond"
    // is not a flowchart card.
    l.flowchart = text && (l.shape == "diamond" || l.shape == "parallelogram" ||
                           l.shape == "terminator" || l.shape == "subroutine");
    l.plain_text = text && l.shape == "plain_text";
    l.vector = card.vector_paths && !card.vector_paths->empty();
    // Two of the four flowchart shapes are still boxes: a terminator is a box with round ends and
    // a subroutine a box with two bars. So they keep their fill and border, while a diamond or a
    // parallelogram does not.
    l.transparent = l.vector || l.plain_text ||
                    (l.flowchart && (l.shape == "diamond" || l.shape == "parallelogram"));
    l.selected = m.is_selected(card.id);
    // An empty optional never equals a string, so with nothing hovered, connected or edited these
    // comparisons are plainly false and need no check of their own.
    l.hovered = m.hovered_node_id() == card.id;
    l.source = m.connect_source_id() == card.id;
    l.target = target == card.id;
    l.editing = m.editing_node_id() == card.id;
    l.code = canvas::code_color(card.color);
    return l;
}

// Text of nothing but white space counts as missing, so a label of two spaces does not leave a
// group with a blank title.
bool has_text(const std::optional<std::string>& s) {
    return s && !core::trim(*s).empty();
}

// ---- texts ----

// Colour emoji look the same whatever the pen, but the painter keeps its
// glyph pictures per pen colour and only for a few colours at a time, so
// emoji drawn in the cards' many colours were decoded again every frame.
// Every emoji of a card is drawn with this one pen.
constexpr canvas::Rgb kEmojiPen = canvas_pal::kText;

// `icon` followed by `rest`, the icon in the emoji pen.
ui::Text with_icon(std::string_view icon, std::string_view rest) {
    // The style range counts bytes, not characters: "📄" is four bytes in UTF-8, so the pen covers
    // 0 to 4. What follows has no range and takes the colour of the element around it.
    std::string text = fmt::format("{}{}", icon, rest);
    return ui::styled_text(
        std::move(text),
        {{.start = 0, .end = icon.size(), .style = {.color = canvas_pal::rgb(kEmojiPen)}}});
}

// Called by header(), which is built for boxed cards without a flowchart shape; the last line
// therefore names ordinary text cards and any type not handled above.
ui::Text header_title(const CanvasNode& card, const CardLook& l) {
    if (l.group) {
        // The first text that is not blank wins: the label, then the card's text, then a word in
        // the chosen language. With a blank label and the text "Plan" the title is "📦 Plan".
        std::string_view title = has_text(card.label)  ? std::string_view(*card.label)
                                 : has_text(card.text) ? std::string_view(*card.text)
                                 : l.chinese           ? std::string_view("分组")
                                                       : std::string_view("Group");
        return with_icon("📦", fmt::format(" {}", title));
    }
    if (l.note) return with_icon("📄", fmt::format(" {}", card.file.value_or("")));
    if (l.image) {
        bool named = card.file && !card.file->empty();
        return with_icon("🖼️", fmt::format(" {}", named       ? std::string_view(*card.file)
                                                       : l.chinese ? "图片"
                                                                   : "Image"));
    }
    return with_icon("🧩", l.chinese ? " 卡片" : " Card");
}

// A group gives no body text, because its text may already stand in the title and would show
// twice.
std::string display_text(const CanvasNode& card, const CardLook& l) {
    if (l.group) return {};
    if (l.note) {
        // A note card with text of its own shows that; otherwise it tells how to open the file.
        // For the file "a.md" the hint ends in "[[a.md]]", and both language versions must keep
        // exactly one placeholder.
        if (has_text(card.text)) return *card.text;
        return fmt::format(
            fmt::runtime(l.chinese ? "双击或点击右上角打开 [[{}]]"
                                   : "Double-click or use the top right to open [[{}]]"),
            card.file.value_or(""));
    }
    return card.text.value_or("");
}

// ---- header and body ----

constexpr float kBorder = 2.0f;  // a boxed card's border (border_2)

// The title text stays at 12 px, so the bar follows the zoom only within limits: 26 px at zoom 1,
// 20 at 0.5 where 13 would be too low for the text, and 34 at 2. body() subtracts the same value
// to find its room.
float header_height(float zoom) {
    return std::clamp(26.0f * zoom, 20.0f, 34.0f);
}

// The bar has two ends: the title, which may shrink, and the button, which may not. On a narrow
// card it is the title that gets shorter.
ui::Div header(const CanvasNode& card, const CardLook& l, float zoom, CanvasBoard& board,
               WindowCx& cx) {
    // A title too long for the card gives way to the lock and the button
    // and ends in "…".
    ui::Div title = ui::div()
                        .flex_row()
                        .flex_shrink()
                        .min_w(ui::px(0))
                        .gap(ui::px(6))
                        .items_center()
                        .overflow_hidden()
                        .text_size(ui::px(12))
                        .font_weight(700)
                        .text_color(canvas_pal::rgb(l.code))
                        .whitespace_nowrap()
                        .child(ui::div().min_w(ui::px(0)).truncate().child(header_title(card, l)));
    // The lock is a child of the title row but may not shrink, so a long title is cut short before
    // the lock is.
    if (card.locked) {
        title.child(ui::div()
                        .flex_shrink_0()
                        .text_color(canvas_pal::rgb(canvas_pal::kYellow))
                        .child(with_icon("🔒", "")));
    }
    CanvasBoard* b = &board;
    return ui::div()
        .flex_row()
        .w_full()
        .flex_shrink_0()
        .h(ui::px(header_height(zoom)))
        .px(ui::px(10))
        .bg(canvas_pal::rgb(canvas_pal::kBar))
        .border_b_1()
        .border_color(canvas_pal::rgb(canvas_pal::kLine))
        .items_center()
        .justify_between()
        .gap(ui::px(6))
        .child(std::move(title))
        .child(ui::div()
                   .id("canvas-card-edit-" + card.id)
                   .flex_shrink_0()
                   .text_size(ui::px(12))
                   .cursor(ui::CursorStyle::PointingHand)
                   .text_color(canvas_pal::rgb(l.note ? canvas_pal::kGreen : canvas_pal::kBlue))
                   .whitespace_nowrap()
                   .on_click(cx.listener([b, id = card.id](AppWindow& w, const ui::ClickEvent&,
                                                           ui::Window& window, WindowCx& c) {
                       c.stop_propagation();
                       // One call serves both labels. The model gets just the id and decides by
                       // the card whether to open a note or start an edit. The id is copied, since
                       // the card may be gone by the time of the click.
                       b->model.on_card_action_click(id);
                       drain_canvas_board(w, &window, c);
                   }))
                   .child(l.note ? ui::text(l.chinese ? "↗ 打开" : "↗ Open")
                                 : with_icon("✏️", l.chinese ? " 编辑" : " Edit")));
}

// Unlike the other cards' fixed 12 px, this text scales with the zoom, since it stands on the
// board without a box.
ui::Div plain_text_body(const CanvasNode& card, const CardLook& l, float zoom) {
    // A missing or unknown size name gives 14, so a document with other names still shows its
    // text.
    float base = card.font_size == "sm"   ? 12.0f
                 : card.font_size == "lg" ? 18.0f
                 : card.font_size == "xl" ? 24.0f
                                          : 14.0f;
    // The limits hold the text between 10 and 42 px: "xl" at zoom 2 would be 48 and becomes 42,
    // and 14 at zoom 0.5 would be 7 and becomes 10. Far out the text thus shrinks less than its
    // card and may be clipped.
    float size = std::clamp(base * zoom, 10.0f, 42.0f);
    // The line height follows the limited size: 20 px gives 29, and 42 px would give 60.9 and
    // stops at 56. A card with no colour or with "5" uses the neutral text colour.
    ui::Div body =
        ui::div()
            .flex_1()
            .flex_col()
            .px(ui::px(8))
            .py(ui::px(4))
            .overflow_hidden()
            .text_size(ui::px(size))
            .line_height(ui::px(std::clamp(size * 1.45f, 14.0f, 56.0f)))
            .text_color(!card.color || *card.color == "5" ? canvas_pal::rgb(canvas_pal::kText)
                                                          : canvas_pal::rgb(l.code));
    // In a column the items settings move the text sideways, so these two are the horizontal
    // alignment. Any other value leaves the text at the left.
    if (card.text_align == "center") body.items_center();
    if (card.text_align == "right") body.items_end();
    if (card.font_family == "mono") body.font_family("Menlo");
    if (card.font_family == "serif") body.font_family("Georgia");
    return body.child(display_text(card, l));
}

// The order of the branches decides for cards of more than one kind: a picture first, then vector
// outlines, then flowchart shapes, then plain text, with the padded box for the rest.
ui::Div body(const CanvasNode& card, const CardLook& l, float zoom, CanvasBoard& board,
             const std::shared_ptr<const ui::RenderImage>& image) {
    // Both parts are needed: an image card whose picture is not there yet goes on to the branches
    // below. The relative maximum sizes hold a large picture inside the card.
    if (l.image && image) {
        return ui::div()
            .id("canvas-image-" + card.id)
            .flex_1()
            .p(ui::px(8))
            .flex()
            .items_center()
            .justify_center()
            .overflow_hidden()
            .child(ui::img(image).max_w(ui::relative(1)).max_h(ui::relative(1)).rounded(ui::px(4)));
    }
    // The text goes to the lower edge, leaving the space above it to the outline in the painted
    // layer.
    if (l.vector) {
        return ui::div()
            .flex_1()
            .flex_col()
            .justify_end()
            .items_center()
            .px(ui::px(8))
            .pb(ui::px(4))
            .overflow_hidden()
            .font_weight(600)
            .text_size(ui::px(12))
            .text_color(canvas_pal::rgb(canvas_pal::kText))
            .child(display_text(card, l));
    }
    // The wider side padding keeps the text away from slanted edges and from the bars of a
    // subroutine. The letters stay at 12 px while the line height follows the zoom between 13 and
    // 26.
    if (l.flowchart) {
        return ui::div()
            .flex_1()
            .flex_col()
            .items_center()
            .justify_center()
            .px(ui::px(20))
            .py(ui::px(8))
            .overflow_hidden()
            .font_weight(600)
            .text_size(ui::px(12))
            .line_height(ui::px(std::clamp(18.0f * zoom, 13.0f, 26.0f)))
            .text_color(canvas_pal::rgb(canvas_pal::kText))
            .child(display_text(card, l));
    }
    if (l.plain_text) {
        // The editor entity takes the place of the text, and for this kind of card the overlay is
        // not shown. Presses are stopped so that placing the cursor does not reach the card's
        // handler as a press on the card.
        if (l.editing) {
            return ui::div()
                .flex_1()
                .size_full()
                .overflow_hidden()
                .on_mouse_down(ui::MouseButton::Left, [](const ui::MouseDownEvent&, ui::Window&,
                                                         ui::App& app) { app.stop_propagation(); })
                .child(board.card_editor.entity);
        }
        return plain_text_body(card, l, zoom);
    }
    constexpr float kPadding = 12.0f;
    const float line = std::clamp(18.0f * zoom, 13.0f, 26.0f);
    // Returned even without text, so the column under the header is filled in the same way at each
    // zoom.
    ui::Div text_body = ui::div().flex_1().p(ui::px(kPadding)).overflow_hidden();
    // A card shown too small for half a line under its header shows no
    // text rather than the tops of letters.
    const float room = card.height * zoom - header_height(zoom) - 2 * kBorder - 2 * kPadding;
    // A card 100 high at zoom 0.5 has 50 - 20 - 4 - 24 = 2 px of room, less than half of its 13 px
    // line, so it stays empty. At zoom 1 it has 46 px and shows its text.
    if (room < line / 2) return text_body;
    return text_body.text_size(ui::px(12))
        .line_height(ui::px(line))
        .text_color(canvas_pal::rgb(canvas_pal::kText))
        .child(display_text(card, l));
}

// ---- handles ----

void add_handles(ui::Div& root, const CanvasNode& card, const CardLook& l, float zoom,
                 CanvasBoard& board, WindowCx& cx) {
    // The handles keep their size in pixels, so they are placed within the scaled box. The anchors
    // stay in board coordinates, because connectors are tied to the board and not to the zoom.
    float W = card.width * zoom;
    float H = card.height * zoom;
    // A port is 10 px wide, so minus 5 centres it on its side and minus 11 leaves 1 px to the
    // edge, which matters because the card clips its children. At W = 200 the right port spans 189
    // to 199. The maximum with zero keeps ports of tiny cards from starting outside.
    struct Port {
        const char* side;
        float left, top;
        canvas::Point anchor;
    } ports[] = {
        {"top", W / 2 - 5, 1, {card.x + card.width / 2, card.y}},
        {"right",
         std::max(W - 11, 0.0f),
         H / 2 - 5,
         {card.x + card.width, card.y + card.height / 2}},
        {"bottom",
         W / 2 - 5,
         std::max(H - 11, 0.0f),
         {card.x + card.width / 2, card.y + card.height}},
        {"left", 1, H / 2 - 5, {card.x, card.y + card.height / 2}},
    };
    CanvasBoard* b = &board;
    for (const Port& p : ports) {
        root.child(ui::div()
                       .id(fmt::format("canvas-port-{}-{}", card.id, p.side))
                       .absolute()
                       .left(ui::px(p.left))
                       .top(ui::px(p.top))
                       .w(ui::px(10))
                       .h(ui::px(10))
                       .rounded_full()
                       .bg(canvas_pal::rgb(l.selected ? canvas_pal::kBlue : canvas_pal::kLine))
                       .border_1()
                       .border_color(canvas_pal::rgb(canvas_pal::kBlue))
                       .hover([](ui::StyleBuilder& s) {
                           s.bg(canvas_pal::rgb(canvas_pal::kYellow))
                               .border_color(canvas_pal::rgb(canvas_pal::kYellow));
                       })
                       .cursor(ui::CursorStyle::Crosshair)
                       .on_mouse_down(ui::MouseButton::Left,
                                      cx.listener([b, id = card.id, anchor = p.anchor](
                                                      AppWindow& w, const ui::MouseDownEvent&,
                                                      ui::Window& window, WindowCx& c) {
                                          // The port lies inside the card, so without this the
                                          // same press would also reach the card's own mouse-down
                                          // handler.
                                          c.stop_propagation();
                                          // The connector starts from the middle of the side as it
                                          // was when the card was built, not from the spot that
                                          // was pressed inside the port.
                                          b->model.on_port_mouse_down(id, anchor);
                                          drain_canvas_board(w, &window, c);
                                      })));
    }
    // A locked card keeps its ports and can still be connected; what it loses is the resize
    // handle.
    if (card.locked) return;
    root.child(
        ui::div()
            .id("canvas-resize-" + card.id)
            .absolute()
            .right(ui::px(2))
            .bottom(ui::px(2))
            .w(ui::px(14))
            .h(ui::px(14))
            .rounded(ui::px(4))
            .flex()
            .items_center()
            .justify_center()
            .text_size(ui::px(12))
            .text_color(canvas_pal::rgb(l.selected ? canvas_pal::kBlue : canvas_pal::kMuted))
            .hover([](ui::StyleBuilder& s) { s.text_color(canvas_pal::rgb(canvas_pal::kYellow)); })
            .cursor(ui::CursorStyle::Crosshair)
            .on_mouse_down(ui::MouseButton::Left,
                           cx.listener([b, id = card.id](AppWindow& w, const ui::MouseDownEvent& e,
                                                         ui::Window& window, WindowCx& c) {
                               // Stopped for the same reason as on the ports: a press on the
                               // corner must count as a resize and not as a press on the card as
                               // well.
                               c.stop_propagation();
                               b->model.on_resize_handle_mouse_down(
                                   id, {.position = {e.position.x, e.position.y},
                                        .modifiers = board_modifiers(e.modifiers),
                                        .click_count = e.click_count});
                               drain_canvas_board(w, &window, c);
                           }))
            .child("◢"));
}

}  // namespace

// The one place where the window kit's modifiers become the board's; pointer, wheel and key input
// go through it. The kit's platform key is the board's command key, and control stays separate, so
// the model can tell them apart.
canvas::Modifiers board_modifiers(const ui::Modifiers& m) {
    return {.control = m.control, .alt = m.alt, .shift = m.shift, .command = m.platform};
}

// ---- the card ----

ui::Div render_node_card(const CanvasNode& card, CanvasBoard& board,
                         const std::optional<std::string>& connect_target,
                         const std::shared_ptr<const ui::RenderImage>& image, bool zh,
                         WindowCx& cx) {
    // Puts the card together from back to front: the frame, the header, the bars, the body and the
    // handles. What differs by state comes from the CardLook.
    const canvas::BoardModel& m = board.model;
    CardLook l = look_of(card, m, connect_target);
    l.chinese = zh;
    float zoom = m.zoom();
    canvas::Point pan = m.pan();
    CanvasBoard* b = &board;
    // The box uses the same mapping as on_surface: x = 100 at zoom 1.5 and pan -20 gives 130, and
    // a width of 200 becomes 300. The very large radius of a terminator turns its short sides into
    // round ends.
    ui::Div root =
        ui::div()
            .id("canvas-node-" + card.id)
            .absolute()
            .left(ui::px(card.x * zoom + pan.x))
            .top(ui::px(card.y * zoom + pan.y))
            .w(ui::px(card.width * zoom))
            .h(ui::px(card.height * zoom))
            .flex_col()
            .overflow_hidden()
            .rounded(ui::px(l.shape == "terminator" ? 9999.0f : 8.0f))
            .on_hover(cx.listener(
                [b, id = card.id](AppWindow& w, bool hovered, ui::Window& window, WindowCx& c) {
                    // Called on entering and on leaving, with the card's id. Between touching
                    // cards the two calls may come close together, and the id tells the model
                    // which card a leave belongs to.
                    b->model.set_hovered(id, hovered);
                    drain_canvas_board(w, &window, c);
                }))
            .on_mouse_down(
                ui::MouseButton::Left,
                cx.listener([b, id = card.id](AppWindow& w, const ui::MouseDownEvent& e,
                                              ui::Window& window, WindowCx& c) {
                    // A press the model does not take for the card goes on to the surface and is
                    // handled there as a press on the board. The drain follows in both cases.
                    if (b->model.on_card_mouse_down(id, {.position = {e.position.x, e.position.y},
                                                         .modifiers = board_modifiers(e.modifiers),
                                                         .click_count = e.click_count})) {
                        c.stop_propagation();
                    }
                    drain_canvas_board(w, &window, c);
                }));
    if (!l.transparent) {
        // The states rank from the most passing to the most lasting: a connect target is green
        // even if it is also selected, a source comes next, then the selection, then the card's
        // own colour.
        canvas::Rgb state = l.target     ? canvas_pal::kGreen
                            : l.source   ? canvas_pal::kYellow
                            : l.selected ? canvas_pal::kBlue
                                         : l.code;
        // The group's alpha of 0x58 is 88 of 255, about a third, so the painted layer beneath
        // shows through its frame. Other boxed cards are opaque.
        root.bg(l.group ? canvas_pal::with_alpha(canvas_pal::kCard, 0x58)
                        : canvas_pal::rgb(canvas_pal::kCard))
            .border_2()
            .border_color(canvas_pal::rgb(state));
        // Far out, the shadow is a few faint pixels on the dark board that
        // cost a painted layer each, for hundreds of cards at once.
        if (zoom >= kFarOutZoom) root.shadow_md();
    } else if (l.plain_text && (l.editing || l.selected || l.hovered || l.source || l.target)) {
        // Plain text has an outline only in one of these states; hovered and selected share the
        // faint blue, and editing has a stronger one. Diamonds, parallelograms and vector cards
        // get no border here, since the painted layer receives the selection, source and target
        // itself.
        ui::Rgba edge = l.target    ? canvas_pal::with_alpha(canvas_pal::kGreen, 0xaa)
                        : l.source  ? canvas_pal::with_alpha(canvas_pal::kYellow, 0xaa)
                        : l.editing ? canvas_pal::with_alpha(canvas_pal::kBlue, 0xcc)
                                    : canvas_pal::with_alpha(canvas_pal::kBlue, 0x66);
        root.border_1().border_color(edge);
    }
    // Groups, notes, images and ordinary text cards have the bar. The others have no button for
    // opening or editing either, as it is part of the header.
    if (!l.vector && !l.flowchart && !l.plain_text) root.child(header(card, l, zoom, board, cx));
    if (l.flowchart && l.shape == "subroutine") {
        // The bars stand 12 board units in from each side, so their distance scales with the card
        // while their width stays at 1.5 px. They are added before the body, so the text lies over
        // them.
        for (bool left : {true, false}) {
            ui::Div bar = ui::div()
                              .absolute()
                              .top(ui::px(0))
                              .bottom(ui::px(0))
                              .w(ui::px(1.5f))
                              .bg(canvas_pal::rgb(l.code));
            if (left) {
                bar.left(ui::px(12 * zoom));
            } else {
                bar.right(ui::px(12 * zoom));
            }
            root.child(std::move(bar));
        }
    }
    root.child(body(card, l, zoom, board, image));
    // Added last, so the handles lie over the header and the body. Building them just for hovered
    // or selected cards saves five elements with listeners on each of the others.
    if (l.hovered || l.selected) add_handles(root, card, l, zoom, board, cx);
    return root;
}

}  // namespace ombrix::app
