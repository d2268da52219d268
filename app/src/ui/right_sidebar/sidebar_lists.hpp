#pragma once

// What the right sidebar's Outline, Tasks and Tags tabs list, and the filter
// their shared filter bar applies. Plain data in, plain data out: no
// drawing, no window.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ombrix/markdown/document_tree.hpp"
#include "ombrix/vault/vault_task_item.hpp"
#include "ui/right_sidebar/outline_entry.hpp"

namespace ombrix::app {

// ---- the filter ----

// The filter of a typed text: Unicode white space trimmed from both ends,
// then lower-cased with full Unicode case mapping. Empty means "no filter".
std::string sidebar_filter_text(std::string_view typed);

// Whether `field` passes `filter` (a `sidebar_filter_text`): every field
// passes an empty filter; otherwise the lower-cased field (not trimmed)
// must contain the filter.
bool filter_passes(std::string_view filter, std::string_view field);

// ---- outline ----

// The number of heading blocks of a document.
size_t heading_count(const markdown::DocumentTree& document);

// The headings of a document in order, those whose text passes the filter.
std::vector<OutlineEntry> outline_entries(const markdown::DocumentTree& document,
                                          std::string_view filter);

// Whether a heading is the one last jumped to: `active` equals the text
// trimmed of white space, letters A to Z compared without case, every other
// byte exactly.
bool is_current_heading(const std::optional<std::string>& active, std::string_view text);

// Left padding of an outline row: 8 px for levels 0 and 1, 12 px more per
// level below.
float outline_indent(uint8_t level);

// ---- tasks and tags ----

// The tasks whose text, or else whose note title, passes the filter; in
// list order.
std::vector<const vault::VaultTaskItem*> filter_tasks(
    const std::vector<vault::VaultTaskItem>& tasks, std::string_view filter);

// The (tag, count) pairs whose tag (kept without "#") passes the filter; in
// list order.
std::vector<const std::pair<std::string, size_t>*> filter_tags(
    const std::vector<std::pair<std::string, size_t>>& tags, std::string_view filter);

}  // namespace ombrix::app
