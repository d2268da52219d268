#pragma once

// What the right sidebar derives from the note, the vault and the link
// graph, kept between frames until what it was derived from changes, and
// the measurements of its long lists.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ombrix/ui/scroll.hpp"
#include "ui/right_sidebar/links_model.hpp"
#include "ui/right_sidebar/row_window.hpp"
#include "ui/right_sidebar/outline_entry.hpp"

namespace ombrix::app {

// What the Links tab's rows were derived from.
struct LinksSource {
    std::filesystem::path root;
    uint64_t tree_generation = 0;
    uint64_t graph_revision = 0;
    std::string title;
    uint64_t data_passes = 0;
    friend bool operator==(const LinksSource&, const LinksSource&) = default;
};

// One parse of the open note: a new parse gives its blocks new ids.
struct DocumentSource {
    std::filesystem::path path;
    size_t block_count = 0;
    std::array<uint8_t, 16> first_id{};
    std::array<uint8_t, 16> last_id{};
    friend bool operator==(const DocumentSource&, const DocumentSource&) = default;
};

struct SidebarViewCache {
    // Links tab.
    std::optional<LinksSource> links_source;
    LinksModel links;
    // Outline tab: every heading of the parse, and those passing the filter.
    std::optional<DocumentSource> outline_source;
    std::vector<OutlineEntry> headings;
    std::optional<std::string> outline_filter;
    std::vector<size_t> shown_headings;
    // Tags tab: the tags passing the filter, and the scan and filter they
    // were chosen for.
    std::optional<std::pair<uint64_t, std::string>> tags_source;
    std::vector<size_t> shown_tags;
    // Count the rebuilds of each list above, so that the measured row
    // heights of a list are forgotten when its rows change.
    uint64_t links_serial = 0;
    uint64_t outline_serial = 0;
    uint64_t tags_serial = 0;
    // Measurements of the long lists.
    std::shared_ptr<ListGeometry> backlink_rows = std::make_shared<ListGeometry>();
    std::shared_ptr<ListGeometry> mention_rows = std::make_shared<ListGeometry>();
    std::shared_ptr<ListGeometry> unlinked_rows = std::make_shared<ListGeometry>();
    std::shared_ptr<ListGeometry> task_rows = std::make_shared<ListGeometry>();
    std::shared_ptr<ListGeometry> outgoing_rows = std::make_shared<ListGeometry>();
    std::shared_ptr<ListGeometry> outline_rows = std::make_shared<ListGeometry>();
    std::shared_ptr<ListGeometry> tag_rows = std::make_shared<ListGeometry>();
};

}  // namespace ombrix::app
