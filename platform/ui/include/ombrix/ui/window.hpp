#pragma once

// A window: the root view, the per-frame element tree, input dispatch and
// the painted scene. The window itself knows no platform; the Qt host
// (`NativeWindow`) and the offscreen `TestWindow` drive it.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ombrix/ui/app.hpp"
#include "ombrix/ui/element.hpp"
#include "ombrix/ui/inline_function.hpp"
#include "ombrix/ui/input.hpp"
#include "ombrix/ui/input_handler.hpp"
#include "ombrix/ui/layout.hpp"
#include "ombrix/ui/scene.hpp"
#include "ombrix/ui/scrollbar.hpp"
#include "ombrix/ui/style.hpp"
#include "ombrix/ui/view.hpp"

namespace ombrix::ui {

using HitboxId = std::uint32_t;
inline constexpr HitboxId kNoHitbox = 0xffffffffu;

enum class DispatchPhase : unsigned char { Capture, Bubble };

// What the host does for the window.
class ViewCache;

class PlatformWindow {
public:
    virtual ~PlatformWindow() = default;
    virtual void request_frame() = 0;
    virtual void set_cursor(CursorStyle cursor) = 0;
    virtual void set_title(const std::string& title) { (void)title; }
    // The input method's caret rectangle changed.
    virtual void input_method_changed() {}
    // Brings the window to the front of the desktop and gives it the keys
    // (a minimised window is shown again).
    virtual void activate() {}
};

// Everything recorded about one element in a frame, for tests and dumps.
struct ElementRecord {
    std::string id;    // the element's own id, may be empty
    std::string kind;  // "div", "text", "img", …
    int depth = 0;
    Bounds bounds;
    std::string text;  // text of the element and its descendants
    Style style;       // the computed style (hover applied)
    bool hovered = false;
    std::optional<FocusId> focus;
};

class Window {
public:
    Window(App& app, AnyView root, Size size, float scale_factor = 1.0f);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    App& app() { return app_; }
    TextSystem& text_system();
    void set_platform(PlatformWindow* platform) { platform_ = platform; }

    // ---- Frames ----
    // Builds, lays out, prepaints and paints a frame into `scene()`. The
    // first frame and the first after a resize are laid out up to three
    // times while a pass asks for another frame (a view measuring itself).
    void draw();
    // Asks for a new frame (the host draws it at its next chance) and,
    // unless a view asks while it is drawn, draws every cached view again:
    // something no entity notified changed (a scroll offset, a timer).
    void refresh();
    // An entity shown in this window notified (the app calls this): its
    // view and the cached views around it are drawn again in a new frame.
    void entity_notified(EntityId id);
    bool needs_frame() const { return dirty_; }
    void resize(Size size, float scale_factor);
    // Asks the host to bring the window to the front (`PlatformWindow::activate`).
    void activate() {
        if (platform_) platform_->activate();
    }
    Size viewport_size() const { return size_; }
    float scale_factor() const { return scale_; }
    float rem_size() const { return rem_size_; }
    void set_rem_size(float px) {
        rem_size_ = px;
        refresh();
    }
    const Scene& scene() const { return scene_; }
    std::uint64_t frame_count() const { return frame_count_; }
    // Cached views (`kCachedView`) reuse their last frame when nothing
    // they show notified; off, every view is drawn every frame.
    void set_view_caching(bool on);
    bool view_caching() const;
    // How many cached views the last frame reused, and how many times it
    // was laid out (more than once when a reused view no longer fit).
    std::size_t reused_view_count() const;
    std::size_t frame_passes() const;
    // Whether this window's last frame rendered the entity.
    bool shows_entity(EntityId id) const;
    void set_record_elements(bool on) { record_elements_ = on; }
    const std::vector<ElementRecord>& element_records() const { return records_; }
    LayoutEngine& layout_engine() { return layout_; }
    CursorStyle cursor_style() const { return cursor_; }
    void set_background(Rgba color) { background_ = color; }
    Rgba background() const { return background_; }
    // The look of every overlay scrollbar of this window (kept until set
    // again; setting it asks for no frame).
    void set_scrollbar_style(const ScrollbarStyle& style) { scrollbar_style_ = style; }
    const ScrollbarStyle& scrollbar_style() const { return scrollbar_style_; }
    // Asks for a frame `delay` from now by the app's clock (a fading
    // scrollbar's next step). An earlier pending request is kept.
    void refresh_after(Duration delay);

    // ---- Input from the host ----
    // Each returns whether some handler took the event (for the wheel:
    // whether a handler stopped it, e.g. a scroller that moved).
    bool dispatch_mouse_down(const MouseDownEvent& e);
    bool dispatch_mouse_up(const MouseUpEvent& e);
    bool dispatch_mouse_move(const MouseMoveEvent& e);
    bool dispatch_scroll_wheel(const ScrollWheelEvent& e);
    void dispatch_mouse_exited();
    bool dispatch_key_down(const KeyDownEvent& e);
    bool dispatch_key_up(const KeyUpEvent& e);
    // Feeds an input-method event to the focused element's input handler.
    bool dispatch_ime(const ImeEvent& e);
    // Dispatches an action along the focused element's path, then to the
    // App's handlers. Returns whether something handled it.
    bool dispatch_action(const AnyAction& action);
    InputHandler* focused_input_handler();
    // The caret rectangle for the input method, if an editor is focused.
    std::optional<Bounds> ime_cursor_bounds();

    Point mouse_position() const { return mouse_position_; }
    Modifiers modifiers() const { return modifiers_; }
    bool is_mouse_pressed(MouseButton b) const { return pressed_button_ && *pressed_button_ == b; }

    // ---- Focus ----
    void focus(const FocusHandle& handle);
    void blur();
    std::optional<FocusId> focused() const { return focused_; }
    // Whether `ancestor`'s element holds the focused element (or is it).
    bool focus_contains(FocusId ancestor, FocusId descendant) const;
    // Key contexts from the root to the focused element.
    std::vector<std::string> focused_key_contexts() const;

    // ---- For elements, during a frame ----
    LayoutId request_layout(const Style& style, std::span<const LayoutId> children);
    LayoutId request_measured_layout(const Style& style, std::uint64_t cache_key,
                                     MeasureFn measure);
    // Lays out a separate root (list rows) in `available` space.
    void compute_layout(LayoutId root, Size available);
    Bounds layout_bounds(LayoutId id) const;
    Size layout_content_size(LayoutId id) const;

    const TextStyle& text_style() const { return text_styles_.back(); }
    void push_text_style(const TextStyleRefinement& r);
    void pop_text_style() { text_styles_.pop_back(); }
    Point element_offset() const { return element_offsets_.back(); }
    void push_element_offset(Point delta) {
        element_offsets_.push_back(element_offsets_.back() + delta);
    }
    void pop_element_offset() { element_offsets_.pop_back(); }
    Bounds content_mask() const { return masks_.back(); }
    void push_content_mask(Bounds b) { masks_.push_back(masks_.back().intersect(b)); }
    void pop_content_mask() { masks_.pop_back(); }
    const Transform& transform() const { return transforms_.back(); }
    void push_transform(const Transform& t) { transforms_.push_back(transforms_.back().then(t)); }
    void pop_transform() { transforms_.pop_back(); }
    float opacity() const { return opacities_.back(); }
    void push_opacity(float o) { opacities_.push_back(opacities_.back() * o); }
    void pop_opacity() { opacities_.pop_back(); }

    template <typename F>
    void with_content_mask(Bounds b, F&& f) {
        push_content_mask(b);
        f();
        pop_content_mask();
    }
    template <typename F>
    void with_transform(const Transform& t, F&& f) {
        push_transform(t);
        f();
        pop_transform();
    }
    template <typename F>
    void with_element_offset(Point d, F&& f) {
        push_element_offset(d);
        f();
        pop_element_offset();
    }

    // Stable element keys: each element pushes its id (or its position
    // among its siblings) while its children run. State, scroll offsets,
    // hover and click tracking key on them.
    std::uint64_t push_element_key(std::string_view id);
    void pop_element_key();
    std::uint64_t current_element_key() const { return key_stack_.back().key; }
    // State kept across frames under the current element key; dropped when
    // a frame no longer uses it.
    template <typename S>
    S& element_state(std::uint64_t key) {
        auto& slot = element_state_[key];
        slot.used_frame = frame_count_;
        if (state_key_log_) state_key_log_->push_back(key);
        if (!slot.value.has_value() || slot.value.type() != typeid(S)) slot.value = S{};
        return *std::any_cast<S>(&slot.value);
    }

    // Hit testing. Hitboxes nest like the elements that insert them; the
    // topmost hitbox under the pointer and its ancestors are "hovered".
    HitboxId insert_hitbox(Bounds bounds, bool hover_sensitive = false);
    void end_hitbox();  // closes the innermost open hitbox
    bool is_hovered(HitboxId id) const;
    bool hitbox_contains_mouse(HitboxId id) const;
    std::uint64_t hitbox_key(HitboxId id) const;
    void set_cursor_style(CursorStyle style, HitboxId hitbox);
    // A left or right mouse-down focuses the innermost focusable element
    // under the pointer.
    void register_focusable(HitboxId hitbox, const FocusHandle& handle);

    // Mouse listeners of elements, registered while painting.
    using MouseDownFn = InlineFunction<void(const MouseDownEvent&, Window&, App&)>;
    using MouseUpFn = InlineFunction<void(const MouseUpEvent&, Window&, App&)>;
    using MouseMoveFn = InlineFunction<void(const MouseMoveEvent&, Window&, App&)>;
    using ScrollFn = InlineFunction<void(const ScrollWheelEvent&, Window&, App&)>;
    using ClickFn = InlineFunction<void(const ClickEvent&, Window&, App&)>;
    using HoverFn = InlineFunction<void(bool, Window&, App&)>;
    void on_mouse_down(HitboxId hitbox, std::optional<MouseButton> button, MouseDownFn fn);
    void on_mouse_up(HitboxId hitbox, std::optional<MouseButton> button, MouseUpFn fn);
    void on_mouse_up_out(HitboxId hitbox, std::optional<MouseButton> button, MouseUpFn fn);
    void on_mouse_move(HitboxId hitbox, MouseMoveFn fn);
    void on_scroll_wheel(HitboxId hitbox, ScrollFn fn);
    void on_click(HitboxId hitbox, ClickFn fn);
    void on_hover(HitboxId hitbox, HoverFn fn);
    // Window-level listeners: they see every event of the type, anywhere
    // (drags), before the elements do, until the next frame.
    void on_window_mouse_move(MouseMoveFn fn);
    void on_window_mouse_up(MouseUpFn fn);
    void on_window_mouse_down(MouseDownFn fn);

    // Key dispatch nodes, opened by elements during prepaint.
    void begin_dispatch_node();
    void end_dispatch_node();
    void set_key_context(std::string_view context);
    void set_focus_handle(const FocusHandle& handle);
    using KeyDownFn = InlineFunction<void(const KeyDownEvent&, Window&, App&)>;
    using ActionFn = InlineFunction<void(const AnyAction&, Window&, App&)>;
    void on_key_down(KeyDownFn fn);
    void on_action(std::type_index type, ActionFn fn);
    // The focused element registers its text input handler while painting.
    void handle_input(const FocusHandle& focus, std::shared_ptr<InputHandler> handler);

    // Painting, in window coordinates under the current mask, transform
    // and opacity.
    void paint_quad(const PaintQuad& quad);
    // `opaque` says the element itself covers its bounds (the shadow
    // under it need not be painted).
    void paint_shadows(const Bounds& bounds, const Corners<float>& radii,
                       const std::vector<BoxShadow>& shadows, bool opaque = false);
    void paint_path(const Path& path, Rgba color);
    // The batch's circles in order, each over the ones before: the pixels
    // of one rounded paint_quad per circle, as one scene entry.
    void paint_circles(CircleBatch batch);
    // `origin` is the top left of a line box `line_height` tall.
    void paint_text(const ShapedLine& line, Point origin, float line_height);
    void paint_image(const std::shared_ptr<const RenderImage>& image, const Bounds& bounds,
                     const Corners<float>& radii = {}, std::optional<Rgba> tint = std::nullopt);

    // Paints what `paint` paints into a picture instead of the frame: in
    // the picture's own coordinates (its top left at (0, 0); nothing past
    // `size` is kept), with no mask, transform or opacity from around the
    // call, rasterised now over `background` at the window's scale. The
    // picture is an image like any other: painted with paint_image as often
    // as wanted for the cost of copying its pixels, so a view whose content
    // only moves can keep one between frames. An opaque `background` makes
    // an opaque picture, the fastest to paint. None for an empty size.
    template <typename F>
    std::shared_ptr<const RenderImage> paint_picture(Size size, Rgba background, F&& paint) {
        if (!begin_picture(size)) return nullptr;
        paint();
        return end_picture(background);
    }

    // Images by path, loaded once and shared (a failed load paints
    // nothing). `forget_image` reloads a changed file at its next use.
    std::shared_ptr<const RenderImage> image_for_path(const std::string& path);
    void forget_image(const std::string& path);
    void forget_images();

    // Records for tests (only when enabled).
    bool recording() const { return record_elements_; }
    std::size_t begin_record(std::string_view kind, std::string_view id, const Bounds& bounds,
                             const Style* style);
    void end_record();
    void record_text(std::string_view text);
    void update_record(std::size_t index, const Style& style, bool hovered);

    // Which entity views render during this frame.
    void note_rendered_entity(EntityId id);

    // For `ViewElement` of a cached view. At layout: the layout node that
    // stands for the view's last frame when that frame may be reused, else
    // none (the view renders and its frame is recorded between
    // `begin_view_record` and `end_view_record`, phase by phase).
    enum class ViewPhase : unsigned char { Layout, Prepaint, Paint };
    std::optional<LayoutId> reuse_view(EntityId id);
    // Replays a reused view's recorded phase in place.
    void replay_view(EntityId id, ViewPhase phase, Bounds bounds);
    // False when the view is not recorded (caching off, or inside another
    // cached view, which records it with itself).
    bool begin_view_record(EntityId id, ViewPhase phase);
    void end_view_record(EntityId id, ViewPhase phase, LayoutId root, Bounds bounds);

private:
    friend class ViewCache;
    // The frame's painting state set aside while a picture is painted.
    struct PictureRecording;
    bool begin_picture(Size size);
    std::shared_ptr<const RenderImage> end_picture(Rgba background);
    struct Hitbox {
        Bounds bounds;  // clipped to the content mask
        HitboxId parent;
        std::uint64_t key;
        bool hover_sensitive;
    };
    struct DispatchNode {
        int parent = -1;
        std::optional<FocusId> focus;
        std::string key_context;
        std::vector<KeyDownFn> key_down;
        std::vector<std::pair<std::type_index, ActionFn>> actions;
    };
    template <typename Fn>
    struct MouseListener {
        HitboxId hitbox;
        std::optional<MouseButton> button;
        Fn fn;
    };
    struct KeyFrame {
        std::uint64_t key;
        std::uint32_t children = 0;
    };
    struct StateSlot {
        std::any value;
        std::uint64_t used_frame = 0;
    };
    // What elements register during a frame (hitboxes, cursors, listeners,
    // key dispatch nodes, input handlers, focusable elements), the entities
    // shown and the images by path. Defined in window_internal.hpp: only
    // the window's own code touches them, and the files that include this
    // header need not instantiate their containers.
    struct Registry;

    void begin_frame(bool first_pass, bool last_pass);
    bool draw_pass(bool last_pass);
    void finish_frame();
    void request_frame();
    void update_hover(bool notify_listeners);
    void update_cursor();
    std::vector<HitboxId> hit_path(Point p) const;
    std::vector<int> focus_path() const;
    bool dispatch_action_on_path(const AnyAction& action, const std::vector<int>& path);
    void push_op(Primitive primitive, Bounds damage);
    void flush_app();

    App& app_;
    AnyView root_;
    PlatformWindow* platform_ = nullptr;
    Size size_;
    float scale_;
    float rem_size_ = kDefaultRemSize;
    Rgba background_ = white();
    ScrollbarStyle scrollbar_style_;
    std::optional<Duration> wake_at_;  // when the pending refresh_after fires
    Task wake_;
    bool dirty_ = true;
    // The next draw lays the frame out again while a pass asks for another
    // frame (the first frame, the first after a resize).
    bool settle_next_draw_ = true;
    bool drawing_ = false;
    std::uint64_t frame_count_ = 0;

    LayoutEngine layout_;
    Scene scene_;
    std::vector<TextStyle> text_styles_;
    std::vector<Point> element_offsets_;
    std::vector<Bounds> masks_;
    std::vector<Transform> transforms_;
    std::vector<float> opacities_;
    std::vector<KeyFrame> key_stack_;
    std::unordered_map<std::uint64_t, StateSlot> element_state_;

    std::vector<HitboxId> open_hitboxes_;

    std::vector<int> open_dispatch_;

    std::vector<HitboxId> hovered_path_;
    std::vector<std::uint64_t> hovered_keys_;  // hover-sensitive keys under the pointer
    std::vector<std::uint64_t> hovered_all_keys_;
    CursorStyle cursor_ = CursorStyle::Arrow;

    Point mouse_position_{-1, -1};
    Modifiers modifiers_;
    std::optional<MouseButton> pressed_button_;
    std::optional<MouseDownEvent> last_down_;
    std::vector<std::uint64_t> pending_clicks_;  // element keys, innermost first
    std::optional<FocusId> focused_;

    bool record_elements_ = false;
    std::vector<ElementRecord> records_;
    std::vector<std::size_t> open_records_;

    std::unique_ptr<Registry> registry_;
    std::unique_ptr<ViewCache> view_cache_;
    std::vector<std::uint64_t>* state_key_log_ = nullptr;  // while a cached view records
    std::unique_ptr<PictureRecording> picture_;            // while a picture is painted
};

}  // namespace ombrix::ui
