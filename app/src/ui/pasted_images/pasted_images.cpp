// Vault writes that child components ask for: an image pasted into the
// note editor, and a status set on a note from the base board.

#include <chrono>

#include <fmt/core.h>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/vault/unreadable_header.hpp"
#include "ui/app_window.hpp"
#include "ui/document/document_state.hpp"
#include "ui/operations.hpp"

namespace ombrix::app {

std::string normalise_image_extension(std::string_view extension) {
    std::string_view e = core::trim(extension);
    while (!e.empty() && e.front() == '.') e.remove_prefix(1);
    std::string out = core::ascii_lower(e);
    return out.empty() ? "png" : out;
}

std::optional<std::string> save_pasted_image_to_vault(AppWindow& w, std::string_view extension,
                                                      std::string_view bytes) {
    const std::string ext = normalise_image_extension(extension);
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const long long ms = std::max<long long>(
        0, std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count());
    const fs::path assets = w.vault.root() / "assets";
    // Two images in one millisecond get "… 1", "… 2": an existing file is
    // never replaced.
    const fs::path target = w.vault.unique_path(assets, fmt::format("Pasted_Image_{}", ms), ext);
    auto written = w.vault.write_bytes(target, bytes);
    if (!written) return std::nullopt;
    std::error_code ec;
    fs::path rel = fs::relative(*written, w.vault.root(), ec);
    if (ec || rel.empty()) return std::nullopt;
    return rel.generic_string();
}

void handle_pasted_image_in_editor(AppWindow& w, std::string_view extension, std::string_view bytes,
                                   WindowCx& cx) {
    auto rel = save_pasted_image_to_vault(w, extension, bytes);
    if (!rel) {
        show_toast(w, LocalText{"粘贴图片保存失败", "Could not save the pasted image"},
                   ToastKind::Error, cx);
        return;
    }
    const std::string embed = fmt::format("![[{}]]", *rel);
    w.update_editor(w.doc->editor, cx.app(), [&](MarkdownEditor& e, EditorContext& ecx) {
        e.apply_text_edit(e.selected_range.start, e.selected_range.end, embed, ecx);
    });
    // After the editor's change event (which marks the note unsaved) has
    // been handled, so the save and the message are the last word.
    cx.defer([path = *rel](AppWindow& self, WindowCx& c) {
        if (self.doc->auto_save) save_current_note(self, c);
        set_status(self, LocalText{fmt::format("已粘贴图片至 {}", path),
                                   fmt::format("Pasted the image to {}", path)});
        c.notify();
    });
}

core::VoidResult update_note_status_frontmatter(AppWindow& w, const fs::path& note,
                                                std::string_view status, WindowCx& cx) {
    // The open note's unsaved edits reach the file first, so the write below
    // does not lose them.
    std::error_code ec;
    const bool open_note = !w.doc->path.empty() && w.doc->view_kind == ViewKind::Markdown &&
                           fs::equivalent(w.doc->path, note, ec);
    if (open_note && w.doc->note_dirty && !save_current_note(w, cx)) {
        show_toast(w,
                   LocalText{"状态未写入: 当前笔记保存失败",
                             "Status not written: the open note could not be saved"},
                   ToastKind::Error, cx);
        return core::fail("The note's unsaved edits could not be saved first");
    }
    auto parts = w.vault.read_note_full(note);
    if (!parts) {
        show_toast(w,
                   LocalText{fmt::format("状态未写入: {}", parts.error().message()),
                             fmt::format("Status not written: {}", parts.error().message())},
                   ToastKind::Error, cx);
        return std::unexpected(std::move(parts.error()));
    }
    // A header that cannot be read, is not closed or gives a key twice is
    // left to the user: writing a new one above it would turn it into body
    // text, and a rewrite would merge the keys.
    auto raw = w.vault.read_raw(note);
    if (!raw) {
        show_toast(w,
                   LocalText{fmt::format("状态未写入: {}", raw.error().message()),
                             fmt::format("Status not written: {}", raw.error().message())},
                   ToastKind::Error, cx);
        return std::unexpected(std::move(raw.error()));
    }
    if (auto unreadable = vault::header_change_refused(*raw)) {
        const std::string cause =
            unreadable->causes().empty() ? std::string() : unreadable->causes().front();
        show_toast(
            w,
            LocalText{fmt::format("状态未写入: 笔记的属性区 (front matter) 无法读取，请先修正 ({})",
                                  cause),
                      fmt::format("Status not written: the note's front matter cannot be "
                                  "read; fix it first ({})",
                                  cause)},
            ToastKind::Error, cx);
        return std::unexpected(std::move(*unreadable));
    }
    parts->frontmatter.set_extra_prop("status", status);
    const auto header = vault::rewrite_header(parts->header.value_or(""), parts->frontmatter);
    const std::string text = header ? *header + parts->body : parts->body;
    if (auto written = w.vault.write_note(note, text); !written) {
        show_toast(w,
                   LocalText{fmt::format("状态未写入: {}", written.error().message()),
                             fmt::format("Status not written: {}", written.error().message())},
                   ToastKind::Error, cx);
        return written;
    }
    if (open_note) {
        // The open note keeps its header in the window; a later save writes
        // it back, so it must carry the new status too.
        w.doc->frontmatter = parts->frontmatter;
        w.doc->frontmatter_block = header;
    }
    std::string name = note.filename().string();
    const bool named = !name.empty() && core::is_valid_utf8(name);
    set_status(w, LocalText{fmt::format("{} 状态 → {}", named ? name : "笔记", status),
                            fmt::format("{} status → {}", named ? name : "Note", status)});
    cx.notify();
    return {};
}

}  // namespace ombrix::app
