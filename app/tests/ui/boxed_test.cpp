#include "ui/boxed.hpp"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace boxed_test {

namespace {

using ombrix::app::Boxed;

struct Counter {
    int value = 7;
    std::vector<std::string> log;
};

// A const holder hands out only const access: a const window cannot change
// a state through it.
static_assert(
    std::is_same_v<decltype(std::declval<const Boxed<Counter>&>().operator->()), const Counter*>);
static_assert(std::is_same_v<decltype(*std::declval<const Boxed<Counter>&>()), const Counter&>);
static_assert(
    std::is_same_v<decltype(std::declval<const Boxed<Counter>&>().get()), const Counter*>);
static_assert(std::is_same_v<decltype(*std::declval<Boxed<Counter>&>()), Counter&>);
static_assert(!std::is_copy_constructible_v<Boxed<Counter>>);
static_assert(std::is_nothrow_move_constructible_v<Boxed<Counter>>);

TEST(Boxed, StartsWithADefaultValueAndReadsLikeIt) {
    Boxed<Counter> h;
    EXPECT_EQ(h->value, 7);
    h->log.push_back("one");
    (*h).value = 8;
    const Boxed<Counter>& view = h;
    EXPECT_EQ(view->value, 8);
    EXPECT_EQ(view.get()->log, std::vector<std::string>{"one"});
}

TEST(Boxed, MoveConstructionKeepsTheSameObject) {
    Boxed<Counter> a;
    a->value = 1;
    const Counter* where = a.get();
    Boxed<Counter> b(std::move(a));
    EXPECT_EQ(b.get(), where);  // references into the state stay valid
    EXPECT_EQ(b->value, 1);
    a = Boxed<Counter>();  // a moved-from holder takes a new value
    EXPECT_EQ(a->value, 7);
}

TEST(Boxed, MoveAssignmentLeavesTheSourceUsable) {
    Boxed<Counter> a;
    Boxed<Counter> b;
    a->value = 1;
    b->value = 2;
    b = std::move(a);
    EXPECT_EQ(b->value, 1);
    EXPECT_EQ(a->value, 2);  // the source holds the target's former value
    a->value = 3;
    EXPECT_EQ(b->value, 1);
}

}  // namespace
}  // namespace boxed_test
