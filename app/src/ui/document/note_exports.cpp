// Exports of the open note into the vault's "_exports" folder.

#include <fmt/format.h>

#include "i18n/locale.hpp"
#include "ui/app_window.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

namespace {

// "_exports/<stem>.<ext>", or "<stem> 2.<ext>", … when that name is taken:
// an export never overwrites a file.
fs::path free_export_path(const AppWindow& w, std::string_view stem, std::string_view ext) {
    fs::path dir = w.vault.root() / "_exports";
    fs::path path = dir / fmt::format("{}.{}", stem, ext);
    for (int n = 2; fs::exists(path); ++n) path = dir / fmt::format("{} {}.{}", stem, n, ext);
    return path;
}

// Writes an export and reports it; false after a failure (reported too).
bool write_export(AppWindow& w, const fs::path& path, std::string_view text, WindowCx& cx) {
    bool zh = prefers_chinese(w.appearance.locale);
    std::string shown = path.lexically_relative(w.vault.root()).string();
    if (auto written = w.vault.write_raw(path, text); !written) {
        show_toast(w,
                   fmt::format("{}: {}", zh ? "导出失败" : "Export failed",
                               written.error().full_message()),
                   ToastKind::Error, cx);
        return false;
    }
    show_toast(w, fmt::format("{}: {}", zh ? "已导出" : "Exported", shown), ToastKind::Success, cx);
    return true;
}

bool note_open(AppWindow& w, WindowCx& cx) {
    if (w.doc.view_kind == ViewKind::Markdown && !w.doc.path.empty()) return true;
    bool zh = prefers_chinese(w.appearance.locale);
    show_toast(w, zh ? "只能导出 Markdown 笔记" : "Only Markdown notes can be exported",
               ToastKind::Warning, cx);
    return false;
}

markdown::DocumentTree current_tree(const AppWindow& w) {
    return markdown::DocumentTree::from_markdown(w.doc.raw_text, w.doc.path);
}

}  // namespace

void export_current_note_html(AppWindow& w, WindowCx& cx) {
    if (!note_open(w, cx)) return;
    std::string html = current_tree(w).to_html_with_theme(w.doc.title, !w.appearance.light_mode);
    write_export(w, free_export_path(w, w.doc.path.stem().string(), "html"), html, cx);
}

void export_current_note_share_card(AppWindow& w, WindowCx& cx) {
    if (!note_open(w, cx)) return;
    std::optional<std::string_view> selection;
    if (w.preview.preview_selected_text) selection = *w.preview.preview_selected_text;
    std::string svg =
        current_tree(w).to_share_card_svg(w.doc.title, selection, !w.appearance.light_mode);
    if (write_export(w, free_export_path(w, w.doc.path.stem().string(), "svg"), svg, cx) &&
        w.env.clipboard) {
        w.env.clipboard->write(ClipboardItem::plain_text(std::move(svg)));
    }
}

void export_current_note_pdf(AppWindow& w, WindowCx& cx) {
    if (!note_open(w, cx)) return;
    // The page goes out as HTML; a PDF writer is not part of this program yet.
    bool zh = prefers_chinese(w.appearance.locale);
    show_toast(w,
               zh ? "PDF 导出尚不可用，请使用 HTML 导出"
                  : "PDF export is not available yet; use HTML export",
               ToastKind::Warning, cx);
}

}  // namespace ombrix::app
