/*
 * Builds the new file name for a rename, carrying over the old extension when the typed name lacks
 * one. The old name is split at its stem length, and the tail after it is appended as it was
 * spelled.
 */
#include "ombrix/vault/rename_name.hpp"

#include <algorithm>

#include "ombrix/core/unicode.hpp"
#include "ombrix/vault/file_tree.hpp"

namespace ombrix::vault {

namespace {

constexpr std::string_view kDrawingSuffix = ".excalidraw.md";

// Only `name` is lowered, so `suffix` must already be lower case.
bool ends_with_ci(std::string_view name, std::string_view suffix) {
    return name.size() >= suffix.size() &&
           core::ascii_lower(name.substr(name.size() - suffix.size())) == suffix;
}

bool is_ascii_alnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool is_ascii_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool has_own_extension(std::string_view name) {
    if (node_type_from_file_name(name) != NodeType::Other) return true;
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    const std::string_view ext = name.substr(dot + 1);
    // Requiring a letter keeps number tails from counting as extensions: the "2" in "v1.2" fails
    // here, so renaming "plan.md" to it gives "v1.2.md".
    return !ext.empty() && ext.size() <= 8 && std::ranges::all_of(ext, is_ascii_alnum) &&
           std::ranges::any_of(ext, is_ascii_letter);
}

}  // namespace

size_t renamable_stem_length(std::string_view file_name) {
    // Checked before the last dot, so "a.excalidraw.md" has stem length 1, not 12.
    if (file_name.size() > kDrawingSuffix.size() && ends_with_ci(file_name, kDrawingSuffix)) {
        return file_name.size() - kDrawingSuffix.size();
    }
    const size_t dot = file_name.rfind('.');
    // A name whose only dot comes first, like ".gitignore", is all stem.
    if (dot == std::string_view::npos || dot == 0) return file_name.size();
    return dot;
}

std::string name_for_rename(std::string_view old_name, std::string_view typed) {
    const std::string_view old_ext = old_name.substr(renamable_stem_length(old_name));
    if (old_ext.empty() || has_own_extension(typed)) return std::string(typed);
    return std::string(typed) + std::string(old_ext);
}

}  // namespace ombrix::vault
