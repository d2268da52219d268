#include "ui/document/other_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "ombrix/core/unicode.hpp"

namespace ombrix::app {

namespace {

// The length of the longest prefix of `bytes` that is valid UTF-8 when the
// only fault is a sequence cut at the end; none for any other fault.
std::optional<size_t> valid_prefix_before_cut(std::string_view bytes) {
    // A cut sequence starts at most three bytes before the end.
    for (size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
        size_t start = bytes.size() - back;
        auto lead = static_cast<unsigned char>(bytes[start]);
        if ((lead & 0xC0) == 0x80) continue;  // continuation byte: look further back
        size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (need <= back) return std::nullopt;  // complete, so the fault is elsewhere
        if (!core::is_valid_utf8(bytes.substr(0, start))) return std::nullopt;
        return start;
    }
    return std::nullopt;
}

// Reads up to `buffer.size()` bytes from the start of the file; none on an
// error.
std::optional<size_t> read_head(const std::filesystem::path& path, std::string& buffer) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    size_t filled = 0;
    while (filled < buffer.size()) {
        ssize_t n = ::read(fd, buffer.data() + filled, buffer.size() - filled);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        filled += static_cast<size_t>(n);
    }
    ::close(fd);
    return filled;
}

}  // namespace

OtherFilePreview read_other_file_preview(const std::filesystem::path& path) {
    OtherFilePreview out;
    std::error_code ec;
    uint64_t size = std::filesystem::file_size(path, ec);
    out.size = ec ? 0 : size;

    std::string bytes(kOtherFilePreviewBytes + 3, '\0');
    auto got = read_head(path, bytes);
    if (!got) {
        out.is_binary = true;
        return out;
    }
    bytes.resize(*got);
    bool longer = bytes.size() > kOtherFilePreviewBytes || out.size > kOtherFilePreviewBytes;
    std::string_view head(bytes.data(), std::min<size_t>(bytes.size(), kOtherFilePreviewBytes));

    if (head.find('\0') != std::string_view::npos) {
        out.is_binary = true;
        return out;
    }
    if (core::is_valid_utf8(head)) {
        out.text = std::string(head);
        out.truncated = longer;
        return out;
    }
    if (longer && bytes.size() > kOtherFilePreviewBytes) {
        if (auto valid = valid_prefix_before_cut(head)) {
            out.text = std::string(head.substr(0, *valid));
            out.truncated = true;
            return out;
        }
    }
    out.is_binary = true;
    return out;
}

}  // namespace ombrix::app
