#pragma once

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace ombrix::canvas {

// An ordered list of immutable values shared between copies. Items sit in
// fixed-size chunks, each item and each chunk behind a shared pointer, so
// copying a list copies one pointer per chunk and changing one item copies
// that item and its chunk only. Undo histories keep many copies of a large
// list this way for little memory.
//
// Reading is like a vector's (`operator[]`, iteration yields `const T&`);
// changing goes through `edit`, `set`, `push_back`, `insert` and `erase`,
// which never touch another copy. Not safe to change one list from two
// threads; copies may be read and changed on different threads.
template <typename T>
class CowList {
public:
    using value_type = T;
    using Item = std::shared_ptr<const T>;

    // Items per chunk: small enough that changing one item copies little,
    // large enough that copying the list is cheap.
    static constexpr std::size_t kChunkSize = 64;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;
        const_iterator(const CowList* list, std::size_t index) : list_(list), index_(index) {}

        reference operator*() const { return (*list_)[index_]; }
        pointer operator->() const { return &(*list_)[index_]; }
        reference operator[](difference_type n) const { return (*list_)[index_ + n]; }
        const_iterator& operator++() {
            ++index_;
            return *this;
        }
        const_iterator operator++(int) {
            auto old = *this;
            ++index_;
            return old;
        }
        const_iterator& operator--() {
            --index_;
            return *this;
        }
        const_iterator operator--(int) {
            auto old = *this;
            --index_;
            return old;
        }
        const_iterator& operator+=(difference_type n) {
            index_ += n;
            return *this;
        }
        const_iterator& operator-=(difference_type n) {
            index_ -= n;
            return *this;
        }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
            return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) {
            return a.index_ == b.index_;
        }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) {
            return a.index_ <=> b.index_;
        }
        std::size_t index() const { return index_; }

    private:
        const CowList* list_ = nullptr;
        std::size_t index_ = 0;
    };
    using iterator = const_iterator;

    CowList() = default;
    CowList(std::initializer_list<T> items) {
        for (const auto& item : items) push_back(item);
    }
    explicit CowList(std::vector<T> items) {
        for (auto& item : items) push_back(std::move(item));
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // Precondition for every indexed access: index < size().
    const T& operator[](std::size_t index) const { return *shared(index); }
    const T& front() const { return (*this)[0]; }
    const T& back() const { return (*this)[size_ - 1]; }
    const Item& shared(std::size_t index) const {
        return (*chunks_[index / kChunkSize])[index % kChunkSize];
    }

    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }

    // A changeable reference to one item; the item (and its chunk) is copied
    // first when another list shares it. The reference is valid until the
    // list is next changed or copied.
    T& edit(std::size_t index) {
        Item& slot = own_chunk(index / kChunkSize)[index % kChunkSize];
        if (slot.use_count() != 1) slot = std::make_shared<T>(*slot);
        // The item was made by this list as a non-const T and nobody else
        // holds it, so changing it is safe.
        return const_cast<T&>(*slot);
    }

    void set(std::size_t index, T value) {
        own_chunk(index / kChunkSize)[index % kChunkSize] =
            std::make_shared<const T>(std::move(value));
    }

    void push_back(T value) { push_back_shared(std::make_shared<T>(std::move(value))); }
    void push_back_shared(Item item) {
        if (size_ % kChunkSize == 0) {
            chunks_.push_back(std::make_shared<Chunk>());
            chunks_.back()->reserve(kChunkSize);
        }
        own_chunk(chunks_.size() - 1).push_back(std::move(item));
        ++size_;
    }

    // Inserts before `index` (index <= size()).
    void insert(std::size_t index, T value) {
        auto tail = take_tail(index);
        tail.insert(tail.begin(), std::make_shared<T>(std::move(value)));
        for (auto& item : tail) push_back_shared(std::move(item));
    }

    // Removes the item at `index`.
    void erase(std::size_t index) {
        auto tail = take_tail(index);
        tail.erase(tail.begin());
        for (auto& item : tail) push_back_shared(std::move(item));
    }

    void pop_back() { erase(size_ - 1); }

    void clear() {
        chunks_.clear();
        size_ = 0;
    }

    // True when both lists hold equal items in the same order; items and
    // chunks the two lists share are not compared again.
    friend bool operator==(const CowList& a, const CowList& b) {
        if (a.size_ != b.size_) return false;
        for (std::size_t c = 0; c < a.chunks_.size(); ++c) {
            const auto& ca = a.chunks_[c];
            const auto& cb = b.chunks_[c];
            if (ca == cb) continue;
            for (std::size_t i = 0; i < ca->size(); ++i) {
                if ((*ca)[i] != (*cb)[i] && !(*(*ca)[i] == *(*cb)[i])) return false;
            }
        }
        return true;
    }

private:
    using Chunk = std::vector<Item>;

    Chunk& own_chunk(std::size_t chunk) {
        auto& slot = chunks_[chunk];
        if (slot.use_count() != 1) {
            auto copy = std::make_shared<Chunk>(*slot);
            copy->reserve(kChunkSize);
            slot = std::move(copy);
        }
        return *slot;
    }

    // Removes and returns the items from `index` to the end; the chunks
    // before stay shared.
    std::vector<Item> take_tail(std::size_t index) {
        std::size_t first_chunk = index / kChunkSize;
        std::vector<Item> tail;
        tail.reserve(size_ - first_chunk * kChunkSize);
        for (std::size_t c = first_chunk; c < chunks_.size(); ++c) {
            for (const auto& item : *chunks_[c]) tail.push_back(item);
        }
        chunks_.resize(first_chunk);
        size_ = first_chunk * kChunkSize;
        std::vector<Item> kept(tail.begin(), tail.begin() + (index - size_));
        std::vector<Item> rest(tail.begin() + (index - size_), tail.end());
        for (auto& item : kept) push_back_shared(std::move(item));
        return rest;
    }

    std::vector<std::shared_ptr<Chunk>> chunks_;
    std::size_t size_ = 0;
};

}  // namespace ombrix::canvas
