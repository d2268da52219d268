// Flex layout against small cases whose results follow CSS flexbox (each
// case notes the CSS it mirrors).

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ombrix/ui/div.hpp"
#include "ombrix/ui/layout.hpp"

namespace layout_test {

using namespace ombrix::ui;

namespace {

struct Node {
    Style style;
    std::vector<Node> children;
    std::optional<Size> measured;  // a leaf with fixed content size
};

Node N(Div&& d, std::vector<Node> children = {}) {
    return Node{d.style(), std::move(children), std::nullopt};
}
Node Leaf(Div&& d, Size content) {
    return Node{d.style(), {}, content};
}

LayoutId build(LayoutEngine& e, const Node& n, std::vector<LayoutId>& order) {
    std::vector<LayoutId> kids;
    std::vector<std::size_t> slots;
    for (const auto& c : n.children) {
        slots.push_back(order.size());
        order.push_back(0);
        kids.push_back(build(e, c, order));
        order[slots.back()] = kids.back();
    }
    if (n.measured) {
        Size content = *n.measured;
        return e.request_measured_layout(
            n.style, 16, 42,
            [content](auto, auto, AvailableSpace, AvailableSpace) { return content; });
    }
    return e.request_layout(n.style, 16, kids);
}

// Pre-order list of every descendant's layout id, so expectations can be
// written in tree order.
std::vector<LayoutId> preorder_ids(LayoutEngine& e, const Node& root, LayoutId& root_id) {
    std::vector<LayoutId> order;
    // Children are requested before parents; rebuild in pre-order.
    std::function<LayoutId(const Node&, std::vector<LayoutId>&)> rec =
        [&](const Node& n, std::vector<LayoutId>& out) {
            std::vector<LayoutId> kids;
            std::vector<std::vector<LayoutId>> sub(n.children.size());
            for (std::size_t i = 0; i < n.children.size(); ++i)
                kids.push_back(rec(n.children[i], sub[i]));
            for (std::size_t i = 0; i < n.children.size(); ++i) {
                out.push_back(kids[i]);
                out.insert(out.end(), sub[i].begin(), sub[i].end());
            }
            if (n.measured) {
                Size content = *n.measured;
                return e.request_measured_layout(
                    n.style, 16, 42,
                    [content](auto, auto, AvailableSpace, AvailableSpace) { return content; });
            }
            return e.request_layout(n.style, 16, kids);
        };
    root_id = rec(root, order);
    return order;
}

struct Case {
    std::string name;
    Node root;
    Size available;
    std::vector<Bounds> expected;  // every descendant in pre-order, root-relative
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

Bounds B(float x, float y, float w, float h) {
    return {{x, y}, {w, h}};
}

std::vector<Case> cases() {
    std::vector<Case> c;
    // flex: 1 and flex: 2 with basis 0 share 300 px as 1:2.
    c.push_back({"grow_ratio_basis_0",
                 N(div().flex_row().w(300).h(50),
                   {N(div().flex_grow(1).flex_basis(0)), N(div().flex_grow(2).flex_basis(0))}),
                 {800, 600},
                 {B(0, 0, 100, 50), B(100, 0, 200, 50)}});
    // Grow shares only the free space: bases 50 and 100 + 150 free / 2.
    c.push_back({"grow_from_basis",
                 N(div().flex_row().w(300).h(10),
                   {N(div().w(50).flex_grow()), N(div().w(100).flex_grow())}),
                 {800, 600},
                 {B(0, 0, 125, 10), B(125, 0, 175, 10)}});
    // Shrink weighted by shrink × basis: 200 and 200 in 300, shrink 1 and 3.
    c.push_back({"shrink_scaled_by_basis",
                 N(div().flex_row().w(300).h(10),
                   {N(div().w(200).flex_shrink(1)), N(div().w(200).flex_shrink(3))}),
                 {800, 600},
                 {B(0, 0, 175, 10), B(175, 0, 125, 10)}});
    // Shrink by basis size: 100 and 300 in 200 lose 50 and 150.
    c.push_back({"shrink_proportional_to_size",
                 N(div().flex_row().w(200).h(10), {N(div().w(100)), N(div().w(300))}),
                 {800, 600},
                 {B(0, 0, 50, 10), B(50, 0, 150, 10)}});
    // flex-shrink: 0 keeps its size and overflows.
    c.push_back({"shrink_0_overflows",
                 N(div().flex_row().w(100).h(10),
                   {N(div().w(80).flex_shrink_0()), N(div().w(80).flex_shrink_0())}),
                 {800, 600},
                 {B(0, 0, 80, 10), B(80, 0, 80, 10)}});
    // Three flex-1 items split evenly whatever their content.
    c.push_back(
        {"flex_1_even_split",
         N(div().flex_row().w(300).h(20),
           {Leaf(div().flex_1(), {10, 5}), Leaf(div().flex_1(), {120, 5}), N(div().flex_1())}),
         {800, 600},
         {B(0, 0, 100, 20), B(100, 0, 100, 20), B(200, 0, 100, 20)}});
    // max-width freezes one item; the other takes the rest.
    c.push_back(
        {"max_width_freezes",
         N(div().flex_row().w(300).h(10), {N(div().flex_grow().max_w(100)), N(div().flex_grow())}),
         {800, 600},
         {B(0, 0, 100, 10), B(100, 0, 200, 10)}});
    // min-width stops shrinking; the other shrinks further.
    c.push_back({"min_width_stops_shrink",
                 N(div().flex_row().w(300).h(10), {N(div().w(200).min_w(180)), N(div().w(200))}),
                 {800, 600},
                 {B(0, 0, 180, 10), B(180, 0, 120, 10)}});
    // gap between items.
    c.push_back(
        {"gap",
         N(div().flex_row().gap(10).w(300).h(10), {N(div().w(50)), N(div().w(50)), N(div().w(50))}),
         {800, 600},
         {B(0, 0, 50, 10), B(60, 0, 50, 10), B(120, 0, 50, 10)}});
    // flex-wrap: 100 px items with 10 px gaps wrap two per 300 px line; the
    // container grows to two lines.
    c.push_back(
        {"wrap_with_gap",
         N(div().items_start(), {N(div().flex_row().flex_wrap().gap(10).w(300).items_start(),
                                   {N(div().w(100).h(50)), N(div().w(100).h(50)),
                                    N(div().w(100).h(50)), N(div().w(100).h(40))})}),
         {800, 600},
         {B(0, 0, 300, 110), B(0, 0, 100, 50), B(110, 0, 100, 50), B(0, 60, 100, 50),
          B(110, 60, 100, 40)}});
    // With a definite height the lines share the free space equally
    // (align-content: normal): 10 + 45 and 0 + 45.
    c.push_back(
        {"wrap_lines_stretch",
         N(div().flex_row().flex_wrap().w(100).h(100), {N(div().w(60).h(10)), N(div().w(60))}),
         {800, 600},
         {B(0, 0, 60, 10), B(0, 55, 60, 45)}});
    // Percent sizes resolve against the parent's content box.
    c.push_back({"percent_sizes",
                 N(div().w(400).h(200).p(20), {N(div().w(relative(0.5f)).h(percent(25)))}),
                 {800, 600},
                 {B(20, 20, 180, 40)}});
    // A percentage basis.
    c.push_back({"percent_basis",
                 N(div().flex_row().w(400).h(10),
                   {N(div().flex_basis(percent(25))), N(div().flex_basis(percent(50)))}),
                 {800, 600},
                 {B(0, 0, 100, 10), B(100, 0, 200, 10)}});
    // margin-left: auto pushes to the end; margin: 0 auto centres.
    c.push_back({"auto_margin_main",
                 N(div().flex_row().w(300).h(20), {N(div().w(100).ml_auto())}),
                 {800, 600},
                 {B(200, 0, 100, 20)}});
    c.push_back({"auto_margins_centre",
                 N(div().flex_row().w(300).h(20), {N(div().w(100).mx_auto())}),
                 {800, 600},
                 {B(100, 0, 100, 20)}});
    // Auto margins on the cross axis override align-items.
    c.push_back({"auto_margin_cross",
                 N(div().flex_row().w(300).h(100),
                   {N(div().w(10).h(20).mt_auto()), N(div().w(10).h(20).my_auto())}),
                 {800, 600},
                 {B(0, 80, 10, 20), B(10, 40, 10, 20)}});
    // Auto margins absorb free space before justify-content.
    c.push_back({"auto_margin_beats_justify",
                 N(div().flex_row().justify_center().w(300).h(10),
                   {N(div().w(50)), N(div().w(50).ml_auto())}),
                 {800, 600},
                 {B(0, 0, 50, 10), B(250, 0, 50, 10)}});
    c.push_back({"justify_between",
                 N(div().flex_row().justify_between().w(300).h(10),
                   {N(div().w(50)), N(div().w(50)), N(div().w(50))}),
                 {800, 600},
                 {B(0, 0, 50, 10), B(125, 0, 50, 10), B(250, 0, 50, 10)}});
    c.push_back({"justify_center_items_center",
                 N(div().flex_row().justify_center().items_center().w(300).h(100),
                   {N(div().w(50).h(20)), N(div().w(50).h(40))}),
                 {800, 600},
                 {B(100, 40, 50, 20), B(150, 30, 50, 40)}});
    // Stretch is the default cross alignment.
    c.push_back(
        {"stretch_default",
         N(div().flex_col().w(200).h(100).p(10), {N(div().h(20)), N(div().h(20).self_end().w(30))}),
         {800, 600},
         {B(10, 10, 180, 20), B(160, 30, 30, 20)}});
    // An auto-height column: padding + children + gap.
    c.push_back({"column_auto_height",
                 N(div().items_start(), {N(div().flex_col().gap(5).p(10),
                                           {N(div().w(40).h(20)), N(div().w(60).h(30))})}),
                 {800, 600},
                 {B(0, 0, 80, 75), B(10, 10, 40, 20), B(10, 35, 60, 30)}});
    // Children of an auto-width row decide its width.
    c.push_back(
        {"row_shrink_to_content",
         N(div().flex_col().items_start(),
           {N(div().flex_row().p(4).border_1(), {N(div().w(30).h(10)), N(div().w(20).h(10))})}),
         {800, 600},
         {B(0, 0, 60, 20), B(5, 5, 30, 10), B(35, 5, 20, 10)}});
    // Flex items do not shrink below their content (min-width: auto) ...
    c.push_back({"min_content_auto_minimum",
                 N(div().flex_row().w(100).h(10), {Leaf(div(), {80, 10}), Leaf(div(), {80, 10})}),
                 {800, 600},
                 {B(0, 0, 80, 10), B(80, 0, 80, 10)}});
    // ... unless they clip (overflow hidden): min-width 0 then.
    c.push_back({"overflow_hidden_can_shrink",
                 N(div().flex_row().w(100).h(10), {Leaf(div().overflow_hidden(), {80, 10}),
                                                   Leaf(div().overflow_hidden(), {80, 10})}),
                 {800, 600},
                 {B(0, 0, 50, 10), B(50, 0, 50, 10)}});
    // Absolute insets against the parent's padding box.
    c.push_back(
        {"absolute_insets",
         N(div().relative().w(400).h(300).p(10),
           {N(div().absolute().top(10).left(20).right(30).h(50)),
            N(div().absolute().right(10).bottom(10).w(100).h(50)), N(div().absolute().inset_0())}),
         {800, 600},
         {B(20, 10, 350, 50), B(290, 240, 100, 50), B(0, 0, 400, 300)}});
    // An absolute child takes no room in the flow; without insets it sits at
    // the content-box start.
    c.push_back({"absolute_out_of_flow",
                 N(div().flex_row().w(200).h(50).p(5),
                   {N(div().absolute().w(10).h(10)), N(div().w(30).h(10))}),
                 {800, 600},
                 {B(5, 5, 10, 10), B(5, 5, 30, 10)}});
    // A max-height column makes its flexible children shrink.
    c.push_back({"max_height_column",
                 N(div().items_start(),
                   {N(div().flex_col().max_h(100).w(50),
                      {N(div().h(80).overflow_hidden()), N(div().h(80).overflow_hidden())})}),
                 {800, 600},
                 {B(0, 0, 50, 100), B(0, 0, 50, 50), B(0, 50, 50, 50)}});
    // Root fills the available size; display none takes no room.
    c.push_back({"display_none",
                 N(div().flex_row(), {N(div().w(50).hidden()), N(div().w(50))}),
                 {300, 40},
                 {B(0, 0, 0, 0), B(0, 0, 50, 40)}});
    // Rems are 16 px.
    c.push_back({"rems",
                 N(div().flex_row(), {N(div().w(rems(2)).h(rems(1)).self_start())}),
                 {300, 40},
                 {B(0, 0, 32, 16)}});
    return c;
}

}  // namespace

class FlexLayout : public ::testing::TestWithParam<Case> {};

TEST_P(FlexLayout, MatchesCss) {
    const Case& c = GetParam();
    LayoutEngine e;
    e.begin_frame();
    LayoutId root;
    auto ids = preorder_ids(e, c.root, root);
    e.compute_layout(root, c.available);
    ASSERT_EQ(ids.size(), c.expected.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        Bounds got = e.bounds(ids[i]);
        Bounds want = c.expected[i];
        EXPECT_NEAR(got.origin.x, want.origin.x, 0.01) << c.name << " node " << i;
        EXPECT_NEAR(got.origin.y, want.origin.y, 0.01) << c.name << " node " << i;
        EXPECT_NEAR(got.size.width, want.size.width, 0.01) << c.name << " node " << i;
        EXPECT_NEAR(got.size.height, want.size.height, 0.01) << c.name << " node " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FlexLayout, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

TEST(LayoutCache, UnchangedTreeIsTakenFromTheCache) {
    LayoutEngine e;
    auto tree = N(div().flex_col().size_full(),
                  {N(div().flex_row().h(40), {N(div().w(100)), N(div().flex_1())}),
                   N(div().flex_1().flex_row(), {N(div().w(200)), N(div().flex_1())})});
    for (int frame = 0; frame < 2; ++frame) {
        e.begin_frame();
        LayoutId root;
        preorder_ids(e, tree, root);
        e.compute_layout(root, {800, 600});
        if (frame == 0)
            EXPECT_GT(e.stats().computed, 0u);
        else {
            EXPECT_EQ(e.stats().computed, 0u);
            EXPECT_EQ(e.stats().cache_hits, 1u);  // the root, whole subtree copied
        }
        e.end_frame();
    }
    // A changed leaf is laid out again with its ancestors; the rest comes
    // from the cache and lands in the same place.
    auto changed = tree;
    changed.children[1].children[0].style.width = px(250);
    e.begin_frame();
    LayoutId root;
    auto ids = preorder_ids(e, changed, root);
    e.compute_layout(root, {800, 600});
    EXPECT_GT(e.stats().cache_hits, 0u);
    EXPECT_EQ(e.bounds(ids[4]).size.width, 250);  // the changed item
    EXPECT_EQ(e.bounds(ids[5]).origin.x, 250);    // its sibling moved
    EXPECT_EQ(e.bounds(ids[2]).size.width, 700);  // untouched row
}

// A frame answered whole from the cache (nothing changed) must not forget
// the subtrees under the root: the next changed frame lays out only the
// changed path, as it would right after the first frame.
TEST(LayoutCache, UnchangedFrameKeepsSubtreesForTheNextChange) {
    auto tree = N(div().flex_col().size_full(),
                  {N(div().flex_row().h(40), {N(div().w(100)), N(div().flex_1())}),
                   N(div().flex_1().flex_row(), {N(div().w(200)), N(div().flex_1())})});
    auto changed = tree;
    changed.children[1].children[0].style.width = px(250);
    auto computed_after = [&](int unchanged_frames) {
        LayoutEngine e;
        for (int frame = 0; frame < 1 + unchanged_frames; ++frame) {
            e.begin_frame();
            LayoutId root;
            preorder_ids(e, tree, root);
            e.compute_layout(root, {800, 600});
            e.end_frame();
        }
        e.begin_frame();
        LayoutId root;
        auto ids = preorder_ids(e, changed, root);
        e.compute_layout(root, {800, 600});
        EXPECT_EQ(e.bounds(ids[4]).size.width, 250);
        EXPECT_EQ(e.bounds(ids[2]).size.width, 700);
        return e.stats().computed;
    };
    const size_t direct = computed_after(0);
    EXPECT_EQ(computed_after(1), direct);
    EXPECT_EQ(computed_after(3), direct);
}
}  // namespace layout_test
