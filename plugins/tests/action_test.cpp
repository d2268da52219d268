/*
 * Checks the JSON that passes between plugins and the program in both directions: action lists
 * coming in through read_plugin_actions, and the board context going out through
 * write_plugin_context. The reader tests run literal texts through the parser with a seeded id
 * generator, then look at acceptance, decoded variants and size limits. The writer tests compare
 * whole output strings, so a change in key order, spacing or number format fails them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "ombrix/plugins/action.hpp"
#include "ombrix/plugins/context.hpp"

namespace action_test {

using namespace ombrix::plugins;

// A list is taken whole or refused whole: in the "bad second element" row the valid first Notify
// does not survive. The count is of top-level actions, so one AddNodes and one AddEdges give 2.
TEST(ActionReader, AcceptsAndRejectsWholeLists) {
    struct Case {
        const char* name;
        const char* text;
        bool ok;
        // Compared only when the text is accepted; the 0 in a rejected row is a filler.
        size_t count;
    };
    const Case cases[] = {
        {"empty array", "[]", true, 0},
        {"one notify", R"([{"Notify": "hi"}])", true, 1},
        {"bare variant name", R"(["Notify"])", false, 0},
        {"two keys", R"([{"Notify": "hi", "AddNodes": []}])", false, 0},
        {"bad second element", R"([{"Notify": "a"}, {"Shout": "b"}])", false, 0},
        {"notify not a string", R"([{"Notify": 3}])", false, 0},
        {"asset pack without json", R"([{"ImportAssetPack": {"pack_name": "p"}}])", false, 0},
        {"asset pack ignores other keys",
         R"([{"ImportAssetPack": {"pack_name": "p", "json": "{}", "x": 1}}])", true, 1},
        {"node without type", R"([{"AddNodes": [{"id": "a"}]}])", false, 0},
        {"nodes and edges",
         R"([{"AddNodes": [{"type": "text", "text": "a"}]},
             {"AddEdges": [{"fromNode": "a", "toNode": "b"}]}])",
         true, 2},
        {"not an array", R"({"Notify": "hi"})", false, 0},
        {"trailing text", R"([] x)", false, 0},
        {"empty text", "", false, 0},
    };
    ombrix::core::UuidGenerator ids(7);
    for (const auto& c : cases) {
        auto actions = read_plugin_actions(c.text, ids);
        EXPECT_EQ(actions.has_value(), c.ok)
            << c.name << ": " << (actions ? "" : actions.error().message());
        if (actions) {
            EXPECT_EQ(actions->size(), c.count) << c.name;
        }
    }
}

TEST(ActionReader, ReadsPayloads) {
    ombrix::core::UuidGenerator ids(7);
    auto actions = read_plugin_actions(
        R"([{"AddNodes": [{"type": "text", "text": "a", "x": 5}]},
            {"ImportAssetPack": {"pack_name": "p", "json": "{\"a\":1}"}},
            {"Notify": "done"}])",
        ids);
    // Must stop here on failure, since the lines below dereference the result.
    ASSERT_TRUE(actions) << actions.error().message();
    const auto& nodes = std::get<AddNodes>((*actions)[0]).nodes;
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].text, "a");
    EXPECT_EQ(nodes[0].x, 5.0f);
    // The input gives no id, so the reader makes one with this prefix.
    EXPECT_TRUE(nodes[0].id.starts_with("node-"));
    // The payload travels as a JSON string: its escaped quotes are undone once and the result
    // stays text.
    EXPECT_EQ(std::get<ImportAssetPack>((*actions)[1]).json, R"({"a":1})");
    EXPECT_EQ(std::get<Notify>((*actions)[2]).text, "done");
}

TEST(ActionReader, LimitsBoundEntriesAndBytes) {
    ombrix::core::UuidGenerator ids(7);
    // Three entries still pass and four do not. In the nested case the AddNodes action and its
    // three nodes make 4.
    const ActionLimits limits{.max_entries = 3, .max_bytes = 200};
    EXPECT_TRUE(
        read_plugin_actions(R"([{"Notify": "a"}, {"Notify": "b"}, {"Notify": "c"}])", ids, limits));
    EXPECT_FALSE(read_plugin_actions(
        R"([{"Notify": "a"}, {"Notify": "b"}, {"Notify": "c"}, {"Notify": "d"}])", ids, limits));
    // Nodes count as entries too.
    EXPECT_FALSE(read_plugin_actions(
        R"([{"AddNodes": [{"type": "text"}, {"type": "text"}, {"type": "text"}]}])", ids, limits));
    // 302 bytes of an otherwise valid empty array, so only the byte limit can refuse it.
    EXPECT_FALSE(read_plugin_actions("[" + std::string(300, ' ') + "]", ids, limits));
}

TEST(ContextWriter, CompactGolden) {
    PluginContext context{.viewport_center = {1.5f, -200.0f},
                          .existing_node_count = 42,
                          .selected_node_ids = {"b", "a"}};
    // Selected ids keep the order given instead of being sorted, and a whole float still shows its
    // ".0".
    EXPECT_EQ(
        write_plugin_context(context),
        R"({"viewport_center":[1.5,-200.0],"existing_node_count":42,"selected_node_ids":["b","a"]})");
}

// JSON has no NaN or infinity, hence null in that slot while the other coordinate is still
// written. 0.1f must be printed as a float: widened to double first, its shortest form would be
// 0.10000000149011612.
TEST(ContextWriter, NonFiniteIsNullAndFloatsAreShortest) {
    PluginContext context{.viewport_center = {std::numeric_limits<float>::quiet_NaN(), 0.1f},
                          .existing_node_count = 0,
                          .selected_node_ids = {}};
    EXPECT_EQ(write_plugin_context(context),
              R"({"viewport_center":[null,0.1],"existing_node_count":0,"selected_node_ids":[]})");
    context.viewport_center = {std::numeric_limits<float>::infinity(), 1e10f};
    EXPECT_EQ(write_plugin_context(context),
              R"({"viewport_center":[null,1e+10],"existing_node_count":0,"selected_node_ids":[]})");
}
}  // namespace action_test
