#pragma once

// Entities, contexts, events, tasks and timers.
//
// An entity is a value of type T owned by the App and reached through
// handles: `Entity<T>` keeps it alive, `WeakEntity<T>` does not. All access
// goes through `update`, which gives exclusive access to the value and a
// `Context<T>` for notifying, emitting events, subscribing and scheduling.
// Effects (events, notifications) are queued and delivered once the
// outermost update has finished, so a subscriber never runs inside the
// emitter's update.

#include <cassert>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <type_traits>
#include <utility>
#include <vector>

#include "ombrix/core/error.hpp"
#include "ombrix/ui/action.hpp"
#include "ombrix/ui/focus.hpp"

namespace ombrix::ui {

class App;
class Window;
class TextSystem;
template <typename T>
class Context;
template <typename T>
class Entity;
template <typename T>
class WeakEntity;

using EntityId = std::uint64_t;
using Duration = std::chrono::nanoseconds;

namespace detail {

struct EntitySlotBase {
    EntityId id = 0;
    bool leased = false;
    virtual ~EntitySlotBase() = default;
};

template <typename T>
struct EntitySlot final : EntitySlotBase {
    std::optional<T> value;
};

struct TaskState {
    bool cancelled = false;
    bool detached = false;
};

struct ListenerRecord {
    std::type_index event_type = typeid(void);
    // Returns false when the listening side is gone and the record can go.
    std::function<bool(const void* event, const std::shared_ptr<EntitySlotBase>& source)> callback;
    bool active = true;
};

void report_double_lease(EntityId id);

}  // namespace detail

// Keeps a subscription or observation alive; dropping it ends the
// subscription unless `detach` was called.
class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::weak_ptr<detail::ListenerRecord> record)
        : record_(std::move(record)) {}
    Subscription(Subscription&& o) noexcept : record_(std::move(o.record_)) { o.record_.reset(); }
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            cancel();
            record_ = std::move(o.record_);
            o.record_.reset();
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { cancel(); }

    // Lets the subscription live as long as both entities do.
    void detach() { record_.reset(); }

private:
    void cancel() {
        if (auto r = record_.lock()) r->active = false;
        record_.reset();
    }
    std::weak_ptr<detail::ListenerRecord> record_;
};

// A scheduled timer, interval, foreground or background job. Dropping the
// task cancels it unless `detach` was called.
class [[nodiscard]] Task {
public:
    Task() = default;
    explicit Task(std::shared_ptr<detail::TaskState> state) : state_(std::move(state)) {}
    Task(Task&& o) noexcept = default;
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            cancel();
            state_ = std::move(o.state_);
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() {
        if (state_ && !state_->detached) state_->cancelled = true;
    }

    void detach() {
        if (state_) state_->detached = true;
        state_.reset();
    }
    void cancel() {
        if (state_) state_->cancelled = true;
        state_.reset();
    }
    bool is_cancelled() const { return !state_ || state_->cancelled; }

private:
    std::shared_ptr<detail::TaskState> state_;
};

template <typename T>
class Entity {
public:
    Entity() = default;
    explicit Entity(std::shared_ptr<detail::EntitySlot<T>> slot) : slot_(std::move(slot)) {}

    EntityId entity_id() const { return slot_ ? slot_->id : 0; }
    explicit operator bool() const { return slot_ != nullptr; }
    friend bool operator==(const Entity& a, const Entity& b) { return a.slot_ == b.slot_; }

    // Exclusive access: `f(T&, Context<T>&)`. Effects queued inside are
    // delivered when the outermost update returns.
    template <typename F>
    decltype(auto) update(App& app, F&& f) const;

    // Read-only access outside an update.
    const T& read(const App&) const { return *slot_->value; }

    WeakEntity<T> downgrade() const;
    const std::shared_ptr<detail::EntitySlot<T>>& slot() const { return slot_; }

private:
    std::shared_ptr<detail::EntitySlot<T>> slot_;
};

template <typename T>
class WeakEntity {
public:
    WeakEntity() = default;
    explicit WeakEntity(std::weak_ptr<detail::EntitySlot<T>> slot, EntityId id)
        : slot_(std::move(slot)), id_(id) {}

    EntityId entity_id() const { return id_; }
    std::optional<Entity<T>> upgrade() const {
        if (auto s = slot_.lock()) return Entity<T>(std::move(s));
        return std::nullopt;
    }
    // Runs `f(T&, Context<T>&)` when the entity still exists; returns
    // whether it did.
    template <typename F>
    bool update(App& app, F&& f) const {
        auto e = upgrade();
        if (!e) return false;
        e->update(app, std::forward<F>(f));
        return true;
    }

private:
    std::weak_ptr<detail::EntitySlot<T>> slot_;
    EntityId id_ = 0;
};

template <typename T>
WeakEntity<T> Entity<T>::downgrade() const {
    return WeakEntity<T>(slot_, entity_id());
}

// Where timers read the time: the real steady clock, or a manual clock
// that tests advance.
class Clock {
public:
    explicit Clock(bool manual);
    Duration now() const;
    void advance(Duration d) { manual_now_ += d; }
    bool manual() const { return manual_; }

private:
    bool manual_;
    std::chrono::steady_clock::time_point start_;
    Duration manual_now_{0};
};

// What the host platform lets the App do: wake the interface thread from
// any thread, arm a timer for the next deadline, quit.
struct PlatformHooks {
    std::function<void()> wake;  // thread-safe
    std::function<void(Duration delay)> arm_timer;
    std::function<void()> quit;
};

class App {
public:
    struct Options {
        // Timers follow `advance_clock` instead of the real clock.
        bool manual_clock = false;
        int background_threads = 2;
        // Load the fonts of assets/fonts so layout is machine-independent.
        bool load_bundled_fonts = true;
    };

    App();
    explicit App(Options options);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Creates an entity from `build(Context<T>&) -> T`.
    template <typename T, typename F>
    Entity<T> make(F&& build);
    // Creates an entity holding `value`.
    template <typename T>
    Entity<T> make_value(T value) {
        return make<T>([&](Context<T>&) { return std::move(value); });
    }

    // Subscribes `f(const Entity<U>&, const E&, App&)` to events of type E.
    template <typename E, typename U, typename F>
    Subscription subscribe(const Entity<U>& emitter, F&& f);
    // Calls `f(const Entity<U>&, App&)` after each notify of the entity.
    template <typename U, typename F>
    Subscription observe(const Entity<U>& observed, F&& f);

    // Runs `f(App&)` on the interface thread at the next turn of the loop
    // (a foreground task); `spawn` is the same.
    void defer(std::function<void(App&)> f);
    void spawn(std::function<void(App&)> f) { defer(std::move(f)); }
    // Runs `f(App&)` at the next turn of the loop outside every entity
    // update, for work that spins a nested event loop (a native modal
    // dialog). While it runs, timers, tasks and frames go on as usual and
    // may update any entity; `f` updates entities itself when it is done.
    void defer_modal(std::function<void(App&)> f);
    // True while an entity update (or a task, timer or event delivery) runs.
    bool in_update() const { return update_depth_ > 0; }
    // One-shot timer: `f(App&)` after `delay`.
    Task timer(Duration delay, std::function<void(App&)> f);
    // Fixed-delay repetition: `f(App&)` every `period`, measured from the
    // end of one run to the start of the next.
    Task interval(Duration period, std::function<void(App&)> f);
    Task interval(Duration first_delay, Duration period, std::function<void(App&)> f);
    // Runs `work()` on the background pool; the result comes back to the
    // interface thread as `then(result, App&)` (`then(App&)` for a void
    // job). The job is copied into the pool, so it must be copyable.
    template <typename W, typename Then>
    Task background(W work, Then then);

    // Focus handles identify focusable elements across frames.
    FocusHandle focus_handle();

    // Actions and key bindings.
    template <typename A>
    void register_action() {
        actions_.register_action<A>();
    }
    const ActionRegistry& actions() const { return actions_; }
    // Adds bindings; all valid ones are added, a bad keystroke is reported.
    core::VoidResult bind_keys(std::vector<KeyBinding> bindings);
    const Keymap& keymap() const { return keymap_; }
    // App-level handler, run when no element of the window took the action.
    template <typename A, typename F>
    void on_action(F&& f) {
        global_actions_.push_back(
            {std::type_index(typeid(A)),
             [f = std::forward<F>(f)](const AnyAction& a, App& app) { f(*a.get<A>(), app); }});
    }
    bool dispatch_global_action(const AnyAction& action);

    // Inside an input handler: stop the event here / let it go on.
    void stop_propagation() { propagate_ = false; }
    void propagate() { propagate_ = true; }
    bool propagating() const { return propagate_; }
    void reset_propagation() { propagate_ = true; }

    // Asks every window for a new frame.
    void refresh_windows();
    // Brings every window whose last frame showed the entity to the front.
    void activate_windows_showing(EntityId id);
    void quit();

    TextSystem& text_system();
    const Clock& clock() const { return clock_; }
    Duration now() const { return clock_.now(); }

    // Driving the loop. The Qt host calls `run_pending` when woken and when
    // the armed timer fires; tests call the other two.
    void run_pending();
    void advance_clock(Duration d);
    // Waits for background work and runs everything that becomes ready.
    void run_until_parked();
    void set_platform_hooks(PlatformHooks hooks);

    // Windows register themselves so notifications reach them.
    void add_window(Window* w);
    void remove_window(Window* w);

    // Implementation hooks used by Entity and Context.
    void begin_update();
    void end_update();
    void queue_notify(const std::shared_ptr<detail::EntitySlotBase>& entity);
    void queue_event(const std::shared_ptr<detail::EntitySlotBase>& emitter, std::type_index type,
                     std::shared_ptr<const void> event);
    std::shared_ptr<detail::ListenerRecord> add_event_listener(EntityId emitter);
    std::shared_ptr<detail::ListenerRecord> add_observer(EntityId observed);
    Task schedule_timer(Duration first, std::optional<Duration> period,
                        std::function<void(App&)> f);
    void post_background(std::function<std::function<void(App&)>()> job,
                         std::shared_ptr<detail::TaskState> state);
    EntityId next_entity_id() { return ++last_entity_id_; }

private:
    struct Impl;
    void flush_effects();

    std::unique_ptr<Impl> impl_;
    Clock clock_;
    ActionRegistry actions_;
    Keymap keymap_;
    struct GlobalAction {
        std::type_index type;
        std::function<void(const AnyAction&, App&)> fn;
    };
    std::vector<GlobalAction> global_actions_;
    bool propagate_ = true;
    int update_depth_ = 0;
    EntityId last_entity_id_ = 0;
};

template <typename T>
class Context {
public:
    Context(App& app, std::shared_ptr<detail::EntitySlot<T>> slot)
        : app_(app), slot_(std::move(slot)) {}

    App& app() { return app_; }
    operator App&() { return app_; }  // NOLINT: a context can stand in for the App
    EntityId entity_id() const { return slot_->id; }
    Entity<T> entity() const { return Entity<T>(slot_); }
    WeakEntity<T> weak_entity() const { return WeakEntity<T>(slot_, slot_->id); }

    // Asks for a new frame of every window that shows this entity and
    // tells its observers.
    void notify() { app_.queue_notify(slot_); }
    // Queues a typed event for the subscribers of this entity.
    template <typename E>
    void emit(E event) {
        app_.queue_event(slot_, std::type_index(typeid(E)),
                         std::make_shared<const E>(std::move(event)));
    }

    // `f(T& self, const Entity<U>& emitter, const E& event, Context<T>&)`.
    template <typename E, typename U, typename F>
    Subscription subscribe(const Entity<U>& emitter, F&& f) {
        auto record = app_.add_event_listener(emitter.entity_id());
        record->event_type = std::type_index(typeid(E));
        record->callback = [self = weak_entity(), f = std::forward<F>(f), &app = app_](
                               const void* ev,
                               const std::shared_ptr<detail::EntitySlotBase>& src) mutable {
            Entity<U> source(std::static_pointer_cast<detail::EntitySlot<U>>(src));
            return self.update(
                app, [&](T& t, Context<T>& cx) { f(t, source, *static_cast<const E*>(ev), cx); });
        };
        return Subscription(record);
    }
    // `f(T& self, const Entity<U>& observed, Context<T>&)` after each notify.
    template <typename U, typename F>
    Subscription observe(const Entity<U>& observed, F&& f) {
        auto record = app_.add_observer(observed.entity_id());
        record->callback = [self = weak_entity(), f = std::forward<F>(f), &app = app_](
                               const void*,
                               const std::shared_ptr<detail::EntitySlotBase>& src) mutable {
            Entity<U> source(std::static_pointer_cast<detail::EntitySlot<U>>(src));
            return self.update(app, [&](T& t, Context<T>& cx) { f(t, source, cx); });
        };
        return Subscription(record);
    }

    // Wraps `f(T& self, const E& event, Window&, Context<T>&)` as an input
    // handler `(const E&, Window&, App&)`; it does nothing once the entity
    // is gone.
    template <typename F>
    auto listener(F f) const {
        return [self = weak_entity(), f = std::move(f)](const auto& event, Window& window,
                                                        App& app) mutable {
            self.update(app, [&](T& t, Context<T>& cx) { f(t, event, window, cx); });
        };
    }

    // `f(T&, Context<T>&)` at the next turn of the loop (a foreground
    // task), skipped when the entity is gone by then. `spawn` is the same.
    template <typename F>
    void defer(F f) {
        app_.defer(
            [self = weak_entity(), f = std::move(f)](App& app) mutable { self.update(app, f); });
    }
    template <typename F>
    void spawn(F f) {
        defer(std::move(f));
    }
    // `f(T&, Context<T>&)` once after `delay`, unless the entity is gone.
    template <typename F>
    Task timer(Duration delay, F f) {
        return app_.timer(delay, [self = weak_entity(), f = std::move(f)](App& app) mutable {
            self.update(app, f);
        });
    }
    // `f(T&, Context<T>&)` every `period` (fixed delay) for as long as the
    // entity lives.
    template <typename F>
    Task interval(Duration period, F f) {
        return interval(period, period, std::move(f));
    }
    template <typename F>
    Task interval(Duration first_delay, Duration period, F f) {
        return app_.interval(
            first_delay, period,
            [self = weak_entity(), f = std::move(f)](App& app) mutable { self.update(app, f); });
    }
    // `work()` on the pool, then `then(T&, Result, Context<T>&)` here.
    // With a `void` job: `then(T&, Context<T>&)`.
    template <typename W, typename Then>
    Task background(W work, Then then) {
        if constexpr (std::is_void_v<std::invoke_result_t<W&>>) {
            return app_.background(
                std::move(work), [self = weak_entity(), then = std::move(then)](App& app) mutable {
                    self.update(app, [&](T& t, Context<T>& cx) { then(t, cx); });
                });
        } else {
            return app_.background(std::move(work), [self = weak_entity(), then = std::move(then)](
                                                        auto result, App& app) mutable {
                self.update(app, [&](T& t, Context<T>& cx) { then(t, std::move(result), cx); });
            });
        }
    }

    FocusHandle focus_handle() { return app_.focus_handle(); }
    void stop_propagation() { app_.stop_propagation(); }
    void propagate() { app_.propagate(); }
    void refresh_windows() { app_.refresh_windows(); }
    // Brings the windows that show this entity to the front of the desktop.
    void activate_window() { app_.activate_windows_showing(slot_->id); }

private:
    App& app_;
    std::shared_ptr<detail::EntitySlot<T>> slot_;
};

template <typename T>
template <typename F>
decltype(auto) Entity<T>::update(App& app, F&& f) const {
    struct Guard {
        App& app;
        detail::EntitySlotBase& slot;
        bool was_leased;
        ~Guard() {
            slot.leased = was_leased;
            app.end_update();
        }
    };
    assert(slot_ && "update of an empty entity handle");
    if (slot_->leased) detail::report_double_lease(slot_->id);
    app.begin_update();
    Guard guard{app, *slot_, slot_->leased};
    slot_->leased = true;
    Context<T> cx(app, slot_);
    return f(*slot_->value, cx);
}

template <typename T, typename F>
Entity<T> App::make(F&& build) {
    auto slot = std::make_shared<detail::EntitySlot<T>>();
    slot->id = next_entity_id();
    begin_update();
    slot->leased = true;
    {
        Context<T> cx(*this, slot);
        slot->value.emplace(build(cx));
    }
    slot->leased = false;
    end_update();
    return Entity<T>(std::move(slot));
}

template <typename E, typename U, typename F>
Subscription App::subscribe(const Entity<U>& emitter, F&& f) {
    auto record = add_event_listener(emitter.entity_id());
    record->event_type = std::type_index(typeid(E));
    record->callback = [f = std::forward<F>(f), this](
                           const void* ev,
                           const std::shared_ptr<detail::EntitySlotBase>& src) mutable {
        Entity<U> source(std::static_pointer_cast<detail::EntitySlot<U>>(src));
        f(source, *static_cast<const E*>(ev), *this);
        return true;
    };
    return Subscription(record);
}

template <typename U, typename F>
Subscription App::observe(const Entity<U>& observed, F&& f) {
    auto record = add_observer(observed.entity_id());
    record->callback = [f = std::forward<F>(f), this](
                           const void*,
                           const std::shared_ptr<detail::EntitySlotBase>& src) mutable {
        Entity<U> source(std::static_pointer_cast<detail::EntitySlot<U>>(src));
        f(source, *this);
        return true;
    };
    return Subscription(record);
}

template <typename W, typename Then>
Task App::background(W work, Then then) {
    using R = std::invoke_result_t<W&>;
    auto state = std::make_shared<detail::TaskState>();
    if constexpr (std::is_void_v<R>) {
        post_background(
            [work = std::move(work),
             then = std::move(then)]() mutable -> std::function<void(App&)> {
                work();
                return [then = std::move(then)](App& app) mutable { then(app); };
            },
            state);
    } else {
        post_background(
            [work = std::move(work),
             then = std::move(then)]() mutable -> std::function<void(App&)> {
                auto result = std::make_shared<R>(work());
                return [result, then = std::move(then)](App& app) mutable {
                    then(std::move(*result), app);
                };
            },
            state);
    }
    return Task(state);
}

}  // namespace ombrix::ui
