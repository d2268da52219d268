/*
 * Unpacks a gzip-compressed tar archive in two passes over the file. The first pass collects the
 * member headers; the member count, the declared sizes, the paths and the links are then judged
 * from that list alone, so a refusal at this stage leaves the disk untouched. The second pass
 * opens the archive again, matches each header against the list, rewrites its path to lie under
 * the target folder and hands the data to libarchive's disk writer. The size cap is applied twice,
 * to the declared sizes and to the bytes as they unpack, because a header's word alone is not
 * relied on.
 */
#include "ombrix/update/archive.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <set>

#include <fmt/format.h>

#include "ombrix/core/message_cut.hpp"

namespace ombrix::update {

namespace fs = std::filesystem;

namespace {

using Components = std::vector<std::string>;

// Splits at '/', dropping empty and "." components.
Components split_path(std::string_view path) {
    // The loop also runs with start equal to the size, which handles an empty text and a trailing
    // slash: "/a//./b/" gives "a" and "b". A ".." is kept for the callers to judge, and the lost
    // leading slash is why check_path also takes the raw text.
    Components parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        std::string_view part = path.substr(start, slash - start);
        if (!part.empty() && part != ".") parts.emplace_back(part);
        start = slash + 1;
    }
    return parts;
}

// Joins the first `count` components; a larger count, such as SIZE_MAX, means all of them. Going
// through split_path and join gives one spelling per path, so "./a//b" and "a/b" match as keys in
// the link set.
std::string join(const Components& parts, size_t count) {
    std::string out;
    count = std::min(count, parts.size());
    for (size_t i = 0; i < count; ++i) {
        if (i) out += '/';
        out += parts[i];
    }
    return out;
}

// The raw text is tested first, so "/" counts as absolute and not as empty. For "a/b/c" the
// prefixes "a" and "a/b" are looked up among the links; the full path is left out because a link
// member is itself in the set.
std::optional<MemberProblem> check_path(const Components& parts, std::string_view raw,
                                        const std::set<std::string>& links) {
    if (raw.starts_with('/')) return MemberProblem::AbsolutePath;
    if (parts.empty()) return MemberProblem::EmptyPath;
    for (const auto& part : parts) {
        if (part == "..") return MemberProblem::ParentStep;
    }
    for (size_t i = 1; i < parts.size(); ++i) {
        if (links.contains(join(parts, i))) return MemberProblem::ThroughLink;
    }
    return std::nullopt;
}

// Walks the target from the link's own folder. For member "a/b/link", target "../c" resolves to
// "a/c", while "../../../c" needs a third pop from an empty list and is refused. `member` must not
// be empty, which check_path ensures beforehand. Passing through another link is refused because
// the kernel would apply a following ".." to that link's destination, not to the path computed
// here.
std::optional<MemberProblem> check_link_target(const Components& member, std::string_view target,
                                               const std::set<std::string>& links) {
    if (target.empty() || target.starts_with('/')) return MemberProblem::LinkOutside;
    Components resolved(member.begin(), member.end() - 1);
    Components steps = split_path(target);
    for (size_t i = 0; i < steps.size(); ++i) {
        if (steps[i] == "..") {
            if (resolved.empty()) return MemberProblem::LinkOutside;
            resolved.pop_back();
            continue;
        }
        resolved.push_back(steps[i]);
        // Only the last step may name another link; its own target is
        // checked on its own.
        bool last = i + 1 == steps.size();
        if (!last && links.contains(join(resolved, resolved.size()))) {
            return MemberProblem::ThroughLink;
        }
    }
    return std::nullopt;
}

// Owns the libarchive handle and frees it on every return. Pass it by reference: a copy would free
// the same handle twice.
struct ReadArchive {
    archive* a = archive_read_new();
    ~ReadArchive() { archive_read_free(a); }
};

struct WriteDisk {
    archive* a = archive_write_disk_new();
    ~WriteDisk() { archive_write_free(a); }
};

// Copies the text out at once, since it belongs to the handle, which is freed when the caller
// returns.
core::Error archive_error(archive* a, std::string_view fallback) {
    const char* text = archive_error_string(a);
    return core::Error(text ? std::string(text) : std::string(fallback))
        .context("解压 .tar.gz 更新包失败");
}

core::VoidResult open_archive(ReadArchive& reader, const fs::path& path) {
    archive_read_support_filter_gzip(reader.a);
    archive_read_support_format_tar(reader.a);
    if (archive_read_open_filename(reader.a, path.c_str(), 256 * 1024) != ARCHIVE_OK) {
        return std::unexpected(archive_error(reader.a, "cannot open archive"));
    }
    return {};
}

ArchiveMember member_of(archive_entry* entry) {
    ArchiveMember member;
    const char* path = archive_entry_pathname(entry);
    member.path = path ? path : "";
    // Tested before the file type, because a hard link entry can otherwise look like a regular
    // file and slip past the refusal of links.
    if (const char* hard = archive_entry_hardlink(entry)) {
        member.kind = MemberKind::Hardlink;
        member.link_target = hard;
        return member;
    }
    switch (archive_entry_filetype(entry)) {
        case AE_IFREG:
            member.kind = MemberKind::File;
            // A negative size would turn into a huge number in the unsigned cast, so it is raised
            // to 0 first.
            member.size = static_cast<uint64_t>(std::max<la_int64_t>(0, archive_entry_size(entry)));
            break;
        case AE_IFDIR:
            member.kind = MemberKind::Directory;
            break;
        case AE_IFLNK: {
            member.kind = MemberKind::Symlink;
            const char* target = archive_entry_symlink(entry);
            member.link_target = target ? target : "";
            break;
        }
        default:
            member.kind = MemberKind::Other;
    }
    return member;
}

std::string problem_text(MemberProblem problem) {
    switch (problem) {
        case MemberProblem::AbsolutePath:
            return "absolute path";
        case MemberProblem::ParentStep:
            return "\"..\" in path";
        case MemberProblem::EmptyPath:
            return "empty path";
        case MemberProblem::LinkOutside:
            return "link leads outside the archive";
        case MemberProblem::ThroughLink:
            return "path passes through a link";
        case MemberProblem::Hardlink:
            return "hard link";
        case MemberProblem::SpecialFile:
            return "device, FIFO or socket";
    }
    return "unknown";
}

std::string size_text(uint64_t bytes) {
    if (bytes >= (uint64_t{1} << 30) && bytes % (uint64_t{1} << 30) == 0) {
        return fmt::format("{} GiB", bytes >> 30);
    }
    if (bytes >= (uint64_t{1} << 20)) return fmt::format("{:.1f} MiB", bytes / 1048576.0);
    return fmt::format("{} B", bytes);
}

// The most the archive at `path` may unpack to.
uint64_t unpack_cap(const fs::path& path, const UnpackLimits& limits) {
    std::error_code ec;
    const uint64_t packed = fs::file_size(path, ec);
    if (ec) return limits.max_total_bytes;
    // Dividing before multiplying keeps the product from overflowing. With the defaults the
    // turning point is about 20.5 MiB: a 5 MiB archive may unpack to 500 MiB, a 30 MiB one to the
    // full 2 GiB. The max with 1 avoids a division by zero.
    const uint64_t by_ratio =
        packed > limits.max_total_bytes / std::max<uint64_t>(1, limits.max_ratio)
            ? limits.max_total_bytes
            : packed * limits.max_ratio;
    return std::min(limits.max_total_bytes, by_ratio);
}

core::Error too_large(uint64_t cap) {
    return core::Error(core::ErrorKind::Invalid,
                       fmt::format("更新包解压后过大: 超过 {} 上限 (unpacked size over {})",
                                   size_text(cap), size_text(cap)));
}

}  // namespace

std::optional<std::pair<ArchiveMember, MemberProblem>> find_unsafe_member(
    const std::vector<ArchiveMember>& members) {
    // Links are gathered from the whole list first, so a path is refused even when the link it
    // passes through comes later in the archive.
    std::set<std::string> links;
    for (const auto& member : members) {
        if (member.kind == MemberKind::Symlink)
            links.insert(join(split_path(member.path), SIZE_MAX));
    }
    for (const auto& member : members) {
        if (member.kind == MemberKind::Hardlink) return std::pair{member, MemberProblem::Hardlink};
        if (member.kind == MemberKind::Other) return std::pair{member, MemberProblem::SpecialFile};
        Components parts = split_path(member.path);
        if (auto problem = check_path(parts, member.path, links))
            return std::pair{member, *problem};
        if (member.kind == MemberKind::Symlink) {
            if (auto problem = check_link_target(parts, member.link_target, links)) {
                return std::pair{member, *problem};
            }
        }
    }
    return std::nullopt;
}

core::Result<std::vector<ArchiveMember>> list_archive_members(const fs::path& archive_path,
                                                              size_t max_members) {
    ReadArchive reader;
    if (auto opened = open_archive(reader, archive_path); !opened) {
        return std::unexpected(opened.error());
    }
    std::vector<ArchiveMember> members;
    archive_entry* entry = nullptr;
    for (;;) {
        int status = archive_read_next_header(reader.a, &entry);
        if (status == ARCHIVE_EOF) break;
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
            return std::unexpected(archive_error(reader.a, "cannot read archive"));
        }
        // The entry belongs to the reader and is reused for the next header, so its values are
        // copied out here.
        members.push_back(member_of(entry));
        if (members.size() >= max_members) break;
        if (archive_read_data_skip(reader.a) != ARCHIVE_OK) {
            return std::unexpected(archive_error(reader.a, "cannot read archive"));
        }
    }
    return members;
}

core::VoidResult extract_release_archive(const fs::path& archive_path, const fs::path& into,
                                         const UnpackLimits& limits) {
    // Asking for one member more than allowed tells an archive at the limit from one over it,
    // without reading the rest.
    auto members = list_archive_members(archive_path, limits.max_members + 1);
    if (!members) return std::unexpected(members.error());
    if (members->size() > limits.max_members) {
        return core::fail(core::ErrorKind::Invalid,
                          fmt::format("更新包条目过多: 超过 {} 个 (more than {} members)",
                                      limits.max_members, limits.max_members));
    }
    const uint64_t cap = unpack_cap(archive_path, limits);
    uint64_t declared = 0;
    for (const auto& member : *members) {
        // Each size counts as at most cap + 1, enough to trip the test below while keeping a huge
        // declared size from wrapping the sum back under the cap.
        declared += std::min(member.size, cap + 1);
        if (declared > cap) return std::unexpected(too_large(cap));
    }
    if (auto unsafe = find_unsafe_member(*members)) {
        return core::fail(core::ErrorKind::Invalid,
                          "更新包包含不安全的条目: " + core::cut_for_message(unsafe->first.path) +
                              " (" + problem_text(unsafe->second) + ")");
    }

    std::error_code ec;
    // The secure-symlinks option below examines the whole target path, so a link in the folder's
    // own path would make it refuse members; resolving it first prevents that.
    fs::path root = fs::canonical(into, ec);
    if (ec)
        return std::unexpected(core::Error::from_error_code(ec).context("解压 .tar.gz 更新包失败"));

    ReadArchive reader;
    if (auto opened = open_archive(reader, archive_path); !opened) return opened;
    WriteDisk writer;
    // Leaving out the permission and owner flags is what drops set-id bits and applies the umask.
    // The flag against absolute paths must stay out too, because every member gets an absolute
    // path below.
    archive_write_disk_set_options(writer.a, ARCHIVE_EXTRACT_TIME |
                                                 ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                 ARCHIVE_EXTRACT_SECURE_NODOTDOT);
    archive_entry* entry = nullptr;
    size_t index = 0;
    uint64_t written = 0;  // what the members unpack to, holes included
    for (;; ++index) {
        int status = archive_read_next_header(reader.a, &entry);
        if (status == ARCHIVE_EOF) break;
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
            return std::unexpected(archive_error(reader.a, "cannot read archive"));
        }
        // The archive lies in our own work folder, but check that the second
        // reading is the one that was checked.
        ArchiveMember member = member_of(entry);
        if (index >= members->size() || member.path != (*members)[index].path ||
            member.kind != (*members)[index].kind) {
            return core::fail("解压 .tar.gz 更新包失败");
        }
        // The joined path has no leading slash, which matters: appending an absolute path with "/"
        // would discard root.
        std::string target = (root / join(split_path(member.path), SIZE_MAX)).string();
        archive_entry_set_pathname(entry, target.c_str());
        archive_entry_set_uid(entry, ::geteuid());
        archive_entry_set_gid(entry, ::getegid());
        if (archive_write_header(writer.a, entry) != ARCHIVE_OK) {
            return std::unexpected(archive_error(writer.a, "cannot write member"));
        }
        if (member.kind == MemberKind::File) {
            const uint64_t member_start = written;
            const void* block = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            for (;;) {
                int read = archive_read_data_block(reader.a, &block, &size, &offset);
                if (read == ARCHIVE_EOF) break;
                if (read != ARCHIVE_OK) {
                    return std::unexpected(archive_error(reader.a, "cannot read member"));
                }
                // A sparse member may place its blocks far apart.
                const uint64_t reach =
                    static_cast<uint64_t>(std::max<la_int64_t>(0, offset)) + size;
                // Offsets count from the member's start, so the furthest reach is taken rather
                // than a sum of blocks. With 1000 bytes before this member, a 512-byte block at
                // offset 4096 brings the total to 5608. The cap is tested before the block is
                // written.
                written = std::max(written, member_start + reach);
                if (written > cap) return std::unexpected(too_large(cap));
                if (archive_write_data_block(writer.a, block, size, offset) != ARCHIVE_OK) {
                    return std::unexpected(archive_error(writer.a, "cannot write member"));
                }
            }
        }
        if (archive_write_finish_entry(writer.a) != ARCHIVE_OK) {
            return std::unexpected(archive_error(writer.a, "cannot write member"));
        }
    }
    // Closing applies work libarchive puts off, such as folder times that later writes would
    // disturb. It is called here because the destructor ignores errors.
    if (archive_write_close(writer.a) != ARCHIVE_OK) {
        return std::unexpected(archive_error(writer.a, "cannot finish extraction"));
    }
    return {};
}

}  // namespace ombrix::update
