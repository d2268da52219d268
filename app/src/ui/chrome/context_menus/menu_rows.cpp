/*
 * Decides which rows the two context menus offer and derives the texts they use. Both row builders
 * append in display order, so moving a push moves the row on screen. None of the functions here
 * keeps state or touches the window; the results depend on the arguments alone.
 */
#include "ui/chrome/context_menus/menu_rows.hpp"

#include "ombrix/core/path.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

std::vector<TabMenuRow> tab_menu_rows(const TabMenuFacts& f) {
    std::vector<TabMenuRow> rows{TabMenuRow::Pin, TabMenuRow::SplitRight};
    if (f.other_pane) rows.push_back(TabMenuRow::MoveToOtherPane);
    if (f.index > 0) rows.push_back(TabMenuRow::MoveLeft);
    // Adding to the index, not subtracting from the count, keeps a count of 0 from wrapping. For
    // index 2 of 3 tabs, 3 < 3 fails and the row is left out.
    if (f.index + 1 < f.tab_count) rows.push_back(TabMenuRow::MoveRight);
    if (f.has_path) {
        rows.push_back(TabMenuRow::CopyPath);
        rows.push_back(TabMenuRow::RevealInTree);
    }
    rows.push_back(TabMenuRow::Separator);
    if (!f.pinned) rows.push_back(TabMenuRow::Close);
    if (f.tab_count > 1) rows.push_back(TabMenuRow::CloseOther);
    if (f.index + 1 < f.tab_count) rows.push_back(TabMenuRow::CloseRight);
    return rows;
}

std::vector<PreviewMenuRow> preview_menu_rows(std::string_view snippet) {
    std::vector<PreviewMenuRow> rows{PreviewMenuRow::CopyBlock, PreviewMenuRow::AskAgent,
                                     PreviewMenuRow::ShareCard, PreviewMenuRow::CopyAll,
                                     PreviewMenuRow::SelectAll, PreviewMenuRow::Separator,
                                     PreviewMenuRow::EditHere};
    if (!snippet.empty()) rows.push_back(PreviewMenuRow::SearchVault);
    return rows;
}

std::string search_snippet(std::string_view text) {
    while (true) {
        size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::string_view trimmed = core::trim(line);
        if (!trimmed.empty()) {
            // Cut after 64 characters, never inside one.
            size_t chars = 0, end = 0;
            while (end < trimmed.size() && chars < 64) {
                ++end;
                // UTF-8 continuation bytes have the form 10xxxxxx; they are passed over without
                // being counted, so a three-byte character adds 3 to `end` but 1 to `chars`.
                while (end < trimmed.size() &&
                       (static_cast<unsigned char>(trimmed[end]) & 0xC0) == 0x80) {
                    ++end;
                }
                ++chars;
            }
            return std::string(trimmed.substr(0, end));
        }
        if (nl == std::string_view::npos) return {};
        text.remove_prefix(nl + 1);
    }
}

std::string path_for_copy(const std::filesystem::path& root, const std::filesystem::path& path) {
    std::filesystem::path shown = path;
    // Both paths are compared as text, without asking the disk.
    if (core::path_starts_with(path, root)) shown = path.lexically_relative(root);
    const std::string& raw = shown.native();
    return core::is_valid_utf8(raw) ? raw : core::to_valid_utf8(raw);
}

}  // namespace ombrix::app
