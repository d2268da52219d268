// The marketplace dialog over a feed of 5,000 entries: a frame of the
// window with the dialog open, scrolled halfway, and the work a keystroke
// in its search field adds (the query taken from the input and the list
// filtered and laid out again). The vault (the only argument) is mirrored
// with hard links into a temporary folder whose plugin folder gets the
// feed; the vault itself is not touched. Run with QT_QPA_PLATFORM=offscreen.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/core/json.hpp"
#include "ombrix/marketplace/catalogue.hpp"
#include "ui/marketplace/marketplace_ops.hpp"
#include "ui/marketplace/marketplace_state.hpp"
#include "window_bench.hpp"

namespace {

namespace fs = std::filesystem;
using namespace ombrix;
using marketplace::RegistryPluginEntry;

constexpr size_t kEntries = 5000;

std::string feed_of(size_t count) {
    using plugins::PluginPermission;
    using plugins::PluginPlacement;
    marketplace::MarketplaceManifest manifest{.version = "0.1.0", .updated_at = ""};
    for (size_t i = 0; i < count; ++i) {
        RegistryPluginEntry e;
        e.id = fmt::format("bench-plugin-{}", i);
        e.name = fmt::format("基准插件 Bench Plugin {}", i);
        e.kind = i % 7 == 0 ? std::string(marketplace::AGENT_KIND)
                            : (i % 3 == 0 ? "WASM 插件" : "QuickJS 插件");
        e.description = fmt::format(
            "第 {} 个条目：把笔记里的表格、待办与图表整理成卡片 (turns tables, to-dos and "
            "charts into cards, variant {})",
            i, i % 97);
        e.command_or_script =
            e.kind == marketplace::AGENT_KIND ? fmt::format("agent-{} --acp", i) : e.id + ".js";
        if (i % 4 != 0) e.placements = {PluginPlacement::Sidebar, PluginPlacement::Popup};
        if (i % 5 != 0)
            e.permissions = {PluginPermission::VaultRead, PluginPermission::CanvasWrite};
        manifest.plugins.push_back(std::move(e));
    }
    return core::write_json_pretty(marketplace::marketplace_manifest_to_json(manifest));
}

bench::BenchWindow* g_window = nullptr;

void BM_MarketplaceFrame(benchmark::State& state) {
    for (auto _ : state) g_window->frame();
}
BENCHMARK(BM_MarketplaceFrame)->Unit(benchmark::kMillisecond);

// A different query each time, so every run filters anew.
std::string query(size_t run) {
    static const char* kQueries[] = {"plugin 1", "cards", "variant 4", "基准", "agent", "wasm"};
    return kQueries[run % std::size(kQueries)];
}

// What a keystroke in the search field does before the frame: the input's
// text becomes the query and the list is filtered and laid out again.
void keystroke(bench::BenchWindow& window, const std::string& text) {
    window.update([&](app::AppWindow& w, auto& cx) {
        w.update_editor(
            w.marketplace->marketplace_query_input, cx.app(),
            [&](app::MarkdownEditor& e, app::EditorContext& ecx) { e.set_content(text, ecx); });
        w.marketplace->marketplace_query =
            w.editor_text(w.marketplace->marketplace_query_input, cx.app());
        (void)app::marketplace_list_view(w, app::marketplace_catalogue(w));
        cx.notify();
    });
}

void BM_MarketplaceKeystroke(benchmark::State& state) {
    size_t run = 0;
    for (auto _ : state) keystroke(*g_window, query(run++));
}
BENCHMARK(BM_MarketplaceKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    auto source = bench::vault_argument(argc, argv);
    if (!source) return 2;
    benchmark::Initialize(&argc, argv);

    const fs::path work = fs::temp_directory_path() / "ombrix-bench-marketplace-dialog";
    const fs::path vault_dir = work / "vault";
    const fs::path feed = work / "marketplace.json";
    if (!bench::mirror_vault(*source, vault_dir)) return 1;
    std::error_code ec;
    fs::remove_all(vault_dir / ".plugins", ec);
    bench::write_file(feed, feed_of(kEntries));

    auto window = bench::BenchWindow::open(
        vault_dir,
        {.home = work / "home", .record_elements = false, .marketplace_feed_url = feed.string()});
    if (!window) return 1;
    g_window = window.get();
    ui::TestWindow& tw = window->tw();
    const app::AppWindow& w = window->state();
    window->update(
        [&](app::AppWindow& win, auto& cx) { app::open_marketplace(win, &tw.window(), cx); });
    tw.run_until_parked();  // the feed is read
    window->frame();
    const size_t entries =
        w.marketplace->marketplace_entries ? w.marketplace->marketplace_entries->size() : 0;
    if (entries != kEntries) {
        std::fprintf(stderr, "The feed gave %zu entries\n", entries);
        return 1;
    }
    // Halfway down the list: at the card of entry 2500 (after the local
    // plugins and the built-in entries).
    window->update([&](app::AppWindow& win, auto&) {
        const auto& view = win.marketplace->list_view;
        size_t row = view.rows.local_plugins.size() + view.rows.entries.size() - kEntries / 2;
        win.marketplace->list_scroll.set_offset({0, view.tops[row]});
    });
    window->recorded_frame();
    if (!tw.find("registry-list-scroll") || !tw.find("registry-item-bench-plugin-2500")) {
        std::fprintf(stderr, "The dialog does not show the middle of the list\n");
        return 1;
    }

    const double frame = window->frame_ms(50);
    size_t run = 0;
    const double typed = bench::median_ms(50, [&] { keystroke(*window, query(run++)); });
    const double typed_and_drawn = bench::median_ms(30, [&] {
        keystroke(*window, query(run++));
        tw.draw();
    });
    benchmark::RunSpecifiedBenchmarks();

    std::printf("Feed of %zu entries; a keystroke with its frame: %.2f ms\n", entries,
                typed_and_drawn);
    bench::print_goal("marketplace_dialog_frame_5000", frame, "ms", 4);
    bench::print_goal("marketplace_filter_keystroke_5000", typed, "ms", 2);
    benchmark::Shutdown();
    fs::remove_all(work, ec);
    return 0;
}
