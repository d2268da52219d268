#include <array>
#include <string_view>

#include "builtin_libraries.hpp"
#include "ombrix/canvas/canvas_assets.hpp"

namespace ombrix::canvas {

namespace {

struct Pack {
    std::string_view name;
    std::string_view english;
    std::string_view icon;
};

// In the order of the library texts built into the program.
constexpr std::array<Pack, 8> kPacks = {{
    {"流程图符号", "Flowchart", "🔀"},
    {"系统架构", "Architecture", "🏗️"},
    {"C4 架构", "C4 Model", "🧱"},
    {"UML / ER", "UML / ER", "📐"},
    {"决策流", "Decisions", "🌿"},
    {"网络拓扑", "Network", "🌐"},
    {"AWS 架构", "AWS", "☁️"},
    {"系统设计", "System Design", "🧩"},
}};

}  // namespace

std::vector<CanvasAssetItem> builtin_canvas_assets() {
    auto texts = builtin_library_texts();
    std::vector<CanvasAssetItem> all;
    for (size_t i = 0; i < kPacks.size() && i < texts.size(); ++i) {
        auto items = parse_excalidrawlib_json(texts[i]);
        if (!items) continue;
        for (auto& item : *items) {
            item.category = kPacks[i].name;
            item.icon = kPacks[i].icon;
            all.push_back(std::move(item));
        }
    }
    return all;
}

std::string_view english_asset_category(std::string_view category) {
    for (const Pack& pack : kPacks) {
        if (pack.name == category) return pack.english;
    }
    return category;
}

}  // namespace ombrix::canvas

namespace ombrix::canvas {

const std::vector<CanvasAssetItem>& builtin_asset_library() {
    static const std::vector<CanvasAssetItem> library = builtin_canvas_assets();
    return library;
}

}  // namespace ombrix::canvas
