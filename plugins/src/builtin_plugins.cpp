/*
 * Describes the built-in plugins and runs them in-process. BuiltinPluginEngine::execute picks a
 * runner by manifest id, and each runner returns a list of actions without touching a board
 * itself. The Mermaid runner parses text into cards and connectors, the architecture runner lays
 * out a fixed sketch around a title, and the pack runner builds a shape library as JSON. Runners
 * take ids from the shared generator where they make cards or connectors, and place these around
 * the viewport centre given in the context.
 */
#include "ombrix/plugins/builtin_plugins.hpp"

#include <algorithm>
#include <unordered_map>

#include <fmt/format.h>

#include "ombrix/core/json.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/markdown/mermaid_flowchart.hpp"

namespace ombrix::plugins {

namespace {

// Fills in what the built-in manifests share, the version and the Builtin runtime, so that callers
// state only what differs.
PluginManifest builtin_manifest(std::string id, std::string name, std::string description,
                                std::string entry, std::vector<PluginCapability> capabilities,
                                std::vector<PluginPlacement> placements,
                                std::vector<PluginPermission> permissions) {
    PluginManifest out;
    out.id = std::move(id);
    out.name = std::move(name);
    out.version = "0.1.0";
    out.description = std::move(description);
    out.entry_script = std::move(entry);
    out.runtime = PluginRuntimeKind::Builtin;
    out.capabilities = std::move(capabilities);
    out.placements = std::move(placements);
    out.permissions = std::move(permissions);
    return out;
}

}  // namespace

// The order matters: english_builtin_manifest pairs these entries with its English texts by
// position, so an entry added or moved here needs the same change in kEnglish.
std::vector<PluginManifest> builtin_plugins() {
    std::vector<PluginManifest> out;
    out.push_back(builtin_manifest("mermaid-to-canvas", "📊 Mermaid 生成流程图",
                                   "将 Mermaid flowchart 文本解析为可拖拽、可连线的白板节点与连线",
                                   "plugins/mermaid_to_canvas.js", {PluginCapability::CanvasWrite},
                                   {PluginPlacement::CanvasBar}, {PluginPermission::CanvasWrite}));
    out.push_back(builtin_manifest("ai-arch-generator", "🤖 AI 架构草图生成器",
                                   "一键生成接入层 → 服务层 → 数据层标准系统架构骨架",
                                   "plugins/ai_arch_generator.js", {PluginCapability::CanvasWrite},
                                   {PluginPlacement::CanvasBar}, {PluginPermission::CanvasWrite}));
    out.push_back(builtin_manifest(
        "excalidrawlib-manager", "📦 素材包管理器（插件示例）",
        "由插件拉取/校验静态 .excalidrawlib 图形包并交给内核导入素材面板",
        "plugins/excalidrawlib_manager.js",
        {PluginCapability::AssetLibraryImport, PluginCapability::NetworkFetch},
        {PluginPlacement::Sidebar, PluginPlacement::Modal}, {PluginPermission::NetworkProxy}));
    return out;
}

// Swaps in the English name and description only when id, name and description all equal the
// shipped ones; otherwise the manifest comes back unchanged.
PluginManifest english_builtin_manifest(const PluginManifest& manifest) {
    struct English {
        std::string_view id;
        std::string_view name;
        std::string_view description;
    };
    // Must stay in the order of builtin_plugins, because the loop below uses one index for both
    // lists.
    static constexpr English kEnglish[] = {
        {"mermaid-to-canvas", "📊 Mermaid to Flowchart",
         "Turns Mermaid flowchart text into canvas cards and connectors you can drag"},
        {"ai-arch-generator", "🤖 AI Architecture Sketch",
         "Lays out an access → service → data tier architecture in one click"},
        {"excalidrawlib-manager", "📦 Asset Pack Manager (sample plugin)",
         "Fetches and checks .excalidrawlib packs and hands them to the asset library"},
    };
    // Built on the first call and reused by later ones, so the comparison doesn't rebuild the
    // manifests each time.
    static const std::vector<PluginManifest> shipped = builtin_plugins();
    // Bounding by both lengths keeps the index inside kEnglish when the lists differ in size; a
    // plugin beyond the table keeps its shipped text.
    for (std::size_t i = 0; i < shipped.size() && i < std::size(kEnglish); ++i) {
        const PluginManifest& s = shipped[i];
        // A file or feed that reworded a built-in plugin is shown as written.
        if (s.id != manifest.id || s.name != manifest.name ||
            s.description != manifest.description) {
            continue;
        }
        // Starts from the caller's manifest, so fields such as permissions and placements keep the
        // caller's values.
        PluginManifest out = manifest;
        out.name = std::string(kEnglish[i].name);
        out.description = std::string(kEnglish[i].description);
        return out;
    }
    return manifest;
}

// Only the id selects the runner; entry_script and runtime are not consulted here. An id with no
// branch gives an error result, so a new built-in needs a branch here as well as a manifest.
PluginRunResult BuiltinPluginEngine::execute(const PluginManifest& manifest, std::string_view input,
                                             const PluginContext& context) {
    if (manifest.id == "mermaid-to-canvas") {
        return builtins::run_mermaid_to_canvas(input, context, ids_);
    }
    if (manifest.id == "ai-arch-generator") {
        return builtins::run_ai_arch_generator(input, context, ids_);
    }
    if (manifest.id == "excalidrawlib-manager") {
        return builtins::run_excalidrawlib_manager(context.chinese);
    }
    return std::unexpected(fmt::format("未知插件: {}", manifest.id));
}

namespace builtins {

// Joins the prefix to the first eight characters of a fresh id, so "mjs-" gives a twelve-character
// card id.
std::string generated_id(std::string_view prefix, core::UuidGenerator& ids) {
    return std::string(prefix) + ids.next().substr(0, 8);
}

canvas::CanvasNode make_node(std::string id, std::optional<std::string> shape, std::string text,
                             std::string color, float x, float y, float width, float height) {
    canvas::CanvasNode node;
    node.id = std::move(id);
    node.type = "text";
    node.text = std::move(text);
    node.color = std::move(color);
    node.shape = std::move(shape);
    node.x = x;
    node.y = y;
    node.width = width;
    node.height = height;
    node.locked = false;
    return node;
}

namespace {

// Connectors made here share an end arrow and orthogonal routing; from and to must be the ids of
// cards, not Mermaid ids.
canvas::CanvasEdge make_edge(std::string id, std::string from, std::string to,
                             std::optional<std::string> label, std::string color, bool dashed) {
    canvas::CanvasEdge edge;
    edge.id = std::move(id);
    edge.from_node = std::move(from);
    edge.to_node = std::move(to);
    edge.label = std::move(label);
    edge.color = std::move(color);
    edge.arrow = "end";
    edge.routing = "orthogonal";
    edge.dashed = dashed;
    return edge;
}

// The text between the opening mark and the last `close` after it; empty
// when there is none.
std::string_view up_to_last(std::string_view rest, std::string_view close) {
    // Searching from the end keeps closing marks inside the text: "a])b])" with "])" gives "a])b".
    const size_t end = rest.rfind(close);
    return end == std::string_view::npos ? std::string_view() : rest.substr(0, end);
}

// Removes the whole run of closing characters, so "Yes}}" gives "Yes". Unlike up_to_last, it keeps
// the text when the closing mark is absent.
std::string_view without_trailing(std::string_view rest, char close) {
    while (!rest.empty() && rest.back() == close) rest.remove_suffix(1);
    return rest;
}

// Strips each end separately and needs no matching pair, so a text with only an opening quote
// loses it too.
std::string_view trim_quotes(std::string_view text) {
    while (!text.empty() && text.front() == '"') text.remove_prefix(1);
    while (!text.empty() && text.back() == '"') text.remove_suffix(1);
    return text;
}

}  // namespace

// Splits one side of an arrow into id, text and shape: "A([User request])" gives id "A", text
// "User request" and shape "terminator". The id is what stands before the opening mark, so a token
// that starts with a mark has an empty id, which run_mermaid_to_canvas skips.
MermaidToken parse_mermaid_token(std::string_view raw) {
    const std::string_view token = core::trim(raw);
    enum class Close { UpToLast, Trailing };
    struct Form {
        std::string_view open;
        std::string_view close;
        Close rule;
        const char* shape;
    };
    // The first form whose opening mark occurs in the token wins, so "([", "[/" and "[[" must come
    // before the plain "[" they contain. With "[" first, "B[[API gateway]]" would become a plain
    // card with the text "[API gateway".
    static constexpr Form kForms[] = {
        {"([", "])", Close::UpToLast, "terminator"},    {"{", "}", Close::Trailing, "diamond"},
        {"[/", "/]", Close::UpToLast, "parallelogram"}, {"[[", "]]", Close::UpToLast, "subroutine"},
        {"[", "]", Close::Trailing, nullptr},
    };
    for (const auto& form : kForms) {
        const size_t at = token.find(form.open);
        if (at == std::string_view::npos) continue;
        const std::string_view rest = token.substr(at + form.open.size());
        const std::string_view text = form.rule == Close::UpToLast
                                          ? up_to_last(rest, form.close)
                                          : without_trailing(rest, form.close.front());
        MermaidToken out;
        out.id = std::string(core::trim(token.substr(0, at)));
        out.text = std::string(trim_quotes(text));
        // A plain "[" form has a null shape and leaves the optional unset, which later selects the
        // default colour.
        if (form.shape != nullptr) out.shape = form.shape;
        return out;
    }
    // A bare token serves as both id and text: "B" gives a card labelled "B". Quotes are removed
    // from the text but stay in the id.
    return {.id = std::string(token), .text = std::string(trim_quotes(token)), .shape = {}};
}

// Stands in for blank input and goes through the same parser, so both languages must keep to the
// supported syntax. Either one yields six cards, A to F, and five connectors.
std::string_view mermaid_sample(bool chinese) {
    if (!chinese) {
        return "flowchart LR\n"
               "A([User request]) --> B[[API gateway]]\n"
               "B --> C{Authorised?}\n"
               "C -->|Yes| D[Business service]\n"
               "C -->|No| E([401 Refused])\n"
               "D --> F[/Write audit log/]";
    }
    return "flowchart LR\n"
           "A([用户请求]) --> B[[API 网关]]\n"
           "B --> C{鉴权通过?}\n"
           "C -->|是| D[业务服务]\n"
           "C -->|否| E([401 拒绝])\n"
           "D --> F[/写入审计日志/]";
}

namespace {

// Plain cards and parallelograms both end up with "6"; a shape added to kForms does the same until
// it gets a line here.
std::string shape_color(const std::optional<std::string>& shape) {
    if (!shape) return "6";
    if (*shape == "diamond") return "3";
    if (*shape == "terminator") return "4";
    if (*shape == "subroutine") return "5";
    return "6";
}

// The two sides are views into the source text, so that text must outlive the value; the label is
// an owned string.
struct MermaidLine {
    std::string_view left;
    std::string_view right;
    std::optional<std::string> label;
    bool dashed = false;
};

// Looks for the dashed arrow first and leaves other arrows to the shared splitter. "A -.-> B"
// gives "A " and " B", whose spaces parse_mermaid_token trims, and carries no label.
std::optional<MermaidLine> split_arrow(std::string_view line) {
    if (size_t at = line.find("-.->"); at != std::string_view::npos) {
        return MermaidLine{
            .left = line.substr(0, at), .right = line.substr(at + 4), .dashed = true};
    }
    auto arrow = markdown::split_mermaid_arrow(line);
    if (!arrow) return std::nullopt;
    return MermaidLine{
        .left = arrow->left, .right = arrow->right, .label = std::move(arrow->label)};
}

}  // namespace

// Makes one card for each distinct Mermaid id and one connector for each line that has an arrow
// and two ids. Other lines are skipped without an error; the run fails only when the input is too
// large or no card results.
PluginRunResult run_mermaid_to_canvas(std::string_view input, const PluginContext& context,
                                      core::UuidGenerator& ids) {
    // Measured on the raw input, surrounding whitespace included, before any work is done on it.
    if (input.size() > kMaxMermaidBytes) {
        return std::unexpected(fmt::format("Mermaid 文本过大 ({} 字节, 上限 1 MiB)", input.size()));
    }
    // Input of nothing but whitespace selects the sample; otherwise the text is used untrimmed.
    const std::string_view source =
        core::trim(input).empty() ? mermaid_sample(context.chinese) : input;
    // With columns 260 apart, this offset puts the left edge of the middle column at the viewport
    // centre.
    const float x0 = context.viewport_center.first - 260.0f;
    const float y0 = context.viewport_center.second - 120.0f;

    std::vector<canvas::CanvasNode> cards;
    // Holds positions rather than pointers, since cards may move in memory as the vector grows.
    std::unordered_map<std::string, size_t> card_index;  // Mermaid id → card
    std::vector<canvas::CanvasEdge> edges;
    // Used only to reserve space: a chain of n arrows needs n + 1 cards. Lines that each name two
    // new ids need more, and the containers then grow as usual.
    const size_t line_count =
        static_cast<size_t>(std::count(source.begin(), source.end(), '\n')) + 1;
    cards.reserve(line_count + 1);
    edges.reserve(line_count);
    card_index.reserve(line_count + 1);
    // Returns the id of the card for a token, making the card on first mention. That mention fixes
    // text and shape: in the sample, "B[[API gateway]]" sets them and the later bare "B" finds the
    // same card. The returned reference points into cards and is valid only until the next card is
    // added.
    auto card_for = [&](const MermaidToken& token) -> const std::string& {
        if (auto found = card_index.find(token.id); found != card_index.end()) {
            return cards[found->second].id;
        }
        const size_t k = cards.size();
        // Cards fill rows of three from left to right. The fifth card has k = 4, so it sits in
        // column 1, row 1, at x0 + 260 and y0 + 160.
        cards.push_back(make_node(generated_id("mjs-", ids), token.shape, token.text,
                                  shape_color(token.shape), x0 + static_cast<float>(k % 3) * 260.0f,
                                  y0 + static_cast<float>(k / 3) * 160.0f, 190.0f, 96.0f));
        card_index.emplace(token.id, k);
        return cards.back().id;
    };

    for (std::string_view line : markdown::mermaid_lines(source)) {
        // The header only gives the chart's kind and direction, so it makes no card.
        if (line.starts_with("flowchart") || line.starts_with("graph")) continue;
        auto arrow = split_arrow(line);
        // A line without an arrow is passed over, so a node declared on its own line gets no card
        // from it.
        if (!arrow) continue;
        const MermaidToken left = parse_mermaid_token(arrow->left);
        const MermaidToken right = parse_mermaid_token(arrow->right);
        // Tested before either card is made, so a half-written line such as "A -->" leaves no
        // stray card behind.
        if (left.id.empty() || right.id.empty()) continue;
        // Copied into a string because the next card_for call may reallocate cards and invalidate
        // the reference.
        std::string from = card_for(left);
        std::string to = card_for(right);
        edges.push_back(make_edge(generated_id("edge-", ids), std::move(from), std::move(to),
                                  std::move(arrow->label), "5", arrow->dashed));
    }
    // Cards are made only together with a connector, so an empty list means that no line was
    // usable.
    if (cards.empty()) {
        return std::unexpected(context.chinese ? "未解析到有效 Mermaid 节点"
                                               : "No valid Mermaid node was found");
    }
    // Taken now because the vector is moved into the action before the notice is written.
    const size_t count = cards.size();
    PluginActions out;
    // Cards go ahead of the connectors that refer to them by id, so a consumer working in order
    // meets both ends first.
    out.push_back(AddNodes{.nodes = std::move(cards)});
    out.push_back(AddEdges{.edges = std::move(edges)});
    out.push_back(Notify{.text = context.chinese
                                     ? fmt::format("🔌 Mermaid 插件已生成 {} 个白板节点", count)
                                     : fmt::format("🔌 The Mermaid plugin made {} card{}", count,
                                                   count == 1 ? "" : "s")});
    return out;
}

// Uses the input only as a title: the result always has four cards and three connectors. A blank
// input takes a default title in the context's language.
PluginRunResult run_ai_arch_generator(std::string_view input, const PluginContext& context,
                                      core::UuidGenerator& ids) {
    const bool zh = context.chinese;
    auto pick = [zh](std::string_view c, std::string_view e) { return std::string(zh ? c : e); };
    const std::string_view trimmed = core::trim(input);
    const std::string title =
        trimmed.empty() ? pick("核心业务系统", "Core business system") : std::string(trimmed);
    // The columns start at x0, x0 + 260 and x0 + 520. In the last one the two storage cards sit
    // above each other: the upper ends at y0 - 60 + 88 = y0 + 28, which leaves a gap of 42 before
    // the lower at y0 + 70.
    const float x0 = context.viewport_center.first - 280.0f;
    const float y0 = context.viewport_center.second - 160.0f;
    std::vector<canvas::CanvasNode> cards;
    cards.push_back(make_node(generated_id("ai-", ids), "subroutine",
                              fmt::format("{} · {}", title, pick("API 网关", "API gateway")), "5",
                              x0, y0, 190, 92));
    cards.push_back(make_node(generated_id("ai-", ids), std::nullopt,
                              fmt::format("{} · {}", title, pick("核心服务", "Core service")), "6",
                              x0 + 260, y0, 200, 92));
    cards.push_back(make_node(generated_id("ai-", ids), "terminator",
                              pick("主数据库 PG", "Primary database PG"), "4", x0 + 520, y0 - 60,
                              180, 88));
    cards.push_back(make_node(generated_id("ai-", ids), "parallelogram",
                              pick("Redis 热点缓存", "Redis hot cache"), "1", x0 + 520, y0 + 70,
                              180, 88));
    std::vector<canvas::CanvasEdge> edges;
    // Connectors take their ids from cards by position, so this must happen before cards is moved
    // into the action, and reordering the cards would rewire the sketch.
    edges.push_back(make_edge(generated_id("edge-", ids), cards[0].id, cards[1].id,
                              pick("鉴权路由", "Auth routing"), "5", false));
    edges.push_back(make_edge(generated_id("edge-", ids), cards[1].id, cards[2].id,
                              pick("持久化", "Persist"), "4", false));
    // The cache read is the one dashed connector, which sets it apart from the solid main path.
    edges.push_back(make_edge(generated_id("edge-", ids), cards[1].id, cards[3].id,
                              pick("读缓存", "Read cache"), "1", true));
    PluginActions out;
    out.push_back(AddNodes{.nodes = std::move(cards)});
    out.push_back(AddEdges{.edges = std::move(edges)});
    out.push_back(Notify{
        .text = zh ? fmt::format("🤖 AI 架构插件已生成「{}」3 层架构骨架", title)
                   : fmt::format("🤖 The AI architecture plugin drew a 3-tier "
                                 "outline of “{}”",
                                 title)});
    return out;
}

namespace {

// The extra pair holds the one attribute that differs by type: a stroke colour for the outlines,
// the wording for a text element.
core::Json pack_element(std::string_view type, int x, int y, int width, int height,
                        std::string_view extra_key, std::string_view extra_value) {
    core::Json element = core::Json::object();
    element["type"] = type;
    element["x"] = x;
    element["y"] = y;
    element["width"] = width;
    element["height"] = height;
    element[std::string(extra_key)] = extra_value;
    return element;
}

// An item is an outline followed by its label, both in coordinates that start at the item's own
// origin.
core::Json pack_item(std::string_view id, std::string_view name, core::Json shape,
                     core::Json label) {
    core::Json item = core::Json::object();
    item["id"] = id;
    item["name"] = name;
    item["elements"] = core::Json::array({std::move(shape), std::move(label)});
    return item;
}

}  // namespace

// Builds the pack in memory and hands it over as JSON text, the form ImportAssetPack carries;
// board_changes parses it back when the result is applied.
PluginRunResult run_excalidrawlib_manager(bool chinese) {
    core::Json pack = core::Json::object();
    pack["type"] = "excalidrawlib";
    pack["version"] = 2;
    // Label offsets centre the text in its outline: in the ellipse, (150 - 82) / 2 = 34 and (88 -
    // 24) / 2 = 32. A change to either size needs a new offset.
    pack["libraryItems"] = core::Json::array({
        pack_item("plugin-pack-llm", chinese ? "LLM 推理节点" : "LLM inference node",
                  pack_element("rectangle", 0, 0, 160, 90, "strokeColor", "#cba6f7"),
                  pack_element("text", 36, 34, 88, 24, "text", "LLM Agent")),
        pack_item("plugin-pack-vec", chinese ? "向量检索库" : "Vector search store",
                  pack_element("ellipse", 0, 0, 150, 88, "strokeColor", "#94e2d5"),
                  pack_element("text", 34, 32, 82, 24, "text", "Vector DB")),
    });
    PluginActions out;
    const std::string pack_name = chinese ? "AI 组件扩展包" : "AI component pack";
    out.push_back(ImportAssetPack{.pack_name = pack_name, .json = core::write_json_pretty(pack)});
    out.push_back(Notify{.text = chinese
                                     ? fmt::format("📦 插件已拉取并导入「{}」到素材面板", pack_name)
                                     : fmt::format("📦 The plugin imported “{}” into the asset "
                                                   "library",
                                                   pack_name)});
    return out;
}

}  // namespace builtins

}  // namespace ombrix::plugins
