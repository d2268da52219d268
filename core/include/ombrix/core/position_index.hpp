#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace ombrix::core {

// Finds the entries of a list by their text key in constant time. The list
// belongs to the caller, who appends entries and tells the index; the index
// keeps only each key's 32-bit hash and the entry's position (open
// addressing over 64-bit slots), so keys are neither copied nor allocated
// one by one. Positions must stay under 2^32 - 1.
class PositionIndex {
public:
    static constexpr size_t npos = static_cast<size_t>(-1);

    // Room for `count` entries without growing.
    void reserve(size_t count) {
        size_t size = 16;
        while (size < 2 * count) size *= 2;
        if (size > slots_.size()) rebuild(size);
    }

    // The position of the entry whose key is `key`, or npos;
    // `key_at(position)` gives the key of the list's entry there.
    template <typename KeyAt>
    size_t find(std::string_view key, const KeyAt& key_at) const {
        if (slots_.empty()) return npos;
        const uint64_t hash = hash_of(key);
        const size_t mask = slots_.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const uint64_t slot = slots_[i];
            if (slot == 0) return npos;
            const size_t position = (slot & 0xffffffffU) - 1;
            if ((slot >> 32) == hash && key_at(position) == key) return position;
        }
    }

    // Records the entry at `position`, whose key the index does not hold yet.
    void insert(std::string_view key, size_t position) {
        if (2 * (used_ + 1) > slots_.size()) rebuild(std::max<size_t>(16, 2 * slots_.size()));
        place(slots_, hash_of(key), position + 1);
        ++used_;
    }

private:
    static uint64_t hash_of(std::string_view key) {
        return static_cast<uint32_t>(std::hash<std::string_view>{}(key));
    }

    static void place(std::vector<uint64_t>& slots, uint64_t hash, uint64_t position_and_one) {
        const size_t mask = slots.size() - 1;
        size_t i = hash & mask;
        while (slots[i] != 0) i = (i + 1) & mask;
        slots[i] = (hash << 32) | position_and_one;
    }

    // Moves every slot into a table of `size` (a power of two) slots; the
    // stored hashes spare hashing the keys again.
    void rebuild(size_t size) {
        std::vector<uint64_t> bigger(size, 0);
        for (const uint64_t slot : slots_) {
            if (slot != 0) place(bigger, slot >> 32, slot & 0xffffffffU);
        }
        slots_ = std::move(bigger);
    }

    std::vector<uint64_t> slots_;
    size_t used_ = 0;
};

}  // namespace ombrix::core
