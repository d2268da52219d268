/*
 * Puts one release archive at its destination path, and only under its final name once its SHA-256
 * matches the digest in the release. The bytes come either from a local file or from the web
 * fetcher, and both paths feed the same HashingWriter, which fills a ".part" file beside the
 * destination and hashes as it goes. The order is fixed: write everything, flush and close,
 * compare digests, rename. A failure after the ".part" file is opened goes through one helper that
 * removes it again. The file also offers a plain SHA-256 of a file on disk.
 */
#include "ombrix/update/download.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include <fmt/format.h>

#include "ombrix/core/path.hpp"
#include "ombrix/core/sha256_stream.hpp"
#include "ombrix/core/unicode.hpp"
#include "ombrix/update/version.hpp"

namespace ombrix::update {

namespace fs = std::filesystem;

namespace {

// Size of one read in read_pieces, 262144 bytes. Files are hashed and copied in pieces of at most
// this size, so memory use does not grow with the archive.
constexpr size_t kChunk = 256 * 1024;

// Why a download failed, in one short line in both languages: the limit it
// ran into, a transfer cut short, else the first line of curl's own text.
std::string download_failure_cause(const core::Error& error, const net::FetchOptions& fetch) {
    // The error code is tested before any text, because the cap is known exactly from the options
    // and needs no guess from curl's wording.
    if (error.code() == net::FetchErrc::TooLarge) {
        return fmt::format("超过 {} 字节上限 (over the {}-byte size cap)", fetch.max_body_bytes,
                           fetch.max_body_bytes);
    }
    const std::string& text = error.message();
    // These two connect-phase texts must be tested before the general "curl: (28)" below, which
    // would match them as well and report the limit for the whole transfer instead of the one for
    // connecting.
    if (text.find("curl: (28) Connection") != std::string::npos ||
        text.find("curl: (28) Failed to connect") != std::string::npos) {
        // Without a connect timeout of its own, connecting is bounded only by the limit for the
        // whole transfer, so that figure is shown.
        const auto limit = fetch.connect_timeout.value_or(fetch.max_time).count();
        return fmt::format("连接超时 ({} s) (connection timed out after {} s)", limit, limit);
    }
    if (text.find("curl: (28)") != std::string::npos || text.ends_with("请求超时")) {
        return fmt::format("{} s 内未完成，已超时 (timed out after {} s)", fetch.max_time.count(),
                           fetch.max_time.count());
    }
    if (text.find("curl: (18)") != std::string::npos) {
        return "传输中断，数据不完整 (transfer cut short)";
    }
    std::string_view line(text);
    // With no newline in the text, find gives npos and substr keeps the whole line.
    line = line.substr(0, line.find('\n'));
    if (line.size() > 200) {
        // Cutting at a fixed byte could split a multi-byte UTF-8 character, so the cut moves back
        // to a boundary. If a three-byte character starts at byte 199, the cut goes from 200 to
        // 199 and the character is dropped whole.
        size_t cut = 200;
        while (cut > 0 && !core::is_char_boundary(line, cut)) --cut;
        line = line.substr(0, cut);
    }
    return std::string(line);
}

// An open file descriptor, closed when it goes.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    // Moving leaves -1 in the source, so exactly one of the two objects closes the descriptor.
    Fd(Fd&& other) noexcept : fd_(other.release()) {}
    Fd& operator=(Fd&&) = delete;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Hands the descriptor to the caller, who must close it from then on; the destructor then does
    // nothing.
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// A SHA-256 digest is 32 bytes, hence 64 hex digits. Both letter cases pass, so later comparisons
// must ignore case.
bool is_hex_digest(std::string_view text) {
    if (text.size() != 64) return false;
    for (char c : text) {
        bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) return false;
    }
    return true;
}

// Loops until every byte is written, since write may take only part of them: if it accepts 60 of
// 100 bytes, the next turn offers the remaining 40. An empty input succeeds without a system call.
core::VoidResult write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            // A signal arrived before anything was written; the same bytes are simply offered
            // again.
            if (errno == EINTR) continue;
            return std::unexpected(core::Error::from_errno(errno));
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return {};
}

// Reads `fd` to its end, handing each piece to `take`.
template <typename Take>
core::VoidResult read_pieces(int fd, Take&& take) {
    std::string buffer(kChunk, '\0');
    for (;;) {
        ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(core::Error::from_errno(errno));
        }
        if (n == 0) return {};
        // The view points into the buffer that the next read overwrites, so take must use or copy
        // the bytes before it returns. Its first error ends the reading and is passed on
        // unchanged.
        if (auto ok = take(std::string_view(buffer.data(), static_cast<size_t>(n))); !ok) return ok;
    }
}

// Writes pieces to "<destination>.part" and hashes them on the way.
class HashingWriter {
public:
    static core::Result<HashingWriter> open(const fs::path& part) {
        // O_TRUNC drops what an earlier attempt left under the same name. O_CLOEXEC keeps the
        // descriptor out of programs started while the download runs.
        int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return std::unexpected(core::Error::from_errno(errno));
        return HashingWriter(fd);
    }
    core::VoidResult take(std::string_view piece) {
        hash_.update(piece);
        return write_all(fd_.get(), piece);
    }
    // Must be called once, after the last piece. Flushing before the caller's rename keeps the
    // final name from pointing at data that has not reached the disk.
    core::VoidResult close() {
        // Ownership is taken from the Fd first, so that its destructor cannot close the same
        // number a second time.
        int fd = fd_.release();
        // fsync reports EINVAL for descriptors that do not support syncing, and that is not
        // treated as a failed write.
        if (::fsync(fd) != 0 && errno != EINVAL) {
            // Saved because the close that follows may overwrite errno.
            int err = errno;
            ::close(fd);
            return std::unexpected(core::Error::from_errno(err));
        }
        if (::close(fd) != 0) return std::unexpected(core::Error::from_errno(errno));
        return {};
    }
    std::string digest() { return hash_.finish_hex(); }

private:
    explicit HashingWriter(int fd) : fd_(fd) {}
    Fd fd_;
    core::Sha256Stream hash_;
};

std::optional<fs::path> local_source(std::string_view url) {
    if (url.size() >= 7 && url.starts_with("file://")) return fs::path(std::string(url.substr(7)));
    struct stat st {};
    std::string path(url);
    if (!path.empty() && ::stat(path.c_str(), &st) == 0) return fs::path(path);
    return std::nullopt;
}

core::VoidResult copy_local(const fs::path& source, HashingWriter& writer) {
    // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer. The type is then
    // checked on the open descriptor, so the object checked is the very one that is read.
    Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (in.get() < 0) return std::unexpected(core::Error::from_errno(errno));
    struct stat st {};
    if (::fstat(in.get(), &st) != 0) return std::unexpected(core::Error::from_errno(errno));
    if (!S_ISREG(st.st_mode)) {
        return std::unexpected(core::Error::from_errno(S_ISDIR(st.st_mode) ? EISDIR : EINVAL));
    }
    return read_pieces(in.get(), [&](std::string_view piece) { return writer.take(piece); });
}

}  // namespace

// Returns the digest as hex text. A failed open and a failed read end in the same error branch,
// which adds the path to the message.
core::Result<std::string> compute_file_sha256(const fs::path& path) {
    Fd in(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    core::Sha256Stream hash;
    core::VoidResult read = in.get() < 0 ? std::unexpected(core::Error::from_errno(errno))
                                         : read_pieces(in.get(), [&](std::string_view piece) {
                                               hash.update(piece);
                                               return core::VoidResult{};
                                           });
    if (!read) {
        return std::unexpected(
            std::move(read.error()).context("无法读取文件以校验 SHA-256: " + path.string()));
    }
    return hash.finish_hex();
}

core::VoidResult download_release_asset(const JsonRelease& release, const fs::path& destination,
                                        const DownloadOptions& options) {
    // A missing digest becomes an empty string and fails the check below, so a release without one
    // is refused before anything is written to disk.
    std::string expected(release.sha256 ? core::trim(*release.sha256) : std::string_view());
    if (!is_hex_digest(expected))
        return core::fail(core::ErrorKind::Invalid,
                          "更新清单缺少有效的 SHA-256 校验值，已拒绝下载");
    std::string url(core::trim(release.url));
    bool web = url.starts_with("http://") || url.starts_with("https://");
    std::optional<fs::path> local;
    // A local path is accepted only when the feed itself was read from a local file. A feed
    // fetched over the network can therefore name web addresses only.
    if (!web && release.source == FeedSource::Local) local = local_source(url);
    if (!web && !local)
        return core::fail(core::ErrorKind::Invalid,
                          "更新安装包地址必须是 http:// 或 https://: " + url);

    fs::path part = destination;
    // Appends to the file name without a separator: "a.tar.gz" becomes "a.tar.gz.part". Staying in
    // the same folder lets the final rename work within one file system.
    part += ".part";
    auto writer = HashingWriter::open(part);
    if (!writer) {
        return std::unexpected(
            std::move(writer.error()).context("写入更新安装包失败: " + part.string()));
    }
    // Removes the partial file and hands the error back for return. A failure to remove is ignored
    // so that the first error is the one reported.
    auto discard = [&](core::Error error) {
        std::error_code ignored;
        fs::remove(part, ignored);
        return std::unexpected(std::move(error));
    };

    if (local) {
        if (auto copied = copy_local(*local, *writer); !copied) {
            return discard(std::move(copied.error()).context("复制本地安装包失败: " + url));
        }
    } else {
        // A copy, so the caller's options stay as they were while the limits and user agent for
        // this download are set.
        net::FetchOptions fetch = options.fetch;
        fetch.connect_timeout = std::chrono::seconds{10};
        fetch.max_time = options.max_time;
        fetch.user_agent = "Ombrix/" + std::string(APP_VERSION);
        fetch.max_body_bytes = options.max_bytes;
        // Keeps the sink's own error, because a full disk would otherwise look like a failed
        // transfer. It is checked before the fetch result for that reason.
        std::optional<core::Error> write_error;
        auto fetched = net::fetch_to_sink(
            url,
            [&](std::string_view chunk) -> core::VoidResult {
                auto ok = writer->take(chunk);
                if (!ok) write_error = ok.error();
                return ok;
            },
            fetch);
        if (write_error) {
            return discard(std::move(*write_error).context("写入更新安装包失败: " + part.string()));
        }
        if (!fetched) {
            if (fetched.error().code() == net::FetchErrc::Start) {
                return discard(std::move(fetched.error()).context("调用 curl 下载更新包失败"));
            }
            // Worked out before the error is moved from in the next statement.
            const std::string cause = download_failure_cause(fetched.error(), fetch);
            return discard(std::move(fetched.error())
                               .context(url)
                               .context("下载更新安装包失败: " + cause)
                               .with_kind(core::ErrorKind::Network));
        }
    }
    if (auto closed = writer->close(); !closed) {
        return discard(std::move(closed.error()).context("写入更新安装包失败: " + part.string()));
    }
    std::string actual = writer->digest();
    // The feed may spell its digest in capitals, so letter case is ignored.
    if (!core::ascii_iequals(actual, expected)) {
        return discard(
            core::Error(core::ErrorKind::Invalid,
                        "安装包 SHA-256 校验不匹配（预期 " + expected + "，实际 " + actual + "）"));
    }
    std::error_code ec;
    // rename replaces an existing destination in one step, so a reader sees either the old file or
    // the complete new one.
    fs::rename(part, destination, ec);
    if (ec) {
        return discard(core::Error::from_error_code(ec).context("写入更新安装包失败: " +
                                                                destination.string()));
    }
    return {};
}

}  // namespace ombrix::update
