#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix::graph {

struct WikiLink;

// One wiki-link as views into the scanned text; valid while that text lives.
struct WikiLinkRef {
    std::string_view target;                  // trimmed, never empty
    std::string_view raw;                     // "![[" or "[[" through "]]"
    std::optional<std::string_view> heading;  // text after the first '#' before any '|'
    std::optional<std::string_view> alias;    // text after the first '|'
    bool embed = false;                       // opened with "![["

    WikiLink to_owned() const;
};

// Walks the wiki-links of a text in the order of their openings without
// allocating. The scan knows nothing of Markdown: links inside code count
// like any other, brackets do not nest and the first "]]" closes.
class WikiLinkScanner {
public:
    explicit WikiLinkScanner(std::string_view text) : text_(text) {}

    // The next link, or nothing once the text holds no more.
    std::optional<WikiLinkRef> next();

private:
    std::string_view text_;
    size_t pos_ = 0;
};

// One wiki-link found in a text: "[[target#heading|alias]]" or the embed
// form "![[target]]".
struct WikiLink {
    std::string target;                  // trimmed, never empty
    std::string raw;                     // the matched text, "![[" or "[[" through "]]"
    std::optional<std::string> heading;  // text after the first '#' before any '|'
    std::optional<std::string> alias;    // text after the first '|'
    bool embed = false;                  // opened with "![["

    // Every link of `text` in the order of their openings, as
    // `WikiLinkScanner` finds them.
    static std::vector<WikiLink> extract_all(std::string_view text);

    friend bool operator==(const WikiLink&, const WikiLink&) = default;
};

}  // namespace ombrix::graph
