/*
 * Drives the sample view in a 1280 by 820 test window on a manual clock, looking elements up by id
 * to check layout, painting and input. One test checks the first frame and its PNG; the other
 * sends clicks, a scroll and typed text in sequence, each step building on the state the one
 * before left. Both bind the sample keys before making the view and save their images to one
 * temporary folder.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "ombrix/ui/sample_view.hpp"
#include "ombrix/ui/test_window.hpp"
#include "ombrix/ui/ui.hpp"

namespace sample_view_test {

using namespace ombrix::ui;

namespace {

std::filesystem::path out_dir() {
    auto dir = std::filesystem::temp_directory_path() / "ombrix_ui_tests";
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace

TEST(SampleView, RendersToPng) {
    App app({.manual_clock = true});
    bind_sample_keys(app);
    auto view = make_sample_view(app);
    TestWindow w(app, view, {1280, 820});

    auto header = w.find("header");
    ASSERT_TRUE(header);
    EXPECT_EQ(header->bounds, (Bounds{{0, 0}, {1280, 44}}));
    auto sidebar = w.find("sidebar");
    ASSERT_TRUE(sidebar);
    EXPECT_EQ(sidebar->bounds.size.width, 220);
    EXPECT_EQ(sidebar->bounds.origin.y, 44);
    auto status = w.find("status");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->bounds.bottom(), 820);
    EXPECT_EQ(status->text, "10000 rows · selected 3 · clicks 0");

    // Only the rows in view exist.
    EXPECT_TRUE(w.find("row-0"));
    EXPECT_FALSE(w.find("row-100"));

    auto path = out_dir() / "sample_view.png";
    ASSERT_TRUE(w.save_png(path.string()));
    EXPECT_GT(std::filesystem::file_size(path), 10000u);
    // The header background is painted.
    EXPECT_EQ(w.pixel_at({600, 5}), 0x181825ffu);
}

TEST(SampleView, ClickScrollAndType) {
    App app({.manual_clock = true});
    bind_sample_keys(app);
    auto view = make_sample_view(app);
    TestWindow w(app, view, {1280, 820});

    ASSERT_TRUE(w.click("new-btn"));
    EXPECT_EQ(w.find("status")->text, "10000 rows · selected 3 · clicks 1");

    // Rows are 28 px tall, so 2800 px puts row-100 exactly at the list's top and leaves row-0 out
    // of view.
    ASSERT_TRUE(w.scroll("rows", {0, 28 * 100}));
    EXPECT_FALSE(w.find("row-0"));
    auto row = w.find("row-100");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->bounds.top(), w.find("rows")->bounds.top());
    ASSERT_TRUE(w.click("row-101"));
    EXPECT_EQ(w.find("status")->text, "10000 rows · selected 101 · clicks 1");

    w.click("sample-input");
    w.type_text("Hi ");
    w.ime_preedit("ni", 2);
    EXPECT_EQ(view.read(app).input.read(app).text(), "Hi ni");
    w.ime_commit("你");
    // The commit replaced the marked "ni", so backspace removes the whole three-byte 你 and "a"
    // lands right after "Hi ".
    w.type_keys("backspace a");
    w.run_until_parked();
    EXPECT_EQ(view.read(app).input.read(app).text(), "Hi a");
    ASSERT_TRUE(w.save_png((out_dir() / "sample_view_after_input.png").string()));
}
}  // namespace sample_view_test
