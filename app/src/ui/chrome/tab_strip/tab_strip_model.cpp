/*
 * Decides from plain values how one tab of the strip is shown: its buttons, whether it looks
 * active and its glyph. The three functions keep no state and change nothing, so their order of
 * calls does not matter. The caller supplies the window state and the encrypted flag.
 */
#include "ui/chrome/tab_strip/tab_strip_model.hpp"

#include "ombrix/vault/file_tree.hpp"
#include "ui/vault_session/vault_paths.hpp"

namespace ombrix::app {

using workspace::ItemKind;

TabButtons tab_buttons(size_t index, size_t count, bool pinned) {
    // A lone tab gets neither move nor close buttons. With three tabs, index 2 can move left but
    // not right, since 2 + 1 < 3 is false.
    bool several = count >= 2;
    return {.move_left = several && index > 0,
            .move_right = several && index + 1 < count,
            .pin = true,
            .close = several && !pinned};
}

bool tab_looks_active(const workspace::TabItem& tab, const ActiveLookState& s) {
    // These two kinds go by their own flags; after them an open graph view rules out the rest.
    if (tab.kind.is<ItemKind::GraphView>()) return s.graph_view;
    if (tab.kind.is<ItemKind::Settings>()) return s.settings_open;
    if (s.graph_view) return false;
    if (tab.kind.is<ItemKind::AiChat>()) return s.view_kind == ViewKind::AgentChat;
    if (tab.kind.is<ItemKind::Terminal>()) return s.view_kind == ViewKind::Terminal;
    const std::filesystem::path* path = tab.kind.file_path();
    // A tab without a file path, or an empty open path, matches nothing.
    return path && s.open_path && !s.open_path->empty() && same_path(*path, *s.open_path);
}

std::string_view tab_glyph(const workspace::TabItem& tab, bool encrypted) {
    if (encrypted && tab.kind.is_file()) return "🔒";
    if (tab.kind.is<ItemKind::Note>()) {
        // A tab holds a file, never a folder: its name decides, and the
        // strip asks every frame, so the disk is not asked.
        switch (vault::node_type_from_name(*tab.kind.file_path())) {
            case vault::NodeType::Canvas:
                return "🧩";
            case vault::NodeType::Drawing:
                return "🎨";
            case vault::NodeType::Base:
                return "📊";
            case vault::NodeType::Image:
                return "🖼️";
            case vault::NodeType::Pdf:
                return "📑";
            case vault::NodeType::Other:
                return "📎";
            default:
                return "📄";
        }
    }
    if (tab.kind.is<ItemKind::Canvas>()) return "🧩";
    if (tab.kind.is<ItemKind::Drawing>()) return "🎨";
    if (tab.kind.is<ItemKind::Base>()) return "📊";
    if (tab.kind.is<ItemKind::AiChat>()) return "🤖";
    if (tab.kind.is<ItemKind::Terminal>()) return "💻";
    if (tab.kind.is<ItemKind::GraphView>()) return "🌌";
    return "⚙️";
}

}  // namespace ombrix::app
