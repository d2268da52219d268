// Element memory is recycled between frames: blocks of every size come back
// for elements of that size, and elements alive together never share one.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ombrix/ui/ui.hpp"

namespace element_memory_test {

using namespace ombrix::ui;

namespace {

// An element of `N` payload bytes filled with one value.
template <std::size_t N>
class Filled final : public Element {
public:
    explicit Filled(unsigned char v) { bytes_.fill(v); }
    LayoutId request_layout(Window& w) override { return w.request_layout(Style{}, {}); }
    void paint(Bounds, Window&) override {}
    bool all(unsigned char v) const {
        for (unsigned char b : bytes_)
            if (b != v) return false;
        return true;
    }

private:
    std::array<unsigned char, N> bytes_{};
};

}  // namespace

TEST(ElementMemory, RecycledBlocksNeverMixSizesOrLiveElements) {
    std::set<const void*> first_frame;
    for (int frame = 0; frame < 3; ++frame) {
        std::vector<std::unique_ptr<Element>> live;
        std::vector<const Filled<8>*> small;
        std::vector<const Filled<500>*> middle;
        std::vector<const Filled<2000>*> large;  // past the recycled sizes
        for (int i = 0; i < 200; ++i) {
            auto v = static_cast<unsigned char>(i);
            auto a = std::make_unique<Filled<8>>(v);
            auto b = std::make_unique<Filled<500>>(v);
            auto c = std::make_unique<Filled<2000>>(v);
            small.push_back(a.get());
            middle.push_back(b.get());
            large.push_back(c.get());
            live.push_back(std::move(a));
            live.push_back(std::move(b));
            live.push_back(std::move(c));
            live.push_back(std::make_unique<Text>("text " + std::to_string(i)));
        }
        std::set<const void*> addresses;
        for (const auto& e : live) addresses.insert(e.get());
        EXPECT_EQ(addresses.size(), live.size()) << "two live elements share a block";
        for (int i = 0; i < 200; ++i) {
            auto v = static_cast<unsigned char>(i);
            EXPECT_TRUE(small[i]->all(v) && middle[i]->all(v) && large[i]->all(v)) << i;
        }
        if (frame == 0) {
            first_frame = addresses;
        } else {
            // The frame before freed these blocks: this frame takes them again.
            std::size_t reused = 0;
            for (const void* p : addresses) reused += first_frame.contains(p) ? 1 : 0;
            EXPECT_GE(reused, 600u);
        }
    }
}
}  // namespace element_memory_test
