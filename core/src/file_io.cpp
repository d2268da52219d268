#include "ombrix/core/file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

#include <fmt/format.h>

#include "ombrix/core/unicode.hpp"

namespace ombrix::core {

namespace fs = std::filesystem;

namespace {

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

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

Result<std::string> read_file_bytes(const fs::path& path) {
    Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) return fail(Error::from_errno(errno));
    // Most notes fit in one small read: a short read of a regular file means
    // end of file, so open, read and close are all it takes.
    constexpr size_t kFirstChunk = 32 * 1024;
    char chunk[kFirstChunk];
    ssize_t n;
    do {
        n = ::read(file.fd, chunk, kFirstChunk);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return fail(Error::from_errno(errno));
    size_t filled = static_cast<size_t>(n);
    std::string out(chunk, filled);
    if (filled < kFirstChunk) return out;
    struct stat st {};
    if (::fstat(file.fd, &st) == 0 && static_cast<size_t>(st.st_size) > out.size()) {
        out.resize(static_cast<size_t>(st.st_size));
    }
    while (true) {
        if (filled == out.size()) out.resize(out.size() + out.size() / 2 + 4096);
        n = ::read(file.fd, out.data() + filled, out.size() - filled);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(Error::from_errno(errno));
        }
        if (n == 0) break;
        filled += static_cast<size_t>(n);
    }
    out.resize(filled);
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

VoidResult write_file_atomic(const fs::path& path, std::string_view bytes) {
    const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const std::string name = path.filename().string();

    // The leading dot keeps the temporary file out of the tree and the
    // watcher's reports.
    std::random_device seed;
    fs::path temp;
    Fd file;
    for (int attempt = 0; attempt < 16 && file.fd < 0; ++attempt) {
        temp = dir / fmt::format(".{}.{:08x}.tmp", name, seed());
        file.fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (file.fd < 0 && errno != EEXIST) return fail(Error::from_errno(errno));
    }
    if (file.fd < 0) return fail(Error::from_errno(EEXIST));

    auto cleanup = [&](Error error) {
        ::close(file.fd);
        file.fd = -1;
        ::unlink(temp.c_str());
        return fail(std::move(error));
    };

    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) return cleanup(Error::from_errno(EISDIR));
        ::fchmod(file.fd, existing.st_mode & 07777);
    }
    if (auto written = write_all(file.fd, bytes); !written) return cleanup(written.error());
    if (::fsync(file.fd) != 0) return cleanup(Error::from_errno(errno));
    if (::close(file.fd) != 0) {
        file.fd = -1;
        int err = errno;
        ::unlink(temp.c_str());
        return fail(Error::from_errno(err));
    }
    file.fd = -1;
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return fail(Error::from_errno(err));
    }
    return {};
}

VoidResult create_dirs(const fs::path& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) return fail(Error::from_error_code(ec));
    return {};
}

}  // namespace ombrix::core
