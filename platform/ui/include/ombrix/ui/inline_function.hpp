#pragma once

// A move-only callable that keeps small targets inside itself. Frames
// register hundreds of input handlers and measure functions and drop them
// at the next frame; `std::function` puts most of them on the heap (any
// capture past 16 bytes, or one that is not trivially copyable, such as a
// weak entity), this one only those past `Capacity` bytes.

#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace ombrix::ui {

namespace detail {
template <typename T>
inline constexpr bool kIsStdFunction = false;
template <typename S>
inline constexpr bool kIsStdFunction<std::function<S>> = true;
}  // namespace detail

template <typename Signature, std::size_t Capacity = 56>
class InlineFunction;

template <typename R, typename... Args, std::size_t Capacity>
class InlineFunction<R(Args...), Capacity> {
public:
    InlineFunction() noexcept = default;
    InlineFunction(std::nullptr_t) noexcept {}  // NOLINT: like std::function

    template <typename F>
    requires(!std::is_same_v<std::decay_t<F>, InlineFunction> &&
             std::is_invocable_r_v<R, std::decay_t<F>&, Args...>)
        InlineFunction(F&& f) {  // NOLINT: implicit like std::function
        using T = std::decay_t<F>;
        // A null function pointer or an empty std::function gives an empty
        // function.
        if constexpr (std::is_pointer_v<T> || std::is_member_pointer_v<T> ||
                      detail::kIsStdFunction<T>) {
            if (f == nullptr) return;
        }
        if constexpr (kLocal<T>) {
            ::new (static_cast<void*>(storage_)) T(std::forward<F>(f));
            ops_ = &kLocalOps<T>;
        } else {
            *reinterpret_cast<T**>(storage_) = new T(std::forward<F>(f));
            ops_ = &kHeapOps<T>;
        }
    }

    InlineFunction(InlineFunction&& other) noexcept : ops_(other.ops_) {
        if (ops_) ops_->move(storage_, other.storage_);
        other.ops_ = nullptr;
    }
    InlineFunction& operator=(InlineFunction&& other) noexcept {
        if (this != &other) {
            reset();
            ops_ = other.ops_;
            if (ops_) ops_->move(storage_, other.storage_);
            other.ops_ = nullptr;
        }
        return *this;
    }
    InlineFunction& operator=(std::nullptr_t) noexcept {
        reset();
        return *this;
    }
    InlineFunction(const InlineFunction&) = delete;
    InlineFunction& operator=(const InlineFunction&) = delete;
    ~InlineFunction() { reset(); }

    explicit operator bool() const noexcept { return ops_ != nullptr; }

    // Calls the target; calling an empty function is a programming error.
    R operator()(Args... args) { return ops_->call(storage_, std::forward<Args>(args)...); }

private:
    struct Ops {
        R (*call)(void* self, Args&&... args);
        void (*move)(void* to, void* from) noexcept;  // leaves `from` destroyed
        void (*destroy)(void* self) noexcept;
    };

    template <typename T>
    static constexpr bool kLocal =
        sizeof(T) <= Capacity &&
        alignof(T) <= alignof(std::max_align_t) && std::is_nothrow_move_constructible_v<T>;

    template <typename T>
    static constexpr Ops kLocalOps{
        [](void* self, Args&&... args) -> R {
            return std::invoke(*static_cast<T*>(self), std::forward<Args>(args)...);
        },
        [](void* to, void* from) noexcept {
            ::new (to) T(std::move(*static_cast<T*>(from)));
            static_cast<T*>(from)->~T();
        },
        [](void* self) noexcept { static_cast<T*>(self)->~T(); },
    };

    template <typename T>
    static constexpr Ops kHeapOps{
        [](void* self, Args&&... args) -> R {
            return std::invoke(**static_cast<T**>(self), std::forward<Args>(args)...);
        },
        [](void* to, void* from) noexcept { *static_cast<T**>(to) = *static_cast<T**>(from); },
        [](void* self) noexcept { delete *static_cast<T**>(self); },
    };

    void reset() noexcept {
        if (ops_) ops_->destroy(storage_);
        ops_ = nullptr;
    }

    alignas(std::max_align_t) unsigned char storage_[Capacity];
    const Ops* ops_ = nullptr;
};

}  // namespace ombrix::ui
