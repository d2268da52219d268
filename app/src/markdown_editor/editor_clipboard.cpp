// Cut, copy and paste (images first, delimited text as tables).
#include <algorithm>
#include <array>

#include "markdown_editor/markdown_editor.hpp"
#include "markdown_editor/markdown_table.hpp"
#include "markdown_editor/text_boundaries.hpp"
#include "ombrix/core/file_io.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

namespace {

// Lower case and without the dot, as `image_extension` compares them.
constexpr std::array<std::string_view, 6> kImageExtensions = {"png", "jpg",  "jpeg",
                                                              "gif", "webp", "svg"};

// The lower-cased extension of a pasted file when it names an image.
std::optional<std::string> image_extension(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    if (ext.empty()) return std::nullopt;
    // `extension()` includes the dot, so "Photo.PNG" gives ".PNG" and ends up as "png".
    ext.erase(0, 1);
    if (!core::is_valid_utf8(ext)) return std::nullopt;
    ext = core::ascii_lower(ext);
    if (std::ranges::find(kImageExtensions, ext) == kImageExtensions.end()) return std::nullopt;
    return ext;
}

// The first image the item offers, as the event that pastes it.
std::optional<MarkdownEditorEvent::ImagePasted> find_image(const ClipboardItem& item) {
    // Entries are tried in the source's order. A file that is not an image, cannot be read or is
    // empty is passed over, and the search goes on with the next path or entry.
    for (const auto& entry : item.entries) {
        if (const auto* files = std::get_if<ClipboardFilePaths>(&entry)) {
            for (const auto& path : files->paths) {
                auto ext = image_extension(path);
                if (!ext) continue;
                auto bytes = core::read_file_bytes(path);
                if (!bytes || bytes->empty()) continue;
                return MarkdownEditorEvent::ImagePasted{std::move(*ext), std::move(*bytes)};
            }
        } else if (const auto* image = std::get_if<ClipboardImage>(&entry)) {
            // Image data is accepted in whatever format the clipboard names; the extension list
            // applies only to pasted files.
            if (image->bytes.empty()) continue;
            return MarkdownEditorEvent::ImagePasted{
                std::string(image_format_extension(image->format)), image->bytes};
        }
    }
    return std::nullopt;
}

}  // namespace

void MarkdownEditor::copy(Clipboard& clipboard, EditorContext& cx) {
    // Masked text must not leave the field, so neither copy nor cut touches the clipboard.
    if (masked) return;
    std::string text = selected_text();
    // Writing an empty string would replace what the clipboard already holds.
    if (text.empty()) return;
    if (auto written = clipboard.write(ClipboardItem::plain_text(std::move(text))); !written) {
        cx.emit(MarkdownEditorEvent::ClipboardFailed{written.error().full_message()});
    }
}

void MarkdownEditor::cut(Clipboard& clipboard, EditorContext& cx) {
    if (masked) return;
    std::string text = selected_text();
    if (text.empty()) return;
    size_t start = snap_offset(content_, selected_range.start);
    size_t end = snap_offset(content_, selected_range.end);
    // The text leaves the note only once the clipboard holds it.
    if (auto written = clipboard.write(ClipboardItem::plain_text(std::move(text))); !written) {
        cx.emit(MarkdownEditorEvent::ClipboardFailed{written.error().full_message()});
        return;
    }
    apply_text_edit(start, end, "", cx);
}

void MarkdownEditor::paste(Clipboard& clipboard, EditorContext& cx) {
    auto item = clipboard.read();
    if (!item) return;
    if (!single_line) {
        // An image wins over text when the item offers both. It is only handed on as an event, so
        // the text and selection do not change here. Single-line inputs skip this and take the
        // text.
        if (auto image = find_image(*item)) {
            cx.emit(std::move(*image));
            return;
        }
    }
    auto text = item->text();
    if (!text) return;
    // Inside a code fence the text goes in as it is, since a table would alter the pasted code.
    // Elsewhere, text that does not convert to a table is also inserted unchanged.
    if (!is_cursor_inside_code_fence()) {
        if (auto table = convert_tsv_or_csv_to_markdown_table(*text)) text = std::move(table);
    }
    apply_text_edit(selected_range.start, selected_range.end, *text, cx);
}

}  // namespace ombrix::app
