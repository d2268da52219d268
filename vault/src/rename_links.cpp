// Rewriting the wiki-links that named a file after it got a new name.
#include <string>
#include <string_view>

#include "case_fold.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/vault/link_resolver.hpp"
#include "ombrix/vault/links.hpp"
#include "ombrix/vault/vault.hpp"
#include "text_scan.hpp"

namespace ombrix::vault {

namespace {

std::string_view last_segment(std::string_view rel) {
    size_t slash = rel.rfind('/');
    return slash == std::string_view::npos ? rel : rel.substr(slash + 1);
}

// The extension of the name, dot included; empty when there is none.
std::string_view extension_of(std::string_view rel) {
    std::string_view name = last_segment(rel);
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    return name.substr(dot);
}

bool ends_with_ignoring_case(std::string_view text, std::string_view end) {
    return !end.empty() && text.size() >= end.size() &&
           core::ascii_iequals(text.substr(text.size() - end.size()), end);
}

// The new file's target in the form the old target was written: a path
// stays a path, a written extension stays written; the shortest target
// when that form would name another file.
std::string new_target(std::string_view old_target, std::string_view old_rel,
                       const LinkResolver& after, LinkResolver::FileId file) {
    const std::string_view rel = after.relative(file);
    const std::string_view ext = extension_of(rel);
    const bool as_path = old_target.find('/') != std::string_view::npos;
    const bool with_ext = ends_with_ignoring_case(old_target, extension_of(old_rel));
    std::string_view text = as_path ? rel : last_segment(rel);
    if (!with_ext && !ext.empty()) text.remove_suffix(ext.size());
    std::string out(text);
    if (after.resolve(out) != file) out = after.shortest_target(file);
    return out;
}

}  // namespace

RenamedLinks update_wikilinks_on_rename(Vault& vault, const LinkResolver& before,
                                        const fs::path& old_path, const fs::path& new_path) {
    RenamedLinks done;
    const auto old_file = before.file_at(old_path);
    const std::shared_ptr<const LinkResolver> after = vault.link_resolver();
    const auto new_file = after->file_at(new_path);
    if (!old_file || !new_file) return done;
    const std::string_view old_rel = before.relative(*old_file);
    // Every link naming the old file holds its name without extension.
    std::string_view old_name = last_segment(old_rel);
    if (size_t ext = extension_of(old_rel).size(); ext < old_name.size()) {
        old_name.remove_suffix(ext);
    }
    std::string lowered_buf;
    const std::string lowered(detail::lower_for_match(old_name, lowered_buf));
    const auto anchor = detail::anchor_for_lowered(lowered);

    for (const auto& ref : detail::markdown_notes(vault.tree())) {
        auto entry = detail::read_note_entry(vault, ref.path);
        if (!entry) continue;
        const std::string_view text = entry->raw();
        if (!anchor.empty() && !anchor.contains(text)) continue;
        std::string out;
        size_t copied = 0;
        size_t links = 0;
        size_t pos = 0;
        while (true) {
            const size_t open = text.find("[[", pos);
            if (open == std::string_view::npos) break;
            const size_t close = text.find("]]", open + 2);
            if (close == std::string_view::npos) break;
            pos = close + 2;
            const std::string_view body = text.substr(open + 2, close - open - 2);
            const std::string_view target = link_target_of(body);
            if (target.empty() || before.resolve(target) != old_file) continue;
            // The target is a slice of the body: only its bytes change.
            std::string replacement = new_target(target, old_rel, *after, *new_file);
            if (replacement == target) continue;
            const size_t at = static_cast<size_t>(target.data() - text.data());
            if (out.empty()) out.reserve(text.size() + 64);
            out.append(text.substr(copied, at - copied));
            out += replacement;
            copied = at + target.size();
            ++links;
        }
        if (links == 0) continue;
        out.append(text.substr(copied));
        if (vault.write_raw(ref.path, out, PathOrigin::Tree)) {
            ++done.notes;
            done.links += links;
        }
    }
    return done;
}

}  // namespace ombrix::vault
