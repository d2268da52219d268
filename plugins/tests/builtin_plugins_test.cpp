/*
 * Tests the built-in plugins at three levels: the Mermaid token parser, the functions that turn
 * text into cards and edges, and BuiltinPluginEngine, which picks a plugin from a manifest's id.
 * Chart-making runs go through chart_of, which unpacks the expected sequence of nodes, edges and
 * notice. Positions are checked against an origin derived from the viewport centre in kContext.
 * Seeded id generators feed the runs, yet the tests check only the prefix and length of ids, not
 * their value. The last tests cover English output and the lookup of plugins.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ombrix/core/json.hpp"
#include "ombrix/plugins/builtin_plugins.hpp"

namespace builtin_plugins_test {

using namespace ombrix::plugins;
using namespace ombrix::plugins::builtins;

namespace {

// Holds copies, because the charts outlive the temporary run results they are built from.
struct Chart {
    std::vector<ombrix::canvas::CanvasNode> nodes;
    std::vector<ombrix::canvas::CanvasEdge> edges;
    std::string notice;
};

// Expects exactly AddNodes, AddEdges and Notify, in that order. A failed run is recorded and gives
// an empty chart, so callers assert the node or edge count before indexing.
Chart chart_of(const PluginRunResult& result) {
    Chart out;
    EXPECT_TRUE(result) << (result ? "" : result.error());
    if (!result) return out;
    EXPECT_EQ(result->size(), 3u);
    // at() and std::get throw on a short list or another action kind, which fails the test instead
    // of reading a wrong value.
    out.nodes = std::get<AddNodes>(result->at(0)).nodes;
    out.edges = std::get<AddEdges>(result->at(1)).edges;
    out.notice = std::get<Notify>(result->at(2)).text;
    return out;
}

const PluginContext kContext{.viewport_center = {1000.0f, 500.0f}};
// Top-left corner of the first Mermaid card, here (740, 380). Card i then sits at kX0 + 260 * (i %
// 3), kY0 + 160 * (i / 3), so card 4 is at (1000, 540).
constexpr float kX0 = 1000.0f - 260.0f;
constexpr float kY0 = 500.0f - 120.0f;

}  // namespace

// A token splits into id, text and shape, where the opening bracket alone decides the shape.
// Without its matching closer the text is empty but the shape stays: "A[[x]" is a subroutine with
// no text, since a single "]" does not close "[[". A token without brackets uses its trimmed id as
// text, and quotes around a text are removed while the spaces inside them are kept.
TEST(MermaidToken, Forms) {
    struct Case {
        const char* token;
        MermaidToken expected;
    };
    const Case cases[] = {
        {"A([用户请求])", {"A", "用户请求", "terminator"}},
        {"C{鉴权通过?}}", {"C", "鉴权通过?", "diamond"}},
        {"F[/写入审计日志/]", {"F", "写入审计日志", "parallelogram"}},
        {"B[[API 网关]]", {"B", "API 网关", "subroutine"}},
        {"D[业务服务]", {"D", "业务服务", std::nullopt}},
        {"  X  ", {"X", "X", std::nullopt}},
        {"A([never closed", {"A", "", "terminator"}},
        {"A[\" spaced text \"]", {"A", " spaced text ", std::nullopt}},
        {"A[[x]", {"A", "", "subroutine"}},
        {"[only text]", {"", "only text", std::nullopt}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_mermaid_token(c.token), c.expected) << c.token;
}

TEST(MermaidToCanvas, BlankInputDrawsTheSample) {
    ombrix::core::UuidGenerator ids(1);
    // Whitespace alone counts as blank. Both passes draw from one generator, so the ids may differ
    // between them while the rest must match.
    for (const char* input : {"", "  \n\t "}) {
        Chart chart = chart_of(run_mermaid_to_canvas(input, kContext, ids));
        ASSERT_EQ(chart.nodes.size(), 6u);
        ASSERT_EQ(chart.edges.size(), 5u);
        EXPECT_EQ(chart.notice, "🔌 Mermaid 插件已生成 6 个白板节点");
        struct Expected {
            const char* text;
            std::optional<std::string> shape;
            const char* color;
            float x, y;
        };
        // Listed in card order, three to a row. In this sample the colour goes with the shape:
        // terminators are "4", the subroutine "5", the diamond "3", and the plain card and the
        // parallelogram "6".
        const Expected expected[] = {
            {"用户请求", "terminator", "4", kX0, kY0},
            {"API 网关", "subroutine", "5", kX0 + 260, kY0},
            {"鉴权通过?", "diamond", "3", kX0 + 520, kY0},
            {"业务服务", std::nullopt, "6", kX0, kY0 + 160},
            {"401 拒绝", "terminator", "4", kX0 + 260, kY0 + 160},
            {"写入审计日志", "parallelogram", "6", kX0 + 520, kY0 + 160},
        };
        // The fixed bound relies on the node count asserted above.
        for (size_t i = 0; i < 6; ++i) {
            const auto& node = chart.nodes[i];
            EXPECT_EQ(node.text, expected[i].text);
            EXPECT_EQ(node.shape, expected[i].shape);
            EXPECT_EQ(node.color, expected[i].color);
            EXPECT_EQ(node.x, expected[i].x);
            EXPECT_EQ(node.y, expected[i].y);
            EXPECT_EQ(node.width, 190.0f);
            EXPECT_EQ(node.height, 96.0f);
            EXPECT_EQ(node.type, "text");
            // A four-character prefix plus eight more characters; edge ids below have a
            // five-character prefix and so reach 13.
            EXPECT_TRUE(node.id.starts_with("mjs-") && node.id.size() == 12) << node.id;
        }
        // Edges 2 and 3 carry the two answers of the diamond, which is node 2; the first answer
        // leads to node 3.
        EXPECT_EQ(chart.edges[2].label, "是");
        EXPECT_EQ(chart.edges[3].label, "否");
        EXPECT_EQ(chart.edges[2].from_node, chart.nodes[2].id);
        EXPECT_EQ(chart.edges[2].to_node, chart.nodes[3].id);
        // An edge without a label has no value at all, not an empty string.
        EXPECT_FALSE(chart.edges[0].label.has_value());
        for (const auto& edge : chart.edges) {
            EXPECT_EQ(edge.color, "5");
            EXPECT_EQ(edge.arrow, "end");
            EXPECT_EQ(edge.routing, "orthogonal");
            EXPECT_FALSE(edge.dashed);
            EXPECT_TRUE(edge.id.starts_with("edge-") && edge.id.size() == 13) << edge.id;
        }
    }
}

// Shows how single lines are read. Nodes come out in order of first appearance, and a repeated id
// adds an edge but neither a second card nor a new text. A line is split at its first arrow only,
// so in "A --> B --> C" the right-hand card is "B --> C". A line with another arrow or an empty id
// is dropped whole: "[x] --> B" yields no B either.
TEST(MermaidToCanvas, LineTable) {
    struct Case {
        const char* name;
        const char* input;
        std::vector<std::string> texts;
        size_t edges;
    };
    const Case cases[] = {
        {"graph header and bare names", "graph TD\nX --> Y", {"X", "Y"}, 1},
        {"first appearance wins", "A[Start] --> B\r\nA[Other] --> C", {"Start", "B", "C"}, 2},
        {"chain keeps the rest", "A --> B --> C", {"A", "B --> C"}, 1},
        {"other arrows skipped", "A --- B\nA ==> B\nP --> Q", {"P", "Q"}, 1},
        {"empty id skipped", "[x] --> B\nM --> N", {"M", "N"}, 1},
        {"label only on solid", "A -.->|t| B", {"A", "|t| B"}, 1},
    };
    ombrix::core::UuidGenerator ids(2);
    for (const auto& c : cases) {
        Chart chart = chart_of(run_mermaid_to_canvas(c.input, kContext, ids));
        std::vector<std::string> texts;
        // The placeholder makes a card without text show up as a mismatch instead of throwing.
        for (const auto& node : chart.nodes) texts.push_back(node.text.value_or("?"));
        EXPECT_EQ(texts, c.texts) << c.name;
        EXPECT_EQ(chart.edges.size(), c.edges) << c.name;
    }
}

TEST(MermaidToCanvas, DashedAndLabelledConnections) {
    ombrix::core::UuidGenerator ids(3);
    Chart dashed = chart_of(run_mermaid_to_canvas("A -.-> B", kContext, ids));
    ASSERT_EQ(dashed.edges.size(), 1u);
    EXPECT_TRUE(dashed.edges[0].dashed);
    EXPECT_FALSE(dashed.edges[0].label.has_value());
    // The text between the bars is trimmed at both ends, but its inner space stays.
    Chart labelled = chart_of(run_mermaid_to_canvas("A -->|  yes please | B", kContext, ids));
    ASSERT_EQ(labelled.edges.size(), 1u);
    EXPECT_FALSE(labelled.edges[0].dashed);
    EXPECT_EQ(labelled.edges[0].label, "yes please");
}

TEST(MermaidToCanvas, GridPlacesFourthAndSeventhCardsOnNewRows) {
    // Four lines with two new ids each give eight cards. Index 3 opens the second row, index 6 the
    // third at kY0 + 2 * 160, and index 7 is one column to its right.
    ombrix::core::UuidGenerator ids(4);
    Chart chart =
        chart_of(run_mermaid_to_canvas("A --> B\nC --> D\nE --> F\nG --> H", kContext, ids));
    ASSERT_EQ(chart.nodes.size(), 8u);
    EXPECT_EQ(chart.nodes[3].x, kX0);
    EXPECT_EQ(chart.nodes[3].y, kY0 + 160);
    EXPECT_EQ(chart.nodes[6].x, kX0);
    EXPECT_EQ(chart.nodes[6].y, kY0 + 320);
    EXPECT_EQ(chart.nodes[7].x, kX0 + 260);
}

TEST(MermaidToCanvas, FailuresAndLimits) {
    ombrix::core::UuidGenerator ids(5);
    // Cards are created only from lines with an arrow, so a lone card counts as nothing found and
    // is an error, not an empty chart.
    auto no_arrow = run_mermaid_to_canvas("flowchart LR\nA[Only a card]", kContext, ids);
    ASSERT_FALSE(no_arrow);
    EXPECT_EQ(no_arrow.error(), "未解析到有效 Mermaid 节点");
    // One byte over the limit. This text has no arrow either, so only the message prefix shows
    // that the size was what refused it.
    auto too_big = run_mermaid_to_canvas(std::string(kMaxMermaidBytes + 1, 'x'), kContext, ids);
    ASSERT_FALSE(too_big);
    EXPECT_TRUE(too_big.error().starts_with("Mermaid 文本过大")) << too_big.error();
}

TEST(ArchGenerator, TitleAndLayout) {
    ombrix::core::UuidGenerator ids(6);
    // The title is trimmed before it goes into the card texts and the notice.
    Chart chart = chart_of(run_ai_arch_generator("  支付系统 ", kContext, ids));
    ASSERT_EQ(chart.nodes.size(), 4u);
    EXPECT_EQ(chart.nodes[0].text, "支付系统 · API 网关");
    // Measured from the viewport centre, not from kX0: x is 720 here, and y of the third card is
    // 280.
    EXPECT_EQ(chart.nodes[0].x, 1000.0f - 280.0f);
    EXPECT_EQ(chart.nodes[2].y, 500.0f - 160.0f - 60.0f);
    EXPECT_EQ(chart.nodes[3].color, "1");
    EXPECT_TRUE(chart.nodes[0].id.starts_with("ai-"));
    ASSERT_EQ(chart.edges.size(), 3u);
    EXPECT_TRUE(chart.edges[2].dashed);
    EXPECT_EQ(chart.edges[1].label, "持久化");
    EXPECT_EQ(chart.notice, "🤖 AI 架构插件已生成「支付系统」3 层架构骨架");
    // A blank title is replaced by a default one instead of failing.
    Chart blank = chart_of(run_ai_arch_generator(" ", kContext, ids));
    EXPECT_EQ(blank.nodes[1].text, "核心业务系统 · 核心服务");
}

// With an English board the three built-ins write English cards, labels,
// pack items and notices; the user's own title stays as typed.
TEST(BuiltinEngine, EnglishBoardsGetEnglishOutput) {
    // Looks for UTF-8 lead bytes 0xE4 to 0xE9, which cover the common Han block U+4E00 to U+9FFF;
    // 支, for example, is E6 94 AF. Continuation bytes stay below 0xC0, and emoji that start with
    // 0xF0 or 0xE2 do not match, so notices may keep their icons.
    auto has_han = [](const std::string& text) {
        return std::any_of(text.begin(), text.end(), [](char c) {
            // char may be signed, in which case 0xE6 would be negative and the range test would
            // miss it.
            auto b = static_cast<unsigned char>(c);
            return b >= 0xe4 && b <= 0xe9;
        });
    };
    // Only the language flag differs from the shared context.
    PluginContext english = kContext;
    english.chinese = false;
    BuiltinPluginEngine engine(3);
    for (const PluginManifest& manifest : builtin_plugins()) {
        SCOPED_TRACE(manifest.id);
        // Empty input makes the plugins use their own samples and default titles, so any Han
        // character found comes from the program and not from a user.
        auto result = engine.execute(manifest, "", english);
        ASSERT_TRUE(result) << result.error();
        for (const PluginAction& action : *result) {
            if (const auto* nodes = std::get_if<AddNodes>(&action)) {
                for (const auto& node : nodes->nodes) {
                    // The message is built only when the check fails, and then the text is not
                    // empty, so the dereference has a value.
                    EXPECT_FALSE(has_han(node.text.value_or(""))) << *node.text;
                }
            } else if (const auto* edges = std::get_if<AddEdges>(&action)) {
                for (const auto& edge : edges->edges) {
                    EXPECT_FALSE(has_han(edge.label.value_or(""))) << *edge.label;
                }
            } else if (const auto* pack = std::get_if<ImportAssetPack>(&action)) {
                EXPECT_FALSE(has_han(pack->pack_name)) << pack->pack_name;
                EXPECT_FALSE(has_han(pack->json)) << pack->json;
            } else if (const auto* notice = std::get_if<Notify>(&action)) {
                EXPECT_FALSE(has_han(notice->text)) << notice->text;
            }
        }
    }
    ombrix::core::UuidGenerator ids(6);
    Chart titled = chart_of(run_ai_arch_generator("支付系统", english, ids));
    EXPECT_EQ(titled.nodes[0].text, "支付系统 · API gateway");
    // Error messages follow the board language as well, not just the output of a successful run.
    auto none = run_mermaid_to_canvas("flowchart LR\nA[Only a card]", english, ids);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), "No valid Mermaid node was found");
}

// In English the three built-in plugins are named and described in
// English; their ids and everything else stay. A reworded one, or one the
// program does not ship, is shown as written.
TEST(BuiltinEngine, EnglishNamesOfTheBuiltinPlugins) {
    auto has_han = [](const std::string& text) {
        return std::any_of(text.begin(), text.end(), [](char c) {
            auto b = static_cast<unsigned char>(c);
            return b >= 0xe4 && b <= 0xe9;
        });
    };
    for (const PluginManifest& manifest : builtin_plugins()) {
        SCOPED_TRACE(manifest.id);
        const PluginManifest english = english_builtin_manifest(manifest);
        EXPECT_FALSE(has_han(english.name)) << english.name;
        EXPECT_FALSE(has_han(english.description)) << english.description;
        EXPECT_NE(english.name, manifest.name);
        // Puts the original name and description back into the translated copy; equality then
        // shows that no other field was changed.
        PluginManifest same = english;
        same.name = manifest.name;
        same.description = manifest.description;
        EXPECT_EQ(same, manifest);
    }
    // The id still matches a shipped plugin here, so the id alone must not trigger the
    // translation.
    PluginManifest reworded = builtin_plugins().front();
    reworded.description = "另一段说明";
    EXPECT_EQ(english_builtin_manifest(reworded), reworded);
    PluginManifest other;
    other.id = "my-plugin";
    other.name = "我的插件";
    EXPECT_EQ(english_builtin_manifest(other), other);
}

// The engine looks at the manifest's id and neither needs nor runs an entry script: a manifest
// naming whatever.js still starts the built-in with that id.
TEST(BuiltinEngine, DispatchesByIdOnly) {
    BuiltinPluginEngine engine(9);
    auto manifests = builtin_plugins();
    ASSERT_EQ(manifests.size(), 3u);
    // The extra parentheses keep the commas inside the braces from being read as macro argument
    // separators.
    EXPECT_EQ(manifests[2].capabilities,
              (std::vector{PluginCapability::AssetLibraryImport, PluginCapability::NetworkFetch}));

    auto pack = engine.execute(manifests[2], "ignored", kContext);
    ASSERT_TRUE(pack);
    ASSERT_EQ(pack->size(), 2u);
    const auto& import = std::get<ImportAssetPack>(pack->at(0));
    EXPECT_EQ(import.pack_name, "AI 组件扩展包");
    // The pack is carried as text, so it is parsed here to prove that it is valid JSON before
    // looking at the second element of the second library item.
    auto json = ombrix::core::parse_json_strict(import.json);
    ASSERT_TRUE(json);
    EXPECT_EQ((*json)["libraryItems"][1]["elements"][1]["text"], "Vector DB");
    EXPECT_EQ(std::get<Notify>(pack->at(1)).text, "📦 插件已拉取并导入「AI 组件扩展包」到素材面板");

    PluginManifest from_file;
    from_file.id = "ai-arch-generator";
    from_file.entry_script = "whatever.js";
    EXPECT_TRUE(engine.execute(from_file, "", kContext));
    // Same manifest with only the id changed: the run now returns an error that names the id.
    from_file.id = "other";
    auto unknown = engine.execute(from_file, "", kContext);
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error(), "未知插件: other");
}
}  // namespace builtin_plugins_test
