#pragma once

// Canvas plugin runs: a plugin looked up by id changes the open board. A
// successful run is applied as one undo step and one write; a failed or
// stopped run leaves the board as it was and shows why.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ombrix/canvas/board_model.hpp"
#include "ombrix/plugins/context.hpp"
#include "ombrix/plugins/engine.hpp"
#include "ombrix/plugins/manifest.hpp"

namespace ombrix::plugins {

// The folder canvas runs look in: the vault's ".plugins" folder; without a
// vault, none (an empty path), so only the built-in plugins are offered.
// Never the process's working folder.
std::filesystem::path canvas_plugin_folder(const std::optional<std::filesystem::path>& vault_root);

// What a run is told about the board: the board point at the surface's
// centre, (surface size × 0.5 − pan) ÷ max(zoom, 0.1), the card count and
// the selection.
PluginContext canvas_plugin_context(const canvas::BoardModel& board);

enum class CanvasPluginRun {
    NotFound,  // no manifest has the id: nothing happened
    Failed,    // the engine failed or was stopped: only the notice changed
    Applied,   // the changes were applied as one undo step
};

// A run taken apart so that the engine can work away from the board:
// `prepare_canvas_plugin_run` (with the board) finds the manifest and
// describes the board, the engine's `execute` runs anywhere, and
// `apply_canvas_plugin_result` (with the board again) applies the answer.
struct PreparedCanvasRun {
    PluginManifest manifest;
    std::string input;
    PluginContext context;
};

// The run of the first manifest whose id equals `plugin_id` (exactly);
// none when no manifest has it.
std::optional<PreparedCanvasRun> prepare_canvas_plugin_run(
    const canvas::BoardModel& board, const std::vector<PluginManifest>& manifests,
    std::string_view plugin_id, std::string_view input);

// Applies a run's answer: its actions in order, as one undo step (an asset
// pack whose library text does not read is skipped), or its error as the
// board's plugin notice. Returns Applied or Failed.
CanvasPluginRun apply_canvas_plugin_result(canvas::BoardModel& board,
                                           const PluginRunResult& result);

// Runs the first manifest whose id equals `plugin_id` (exactly) with
// `input` on `engine` and applies its actions to the board in order; an
// asset pack whose library text does not read is skipped.
CanvasPluginRun run_canvas_plugin(canvas::BoardModel& board, PluginEngine& engine,
                                  const std::vector<PluginManifest>& manifests,
                                  std::string_view plugin_id, std::string_view input);

// The same over the plugins `options.plugin_folder` offers (see
// canvas_plugin_folder), with a composite engine built from `options`.
CanvasPluginRun run_canvas_plugin_in_folder(canvas::BoardModel& board,
                                            const PluginEngineOptions& options,
                                            std::string_view plugin_id, std::string_view input);

}  // namespace ombrix::plugins
