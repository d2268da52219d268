// Entities, events, observers, timers and background work.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ombrix/ui/test_window.hpp"
#include "ombrix/ui/ui.hpp"

namespace entity_test {

using namespace ombrix::ui;
using namespace std::chrono_literals;

namespace {

// Each test builds its own App with a manual clock, so a timer becomes due only when the test
// advances the time. State lives in entities and changes inside update closures, which may emit
// events, call notify or start tasks. The tests then read the entity, a captured local or the
// drawn text to see when the effects arrived. Subscriptions and tasks are owned handles, so
// several tests drop, cancel or detach one and check whether its callback still runs.
struct Saved {
    std::string path;
};
struct Renamed {
    int n;
};

struct Document {
    std::string text;
    // Set at the end of the update closure; true would mean the panel had logged an event before
    // the closure returned.
    bool subscriber_ran_inside_update = false;
};

struct Panel {
    std::vector<std::string> seen;
    // Held by the panel, so delivery lasts as long as the panel keeps it.
    Subscription sub;
};

struct Counter {
    int ticks = 0;
    // Owns the running interval; assigning an empty Task over it cancels the timer.
    Task task;
    AnyElement render(Window&, Context<Counter>&) {
        return div().id("count").child(std::to_string(ticks));
    }
};

}  // namespace

TEST(Entities, EventsArriveAfterTheEmittersUpdate) {
    App app({.manual_clock = true});
    auto doc = app.make_value(Document{});
    auto panel = app.make<Panel>([&](Context<Panel>& cx) {
        Panel p;
        p.sub = cx.subscribe<Saved>(doc, [](Panel& self, const Entity<Document>& emitter,
                                            const Saved& e, Context<Panel>& c) {
            self.seen.push_back("saved " + e.path + " " + emitter.read(c.app()).text);
        });
        return p;
    });
    // Points into the panel's own vector, so the log can be checked inside the document's update
    // without going through the panel entity. It is good only while the panel lives.
    std::vector<std::string>* seen = nullptr;
    panel.update(app, [&](Panel& p, Context<Panel>&) { seen = &p.seen; });

    doc.update(app, [&](Document& d, Context<Document>& cx) {
        d.text = "first";
        cx.emit(Saved{"a.md"});
        cx.emit(Renamed{1});  // nobody listens to this type
        d.text = "second";
        d.subscriber_ran_inside_update = !seen->empty();
    });
    EXPECT_FALSE(doc.read(app).subscriber_ran_inside_update);
    // Delivered once the update finished, so the subscriber sees the final text.
    EXPECT_EQ(*seen, (std::vector<std::string>{"saved a.md second"}));
}

TEST(Entities, DroppedSubscriptionsStopAndDetachedOnesLive) {
    App app({.manual_clock = true});
    auto doc = app.make_value(Document{});
    int received = 0;
    {
        // The handle lives to the end of this block, so the first emit is counted and the one
        // after the block is not.
        auto sub = app.subscribe<Saved>(
            doc, [&](const Entity<Document>&, const Saved&, App&) { ++received; });
        doc.update(app, [](Document&, Context<Document>& cx) { cx.emit(Saved{}); });
    }
    doc.update(app, [](Document&, Context<Document>& cx) { cx.emit(Saved{}); });
    EXPECT_EQ(received, 1);

    app.subscribe<Saved>(doc, [&](const Entity<Document>&, const Saved&, App&) { ++received; })
        .detach();
    doc.update(app, [](Document&, Context<Document>& cx) { cx.emit(Saved{}); });
    EXPECT_EQ(received, 2);
}

TEST(Entities, ObserversSeeNotifyAndWeakHandlesExpire) {
    App app({.manual_clock = true});
    auto doc = app.make_value(Document{});
    int notified = 0;
    auto obs = app.observe(doc, [&](const Entity<Document>&, App&) { ++notified; });
    doc.update(app, [](Document&, Context<Document>& cx) {
        cx.notify();
        cx.notify();  // coalesced
    });
    EXPECT_EQ(notified, 1);

    WeakEntity<Document> weak = doc.downgrade();
    EXPECT_TRUE(weak.upgrade());
    // This was the last strong handle. The weak one does not keep the document alive, so upgrade
    // comes back empty and update reports failure instead of running its closure.
    doc = {};
    EXPECT_FALSE(weak.upgrade());
    EXPECT_FALSE(weak.update(app, [](Document&, Context<Document>&) {}));
}

TEST(Entities, NotifyRedrawsOnlyWindowsShowingTheEntity) {
    App app({.manual_clock = true});
    auto counter = app.make_value(Counter{});
    auto other = app.make_value(Document{});
    TestWindow w(app, counter, {100, 50});
    EXPECT_FALSE(w.window().needs_frame());
    other.update(app, [](Document&, Context<Document>& cx) { cx.notify(); });
    EXPECT_FALSE(w.window().needs_frame());
    counter.update(app, [](Counter& c, Context<Counter>& cx) {
        c.ticks = 7;
        cx.notify();
    });
    EXPECT_TRUE(w.window().needs_frame());
    // The text is already 7 though the test never calls draw, so find looks at a tree built after
    // the notify.
    EXPECT_EQ(w.find("count")->text, "7");
}

TEST(Timers, OneShotAndFixedDelayIntervals) {
    App app({.manual_clock = true});
    auto counter = app.make_value(Counter{});
    TestWindow w(app, counter, {100, 50});
    std::vector<long> fired_at;
    // The callback sees the clock at its own due time: the advances below add up to 540 ms, yet it
    // logs 500.
    auto once = app.timer(500ms, [&](App& a) {
        fired_at.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(a.now()).count());
    });
    counter.update(app, [](Counter& c, Context<Counter>& cx) {
        c.task = cx.interval(90ms, [](Counter& self, Context<Counter>& cx2) {
            ++self.ticks;
            cx2.notify();
        });
    });
    w.advance_clock(89ms);
    EXPECT_EQ(counter.read(app).ticks, 0);
    w.advance_clock(1ms);
    EXPECT_EQ(counter.read(app).ticks, 1);
    EXPECT_EQ(w.find("count")->text, "1");
    // Another 450 ms holds five periods, due at 180, 270, 360, 450 and 540 ms, which makes 6
    // ticks. One long advance runs each due tick instead of merging them.
    w.advance_clock(450ms);
    EXPECT_EQ(counter.read(app).ticks, 6);
    EXPECT_EQ(fired_at, std::vector<long>{500});

    // Dropping the task cancels it.
    counter.update(app, [](Counter& c, Context<Counter>&) { c.task = Task(); });
    w.advance_clock(1s);
    EXPECT_EQ(counter.read(app).ticks, 6);
    EXPECT_EQ(fired_at.size(), 1u);
}

TEST(Timers, EntityTimersEndWithTheEntity) {
    App app({.manual_clock = true});
    int runs = 0;
    auto counter = app.make_value(Counter{});
    counter.update(app, [&](Counter&, Context<Counter>& cx) {
        // Detaching leaves no handle to cancel by, so the interval's life depends on the counter
        // entity alone.
        cx.interval(650ms, [&](Counter&, Context<Counter>&) { ++runs; }).detach();
    });
    app.advance_clock(1300ms);
    EXPECT_EQ(runs, 2);
    counter = {};
    // Periods of 650 ms would fit three more times into these 2 s, but the entity is gone and runs
    // stays at 2.
    app.advance_clock(2s);
    EXPECT_EQ(runs, 2);
}

TEST(Executors, BackgroundResultsComeBackToTheInterfaceThread) {
    App app({.manual_clock = true});
    auto doc = app.make_value(Document{});
    auto ui_thread = std::this_thread::get_id();
    std::thread::id work_thread, then_thread;
    doc.update(app, [&](Document&, Context<Document>& cx) {
        // The first callable runs on another thread and is given no entity. Its string is passed
        // to the second, which runs on the interface thread and may change the document.
        cx.background(
              [&] {
                  work_thread = std::this_thread::get_id();
                  return std::string("loaded");
              },
              [&](Document& d, std::string result, Context<Document>&) {
                  then_thread = std::this_thread::get_id();
                  d.text = result;
              })
            .detach();
    });
    // Both callables have finished once this returns, so the thread ids and the text can be read.
    app.run_until_parked();
    EXPECT_EQ(doc.read(app).text, "loaded");
    EXPECT_NE(work_thread, ui_thread);
    EXPECT_EQ(then_thread, ui_thread);

    // A cancelled task's result is dropped.
    doc.update(app, [&](Document&, Context<Document>& cx) {
        auto t = cx.background([] { return std::string("late"); },
                               [](Document& d, std::string r, Context<Document>&) { d.text = r; });
        t.cancel();
    });
    app.run_until_parked();
    EXPECT_EQ(doc.read(app).text, "loaded");

    // Foreground jobs run at the next turn of the loop, in order.
    std::string order;
    app.defer([&](App&) { order += "a"; });
    app.defer([&](App&) { order += "b"; });
    EXPECT_EQ(order, "");
    app.run_until_parked();
    EXPECT_EQ(order, "ab");
}
}  // namespace entity_test
