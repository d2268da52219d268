// Handlers kept inline or on the heap behave alike: called with their
// captures, moved without copying, destroyed exactly once; empty sources
// give empty functions.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ombrix/ui/inline_function.hpp"

namespace inline_function_test {

using ombrix::ui::InlineFunction;

namespace {

// Counts live copies of itself in a shared counter.
struct Tracked {
    explicit Tracked(std::shared_ptr<int> live) : live_(std::move(live)) { ++*live_; }
    Tracked(Tracked&& o) noexcept : live_(o.live_) { ++*live_; }
    Tracked(const Tracked& o) : live_(o.live_) { ++*live_; }
    ~Tracked() { --*live_; }
    std::shared_ptr<int> live_;
};

template <std::size_t N>
void check_target_of_size() {
    auto live = std::make_shared<int>(0);
    std::array<char, N> padding{};
    padding.back() = 7;
    {
        InlineFunction<int(int)> f = [t = Tracked(live), padding](int x) {
            return x + padding.back();
        };
        EXPECT_EQ(*live, 1) << N;
        EXPECT_EQ(f(1), 8) << N;
        InlineFunction<int(int)> g = std::move(f);
        EXPECT_FALSE(f) << N;
        EXPECT_EQ(g(2), 9) << N;
        EXPECT_EQ(*live, 1) << N;
        std::vector<InlineFunction<int(int)>> many;
        for (int i = 0; i < 20; ++i)
            many.push_back([t = Tracked(live), i](int x) { return x + i; });
        EXPECT_EQ(*live, 21) << N;
        many.clear();
        g = nullptr;
        EXPECT_EQ(*live, 0) << N;
    }
    EXPECT_EQ(*live, 0) << N;
}

}  // namespace

TEST(InlineFunction, InlineAndHeapTargetsCallMoveAndDieOnce) {
    check_target_of_size<1>();    // kept inline
    check_target_of_size<200>();  // too big: on the heap
}

TEST(InlineFunction, EmptySourcesGiveEmptyFunctions) {
    std::function<void()> empty;
    InlineFunction<void()> from_empty = empty;
    EXPECT_FALSE(from_empty);
    void (*null_fn)() = nullptr;
    InlineFunction<void()> from_null = null_fn;
    EXPECT_FALSE(from_null);
    int calls = 0;
    InlineFunction<void()> from_full = std::function<void()>([&] { ++calls; });
    ASSERT_TRUE(from_full);
    from_full();
    EXPECT_EQ(calls, 1);
}
}  // namespace inline_function_test
