#pragma once

// Small value types the window keeps for its menus, dialogs and panels.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace ombrix::app {

namespace fs = std::filesystem;

// The kind of the open document.
enum class ViewKind : uint8_t {
    Markdown = 0,
    Canvas = 1,
    Drawing = 2,
    Base = 3,
    Image = 4,
    Pdf = 5,
    Other = 6,
    AgentChat = 7,
    Terminal = 8,
};

struct EditorContextMenuState {
    float x = 0;
    float y = 0;
    std::optional<std::string> link_target;
    bool has_selection = false;
    bool multi_line = false;
    friend bool operator==(const EditorContextMenuState&, const EditorContextMenuState&) = default;
};

struct TabContextMenuState {
    std::string title;
    std::optional<fs::path> path;
    float x = 0;
    float y = 0;
    size_t index = 0;
    bool pinned = false;
    friend bool operator==(const TabContextMenuState&, const TabContextMenuState&) = default;
};

struct PreviewContextMenuState {
    float x = 0;
    float y = 0;
    size_t block_index = 0;
    friend bool operator==(const PreviewContextMenuState&,
                           const PreviewContextMenuState&) = default;
};

struct HoverPreviewState {
    std::string title;
    fs::path path;
    std::string excerpt;
    size_t word_count = 0;
    friend bool operator==(const HoverPreviewState&, const HoverPreviewState&) = default;
};

// The file-tree context menu: the entry it was opened on and where.
struct TreeContextMenuState {
    fs::path target;
    float x = 0;
    float y = 0;
    friend bool operator==(const TreeContextMenuState&, const TreeContextMenuState&) = default;
};

// The self-update state shown by the settings dialog and the status bar.
struct AutoUpdateStatus {
    struct Idle {};
    struct Checking {};
    struct Downloading {
        std::string version;
    };
    struct Installing {
        std::string version;
    };
    struct Installed {
        std::string version;
        std::optional<std::string> notes;
    };
    struct UpToDate {
        std::string version;
    };
    struct Failed {
        std::string message;
    };
    using Value =
        std::variant<Idle, Checking, Downloading, Installing, Installed, UpToDate, Failed>;
    Value value = Idle{};

    // A check, download or install is under way.
    bool busy() const {
        return std::holds_alternative<Checking>(value) ||
               std::holds_alternative<Downloading>(value) ||
               std::holds_alternative<Installing>(value);
    }
};

}  // namespace ombrix::app
