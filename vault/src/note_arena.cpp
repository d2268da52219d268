#include "note_arena.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

#include "ombrix/core/file_io.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::vault::detail {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kFirstBlock = size_t{4} << 20;
constexpr size_t kLargestBlock = size_t{64} << 20;

}  // namespace

// One mapping, asked for huge pages. Pages are mapped as texts are written
// into them; nothing is touched ahead, so a small vault costs a page.
struct NoteArena::Block {
    char* data = nullptr;
    size_t size = 0;

    explicit Block(size_t bytes) : size(bytes) {
        void* mapped =
            ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) throw std::bad_alloc();
        // A hint: without huge pages the block still works, page by page.
        ::madvise(mapped, bytes, MADV_HUGEPAGE);
        data = static_cast<char*>(mapped);
    }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    ~Block() { ::munmap(data, size); }
};

NoteArena::Slot NoteArena::allocate(size_t size) {
    std::lock_guard lock(mutex_);
    if (!block_ || block_->size - used_ < size) {
        // Blocks grow with the text read so far: a small vault maps little,
        // a large one a few large blocks.
        const size_t want = std::clamp(mapped_, kFirstBlock, kLargestBlock);
        const size_t bytes = (std::max(want, size) + kHugePage - 1) / kHugePage * kHugePage;
        block_ = std::make_shared<Block>(bytes);
        used_ = 0;
        mapped_ += bytes;
    }
    char* data = block_->data + used_;
    used_ += size;
    return Slot{std::shared_ptr<const void>(block_, data), data};
}

namespace {

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// The text read as the string reader reads it, then parsed.
core::Result<CachedNoteEntry> read_as_string(const std::filesystem::path& path) {
    auto text = core::read_file_utf8(path);
    if (!text) return core::fail(std::move(text.error()));
    return CachedNoteEntry::from_text(std::move(*text));
}

}  // namespace

core::Result<CachedNoteEntry> read_note_into(NoteArena& arena, const std::filesystem::path& path) {
    return read_note_into(arena, path, ::open(path.c_str(), kNoteOpenFlags));
}

core::Result<CachedNoteEntry> read_note_into(NoteArena& arena, const std::filesystem::path& path,
                                             int fd) {
    // The same opening as the string reader; anything out of the ordinary
    // (not a regular file, empty, very large, changed while read, not UTF-8)
    // is left to it, so errors and texts stay exactly its own.
    Fd file{fd};
    if (file.fd < 0) return read_as_string(path);
    struct stat st {};
    if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
        static_cast<size_t>(st.st_size) > NoteArena::kLargestText) {
        return read_as_string(path);
    }
    const auto size = static_cast<size_t>(st.st_size);
    // One byte more than the file holds: a read that fills it means the
    // file grew since it was measured.
    NoteArena::Slot slot = arena.allocate(size + 1);
    ssize_t n;
    do {
        n = ::read(file.fd, slot.data, size + 1);
    } while (n < 0 && errno == EINTR);
    if (n < 0 || static_cast<size_t>(n) != size) return read_as_string(path);
    const std::string_view text(slot.data, static_cast<size_t>(n));
    if (!core::is_valid_utf8(text)) return read_as_string(path);
    return CachedNoteEntry::from_shared_text(std::move(slot.owner), text);
}

}  // namespace ombrix::vault::detail
