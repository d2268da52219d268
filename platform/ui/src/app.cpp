/*
 * Runs the UI's update loop. Changes to entities are queued as effects and drained when the
 * outermost update ends, while run_pending takes turns running background results, deferred work,
 * modal work and due timers. Worker threads exchange jobs and results with that loop through
 * mutex-guarded queues, and a job's result is a function that run_pending calls. Host hooks wake
 * the loop and arm its next timer; advance_clock and run_until_parked drive the same turns
 * directly.
 */
#include "ombrix/ui/app.hpp"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "ombrix/ui/text_system.hpp"
#include "ombrix/ui/window.hpp"
#include "qt_support.hpp"

namespace ombrix::ui {

namespace detail {
void report_double_lease(EntityId id) {
    std::fprintf(stderr, "ombrix ui: entity %llu updated while already being updated\n",
                 static_cast<unsigned long long>(id));
}
}  // namespace detail

Clock::Clock(bool manual) : manual_(manual), start_(std::chrono::steady_clock::now()) {}

// Real time is measured from construction on the steady clock, so changes to the system time
// cannot move timer deadlines.
Duration Clock::now() const {
    if (manual_) return manual_now_;
    return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now() - start_);
}

// The queues declared before mu are used without a lock and belong to the UI thread. Jobs,
// completions, in_flight and stopping are guarded by mu, and so is replacing hooks, because
// workers copy hooks.wake.
struct App::Impl {
    // The shared pointer keeps the entity's slot alive until the effect is drained. A notification
    // carries no type or payload; those are set for events.
    struct Effect {
        bool is_event = false;
        std::shared_ptr<detail::EntitySlotBase> entity;
        std::type_index type = typeid(void);
        std::shared_ptr<const void> event;
    };
    struct Timer {
        std::optional<Duration> period;
        std::function<void(App&)> fn;
        std::shared_ptr<detail::TaskState> state;
    };
    using TimerKey = std::pair<Duration::rep, std::uint64_t>;

    std::vector<Window*> windows;
    std::deque<Effect> effects;
    // Entities with a notification still in effects, so repeated notifies collapse into one.
    std::unordered_set<EntityId> pending_notifies;
    bool flushing = false;
    std::unordered_map<EntityId, std::vector<std::shared_ptr<detail::ListenerRecord>>>
        event_listeners;
    std::unordered_map<EntityId, std::vector<std::shared_ptr<detail::ListenerRecord>>> observers;
    std::deque<std::function<void(App&)>> deferred;
    // Work that runs a nested event loop; run at update depth zero.
    std::deque<std::function<void(App&)>> modal;
    // A turn of the loop was asked for while an update was running (a
    // nested event loop inside it); it runs when the update ends.
    bool turn_put_off = false;
    // Ordered by deadline, then by sequence number. Two timers due at 100 get keys such as (100,
    // 1) and (100, 2), so both are kept and fire in the order they were scheduled.
    std::map<TimerKey, Timer> timers;
    std::uint64_t timer_seq = 0;
    FocusId last_focus = 0;
    PlatformHooks hooks;
    std::unique_ptr<TextSystem> text_system;
    int background_threads = 2;

    // Background pool.
    std::mutex mu;
    std::condition_variable work_cv;
    std::condition_variable done_cv;
    std::deque<
        std::pair<std::function<std::function<void(App&)>()>, std::shared_ptr<detail::TaskState>>>
        jobs;
    std::deque<std::pair<std::function<void(App&)>, std::shared_ptr<detail::TaskState>>>
        completions;
    // Jobs queued or running. It drops only after a job's result is in completions, so zero means
    // no result is still on its way.
    int in_flight = 0;
    bool stopping = false;
    std::vector<std::thread> threads;

    void worker() {
        for (;;) {
            std::pair<std::function<std::function<void(App&)>()>,
                      std::shared_ptr<detail::TaskState>>
                job;
            {
                std::unique_lock lock(mu);
                work_cv.wait(lock, [&] { return stopping || !jobs.empty(); });
                // Stopping does not discard the queue: a worker leaves only once no jobs are left.
                if (stopping && jobs.empty()) return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            std::function<void(App&)> then;
            if (!job.second->cancelled) {
                // An exception leaving a thread's function would terminate the process. A failed
                // job is logged and leaves then empty, so nothing is queued for it.
                try {
                    then = job.first();
                } catch (const std::exception& e) {
                    std::fprintf(stderr, "ombrix ui: background job failed: %s\n", e.what());
                } catch (...) {
                    std::fprintf(stderr, "ombrix ui: background job failed\n");
                }
            }
            std::function<void()> wake;
            {
                std::lock_guard lock(mu);
                if (then) completions.emplace_back(std::move(then), job.second);
                // Cancelled and failed jobs are counted down too, or run_until_parked would wait
                // forever. Doing this under the same lock as the push keeps a finished job from
                // looking as if it had no result.
                --in_flight;
                wake = hooks.wake;
            }
            done_cv.notify_all();
            // Called on the worker thread from a copy, with mu released, so a hook that takes mu
            // again does not deadlock.
            if (wake) wake();
        }
    }
};

App::App() : App(Options{}) {}

App::App(Options options) : impl_(std::make_unique<Impl>()), clock_(options.manual_clock) {
    ensure_gui_application();
    // With no threads a posted job would never run, so at least one is kept.
    impl_->background_threads = std::max(1, options.background_threads);
    impl_->text_system = std::make_unique<TextSystem>();
    if (options.load_bundled_fonts) {
        (void)impl_->text_system->load_fonts_from(bundled_fonts_dir());
    }
}

// Workers use impl_ through this, so they must be joined before it is destroyed. The flag is set
// under mu so that a worker about to wait cannot miss it.
App::~App() {
    {
        std::lock_guard lock(impl_->mu);
        impl_->stopping = true;
    }
    impl_->work_cv.notify_all();
    for (auto& t : impl_->threads) t.join();
}

// The queue has no lock, so call this on the UI thread; other threads hand work back through the
// function a background job returns. The work waits for a later pass of run_pending even when no
// update is running.
void App::defer(std::function<void(App&)> f) {
    impl_->deferred.push_back(std::move(f));
    if (impl_->hooks.wake) impl_->hooks.wake();
}

// Unlike deferred work, this runs without an update around it, so a nested event loop inside it
// can still run timers and tasks.
void App::defer_modal(std::function<void(App&)> f) {
    impl_->modal.push_back(std::move(f));
    if (impl_->hooks.wake) impl_->hooks.wake();
}

Task App::schedule_timer(Duration first, std::optional<Duration> period,
                         std::function<void(App&)> f) {
    auto state = std::make_shared<detail::TaskState>();
    Duration deadline = now() + first;
    impl_->timers.emplace(Impl::TimerKey{deadline.count(), ++impl_->timer_seq},
                          Impl::Timer{period, std::move(f), state});
    if (impl_->hooks.arm_timer) {
        // Arms for the earliest timer, which need not be the new one. An overdue deadline gives a
        // negative wait, for example 50 - 80 = -30, which is clamped to 0.
        Duration wait = Duration(impl_->timers.begin()->first.first) - now();
        impl_->hooks.arm_timer(std::max(wait, Duration(0)));
    }
    return Task(state);
}

Task App::timer(Duration delay, std::function<void(App&)> f) {
    return schedule_timer(delay, std::nullopt, std::move(f));
}

Task App::interval(Duration period, std::function<void(App&)> f) {
    return schedule_timer(period, period, std::move(f));
}

Task App::interval(Duration first_delay, Duration period, std::function<void(App&)> f) {
    return schedule_timer(first_delay, period, std::move(f));
}

void App::post_background(std::function<std::function<void(App&)>()> job,
                          std::shared_ptr<detail::TaskState> state) {
    {
        std::lock_guard lock(impl_->mu);
        // Threads start with the first job, so an app that never posts one has none.
        if (impl_->threads.empty()) {
            for (int i = 0; i < impl_->background_threads; ++i)
                impl_->threads.emplace_back([this] { impl_->worker(); });
        }
        impl_->jobs.emplace_back(std::move(job), std::move(state));
        // Counted under the lock that publishes the job, before a worker can take it and count it
        // down.
        ++impl_->in_flight;
    }
    impl_->work_cv.notify_one();
}

FocusHandle App::focus_handle() {
    // Incremented first, so the first handle gets 1 and the initial 0 is not given out.
    return FocusHandle(++impl_->last_focus);
}

// Not all or nothing: valid bindings are added even when others fail, and the failures are joined
// into one error.
core::VoidResult App::bind_keys(std::vector<KeyBinding> bindings) {
    std::string errors;
    for (auto& b : bindings) {
        if (!b.valid()) {
            if (!errors.empty()) errors += "; ";
            errors += b.error()->message();
            continue;
        }
        keymap_.add(std::move(b));
    }
    if (!errors.empty()) return core::fail("Invalid key bindings: " + errors);
    return {};
}

bool App::dispatch_global_action(const AnyAction& action) {
    // The handler registered last is tried first, and only one runs.
    for (auto it = global_actions_.rbegin(); it != global_actions_.rend(); ++it) {
        if (it->type == action.type()) {
            it->fn(action, *this);
            return true;
        }
    }
    return false;
}

void App::refresh_windows() {
    for (Window* w : impl_->windows) w->refresh();
}

void App::quit() {
    if (impl_->hooks.quit) impl_->hooks.quit();
}

TextSystem& App::text_system() {
    return *impl_->text_system;
}

void App::set_platform_hooks(PlatformHooks hooks) {
    // Workers copy hooks.wake under this mutex, so replacing the hooks without it would be a data
    // race.
    std::lock_guard lock(impl_->mu);
    impl_->hooks = std::move(hooks);
}

void App::activate_windows_showing(EntityId id) {
    for (Window* w : impl_->windows) {
        if (w->shows_entity(id)) w->activate();
    }
}

void App::add_window(Window* w) {
    // The pointer is not owned. It must be removed before the window dies, since flush_effects and
    // refresh_windows call through it.
    impl_->windows.push_back(w);
}

void App::remove_window(Window* w) {
    std::erase(impl_->windows, w);
}

void App::begin_update() {
    ++update_depth_;
}

void App::end_update() {
    // Only the outermost update flushes: after two begins, the first end leaves depth 1 and
    // returns, and the second reaches 0.
    if (--update_depth_ != 0) return;
    flush_effects();
    // The flag is cleared before waking, so one postponed turn causes one wake however often
    // run_pending was refused.
    if (std::exchange(impl_->turn_put_off, false) && impl_->hooks.wake) impl_->hooks.wake();
}

void App::queue_notify(const std::shared_ptr<detail::EntitySlotBase>& entity) {
    // Already queued and not yet drained, so this call adds nothing. Events are not merged this
    // way; each is delivered.
    if (!impl_->pending_notifies.insert(entity->id).second) return;
    impl_->effects.push_back({false, entity, typeid(void), nullptr});
    if (update_depth_ == 0) flush_effects();
}

void App::queue_event(const std::shared_ptr<detail::EntitySlotBase>& emitter, std::type_index type,
                      std::shared_ptr<const void> event) {
    impl_->effects.push_back({true, emitter, type, std::move(event)});
    if (update_depth_ == 0) flush_effects();
}

std::shared_ptr<detail::ListenerRecord> App::add_event_listener(EntityId emitter) {
    auto r = std::make_shared<detail::ListenerRecord>();
    // The table and the caller share this record. flush_effects skips it while it has no callback
    // and removes it once active is false.
    impl_->event_listeners[emitter].push_back(r);
    return r;
}

std::shared_ptr<detail::ListenerRecord> App::add_observer(EntityId observed) {
    auto r = std::make_shared<detail::ListenerRecord>();
    impl_->observers[observed].push_back(r);
    return r;
}

void App::flush_effects() {
    // A callback may queue more effects. They join the same queue and the loop already running
    // picks them up, so delivery does not recurse.
    if (impl_->flushing) return;
    impl_->flushing = true;
    while (!impl_->effects.empty()) {
        Impl::Effect e = std::move(impl_->effects.front());
        impl_->effects.pop_front();
        EntityId id = e.entity->id;
        auto& table = e.is_event ? impl_->event_listeners : impl_->observers;
        if (!e.is_event) {
            // Erased before any listener runs, so a listener that notifies the same entity again
            // queues a new effect instead of being ignored.
            impl_->pending_notifies.erase(id);
            for (Window* w : impl_->windows) w->entity_notified(id);
        }
        auto it = table.find(id);
        if (it == table.end()) continue;
        // Copy: callbacks may subscribe more listeners.
        auto listeners = it->second;
        for (auto& l : listeners) {
            // Checked for each call because an earlier callback in this pass may have deactivated
            // a listener that the copy still holds.
            if (!l->active || !l->callback) continue;
            if (e.is_event && l->event_type != e.type) continue;
            // Raised so that updates made inside the callback count as nested. It is lowered
            // directly because end_update would also try to flush.
            ++update_depth_;
            bool keep = l->callback(e.event.get(), e.entity);
            --update_depth_;
            if (!keep) l->active = false;
        }
        // Looked up again because a callback may have added listeners and rehashed the table,
        // which would invalidate the iterator.
        auto& live = table[id];
        std::erase_if(live, [](const auto& l) { return !l->active; });
        if (live.empty()) table.erase(id);
    }
    impl_->flushing = false;
}

void App::run_pending() {
    // A nested event loop inside an update (a modal dialog opened by a
    // handler) must not run timers and tasks that update the entity being
    // updated; they wait until that update ends.
    if (update_depth_ > 0) {
        impl_->turn_put_off = true;
        return;
    }
    // Background results.
    std::deque<std::pair<std::function<void(App&)>, std::shared_ptr<detail::TaskState>>> done;
    {
        // Taking the whole batch lets the callbacks run without mu, so they can post new jobs.
        // Results that arrive meanwhile wait for the next turn.
        std::lock_guard lock(impl_->mu);
        done.swap(impl_->completions);
    }
    for (auto& [fn, state] : done) {
        // The worker checked this before running the job, but the task may have been cancelled
        // since.
        if (state->cancelled) continue;
        // One update per function, so its effects are delivered before the next function starts.
        begin_update();
        fn(*this);
        end_update();
    }
    // Foreground jobs queued so far (new ones wait for the next turn).
    auto deferred = std::move(impl_->deferred);
    // A moved-from deque has an unspecified state, so it is emptied explicitly before callbacks
    // add to it.
    impl_->deferred.clear();
    for (auto& fn : deferred) {
        begin_update();
        fn(*this);
        end_update();
    }
    // Modal work, outside every update.
    auto modal = std::move(impl_->modal);
    impl_->modal.clear();
    for (auto& fn : modal) fn(*this);
    // Due timers.
    while (!impl_->timers.empty() && impl_->timers.begin()->first.first <= now().count()) {
        // Taken out of the map before it runs, so the callback can add timers freely. A cancelled
        // timer is dropped here and not put back.
        auto node = impl_->timers.extract(impl_->timers.begin());
        Impl::Timer& t = node.mapped();
        if (t.state->cancelled) continue;
        begin_update();
        t.fn(*this);
        end_update();
        if (t.period && !t.state->cancelled) {
            // Fixed delay: the next run is measured from the end of this one.
            Duration next = now() + *t.period;
            // A timer with period 100, due at 100, that starts late at 130 and runs for 20 is next
            // due at 250. The new sequence number places it behind timers already waiting for the
            // same moment.
            impl_->timers.emplace(Impl::TimerKey{next.count(), ++impl_->timer_seq},
                                  Impl::Timer{t.period, std::move(t.fn), t.state});
        }
    }
    if (!impl_->timers.empty() && impl_->hooks.arm_timer) {
        Duration wait = Duration(impl_->timers.begin()->first.first) - now();
        impl_->hooks.arm_timer(std::max(wait, Duration(0)));
    }
}

// Steps through deadlines instead of jumping, so callbacks see the time they were due. From 0,
// advancing 25 with an interval of 10 fires at 10 and 20 and ends at 25.
void App::advance_clock(Duration d) {
    Duration target = now() + d;
    // Fire timers one by one at their own deadlines.
    while (!impl_->timers.empty() && impl_->timers.begin()->first.first <= target.count()) {
        Duration deadline(impl_->timers.begin()->first.first);
        if (deadline > now()) clock_.advance(deadline - now());
        // May add timers; those due by the target fire in this same loop.
        run_pending();
    }
    if (target > now()) clock_.advance(target - now());
    // Runs even when no timer was due, so deferred work and finished background jobs are handled
    // as well.
    run_pending();
}

void App::run_until_parked() {
    // The limit stops work that keeps deferring itself from looping forever.
    for (int round = 0; round < 10000; ++round) {
        {
            std::unique_lock lock(impl_->mu);
            // Blocks until every posted job has finished, so the check below sees all results. A
            // job that never returns would hang here.
            impl_->done_cv.wait(lock, [&] { return impl_->in_flight == 0; });
        }
        bool pending;
        {
            std::lock_guard lock(impl_->mu);
            pending = !impl_->completions.empty();
        }
        // Timers are not considered: a waiting timer does not keep this going, and the clock is
        // not moved.
        if (!pending && impl_->deferred.empty() && impl_->modal.empty()) break;
        run_pending();
    }
}

}  // namespace ombrix::ui
