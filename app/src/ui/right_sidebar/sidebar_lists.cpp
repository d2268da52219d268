/*
 * Builds the filtered contents of the sidebar's lists from plain data. The filter must come from
 * sidebar_filter_text, because filter_passes lower-cases just the field and searches for the
 * filter as given. Tasks and tags are returned as pointers into the caller's vectors, so those
 * vectors must stay alive and unchanged while a result is in use.
 */
#include "ui/right_sidebar/sidebar_lists.hpp"

#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

std::string sidebar_filter_text(std::string_view typed) {
    return core::to_lower(core::trim(typed));
}

bool filter_passes(std::string_view filter, std::string_view field) {
    if (filter.empty()) return true;
    // With the field "Foo Bar", the filter "foo" passes but an unprepared "Foo" would not.
    return core::to_lower(field).find(filter) != std::string::npos;
}

size_t heading_count(const markdown::DocumentTree& document) {
    size_t count = 0;
    for (const auto& block : document.blocks) {
        if (block.kind.is<markdown::BlockKind::Heading>()) ++count;
    }
    return count;
}

std::vector<OutlineEntry> outline_entries(const markdown::DocumentTree& document,
                                          std::string_view filter) {
    std::vector<OutlineEntry> out;
    for (const auto& block : document.blocks) {
        const auto* heading = block.kind.get_if<markdown::BlockKind::Heading>();
        if (!heading || !filter_passes(filter, block.text)) continue;
        out.push_back({heading->level, block.text});
    }
    return out;
}

bool is_current_heading(const std::optional<std::string>& active, std::string_view text) {
    // Before any jump no heading is current. White space around `active` itself is not trimmed, so
    // it must be stored trimmed to match.
    return active && core::ascii_iequals(*active, core::trim(text));
}

float outline_indent(uint8_t level) {
    // Level 3 gives 8 + 12 * 2 = 32. The test keeps level 0 from giving 8 - 12 = -4.
    return 8.0f + 12.0f * static_cast<float>(level > 1 ? level - 1 : 0);
}

std::vector<const vault::VaultTaskItem*> filter_tasks(
    const std::vector<vault::VaultTaskItem>& tasks, std::string_view filter) {
    std::vector<const vault::VaultTaskItem*> out;
    for (const auto& task : tasks) {
        if (filter_passes(filter, task.text) || filter_passes(filter, task.title))
            out.push_back(&task);
    }
    return out;
}

std::vector<const std::pair<std::string, size_t>*> filter_tags(
    const std::vector<std::pair<std::string, size_t>>& tags, std::string_view filter) {
    std::vector<const std::pair<std::string, size_t>*> out;
    for (const auto& tag : tags) {
        if (filter_passes(filter, tag.first)) out.push_back(&tag);
    }
    return out;
}

}  // namespace ombrix::app
