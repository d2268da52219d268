/*
 * Builds the reading note of a PDF from a fixed outline and brings it up in the window. The note's
 * path follows from the PDF's stem alone; when nothing exists there, the text is written through
 * the vault and the tree refreshed, and both cases then go through the same open call. The status
 * line is set last, from what the window really shows.
 */
#include "ui/document/pdf_annotation.hpp"
#include "i18n/pick_text.hpp"

#include <fmt/core.h>

#include "ui/app_window.hpp"
#include "ui/document/document_state.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

namespace {

// A YAML double-quoted scalar: backslash, quote and control characters
// escaped, so any file name reads back as itself.
std::string yaml_double_quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                // Tested on the unsigned value: as a signed char, a UTF-8 byte such as 0xE8 would
                // be negative and pass for a control character. Byte 0x01 becomes \x01.
                if (u < 0x20 || u == 0x7f) {
                    out += fmt::format("\\x{:02x}", u);
                } else {
                    out.push_back(c);
                }
        }
    }
    out += '"';
    return out;
}

}  // namespace

std::string pdf_annotation_text(std::string_view pdf_stem, std::string_view pdf_path,
                                std::string_view today) {
    // Only the PDF path is quoted as YAML; in the wiki link below it stands as given.
    const std::string lines[] = {
        "---",
        "tags:",
        "  - pdf-annotation",
        "  - reading",
        "source_pdf: " + yaml_double_quoted(pdf_path),
        fmt::format("date: {}", today),
        "---",
        fmt::format("# {} - 读书批注", pdf_stem),
        "",
        "> [!NOTE] 来源文档",
        fmt::format("> 原文 PDF: [[{}]]", pdf_path),
        "",
        "## 核心结论与要点",
        "- ",
        "",
        "## 重点摘录与公式",
        "> ",
        "",
        "## 思考与行动项",
        "- [ ] ",
    };
    std::string text;
    for (const auto& line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}

void open_or_create_pdf_annotation(AppWindow& w, std::string_view pdf_stem,
                                   std::string_view pdf_path, ui::Context<AppWindow>& cx) {
    std::string name = fmt::format("{} 读书批注", pdf_stem);
    // The extension is appended as text, so a stem with a dot, such as "v1.2", stays whole.
    fs::path note = w.vault.root() / (name + ".md");
    std::error_code ec;
    if (!fs::exists(note, ec)) {
        auto now = w.env.now();
        // Without a clock reading the date line holds the word "Today".
        std::string today = now ? core::format_ymd(*now) : std::string("Today");
        if (auto written = w.vault.write_note(note, pdf_annotation_text(pdf_stem, pdf_path, today));
            !written) {
            show_toast(
                w,
                LocalText{fmt::format("创建批注笔记失败: {}", written.error().full_message()),
                          fmt::format("Could not create the annotation note: {}",
                                      written.error().full_message())},
                ToastKind::Error, cx);
            // Leaves before the open call, so a failed write leaves the current document in view.
            return;
        }
        w.vault.refresh_tree();
    }
    open_file_by_path_internal(w, note, vault::NodeType::Markdown, cx);
    // The document state tells whether the note was opened; if another document is still shown, no
    // success is reported.
    if (w.doc->view_kind == ViewKind::Markdown && w.doc->path == note) {
        set_status(w, LocalText{fmt::format("已打开 {} 批注笔记", pdf_stem),
                                fmt::format("Opened the reading notes of {}", pdf_stem)});
        cx.notify();
    }
}

}  // namespace ombrix::app
