#include "ui/document/other_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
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

// Reads up to `buffer.size()` bytes from the start of the file and its size
// from the open file's metadata; none on an error.
struct Head {
    size_t filled = 0;
    std::optional<uint64_t> size;
};
std::optional<Head> read_head(const std::filesystem::path& path, std::string& buffer) {
    // Non-blocking, so a named pipe in the vault cannot hang the window.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    Head head;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) head.size = static_cast<uint64_t>(st.st_size);
    while (head.filled < buffer.size()) {
        ssize_t n = ::read(fd, buffer.data() + head.filled, buffer.size() - head.filled);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        head.filled += static_cast<size_t>(n);
    }
    ::close(fd);
    return head;
}

}  // namespace

OtherFilePreview read_other_file_preview(const std::filesystem::path& path) {
    OtherFilePreview out;
    std::string bytes(kOtherFilePreviewBytes, '\0');
    auto got = read_head(path, bytes);
    if (!got) {
        out.is_binary = true;
        return out;
    }
    out.size = got->size.value_or(0);
    bytes.resize(got->filled);
    bool longer = out.size > kOtherFilePreviewBytes;
    std::string_view head(bytes);

    if (head.find('\0') != std::string_view::npos) {
        out.is_binary = true;
        return out;
    }
    if (core::is_valid_utf8(head)) {
        out.text = std::move(bytes);
        out.truncated = longer;
        return out;
    }
    if (longer && head.size() == kOtherFilePreviewBytes) {
        if (auto valid = valid_prefix_before_cut(head)) {
            bytes.resize(*valid);
            out.text = std::move(bytes);
            out.truncated = true;
            return out;
        }
    }
    out.is_binary = true;
    return out;
}

std::string with_break_opportunities(std::string_view text, size_t run) {
    constexpr std::string_view kZeroWidthSpace = "\u200b";
    std::string out;
    out.reserve(text.size() + text.size() / (run == 0 ? 1 : run) * kZeroWidthSpace.size());
    size_t stretch = 0;  // characters since the last break opportunity
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool lead = (static_cast<unsigned char>(c) & 0xc0) != 0x80;  // starts a character
        if (lead && run > 0 && stretch == run) {
            out += kZeroWidthSpace;
            stretch = 0;
        }
        out += c;
        if (c == ' ' || c == '\t' || c == '\n') {
            stretch = 0;
        } else if (lead) {
            ++stretch;
        }
    }
    return out;
}

}  // namespace ombrix::app
