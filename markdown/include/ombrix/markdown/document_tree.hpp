#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ombrix/markdown/block.hpp"
#include "ombrix/markdown/markdown_parser.hpp"

namespace ombrix::markdown {

// A parsed note: a plain value that owns all its strings. It keeps no source
// text; parsing and writing back is a normalising round trip.
struct DocumentTree {
    std::vector<Block> blocks;                  // never empty after parsing
    std::optional<std::filesystem::path> path;  // the note it was parsed from, if given
    bool modified = false;                      // set by the owner after changing a block in place

    // `parser` gives the block ids; keep one per owner so its generator is
    // seeded once.
    static DocumentTree from_markdown(std::string_view text,
                                      std::optional<std::filesystem::path> path,
                                      MarkdownParser& parser);
    // Convenience form with a parser of its own (one seeding per call).
    static DocumentTree from_markdown(std::string_view text,
                                      std::optional<std::filesystem::path> path = std::nullopt);

    std::string to_markdown() const;

    // A self-contained HTML page in the dark or light colours. `image_src`
    // gives the `src` written for an embedded image's source (by default
    // the source itself), so a page saved elsewhere can point at the file.
    // `lang` is the page's language tag; a tag other than Chinese ("zh…")
    // also labels the table of contents in English. The title is written
    // as a heading only when the note does not begin with a level-1
    // heading of its own; images never grow wider than the text column.
    using ImageSrc = std::function<std::string(std::string_view source)>;
    std::string to_html_with_theme(std::string_view title, bool dark,
                                   const ImageSrc& image_src = {},
                                   std::string_view lang = "zh-CN") const;

    // A fixed-width SVG card of the note, or of the selection when one is
    // given and not blank.
    std::string to_share_card_svg(std::string_view title, std::optional<std::string_view> selection,
                                  bool dark) const;
};

}  // namespace ombrix::markdown
