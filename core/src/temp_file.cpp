/*
 * Creates files named by a fixed prefix plus random characters, and deletes old ones that bear
 * such names. Creation and cleanup are tied by the name pattern: the characters drawn for a new
 * name must stay within what the name check accepts, or the cleanup would pass over those files.
 */
#include "ombrix/core/temp_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace ombrix::core {

namespace fs = std::filesystem;

namespace {

constexpr size_t kRandomChars = 6;
constexpr std::string_view kAlphabet =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

bool is_alnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

bool is_temp_file_name(std::string_view name) {
    if (name.size() != kTempFilePrefix.size() + kRandomChars) return false;
    if (!name.starts_with(kTempFilePrefix)) return false;
    for (char c : name.substr(kTempFilePrefix.size())) {
        if (!is_alnum(c)) return false;
    }
    return true;
}

Result<TempFile> create_temp_file(const fs::path& dir) {
    std::random_device seed;
    std::mt19937_64 rng((static_cast<uint64_t>(seed()) << 32) ^ seed());
    for (int attempt = 0; attempt < 32; ++attempt) {
        std::string name(kTempFilePrefix);
        for (size_t i = 0; i < kRandomChars; ++i)
            name.push_back(kAlphabet[rng() % kAlphabet.size()]);
        fs::path path = dir / name;
        // O_EXCL makes the open fail if the name exists, even as a symbolic link, so an existing
        // file is never written over.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return TempFile{fd, std::move(path)};
        // Only a taken name is worth another try; an error such as a missing directory would just
        // come back.
        if (errno != EEXIST) return fail(Error::from_errno(errno));
    }
    return fail(Error::from_errno(EEXIST));
}

size_t remove_stale_temp_files(std::span<const fs::path> candidates,
                               std::chrono::system_clock::time_point older_than) {
    const auto limit =
        std::chrono::duration_cast<std::chrono::nanoseconds>(older_than.time_since_epoch()).count();
    size_t removed = 0;
    for (const auto& path : candidates) {
        if (!is_temp_file_name(path.filename().native())) continue;
        struct stat st {};
        // lstat does not follow links, so a symbolic link is left alone whatever it points to.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        long long modified =
            static_cast<long long>(st.st_mtim.tv_sec) * 1'000'000'000LL + st.st_mtim.tv_nsec;
        // Strictly older only: a file modified at the limit itself stays.
        if (modified >= limit) continue;
        if (::unlink(path.c_str()) == 0) ++removed;
    }
    return removed;
}

}  // namespace ombrix::core
