/*
 * Renders a parsed document as one HTML page with its style sheet inside. to_html_with_theme picks
 * the colours, writes the head, then hands the blocks in order to one BlockHtml, which visits the
 * block's kind and appends markup to the shared output string. Blocks with inline formatting send
 * their spans through spans_html and SpanHtml, while code, math, callouts and tables use plain
 * text. Document text passes through esc_xml as it is placed in the markup, so a new case has to
 * escape its text too.
 */
#include "ombrix/markdown/html_export.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "ombrix/core/unicode.hpp"
#include "ombrix/markdown/document_tree.hpp"
#include "ombrix/markdown/table_cells.hpp"

namespace ombrix::markdown {

namespace {

// The two constants below fill these fields by position. All fields have the same type, so
// reordering them would move colours to the wrong place without a compile error.
struct PageColours {
    const char* background;
    const char* text;
    const char* headings;
    const char* code_background;
    const char* accent;
    const char* quote_background;
    const char* border;
    const char* tag;
};

constexpr PageColours dark_colours{"#1e1e2e", "#cdd6f4", "#f38ba8", "#11111b",
                                   "#cba6f7", "#181825", "#313244", "#89b4fa"};
constexpr PageColours light_colours{"#eff1f5", "#4c4f69", "#d20f39", "#e6e9ef",
                                    "#8839ef", "#dce0e8", "#bcc0cc", "#1e66f5"};

// Doubled braces are literal braces to fmt; the single pairs take the arguments in order. accent
// is passed twice, for the quote bar and wiki links, and so is border, for table cells and the tag
// background. A new placeholder needs its argument at the matching position.
std::string style_sheet(const PageColours& c) {
    return fmt::format(
        "body{{background:{};color:{};font-family:-apple-system,BlinkMacSystemFont,sans-serif;"
        "max-width:780px;margin:40px auto;padding:0 24px;line-height:1.7}}h1,h2,h3{{color:{}}}"
        "code,pre{{background:{};padding:2px 6px;border-radius:6px;font-family:Menlo,monospace}}"
        "pre{{padding:14px;overflow-x:auto}}blockquote,.callout{{border-left:4px solid {};"
        "background:{};padding:10px 14px;border-radius:6px}}table{{border-collapse:collapse;"
        "width:100%}}th,td{{border:1px solid {};padding:6px 10px}}.wikilink{{color:{};"
        "text-decoration:underline}}.tag{{color:{};background:{};padding:1px 6px;"
        "border-radius:4px}}img{{max-width:100%;height:auto}}",
        c.background, c.text, c.headings, c.code_background, c.accent, c.quote_background, c.border,
        c.accent, c.tag, c.border);
}

// name becomes part of the CSS class, and kinds lists the lower-case words that select the row.
// Unused places in kinds are empty strings, and a ninth word would need a larger array.
struct CalloutStyle {
    std::string_view name;
    std::string_view icon;
    std::string_view colour;
    std::array<std::string_view, 8> kinds;
};

// The first row is also the style of every kind not listed.
constexpr std::array<CalloutStyle, 10> callout_styles{{
    {"note", "\U0001F4A1", "#89b4fa", {}},
    {"tip", "\U0001F525", "#a6e3a1", {"tip", "hint", "提示", "窍门"}},
    {"warning", "\u26A0\uFE0F", "#f9e2af", {"warn", "warning", "attention", "警告", "注意"}},
    {"danger",
     "\U0001F6A8",
     "#f38ba8",
     {"bug", "error", "danger", "caution", "风险", "危险", "错误", "缺陷"}},
    {"important",
     "\u2757",
     "#cba6f7",
     {"important", "summary", "abstract", "重要", "重点", "核心"}},
    {"todo", "\u23F3", "#fab387", {"todo", "check", "待办", "评审", "待评审"}},
    {"success", "\u2705", "#94e2d5", {"done", "success", "上线", "完成", "通过", "已上线"}},
    {"faq", "\u2753", "#fab387", {"faq", "help", "question", "问题", "疑问"}},
    {"example", "\U0001F4CC", "#74c7ec", {"quote", "example", "示例", "例子", "参考"}},
    {"arch", "\U0001F4D0", "#89b4fa", {"arch", "architecture", "架构", "设计", "方案"}},
}};

// Finds the row that lists the trimmed, lower-case kind: " Warn " becomes "warn" and selects the
// warning row, and "quote" selects example. "note" is in no list and reaches the first row through
// the fallback, just as an unknown kind does.
const CalloutStyle& callout_style(std::string_view kind) {
    std::string key = core::to_lower(core::trim(kind));
    for (const auto& style : callout_styles) {
        // An empty key would equal the empty strings that pad the kinds arrays, so it leaves the
        // loop and takes the fallback row instead of matching padding.
        if (key.empty()) break;
        if (std::find(style.kinds.begin(), style.kinds.end(), key) != style.kinds.end()) {
            return style;
        }
    }
    return callout_styles[0];
}

// Visitor over block kinds. It keeps references to the output, the blocks and the image callback,
// and a view of the label, so all four must outlive it.
class BlockHtml {
public:
    BlockHtml(std::string& out, const std::vector<Block>& all,
              const DocumentTree::ImageSrc& image_src, std::string_view contents_label)
        : out_(out), all_(all), image_src_(image_src), contents_label_(contents_label) {}

    // The way in for each block: the overloads receive only the kind and read text and spans
    // through block_, which is null until it is set here.
    void write(const Block& block) {
        block_ = &block;
        std::visit(*this, block.kind.value);
    }

    void operator()(const BlockKind::Heading& h) {
        // A level outside HTML's range is pulled to the nearest end: 0 gives h1 and 9 gives h6.
        int level = std::clamp<int>(h.level, 1, 6);
        out_ += fmt::format("<h{}>{}</h{}>\n", level, inline_html(), level);
    }
    void operator()(const BlockKind::Paragraph&) {
        out_ += fmt::format("<p>{}</p>\n", inline_html());
    }
    void operator()(const BlockKind::CodeBlock& c) {
        out_ += fmt::format("<pre><code class=\"lang-{}\">{}</code></pre>\n", esc_xml(c.language),
                            esc_xml(block_->text));
    }
    void operator()(const BlockKind::MathBlock&) {
        out_ += fmt::format("<div class=\"math-block\">$${}$$</div>\n", esc_xml(block_->text));
    }
    void operator()(const BlockKind::Mermaid&) {
        out_ += fmt::format("<pre class=\"mermaid\">{}</pre>\n", esc_xml(block_->text));
    }
    void operator()(const BlockKind::Todo& t) {
        out_ += fmt::format("<div class=\"todo\"><input type=\"checkbox\" disabled{}> {}</div>\n",
                            t.checked ? " checked" : "", inline_html());
    }
    // Each item becomes a list of its own; neighbouring items are not gathered into one.
    void operator()(const BlockKind::BulletItem&) {
        out_ += fmt::format("<ul><li>{}</li></ul>\n", inline_html());
    }
    // With one list per item, start has to carry the number: without it, an item numbered 3 would
    // be shown as 1.
    void operator()(const BlockKind::NumberedItem& n) {
        out_ += fmt::format("<ol start=\"{}\"><li>{}</li></ol>\n", n.start, inline_html());
    }
    void operator()(const BlockKind::Blockquote&) {
        out_ += fmt::format("<blockquote>{}</blockquote>\n", inline_html());
    }
    // Class, colour and icon come from the matched row, but a missing title falls back to the kind
    // as the document has it. The body uses the block's text, not its spans, so inline formatting
    // gets no tags here.
    void operator()(const BlockKind::Callout& c) {
        const CalloutStyle& style = callout_style(c.kind);
        out_ += fmt::format(
            "<div class=\"callout callout-{}\" style=\"border-left-color:{};\"><strong>{} "
            "{}</strong><div>{}</div></div>\n",
            style.name, style.colour, style.icon, esc_xml(c.title ? *c.title : c.kind),
            esc_xml(block_->text));
    }
    void operator()(const BlockKind::Table& t) {
        out_ += "<table><thead><tr>";
        for (const auto& cell : t.header)
            out_ += fmt::format("<th>{}</th>", esc_xml(shown_table_cell(cell)));
        out_ += "</tr></thead><tbody>";
        for (const auto& row : t.rows) {
            out_ += "<tr>";
            for (const auto& cell : row)
                out_ += fmt::format("<td>{}</td>", esc_xml(shown_table_cell(cell)));
            out_ += "</tr>";
        }
        out_ += "</tbody></table>\n";
    }
    void operator()(const BlockKind::Image& img) {
        // An empty callback leaves the source as written; otherwise its result goes into src. The
        // alt fallback uses the original source, not the callback's result.
        const std::string src = image_src_ ? image_src_(img.src) : img.src;
        out_ += fmt::format("<figure><img src=\"{}\" alt=\"{}\"></figure>\n", esc_xml(src),
                            esc_xml(img.alt ? *img.alt : img.src));
    }
    // Goes through the whole document, so headings before and after this block are both listed, in
    // document order. Entries are flat, with the level only in the class name, such as toc-l2.
    void operator()(const BlockKind::Toc&) {
        out_ += fmt::format("<nav class=\"toc\"><strong>{}</strong><ul>", contents_label_);
        for (const auto& block : all_) {
            if (const auto* h = block.kind.get_if<BlockKind::Heading>()) {
                out_ += fmt::format("<li class=\"toc-l{}\">{}</li>", h->level, esc_xml(block.text));
            }
        }
        out_ += "</ul></nav>\n";
    }
    // The "fn-" id is the target of the link SpanHtml writes for a FootnoteRef; both build it from
    // the escaped id, so the two formats must change together.
    void operator()(const BlockKind::FootnoteDef& f) {
        std::string label = esc_xml(f.id);
        out_ +=
            fmt::format("<div class=\"footnote\" id=\"fn-{}\"><strong>[^{}]</strong>: {}</div>\n",
                        label, label, inline_html());
    }
    void operator()(const BlockKind::HorizontalRule&) { out_ += "<hr>\n"; }

private:
    std::string inline_html() const { return spans_html(block_->spans); }

    std::string& out_;
    const std::vector<Block>& all_;
    const DocumentTree::ImageSrc& image_src_;
    std::string_view contents_label_;
    const Block* block_ = nullptr;
};

// Visitor over inline spans. out is a reference, so consecutive spans append to one string.
struct SpanHtml {
    std::string& out;
    void operator()(const InlineSpan::Text& s) { out += esc_xml(s.text); }
    void operator()(const InlineSpan::Bold& s) {
        out += fmt::format("<strong>{}</strong>", esc_xml(s.text));
    }
    void operator()(const InlineSpan::Italic& s) {
        out += fmt::format("<em>{}</em>", esc_xml(s.text));
    }
    void operator()(const InlineSpan::Code& s) {
        out += fmt::format("<code>{}</code>", esc_xml(s.text));
    }
    void operator()(const InlineSpan::Math& s) {
        out += fmt::format("<span class=\"math\">${}$</span>", esc_xml(s.text));
    }
    // Shows the alias if there is one, else the target. It is a styled span and not a link, so the
    // target is lost when an alias is shown.
    void operator()(const InlineSpan::WikiLink& s) {
        out += fmt::format("<span class=\"wikilink\">{}</span>",
                           esc_xml(s.alias ? *s.alias : s.target));
    }
    void operator()(const InlineSpan::Link& s) {
        out += fmt::format("<a href=\"{}\">{}</a>", esc_xml(s.url), esc_xml(s.text));
    }
    void operator()(const InlineSpan::Tag& s) {
        out += fmt::format("<span class=\"tag\">#{}</span>", esc_xml(s.text));
    }
    void operator()(const InlineSpan::FootnoteRef& s) {
        std::string label = esc_xml(s.id);
        out += fmt::format("<sup><a href=\"#fn-{}\">[^{}]</a></sup>", label, label);
    }
};

}  // namespace

// Adds no enclosing element, so the caller supplies one; an empty span list gives an empty string.
std::string spans_html(std::span<const InlineSpan> spans) {
    std::string out;
    SpanHtml writer{out};
    for (const auto& span : spans) std::visit(writer, span.value);
    return out;
}

std::string DocumentTree::to_html_with_theme(std::string_view title, bool dark,
                                             const ImageSrc& image_src,
                                             std::string_view lang) const {
    const PageColours& colours = dark ? dark_colours : light_colours;
    std::string escaped_title = esc_xml(title);
    std::string out;
    out += fmt::format(
        "<!doctype html>\n<html lang=\"{}\">\n<head>\n<meta charset=\"utf-8\">\n<title>",
        esc_xml(lang));
    out += escaped_title;
    out += "</title>\n<style>";
    out += style_sheet(colours);
    out += "</style>\n</head>\n<body>\n";
    // A note that opens with its own title is not given a second one.
    const auto* first_heading =
        blocks.empty() ? nullptr : blocks.front().kind.get_if<BlockKind::Heading>();
    // Only the level is checked, not whether the heading's text equals the title. An empty
    // document, or one that opens with a level 2 heading or a paragraph, gets the title as its h1.
    if (first_heading == nullptr || first_heading->level != 1) {
        out += fmt::format("<h1>{}</h1>\n", escaped_title);
    }
    // The label test is a case-sensitive prefix match: "zh" and "zh-CN" give the Chinese label,
    // any other language the English one. Both are literals, so the view the writer keeps stays
    // valid.
    BlockHtml writer(out, blocks, image_src, lang.starts_with("zh") ? "目录" : "Contents");
    for (const auto& block : blocks) writer.write(block);
    out += "</body>\n</html>\n";
    return out;
}

}  // namespace ombrix::markdown
