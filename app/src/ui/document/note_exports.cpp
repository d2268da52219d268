// Exports of the open note into the vault's "_exports" folder.

#include "ui/document/note_exports.hpp"

#include <fmt/core.h>

#include "i18n/locale.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/canvas/note_page.hpp"
#include "ombrix/canvas/svg_to_pdf.hpp"
#include "ombrix/core/path.hpp"
#include "ombrix/core/unicode.hpp"
#include "ui/app_window.hpp"
#include "ui/appearance/appearance_state.hpp"
#include "ui/document/document_state.hpp"
#include "ui/document/export_names.hpp"
#include "ui/feedback/feedback_state.hpp"
#include "ui/operations.hpp"
#include "ui/preview/preview_ops.hpp"
#include "ui/preview/preview_state.hpp"
#include "ui/preview/rich_blocks_model.hpp"

namespace ombrix::app {

namespace {

// Longer than any export takes; the toast goes when the export ends.
constexpr std::chrono::nanoseconds kPdfProgressLifetime = std::chrono::minutes(10);

bool is_markdown_note(const AppWindow& w) {
    return w.doc->view_kind == ViewKind::Markdown && !w.doc->path.empty();
}

// Saves unsaved edits first (the flag decides), then parses the editor's
// text as it is now: an export never shows an older state of the note.
markdown::DocumentTree current_tree(AppWindow& w, WindowCx& cx) {
    if (w.doc->note_dirty) save_current_note(w, cx);
    return markdown::DocumentTree::from_markdown(w.editor_text(w.doc->editor, cx.app()),
                                                 w.doc->path);
}

// Success or error toast of an HTML or PDF export.
void report_export(AppWindow& w, const core::Result<std::string>& written, WindowCx& cx) {
    if (!written) {
        show_toast(w,
                   PackText{.key = "status.export_failed",
                            .args = {{"error", written.error().full_message()}}},
                   ToastKind::Error, cx);
        return;
    }
    show_toast(w, PackText{.key = "status.export_success", .args = {{"filename", *written}}},
               ToastKind::Success, cx);
}

// The text the share card shows: the editor's selection while editing;
// else the preview's text selection, or its selected blocks as plain text;
// none (the whole note) when blank.
std::optional<std::string> share_card_text(AppWindow& w, WindowCx& cx) {
    auto unless_blank = [](std::string text) -> std::optional<std::string> {
        if (core::trim(text).empty()) return std::nullopt;
        return text;
    };
    if (w.doc->is_editing) return unless_blank(w.doc->editor.entity.read(cx.app()).selected_text());
    if (auto text = unless_blank(w.preview->preview_selected_text.value_or(""))) return text;
    return unless_blank(preview_selected_blocks_plain(w));
}

}  // namespace

core::Result<std::string> write_export_bytes(AppWindow& w, std::string_view title,
                                             std::string_view ext, std::string_view bytes,
                                             WindowCx& cx) {
    std::string name = export_file_name(title, ext);
    auto written = w.vault.write_bytes(w.vault.root() / "_exports" / name, bytes);
    if (!written) return core::fail(std::move(written.error()));
    // An export is for reading elsewhere: it is never encrypted, which the
    // user of an encrypted file is told as it is written.
    if (!w.doc->path.empty() && w.vault.is_file_encrypted(w.doc->path)) {
        show_toast(
            w,
            LocalText{fmt::format("注意: 导出的副本 _exports/{} 未加密，内容以明文保存", name),
                      fmt::format("Note: the exported copy _exports/{} is not encrypted; "
                                  "its content is stored in the clear",
                                  name)},
            ToastKind::Warning, cx);
    }
    return name;
}

void export_current_note_html(AppWindow& w, WindowCx& cx) {
    if (!is_markdown_note(w)) {
        set_status(w, PackText{.key = "status.markdown_only_html"});
        cx.notify();
        return;
    }
    // Images point at their files from the export folder, found as the
    // preview finds them.
    const fs::path export_folder = w.vault.root() / "_exports";
    std::optional<std::vector<fs::path>> files;
    auto image_src = [&](std::string_view source) -> std::string {
        if (is_url_source(source)) return std::string(source);
        ImageLookup lookup{.root = w.vault.root(),
                           .note_folder = w.doc->path.has_parent_path()
                                              ? std::optional<fs::path>(w.doc->path.parent_path())
                                              : std::nullopt,
                           .files = {},
                           .exists =
                               [](const fs::path& p) {
                                   std::error_code ec;
                                   return fs::exists(p, ec);
                               },
                           .inside =
                               [&](const fs::path& p) {
                                   return core::confine_to_root(w.vault.root(), p).has_value();
                               }};
        std::optional<fs::path> found = resolve_image_path(source, lookup);
        if (!found) {
            if (!files) {
                files.emplace();
                for (const auto& node : w.vault.collect_files()) files->push_back(node.path);
            }
            lookup.files = *files;
            found = resolve_image_path(source, lookup);
        }
        return found ? exported_image_src(found->lexically_normal(), export_folder)
                     : std::string(source);
    };
    const std::string lang = prefers_chinese(w.appearance->locale) ? "zh-CN" : "en";
    std::string html = current_tree(w, cx).to_html_with_theme(
        w.doc->title, !w.appearance->light_mode, image_src, lang);
    report_export(w, write_export_bytes(w, w.doc->title, "html", html, cx), cx);
}

void export_current_note_share_card(AppWindow& w, WindowCx& cx) {
    if (!is_markdown_note(w)) {
        set_status(w, LocalText{"仅 Markdown 笔记支持生成分享卡片",
                                "Only Markdown notes support share cards"});
        cx.notify();
        return;
    }
    // Unsaved edits are saved (and the blocks re-parsed) before the
    // selected blocks are read.
    markdown::DocumentTree tree = current_tree(w, cx);
    std::optional<std::string> text = share_card_text(w, cx);
    std::optional<std::string_view> selection;
    if (text) selection = *text;
    std::string svg = tree.to_share_card_svg(w.doc->title, selection, !w.appearance->light_mode);
    auto written = write_export_bytes(w, fmt::format("{}_Card", w.doc->title), "svg", svg, cx);
    if (!written) {
        show_toast(w,
                   LocalText{fmt::format("生成分享卡片失败: {}", written.error().full_message()),
                             fmt::format("Could not make the share card: {}",
                                         written.error().full_message())},
                   ToastKind::Error, cx);
        return;
    }
    // The card is written either way; the toast says whether it is on the
    // clipboard too.
    core::VoidResult copied = write_text_to_clipboard(w, std::move(svg));
    if (!copied) {
        const std::string reason = copied.error().full_message();
        show_toast(
            w,
            LocalText{
                fmt::format(
                    "🖼️ 已生成分享卡片 _exports/{}，但未能复制到剪贴板: {}",
                    *written, reason),
                fmt::format("🖼️ Exported share card _exports/{}, but could not copy "
                            "it to the clipboard: {}",
                            *written, reason)},
            ToastKind::Warning, cx);
        return;
    }
    show_toast(
        w,
        LocalText{fmt::format("🖼️ 已生成分享卡片 _exports/{} 并复制到剪贴板",
                              *written),
                  fmt::format("🖼️ Exported share card _exports/{} & copied SVG", *written)},
        ToastKind::Success, cx);
}

void export_drawing_svg(AppWindow& w, std::string_view svg, WindowCx& cx) {
    auto written = write_export_bytes(w, w.doc->title, "svg", svg, cx);
    set_status(w, written
                      ? PackText{.key = "status.export_success", .args = {{"filename", *written}}}
                      : PackText{.key = "status.export_failed",
                                 .args = {{"error", written.error().full_message()}}});
    cx.notify();
}

void export_current_note_pdf(AppWindow& w, WindowCx& cx) {
    if (!is_markdown_note(w)) {
        show_toast(w, PackText{.key = "status.markdown_only_pdf"}, ToastKind::Warning, cx);
        return;
    }
    if (w.doc->note_dirty) save_current_note(w, cx);
    // The page is laid out and converted on the background pool from a copy
    // of the text as it is now; only the write comes back here.
    std::string text = w.editor_text(w.doc->editor, cx.app());
    std::filesystem::path path = w.doc->path;
    std::string title = w.doc->title;
    canvas::PageTheme theme =
        w.appearance->light_mode ? canvas::PageTheme::Light : canvas::PageTheme::Dark;
    show_toast(w, LocalText{"正在导出 PDF…", "Exporting PDF…"}, ToastKind::Info, cx);
    // The progress toast stays until the export ends.
    ToastNotification& progress = w.feedback->toasts.back();
    progress.lifetime = kPdfProgressLifetime;
    uint64_t progress_id = progress.id;
    cx.background(
          [text = std::move(text), path = std::move(path), title, theme]() {
              return note_pdf_bytes(title, text, path, theme);
          },
          [title, progress_id](AppWindow& self, core::Result<std::string> pdf, WindowCx& c) {
              dismiss_toast(self.feedback->toasts, progress_id);
              if (!pdf) {
                  report_export(self, std::unexpected(pdf.error()), c);
                  return;
              }
              report_export(self, write_export_bytes(self, title, "pdf", *pdf, c), c);
          })
        .detach();
}

core::Result<std::string> note_pdf_bytes(std::string_view title, std::string_view text,
                                         const std::filesystem::path& path,
                                         canvas::PageTheme theme) {
    markdown::DocumentTree tree = markdown::DocumentTree::from_markdown(text, path);
    std::string svg = canvas::markdown_blocks_to_svg(title, tree.blocks, theme);
    return canvas::svg_to_pdf_bytes(svg);
}

}  // namespace ombrix::app
