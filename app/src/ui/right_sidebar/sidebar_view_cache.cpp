// The right sidebar's derived lists, rebuilt only when their sources change.

#include "ui/right_sidebar/sidebar_view_cache.hpp"

#include "ui/app_window.hpp"
#include "ui/document/document_state.hpp"
#include "ui/right_sidebar/right_sidebar_state.hpp"
#include "ui/right_sidebar/sidebar_tabs.hpp"

namespace ombrix::app {

namespace {

// Identifies a parse by path, block count and end-block ids, which costs the same for a note of
// any length. The ids are read only when blocks exist, as front() and back() need a non-empty
// list.
DocumentSource document_source(const DocumentState& d) {
    const auto& blocks = d.document.blocks;
    DocumentSource source{.path = d.path, .block_count = blocks.size()};
    if (!blocks.empty()) {
        source.first_id = blocks.front().id;
        source.last_id = blocks.back().id;
    }
    return source;
}

}  // namespace

const std::vector<OutlineEntry>& sidebar_headings(AppWindow& w) {
    SidebarViewCache& cache = w.right_sidebar->view_cache;
    DocumentSource source = document_source(*w.doc);
    if (cache.outline_source != source) {
        cache.headings = outline_entries(w.doc->document, "");
        cache.outline_source = std::move(source);
        // The chosen indices belong to the old headings and may lie past the end of the new ones,
        // so the list must be chosen again even for the same filter.
        cache.outline_filter.reset();
    }
    return cache.headings;
}

const std::vector<size_t>& sidebar_shown_headings(AppWindow& w, std::string_view filter) {
    // Comes before the filter check because a new parse resets outline_filter here.
    const std::vector<OutlineEntry>& headings = sidebar_headings(w);
    SidebarViewCache& cache = w.right_sidebar->view_cache;
    // An unset filter differs from every text, even an empty one, so the first call builds the
    // list.
    if (cache.outline_filter != filter) {
        cache.shown_headings.clear();
        for (size_t i = 0; i < headings.size(); ++i) {
            if (filter_passes(filter, headings[i].text)) cache.shown_headings.push_back(i);
        }
        cache.outline_filter = std::string(filter);
        ++cache.outline_serial;
    }
    return cache.shown_headings;
}

const std::vector<size_t>& sidebar_shown_tags(AppWindow& w, std::string_view filter) {
    const RightSidebarState& s = *w.right_sidebar;
    SidebarViewCache& cache = w.right_sidebar->view_cache;
    // The tag counts themselves are not compared: sidebar_data_passes has to change whenever they
    // do, or old indices stay in use.
    if (!cache.tags_source || cache.tags_source->first != s.sidebar_data_passes ||
        cache.tags_source->second != filter) {
        cache.shown_tags.clear();
        for (size_t i = 0; i < s.tag_counts.size(); ++i) {
            if (filter_passes(filter, s.tag_counts[i].first)) cache.shown_tags.push_back(i);
        }
        cache.tags_source.emplace(s.sidebar_data_passes, std::string(filter));
        ++cache.tags_serial;
    }
    return cache.shown_tags;
}

}  // namespace ombrix::app
