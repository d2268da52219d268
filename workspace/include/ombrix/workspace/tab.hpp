#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "ombrix/core/uuid.hpp"
#include "ombrix/workspace/uuid.hpp"

namespace ombrix::workspace {

namespace fs = std::filesystem;

// What a tab shows. The first four kinds are backed by a file.
struct ItemKind {
    struct Note {
        fs::path path;
        friend bool operator==(const Note&, const Note&) = default;
    };
    struct Canvas {
        fs::path path;
        friend bool operator==(const Canvas&, const Canvas&) = default;
    };
    struct Drawing {
        fs::path path;
        friend bool operator==(const Drawing&, const Drawing&) = default;
    };
    struct Base {
        fs::path path;
        friend bool operator==(const Base&, const Base&) = default;
    };
    struct AiChat {
        friend bool operator==(const AiChat&, const AiChat&) = default;
    };
    struct Terminal {
        friend bool operator==(const Terminal&, const Terminal&) = default;
    };
    struct GraphView {
        std::optional<std::string> focal_note;
        friend bool operator==(const GraphView&, const GraphView&) = default;
    };
    struct Settings {
        friend bool operator==(const Settings&, const Settings&) = default;
    };

    using Value = std::variant<Note, Canvas, Drawing, Base, AiChat, Terminal, GraphView, Settings>;
    Value value;

    ItemKind() : value(AiChat{}) {}
    template <typename T>
    requires std::is_constructible_v<Value, T&&> ItemKind(T&& v)
        : value(std::forward<T>(v)) {}  // NOLINT: implicit by design

    template <typename T>
    bool is() const {
        return std::holds_alternative<T>(value);
    }

    // The path of a file-backed tab, else null.
    const fs::path* file_path() const;
    fs::path* file_path();
    bool is_file() const { return file_path() != nullptr; }

    // Whether a tab of kind `other` stands for the same content: same variant
    // and, for file tabs, paths equal component by component; graph tabs match
    // on their focal note; chat, terminal and settings tabs always match.
    bool same_content(const ItemKind& other) const;

    friend bool operator==(const ItemKind&, const ItemKind&) = default;
};

struct TabItem {
    Uuid id;
    std::string title;
    ItemKind kind;
    bool is_dirty = false;
    bool is_pinned = false;

    // Kind by the path's extension (ASCII case ignored): "draw" → Drawing,
    // "base" → Base, "canvas" → Canvas, anything else → Note. The title is
    // the file stem, or "Untitled".
    static TabItem for_path(core::UuidGenerator& ids, fs::path path);
    static TabItem note(core::UuidGenerator& ids, fs::path path);
    static TabItem canvas(core::UuidGenerator& ids, fs::path path);
    static TabItem drawing(core::UuidGenerator& ids, fs::path path);
    static TabItem base(core::UuidGenerator& ids, fs::path path);
    static TabItem ai_chat(core::UuidGenerator& ids);
    static TabItem terminal(core::UuidGenerator& ids);

    friend bool operator==(const TabItem&, const TabItem&) = default;
};

}  // namespace ombrix::workspace
