/*
 * Finds the branch to display for a folder by reading git's own files instead of running git.
 * detect_git_branch locates HEAD through a .git directory or a .git pointer file, reads it through
 * the same bounded reader, and returns either the branch name or the start of a bare commit id. A
 * failed read on the way ends in nullopt.
 */
#include "ombrix/terminal/git_branch.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ombrix/core/unicode.hpp"

namespace ombrix::terminal {

namespace {

// HEAD and ".git" files hold one short line; anything bigger is not git's.
constexpr size_t kMaxGitFileBytes = 16 * 1024;

// The trimmed UTF-8 text of a small regular file, or nothing.
std::optional<std::string> read_small_text(const std::filesystem::path& path) {
    // O_NONBLOCK keeps open from waiting on a FIFO that has no writer; the fstat below then turns
    // away whatever is not a regular file.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    if (static_cast<unsigned long long>(st.st_size) > kMaxGitFileBytes) return std::nullopt;
    // One byte more than the limit, so a file that grew after fstat is refused instead of cut
    // short.
    std::string text(kMaxGitFileBytes + 1, '\0');
    size_t filled = 0;
    while (filled < text.size()) {
        ssize_t n = ::read(fd, text.data() + filled, text.size() - filled);
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        filled += static_cast<size_t>(n);
    }
    if (filled > kMaxGitFileBytes) return std::nullopt;
    text.resize(filled);
    if (!core::is_valid_utf8(text)) return std::nullopt;
    return std::string(core::trim(text));
}

}  // namespace

std::optional<std::string> detect_git_branch(const std::filesystem::path& root) {
    const std::filesystem::path git = root / ".git";
    std::error_code ec;
    std::filesystem::path head;
    if (std::filesystem::is_directory(git, ec)) {
        head = git / "HEAD";
    } else if (std::filesystem::is_regular_file(git, ec)) {
        auto text = read_small_text(git);
        if (!text || !text->starts_with("gitdir:")) return std::nullopt;
        // Linked worktrees and submodules have such a pointer file. The 7 skips "gitdir:", and a
        // relative path is resolved against root.
        std::filesystem::path dir(std::string(core::trim(std::string_view(*text).substr(7))));
        head = (dir.is_absolute() ? dir : root / dir) / "HEAD";
    } else {
        return std::nullopt;
    }
    auto text = read_small_text(head);
    if (!text) return std::nullopt;
    constexpr std::string_view kRef = "ref: refs/heads/";
    // Slashes in the name survive: "ref: refs/heads/feature/x" gives "feature/x".
    if (text->starts_with(kRef)) return text->substr(kRef.size());
    if (text->size() < 7) return std::nullopt;
    size_t cut = 7;
    while (cut > 0 && !core::is_char_boundary(*text, cut)) --cut;
    return text->substr(0, cut);
}

}  // namespace ombrix::terminal
