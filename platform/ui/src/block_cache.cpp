#include "block_cache.hpp"

#include <array>
#include <cstdint>
#include <new>

namespace ombrix::ui::detail {

namespace {

constexpr std::size_t kGranule = 16;
constexpr std::size_t kLargest = 1024;  // bigger blocks go to the heap directly
constexpr std::size_t kClasses = kLargest / kGranule;
// Blocks kept per size; the rest go back to the heap. A frame of a large
// window holds a few thousand elements at most.
constexpr std::uint32_t kKeepPerClass = 8192;

constexpr std::size_t class_of(std::size_t size) {
    return size == 0 ? 0 : (size - 1) / kGranule;
}
constexpr std::size_t class_size(std::size_t c) {
    return (c + 1) * kGranule;
}

struct FreeBlock {
    FreeBlock* next;
};

class BlockCache {
public:
    BlockCache() = default;
    BlockCache(const BlockCache&) = delete;
    BlockCache& operator=(const BlockCache&) = delete;
    ~BlockCache() {
        for (std::size_t c = 0; c < kClasses; ++c) {
            while (FreeBlock* b = heads_[c]) {
                heads_[c] = b->next;
                ::operator delete(b, class_size(c));
            }
            counts_[c] = 0;
        }
        // Objects destroyed after this thread's cache (statics at exit)
        // free straight to the heap.
        closed_ = true;
    }

    void* take(std::size_t size) {
        std::size_t c = class_of(size);
        if (FreeBlock* b = heads_[c]) {
            heads_[c] = b->next;
            --counts_[c];
            return b;
        }
        return ::operator new(class_size(c));
    }

    void give(void* p, std::size_t size) noexcept {
        std::size_t c = class_of(size);
        if (closed_ || counts_[c] >= kKeepPerClass) {
            ::operator delete(p, class_size(c));
            return;
        }
        auto* b = static_cast<FreeBlock*>(p);
        b->next = heads_[c];
        heads_[c] = b;
        ++counts_[c];
    }

private:
    std::array<FreeBlock*, kClasses> heads_{};
    std::array<std::uint32_t, kClasses> counts_{};
    bool closed_ = false;
};

thread_local BlockCache t_cache;

}  // namespace

void* take_block(std::size_t size) {
    if (size > kLargest) return ::operator new(size);
    return t_cache.take(size);
}

void give_block(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (size > kLargest) {
        ::operator delete(block, size);
        return;
    }
    t_cache.give(block, size);
}

}  // namespace ombrix::ui::detail
