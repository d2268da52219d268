#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix::graph {

// One wiki-link found in a text: "[[target#heading|alias]]" or the embed
// form "![[target]]".
struct WikiLink {
    std::string target;                  // trimmed, never empty
    std::string raw;                     // the matched text, "![[" or "[[" through "]]"
    std::optional<std::string> heading;  // text after the first '#' before any '|'
    std::optional<std::string> alias;    // text after the first '|'
    bool embed = false;                  // opened with "![["

    // Every link of `text` in the order of their openings. The scan knows
    // nothing of Markdown: links inside code count like any other, brackets
    // do not nest and the first "]]" closes.
    static std::vector<WikiLink> extract_all(std::string_view text);

    friend bool operator==(const WikiLink&, const WikiLink&) = default;
};

}  // namespace ombrix::graph
