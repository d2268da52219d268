#pragma once

// Web links in running text, for views that make them clickable (the agent
// panel's answers): "[text](url)" and bare "http://" / "https://"
// addresses. The note reader keeps both as plain text; this runs over its
// text spans afterwards.

#include <span>
#include <string_view>
#include <vector>

#include "ombrix/markdown/inline_span.hpp"

namespace ombrix::markdown {

// `text` cut into `Text` and `Link` spans, in order; empty text gives none.
// - "[text](url)": the text may hold balanced brackets and the address
//   balanced parentheses; the address is trimmed and must be a web address
//   (below), else the whole form stays plain text. Empty link text shows
//   the address.
// - A bare address starts with "http://" or "https://" (not inside a word)
//   and runs to the first blank, control or non-ASCII character (so CJK
//   text around it stays out) or one of `<>"'` and a backtick; trailing
//   `.,:;!?*_~` and closing brackets without an opener in the address are
//   left out. An address with nothing after the scheme is plain text.
// Other schemes (javascript:, file:, data:, mailto: …) are never links.
// The spans view `text`.
std::vector<InlineSpan> split_web_links(std::string_view text);

// `spans` with every stretch of adjacent `Text` spans run through
// `split_web_links`; other spans are copied as they are. The list keeps
// the text its spans view.
InlineSpans with_web_links(std::span<const InlineSpan> spans);

// Whether `url` is an address `split_web_links` would link: "http://" or
// "https://" with something after it and no blank or control character.
bool is_web_address(std::string_view url);

}  // namespace ombrix::markdown
