/*
 * Reads one regular file into a string under a byte cap. All checks use the open descriptor, not
 * the path, so the file examined is the file read.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "fetch_internal.hpp"

namespace ombrix::net {

core::Result<std::string> read_regular_file(const std::filesystem::path& path, size_t max_bytes) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::unexpected(core::Error::from_errno(errno));
    // Closes the descriptor on every return below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::unexpected(core::Error::from_errno(errno));
    if (S_ISDIR(st.st_mode)) return std::unexpected(core::Error::from_errno(EISDIR));
    if (!S_ISREG(st.st_mode)) return core::fail("Not a regular file");
    if (static_cast<unsigned long long>(st.st_size) > max_bytes) {
        return std::unexpected(core::Error::from_errno(EFBIG));
    }
    std::string out;
    out.resize(static_cast<size_t>(st.st_size));
    size_t filled = 0;
    while (true) {
        // A full buffer does not prove end of file, only a read of 0 does. A 10-byte file under a
        // cap of 100 grows the buffer to 101 and reads once more.
        if (filled == out.size()) {
            // The file may have grown since fstat.
            if (out.size() >= max_bytes + 1) break;
            out.resize(std::min(max_bytes + 1, out.size() + 65536));
        }
        ssize_t n = ::read(fd, out.data() + filled, out.size() - filled);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(core::Error::from_errno(errno));
        }
        if (n == 0) break;
        filled += static_cast<size_t>(n);
    }
    // The one spare byte tells a file exactly at the cap from a longer one.
    if (filled > max_bytes) return std::unexpected(core::Error::from_errno(EFBIG));
    out.resize(filled);
    return out;
}

}  // namespace ombrix::net
