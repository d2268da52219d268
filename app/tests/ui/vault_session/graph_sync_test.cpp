// Changes reported by the vault reach the link graph file by file and leave
// it as a full index of the vault would be.

#include "markdown_editor/editor_context.hpp"
#include "markdown_editor/markdown_editor.hpp"
#include "ui/dialogs/move/move_state.hpp"
#include "ui/dialogs/rename/rename_state.hpp"
#include "ui/vault_session/graph_sync.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "ombrix/testing/temp_folder.hpp"
#include "ui/file_tree/file_commands.hpp"
#include "ui/window_fixture.hpp"
#include "ui/file_tree/rename_through_dialog.hpp"

namespace ombrix::app::graph_sync_test {
namespace {

namespace fs = std::filesystem;
using Kind = vault::VaultEventKind;

// Files with kind and path, edges, and the ghosts something links to.
struct Seen {
    // Name, kind and path of each node that is on disk; a node without a kind is entered as "?".
    std::set<std::tuple<std::string, std::string, std::string>> files;
    std::set<std::pair<std::string, std::string>> edges;
    // Names with no file behind them that are still the target of some edge.
    std::set<std::string> linked_ghosts;
    friend bool operator==(const Seen&, const Seen&) = default;
};

// Reduces a graph to sorted sets, so two graphs compare equal whatever order they list nodes and
// edges in. A node that is neither on disk nor the target of an edge is left out, so a leftover
// ghost that nothing links to does not count as a difference.
Seen seen(const graph::GraphTopology& g) {
    Seen out;
    std::set<std::string> targets;
    for (auto& edge : g.all_edges()) {
        // The target is copied before the next line moves the edge away; the second loop needs it
        // to tell linked ghosts from unlinked ones.
        targets.insert(edge.second);
        out.edges.insert(std::move(edge));
    }
    for (const graph::NoteNode& node : g.all_nodes()) {
        if (node.on_disk) {
            out.files.emplace(node.name, node.kind.value_or("?"), node.path->string());
        } else if (targets.contains(node.name)) {
            out.linked_ghosts.insert(node.name);
        }
    }
    return out;
}

// The change on disk is kept apart from the events that report it, because one event may stand for
// many files.
struct Step {
    const char* what;
    std::function<void(const fs::path& root)> change;
    std::vector<std::pair<Kind, std::string>> events;  // as the vault reports them
};

// The steps build on each other: g is carried from one to the next through events alone, and after
// each it is compared with a graph indexed from nothing.
TEST(GraphSyncTest, EventsLeaveTheGraphAsAFullIndexWould) {
    ombrix::testing::TempFolder dir;
    dir.write("Home.md", "[[Plan]] [[Idea]]");
    dir.write("a/Plan.md", "[[Home]]");
    dir.write("b/Plan.md", "[[Other]]");  // same name: one node for both
    dir.write("Lonely.md", "");
    auto opened = vault::Vault::open(dir.path());
    ASSERT_TRUE(opened);
    vault::Vault v = std::move(*opened);
    graph::GraphTopology g;
    g.index_vault(v);

    auto write = [](const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    };
    const std::vector<Step> steps = {
        {"created note and an edited one",
         [&](const fs::path& r) {
             // Idea was a ghost that Home links to and now gains a file, while the edit to Home on
             // the next line brings in New as a fresh ghost.
             write(r / "Idea.md", "[[Lonely]]");
             write(r / "Home.md", "[[Plan]] [[Idea]] [[New]]");
         },
         {{Kind::Created, "Idea.md"}, {Kind::Modified, "Home.md"}}},
        {"the file holding a shared name goes, the other takes the name over",
         [&](const fs::path& r) { fs::remove(r / "b/Plan.md"); },
         {{Kind::Removed, "b/Plan.md"}}},
        {"a removed folder",
         [&](const fs::path& r) { fs::remove_all(r / "a"); },
         {{Kind::Removed, "a"}}},
        {"a folder moved in",
         [&](const fs::path& r) {
             // Only the folder "in" is reported for this step, so the note two levels down and the
             // canvas must both be found from that one event. Plan, a ghost since folder "a" went,
             // has a file again.
             write(r / "in/Deep/Plan.md", "[[Home]]");
             write(r / "in/Map.canvas",
                   R"({"nodes":[{"id":"1","type":"text","text":"[[Idea]]"}]})");
         },
         {{Kind::Created, "in"}}},
        {"lost events index everything",
         [&](const fs::path& r) { write(r / "Quiet.md", "[[Home]]"); },
         {{Kind::Removed, ""}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(v.root());
        // The disk changes first, then the vault's tree is rescanned and cached notes are dropped;
        // the graph update comes last because it works from the vault.
        v.rescan_tree_and_encrypted();
        std::vector<vault::VaultEvent> events;
        for (const auto& [kind, rel] : step.events) {
            // An empty relative path stands for the vault root, which is how the lost events step
            // is written.
            fs::path p = rel.empty() ? v.root() : v.root() / rel;
            v.drop_cached_under(p);
            events.push_back({kind, p});
        }
        update_graph_for_events(g, v, events);
        graph::GraphTopology full;
        full.index_vault(v);
        EXPECT_EQ(seen(g), seen(full));
    }
}

// The window's own file operations update the graph file by file too.
using testing::write_text;
class GraphSyncWindowTest : public testing::WindowFixture {};

TEST_F(GraphSyncWindowTest, FileOperationsLeaveTheGraphAsAFullIndexWould) {
    // Hub names Linked twice, once in lower case with an alias, yet counts as a single backlink in
    // the check at the end.
    write_text(vault_dir / "Hub.md",
               "[[Alpha]] [[Moved]] [[Gone]] [[Linked]] [[linked|l]] [[Sub/Deep]] [[Note]]");
    write_text(vault_dir / "Moved.md", "[[Hub]]");
    write_text(vault_dir / "Gone.md", "[[Beta]]");
    write_text(vault_dir / "Linked.md", "[[Hub]]");
    write_text(vault_dir / "Sub/Deep.md", "[[Hub]] [[Linked]]");
    write_text(vault_dir / "A/Other.md", "[[Note]]");
    write_text(vault_dir / "B/Note.md", "[[Hub]]");
    fs::create_directories(vault_dir / "Folder");
    open();
    // Later paths are built from the vault's own root, not vault_dir, so that they match the paths
    // held in the graph.
    const fs::path root = w().vault.root();
    struct Op {
        const char* what;
        std::function<void(AppWindow&, WindowCx&)> run;
    };
    // Through the rename dialog; the links are rewritten on the background
    // pool.
    auto rename = [](const fs::path& from, const std::string& name) {
        // Both values are captured by copy, since the returned callable runs after this call's
        // arguments are gone.
        return [from, name](AppWindow& win, WindowCx& cx) {
            testing::rename_through_dialog(win, from, name, cx);
        };
    };
    // Order matters: the second rename leaves A/Note.md and B/Note.md sharing one name, and the
    // restore needs the trash entry made by the delete before it.
    const Op ops[] = {
        {"rename a linked note", rename(root / "Linked.md", "Renamed.md")},
        {"rename a note onto a name another file bears", rename(root / "A/Other.md", "Note.md")},
        {"rename a folder", rename(root / "Sub", "Deeper")},
        {"new note",
         [](AppWindow& win, WindowCx& cx) { create_new_note_in(win, std::nullopt, nullptr, cx); }},
        {"duplicate",
         [&](AppWindow& win, WindowCx& cx) { (void)duplicate_target(win, root / "Hub.md", cx); }},
        {"move into a folder",
         [&](AppWindow& win, WindowCx& cx) {
             // confirm_move is given only the destination, so the note to move has to be set in
             // the dialog state first.
             win.move_dialog->move_target = root / "Moved.md";
             confirm_move(win, root / "Folder", cx);
         }},
        {"delete",
         [&](AppWindow& win, WindowCx& cx) { execute_delete_path(win, root / "Gone.md", cx); }},
        {"restore",
         [&](AppWindow& win, WindowCx& cx) {
             auto trash = win.vault.list_trash();
             // A failure here returns from this lambda only, which keeps front() off an empty
             // list; the loop still goes on to compare the graphs.
             ASSERT_FALSE(trash.empty());
             restore_trash_entry(win, trash.front(), cx);
         }},
    };
    for (const Op& op : ops) {
        SCOPED_TRACE(op.what);
        update([&](AppWindow& win, WindowCx& cx) { op.run(win, cx); });
        // Lets the background link rewriting finish before the comparison; otherwise the notes
        // could still hold the old names.
        tw->run_until_parked();
        graph::GraphTopology full;
        full.index_vault(w().vault);
        EXPECT_EQ(seen(w().graph), seen(full));
    }
    EXPECT_FALSE(fs::exists(root / "Sub"));
    EXPECT_TRUE(fs::exists(root / "Deeper/Deep.md"));
    ASSERT_NE(w().graph.find("Renamed"), nullptr);
    // Hub, its duplicate and Deep link to it under its new name.
    EXPECT_EQ(w().graph.get_backlinks("Renamed").size(), 3u);
    EXPECT_TRUE(fs::exists(root / "Folder/Moved.md"));
    // Must hold before the next line reads the node's path.
    ASSERT_NE(w().graph.find("Moved"), nullptr);
    EXPECT_EQ(w().graph.find("Moved")->path, root / "Folder/Moved.md");
}

}  // namespace
}  // namespace ombrix::app::graph_sync_test
