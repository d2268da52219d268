#include "ui/right_sidebar/links_model.hpp"

#include <algorithm>
#include <unordered_set>

#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

LinksModel build_links_model(const std::vector<vault::VaultTaskItem>& backlink_mentions,
                             const std::vector<std::string>& graph_backlinks,
                             const std::vector<std::string>& forward_links,
                             const NoteExists& exists) {
    LinksModel model;
    model.backlink_count = std::max(backlink_mentions.size(), graph_backlinks.size());
    std::unordered_set<std::string> mentioned;
    for (const auto& item : backlink_mentions) mentioned.insert(core::to_lower(item.title));
    for (const auto& name : graph_backlinks) {
        if (!mentioned.contains(core::to_lower(name))) model.other_backlinks.push_back(name);
    }
    model.outgoing.reserve(forward_links.size());
    for (const auto& name : forward_links) model.outgoing.push_back({name, !exists(name)});
    return model;
}

}  // namespace ombrix::app
