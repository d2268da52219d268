#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ombrix/core/error.hpp"

namespace ombrix::update {

// The kind of an archive member, as its header declares it.
enum class MemberKind {
    File,
    Directory,
    Symlink,
    Hardlink,
    Other,  // device, FIFO, socket or anything unknown
};

// One member's header.
struct ArchiveMember {
    std::string path;  // as stored, e.g. "Ombrix/bin/ombrix"
    MemberKind kind = MemberKind::File;
    std::string link_target;  // symbolic and hard links only
    uint64_t size = 0;        // declared content size, files only
};

// How much an archive may unpack to: the smaller of `max_total_bytes` and
// `max_ratio` times the archive's own size, in at most `max_members`
// members. Keeps a small archive from filling the disk.
struct UnpackLimits {
    uint64_t max_total_bytes = uint64_t{2} << 30;  // 2 GiB
    uint64_t max_ratio = 100;
    size_t max_members = 100'000;
};

// Why a member is refused.
enum class MemberProblem {
    AbsolutePath,  // starts with "/"
    ParentStep,    // has a ".." component
    EmptyPath,     // nothing but "." components
    LinkOutside,   // a symbolic link whose target is absolute or leaves the tree
    ThroughLink,   // a path or link target that passes through another link member
    Hardlink,
    SpecialFile,  // device, FIFO, socket
};

// Checks every member of an archive before any is written: paths stay
// relative and inside the tree, symbolic links point inside the tree
// (resolved lexically from their own folder, never through another link
// member), and only files, folders and such links are allowed. Returns the
// first refused member and why, or nothing when all are fine.
std::optional<std::pair<ArchiveMember, MemberProblem>> find_unsafe_member(
    const std::vector<ArchiveMember>& members);

// Reads the member headers of a gzip-compressed tar archive with libarchive,
// stopping after `max_members`. Failure: "解压 .tar.gz 更新包失败" with
// libarchive's text as the cause.
core::Result<std::vector<ArchiveMember>> list_archive_members(const std::filesystem::path& archive,
                                                              size_t max_members = SIZE_MAX);

// Extracts a gzip-compressed tar archive into the existing folder `into`.
// All headers are read and checked with `find_unsafe_member` first; one
// refused member refuses the whole archive before anything is written
// ("更新包包含不安全的条目: {}"). Owners are not restored and set-id bits
// are dropped. Failures while writing (a full disk) leave partial content
// in `into` for the caller to remove: "解压 .tar.gz 更新包失败".
// An archive over `limits` is refused before anything is written (its
// declared sizes), or stops as soon as the written bytes pass them:
// "更新包条目过多: …" or "更新包解压后过大: …", each naming the limit.
core::VoidResult extract_release_archive(const std::filesystem::path& archive,
                                         const std::filesystem::path& into,
                                         const UnpackLimits& limits = {});

}  // namespace ombrix::update
