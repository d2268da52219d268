// Rich text: runs flow as one text, wrap inside themselves, and answer the
// mouse over the pieces of lines they cover.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ombrix/ui/test_window.hpp"
#include "ombrix/ui/ui.hpp"

namespace rich_text_test {

using namespace ombrix::ui;

namespace {

struct Scripted {
    std::function<AnyElement(Window&)> build;
    AnyElement render(Window& w, Context<Scripted>&) { return build(w); }
};

constexpr float kSize = 16, kLine = 24;

struct Fixture {
    App app{App::Options{.manual_clock = true}};
    Entity<Scripted> view;
    std::unique_ptr<TestWindow> window;

    void open(std::function<std::vector<TextSpan>()> spans, float width) {
        view = app.make<Scripted>([&](Context<Scripted>&) {
            return Scripted{[spans, width](Window&) -> AnyElement {
                return div()
                    .id("para")
                    .flex_col()
                    .w(px(width))
                    .text_size(px(kSize))
                    .line_height(px(kLine))
                    .text_color(rgb(0x202020))
                    .child(rich_text(spans()));
            }};
        });
        window = std::make_unique<TestWindow>(app, view, Size{800, 400});
        window->window().set_record_elements(true);
        window->draw();
    }
    // The rows of the plain text as one string, wrapped like the element.
    std::shared_ptr<const TextLayout> plain_rows(const std::string& text, float width) {
        return app.text_system().layout_text(text, Font{}, kSize, {}, width + 0.5f);
    }
};

std::string joined(const std::vector<std::string>& parts) {
    std::string s;
    for (const auto& p : parts) s += p;
    return s;
}

}  // namespace

// A run starts where the text before it ended, on that line, and the
// paragraph takes as many lines as the plain text would.
TEST(RichText, RunsContinueOnTheLineWhereTheRunBeforeEnded) {
    struct Case {
        const char* name;
        std::vector<std::string> parts;  // the middle one is the link
        float width;
    };
    const std::string filler =
        "A long sentence that fills more than one line of this narrow paragraph before ";
    const std::vector<Case> cases = {
        {"short", {"Back to ", "Welcome", "."}, 600},
        {"after a wrapped run", {filler, "the linked note", ", then more words after it."}, 300},
        {"link that wraps inside itself",
         {"Intro words ", "a link whose words run past the end of the line", " and on."},
         260},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        auto parts = c.parts;
        f.open(
            [parts] {
                std::vector<TextSpan> spans;
                spans.push_back(span(parts[0]));
                spans.push_back(span(parts[1]).named("link").color(rgb(0x8839ef)).pointer());
                spans.push_back(span(parts[2]));
                return spans;
            },
            c.width);
        std::optional<ElementRecord> para;
        for (const auto& r : f.window->window().element_records())
            if (r.kind == "text") para = r;
        auto link = f.window->find("link");
        ASSERT_TRUE(para && link);
        EXPECT_EQ(link->text, parts[1]);
        auto rows = f.plain_rows(joined(parts), c.width);
        EXPECT_EQ(para->bounds.size.height, kLine * static_cast<float>(rows->rows.size()));
        // The link's first piece: on the row holding its first byte, at the
        // x where that byte stands.
        std::size_t at = parts[0].size();
        std::size_t r = 0;
        while (r + 1 < rows->rows.size() && rows->rows[r + 1].start <= at) ++r;
        const auto& row = rows->rows[r];
        EXPECT_NEAR(link->bounds.origin.y, para->bounds.origin.y + kLine * static_cast<float>(r),
                    0.01);
        EXPECT_NEAR(link->bounds.origin.x,
                    para->bounds.origin.x + row.shaped.x_for_index(at - row.start), 0.5);
    }
}

// Every piece of a wrapped run takes clicks and shows the hover colour and
// cursor; text around it does not.
TEST(RichText, EveryPieceOfAWrappedRunAnswersTheMouse) {
    Fixture f;
    auto clicks = std::make_shared<int>(0);
    auto downs = std::make_shared<int>(0);
    auto hovers = std::make_shared<std::vector<bool>>();
    const std::string before = "Some words first ";
    const std::string link = "a link that is long enough to wrap onto the next line";
    f.open(
        [&, clicks, downs, hovers] {
            std::vector<TextSpan> spans;
            spans.push_back(span(before));
            spans.push_back(
                span(link)
                    .named("link")
                    .pointer()
                    .hover_text_color(rgb(0xff0000))
                    .on_click([clicks](const ClickEvent&, Window&, App&) { ++*clicks; })
                    .on_hover([hovers](bool on, Window&, App&) { hovers->push_back(on); }));
            spans.push_back(span(" end."));
            return spans;
        },
        240);
    f.window->window().set_record_elements(true);
    f.window->draw();
    auto para = f.window->find("para");
    auto rows = f.plain_rows(before + link + " end.", 240);
    ASSERT_GE(rows->rows.size(), 2u);
    // A point inside the link on each row it covers.
    std::vector<Point> inside;
    for (std::size_t r = 0; r < rows->rows.size(); ++r) {
        const auto& row = rows->rows[r];
        std::size_t from = std::max(before.size(), row.start);
        std::size_t to = std::min(before.size() + link.size(), row.start + row.shaped.len());
        if (from >= to) continue;
        float x =
            (row.shaped.x_for_index(from - row.start) + row.shaped.x_for_index(to - row.start)) / 2;
        inside.push_back({para->bounds.origin.x + x,
                          para->bounds.origin.y + kLine * (static_cast<float>(r) + 0.5f)});
    }
    ASSERT_GE(inside.size(), 2u);
    for (const Point& p : inside) {
        f.window->mouse_move(p);
        EXPECT_EQ(f.window->window().cursor_style(), CursorStyle::PointingHand);
        EXPECT_TRUE(f.window->find("link")->hovered);
        EXPECT_EQ(f.window->find("link")->style.text.color, rgb(0xff0000));
        f.window->click_at(p);
    }
    EXPECT_EQ(*clicks, static_cast<int>(inside.size()));
    // Moving between pieces of the run is no new hover.
    EXPECT_EQ(*hovers, std::vector<bool>{true});
    // The words before the link are plain text.
    Point plain{para->bounds.origin.x + 4, para->bounds.origin.y + kLine / 2};
    f.window->mouse_move(plain);
    EXPECT_EQ(f.window->window().cursor_style(), CursorStyle::Arrow);
    EXPECT_FALSE(f.window->find("link")->hovered);
    f.window->click_at(plain);
    EXPECT_EQ(*clicks, static_cast<int>(inside.size()));
    EXPECT_EQ(*downs, 0);
}

// A press on a run bubbles to the element around it unless the run's
// handler stops it; the paragraph's text reads in order.
TEST(RichText, PressesBubbleUnlessStoppedAndTextReadsInOrder) {
    Fixture f;
    auto log = std::make_shared<std::vector<std::string>>();
    f.view = f.app.make<Scripted>([&](Context<Scripted>&) {
        return Scripted{[log](Window&) -> AnyElement {
            std::vector<TextSpan> spans;
            spans.push_back(span("Run "));
            spans.push_back(
                span("code")
                    .family("DejaVu Sans Mono")
                    .size(12)
                    .on_chip({rgb(0x313244), rgb(0x45475a), 4})
                    .on_left_mouse_down([log](const MouseDownEvent&, Window&, App& app) {
                        log->push_back("code");
                        app.stop_propagation();
                    }));
            spans.push_back(span(" and "));
            spans.push_back(span("bold").weight(FontWeight{700}).named("bold").pointer());
            spans.push_back(span("."));
            return div()
                .id("para")
                .w(px(400))
                .text_size(px(kSize))
                .on_mouse_down(MouseButton::Left, [log](const MouseDownEvent&, Window&,
                                                        App&) { log->push_back("para"); })
                .child(rich_text(std::move(spans)));
        }};
    });
    f.window = std::make_unique<TestWindow>(f.app, f.view, Size{800, 400});
    f.window->window().set_record_elements(true);
    f.window->draw();
    EXPECT_EQ(f.window->find("para")->text, "Run code and bold.");
    std::optional<ElementRecord> code;
    for (const auto& r : f.window->window().element_records())
        if (r.kind == "run" && r.text == "code") code = r;
    ASSERT_TRUE(code);
    f.window->click_at(code->bounds.center());
    f.window->click("bold");
    EXPECT_EQ(*log, (std::vector<std::string>{"code", "para"}));
}
}  // namespace rich_text_test
