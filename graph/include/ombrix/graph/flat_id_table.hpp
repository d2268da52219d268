#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "ombrix/graph/large_block_allocator.hpp"

namespace ombrix::graph {

// An open-addressing table from 64-bit keys to 32-bit values, stored flat so
// a lookup touches one or two cache lines. Keys may collide (a string's hash):
// every operation takes `same(value)`, which tells whether the entry with
// that value is the one sought; for keys that are unique, pass a function
// that returns true.
class FlatIdTable {
public:
    size_t size() const { return size_; }

    void clear() {
        slots_.clear();
        size_ = 0;
        used_ = 0;
    }

    // Makes room for `count` entries, so inserting up to that many never
    // rebuilds the table.
    void reserve(size_t count) {
        size_t capacity = slots_.empty() ? 16 : slots_.size();
        while ((count + 1) * 2 > capacity) capacity *= 2;
        if (capacity != slots_.size()) rebuild(capacity);
    }

    // Starts loading the slot where a lookup of `key` begins; a hint only.
    void prefetch(uint64_t key) const {
        if (!slots_.empty()) __builtin_prefetch(&slots_[position(key, slots_.size() - 1)]);
    }

    template <typename Same>
    std::optional<uint32_t> find(uint64_t key, Same&& same) const {
        if (slots_.empty()) return std::nullopt;
        const size_t mask = slots_.size() - 1;
        for (size_t i = position(key, mask);; i = (i + 1) & mask) {
            const Slot& slot = slots_[i];
            if (slot.state == kEmpty) return std::nullopt;
            if (slot.state == kFull && slot.key == key && same(slot.value)) return slot.value;
        }
    }

    // The value already stored for the key, or `value` after inserting it;
    // the flag tells whether it was inserted.
    template <typename Same>
    std::pair<uint32_t, bool> find_or_insert(uint64_t key, Same&& same, uint32_t value) {
        if ((used_ + 1) * 2 > slots_.size()) grow();
        const size_t mask = slots_.size() - 1;
        size_t reuse = SIZE_MAX;
        size_t i = position(key, mask);
        for (;; i = (i + 1) & mask) {
            Slot& slot = slots_[i];
            if (slot.state == kEmpty) break;
            if (slot.state == kTombstone) {
                if (reuse == SIZE_MAX) reuse = i;
            } else if (slot.key == key && same(slot.value)) {
                return {slot.value, false};
            }
        }
        if (reuse != SIZE_MAX) {
            i = reuse;
        } else {
            ++used_;
        }
        slots_[i] = Slot{key, value, kFull};
        ++size_;
        return {value, true};
    }

    // Replaces the value of an existing entry.
    template <typename Same>
    bool assign(uint64_t key, Same&& same, uint32_t value) {
        Slot* slot = locate(key, same);
        if (slot == nullptr) return false;
        slot->value = value;
        return true;
    }

    template <typename Same>
    bool erase(uint64_t key, Same&& same) {
        Slot* slot = locate(key, same);
        if (slot == nullptr) return false;
        slot->state = kTombstone;
        --size_;
        return true;
    }

private:
    static constexpr uint32_t kEmpty = 0;
    static constexpr uint32_t kFull = 1;
    static constexpr uint32_t kTombstone = 2;

    struct Slot {
        uint64_t key = 0;
        uint32_t value = 0;
        uint32_t state = kEmpty;
    };

    static size_t position(uint64_t key, size_t mask) {
        // Mixes every key bit into the low bits (a 64-bit finaliser).
        key ^= key >> 33;
        key *= 0xff51afd7ed558ccdull;
        key ^= key >> 33;
        return static_cast<size_t>(key) & mask;
    }

    template <typename Same>
    Slot* locate(uint64_t key, Same& same) {
        if (slots_.empty()) return nullptr;
        const size_t mask = slots_.size() - 1;
        for (size_t i = position(key, mask);; i = (i + 1) & mask) {
            Slot& slot = slots_[i];
            if (slot.state == kEmpty) return nullptr;
            if (slot.state == kFull && slot.key == key && same(slot.value)) return &slot;
        }
    }

    // Doubles when live entries fill a quarter, else rebuilds at the same
    // size to clear tombstones.
    void grow() {
        size_t capacity = slots_.empty() ? 16 : slots_.size();
        if ((size_ + 1) * 4 > capacity) capacity *= 2;
        rebuild(capacity);
    }

    void rebuild(size_t capacity) {
        Slots old = std::move(slots_);
        slots_.assign(capacity, Slot{});
        used_ = size_;
        const size_t mask = capacity - 1;
        for (const Slot& slot : old) {
            if (slot.state != kFull) continue;
            size_t i = position(slot.key, mask);
            while (slots_[i].state != kEmpty) i = (i + 1) & mask;
            slots_[i] = slot;
        }
    }

    using Slots = std::vector<Slot, LargeBlockAllocator<Slot>>;
    Slots slots_;
    size_t size_ = 0;  // live entries
    size_t used_ = 0;  // live entries and tombstones
};

}  // namespace ombrix::graph
