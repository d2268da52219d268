// Mouse routing, hover, scrolling, focus, key contexts and actions.
#include <fmt/format.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ombrix/ui/key_release.hpp"
#include "ombrix/ui/test_window.hpp"
#include "ombrix/ui/ui.hpp"

namespace events_test {

using namespace ombrix::ui;

namespace {

namespace test_actions {
// Sends simulated mouse, wheel and key input through a TestWindow and checks which handlers ran
// and in what order. The window tests use a fixture whose view calls a stored closure to build its
// tree, with handlers that append strings to one shared log. A test sends input and then takes the
// log, which also empties it, so the next step starts fresh. The key tests extend that fixture
// with two nested focusable elements, contexts and bindings, so that focus decides where a
// keystroke goes.
OMBRIX_ACTION(test, Save)
OMBRIX_ACTION(test, Up)
OMBRIX_ACTION(test, Quit)
}  // namespace test_actions

using Log = std::shared_ptr<std::vector<std::string>>;

// A view whose tree is given by a function, rebuilt every frame.
struct Scripted {
    // Runs on every render with the live window, so it can read current state and register window
    // listeners while it builds.
    std::function<AnyElement(Window&)> build;
    AnyElement render(Window& w, Context<Scripted>&) { return build(w); }
};

// Members are destroyed in reverse order: the window goes first, then the view, and the app they
// depend on goes last.
struct Fixture {
    App app{App::Options{.manual_clock = true}};
    Log log = std::make_shared<std::vector<std::string>>();
    Entity<Scripted> view;
    std::unique_ptr<TestWindow> window;

    // Moves the closure into the view, which keeps calling it, so anything it captures by
    // reference must outlive the view. Creating the window draws a frame, so build has already run
    // when this returns.
    void open(std::function<AnyElement(Window&)> build, Size size = {400, 300}) {
        view = app.make<Scripted>([&](Context<Scripted>&) { return Scripted{std::move(build)}; });
        window = std::make_unique<TestWindow>(app, view, size);
    }
    // The generic first parameter lets one handler serve presses, releases and clicks. It holds
    // its own copy of the log pointer and the text. With stop set it logs first and then ends
    // propagation, so the stopping handler still shows up in the log.
    auto logger(std::string what, bool stop = false) {
        return [log = log, what, stop](const auto&, Window&, App& app) {
            log->push_back(what);
            if (stop) app.stop_propagation();
        };
    }
    // Copies and then clears instead of swapping in a new vector, because existing handlers hold a
    // pointer to this one.
    std::vector<std::string> take() {
        auto out = *log;
        log->clear();
        return out;
    }
};

using Strings = std::vector<std::string>;

}  // namespace

TEST(MouseRouting, MouseDownBubblesFromInnermost) {
    Fixture f;
    f.open([&](Window&) {
        return div()
            .id("outer")
            .size_full()
            .on_mouse_down(MouseButton::Left, f.logger("outer"))
            .child(div().id("inner").size(100).on_mouse_down(MouseButton::Left, f.logger("inner")));
    });
    // The point is inside the 100 px inner box and so inside both elements; (200, 200) below is
    // inside the outer one only.
    f.window->mouse_down({50, 50});
    EXPECT_EQ(f.take(), (Strings{"inner", "outer"}));
    f.window->mouse_down({200, 200});
    EXPECT_EQ(f.take(), (Strings{"outer"}));
    // Other buttons reach only their own handlers.
    f.window->mouse_down({50, 50}, MouseButton::Right);
    EXPECT_EQ(f.take(), Strings{});
}

TEST(MouseRouting, StopPropagationEndsBubbling) {
    Fixture f;
    f.open([&](Window&) {
        return div()
            .size_full()
            .on_mouse_down(MouseButton::Left, f.logger("outer"))
            .child(div().id("inner").size(100).on_mouse_down(MouseButton::Left,
                                                             f.logger("inner", true)));
    });
    f.window->mouse_down({50, 50});
    EXPECT_EQ(f.take(), (Strings{"inner"}));
}

TEST(MouseRouting, ChildStoppingMouseDownCancelsParentClick) {
    Fixture f;
    f.open([&](Window&) {
        return div()
            .id("backdrop")
            .size_full()
            .on_click(f.logger("backdrop click"))
            .child(div()
                       .id("card")
                       .size(100)
                       .on_mouse_down(MouseButton::Left, f.logger("card down", true))
                       .on_click(f.logger("card click")))
            .child(div().id("plain").size(50).on_click(f.logger("plain click")));
    });
    // Stopping the press at the card keeps it from the backdrop, which then gets no click on
    // release. The card's own click still runs.
    f.window->click("card");
    EXPECT_EQ(f.take(), (Strings{"card down", "card click"}));
    // Without a stop both clicks run, innermost first.
    f.window->click("plain");
    EXPECT_EQ(f.take(), (Strings{"plain click", "backdrop click"}));
    f.window->click_at({300, 250});
    EXPECT_EQ(f.take(), (Strings{"backdrop click"}));
}

TEST(MouseRouting, ClickNeedsDownAndUpOnTheSameElement) {
    Fixture f;
    f.open([&](Window&) {
        return div()
            .flex_row()
            .size_full()
            .child(div().id("a").size(100).on_click(f.logger("a")))
            .child(div().id("b").size(100).on_click(f.logger("b")));
    });
    // The first box spans x from 0 to 100 and the second from 100 to 200, so this press starts in
    // one and ends in the other, and neither gets a click.
    f.window->mouse_down({50, 50});
    f.window->mouse_up({150, 50});
    EXPECT_EQ(f.take(), Strings{});
    // Moving 10 px between press and release does not matter while both points are in the same
    // box.
    f.window->mouse_down({150, 50});
    f.window->mouse_up({160, 60});
    EXPECT_EQ(f.take(), (Strings{"b"}));
}

TEST(MouseRouting, MouseUpOutsideReachesTheElement) {
    Fixture f;
    f.open([&](Window&) {
        return div().size_full().child(div()
                                           .id("a")
                                           .size(100)
                                           .on_mouse_up(MouseButton::Left, f.logger("up"))
                                           .on_mouse_up_out(MouseButton::Left, f.logger("up out")));
    });
    f.window->mouse_down({50, 50});
    f.window->mouse_up({50, 50});
    EXPECT_EQ(f.take(), (Strings{"up"}));
    f.window->mouse_down({50, 50});
    // The release lands outside the 100 px square, so the out handler runs in place of the plain
    // one.
    f.window->mouse_up({250, 250});
    EXPECT_EQ(f.take(), (Strings{"up out"}));
}

TEST(MouseRouting, OverlayTakesEventsFromWhatLiesBeneath) {
    Fixture f;
    f.open([&](Window&) {
        return div()
            .relative()
            .size_full()
            .child(div().id("under").size(200).on_mouse_down(MouseButton::Left, f.logger("under")))
            .child(div().id("overlay").absolute().inset_0().on_mouse_down(MouseButton::Left,
                                                                          f.logger("overlay")));
    });
    // Both siblings cover this point. The later one lies on top and gets the press alone without
    // any stop, since bubbling goes to ancestors and not to siblings beneath.
    f.window->mouse_down({50, 50});
    EXPECT_EQ(f.take(), (Strings{"overlay"}));
}

TEST(MouseRouting, ClippedChildIsNotHitOutsideItsParent) {
    Fixture f;
    // The inner row keeps its 300 px width because it may not shrink, so it reaches 200 px past
    // the clipping box.
    f.open([&](Window&) {
        return div()
            .size_full()
            .on_mouse_down(MouseButton::Left, f.logger("root"))
            .child(div().id("clip").size(100).overflow_hidden().child(
                div().w(300).h(50).flex_shrink_0().on_mouse_down(MouseButton::Left,
                                                                 f.logger("wide"))));
    });
    f.window->mouse_down({50, 20});
    EXPECT_EQ(f.take(), (Strings{"wide", "root"}));
    // x = 250 is within the row's 300 px layout but beyond the 100 px clip, so only the root is
    // hit.
    f.window->mouse_down({250, 20});
    EXPECT_EQ(f.take(), (Strings{"root"}));
}

TEST(MouseRouting, WindowListenersSeeDragsAnywhere) {
    Fixture f;
    // Shared by the build closure and the handlers, so a flag set by one event is seen by the next
    // build.
    auto dragging = std::make_shared<bool>(false);
    f.open([&, dragging](Window& w) {
        // The listeners are registered by the build only while a drag is on. Each handler that
        // changes the flag must therefore call refresh, or no new build would add them or leave
        // them out.
        if (*dragging) {
            w.on_window_mouse_move([log = f.log](const MouseMoveEvent& e, Window&, App&) {
                log->push_back("move " + std::to_string(static_cast<int>(e.position.x)));
            });
            w.on_window_mouse_up([log = f.log, dragging](const MouseUpEvent&, Window& w2, App&) {
                log->push_back("release");
                *dragging = false;
                w2.refresh();
            });
        }
        return div().size_full().child(div().id("handle").size(20).on_mouse_down(
            MouseButton::Left, [dragging](const MouseDownEvent&, Window& w2, App&) {
                *dragging = true;
                w2.refresh();
            }));
    });
    // Two steps put the moves at x = (10 + 390) / 2 = 200 and at 390. Both are far outside the 20
    // px handle, so only window listeners can see them.
    f.window->drag({10, 10}, {390, 290}, 2);
    EXPECT_EQ(f.take(), (Strings{"move 200", "move 390", "release"}));
}

TEST(Hover, HoverStyleAndCursorFollowThePointer) {
    Fixture f;
    f.open([&](Window&) {
        return div().size_full().child(div()
                                           .id("btn")
                                           .size(50)
                                           .bg(rgb(0x111111))
                                           .cursor(CursorStyle::PointingHand)
                                           .hover([](StyleBuilder& s) { s.bg(rgb(0x89b4fa)); })
                                           .on_hover([log = f.log](bool h, Window&, App&) {
                                               log->push_back(h ? "enter" : "leave");
                                           }));
    });
    EXPECT_EQ(f.window->find("btn")->style.background, rgb(0x111111));
    f.window->mouse_move({10, 10});
    EXPECT_EQ(f.window->find("btn")->style.background, rgb(0x89b4fa));
    EXPECT_TRUE(f.window->find("btn")->hovered);
    EXPECT_EQ(f.window->window().cursor_style(), CursorStyle::PointingHand);
    // Pixels read as red, green, blue, alpha, so the 24-bit hover colour comes back with an opaque
    // ff at the end.
    EXPECT_EQ(f.window->pixel_at({10, 10}), 0x89b4faffu);
    f.window->mouse_move({200, 200});
    EXPECT_EQ(f.window->find("btn")->style.background, rgb(0x111111));
    EXPECT_EQ(f.window->window().cursor_style(), CursorStyle::Arrow);
    // One enter and one leave: looking the button up in between adds no further hover calls.
    EXPECT_EQ(f.take(), (Strings{"enter", "leave"}));
}

TEST(Scrolling, OffsetIsKeptPerIdAndClamped) {
    Fixture f;
    // Rows that may not shrink keep their 30 px, so 20 of them make 600 px of content in a 100 px
    // box.
    f.open([&](Window&) {
        std::vector<AnyElement> rows;
        for (int i = 0; i < 20; ++i)
            rows.push_back(div().id(fmt::format("r{}", i)).h(30).flex_shrink_0());
        return div().size_full().child(div()
                                           .id("scroller")
                                           .flex_col()
                                           .h(100)
                                           .w_full()
                                           .overflow_y_scroll()
                                           .children(std::move(rows)));
    });
    EXPECT_EQ(f.window->find("r3")->bounds.top(), 90);
    // Row 3 starts at 3 × 30 = 90, so scrolling by 45 leaves its top at 45.
    EXPECT_TRUE(f.window->scroll("scroller", {0, 45}));
    EXPECT_EQ(f.window->find("r3")->bounds.top(), 45);
    f.window->draw();  // the offset survives new frames
    EXPECT_EQ(f.window->find("r3")->bounds.top(), 45);
    // The offset is cut to 600 - 100 = 500, which puts the last row's bottom at 600 - 500 = 100.
    f.window->scroll("scroller", {0, 10000});
    EXPECT_EQ(f.window->find("r19")->bounds.bottom(), 100);  // clamped at the end
    // At the end the wheel is not taken, so it may go on to an outer scroller.
    EXPECT_FALSE(f.window->scroll("scroller", {0, 10}));
}

TEST(UniformList, BuildsOnlyVisibleRows) {
    Fixture f;
    // Records the half-open row range of each builder call, so the test can tell how much was
    // built and not only what is shown.
    auto built = std::make_shared<std::vector<std::pair<std::size_t, std::size_t>>>();
    // The build closure takes a copy, yet scrolling through this one moves the list, so copies
    // share their state.
    ScrollHandle handle;
    f.open([&, built, handle](Window&) {
        return div().size_full().flex_col().child(
            uniform_list(
                "list", 10000,
                [built](std::size_t a, std::size_t b, Window&, App&) {
                    built->emplace_back(a, b);
                    std::vector<AnyElement> rows;
                    for (std::size_t i = a; i < b; ++i)
                        rows.push_back(
                            div().id(fmt::format("row{}", i)).h(20).child(std::to_string(i)));
                    return rows;
                })
                .track_scroll(handle)
                .h(200)
                .w_full());
    });
    // Row 0 is built once to measure, then the 10 visible rows.
    ASSERT_FALSE(built->empty());
    EXPECT_EQ(built->back(), (std::pair<std::size_t, std::size_t>{0, 10}));
    // A 200 px view over 20 px rows touches at most 11 of them, when it cuts a row at each end.
    for (auto [a, b] : *built) EXPECT_LE(b - a, 11u);
    EXPECT_TRUE(f.window->find("row9"));
    EXPECT_FALSE(f.window->find("row10"));

    built->clear();
    // At offset 1010 the first row touched is 1010 / 20 = 50, half hidden. The view ends at 1210,
    // inside row 60, so the range ends at 61. Row 51 starts at 1020 - 1010 = 10.
    f.window->scroll("list", {0, 1010});
    EXPECT_EQ(built->back(), (std::pair<std::size_t, std::size_t>{50, 61}));
    EXPECT_EQ(f.window->find("row51")->bounds.top(), 10);

    // Takes effect at the next draw, which places the last row's bottom on the view's lower edge
    // at 200.
    handle.scroll_to_item(9999);
    f.window->draw();
    EXPECT_EQ(f.window->find("row9999")->bounds.bottom(), 200);
    handle.scroll_to_item(9995);  // already visible: nothing moves
    f.window->draw();
    EXPECT_EQ(f.window->find("row9999")->bounds.bottom(), 200);
}

TEST(Keys, ParsesKeystrokes) {
    // Pairs a spelling with the form unparse should give. In the table cmd comes back as ctrl and
    // key names come back in lower case. In "cmd--" the first dash separates and the second is the
    // key itself.
    struct Case {
        const char* text;
        const char* canonical;
    };
    for (Case c :
         {Case{"cmd-shift-s", "ctrl-shift-s"}, Case{"ctrl-`", "ctrl-`"}, Case{"escape", "escape"},
          Case{"alt-enter", "alt-enter"}, Case{"cmd--", "ctrl--"}, Case{"cmd-+", "ctrl-+"},
          Case{"F5", "f5"}, Case{"shift-Tab", "shift-tab"}, Case{"cmd-/", "ctrl-/"}}) {
        auto k = Keystroke::parse(c.text);
        ASSERT_TRUE(k) << c.text;
        EXPECT_EQ(k->unparse(), c.canonical);
    }
    // These have no key at all, a modifier with no key after it, an unknown modifier or an unknown
    // key name; parse gives an empty result for each.
    for (const char* bad : {"", "cmd-", "ctrl-shift-", "hyper-x", "foo"}) {
        EXPECT_FALSE(Keystroke::parse(bad)) << bad;
    }
    // A typed shift-+ matches a binding written "cmd-+".
    Keystroke typed{{.control = true, .shift = true}, "+", "+"};
    EXPECT_TRUE(typed.matches(*Keystroke::parse("cmd-+")));
    // For a letter, shift still counts: ctrl-shift-s does not match a binding written without
    // shift, so the two can be bound apart.
    Keystroke shifted_s{{.control = true, .shift = true}, "s", ""};
    EXPECT_FALSE(shifted_s.matches(*Keystroke::parse("cmd-s")));
}

TEST(Keys, BadBindingsAreReported) {
    App app({.manual_clock = true});
    // One binding is good. The second has no key after its modifier and the third has a context
    // expression that ends in an operator. The call reports failure but keeps the good one, hence
    // a count of 1.
    auto r = app.bind_keys({KeyBinding("cmd-s", test_actions::Save{}),
                            KeyBinding("cmd-", test_actions::Save{}),
                            KeyBinding("up", test_actions::Up{}, "Editor &&")});
    EXPECT_FALSE(r);
    EXPECT_EQ(app.keymap().bindings().size(), 1u);
}

namespace {

// Root (focus, context "Workspace") holding an editor (focus, context
// "MarkdownEditor").
struct KeyFixture : Fixture {
    // Base members are built first, so app already exists when it is asked for these handles. They
    // outlast the elements, which are rebuilt on each render and attach to them again.
    FocusHandle root_focus = app.focus_handle();
    FocusHandle editor_focus = app.focus_handle();

    KeyFixture() {
        // Only Save is registered, the one action a test builds from its name; Up and Quit are
        // bound without it.
        app.register_action<test_actions::Save>();
        EXPECT_TRUE(app.bind_keys({KeyBinding("cmd-s", test_actions::Save{}),
                                   KeyBinding("up", test_actions::Up{}, "MarkdownEditor"),
                                   KeyBinding("cmd-q", test_actions::Quit{})}));
        // The closure captures this, so the fixture has to stay at its address while the window
        // can still draw.
        open([this](Window&) {
            return div()
                .id("root")
                .size_full()
                .track_focus(root_focus)
                .key_context("Workspace")
                .on_action<test_actions::Save>([log = log](const test_actions::Save&, Window&,
                                                           App&) { log->push_back("root save"); })
                .on_key_down([log = log](const KeyDownEvent& e, Window&, App&) {
                    // Reached by keys that no binding took: x gets here, while cmd-s becomes an
                    // action instead.
                    log->push_back("root key " + e.keystroke.unparse());
                })
                .on_action<KeyReleased>([log = log](const KeyReleased& e, Window&, App&) {
                    // A key release arrives as an action, so it is hooked with on_action and
                    // bubbles like one.
                    log->push_back("root release " + e.keystroke.unparse());
                })
                .child(div()
                           .id("editor")
                           .size(100)
                           .track_focus(editor_focus)
                           .key_context("MarkdownEditor")
                           .on_action<test_actions::Up>(
                               [log = log](const test_actions::Up&, Window&, App&) {
                                   log->push_back("editor up");
                               }));
        });
    }
};

}  // namespace

TEST(Keys, BindingsFollowTheFocusedPath) {
    KeyFixture f;
    f.editor_focus.focus(f.window->window());
    f.window->draw();
    EXPECT_TRUE(f.editor_focus.is_focused(f.window->window()));
    // True for the focused element's ancestor and, as the next line shows, for the focused element
    // itself.
    EXPECT_TRUE(f.root_focus.contains_focused(f.window->window()));
    EXPECT_TRUE(f.editor_focus.contains_focused(f.window->window()));
    EXPECT_EQ(f.window->window().focused_key_contexts(), (Strings{"Workspace", "MarkdownEditor"}));

    // The first key matches the editor's own binding. The second becomes Save, which the editor
    // does not handle, so it bubbles to the root. The last has no binding and goes on as a plain
    // key.
    f.window->type_keys("up cmd-s x");
    EXPECT_EQ(f.take(), (Strings{"editor up", "root save", "root key x"}));

    // With the root focused the editor's bindings do not apply: the key
    // goes on to the root's key-down handler.
    f.root_focus.focus(f.window->window());
    f.window->type_keys("up");
    EXPECT_EQ(f.take(), (Strings{"root key up"}));
    // The reverse of contains_focused: the editor counts as within focus because its ancestor, the
    // root, holds it.
    EXPECT_TRUE(f.editor_focus.within_focused(f.window->window()));
}

TEST(Keys, UnhandledActionsReachTheAppAndClicksMoveFocus) {
    KeyFixture f;
    // No element handles Quit, so the action passes the root and ends at this handler on the app.
    f.app.on_action<test_actions::Quit>(
        [log = f.log](const test_actions::Quit&, App&) { log->push_back("app quit"); });
    f.window->type_keys("cmd-q");
    EXPECT_EQ(f.take(), (Strings{"app quit"}));

    f.window->click("editor");
    EXPECT_TRUE(f.editor_focus.is_focused(f.window->window()));
    // The editor is 100 px square, so this point falls on the root alone and focus moves there.
    f.window->click_at({300, 250});
    EXPECT_TRUE(f.root_focus.is_focused(f.window->window()));

    // Actions dispatched by name, as menus do.
    auto save = f.app.actions().build("test::Save");
    ASSERT_TRUE(save);
    // The root has focus by now, so its Save handler is the one that runs.
    EXPECT_TRUE(f.window->dispatch_action(*save));
    EXPECT_EQ(f.take(), (Strings{"root save"}));
}

TEST(Keys, DeeperContextBindingsWinOverGlobalOnes) {
    KeyFixture f;
    f.app.on_action<test_actions::Quit>(
        [log = f.log](const test_actions::Quit&, App&) { log->push_back("app quit"); });
    // With the editor focused both escape bindings apply and the one tied to its context wins.
    // With the root focused that context is not on the path, which leaves only Quit.
    ASSERT_TRUE(f.app.bind_keys({KeyBinding("escape", test_actions::Up{}, "MarkdownEditor"),
                                 KeyBinding("escape", test_actions::Quit{})}));
    f.editor_focus.focus(f.window->window());
    f.window->type_keys("escape");
    EXPECT_EQ(f.take(), (Strings{"editor up"}));
    f.root_focus.focus(f.window->window());
    f.window->type_keys("escape");
    EXPECT_EQ(f.take(), (Strings{"app quit"}));
}

TEST(Keys, ReleasesFollowTheFocusedPath) {
    KeyFixture f;
    f.editor_focus.focus(f.window->window());
    f.window->draw();
    // The focused editor has no release handler, so the release travels up to the root. No
    // key-down was sent, so the log holds this one entry.
    EXPECT_TRUE(f.window->key_up(*Keystroke::parse("space")));
    EXPECT_EQ(f.take(), (Strings{"root release space"}));
}
}  // namespace events_test
