/*
 * Builds small gzip-compressed tar files for tests from a list of members held in memory.
 * release_tree supplies a complete install layout, a test appends or alters members, and
 * write_tar_gz stores the list in the same order. Paths and link targets go to libarchive as
 * given, so absolute paths, parent steps and links that point outside can be produced on purpose.
 */
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <filesystem>
#include <string>
#include <vector>

namespace ombrix::update::testing {

// One member of a test archive.
struct TestMember {
    enum class Kind { File, Dir, Symlink, Hardlink, Fifo };
    std::string path;
    Kind kind = Kind::File;
    std::string content;  // files; link target for links
    int mode = 0644;
};

// Writes a gzip-compressed tar archive holding `members` in order.
inline void write_tar_gz(const std::filesystem::path& out, const std::vector<TestMember>& members) {
    archive* a = archive_write_new();
    archive_write_add_filter_gzip(a);
    archive_write_set_format_pax_restricted(a);
    archive_write_open_filename(a, out.c_str());
    for (const auto& m : members) {
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, m.path.c_str());
        archive_entry_set_perm(e, m.mode);
        switch (m.kind) {
            case TestMember::Kind::File:
                archive_entry_set_filetype(e, AE_IFREG);
                // Tar keeps the size in the header, ahead of the data, so it has to be set before
                // archive_write_header.
                archive_entry_set_size(e, static_cast<la_int64_t>(m.content.size()));
                break;
            case TestMember::Kind::Dir:
                archive_entry_set_filetype(e, AE_IFDIR);
                break;
            case TestMember::Kind::Symlink:
                archive_entry_set_filetype(e, AE_IFLNK);
                archive_entry_set_symlink(e, m.content.c_str());
                break;
            case TestMember::Kind::Hardlink:
                // A hard link is stored as a regular file entry that names another member as its
                // target; it carries no data of its own.
                archive_entry_set_filetype(e, AE_IFREG);
                archive_entry_set_hardlink(e, m.content.c_str());
                break;
            case TestMember::Kind::Fifo:
                archive_entry_set_filetype(e, AE_IFIFO);
                break;
        }
        archive_write_header(a, e);
        // A link's content already went into its header as the target, so only files have bytes to
        // write here.
        if (m.kind == TestMember::Kind::File && !m.content.empty()) {
            archive_write_data(a, m.content.data(), m.content.size());
        }
        archive_entry_free(e);
    }
    archive_write_close(a);
    archive_write_free(a);
}

// A release tree under `top`: marker with `version`, bin/ombrix, share/ombrix.
inline std::vector<TestMember> release_tree(const std::string& top, const std::string& version,
                                            std::string payload = "new program") {
    std::string prefix = top.empty() ? "" : top + "/";
    // Tests rely on this order and count: index 3 is bin/ombrix, whose mode one test changes, and
    // the six members count towards a member limit in another.
    return {
        {.path = prefix.empty() ? "." : top, .kind = TestMember::Kind::Dir, .mode = 0755},
        {.path = prefix + "ombrix-install.json", .content = "{\"version\": \"" + version + "\"}"},
        {.path = prefix + "bin", .kind = TestMember::Kind::Dir, .mode = 0755},
        {.path = prefix + "bin/ombrix", .content = std::move(payload), .mode = 0755},
        {.path = prefix + "share/ombrix", .kind = TestMember::Kind::Dir, .mode = 0755},
        {.path = prefix + "share/ombrix/readme.txt", .content = "data"},
    };
}

}  // namespace ombrix::update::testing
