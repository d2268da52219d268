/*
 * Runs plugins against a small in-memory board and checks what each run leaves behind: its result,
 * the outbox events, the cards and connectors, the selection, the notice line and the undo stack.
 * Most tests use a fixture that fills a temporary vault's .plugins folder and loads a board with
 * one card. A run writes its effects into that board, and the test then takes the outbox to count
 * the events. The last two tests build their own board.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "ombrix/canvas/board_model.hpp"
#include "ombrix/core/file_io.hpp"
#include "ombrix/plugins/canvas_run.hpp"
#include "ombrix/plugins/discovery.hpp"
#include "ombrix/testing/temp_folder.hpp"
#include "wasm_cache_for_tests.hpp"

namespace canvas_run_test {

using namespace ombrix;
using namespace ombrix::plugins;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// One card and no connectors, so expected card counts are one plus what a plugin adds: 1 + 3 = 4
// for the script, 1 + 2 = 3 for the WebAssembly component.
const char* kBoard = R"({"nodes": [
    {"id": "a", "type": "text", "x": 0, "y": 0, "width": 100, "height": 50}], "edges": []})";

// The connectors name p1, p2 and p3, so the action that adds the cards stands before the one that
// joins them. The run's input becomes the text of p1, which lets a test follow it through to the
// board.
const char* kAddsCards = R"(function run(input) {
  return [
    {AddNodes: [
      {id: "p1", type: "text", x: 10, y: 20, width: 100, height: 50, text: input},
      {id: "p2", type: "text", x: 200, y: 20, width: 100, height: 50},
      {id: "p3", type: "text", x: 400, y: 20, width: 100, height: 50}]},
    {AddEdges: [{id: "q1", fromNode: "p1", toNode: "p2"}, {id: "q2", fromNode: "p2", toNode: "p3"}]},
    {Notify: "added"}];
})";

// The notification is sent before the loop starts, so a stopped run has a text pending that must
// not reach the notice line.
const char* kLoops = R"(function run() {
  host_notify("never shown");
  for (;;) {}
})";

const char* kNotifies = R"(function run() { return [{Notify: "hello"}]; })";

// The second pack's JSON is a lone brace that cannot be parsed. The run as a whole still counts as
// applied, and the items of the first pack are kept.
const char* kImportsPack = R"(function run() {
  const lib = {type: "excalidrawlib", version: 2, libraryItems: [{id: "box", name: "Box",
    elements: [{type: "rectangle", x: 0, y: 0, width: 120, height: 60,
                strokeColor: "#1e1e1e", backgroundColor: "transparent"}]}]};
  return [{ImportAssetPack: {pack_name: "Mine", json: JSON.stringify(lib)}},
          {ImportAssetPack: {pack_name: "Broken", json: "{"}}];
})";

const fs::path kWasmFixtures = fs::path(OMBRIX_TEST_DATA_DIR) / "wasm";

struct RunFixture {
    ombrix::testing::TempFolder vault;
    canvas::BoardModel board{{.id_seed = 4}};

    RunFixture() {
        vault.write(".plugins/adds.js", kAddsCards);
        vault.write(".plugins/loops.js", kLoops);
        vault.write(".plugins/notifies.js", kNotifies);
        vault.write(".plugins/pack.js", kImportsPack);
        // WebAssembly components: one adds two cards joined by a connector,
        // the other never returns.
        for (const char* name : {"adds_cards", "loop"}) {
            auto bytes = core::read_file_bytes(kWasmFixtures / (std::string(name) + ".wasm"));
            // A missing binary is recorded as a failure but does not stop the constructor, where
            // gtest's ASSERT macros cannot be used; an empty file then takes its place.
            EXPECT_TRUE(bytes) << name;
            vault.write(std::string(".plugins/") + name + ".wasm", bytes ? *bytes : "");
        }
        // Events left over from loading are drained after this, so that a test counts the events
        // of its run alone.
        board.load_json(kBoard);
        (void)board.take_outbox();
    }

    PluginEngineOptions options() const {
        PluginEngineOptions o{.plugin_folder = canvas_plugin_folder(vault.path()),
                              .vault_root = vault.path()};
        // Short limits keep the looping plugins from holding up the tests. The failure notice
        // gives them in seconds, 300 ms as 0.3 s and 1500 ms as 1.5 s, so a change here needs the
        // same change in the expected texts.
        o.quickjs.deadline = 300ms;
        o.wasm.wall_clock = 1500ms;
        o.wasm_runtime.cache_dir = plugins::testing::shared_wasm_cache();
        return o;
    }

    CanvasPluginRun run(std::string_view id, std::string_view input = "") {
        return run_canvas_plugin_in_folder(board, options(), id, input);
    }
};

// Counts changes to the document alone; other kinds of event in the outbox are passed over.
std::size_t changed_events(const canvas::BoardOutbox& out) {
    std::size_t n = 0;
    for (const auto& e : out.events)
        n += std::holds_alternative<canvas::CanvasBoardEvent::Changed>(e);
    return n;
}

}  // namespace

TEST(CanvasRun, AddedCardsAndConnectorsAreOneUndoStep) {
    RunFixture f;
    // A copy, not a reference, because the run and the undo change the board's own document.
    canvas::CanvasDocument before = f.board.document();
    EXPECT_EQ(f.run("js:adds", "from input"), CanvasPluginRun::Applied);
    auto out = f.board.take_outbox();
    EXPECT_EQ(changed_events(out), 1u);
    const auto& doc = f.board.document();
    ASSERT_EQ(doc.nodes.size(), 4u);
    // Index 0 is still card a; added cards follow it in the order the plugin listed them.
    EXPECT_EQ(doc.nodes[1].id, "p1");
    EXPECT_EQ(doc.nodes[1].text, "from input");
    EXPECT_EQ(doc.edges.size(), 2u);
    EXPECT_EQ(f.board.selected_node_ids(), (std::vector<std::string>{"p1", "p2", "p3"}));
    EXPECT_EQ(f.board.primary_node_id(), "p1");
    EXPECT_EQ(f.board.asset_notice(), "added");
    EXPECT_FALSE(f.board.asset_notice_is_failure());
    EXPECT_EQ(f.board.undo_stack().size(), 1u);
    f.board.undo();
    EXPECT_EQ(f.board.document(), before);
}

TEST(CanvasRun, ALoopingPluginIsStoppedAndLeavesTheBoardAlone) {
    RunFixture f;
    // A selection made up front shows that a failed run leaves it in place.
    f.board.select_node("a");
    canvas::CanvasDocument before = f.board.document();
    (void)f.board.take_outbox();
    EXPECT_EQ(f.run("js:loops"), CanvasPluginRun::Failed);
    auto out = f.board.take_outbox();
    EXPECT_EQ(changed_events(out), 0u);
    EXPECT_EQ(f.board.document(), before);
    EXPECT_TRUE(f.board.undo_stack().empty());
    EXPECT_EQ(f.board.selected_node_ids(), std::vector<std::string>{"a"});
    EXPECT_TRUE(f.board.asset_notice().starts_with("插件执行失败: ")) << f.board.asset_notice();
    EXPECT_NE(f.board.asset_notice().find("0.3 s"), std::string::npos) << f.board.asset_notice();
    EXPECT_TRUE(f.board.asset_notice_is_failure()) << "the notice line shows it as an error";
    // The next run's own notice is no failure.
    EXPECT_EQ(f.run("js:adds", "x"), CanvasPluginRun::Applied);
    EXPECT_FALSE(f.board.asset_notice_is_failure());
}

TEST(CanvasRun, AWebAssemblyComponentsCardsAreOneUndoStep) {
    RunFixture f;
    canvas::CanvasDocument before = f.board.document();
    // Stops here on failure, since the checks below index the added cards; the notice holds the
    // reason a run failed.
    ASSERT_EQ(f.run("wasm:adds_cards"), CanvasPluginRun::Applied) << f.board.asset_notice();
    auto out = f.board.take_outbox();
    EXPECT_EQ(changed_events(out), 1u);
    const auto& doc = f.board.document();
    ASSERT_EQ(doc.nodes.size(), 3u);
    EXPECT_EQ(doc.nodes[1].id, "w1");
    EXPECT_EQ(doc.nodes[1].text, "from wasm");
    EXPECT_EQ(doc.nodes[2].id, "w2");
    ASSERT_EQ(doc.edges.size(), 1u);
    EXPECT_EQ(doc.edges[0].from_node, "w1");
    EXPECT_EQ(doc.edges[0].to_node, "w2");
    EXPECT_EQ(f.board.selected_node_ids(), (std::vector<std::string>{"w1", "w2"}));
    EXPECT_EQ(f.board.asset_notice(), "wasm added");
    EXPECT_EQ(f.board.undo_stack().size(), 1u);
    f.board.undo();
    EXPECT_EQ(f.board.document(), before);
}

TEST(CanvasRun, ALoopingWebAssemblyComponentIsStoppedAndLeavesTheBoardAlone) {
    RunFixture f;
    f.board.select_node("a");
    canvas::CanvasDocument before = f.board.document();
    (void)f.board.take_outbox();
    EXPECT_EQ(f.run("wasm:loop"), CanvasPluginRun::Failed);
    auto out = f.board.take_outbox();
    EXPECT_EQ(changed_events(out), 0u);
    EXPECT_EQ(f.board.document(), before);
    EXPECT_TRUE(f.board.undo_stack().empty());
    EXPECT_EQ(f.board.selected_node_ids(), std::vector<std::string>{"a"});
    EXPECT_TRUE(f.board.asset_notice().starts_with("插件执行失败: ")) << f.board.asset_notice();
    EXPECT_NE(f.board.asset_notice().find("1.5 s"), std::string::npos) << f.board.asset_notice();
}

TEST(CanvasRun, UnknownIdsChangeNothing) {
    RunFixture f;
    // Ids must match exactly: one has a trailing space, one lacks the js: prefix and one has no
    // file behind it.
    for (const char* id : {"js:adds ", "adds", "js:missing"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(f.run(id), CanvasPluginRun::NotFound);
        auto out = f.board.take_outbox();
        EXPECT_TRUE(out.events.empty());
        EXPECT_FALSE(out.redraw);
        EXPECT_EQ(f.board.asset_notice(), "");
        EXPECT_EQ(f.board.document().nodes.size(), 1u);
    }
}

TEST(CanvasRun, ANoticeAloneStillWritesButAddsNoSecondStep) {
    RunFixture f;
    EXPECT_EQ(f.run("js:notifies"), CanvasPluginRun::Applied);
    EXPECT_EQ(f.run("js:notifies"), CanvasPluginRun::Applied);
    auto out = f.board.take_outbox();
    // The outbox was not taken between the runs, so it holds the events of both, while the undo
    // stack holds one step.
    EXPECT_EQ(changed_events(out), 2u);
    EXPECT_EQ(f.board.asset_notice(), "hello");
    EXPECT_EQ(f.board.undo_stack().size(), 1u);
}

TEST(CanvasRun, AnAssetPackOpensTheLibraryOnItsName) {
    RunFixture f;
    EXPECT_EQ(f.run("js:pack"), CanvasPluginRun::Applied);
    // Without this check the loop below would pass on an empty library.
    ASSERT_FALSE(f.board.assets().empty());
    for (const auto& item : f.board.assets()) EXPECT_EQ(item.category, "Mine");
    EXPECT_EQ(f.board.asset_category(), "Mine");
    EXPECT_TRUE(f.board.menus().asset_library_open);
}

TEST(CanvasRun, ContextDescribesTheView) {
    canvas::BoardModel board({.id_seed = 1});
    board.load_json(kBoard);
    board.select_node("a");
    board.set_view({100, 50}, 0.5f);
    PluginContext context = canvas_plugin_context(board);
    EXPECT_EQ(context.viewport_center, (std::pair<float, float>{760.0f, 540.0f}));
    EXPECT_EQ(context.existing_node_count, 1u);
    EXPECT_EQ(context.selected_node_ids, std::vector<std::string>{"a"});
}

TEST(CanvasRun, WithoutAVaultOnlyBuiltInsRunNeverTheWorkingFolder) {
    ombrix::testing::TempFolder elsewhere;
    elsewhere.write(".plugins/adds.js", kAddsCards);
    // No vault gives an empty path rather than a relative .plugins, which would resolve against
    // the working folder.
    EXPECT_EQ(canvas_plugin_folder(std::nullopt), fs::path());
    EXPECT_EQ(canvas_plugin_folder(fs::path("/v")), fs::path("/v/.plugins"));

    canvas::BoardModel board({.id_seed = 1});
    board.load_json(kBoard);
    // The working folder belongs to the whole process, so it is put back before the checks and
    // before the temporary folder is removed.
    const fs::path before = fs::current_path();
    fs::current_path(elsewhere.path());
    PluginEngineOptions options{.plugin_folder = canvas_plugin_folder(std::nullopt)};
    auto missing = run_canvas_plugin_in_folder(board, options, "js:adds", "");
    auto builtin = run_canvas_plugin_in_folder(board, options, "mermaid-to-canvas", "A --> B");
    fs::current_path(before);
    EXPECT_EQ(missing, CanvasPluginRun::NotFound);
    EXPECT_EQ(builtin, CanvasPluginRun::Applied);
    // The card already there plus A and B from the converter.
    EXPECT_EQ(board.document().nodes.size(), 3u);
}
}  // namespace canvas_run_test
