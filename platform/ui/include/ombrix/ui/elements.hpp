#pragma once

// Leaf elements: text, styled text, images, SVG icons, canvas, and the
// uniform list that builds only its visible rows.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ombrix/ui/div.hpp"
#include "ombrix/ui/element.hpp"
#include "ombrix/ui/image.hpp"
#include "ombrix/ui/scroll.hpp"
#include "ombrix/ui/styled.hpp"
#include "ombrix/ui/text_system.hpp"

namespace ombrix::ui {

// How a byte range of a text differs from the inherited text style.
struct HighlightStyle {
    std::optional<Rgba> color;
    std::optional<FontWeight> font_weight;
    std::optional<bool> italic;
    std::optional<UnderlineStyle> underline;
    std::optional<Rgba> background;
    std::optional<bool> strikethrough;
    friend bool operator==(const HighlightStyle&, const HighlightStyle&) = default;
};

struct StyledRange {
    std::size_t start = 0;  // bytes
    std::size_t end = 0;
    HighlightStyle style;
    friend bool operator==(const StyledRange&, const StyledRange&) = default;
};

// Text in the inherited text style; wraps unless `whitespace_nowrap` is in
// effect. Line feeds start new lines.
class Text final : public Element {
public:
    explicit Text(std::string text, std::vector<StyledRange> ranges = {});
    Text(Text&&) noexcept;
    Text& operator=(Text&&) noexcept;
    ~Text() override;

    LayoutId request_layout(Window& window) override;
    void paint(Bounds bounds, Window& window) override;
    std::string_view debug_name() const override { return "text"; }

    struct State;

private:
    std::string text_;
    std::vector<StyledRange> ranges_;
    std::shared_ptr<State> state_;
};

Text text(std::string s);
Text styled_text(std::string s, std::vector<StyledRange> ranges);

// An image file (png, jpg, gif, webp, bmp, svg) or decoded image, scaled to
// fit its bounds with its aspect kept. Without a size it takes its
// natural size, shrunk with its aspect kept to fit the available width
// and height and its own `max_w` / `max_h`; it is never enlarged. (A
// parent that stretches it, as a column does by default, still can.)
class Img final : public Element, public Styled<Img> {
public:
    explicit Img(std::string path);
    explicit Img(std::shared_ptr<const RenderImage> image);
    Style& style_mut() { return style_; }

    LayoutId request_layout(Window& window) override;
    void paint(Bounds bounds, Window& window) override;
    std::string_view debug_name() const override { return "img"; }

private:
    Style style_;
    std::string path_;
    std::shared_ptr<const RenderImage> image_;
};

Img img(std::string path);
Img img(std::shared_ptr<const RenderImage> image);

// A monochrome SVG icon painted in the text colour. Give it a size.
class SvgIcon final : public Element, public Styled<SvgIcon> {
public:
    explicit SvgIcon(std::string path);
    Style& style_mut() { return style_; }

    LayoutId request_layout(Window& window) override;
    void paint(Bounds bounds, Window& window) override;
    std::string_view debug_name() const override { return "svg"; }

private:
    Style style_;
    std::string path_;
    std::shared_ptr<const RenderImage> image_;
};

SvgIcon svg_icon(std::string path);

// Custom painting: `paint(bounds, window)` draws with the window's paint
// calls. Give it a size (e.g. `size_full()`).
class Canvas final : public Element, public Styled<Canvas> {
public:
    using PrepaintFn = std::function<void(Bounds, Window&)>;
    using PaintFn = std::function<void(Bounds, Window&)>;
    Canvas(PrepaintFn prepaint, PaintFn paint);
    Style& style_mut() { return style_; }

    LayoutId request_layout(Window& window) override;
    void prepaint(Bounds bounds, Window& window) override;
    void paint(Bounds bounds, Window& window) override;
    std::string_view debug_name() const override { return "canvas"; }

private:
    Style style_;
    PrepaintFn prepaint_;
    PaintFn paint_;
};

Canvas canvas(Canvas::PaintFn paint);
// `prepaint` runs once bounds are known and may hand state to `paint`
// through captures.
Canvas canvas(Canvas::PrepaintFn prepaint, Canvas::PaintFn paint);

// A vertical list of `count` rows of equal height (measured from row 0).
// Only the rows in view are built: `render_range(first, last)` returns the
// elements of rows [first, last). It scrolls, keeping its offset under its
// id or in the tracked scroll handle.
class UniformList final : public Element, public Styled<UniformList> {
public:
    using RenderRange =
        std::function<std::vector<AnyElement>(std::size_t first, std::size_t last, Window&, App&)>;
    UniformList(std::string id, std::size_t count, RenderRange render_range);
    UniformList(UniformList&&) noexcept;
    UniformList& operator=(UniformList&&) noexcept;
    ~UniformList() override;
    Style& style_mut() { return style_; }

    UniformList&& track_scroll(ScrollHandle handle) {
        scroll_ = std::move(handle);
        return std::move(*this);
    }

    LayoutId request_layout(Window& window) override;
    void prepaint(Bounds bounds, Window& window) override;
    void paint(Bounds bounds, Window& window) override;
    std::string_view debug_name() const override { return "uniform_list"; }

    // Rows built in the last prepaint: [first, last).
    std::pair<std::size_t, std::size_t> built_range() const { return built_; }

private:
    Style style_;
    std::string id_;
    std::size_t count_;
    RenderRange render_range_;
    std::optional<ScrollHandle> scroll_;
    float item_height_ = 0;
    float item_width_ = 0;
    std::vector<AnyElement> rows_;
    std::pair<std::size_t, std::size_t> built_{0, 0};
    std::uint32_t hitbox_ = 0xffffffffu;
    std::uint32_t scrollbar_hitbox_ = 0xffffffffu;  // the vertical scrollbar's strip
    std::uint64_t key_ = 0;
    std::size_t record_ = static_cast<std::size_t>(-1);
};

UniformList uniform_list(std::string id, std::size_t count, UniformList::RenderRange render_range);

}  // namespace ombrix::ui
