// The note PDF page: markdown_blocks_to_svg and its line wrapping.
#include "ombrix/canvas/note_page.hpp"

#include <fmt/format.h>

#include <algorithm>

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
        auto lines = wrap_svg_text_lines(text, 70);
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

    void quote(std::string_view text) {
        auto lines = wrap_svg_text_lines(text, 64);
        auto k = static_cast<float>(lines.size());
        element(
            "<line x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\" stroke=\"{}\" "
            "stroke-width=\"3\" />",
            Fixed{60.0f}, Fixed{y_ - 12.0f}, Fixed{60.0f}, Fixed{y_ - 12.0f + 20.0f * k + 8.0f},
            c_.accent);
        for (const auto& line : lines) {
            element(
                "<text x=\"{}\" y=\"{}\" fill=\"{}\" font-size=\"13\" "
                "font-family=\"{}\">{}</text>",
                Fixed{72.0f}, Fixed{y_}, c_.muted, kFontFamily, xml_escape(line));
            y_ += 20.0f;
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
        for (const auto& line : wrap_svg_text_lines(text, 68)) {
            element(
                "<text x=\"{}\" y=\"{}\" fill=\"{}\" font-size=\"13.5\" "
                "font-family=\"{}\">{}</text>",
                Fixed{kLeft}, Fixed{y_}, c_.text, kFontFamily, xml_escape(line));
            y_ += 21.0f;
        }
        y_ += 6.0f;
    }

    std::string finish() {
        float height = std::max(y_ + 48.0f, 1123.0f);
        std::string height_text;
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
    template <typename... Args>
    void element(fmt::format_string<Args...> format, Args&&... args) {
        elements_ += "  ";
        fmt::format_to(std::back_inserter(elements_), format, std::forward<Args>(args)...);
        elements_ += '\n';
    }

    const PageColors& c_;
    float y_ = 64.0f;
    std::string elements_;
};

}  // namespace

std::vector<std::string> wrap_svg_text_lines(std::string_view text, size_t limit) {
    std::vector<std::string> out;
    for (auto line : core::split_lines(text, core::LineEnds::LfAfterAnyCrs)) {
        if (is_blank(line)) {
            out.emplace_back();
            continue;
        }
        std::string current;
        size_t width = 0;
        for (size_t i = 0; i < line.size();) {
            auto c = static_cast<unsigned char>(line[i]);
            size_t length = std::min(core::utf8_sequence_length(c), line.size() - i);
            size_t w = c < 0x80 ? 1 : 2;
            if (!current.empty() && width + w > limit) {
                out.push_back(std::move(current));
                current.clear();
                width = 0;
            }
            current.append(line.substr(i, length));
            width += w;
            i += length;
        }
        out.push_back(std::move(current));
    }
    if (out.empty()) out.emplace_back();
    return out;
}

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
            page.code(block.text);
        } else if (auto* todo = kind.get_if<Kind::Todo>()) {
            page.list_item(block.text, todo->checked ? "☑ " : "☐ ", "  ");
        } else if (kind.is<Kind::BulletItem>()) {
            page.list_item(block.text, "• ", "  ");
        } else if (auto* numbered = kind.get_if<Kind::NumberedItem>()) {
            page.list_item(block.text, fmt::format("{}. ", numbered->start), "   ");
        } else if (kind.is<Kind::Blockquote>() || kind.is<Kind::Callout>()) {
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
