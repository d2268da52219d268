/*
 * Runs a plugin against a board and applies what it returns. A run has three steps:
 * prepare_canvas_plugin_run copies the manifest, input and board context, an engine executes them,
 * and apply_canvas_plugin_result turns the actions into board changes or shows the error.
 * run_canvas_plugin chains these steps, and run_canvas_plugin_in_folder first finds the manifests
 * and builds the engine from one folder.
 */
#include "ombrix/plugins/canvas_run.hpp"

#include <algorithm>

#include "ombrix/canvas/canvas_assets.hpp"
#include "ombrix/plugins/composite_engine.hpp"
#include "ombrix/plugins/discovery.hpp"

namespace ombrix::plugins {

namespace {

// Changes keep the order of the actions, so cards come before the connectors that follow them. An
// asset pack that does not parse adds no change, and the remaining actions still go through.
std::vector<canvas::BoardPluginChange::Value> board_changes(const PluginActions& actions) {
    using Change = canvas::BoardPluginChange;
    std::vector<Change::Value> changes;
    for (const PluginAction& action : actions) {
        if (const auto* nodes = std::get_if<AddNodes>(&action)) {
            changes.push_back(Change::AddCards{nodes->nodes});
        } else if (const auto* edges = std::get_if<AddEdges>(&action)) {
            changes.push_back(Change::AddConnectors{edges->edges});
        } else if (const auto* pack = std::get_if<ImportAssetPack>(&action)) {
            auto items = canvas::parse_excalidrawlib_json(pack->json);
            if (items) changes.push_back(Change::AddAssets{pack->pack_name, std::move(*items)});
        } else if (const auto* notify = std::get_if<Notify>(&action)) {
            changes.push_back(Change::Notice{notify->text});
        }
    }
    return changes;
}

}  // namespace

// An empty path means there is no plugin folder.
std::filesystem::path canvas_plugin_folder(const std::optional<std::filesystem::path>& vault_root) {
    if (!vault_root || vault_root->empty()) return {};
    return *vault_root / ".plugins";
}

PluginContext canvas_plugin_context(const canvas::BoardModel& board) {
    // The floor of 0.1 keeps the divisions below away from zero.
    float zoom = std::max(board.zoom(), 0.1f);
    canvas::Point size = board.viewport_size();
    canvas::Point pan = board.pan();
    // Maps the middle of the view to board coordinates by undoing pan, then zoom. For a view of
    // 800 by 600, pan (100, 50) and zoom 2, this gives ((400 - 100) / 2, (300 - 50) / 2) = (150,
    // 125).
    return {.viewport_center = {(size.x * 0.5f - pan.x) / zoom, (size.y * 0.5f - pan.y) / zoom},
            .existing_node_count = board.document().nodes.size(),
            .selected_node_ids = board.selected_node_ids(),
            .chinese = board.text_in_chinese()};
}

// The result owns copies of the manifest and input, so it stays usable after the list or the text
// is gone. When two manifests share an id, the first is taken.
std::optional<PreparedCanvasRun> prepare_canvas_plugin_run(
    const canvas::BoardModel& board, const std::vector<PluginManifest>& manifests,
    std::string_view plugin_id, std::string_view input) {
    auto manifest = std::find_if(manifests.begin(), manifests.end(),
                                 [&](const PluginManifest& m) { return m.id == plugin_id; });
    if (manifest == manifests.end()) return std::nullopt;
    return PreparedCanvasRun{.manifest = *manifest,
                             .input = std::string(input),
                             .context = canvas_plugin_context(board)};
}

CanvasPluginRun apply_canvas_plugin_result(canvas::BoardModel& board,
                                           const PluginRunResult& result) {
    if (!result) {
        board.show_plugin_failure(result.error());
        return CanvasPluginRun::Failed;
    }
    board.apply_plugin_changes(board_changes(*result));
    return CanvasPluginRun::Applied;
}

CanvasPluginRun run_canvas_plugin(canvas::BoardModel& board, PluginEngine& engine,
                                  const std::vector<PluginManifest>& manifests,
                                  std::string_view plugin_id, std::string_view input) {
    auto run = prepare_canvas_plugin_run(board, manifests, plugin_id, input);
    // An unknown id returns before the engine is called and leaves the board as it was.
    if (!run) return CanvasPluginRun::NotFound;
    return apply_canvas_plugin_result(board,
                                      engine.execute(run->manifest, run->input, run->context));
}

CanvasPluginRun run_canvas_plugin_in_folder(canvas::BoardModel& board,
                                            const PluginEngineOptions& options,
                                            std::string_view plugin_id, std::string_view input) {
    // A relative folder would be looked up from the working folder: only
    // the built-in plugins are offered then.
    PluginEngineOptions confined = options;
    if (!confined.plugin_folder.is_absolute()) confined.plugin_folder.clear();
    // Must come before the engine is built, because confined is moved into it; both then work from
    // the same folder.
    const auto manifests = discover_vault_plugins(confined.plugin_folder);
    CompositePluginEngine engine(std::move(confined));
    return run_canvas_plugin(board, engine, manifests, plugin_id, input);
}

}  // namespace ombrix::plugins
