#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ombrix/core/error.hpp"

namespace ombrix::vault {

namespace fs = std::filesystem;

// Which limit of a folder import stopped it, if any.
enum class ImportLimit : uint8_t { None, Files, Bytes };

// Counts of a folder import; everything lands in the vault root.
struct ImportSummary {
    size_t notes = 0;
    size_t attachments = 0;
    uint64_t bytes = 0;  // of the files as read from the source
    fs::path destination;
    // The import stopped here: the files copied before it stay.
    ImportLimit stopped_at = ImportLimit::None;

    size_t files() const { return notes + attachments; }
    friend bool operator==(const ImportSummary&, const ImportSummary&) = default;
};

// How far a folder import goes.
struct ImportOptions {
    // At most this many files are copied; the next one stops the import.
    size_t max_files = 50'000;
    // At most this many bytes in all; a file that would pass it stops the
    // import.
    uint64_t max_bytes = uint64_t{2} << 30;
    // Called after each file copied, with the counts so far, on the thread
    // that imports. May be empty.
    std::function<void(const ImportSummary&)> on_progress;
};

// Copies the folder `source` into the vault whose real root folder is
// `vault_root`, as `Vault::import_folder` does, without touching a `Vault`
// object: any thread may run it while the vault is used elsewhere (the
// vault's tree does not show the copies until it is scanned again).
//
// What is copied follows the rule a vault's own scan follows: each real
// folder is copied once, by its plain path when it has one (folder links
// are followed only after every plain folder), and no link, to a folder or
// a file, is followed out of `source`. Hidden entries, `node_modules`, the
// vault itself and anything that is neither a folder nor a regular file are
// left out. Names of the vault are never replaced (a taken name gets the
// next free one) and a folder of the vault that is a link is never written
// through (an error). Copying stops at the options' limits (see
// `ImportSummary::stopped_at`).
// Whether `source` can be imported into the vault at `vault_root`: an
// error (the one import_folder_into gives) when it is not a folder or is the
// vault itself. Cheap: nothing is read but the two folders' identities.
core::VoidResult check_import_source(const fs::path& vault_root, const fs::path& source);

core::Result<ImportSummary> import_folder_into(const fs::path& vault_root, const fs::path& source,
                                               const ImportOptions& options = {});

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
