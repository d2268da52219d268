#pragma once

// The rows of the tab and preview context menus, in order, by the facts
// that decide which of them show; the texts they derive.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix::app {

enum class TabMenuRow : uint8_t {
    Pin,  // "unpin" when pinned
    SplitRight,
    MoveToOtherPane,
    MoveLeft,
    MoveRight,
    CopyPath,
    RevealInTree,
    Separator,
    Close,
    CloseOther,
    CloseRight,
};

struct TabMenuFacts {
    size_t index = 0;
    size_t tab_count = 1;  // 1 when the active pane is not found
    bool pinned = false;
    bool has_path = false;
    bool other_pane = false;
};

std::vector<TabMenuRow> tab_menu_rows(const TabMenuFacts& f);

enum class PreviewMenuRow : uint8_t {
    CopyBlock,
    AskAgent,
    ShareCard,
    CopyAll,
    SelectAll,
    Separator,
    EditHere,
    SearchVault,
};

// Search is offered only for a snippet that is not empty.
std::vector<PreviewMenuRow> preview_menu_rows(std::string_view snippet);

// The first line of `block_text` (split at "\n", a trailing "\r" removed)
// that is not blank, trimmed, cut to its first 64 characters; empty when
// there is none.
std::string search_snippet(std::string_view block_text);

// The path as the tab menu copies it: relative to the vault root, or whole
// when it lies outside; invalid UTF-8 replaced.
std::string path_for_copy(const std::filesystem::path& root, const std::filesystem::path& path);

}  // namespace ombrix::app
