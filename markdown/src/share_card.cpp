/*
 * Draws a document, or a selected part of it, as an SVG card of fixed width. The source text is
 * chosen first, then wrapped into a bounded number of lines, and that number sets the height and
 * the position of what lies below the text. The character count in the footer is taken from the
 * source, not from the wrapped lines.
 */
#include <fmt/format.h>

#include "ombrix/core/unicode.hpp"
#include "ombrix/markdown/document_tree.hpp"
#include "ombrix/markdown/html_export.hpp"
#include "ombrix/core/lines.hpp"
#include "text_scan.hpp"

namespace ombrix::markdown {

namespace {

// Counted in units, so 54 ASCII characters or 27 others fill a line.
constexpr size_t wrap_width = 54;
constexpr size_t max_card_lines = 22;
constexpr int card_width = 760;
constexpr int line_step = 30;

// Both palettes below fill these fields by position, so a new or moved field must change in both.
struct CardColours {
    const char* gradient_start;
    const char* gradient_end;
    const char* card_fill;
    const char* border;
    const char* title;
    const char* body;
    const char* heading;
    const char* footer;
};

constexpr CardColours light_card{"#e6e9ef", "#dce0e8", "#eff1f5", "#bcc0cc",
                                 "#8839ef", "#4c4f69", "#1e66f5", "#8c8fa1"};
constexpr CardColours dark_card{"#181825", "#11111b", "#1e1e2e", "#313244",
                                "#cba6f7", "#cdd6f4", "#89b4fa", "#6c7086"};

constexpr const char* card_font = "-apple-system, BlinkMacSystemFont, 'PingFang SC', sans-serif";
constexpr const char* footer_font = "-apple-system, BlinkMacSystemFont, sans-serif";
// Must equal the prefix block_summary puts before a heading: the card text is plain, and this mark
// is how the drawing loop finds headings again.
constexpr std::string_view heading_mark = "§ ";

std::string block_summary(const Block& block) {
    std::string_view text = core::trim(block.text);
    std::string out;
    if (block.kind.is<BlockKind::Heading>()) {
        out = "§ ";
    } else if (const auto* todo = block.kind.get_if<BlockKind::Todo>()) {
        out = todo->checked ? "☑ " : "☐ ";
    } else if (block.kind.is<BlockKind::BulletItem>()) {
        // A bullet or task without text still returns its mark, so card_source keeps it; an empty
        // paragraph returns nothing and is skipped.
        out = "• ";
    }
    out += text;
    return out;
}

std::string card_source(const std::vector<Block>& blocks,
                        std::optional<std::string_view> selection) {
    if (selection) {
        std::string_view trimmed = core::trim(*selection);
        // A selection of nothing but white space counts as none, and the whole document is used.
        if (!trimmed.empty()) return std::string(trimmed);
    }
    std::string source;
    bool first = true;
    for (const auto& block : blocks) {
        std::string summary = block_summary(block);
        if (summary.empty()) continue;
        if (!first) source += '\n';
        source += summary;
        first = false;
    }
    return source;
}

// Wraps the source into card lines of at most 54 units (ASCII one unit,
// anything else two); at most 22 lines plus an ellipsis line.
std::vector<std::string> card_lines(std::string_view source) {
    std::vector<std::string> card;
    for (std::string_view raw : core::split_lines(source, core::LineEnds::LfAfterAnyCrs)) {
        std::string_view line = core::trim_end(raw);
        if (line.empty()) {
            // A run of blank lines becomes one, and blank lines before the first text are dropped.
            if (!card.empty() && !card.back().empty()) card.emplace_back();
            continue;
        }
        std::string current;
        size_t width = 0;
        size_t i = 0;
        while (i < line.size()) {
            size_t len = detail::char_len_at(line, i);
            size_t w = static_cast<unsigned char>(line[i]) < 0x80 ? 1 : 2;
            // A line of 53 ASCII characters followed by a wide one would reach 55, so the wide one
            // starts the next line. The test for an empty `current` makes sure each card line
            // takes at least one character.
            if (!current.empty() && width + w > wrap_width) {
                card.push_back(std::move(current));
                current.clear();
                width = 0;
            }
            current.append(line.substr(i, len));
            width += w;
            i += len;
        }
        card.push_back(std::move(current));
        if (card.size() >= max_card_lines) {
            card.resize(max_card_lines);
            card.emplace_back("…");
            break;
        }
    }
    return card;
}

size_t non_white_space_chars(std::string_view text) {
    size_t count = 0;
    size_t i = 0;
    while (i < text.size()) {
        // A step that gives no code point still counts as one character.
        auto cp = detail::next_char(text, i);
        if (!cp || !core::is_white_space(*cp)) ++count;
    }
    return count;
}

}  // namespace

std::string DocumentTree::to_share_card_svg(std::string_view title,
                                            std::optional<std::string_view> selection,
                                            bool dark) const {
    const CardColours& c = dark ? dark_card : light_card;
    const std::string source = card_source(blocks, selection);
    std::vector<std::string> lines = card_lines(source);
    // With no text to show, the title stands in, so `n` is at least 1 and at most 23.
    if (lines.empty()) lines.emplace_back(title);
    const int n = static_cast<int>(lines.size());
    // The heights and offsets below share the term `line_step * n` and must change together. With
    // 3 lines the image is 336 high, the inner card ends at 44 + 240 = 284, the text baselines are
    // 166, 196 and 226, the separator lies at 244 and the footer at 268.
    const int height = 246 + line_step * n;

    std::string out;
    out += fmt::format(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{1}\" viewBox=\"0 0 {0} "
        "{1}\">\n",
        card_width, height);
    out += "  <defs>\n";
    out += "    <linearGradient id=\"bg\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\">\n";
    out += fmt::format("      <stop offset=\"0%\" stop-color=\"{}\"/>\n", c.gradient_start);
    out += fmt::format("      <stop offset=\"100%\" stop-color=\"{}\"/>\n", c.gradient_end);
    out += "    </linearGradient>\n";
    out += "  </defs>\n";
    out += fmt::format("  <rect width=\"{}\" height=\"{}\" rx=\"24\" fill=\"url(#bg)\"/>\n",
                       card_width, height);
    out += fmt::format(
        "  <rect x=\"44\" y=\"44\" width=\"672\" height=\"{}\" rx=\"18\" fill=\"{}\" "
        "stroke=\"{}\" stroke-width=\"1.5\"/>\n",
        150 + line_step * n, c.card_fill, c.border);
    constexpr const char* dots[] = {"#f38ba8", "#f9e2af", "#a6e3a1"};
    for (int k = 0; k < 3; ++k) {
        out += fmt::format("  <circle cx=\"{}\" cy=\"76\" r=\"6\" fill=\"{}\"/>\n", 76 + 20 * k,
                           dots[k]);
    }
    // The title and the text lines go through esc_xml because a bare "<" or "&" would break the
    // markup; colours and fonts are constants and go in as they are.
    out += fmt::format(
        "  <text x=\"84\" y=\"122\" fill=\"{}\" font-family=\"{}\" font-size=\"22\" "
        "font-weight=\"bold\">{}</text>\n",
        c.title, card_font, esc_xml(title));
    for (int k = 0; k < n; ++k) {
        const std::string& line = lines[static_cast<size_t>(k)];
        // A blank line draws nothing but keeps its slot, since `y` follows from `k`.
        if (line.empty()) continue;
        // The mark takes three bytes in UTF-8. A heading without text was trimmed to a bare "§"
        // and is drawn as body text.
        bool heading = line.size() > 2 && detail::starts_with(line, heading_mark);
        out += fmt::format(
            "  <text x=\"84\" y=\"{}\" fill=\"{}\" font-family=\"{}\" font-size=\"16\" "
            "font-weight=\"{}\">{}</text>\n",
            166 + line_step * k, heading ? c.heading : c.body, card_font,
            heading ? "bold" : "normal", esc_xml(line));
    }
    const int separator_y = 154 + line_step * n;
    out += fmt::format(
        "  <line x1=\"84\" y1=\"{0}\" x2=\"676\" y2=\"{0}\" stroke=\"{1}\" stroke-width=\"1\"/>\n",
        separator_y, c.border);
    // Counts the marks added by block_summary and the text cut off the card as well; it is 0 when
    // the title stands in.
    out += fmt::format(
        "  <text x=\"84\" y=\"{}\" fill=\"{}\" font-family=\"{}\" font-size=\"12\">{} chars · "
        "Crafted with Ombrix</text>\n",
        178 + line_step * n, c.footer, footer_font, non_white_space_chars(source));
    out += "</svg>\n";
    return out;
}

}  // namespace ombrix::markdown
