/*
 * Runs a canvas plugin in the background and puts its answer on the board. The run is prepared
 * from the board model before the work is handed over; the worker then sees only the prepared run
 * and the engine options, both shared and const. The completion step finds the board again and
 * compares its path with the one noted at the start, so an answer for another canvas is dropped.
 * The optional `done` callback hears of a missing plugin, a dropped answer and an applied or
 * failed result alike.
 */
#include "ui/boards/canvas/chrome/plugin_runs.hpp"

#include <fmt/core.h>

#include <memory>

#include "ombrix/marketplace/network_approval.hpp"
#include "ombrix/plugins/composite_engine.hpp"
#include "ombrix/plugins/discovery.hpp"
#include "ui/app_window.hpp"
#include "ui/boards/canvas/canvas_board.hpp"
#include "ui/feedback/toasts.hpp"
#include "ui/marketplace/marketplace_ops.hpp"
#include "ui/marketplace/marketplace_state.hpp"

namespace ombrix::app {

namespace fs = std::filesystem;

// Needs `w.marketplace` to be set, since the fetch settings are read through it.
plugins::PluginEngineOptions plugin_engine_options(const AppWindow& w) {
    plugins::PluginEngineOptions options;
    options.plugin_folder = plugins::canvas_plugin_folder(w.vault.root());
    options.vault_root = w.vault.root();
    // Plugins fetch the way the marketplace does (curl and its settings).
    options.host.fetch_text = plugins::network_fetch_text(w.marketplace->marketplace_fetch);
    options.host.network_approved =
        marketplace::network_approval_check(approval_store_of(w), marketplace_catalogue_entries(w));
    return options;
}

void start_canvas_plugin_run(AppWindow& w, std::string_view id, std::string input, WindowCx& cx,
                             PluginRunDone done) {
    CanvasBoard* board = canvas_board(w);
    plugins::PluginEngineOptions options = plugin_engine_options(w);
    // A relative folder would be looked up from the working folder: only
    // the built-in plugins are offered then.
    if (!options.plugin_folder.is_absolute()) options.plugin_folder.clear();
    // Stays empty when the window has no canvas board as well as when the preparation yields no
    // run; both end as NotFound below.
    std::optional<plugins::PreparedCanvasRun> run;
    if (board) {
        run = plugins::prepare_canvas_plugin_run(
            board->model, plugins::discover_vault_plugins(options.plugin_folder), id, input);
    }
    if (!run) {
        // Here `done` runs before this function returns, with no failure text and no toast or
        // status.
        if (done) done(w, plugins::CanvasPluginRun::NotFound, "", cx);
        return;
    }
    set_status(w, LocalText{fmt::format("正在运行插件「{}」…", run->manifest.name),
                            fmt::format("Running the plugin “{}”…", run->manifest.name)});
    cx.notify();
    // Shared because the worker and the completion step both read it. `run` is moved from here, so
    // the status above has to take the plugin's name first.
    auto shared = std::make_shared<const plugins::PreparedCanvasRun>(std::move(*run));
    auto engine_options = std::make_shared<const plugins::PluginEngineOptions>(std::move(options));
    cx.background(
          [shared, engine_options]() -> plugins::PluginRunResult {
              // The engine is made and destroyed inside the worker, which captures nothing of the
              // window or the board.
              plugins::CompositePluginEngine engine(*engine_options);
              return engine.execute(shared->manifest, shared->input, shared->context);
          },
          [shared, canvas = board->loaded_path, done = std::move(done)](
              AppWindow& w, plugins::PluginRunResult result, WindowCx& c) {
              // The board found at the start may be gone by now, so its pointer is not carried
              // over.
              CanvasBoard* board = canvas_board(w);
              const std::string& name = shared->manifest.name;
              // Only the path counts: a user who switches to another canvas and back before the
              // plugin ends still gets the result.
              if (!board || board->loaded_path != canvas) {
                  const LocalText gone{
                      fmt::format("插件「{}」的结果未应用: 白板已关闭或切换", name),
                      fmt::format("The result of the plugin “{}” was not applied: its canvas "
                                  "is no longer open",
                                  name)};
                  show_toast(w, gone, ToastKind::Error, c);
                  if (done) done(w, plugins::CanvasPluginRun::Failed, gone.chinese, c);
                  return;
              }
              const auto outcome = plugins::apply_canvas_plugin_result(board->model, result);
              // Written first; a failed write keeps its own message.
              drain_canvas_board(w, nullptr, c);
              if (outcome == plugins::CanvasPluginRun::Failed) {
                  show_toast(w,
                             LocalText{fmt::format("插件执行失败: {}", result.error()),
                                       fmt::format("The plugin failed: {}", result.error())},
                             ToastKind::Error, c);
              } else if (!board->save_error) {
                  set_status(w, LocalText{fmt::format("插件「{}」已运行", name),
                                          fmt::format("The plugin “{}” ran", name)});
              }
              if (done) done(w, outcome, result ? std::string() : result.error(), c);
              c.notify();
          })
        .detach();
}

}  // namespace ombrix::app
