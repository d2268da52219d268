/*
 * Holds the shared helpers for walking notes: reading an entry through the cache, splitting the
 * notes into parts, making titles, and recognising front matter and fences line by line.
 */
#include "text_scan.hpp"

#include <algorithm>

#include "ombrix/core/path.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::vault::detail {

core::Result<CachedNoteEntry> read_note_entry(Vault& vault, const FileTreeNode& node) {
    return read_note_entry(vault, node.path);
}

core::Result<CachedNoteEntry> read_note_entry(Vault& vault, const fs::path& tree_path) {
    if (auto hit = vault.cached(tree_path)) return std::move(*hit);
    return vault.read_cached_note(tree_path, PathOrigin::Tree);
}

NoteParts::NoteParts(Vault& vault, size_t max_parts)
    : vault_(vault), notes_(vault.cached_notes_in_tree_order()) {
    const auto& list = *notes_;
    size_t parts = 1;
    // Several parts are used only when every entry is already cached; a single missing one keeps
    // all the notes in one part.
    const bool all_cached = std::all_of(
        list.begin(), list.end(), [](const TreeNoteEntry& note) { return note.entry.has_value(); });
    if (all_cached) {
        // hardware_concurrency may return 0 when the number is unknown, so it is raised to 1.
        const size_t cores = std::max(1u, std::thread::hardware_concurrency());
        parts = std::clamp<size_t>(list.size() / kNotesPerPart, 1, std::min(max_parts, cores));
    }
    // Part p covers the notes from bounds_[p] up to bounds_[p + 1]. Ten notes in three parts give
    // 0, 3, 6, 10, so no note is lost or shared.
    for (size_t p = 0; p <= parts; ++p) bounds_.push_back(list.size() * p / parts);
}

std::string note_title(const FileTreeNode& node) {
    if (!node.name.empty()) {
        // Same cut as the stem rule of core::file_stem on a UTF-8 name.
        auto dot = node.name.rfind('.');
        // "a.b.md" gives "a.b", while ".md" is kept whole.
        if (dot == std::string::npos || dot == 0) return node.name;
        return node.name.substr(0, dot);
    }
    auto stem = core::file_stem(node.path);
    if (stem && core::is_valid_utf8(*stem)) return *stem;
    return node.name;
}

std::vector<NoteRef> markdown_notes(const FileTreeNode& root) {
    std::vector<NoteRef> out;
    for_each_file(root, [&](const FileTreeNode& node) {
        if (node.node_type == NodeType::Markdown) out.push_back({node.path, note_title(node)});
        return true;
    });
    return out;
}

bool FrontMatterSkip::skip(std::string_view line, size_t number) {
    switch (state_) {
        case State::Before:
            state_ = State::Done;
            if (number == 1 && core::trim(line) == "---") {
                state_ = State::Inside;
                return true;
            }
            return false;
        case State::Inside:
            if (core::trim(line) == "---") state_ = State::Done;
            return true;
        case State::Done:
            return false;
    }
    return false;
}

bool is_fence_marker(std::string_view line, bool tildes) {
    // Most lines start with a visible character; skip the trim for them.
    if (!line.empty() && line[0] != '`' && line[0] != '~' &&
        !(static_cast<unsigned char>(line[0]) <= ' ' ||
          static_cast<unsigned char>(line[0]) >= 0x80)) {
        return false;
    }
    std::string_view rest = core::trim_start(line);
    return rest.starts_with("```") || (tildes && rest.starts_with("~~~"));
}

std::string_view cut_chars(std::string_view text, size_t max_chars) {
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character, so only first bytes are counted and a
        // cut never splits one. "éab" cut to 2 characters keeps "éa", which is 3 bytes.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (count == max_chars) return text.substr(0, i);
            ++count;
        }
    }
    return text;
}

std::string trimmed_cut(std::string_view text, size_t max_chars) {
    // Trimming comes first, so leading blanks do not use up the limit. The cut may still end on a
    // blank: "ab cd" cut to 3 gives "ab ".
    return std::string(cut_chars(core::trim(text), max_chars));
}

}  // namespace ombrix::vault::detail
