// The marketplace catalogue at feed scale: reading a 5,000-entry feed,
// rebuilding the dialog's snapshot, and filtering it as the user types.
//   marketplace [benchmark flags]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "ombrix/core/json.hpp"
#include "ombrix/marketplace/catalogue.hpp"
#include "ombrix/marketplace/snapshot.hpp"

namespace {

using ombrix::bench::median_ms;

namespace fs = std::filesystem;
namespace mp = ombrix::marketplace;

// Builds a synthetic feed as JSON text, reads it back into entries, and times three steps on it:
// reading the text, building a CatalogueSnapshot and filtering that snapshot. main prepares one
// Fixture and points `g` at it before the registered benchmarks run, since they have no other way
// to the data. The goal figures are then taken separately with median_ms over the same fixture,
// and the temporary plugin folder is removed at the end.
constexpr size_t kEntries = 5000;

// A feed of `kEntries` plugins shaped like real ones: Chinese and English
// text, two placements, two permissions, one preference.
std::string make_feed() {
    mp::MarketplaceManifest manifest{.version = "1.0.0", .updated_at = "2026-12-01T00:00:00Z"};
    for (size_t i = 0; i < kEntries; ++i) {
        std::string n = std::to_string(i);
        // The number makes each id, script name and URL unique. Every seventh entry, from 0 on,
        // gets the agent kind; the others are QuickJS plugins.
        mp::RegistryPluginEntry e{
            .id = "community-plugin-" + n,
            .name = "社区插件 Community Plugin " + n,
            .kind = i % 7 == 0 ? "ACP Agent" : "QuickJS 插件",
            .description =
                "一个来自社区的插件，用于在白板上生成卡片与连线 — a community plugin "
                "that adds cards and links to the canvas, number " +
                n,
            .command_or_script = "community_" + n + ".js",
            .download_url = "https://plugins.example.org/community_" + n + ".js",
            .placements = {ombrix::plugins::PluginPlacement::CanvasBar,
                           ombrix::plugins::PluginPlacement::Sidebar},
            .permissions = {ombrix::plugins::PluginPermission::CanvasWrite,
                            ombrix::plugins::PluginPermission::VaultRead},
            .preferences = {{.name = "mode",
                             .title = "模式",
                             .description = "How the plugin lays out its cards",
                             .type = ombrix::plugins::PluginPrefType::Dropdown,
                             .default_value = "grid",
                             .options = {"grid", "row"}}},
            .sha256 = std::string(64, 'a')};
        manifest.plugins.push_back(std::move(e));
    }
    // Written with the library's own serialiser, so the text has the shape
    // read_marketplace_manifest expects.
    return ombrix::core::write_json_pretty(mp::marketplace_manifest_to_json(manifest));
}

struct Fixture {
    std::string feed;
    mp::RemoteEntries remote;  // shared with every snapshot, as the window holds it
    fs::path plugins_dir;
};

// Points to a local of main and is null until main sets it; the benchmarks dereference it without
// a check.
Fixture* g = nullptr;

void BM_FeedParse(benchmark::State& state) {
    for (auto _ : state) {
        // The manifest is destroyed within the iteration, so freeing its entries is part of the
        // time.
        auto manifest = mp::read_marketplace_manifest(g->feed);
        benchmark::DoNotOptimize(manifest);
    }
}
BENCHMARK(BM_FeedParse)->Unit(benchmark::kMillisecond);

void BM_SnapshotRebuild(benchmark::State& state) {
    for (auto _ : state) {
        auto snapshot = mp::CatalogueSnapshot::build(g->plugins_dir, g->remote);
        benchmark::DoNotOptimize(snapshot);
    }
}
BENCHMARK(BM_SnapshotRebuild)->Unit(benchmark::kMillisecond);

void BM_Filter(benchmark::State& state) {
    // Built once, outside the loop, so that only the filtering is timed.
    auto snapshot = mp::CatalogueSnapshot::build(g->plugins_dir, g->remote);
    for (auto _ : state) {
        // Each generated description contains both "卡片" and the letter "a", so neither part of the
        // query is foreign to the feed.
        auto view = snapshot.filter(mp::CatalogueCategory::All, "卡片 a");
        benchmark::DoNotOptimize(view);
    }
}
BENCHMARK(BM_Filter)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    Fixture fixture;
    fixture.feed = make_feed();
    // Doubles as a check of the generated feed: an error ends the run before any folder is
    // created.
    auto parsed = mp::read_marketplace_manifest(fixture.feed);
    if (!parsed) {
        std::fprintf(stderr, "%s\n", parsed.error().message().c_str());
        return 1;
    }
    // The entries are moved into one immutable shared vector, so handing them to a snapshot passes
    // a pointer instead of 5,000 entries.
    fixture.remote =
        std::make_shared<const std::vector<mp::RegistryPluginEntry>>(std::move(parsed->plugins));
    // The process id keeps runs that overlap in time out of each other's folder.
    fixture.plugins_dir =
        fs::temp_directory_path() / ("ombrix-bench-marketplace-" + std::to_string(::getpid()));
    fs::create_directories(fixture.plugins_dir);
    // A vault that has a few of them installed.
    for (int i = 0; i < 40; ++i) {
        // The files are empty; their names repeat script names of the feed. The numbers go from 0
        // to 39 * 97 = 3783, which stays below kEntries, so each one has an entry.
        std::FILE* f = std::fopen(
            (fixture.plugins_dir / ("community_" + std::to_string(i * 97) + ".js")).c_str(), "w");
        if (f) std::fclose(f);
    }
    // Has to come before run_benchmarks, and `fixture` has to outlive it.
    g = &fixture;

    ombrix::bench::run_benchmarks(argc, argv);

    double parse = median_ms(
        21, [&] { benchmark::DoNotOptimize(mp::read_marketplace_manifest(fixture.feed)); });
    double rebuild = median_ms(21, [&] {
        benchmark::DoNotOptimize(mp::CatalogueSnapshot::build(fixture.plugins_dir, fixture.remote));
    });
    // Kept outside the measured lambda, so the filter figure holds no rebuild.
    auto snapshot = mp::CatalogueSnapshot::build(fixture.plugins_dir, fixture.remote);
    double filter = median_ms(101, [&] {
        benchmark::DoNotOptimize(snapshot.filter(mp::CatalogueCategory::All, "卡片 a"));
    });
    std::printf("feed: %zu entries, %.1f MB\n", kEntries, fixture.feed.size() / 1e6);
    std::printf("goal marketplace_feed_parse_5000: %.2f ms (target < 20 ms)\n", parse);
    std::printf("goal marketplace_snapshot_rebuild_5000: %.2f ms (target < 10 ms)\n", rebuild);
    std::printf("goal marketplace_filter_query_5000: %.3f ms (target < 1 ms)\n", filter);
    std::error_code ignored;
    // With the error_code form, a failed removal neither throws nor changes the exit status.
    fs::remove_all(fixture.plugins_dir, ignored);
    return 0;
}
