// What the window takes from the vault's plugin folder without the
// marketplace: the plugins' slash commands from the start and after hand
// edits, and the agent presets of a hand-edited agent_servers.json at the
// next frame. The folder is hidden from the vault's tree and its events.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ui/agent/agent_ops.hpp"
#include "ui/document/document_state.hpp"
#include "ui/window_fixture.hpp"

namespace ombrix::app::testing::plugin_folder_window_test {
namespace {

std::string snippets_manifest(const std::vector<std::string>& commands) {
    std::string list;
    for (const auto& name : commands) {
        if (!list.empty()) list += ", ";
        list += R"({"name": ")" + name + R"(", "label": "L", "snippet": "S\n"})";
    }
    return R"({"id": "snippets", "name": "Snippets", "version": "1", "description": "d",
               "entryScript": "snippets.js", "slashCommands": [)" +
           list + "]}";
}

class PluginFolderWindowTest : public WindowFixture {
protected:
    fs::path plugins() const { return vault_dir / ".plugins"; }

    std::vector<std::string> slash_names() {
        std::vector<std::string> names;
        for (const auto& c : w().doc->plugin_slash_commands) names.push_back(c.name);
        return names;
    }
    // What the periodic vault sync does.
    void sync() {
        update([](AppWindow& win, auto& cx) { sync_vault_changes(win, cx); });
    }
    std::vector<std::string> preset_ids() {
        std::vector<std::string> ids;
        update([&](AppWindow& win, auto&) {
            for (const auto& p : acp_agent_presets(win)) ids.push_back(p.id);
        });
        return ids;
    }
};

TEST_F(PluginFolderWindowTest, SlashCommandsAreThereFromTheStartAndFollowTheFolder) {
    write_text(plugins() / "snippets.json", snippets_manifest({"weekly"}));
    write_text(plugins() / "gtd_workflow.wasm", "");
    open();
    EXPECT_EQ(slash_names(), (std::vector<std::string>{"weekly", "gtd"}))
        << "gathered when the window is made, in discovery order";

    // A new start gathers them again.
    open();
    EXPECT_EQ(slash_names(), (std::vector<std::string>{"weekly", "gtd"}));

    struct Step {
        const char* name;
        std::function<void()> change;
        std::vector<std::string> names;
    } steps[] = {
        {"a manifest edited in place",
         [&] {
             write_text(plugins() / "snippets.json", snippets_manifest({"weekly", "daily"}));
         },
         {"weekly", "daily", "gtd"}},
        {"a file removed",
         [&] { fs::remove(plugins() / "gtd_workflow.wasm"); },
         {"weekly", "daily"}},
        {"a manifest that no longer reads",
         [&] { write_text(plugins() / "snippets.json", "{"); },
         {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        sync();
        EXPECT_EQ(slash_names(), step.names);
    }
}

TEST_F(PluginFolderWindowTest, HandEditedAgentServersShowAtTheNextFrame) {
    write_text(plugins() / "agent_servers.json",
               R"([{"id": "mine", "name": "Mine", "command": "mine --acp"}])");
    open();
    auto ids = preset_ids();
    EXPECT_NE(std::find(ids.begin(), ids.end(), "mine"), ids.end());

    // Rewritten in place: no file is created or removed in the vault.
    write_text(plugins() / "agent_servers.json",
               R"([{"id": "yours", "name": "Yours", "command": "yours --acp"}])");
    ids = preset_ids();
    EXPECT_EQ(std::find(ids.begin(), ids.end(), "mine"), ids.end());
    EXPECT_NE(std::find(ids.begin(), ids.end(), "yours"), ids.end());
}

}  // namespace
}  // namespace ombrix::app::testing::plugin_folder_window_test
