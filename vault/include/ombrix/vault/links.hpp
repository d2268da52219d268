#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "ombrix/core/error.hpp"
#include "ombrix/vault/vault_task_item.hpp"

namespace ombrix::vault {

class Vault;

inline constexpr size_t kMaxBacklinkLines = 50;
inline constexpr size_t kMaxUnlinkedMentions = 20;
inline constexpr size_t kBacklinkTextChars = 100;
inline constexpr size_t kMentionTextChars = 72;

// Lines of the other notes that hold a wiki-link to `title` (target before
// "|" and "#", last "/" segment, compared ignoring ASCII case); one item per
// line, outside front matter and code fences; at most 50.
std::vector<VaultTaskItem> find_backlink_mentions(Vault& vault, std::string_view title);

// Lines of the other notes' bodies that name `title` as plain text (not in a
// wiki-link or inline code, not glued to a word); at most 20. Line numbers
// count from the start of the body.
std::vector<VaultTaskItem> find_unlinked_mentions(Vault& vault, std::string_view title);

// Byte range of the first plain-text mention of `title` in one line.
std::optional<std::pair<size_t, size_t>> find_unlinked_span_in_line(std::string_view line,
                                                                    std::string_view title);

// Turns the first unlinked mention of `title` in the note's body into a
// wiki-link: true when one was written, false when there was none.
core::Result<bool> link_mention_in_note(Vault& vault, const std::filesystem::path& note,
                                        std::string_view title);

// Points the wiki-links to `old_name` (ignoring ASCII case) at `new_name`
// in every note; link targets are written trimmed. Only notes whose text
// changes are written; returns how many were written.
size_t update_wikilinks_on_rename(Vault& vault, std::string_view old_name,
                                  std::string_view new_name);

}  // namespace ombrix::vault
