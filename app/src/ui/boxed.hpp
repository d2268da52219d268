#pragma once

// A state kept out of line: `Boxed<T>` owns one `T` on the heap and reads like
// the value itself (`w.stats->open`, `*w.stats`). Its point is that a class
// holding a `Boxed<T>` needs only a declaration of `T` in its header; the
// files that touch the state include `T`'s header themselves, so a change
// to that header rebuilds only them.
//
// Rules for the owner (AppWindow follows them):
// - declare its destructor and move operations in the header and define
//   them (`= default` is enough) in one .cpp file where every held `T` is
//   complete: they are where `T` gets destroyed;
// - build each `Boxed<T>` in that file as well (the default constructor
//   makes a `T{}`).
//
// A `Boxed<T>` is never empty while in use: it is made with a `T` and only a
// move can take its `T` away. A moved-from `Boxed<T>` (its move constructor's
// source) may only be assigned to or destroyed; move assignment swaps, so
// its source keeps the target's former value and stays usable.
//
// Constness follows the holder: a `const Boxed<T>&` hands out only
// `const T&`, so a const window never gives out a mutable state.

#include <cassert>
#include <utility>

namespace ombrix::app {

// It holds a plain pointer rather than a `std::unique_ptr`: the window's
// header names ~35 boxed states, and each `unique_ptr<T>` instantiates its
// `std::tuple` in every file that includes the window (about 12 % of the
// compiler's work on that header). Only the members below touch the pointer.
template <class T>
class Boxed {
public:
    Boxed() : value_(new T()) {}
    ~Boxed() { delete value_; }

    Boxed(Boxed&& other) noexcept : value_(std::exchange(other.value_, nullptr)) {}
    Boxed& operator=(Boxed&& other) noexcept {
        std::swap(value_, other.value_);
        return *this;
    }
    Boxed(const Boxed&) = delete;
    Boxed& operator=(const Boxed&) = delete;

    T* operator->() { return get(); }
    const T* operator->() const { return get(); }
    T& operator*() { return *get(); }
    const T& operator*() const { return *get(); }

    T* get() {
        assert(value_ && "a moved-from Boxed is only assigned to or destroyed");
        return value_;
    }
    const T* get() const {
        assert(value_ && "a moved-from Boxed is only assigned to or destroyed");
        return value_;
    }

private:
    T* value_;
};

}  // namespace ombrix::app
