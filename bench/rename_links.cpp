// Renaming a note that many notes link to, in the program's window over a
// copy of the vault given as the only argument (hard links: the given vault
// is never written). The note renamed is the one whose backlink count is
// nearest 26. Timed: the interface thread from the rename's confirmation to
// the frame that shows it, plus the handling of the watcher's news of it.
// The links are written on the background pool: the interface thread's
// share of that wait (its own time, not the wait's) is timed with it.
// Checked: every link that named the note names it under its new name, and
// no other link changed. Measured: the memory the process keeps after the
// rename. Run with QT_QPA_PLATFORM=offscreen.

#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "main/allocator.hpp"
#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ombrix/graph/wiki_link.hpp"
#include "ombrix/vault/link_resolver.hpp"
#include "ui/dialogs/rename/rename_state.hpp"
#include "ui/file_tree/file_commands.hpp"
#include "window_bench.hpp"

namespace {

namespace fs = std::filesystem;
using namespace ombrix;

constexpr size_t kWantedBacklinks = 26;
constexpr int kRenames = 6;

// Resident memory of the process in MB, after the heap gave back what it can.
double resident_mb() {
    ::malloc_trim(0);
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) /
           (1024.0 * 1024.0);
}

// How many links of every note of the vault name each file, by the vault's
// resolver (links to no file under their target text).
std::map<std::string, size_t> link_counts(vault::Vault& vault) {
    std::map<std::string, size_t> counts;
    const auto resolver = vault.link_resolver();
    for (const vault::FileTreeNode& node : vault.collect_files()) {
        if (node.node_type != vault::NodeType::Markdown) continue;
        auto text = vault.read_raw(node.path, vault::PathOrigin::Tree);
        if (!text) continue;
        graph::WikiLinkScanner scanner(*text);
        while (auto link = scanner.next()) {
            const std::string target(link->target);
            if (auto file = resolver->resolve(target)) {
                ++counts[std::string(resolver->relative(*file))];
            } else {
                ++counts["?" + target];
            }
        }
    }
    return counts;
}

// How many links of each note (of `only`, when given; else of every note
// but `file`) name `file`, by the vault's resolver; notes without one are
// left out.
std::map<fs::path, size_t> links_to(vault::Vault& vault, const fs::path& file,
                                    const std::map<fs::path, size_t>& only = {}) {
    std::map<fs::path, size_t> counts;
    const auto resolver = vault.link_resolver();
    const auto target = resolver->file_at(file);
    auto count = [&](const fs::path& note) {
        auto text = vault.read_raw(note, vault::PathOrigin::Tree);
        if (!text) return;
        graph::WikiLinkScanner scanner(*text);
        while (auto link = scanner.next()) {
            if (target && resolver->resolve(std::string(link->target)) == target) ++counts[note];
        }
    };
    if (!only.empty()) {
        for (const auto& [note, n] : only) count(note);
        return counts;
    }
    for (const vault::FileTreeNode& node : vault.collect_files()) {
        if (node.node_type == vault::NodeType::Markdown && node.path != file) count(node.path);
    }
    return counts;
}

}  // namespace

int main(int argc, char** argv) {
    app::configure_allocator();
    bench::ScratchFolder scratch("rename-links");
    auto mirror = bench::mirror_vault_argument(argc, argv, scratch);
    if (!mirror) return 2;
    const fs::path copy = mirror->vault;

    auto window = bench::BenchWindow::open(copy, {.home = mirror->home, .record_elements = false});
    if (!window) return 1;
    ui::TestWindow& tw = window->tw();

    // The note to rename and how big the vault is.
    fs::path note;
    size_t backlinks = 0;
    size_t notes = 0;
    window->update([&](app::AppWindow& w, auto&) {
        size_t best = SIZE_MAX;
        for (const auto& node : w.graph.all_nodes()) {
            if (!node.path || node.kind != "markdown") continue;
            ++notes;
            const size_t count = w.graph.backlink_count(node.name);
            const size_t off =
                count > kWantedBacklinks ? count - kWantedBacklinks : kWantedBacklinks - count;
            if (off < best) {
                best = off;
                note = *node.path;
                backlinks = count;
            }
        }
    });
    if (note.empty()) {
        std::fprintf(stderr, "The vault has no note to rename\n");
        return 1;
    }
    const std::string size = notes >= 90000 ? "100k" : "30k";
    std::printf("renaming %s, linked from %zu notes, in a vault of %zu notes\n",
                note.filename().c_str(), backlinks, notes);

    // The interface thread's own time while the background pool ends the
    // rewrite and its result is shown, with the frame after it.
    auto finish_rewrite = [&] {
        auto thread_now = [] {
            timespec t{};
            ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
            return std::chrono::duration<double, std::milli>(std::chrono::seconds(t.tv_sec) +
                                                             std::chrono::nanoseconds(t.tv_nsec));
        };
        const auto start = thread_now();
        tw.run_until_parked();
        tw.draw();
        return std::chrono::duration_cast<bench::Clock::duration>(thread_now() - start);
    };
    auto rename_to = [&](const fs::path& from, const std::string& name) {
        window->update([&](app::AppWindow& w, ui::Context<app::AppWindow>& cx) {
            app::start_rename(w, from, nullptr, cx);
            w.update_editor(
                w.rename->rename_input, cx.app(),
                [&](app::MarkdownEditor& e, app::EditorContext& ecx) { e.set_content(name, ecx); });
            app::confirm_rename(w, cx);
        });
        tw.draw();
    };
    // The watcher's news of the rename, handled as the window's vault-sync
    // task handles it, with the frame after it. The news is given time to
    // arrive first (not timed).
    auto handle_news = [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        auto start = bench::Clock::now();
        window->update([&](app::AppWindow& w, ui::Context<app::AppWindow>& cx) {
            app::sync_vault_changes(w, cx);
        });
        tw.draw();
        return bench::Clock::now() - start;
    };

    std::map<std::string, size_t> before_counts;
    std::map<fs::path, size_t> linkers;
    window->update([&](app::AppWindow& w, auto&) {
        before_counts = link_counts(w.vault);
        linkers = links_to(w.vault, note);
    });
    tw.run_until_parked();
    handle_news();
    const double rss_before = resident_mb();

    std::vector<double> blocks;
    fs::path current = note;
    const std::string stem = note.stem().string();
    bool links_ok = true;
    for (int i = 0; i < kRenames; ++i) {
        const std::string name = (i % 2 == 0 ? stem + " renamed" : stem) + ".md";
        const fs::path next = current.parent_path() / name;
        auto start = bench::Clock::now();
        rename_to(current, name);
        auto confirm = bench::Clock::now() - start;
        auto rewrite = finish_rewrite();
        auto news = handle_news();
        blocks.push_back(
            std::chrono::duration<double, std::milli>(confirm + rewrite + news).count());
        if (!fs::exists(next)) {
            std::fprintf(stderr, "The rename to %s did not happen\n", name.c_str());
            return 1;
        }
        // Every note that linked to the note links to it under its new name,
        // as many times. (Reading every note here would leave the next
        // rename the freeing of all it read: the whole vault is checked once
        // after the last rename.)
        window->update([&](app::AppWindow& w, auto&) {
            for (const auto& [linker, count] : linkers) {
                std::map<fs::path, size_t> one{{linker, count}};
                if (links_to(w.vault, next, one) != one) {
                    std::fprintf(stderr, "After renaming to %s, %s links to it otherwise\n",
                                 name.c_str(), linker.c_str());
                    links_ok = false;
                }
            }
        });
        current = next;
    }
    const double rss_after = resident_mb();
    // Every link that named the note names it under its last name; no other
    // link changed.
    std::map<std::string, size_t> after_counts;
    window->update([&](app::AppWindow& w, auto&) { after_counts = link_counts(w.vault); });
    std::map<std::string, size_t> expected = before_counts;
    const std::string old_rel = fs::relative(note, copy).string();
    const std::string new_rel = fs::relative(current, copy).string();
    if (new_rel != old_rel) {
        expected[new_rel] = expected[old_rel];
        expected.erase(old_rel);
    }
    if (after_counts != expected) {
        std::fprintf(stderr, "After the renames the links differ from the expected ones\n");
        links_ok = false;
    }
    std::sort(blocks.begin(), blocks.end());
    const double median = blocks[blocks.size() / 2];
    std::printf("interface thread per rename: median %.1f ms, worst %.1f ms\n", median,
                blocks.back());
    std::printf("resident memory: %.1f MB before, %.1f MB after %d renames\n", rss_before,
                rss_after, kRenames);
    if (!links_ok) {
        std::printf("rename left links unrewritten\n");
        return 1;
    }
    bench::print_goal("rename_linked_note_interface_block_" + size, median, "ms",
                      size == "100k" ? 100 : 50, 1);
    if (size == "30k") {
        bench::print_goal("rename_linked_note_extra_memory_30k",
                          std::max(0.0, rss_after - rss_before), "MB", 20, 1);
    }
    return 0;
}
