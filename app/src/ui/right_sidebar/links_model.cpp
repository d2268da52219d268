/*
 * Merges two sources of backlinks into one count without naming a note twice. The mention lines
 * are indexed by path and by lower-cased title, and a note from the graph is added only when
 * neither matches.
 */
#include "ui/right_sidebar/links_model.hpp"

#include <algorithm>
#include <unordered_set>

#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

LinksModel build_links_model(const std::vector<vault::VaultTaskItem>& backlink_mentions,
                             const std::vector<LinkingNote>& graph_backlinks,
                             const std::vector<std::string>& forward_links,
                             const NoteExists& exists) {
    LinksModel model;
    std::unordered_set<std::string> mentioned;
    std::unordered_set<std::string> mentioned_paths;
    for (const auto& item : backlink_mentions) {
        mentioned.insert(core::to_lower(item.title));
        mentioned_paths.insert(item.path.native());
    }
    for (const auto& note : graph_backlinks) {
        const bool shown = (note.path && mentioned_paths.contains(note.path->native())) ||
                           mentioned.contains(core::to_lower(note.name));
        if (!shown) model.other_backlinks.push_back(note.name);
    }
    // Paths are counted, not lines: three mentions in one note plus two other linking notes give 1
    // + 2 = 3.
    model.backlink_count = mentioned_paths.size() + model.other_backlinks.size();
    model.outgoing.reserve(forward_links.size());
    for (const auto& name : forward_links) model.outgoing.push_back({name, !exists(name)});
    return model;
}

}  // namespace ombrix::app
