#pragma once

// `rich_text(spans)`: one flowing text made of runs. Each run continues on
// the line where the one before it ended and wraps inside itself, as
// words of a paragraph do; a run keeps its own colour, weight, slant,
// underline, font and size, may sit on a rounded chip, and may answer the
// mouse (cursor, hover colour, click, press, hover) over exactly the
// pieces of lines it covers.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ombrix/ui/div.hpp"
#include "ombrix/ui/element.hpp"
#include "ombrix/ui/elements.hpp"

namespace ombrix::ui {

// A rounded background behind a run, around its glyphs, with a narrow
// space that never breaks on either side of its text.
struct RunChip {
    Rgba background;
    std::optional<Rgba> hover_background;
    float corner_radius = 0;
};

// One run of a rich text. The style fields say how it differs from the
// inherited text style; an empty family or a zero size keeps the
// inherited one.
struct TextSpan {
    std::string text;
    HighlightStyle style;
    std::string font_family;
    float font_size = 0;
    std::optional<RunChip> chip;

    // The mouse. A run with an id, a cursor, a hover colour or a handler
    // is a hit region of its own: the pieces of lines it covers take the
    // pointer before the element around the text, and its presses bubble
    // on to that element unless a handler stops them. The id names the
    // run in hit testing and test records ("run" records).
    std::string id;
    std::optional<CursorStyle> cursor;
    std::optional<Rgba> hover_color;  // the text and its underline
    ClickHandler click;
    MouseDownHandler left_mouse_down;
    HoverHandler hover;

    TextSpan() = default;
    explicit TextSpan(std::string t) : text(std::move(t)) {}

    TextSpan&& color(Rgba c) && {
        style.color = c;
        return std::move(*this);
    }
    TextSpan&& weight(FontWeight w) && {
        style.font_weight = w;
        return std::move(*this);
    }
    TextSpan&& italic() && {
        style.italic = true;
        return std::move(*this);
    }
    // Underlined in `c`, 1 px thick.
    TextSpan&& underline(Rgba c) && {
        style.underline = UnderlineStyle{c, 1, false};
        return std::move(*this);
    }
    TextSpan&& family(std::string f) && {
        font_family = std::move(f);
        return std::move(*this);
    }
    TextSpan&& size(float px) && {
        font_size = px;
        return std::move(*this);
    }
    TextSpan&& on_chip(RunChip c) && {
        chip = c;
        return std::move(*this);
    }
    TextSpan&& named(std::string i) && {
        id = std::move(i);
        return std::move(*this);
    }
    TextSpan&& pointer() && {
        cursor = CursorStyle::PointingHand;
        return std::move(*this);
    }
    TextSpan&& hover_text_color(Rgba c) && {
        hover_color = c;
        return std::move(*this);
    }
    TextSpan&& on_click(ClickHandler f) && {
        click = std::move(f);
        return std::move(*this);
    }
    TextSpan&& on_left_mouse_down(MouseDownHandler f) && {
        left_mouse_down = std::move(f);
        return std::move(*this);
    }
    TextSpan&& on_hover(HoverHandler f) && {
        hover = std::move(f);
        return std::move(*this);
    }

    bool interactive() const {
        return !id.empty() || cursor || hover_color || (chip && chip->hover_background) ||
               static_cast<bool>(click) || static_cast<bool>(left_mouse_down) ||
               static_cast<bool>(hover);
    }
};

inline TextSpan span(std::string text) {
    return TextSpan(std::move(text));
}

// The runs laid out as one text in the inherited text style. Line feeds
// start new lines; it wraps unless `whitespace_nowrap` is in effect. An
// empty list takes no room.
class RichText final : public Element {
public:
    explicit RichText(std::vector<TextSpan> spans);
    RichText(RichText&&) noexcept;
    RichText& operator=(RichText&&) noexcept;
    ~RichText() override;

    LayoutId request_layout(Window& window) override;
    void prepaint(Bounds bounds, Window& window) override;
    void paint(Bounds bounds, Window& window) override;
    std::string_view debug_name() const override { return "rich_text"; }

    struct State;

private:
    std::vector<TextSpan> spans_;
    std::shared_ptr<State> state_;
};

RichText rich_text(std::vector<TextSpan> spans);

}  // namespace ombrix::ui
