#include "ui/dialogs/stats/vault_statistics.hpp"

#include "ombrix/core/unicode.hpp"
#include "ombrix/vault/tasks.hpp"

namespace ombrix::app {

size_t count_words(std::string_view body) {
    size_t words = 0;
    core::for_each_white_space_piece(body, [&](std::string_view) { ++words; });
    return words;
}

VaultStatistics compute_vault_statistics(vault::Vault& vault, const graph::GraphTopology& graph) {
    VaultStatistics s;
    for (const vault::FileTreeNode& file : vault.collect_files()) {
        switch (file.node_type) {
            case vault::NodeType::Markdown:
                ++s.notes;
                // An unreadable (or encrypted) note adds no words.
                if (auto note = vault.read_note(file.path, vault::PathOrigin::Tree)) {
                    s.words += count_words(note->second);
                }
                break;
            case vault::NodeType::Canvas:
                ++s.canvases;
                break;
            case vault::NodeType::Drawing:
                ++s.drawings;
                break;
            case vault::NodeType::Base:
                ++s.bases;
                break;
            case vault::NodeType::Image:
                ++s.images;
                break;
            default:
                break;
        }
    }
    s.links = graph.all_edges().size();
    s.orphan_notes = graph.orphan_notes();
    s.unresolved = graph.unresolved_links();
    s.open_tasks = vault::find_open_tasks(vault);
    if (s.open_tasks.size() > kMaxListedTasks) s.open_tasks.resize(kMaxListedTasks);
    s.orphan_attachments = vault.find_orphan_attachments();
    return s;
}

}  // namespace ombrix::app
