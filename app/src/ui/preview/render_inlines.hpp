#pragma once

// Inline runs of a block as one flowing text: each run continues on the
// line where the one before ended and wraps inside itself. Styled text,
// wiki-links that open their note and show the hover card, inline code
// and math that copy themselves, footnote references that scroll to their
// definition.

#include <span>
#include <vector>

#include "ombrix/markdown/inline_span.hpp"
#include "ombrix/ui/app.hpp"
#include "ombrix/ui/div.hpp"
#include "theme/theme_roles.hpp"
#include "ui/preview/render_preview_block.hpp"

namespace ombrix::app {

class AppWindow;

// One run per span, in order, in a box the caller may style; an empty list
// gives an empty box. Text size, line height and default colour come from
// where the box is placed. With `open_link`, a link run (named
// "link-{position}") is clickable and calls it with the link's address.
// Reads the spans while building and keeps none of them.
ui::Div render_inlines(AppWindow& w, std::span<const markdown::InlineSpan> spans,
                       const ThemeRoles& roles, ui::Context<AppWindow>& cx,
                       LinkOpener open_link = nullptr);

}  // namespace ombrix::app
