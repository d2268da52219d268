/*
 * Gives an element chainable calls that write into its Style without virtual functions: each
 * builder reaches the derived object through self(), asks it for style_mut(), sets one or more
 * fields and hands the same object back. Where two calls set the same field the later one wins: p
 * with 8 and then pt with 2 leaves 2 on top and 8 on the other sides, while the reverse order
 * leaves 8 all round. StyleBuilder offers the same calls over a Style it merely points to, which
 * lets a StyleRefiner callback fill a style held elsewhere.
 */
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "ombrix/ui/style.hpp"

namespace ombrix::ui {

// The style builders shared by every styleable element and by hover
// refinements. `D` provides `Style& style_mut()`. Each builder returns the
// element as an rvalue so calls chain on temporaries:
//     div().flex_col().gap(8).p(rems(1)).bg(rgb(0x1e1e2e))
// On a named element call them as statements (`d.bg(...);`).
template <typename D>
class Styled {
public:
// The body is variadic because a comma inside braces, as in the shadow lists, splits macro
// arguments; __VA_ARGS__ joins the pieces again. params brings its own parentheses, so it can hold
// a default such as f = 1. Bodies leave out the last semicolon, which the macro adds. Inside the
// class, px and relative name builders and hide the length functions, so a body must write ui::px
// and ui::relative; rems and auto_length share no builder's name and need no prefix. std::move
// only casts here: the element stays put until a caller constructs or assigns from the result.
#define OMBRIX_STYLE_BUILDER(name, params, ...) \
    D&& name params {                           \
        Style& s = self().style_mut();          \
        (void)s;                                \
        __VA_ARGS__;                            \
        return std::move(self());               \
    }

    // Display and direction.
    OMBRIX_STYLE_BUILDER(flex, (), s.display = Display::Flex)
    OMBRIX_STYLE_BUILDER(flex_row, (), s.display = Display::Flex;
                         s.flex_direction = FlexDirection::Row)
    OMBRIX_STYLE_BUILDER(flex_col, (), s.display = Display::Flex;
                         s.flex_direction = FlexDirection::Column)
    OMBRIX_STYLE_BUILDER(flex_wrap, (), s.flex_wrap = FlexWrap::Wrap)
    OMBRIX_STYLE_BUILDER(flex_nowrap, (), s.flex_wrap = FlexWrap::NoWrap)
    OMBRIX_STYLE_BUILDER(hidden, (), s.display = Display::None)

    // Gaps.
    OMBRIX_STYLE_BUILDER(gap, (Length v), s.gap_x = v; s.gap_y = v)
    OMBRIX_STYLE_BUILDER(gap_x, (Length v), s.gap_x = v)
    OMBRIX_STYLE_BUILDER(gap_y, (Length v), s.gap_y = v)

    // Padding.
    OMBRIX_STYLE_BUILDER(p, (Length v), s.padding = Edges<Length>::all(v))
    OMBRIX_STYLE_BUILDER(px, (Length v), s.padding.left = v; s.padding.right = v)
    OMBRIX_STYLE_BUILDER(py, (Length v), s.padding.top = v; s.padding.bottom = v)
    OMBRIX_STYLE_BUILDER(pt, (Length v), s.padding.top = v)
    OMBRIX_STYLE_BUILDER(pr, (Length v), s.padding.right = v)
    OMBRIX_STYLE_BUILDER(pb, (Length v), s.padding.bottom = v)
    OMBRIX_STYLE_BUILDER(pl, (Length v), s.padding.left = v)

    // Margins; auto margins absorb free space.
    OMBRIX_STYLE_BUILDER(m, (Length v), s.margin = Edges<Length>::all(v))
    OMBRIX_STYLE_BUILDER(mx, (Length v), s.margin.left = v; s.margin.right = v)
    OMBRIX_STYLE_BUILDER(my, (Length v), s.margin.top = v; s.margin.bottom = v)
    OMBRIX_STYLE_BUILDER(mt, (Length v), s.margin.top = v)
    OMBRIX_STYLE_BUILDER(mr, (Length v), s.margin.right = v)
    OMBRIX_STYLE_BUILDER(mb, (Length v), s.margin.bottom = v)
    OMBRIX_STYLE_BUILDER(ml, (Length v), s.margin.left = v)
    OMBRIX_STYLE_BUILDER(m_auto, (), s.margin = Edges<Length>::all(auto_length()))
    OMBRIX_STYLE_BUILDER(mx_auto, (), s.margin.left = auto_length(); s.margin.right = auto_length())
    OMBRIX_STYLE_BUILDER(my_auto, (), s.margin.top = auto_length(); s.margin.bottom = auto_length())
    OMBRIX_STYLE_BUILDER(mt_auto, (), s.margin.top = auto_length())
    OMBRIX_STYLE_BUILDER(mr_auto, (), s.margin.right = auto_length())
    OMBRIX_STYLE_BUILDER(mb_auto, (), s.margin.bottom = auto_length())
    OMBRIX_STYLE_BUILDER(ml_auto, (), s.margin.left = auto_length())

    // Sizes.
    OMBRIX_STYLE_BUILDER(w, (Length v), s.width = v)
    OMBRIX_STYLE_BUILDER(h, (Length v), s.height = v)
    OMBRIX_STYLE_BUILDER(size, (Length v), s.width = v; s.height = v)
    OMBRIX_STYLE_BUILDER(size_full, (), s.width = ui::relative(1); s.height = ui::relative(1))
    OMBRIX_STYLE_BUILDER(w_full, (), s.width = ui::relative(1))
    OMBRIX_STYLE_BUILDER(h_full, (), s.height = ui::relative(1))
    OMBRIX_STYLE_BUILDER(min_w, (Length v), s.min_width = v)
    OMBRIX_STYLE_BUILDER(min_h, (Length v), s.min_height = v)
    OMBRIX_STYLE_BUILDER(max_w, (Length v), s.max_width = v)
    OMBRIX_STYLE_BUILDER(max_h, (Length v), s.max_height = v)
    OMBRIX_STYLE_BUILDER(aspect_ratio, (float r), s.aspect_ratio = r)

    // Flex items.
    OMBRIX_STYLE_BUILDER(flex_grow, (float f = 1), s.flex_grow = f)
    OMBRIX_STYLE_BUILDER(flex_shrink, (float f = 1), s.flex_shrink = f)
    OMBRIX_STYLE_BUILDER(flex_shrink_0, (), s.flex_shrink = 0)
    OMBRIX_STYLE_BUILDER(flex_basis, (Length v), s.flex_basis = v)
    // grow 1, shrink 1, basis 0 %.
    OMBRIX_STYLE_BUILDER(flex_1, (), s.flex_grow = 1; s.flex_shrink = 1;
                         s.flex_basis = ui::relative(0))
    OMBRIX_STYLE_BUILDER(flex_none, (), s.flex_grow = 0; s.flex_shrink = 0)

    // Alignment.
    OMBRIX_STYLE_BUILDER(items_start, (), s.align_items = Align::Start)
    OMBRIX_STYLE_BUILDER(items_end, (), s.align_items = Align::End)
    OMBRIX_STYLE_BUILDER(items_center, (), s.align_items = Align::Center)
    OMBRIX_STYLE_BUILDER(items_stretch, (), s.align_items = Align::Stretch)
    OMBRIX_STYLE_BUILDER(items_baseline, (), s.align_items = Align::Baseline)
    OMBRIX_STYLE_BUILDER(self_start, (), s.align_self = Align::Start)
    OMBRIX_STYLE_BUILDER(self_end, (), s.align_self = Align::End)
    OMBRIX_STYLE_BUILDER(self_center, (), s.align_self = Align::Center)
    OMBRIX_STYLE_BUILDER(self_stretch, (), s.align_self = Align::Stretch)
    OMBRIX_STYLE_BUILDER(justify_start, (), s.justify_content = Justify::Start)
    OMBRIX_STYLE_BUILDER(justify_end, (), s.justify_content = Justify::End)
    OMBRIX_STYLE_BUILDER(justify_center, (), s.justify_content = Justify::Center)
    OMBRIX_STYLE_BUILDER(justify_between, (), s.justify_content = Justify::SpaceBetween)
    OMBRIX_STYLE_BUILDER(justify_around, (), s.justify_content = Justify::SpaceAround)
    OMBRIX_STYLE_BUILDER(justify_evenly, (), s.justify_content = Justify::SpaceEvenly)
    OMBRIX_STYLE_BUILDER(content_start, (), s.align_content = AlignContent::Start)
    OMBRIX_STYLE_BUILDER(content_end, (), s.align_content = AlignContent::End)
    OMBRIX_STYLE_BUILDER(content_center, (), s.align_content = AlignContent::Center)
    OMBRIX_STYLE_BUILDER(content_stretch, (), s.align_content = AlignContent::Stretch)
    OMBRIX_STYLE_BUILDER(content_between, (), s.align_content = AlignContent::SpaceBetween)

    // Positioning. Absolute elements are placed against their parent.
    OMBRIX_STYLE_BUILDER(relative, (), s.position = Position::Relative)
    OMBRIX_STYLE_BUILDER(absolute, (), s.position = Position::Absolute)
    OMBRIX_STYLE_BUILDER(inset_0, (), s.inset = Edges<Length>::all(ui::px(0)))
    OMBRIX_STYLE_BUILDER(inset, (Length v), s.inset = Edges<Length>::all(v))
    OMBRIX_STYLE_BUILDER(top, (Length v), s.inset.top = v)
    OMBRIX_STYLE_BUILDER(right, (Length v), s.inset.right = v)
    OMBRIX_STYLE_BUILDER(bottom, (Length v), s.inset.bottom = v)
    OMBRIX_STYLE_BUILDER(left, (Length v), s.inset.left = v)

    // Overflow. Scrolling needs an element id to keep its offset.
    OMBRIX_STYLE_BUILDER(overflow_hidden, (), s.overflow_x = Overflow::Hidden;
                         s.overflow_y = Overflow::Hidden)
    OMBRIX_STYLE_BUILDER(overflow_x_hidden, (), s.overflow_x = Overflow::Hidden)
    OMBRIX_STYLE_BUILDER(overflow_y_hidden, (), s.overflow_y = Overflow::Hidden)
    OMBRIX_STYLE_BUILDER(overflow_scroll, (), s.overflow_x = Overflow::Scroll;
                         s.overflow_y = Overflow::Scroll)
    OMBRIX_STYLE_BUILDER(overflow_x_scroll, (), s.overflow_x = Overflow::Scroll)
    OMBRIX_STYLE_BUILDER(overflow_y_scroll, (), s.overflow_y = Overflow::Scroll)

    // Background, borders, corners, shadows.
    OMBRIX_STYLE_BUILDER(bg, (Rgba c), s.background = c)
    OMBRIX_STYLE_BUILDER(border, (Length v), s.border_widths = Edges<Length>::all(v))
    OMBRIX_STYLE_BUILDER(border_1, (), s.border_widths = Edges<Length>::all(ui::px(1)))
    OMBRIX_STYLE_BUILDER(border_2, (), s.border_widths = Edges<Length>::all(ui::px(2)))
    OMBRIX_STYLE_BUILDER(border_t, (Length v), s.border_widths.top = v)
    OMBRIX_STYLE_BUILDER(border_r, (Length v), s.border_widths.right = v)
    OMBRIX_STYLE_BUILDER(border_b, (Length v), s.border_widths.bottom = v)
    OMBRIX_STYLE_BUILDER(border_l, (Length v), s.border_widths.left = v)
    OMBRIX_STYLE_BUILDER(border_t_1, (), s.border_widths.top = ui::px(1))
    OMBRIX_STYLE_BUILDER(border_r_1, (), s.border_widths.right = ui::px(1))
    OMBRIX_STYLE_BUILDER(border_b_1, (), s.border_widths.bottom = ui::px(1))
    OMBRIX_STYLE_BUILDER(border_l_1, (), s.border_widths.left = ui::px(1))
    OMBRIX_STYLE_BUILDER(border_color, (Rgba c), s.border_color = c)
    OMBRIX_STYLE_BUILDER(rounded, (Length v), s.corner_radii = Corners<Length>::all(v))
    OMBRIX_STYLE_BUILDER(rounded_full, (), s.corner_radii = Corners<Length>::all(ui::px(9999)))
    OMBRIX_STYLE_BUILDER(rounded_t, (Length v), s.corner_radii.top_left = v;
                         s.corner_radii.top_right = v)
    OMBRIX_STYLE_BUILDER(rounded_b, (Length v), s.corner_radii.bottom_left = v;
                         s.corner_radii.bottom_right = v)
    OMBRIX_STYLE_BUILDER(rounded_l, (Length v), s.corner_radii.top_left = v;
                         s.corner_radii.bottom_left = v)
    OMBRIX_STYLE_BUILDER(rounded_r, (Length v), s.corner_radii.top_right = v;
                         s.corner_radii.bottom_right = v)
    OMBRIX_STYLE_BUILDER(rounded_tl, (Length v), s.corner_radii.top_left = v)
    OMBRIX_STYLE_BUILDER(rounded_tr, (Length v), s.corner_radii.top_right = v)
    OMBRIX_STYLE_BUILDER(rounded_br, (Length v), s.corner_radii.bottom_right = v)
    OMBRIX_STYLE_BUILDER(rounded_bl, (Length v), s.corner_radii.bottom_left = v)
    OMBRIX_STYLE_BUILDER(shadow, (std::vector<BoxShadow> v), s.box_shadow = std::move(v))
    OMBRIX_STYLE_BUILDER(shadow_none, (), s.box_shadow.clear())
    OMBRIX_STYLE_BUILDER(shadow_sm, (), s.box_shadow = {{rgba(0x0000000d), {0, 1}, 2, 0}})
    OMBRIX_STYLE_BUILDER(shadow_md, (),
                         s.box_shadow = {{rgba(0x0000001a), {0, 4}, 6, -1},
                                         {rgba(0x0000001a), {0, 2}, 4, -2}})
    OMBRIX_STYLE_BUILDER(shadow_lg, (),
                         s.box_shadow = {{rgba(0x0000001a), {0, 10}, 15, -3},
                                         {rgba(0x0000001a), {0, 4}, 6, -4}})
    OMBRIX_STYLE_BUILDER(shadow_xl, (),
                         s.box_shadow = {{rgba(0x0000001a), {0, 20}, 25, -5},
                                         {rgba(0x0000001a), {0, 8}, 10, -6}})
    OMBRIX_STYLE_BUILDER(opacity, (float o), s.opacity = o)
    OMBRIX_STYLE_BUILDER(cursor, (CursorStyle c), s.cursor = c)
    OMBRIX_STYLE_BUILDER(cursor_pointer, (), s.cursor = CursorStyle::PointingHand)

    // Text, inherited by descendants.
    OMBRIX_STYLE_BUILDER(text_color, (Rgba c), s.text.color = c)
    OMBRIX_STYLE_BUILDER(text_size, (Length v), s.text.font_size = v)
    OMBRIX_STYLE_BUILDER(text_xs, (), s.text.font_size = rems(0.75f))
    OMBRIX_STYLE_BUILDER(text_sm, (), s.text.font_size = rems(0.875f))
    OMBRIX_STYLE_BUILDER(text_base, (), s.text.font_size = rems(1))
    OMBRIX_STYLE_BUILDER(text_lg, (), s.text.font_size = rems(1.125f))
    OMBRIX_STYLE_BUILDER(text_xl, (), s.text.font_size = rems(1.25f))
    OMBRIX_STYLE_BUILDER(font_weight, (FontWeight w), s.text.font_weight = w)
    OMBRIX_STYLE_BUILDER(font_weight, (std::uint16_t w), s.text.font_weight = FontWeight{w})
    OMBRIX_STYLE_BUILDER(font_family, (std::string f), s.text.font_family = std::move(f))
    OMBRIX_STYLE_BUILDER(italic, (), s.text.italic = true)
    OMBRIX_STYLE_BUILDER(not_italic, (), s.text.italic = false)
    OMBRIX_STYLE_BUILDER(underline, (), s.text.underline = true)
    OMBRIX_STYLE_BUILDER(line_through, (), s.text.strikethrough = true)
    OMBRIX_STYLE_BUILDER(line_height, (Length v), s.text.line_height = v)
    OMBRIX_STYLE_BUILDER(whitespace_nowrap, (), s.text.white_space = WhiteSpace::NoWrap)
    OMBRIX_STYLE_BUILDER(whitespace_normal, (), s.text.white_space = WhiteSpace::Normal)
    // One line, cut with an ellipsis when it does not fit.
    OMBRIX_STYLE_BUILDER(truncate, (), s.text.white_space = WhiteSpace::NoWrap;
                         s.text.ellipsis = true; s.overflow_x = Overflow::Hidden)

#undef OMBRIX_STYLE_BUILDER

    // Applies `f(element)` when `cond` holds: `.when(open, [](auto d) { return d.bg(...); })`.
    template <typename F>
    D&& when(bool cond, F&& f) {
        // cond is a plain bool, evaluated once while the chain is built. When it is false, f is
        // not called and nothing is moved, so the element passes through with the styles it had.
        if (cond) {
            // f gets the element as an rvalue, so it may take D by value, D&& or const D&, but not
            // D&. With a by-value parameter the element is moved into f, and *this is left
            // moved-from until the next line. The result is stored in a separate object first,
            // because f may return a reference to the very element it was given, and assigning
            // that straight back would be a self-move.
            D next = f(std::move(self()));
            // Puts the result back into the original object, so a named element sees the change
            // too and the rest of the chain goes on working on the same object. This needs D to be
            // move-assignable, but only for types that call when or map, since member templates
            // are instantiated on use.
            self() = std::move(next);
        }
        // This refers to the element itself, not to a new one. At the end of a chain on a
        // temporary, store the result by value: a reference to it would dangle once the full
        // expression ends.
        return std::move(self());
    }
    // Applies `f(element)`.
    template <typename F>
    D&& map(F&& f) {
        // Works as in when, but unconditionally, which suits a shared styling function that takes
        // an element and returns it. What f returns must convert to D, so a step cannot change the
        // element's type halfway through a chain.
        D next = f(std::move(self()));
        // Whatever f returned replaces the whole element, not just its style: if f builds a fresh
        // D instead of passing its argument on, everything set earlier in the chain is lost.
        self() = std::move(next);
        // Returned as an rvalue like the builders' results, so further calls can follow.
        return std::move(self());
    }

private:
    // Returns an lvalue, so each caller decides itself when to cast to an rvalue.
    D& self() {
        // The cast is not checked at run time. It holds only if the object really is a D, so a
        // class must name itself as the argument, as StyleBuilder does with Styled<StyleBuilder>.
        return static_cast<D&>(*this);
    }
};

// Builds a style refinement with the same builders, for hover styles:
//     .hover([](StyleBuilder& s) { s.bg(rgb(0x89b4fa)); })
class StyleBuilder : public Styled<StyleBuilder> {
public:
    // Keeps the address of target without copying or owning it, so the Style must outlive the
    // builder and any copy of it. Fields that no builder touches keep the values target already
    // had.
    explicit StyleBuilder(Style& target) : target_(&target) {}
    // Must be callable from Styled, which is a base and not a friend, hence public. Each builder
    // call writes through this reference at once; there is no separate step that applies the
    // changes.
    Style& style_mut() { return *target_; }

private:
    // A pointer and not a reference, because a reference member would delete the assignment that
    // when and map need. Copies share the same target: if a lambda given to when takes the builder
    // by value and calls bg on it, the colour still lands in the original Style, and assigning the
    // result back just stores the same address again.
    Style* target_;
};

using StyleRefiner = std::function<void(StyleBuilder&)>;

}  // namespace ombrix::ui
