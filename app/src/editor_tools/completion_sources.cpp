#include "editor_tools/completion_sources.hpp"

#include "ombrix/core/unicode.hpp"
#include "ombrix/vault/link_resolver.hpp"

namespace ombrix::app {

const NoteStems& CompletionSources::note_stems(const vault::Vault& vault) {
    uint64_t generation = vault.tree_generation();
    if (stems_generation_ == generation) return stems_;
    // Each note by the shortest link that opens it: its stem, or its path
    // when another note takes the stem.
    std::vector<std::string> stems;
    const auto resolver = vault.link_resolver();
    for (vault::LinkResolver::FileId f = 0; f < resolver->size(); ++f) {
        if (resolver->type(f) != vault::NodeType::Markdown) continue;
        std::string target = resolver->shortest_target(f);
        if (target.empty()) continue;
        stems.push_back(std::move(target));
    }
    stems_ = make_note_stems(std::move(stems));
    stems_generation_ = generation;
    ++stem_builds_;
    return stems_;
}

const std::vector<vault::TagCount>& CompletionSources::tag_counts(vault::Vault& vault) {
    uint64_t generation = vault.tree_generation();
    std::shared_ptr<const void> notes = vault.cached_notes_in_tree_order();
    if (tags_generation_ == generation && notes == tags_notes_) return tags_;
    tags_ = vault::collect_tag_counts(vault);
    // Counting reads the notes not cached yet, which makes a new list: take
    // the one that now stands for what was counted.
    tags_notes_ = vault.cached_notes_in_tree_order();
    tags_generation_ = vault.tree_generation();
    ++tag_builds_;
    return tags_;
}

}  // namespace ombrix::app
