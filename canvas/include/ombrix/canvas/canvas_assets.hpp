#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ombrix/canvas/canvas_colors.hpp"
#include "ombrix/canvas/canvas_document.hpp"
#include "ombrix/core/error.hpp"

namespace ombrix::canvas {

// One card an asset inserts, placed relative to the insertion point.
struct CanvasAssetNodeSpec {
    std::string text;
    std::optional<std::string> shape;  // "diamond" or "terminator" from a library
    std::optional<std::string> color;  // a code "1".."6"
    // Outlines inside the card, points as fractions of its box.
    std::optional<std::vector<CanvasVectorPath>> vector_paths;
    float dx = 0.0f;  // offset from the insertion point
    float dy = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    friend bool operator==(const CanvasAssetNodeSpec&, const CanvasAssetNodeSpec&) = default;
};

// One entry of a board's asset library.
struct CanvasAssetItem {
    std::string id;        // the library item's id, or "lib-{n}" / "lib-v1-{n}"
    std::string name;      // display name
    std::string category;  // the pack name, or "导入素材" for imported items
    std::string icon;      // the category's emoji ("📦" for imported items)
    std::vector<CanvasAssetNodeSpec> nodes;

    friend bool operator==(const CanvasAssetItem&, const CanvasAssetItem&) = default;
};

// A colour text as 0xRRGGBB: white space trimmed, leading "#" removed (any
// number of them), then the first six characters read as hex; anything
// after them (an alpha pair) is ignored. Nothing for fewer than six
// characters (three-digit colours included), "transparent" in any case, or
// non-hex digits.
std::optional<Rgb> parse_hex_u32(std::string_view text);

// The canvas colour code ("1".."6") nearest to a colour text by squared RGB
// distance, the lower code on a tie; nothing when the text is not a
// six-digit colour (read as parse_hex_u32 reads it) or is "transparent".
std::optional<std::string> map_hex_to_palette_code(std::string_view text);

// The largest library text parse_excalidrawlib_json takes: 16 MB, well
// above public libraries, small enough that an import stays quick.
inline constexpr size_t kMaxAssetLibraryBytes = 16 * 1024 * 1024;

// Converts `.excalidrawlib` text (version 2 "libraryItems" or version 1
// "library") into assets, one card per library item, in library order:
// a single unstroked rectangle, diamond or ellipse becomes a plain, diamond
// or terminator card; anything else becomes a card carrying the item's
// outlines as vector paths. Deleted elements are ignored; malformed
// elements, points and colours are skipped or read as 0. Items get the
// category "导入素材" and the icon "📦".
//
// Errors (messages to show): "素材包过大（{} MB），最多导入 16 MB" for a text
// over kMaxAssetLibraryBytes (checked before parsing); "JSON 解析失败: {}"; "未识别的 .excalidrawlib
// 格式（缺少 libraryItems 或 library）"; "素材包中没有可用的图形元素" when no
// item gives a card. Pure and thread-safe; a large text takes a while, so
// callers on the interface thread run it as a background task.
core::Result<std::vector<CanvasAssetItem>> parse_excalidrawlib_json(std::string_view text);

// The eight packs built into the program ("流程图符号", "系统架构", "C4 架构",
// "UML / ER", "决策流", "网络拓扑", "AWS 架构", "系统设计"), each item with its
// pack's name as category and the pack's emoji as icon, in pack order. A
// pack that fails to convert is left out.
std::vector<CanvasAssetItem> builtin_canvas_assets();

// How an English interface names a built-in pack ("流程图符号" →
// "Flowchart"); any other category as it is.
std::string_view english_asset_category(std::string_view category);

// builtin_canvas_assets read once for the whole program and shared; never
// changes after the first call. When not `chinese`, the same items (ids,
// categories and shapes kept) with their names and card texts in English.
const std::vector<CanvasAssetItem>& builtin_asset_library(bool chinese = true);

}  // namespace ombrix::canvas
