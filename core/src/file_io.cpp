/*
 * Reads, checks, copies and replaces files through raw descriptors, turning errno into Error
 * results. read_file_bytes, read_file_prefix and the line readers open through open_regular_file
 * and then read until they have enough or reach the end. The writers fill a temporary file in the
 * destination's folder, sync it and rename it over the target, so that name shows either the old
 * content or the complete new one.
 */
#include "ombrix/core/file_io.hpp"
#include "ombrix/core/file_lines_bounded.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>
#include <cstdio>
#include <cstring>

#include <fmt/format.h>

#include "ombrix/core/path.hpp"
#include "ombrix/core/temp_file.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::core {

namespace fs = std::filesystem;

namespace {

// Owns a descriptor and closes it at the end of the scope. Code that closes it by hand or passes
// it on must set fd to -1, or it would be closed twice.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// write may take fewer bytes than asked, so the loop moves on by what was taken. The errno of a
// failure stays in the Error's code, where copy_file_atomic picks it up.
VoidResult write_all(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(Error::from_errno(errno));
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return {};
}

}  // namespace

namespace {

// Opens a regular file for reading. Non-blocking, so that a named pipe or a
// device never hangs the caller; anything but a regular file is refused
// before it is read.
Result<int> open_regular_file(const fs::path& path, struct stat& info) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return fail(Error::from_errno(errno));
    Fd file{fd};
    if (::fstat(file.fd, &info) != 0) return fail(Error::from_errno(errno));
    if (S_ISDIR(info.st_mode)) return fail(Error::from_errno(EISDIR));
    if (!S_ISREG(info.st_mode)) return fail(Error(ErrorKind::Invalid, "not a regular file"));
    // Gives up ownership: from here the caller must close the descriptor. On the refusals above,
    // Fd closes it.
    file.fd = -1;
    return fd;
}

// One read(2), retried on EINTR.
ssize_t read_some(int fd, char* into, size_t size) {
    ssize_t n;
    do {
        n = ::read(fd, into, size);
    } while (n < 0 && errno == EINTR);
    return n;
}

}  // namespace

Result<std::string> read_file_bytes(const fs::path& path) {
    struct stat info {};
    auto opened = open_regular_file(path, info);
    if (!opened) return fail(opened.error());
    Fd file{*opened};
    // Most notes fit in one small read: a short read of a regular file means
    // end of file, so open, read and close are all it takes.
    constexpr size_t kFirstChunk = 32 * 1024;
    char chunk[kFirstChunk];
    ssize_t n = read_some(file.fd, chunk, kFirstChunk);
    if (n < 0) return fail(Error::from_errno(errno));
    size_t filled = static_cast<size_t>(n);
    if (filled < kFirstChunk) return std::string(chunk, filled);
    // A larger file is read into one buffer of its size; only a file that
    // grows while it is read makes it grow.
    std::string out;
    // The file may have grown since fstat, so the size is never taken below what was already read.
    out.resize(std::max(static_cast<size_t>(info.st_size), filled));
    std::memcpy(out.data(), chunk, filled);
    while (true) {
        // The buffer is full, so a read into the spare chunk tells the end from further growth. A
        // 100 KiB file takes 32 KiB, then 68 KiB, then a read of 0 bytes here.
        if (filled == out.size()) {
            n = read_some(file.fd, chunk, kFirstChunk);
            if (n < 0) return fail(Error::from_errno(errno));
            if (n == 0) break;
            out.append(chunk, static_cast<size_t>(n));
            filled = out.size();
            continue;
        }
        n = read_some(file.fd, out.data() + filled, out.size() - filled);
        if (n < 0) return fail(Error::from_errno(errno));
        if (n == 0) break;
        filled += static_cast<size_t>(n);
    }
    // Drops the unused tail when the file turned out shorter than fstat said.
    out.resize(filled);
    return out;
}

Result<std::string> read_file_prefix(const fs::path& path, size_t count) {
    struct stat info {};
    auto opened = open_regular_file(path, info);
    if (!opened) return fail(opened.error());
    Fd file{*opened};
    return read_prefix_from(file.fd, count);
}

// Reads from the descriptor's current position and leaves it open for the caller. The result is
// shorter than count only when the file ends first.
Result<std::string> read_prefix_from(int fd, size_t count) {
    std::string out(count, '\0');
    size_t filled = 0;
    while (filled < count) {
        ssize_t n = read_some(fd, out.data() + filled, count - filled);
        if (n < 0) return fail(Error::from_errno(errno));
        if (n == 0) break;
        filled += static_cast<size_t>(n);
    }
    out.resize(filled);
    return out;
}

// Passes SIZE_MAX as the limit, so the size of the result never stops the read.
Result<std::string> read_file_lines(const fs::path& path, uint64_t first,
                                    std::optional<uint64_t> count) {
    return read_file_lines_bounded(path, first, count, SIZE_MAX);
}

Result<std::string> read_file_lines_bounded(const fs::path& path, uint64_t first,
                                            std::optional<uint64_t> count, size_t max_bytes) {
    struct stat info {};
    auto opened = open_regular_file(path, info);
    if (!opened) return fail(opened.error());
    Fd file{*opened};
    return read_lines_bounded_from(file.fd, first, count, max_bytes);
}

// Lines count from 0, and without a count the read goes on to the end of the file. Kept lines are
// joined by line feeds, with CRLF endings reduced to that. With first 1 and count 2, "a\nb\r\nc\n"
// gives "b\nc". The caller keeps ownership of fd.
Result<std::string> read_lines_bounded_from(int fd, uint64_t first, std::optional<uint64_t> count,
                                            size_t max_bytes) {
    std::string out;
    if (count && *count == 0) return out;
    const uint64_t end = count ? first + *count : UINT64_MAX;
    uint64_t index = 0;       // the line being read
    bool line_open = false;   // bytes of line `index` were read
    bool pending_cr = false;  // a kept line's last byte so far is a CR
    std::vector<char> buffer(256 * 1024);
    while (index < end) {
        ssize_t n = read_some(fd, buffer.data(), buffer.size());
        if (n < 0) return fail(Error::from_errno(errno));
        if (n == 0) break;
        std::string_view data(buffer.data(), static_cast<size_t>(n));
        while (!data.empty() && index < end) {
            size_t newline = data.find('\n');
            std::string_view piece = data.substr(0, newline);
            if (index >= first) {
                // The separator is written when the next line turns up, not when the last one
                // ends, so a final line feed in the file adds nothing to the result.
                if (!line_open && index > first) out.push_back('\n');
                // More bytes follow the CR held back from the previous buffer, so it was inside
                // the line and belongs to the text.
                if (pending_cr && !piece.empty()) out.push_back('\r');
                pending_cr = false;
                if (!piece.empty() && piece.back() == '\r') {
                    piece.remove_suffix(1);
                    pending_cr = true;
                }
                out.append(piece);
                // Checked after the append, so a cut result is longer than max_bytes; that is how
                // a caller can tell it from one that fits.
                if (out.size() > max_bytes) return out;
            }
            line_open = true;
            // The line goes on in the next buffer; line_open stays true so that no second
            // separator is written for it.
            if (newline == std::string_view::npos) break;
            // The line ends here: a CR right before the line feed goes with it.
            pending_cr = false;
            line_open = false;
            ++index;
            data.remove_prefix(newline + 1);
        }
    }
    // A last line without a line feed keeps its final CR.
    if (pending_cr) out.push_back('\r');
    return out;
}

Result<std::string> read_file_utf8(const fs::path& path) {
    auto bytes = read_file_bytes(path);
    if (!bytes) return bytes;
    if (!is_valid_utf8(*bytes)) {
        return fail(ErrorKind::Invalid, "stream did not contain valid UTF-8");
    }
    return bytes;
}

// Replacing a file by rename needs write permission on the folder, not on the file, so a read-only
// file has to be refused explicitly. A path that is absent or not a regular file passes.
VoidResult refuse_read_only_file(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    // The mode bits are tested as well because access lets root write to a file of mode 0444.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0) {
        return fail(ErrorKind::PermissionDenied,
                    fmt::format("permission denied: {} is read-only", quoted_path(path)));
    }
    return {};
}

VoidResult write_file_atomic(const fs::path& path, std::string_view bytes) {
    // A symbolic link stays a link: its target gets the new content.
    fs::path target = path;
    struct stat link {};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) target = real_location(path);
    // The temporary file goes beside the resolved target, since rename cannot cross file systems.
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");

    auto made = create_temp_file(dir);
    if (!made) return fail(made.error());
    Fd file{made->fd};
    const fs::path temp = std::move(made->path);

    auto cleanup = [&](Error error) {
        ::close(file.fd);
        file.fd = -1;
        ::unlink(temp.c_str());
        return fail(std::move(error));
    };

    struct stat existing {};
    // The rename puts a new file in place of the old one, so the old permission bits are carried
    // over first.
    if (::stat(target.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) return cleanup(Error::from_errno(EISDIR));
        ::fchmod(file.fd, existing.st_mode & 07777);
    }
    if (auto written = write_all(file.fd, bytes); !written) return cleanup(written.error());
    // The data must reach the disk before the rename, or a crash could leave the name pointing at
    // incomplete content.
    if (::fsync(file.fd) != 0) return cleanup(Error::from_errno(errno));
    if (::close(file.fd) != 0) {
        // The descriptor counts as gone even when close reports an error; a second close could hit
        // one opened since by another thread.
        file.fd = -1;
        int err = errno;
        ::unlink(temp.c_str());
        return fail(Error::from_errno(err));
    }
    file.fd = -1;
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return fail(Error::from_errno(err));
    }
    return {};
}

// Checks the file piece by piece, so memory use does not depend on its size. A sequence at the end
// of a piece is moved to the front of the buffer and checked together with the next one.
Result<bool> file_is_valid_utf8(const fs::path& path) {
    Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (file.fd < 0) return fail(Error::from_errno(errno));
    struct stat kind {};
    if (::fstat(file.fd, &kind) != 0) return fail(Error::from_errno(errno));
    if (!S_ISREG(kind.st_mode)) return fail(Error(ErrorKind::Invalid, "not a regular file"));
    constexpr size_t kChunk = 64 * 1024;
    // The 4 extra bytes hold the longest carry: a lead byte and three continuation bytes.
    std::string buffer(kChunk + 4, '\0');
    size_t carried = 0;  // bytes of a sequence cut by the end of the last piece
    while (true) {
        ssize_t n = ::read(file.fd, buffer.data() + carried, kChunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(Error::from_errno(errno));
        }
        size_t filled = carried + static_cast<size_t>(n);
        // At the end of the file nothing can complete the carried bytes, so they must be valid by
        // themselves.
        if (n == 0) return is_valid_utf8(std::string_view(buffer.data(), carried));
        // Leave a sequence that may go on in the next piece for later: step
        // back over continuation bytes to the last lead byte.
        size_t cut = filled;
        size_t back = 0;
        while (cut > 0 && back < 3 &&
               (static_cast<unsigned char>(buffer[cut - 1]) & 0xC0) == 0x80) {
            --cut;
            ++back;
        }
        // The last sequence is held back even if it is complete. A piece ending in E2 82 steps
        // back over 82, then over E2, and carries 2 bytes.
        if (cut > 0 && static_cast<unsigned char>(buffer[cut - 1]) >= 0xC0) {
            --cut;
        } else {
            // No lead byte was found there, so nothing is held back and stray continuation bytes
            // are checked with the rest.
            cut = filled;
        }
        if (!is_valid_utf8(std::string_view(buffer.data(), cut))) return false;
        carried = filled - cut;
        std::memmove(buffer.data(), buffer.data() + cut, carried);
    }
}

VoidResult copy_file_atomic(const fs::path& from, const fs::path& to) {
    Fd source{::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (source.fd < 0) return fail(Error::from_errno(errno));
    struct stat kind {};
    if (::fstat(source.fd, &kind) != 0) return fail(Error::from_errno(errno));
    if (!S_ISREG(kind.st_mode)) return fail(Error(ErrorKind::Invalid, "not a regular file"));
    const fs::path dir = to.has_parent_path() ? to.parent_path() : fs::path(".");
    auto made = create_temp_file(dir);
    if (!made) return fail(made.error());
    Fd file{made->fd};
    const fs::path temp = std::move(made->path);
    auto cleanup = [&](int err) {
        ::close(file.fd);
        file.fd = -1;
        ::unlink(temp.c_str());
        return fail(Error::from_errno(err));
    };
    // The kernel copies where it can; a file system that cannot falls back
    // to reading and writing.
    bool kernel_copy = true;
    while (kernel_copy) {
        // Null offsets make the call use and advance both descriptors' own positions, so the
        // fallback loop carries on where the kernel copy stopped.
        ssize_t n = ::copy_file_range(source.fd, nullptr, file.fd, nullptr, 1 << 30, 0);
        if (n > 0) continue;
        // kernel_copy stays true here, which skips the fallback loop.
        if (n == 0) break;
        if (errno == EINTR) continue;
        if (errno != EXDEV && errno != ENOSYS && errno != EOPNOTSUPP && errno != EINVAL) {
            return cleanup(errno);
        }
        kernel_copy = false;
    }
    char chunk[64 * 1024];
    while (!kernel_copy) {
        ssize_t n = ::read(source.fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            return cleanup(errno);
        }
        if (n == 0) break;
        if (auto written = write_all(file.fd, std::string_view(chunk, static_cast<size_t>(n)));
            !written) {
            return cleanup(written.error().code().value());
        }
    }
    if (::fsync(file.fd) != 0) return cleanup(errno);
    int closed = ::close(file.fd);
    file.fd = -1;
    // A failed close skips the rename, so the destination keeps its old content.
    if (closed != 0 || ::rename(temp.c_str(), to.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return fail(Error::from_errno(err));
    }
    return {};
}

// Creates missing parents too; a folder that already exists counts as success.
VoidResult create_dirs(const fs::path& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) return fail(Error::from_error_code(ec));
    return {};
}

}  // namespace ombrix::core
