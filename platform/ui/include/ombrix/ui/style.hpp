/*
 * Plain data for how an element is laid out and painted. A Style holds an element's own
 * properties, and its defaults already describe a visible row with no spacing, border or
 * background. Text settings come in two forms: TextStyleRefinement keeps just what an element
 * sets, with nullopt for the rest, while TextStyle has a value for every property.
 * TextStyle::refine brings the two together and takes the rem size because a refinement gives its
 * font size as a Length, while TextStyle stores pixels.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ombrix/ui/color.hpp"
#include "ombrix/ui/geometry.hpp"
#include "ombrix/ui/length.hpp"

namespace ombrix::ui {

enum class Display : unsigned char { Flex, None };
enum class FlexDirection : unsigned char { Row, Column };
enum class FlexWrap : unsigned char { NoWrap, Wrap };
enum class Align : unsigned char { Start, End, Center, Stretch, Baseline };
enum class Justify : unsigned char { Start, End, Center, SpaceBetween, SpaceAround, SpaceEvenly };
enum class AlignContent : unsigned char { Start, End, Center, Stretch, SpaceBetween, SpaceAround };
enum class Position : unsigned char { Relative, Absolute };
enum class Overflow : unsigned char { Visible, Hidden, Scroll };
enum class WhiteSpace : unsigned char { Normal, NoWrap };

enum class CursorStyle : unsigned char {
    Arrow,
    IBeam,
    PointingHand,
    OpenHand,
    ClosedHand,
    Crosshair,
    ResizeColumn,
    ResizeRow,
    ResizeLeftRight,
    ResizeUpDown,
    Move,
    NotAllowed,
};

struct FontWeight {
    std::uint16_t value = 400;

    static constexpr std::uint16_t THIN = 100;
    static constexpr std::uint16_t LIGHT = 300;
    static constexpr std::uint16_t NORMAL = 400;
    static constexpr std::uint16_t MEDIUM = 500;
    static constexpr std::uint16_t SEMIBOLD = 600;
    static constexpr std::uint16_t BOLD = 700;
    static constexpr std::uint16_t BLACK = 900;

    friend bool operator==(const FontWeight&, const FontWeight&) = default;
};

// Field order matters: the shadow builders fill this by position as colour, offset, blur, spread.
// The first shadow of shadow_md is offset by (0, 4) with blur 6 and spread -1, so reordering the
// fields would break those lists.
struct BoxShadow {
    Rgba color;
    Point offset;
    float blur_radius = 0;
    float spread_radius = 0;

    friend bool operator==(const BoxShadow&, const BoxShadow&) = default;
};

// The inheritable text properties an element may set for its subtree.
struct TextStyleRefinement {
    std::optional<Rgba> color;
    std::optional<Length> font_size;
    std::optional<std::string> font_family;
    std::optional<FontWeight> font_weight;
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<bool> strikethrough;
    std::optional<Length> line_height;
    std::optional<WhiteSpace> white_space;
    std::optional<bool> ellipsis;

    // Tests whether each field is set, not what it holds: italic = false is a real setting that
    // can switch off inherited italics, so it makes this return false. A new field must be added
    // here too, or a refinement that sets only that field would count as empty.
    bool empty() const {
        return !color && !font_size && !font_family && !font_weight && !italic && !underline &&
               !strikethrough && !line_height && !white_space && !ellipsis;
    }
    friend bool operator==(const TextStyleRefinement&, const TextStyleRefinement&) = default;
};

// Default family list: Latin first, then the CJK fallback.
inline constexpr const char* kDefaultFontFamily = "DejaVu Sans";

// Resolved text style in effect for an element.
struct TextStyle {
    Rgba color = black();
    float font_size = kDefaultRemSize;  // px
    std::string font_family = kDefaultFontFamily;
    FontWeight font_weight{};
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    // Line height; a fraction means a multiple of the font size.
    Length line_height = relative(1.618034f);
    WhiteSpace white_space = WhiteSpace::Normal;
    bool ellipsis = false;

    friend bool operator==(const TextStyle&, const TextStyle&) = default;
    void refine(const TextStyleRefinement& r, float rem_size);
    float line_height_px(float rem_size) const;
};

// Every style property of an element. Layout properties feed the flex
// layout; the rest is used when painting.
struct Style {
    // Layout.
    Display display = Display::Flex;
    Position position = Position::Relative;
    FlexDirection flex_direction = FlexDirection::Row;
    FlexWrap flex_wrap = FlexWrap::NoWrap;
    std::optional<Align> align_items;           // default stretch
    std::optional<Align> align_self;            // default: the parent's align_items
    std::optional<AlignContent> align_content;  // default stretch
    std::optional<Justify> justify_content;     // default start
    float flex_grow = 0;
    float flex_shrink = 1;
    Length flex_basis;
    Length width, height;
    Length min_width, min_height;
    Length max_width, max_height;  // auto means no limit
    std::optional<float> aspect_ratio;
    // The zeros are spelled out because a default Length is auto, as inset below relies on, and an
    // auto margin would absorb free space.
    Edges<Length> margin{px(0), px(0), px(0), px(0)};
    Edges<Length> padding{px(0), px(0), px(0), px(0)};
    Edges<Length> border_widths{px(0), px(0), px(0), px(0)};
    Edges<Length> inset;  // auto by default
    Length gap_x{px(0)}, gap_y{px(0)};
    Overflow overflow_x = Overflow::Visible;
    Overflow overflow_y = Overflow::Visible;

    // Painting.
    std::optional<Rgba> background;
    // Transparent until set, so a border needs both a width and a colour to show; a width alone
    // still counts as layout data.
    Rgba border_color = transparent_black();
    Corners<Length> corner_radii{px(0), px(0), px(0), px(0)};
    std::vector<BoxShadow> box_shadow;
    float opacity = 1;
    std::optional<CursorStyle> cursor;
    TextStyleRefinement text;

    friend bool operator==(const Style&, const Style&) = default;
    bool has_border() const;
};

}  // namespace ombrix::ui
