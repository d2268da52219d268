/*
 * Folds optional text overrides into a resolved text style, and answers for a resolved style how
 * tall a line is in pixels and whether it has a border.
 */
#include "ombrix/ui/style.hpp"

namespace ombrix::ui {

void TextStyle::refine(const TextStyleRefinement& r, float rem_size) {
    if (r.color) color = *r.color;
    // The current size is handed in as the base; a size that does not resolve leaves it as it was.
    if (r.font_size) font_size = r.font_size->resolve(font_size, rem_size).value_or(font_size);
    if (r.font_family) font_family = *r.font_family;
    if (r.font_weight) font_weight = *r.font_weight;
    if (r.italic) italic = *r.italic;
    if (r.underline) underline = *r.underline;
    if (r.strikethrough) strikethrough = *r.strikethrough;
    if (r.line_height) line_height = *r.line_height;
    if (r.white_space) white_space = *r.white_space;
    if (r.ellipsis) ellipsis = *r.ellipsis;
}

float TextStyle::line_height_px(float rem_size) const {
    return line_height.resolve(font_size, rem_size).value_or(font_size * 1.618034f);
}

bool Style::has_border() const {
    // Auto, zero and negative widths count as no border.
    auto nz = [](const Length& l) { return !l.is_auto() && l.value > 0; };
    return nz(border_widths.top) || nz(border_widths.right) || nz(border_widths.bottom) ||
           nz(border_widths.left);
}

}  // namespace ombrix::ui
