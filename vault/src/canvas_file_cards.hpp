#pragma once

// The file cards of a `.canvas` text, rewritten in place.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ombrix::vault::detail {

// The new path for a card's `file`, or none to keep it.
using CardFileRename = std::function<std::optional<std::string>(std::string_view file)>;

// `text` (a `.canvas` file: one strict JSON object) with the `file` string
// of every card of its top-level `nodes` array that `rename` gives a new
// path written as that path (a JSON string as the canvas writer writes it);
// every other byte stays. `cards` counts the cards changed. None when no
// card changed or the text is not such a JSON object.
std::optional<std::string> rewrite_canvas_file_cards(std::string_view text,
                                                     const CardFileRename& rename, size_t& cards);

}  // namespace ombrix::vault::detail
