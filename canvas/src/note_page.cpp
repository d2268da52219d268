// The note PDF page: markdown_blocks_to_svg and its line wrapping.
#include "ombrix/canvas/note_page.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

#include "ombrix/canvas/float_text.hpp"
#include "ombrix/canvas/xml_escape.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/core/lines.hpp"
#include "ombrix/markdown/table_cells.hpp"

namespace ombrix::canvas {

namespace {

constexpr std::string_view kFontFamily =
    "PingFang SC, Hiragino Sans GB, Microsoft YaHei, sans-serif";
constexpr std::string_view kCodeFontFamily =
    "Menlo, Monaco, PingFang SC, Hiragino Sans GB, Microsoft YaHei, sans-serif";
// The text column runs from 56 to 738, which leaves 56 units free on both sides of the page.
constexpr float kPageWidth = 794.0f;
constexpr float kLeft = 56.0f;
constexpr float kRight = 738.0f;

struct PageColors {
    std::string_view background, text, muted, accent, panel;
};

constexpr PageColors kLight{"#ffffff", "#1e293b", "#64748b", "#2563eb", "#f1f5f9"};
constexpr PageColors kDark{"#11111b", "#cdd6f4", "#a6adc8", "#89b4fa", "#1e1e2e"};

bool is_blank(std::string_view line) {
    return core::trim(line).empty();
}

// Lays the page out line by line; `y` is the running baseline.
class PageWriter {
public:
    explicit PageWriter(const PageColors& colors) : c_(colors) {}

    // The title is one line and is not wrapped. From the starting baseline of 64 the rule lands at
    // 82 and the first block at 110.
    void title(std::string_view text) {
        element(
            "<text x=\"{}\" y=\"{}\" fill=\"{}\" font-size=\"22\" font-weight=\"bold\" "
            "font-family=\"{}\">{}</text>",
            Fixed{kLeft}, Fixed{y_}, c_.accent, kFontFamily, xml_escape(text));
        y_ += 18.0f;
        element(
            "<line x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\" stroke=\"{}\" "
            "stroke-width=\"1\" opacity=\"0.35\" />",
            Fixed{kLeft}, Fixed{y_}, Fixed{kRight}, Fixed{y_}, c_.muted);
        y_ += 28.0f;
    }

    // Levels 3 and deeper share the smallest size. A level 1 heading of one row moves the baseline
    // by 6 + 28 + 4 = 38.
    void heading(std::string_view text, unsigned level) {
        float size = level == 1 ? 19.0f : level == 2 ? 16.5f : 14.5f;
        float step = level == 1 ? 28.0f : level == 2 ? 24.0f : 22.0f;
        y_ += 6.0f;
        for (const auto& line : wrap_svg_text_lines(text, 56)) {
            element(
                "<text x=\"{}\" y=\"{}\" fill=\"{}\" font-size=\"{}\" "
                "font-weight=\"bold\" font-family=\"{}\">{}</text>",
                Fixed{kLeft}, Fixed{y_}, c_.accent, Fixed{size}, kFontFamily, xml_escape(line));
            y_ += step;
        }
        y_ += 4.0f;
    }

    void code(std::string_view text) {
        // Wrapped before anything is written: the panel needs the row count for its height, and it
        // must come ahead of the text because SVG paints later elements over earlier ones.
        auto lines = wrap_svg_text_lines(text, 70);
        // Three rows give a panel 18 * 3 + 18 = 72 high. It starts 14 above the baseline and so
        // ends 58 below it, while the next block starts 70 below, 12 clear of the panel.
        auto k = static_cast<float>(lines.size());
        element(
            "<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" rx=\"6\" "
            "fill=\"{}\" />",
            Fixed{kLeft}, Fixed{y_ - 14.0f}, Fixed{kRight - kLeft}, Fixed{18.0f * k + 18.0f},
            c_.panel);
        for (const auto& line : lines) {
            element(
                "<text x=\"{}\" y=\"{}\" fill=\"{}\" font-size=\"12\" "
                "font-family=\"{}\">{}</text>",
                Fixed{68.0f}, Fixed{y_ + 4.0f}, c_.text, kCodeFontFamily, xml_escape(line));
            y_ += 18.0f;
        }
        y_ += 16.0f;
    }

    // A list item: the first line after `first_prefix`, the others after
    // `next_prefix`.
    void list_item(std::string_view text, std::string_view first_prefix,
                   std::string_view next_prefix) {
        // Wrapping returns at least one row, so an item without text still shows its prefix.
        bool first = true;
        for (const auto& line : wrap_svg_text_lines(text, 66)) {
            element(
                "<text x=\"{}\" y=\"{}\" fill=\"{}\" font-size=\"13.5\" "
                "font-family=\"{}\">{}{}</text>",
                Fixed{64.0f}, Fixed{y_}, c_.text, kFontFamily, first ? first_prefix : next_prefix,
                xml_escape(line));
            first = false;
            y_ += 21.0f;
        }
    }

    // A quote, or a callout under its bold `title`, beside one bar.
    void quote(std::string_view text, std::optional<std::string_view> title = std::nullopt) {
        std::vector<std::string> title_lines;
        // Without a title this list stays empty, adds nothing to the bar's length, and the first
        // pass of the loop below writes nothing.
        if (title) title_lines = wrap_svg_text_lines(*title, 64);
        auto lines = wrap_svg_text_lines(text, 64);
        auto k = static_cast<float>(title_lines.size() + lines.size());
        // The bar spans title and text together. One title row and two text rows make k = 3, so it
        // runs from 12 above the baseline to 56 below it, and the next block starts at 68.
        element(
            "<line x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\" stroke=\"{}\" "
            "stroke-width=\"3\" />",
            Fixed{60.0f}, Fixed{y_ - 12.0f}, Fixed{60.0f}, Fixed{y_ - 12.0f + 20.0f * k + 8.0f},
            c_.accent);
        // The title in bold accent, the text muted, one 20-unit line each.
        for (bool is_title : {true, false}) {
            for (const auto& line : is_title ? title_lines : lines) {
                element(
                    "<text x=\"{}\" y=\"{}\" fill=\"{}\" font-size=\"13\"{} "
                    "font-family=\"{}\">{}</text>",
                    Fixed{72.0f}, Fixed{y_}, is_title ? c_.accent : c_.muted,
                    is_title ? " font-weight=\"bold\"" : "", kFontFamily, xml_escape(line));
                y_ += 20.0f;
            }
        }
        y_ += 8.0f;
    }

    // One line per row, the cells as the reader sees them.
    static std::string row_line(const std::vector<std::string>& cells) {
        std::string line;
        for (size_t j = 0; j < cells.size(); ++j) {
            if (j > 0) line += "  |  ";
            line += markdown::shown_table_cell(cells[j]);
        }
        return line;
    }

    // Header and rows are each a single text element of joined cells; long rows are not wrapped,
    // so the height depends on the number of rows alone.
    void table(const markdown::BlockKind::Table& t) {
        element(
            "<text x=\"{}\" y=\"{}\" fill=\"{}\" font-size=\"12.5\" "
            "font-weight=\"bold\" font-family=\"{}\">{}</text>",
            Fixed{kLeft}, Fixed{y_}, c_.accent, kFontFamily, xml_escape(row_line(t.header)));
        y_ += 20.0f;
        for (const auto& row : t.rows) {
            element(
                "<text x=\"{}\" y=\"{}\" fill=\"{}\" font-size=\"12.5\" "
                "font-family=\"{}\">{}</text>",
                Fixed{kLeft}, Fixed{y_}, c_.text, kFontFamily, xml_escape(row_line(row)));
            y_ += 19.0f;
        }
        y_ += 8.0f;
    }

    void rule() {
        element(
            "<line x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\" stroke=\"{}\" "
            "stroke-width=\"1\" opacity=\"0.4\" />",
            Fixed{kLeft}, Fixed{y_}, Fixed{kRight}, Fixed{y_}, c_.muted);
        y_ += 20.0f;
    }

    void body(std::string_view text) {
        // A block with empty text still yields one empty row and takes up 21 + 6 = 27 units.
        for (const auto& line : wrap_svg_text_lines(text, 68)) {
            element(
                "<text x=\"{}\" y=\"{}\" fill=\"{}\" font-size=\"13.5\" "
                "font-family=\"{}\">{}</text>",
                Fixed{kLeft}, Fixed{y_}, c_.text, kFontFamily, xml_escape(line));
            y_ += 21.0f;
        }
        y_ += 6.0f;
    }

    // The page's opening tag needs the final height, which is known only after the last block has
    // moved the baseline; that is why the elements are gathered apart and joined here. Call it
    // once, after all blocks.
    std::string finish() {
        // Leaves 48 units under the running baseline, with 1123 as the least height: a baseline of
        // 500 gives 1123, one of 1200 gives 1248.
        float height = std::max(y_ + 48.0f, 1123.0f);
        std::string height_text;
        // The height attribute takes the shortest text of the number, such as 1123, where the
        // viewBox and the background print one decimal, 1123.0.
        append_canvas_float(height_text, height);
        if (height_text.ends_with(".0")) height_text.resize(height_text.size() - 2);
        std::string page = fmt::format(
            "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0.0 0.0 {} {}\" "
            "width=\"794\" height=\"{}\">\n"
            "  <rect x=\"0\" y=\"0\" width=\"{}\" height=\"{}\" fill=\"{}\" />\n",
            Fixed{kPageWidth}, Fixed{height}, height_text, Fixed{kPageWidth}, Fixed{height},
            c_.background);
        page += elements_;
        page += "</svg>\n";
        return page;
    }

private:
    // Appends one indented line to the gathered elements. Text from the note must be escaped by
    // the caller, as nothing is escaped here.
    template <typename... Args>
    void element(fmt::format_string<Args...> format, Args&&... args) {
        elements_ += "  ";
        fmt::format_to(std::back_inserter(elements_), format, std::forward<Args>(args)...);
        elements_ += '\n';
    }

    // Held by reference, so the colours must outlive the writer; the two palettes above are
    // constants and do.
    const PageColors& c_;
    // Shared by all block methods: each starts at this baseline and leaves it where the next
    // block's first row belongs.
    float y_ = 64.0f;
    std::string elements_;
};

}  // namespace

namespace {

// One piece of a line as the wrapping sees it: a run of blanks, a word, or
// one character after which a line may always break (CJK writing).
struct WrapPiece {
    enum class Kind { Blank, Word, Breakable } kind;
    // A view into the line given to wrap_pieces, valid only as long as that text.
    std::string_view text;
    size_t width;  // ASCII 1 unit, anything else 2
};

// The first byte is enough, since in UTF-8 a byte below 0x80 is a whole ASCII character.
size_t char_units(unsigned char lead) {
    return lead < 0x80 ? 1 : 2;
}

// Cuts one line (no line feed) into pieces, in order.
std::vector<WrapPiece> wrap_pieces(std::string_view line) {
    std::vector<WrapPiece> pieces;
    for (size_t i = 0; i < line.size();) {
        const size_t start = i;
        const auto lead = static_cast<unsigned char>(line[i]);
        if (lead == ' ' || lead == '\t') {
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
            // Blanks are single bytes, so their byte count is their width; a tab counts as one
            // unit.
            pieces.push_back({WrapPiece::Kind::Blank, line.substr(start, i - start), i - start});
            continue;
        }
        size_t next = i;
        const std::optional<char32_t> cp = core::decode_utf8(line, next);
        // A byte that does not decode is stepped over alone and stays in the word, so no input is
        // lost and the scan keeps moving.
        if (!cp) next = i + 1;
        if (cp && (core::is_cjk(*cp) || core::is_wide(*cp))) {
            pieces.push_back({WrapPiece::Kind::Breakable, line.substr(i, next - i), 2});
            i = next;
            continue;
        }
        // A word runs to the next blank or breakable character.
        size_t width = 0;
        // For "ab中c" this gives the word "ab", then 中 as a breakable piece, then the word "c".
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
            size_t after = i;
            const std::optional<char32_t> c = core::decode_utf8(line, after);
            if (!c) after = i + 1;
            // The first character was found not breakable above, so a word holds at least one
            // character and the outer loop advances.
            if (c && i > start && (core::is_cjk(*c) || core::is_wide(*c))) break;
            width += char_units(static_cast<unsigned char>(line[i]));
            i = after;
        }
        pieces.push_back({WrapPiece::Kind::Word, line.substr(start, i - start), width});
    }
    return pieces;
}

}  // namespace

// Fills rows greedily, line by line, with the limit counted in units rather than bytes. With a
// limit of 9, "hello big world" first takes "hello" (5), then blank and "big" (9); "world" would
// make 15, so it opens the second row and the blank before it is dropped.
std::vector<std::string> wrap_svg_text_lines(std::string_view text, size_t limit) {
    limit = std::max<size_t>(limit, 1);
    std::vector<std::string> out;
    for (auto line : core::split_lines(text, core::LineEnds::LfAfterAnyCrs)) {
        // A blank line becomes one empty row, which keeps the spacing between paragraphs of the
        // text.
        if (is_blank(line)) {
            out.emplace_back();
            continue;
        }
        std::string current;
        size_t width = 0;
        bool first_row = true;
        bool has_word = false;   // the row holds more than an indent
        std::string_view blank;  // blanks waiting for the row's next word
        // Ends the current row and resets its state. The explicit clear is needed because a
        // moved-from string has no specified content.
        auto close_row = [&] {
            out.push_back(std::move(current));
            current.clear();
            width = 0;
            blank = {};
            first_row = false;
            has_word = false;
        };
        for (const WrapPiece& piece : wrap_pieces(line)) {
            if (piece.kind == WrapPiece::Kind::Blank) {
                // A line's own indent stays; blanks where a row breaks go.
                if (!has_word && first_row) {
                    // The indent counts towards the limit, so an indented first row holds fewer
                    // words.
                    current.append(piece.text);
                    width += piece.width;
                } else if (has_word) {
                    blank = piece.text;
                }
                continue;
            }
            // Asks for a word already on the row: otherwise a long word after an indent would
            // leave a row of blanks alone. The waiting blanks count too, as they would be written
            // before the piece.
            if (has_word && width + blank.size() + piece.width > limit) close_row();
            if (has_word) {
                current.append(blank);
                width += blank.size();
            }
            blank = {};
            has_word = true;
            if (width + piece.width <= limit) {
                current.append(piece.text);
                width += piece.width;
                continue;
            }
            // A word longer than a whole row is cut where the row is full.
            for (size_t i = 0; i < piece.text.size();) {
                const auto lead = static_cast<unsigned char>(piece.text[i]);
                const size_t length =
                    std::min(core::utf8_sequence_length(lead), piece.text.size() - i);
                const size_t w = char_units(lead);
                // An empty row takes a character even when it is too wide, as with a two-unit
                // character and a limit of 1; otherwise an empty row would come out ahead of it.
                if (width > 0 && width + w > limit) {
                    close_row();
                    // close_row has reset this, but the rest of the word begins the new row, so
                    // blanks after it must be kept as separators.
                    has_word = true;
                }
                current.append(piece.text.substr(i, length));
                width += w;
                i += length;
            }
        }
        // Blanks still waiting at the end of the line are never written, so trailing blanks
        // vanish.
        out.push_back(std::move(current));
    }
    // Callers can rely on at least one row, even for empty text.
    if (out.empty()) out.emplace_back();
    return out;
}

// Runs the title first, then the blocks in order, since each one starts where the one before it
// left the baseline.
std::string markdown_blocks_to_svg(std::string_view title, std::span<const markdown::Block> blocks,
                                   PageTheme theme) {
    using Kind = markdown::BlockKind;
    PageWriter page(theme == PageTheme::Dark ? kDark : kLight);
    page.title(title);
    for (const markdown::Block& block : blocks) {
        const auto& kind = block.kind;
        if (auto* heading = kind.get_if<Kind::Heading>()) {
            page.heading(block.text, heading->level);
        } else if (kind.is<Kind::CodeBlock>() || kind.is<Kind::MathBlock>() ||
                   kind.is<Kind::Mermaid>()) {
            // Formulas and Mermaid diagrams are printed as their source text, in the same panel as
            // code.
            page.code(block.text);
        } else if (auto* todo = kind.get_if<Kind::Todo>()) {
            page.list_item(block.text, todo->checked ? "☑ " : "☐ ", "  ");
        } else if (kind.is<Kind::BulletItem>()) {
            page.list_item(block.text, "• ", "  ");
        } else if (auto* numbered = kind.get_if<Kind::NumberedItem>()) {
            // The formatted prefix is a temporary that lives until the call returns, long enough
            // for the view list_item takes of it.
            page.list_item(block.text, fmt::format("{}. ", numbered->start), "   ");
        } else if (auto* callout = kind.get_if<Kind::Callout>()) {
            // A callout without a title of its own shows its kind as the bold line.
            page.quote(block.text, callout->title ? *callout->title : callout->kind);
        } else if (kind.is<Kind::Blockquote>()) {
            page.quote(block.text);
        } else if (auto* table = kind.get_if<Kind::Table>()) {
            page.table(*table);
        } else if (kind.is<Kind::HorizontalRule>()) {
            page.rule();
        } else {
            page.body(block.text);
        }
    }
    return page.finish();
}

}  // namespace ombrix::canvas
