#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix::vault {

namespace fs = std::filesystem;

// Counts of a folder import; everything lands in the vault root.
struct ImportSummary {
    size_t notes = 0;
    size_t attachments = 0;
    fs::path destination;

    friend bool operator==(const ImportSummary&, const ImportSummary&) = default;
};

// Attachments (files directly in `assets`) that no note, canvas, drawing or
// base mentions. `unchecked` lists the files of those kinds whose text could
// not be read (encrypted notes above all): an attachment mentioned only
// there looks orphaned although it may not be.
struct OrphanScan {
    std::vector<fs::path> orphans;
    std::vector<fs::path> unchecked;
};

// What `clean_orphan_attachments` did. While `unchecked` is not empty
// nothing is moved: the attachments that look orphaned (`found`) may be
// used by a note whose text could not be read.
struct OrphanCleanup {
    size_t found = 0;
    size_t moved = 0;
    std::vector<fs::path> unchecked;
};

// The first free name in `folder`: "stem.ext", then "stem 1.ext" up to
// "stem 999.ext"; after that "stem 9999.ext", which is not tested (the
// operations that use it never replace what is there). Without an
// extension the names have no dot.
fs::path unique_path_in(const fs::path& folder, std::string_view stem,
                        std::optional<std::string_view> extension);

// Removes the 32-hex-digit export id another notes application appends to
// page and folder names ("Plan 0123…cdef.md" → "Plan.md"); any other name
// is returned unchanged.
std::string strip_notion_export_id(std::string_view name);

// Rewrites the targets of Markdown links and images of an imported note:
// percent-escapes decoded and export ids stripped from every segment. Web,
// mail and in-page targets stay as they are.
std::string rewrite_imported_links(std::string_view text);

}  // namespace ombrix::vault
