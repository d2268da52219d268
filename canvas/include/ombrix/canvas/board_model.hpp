#pragma once

// The canvas board without a window: the document being edited, the
// selection, the viewport, undo and redo, the drag in progress, the tool,
// the open menus, and the pointer and keyboard state machine. The board view
// (app/src/ui/boards/canvas/) draws it and forwards input to it; everything
// it decides is tested here without a display.
//
// Every change of the document follows one order: an undo snapshot of the
// whole document, the change, the whole document serialised and queued as
// `CanvasBoardEvent::Changed`, a redraw. Changes of the view alone
// (selection, hover, pan, zoom, tool, menus) take no snapshot and queue no
// event. Drags take their snapshot when they first cross their threshold
// and queue `Changed` on release.
//
// The board never reads or writes a file. Its owner drains `take_outbox()`
// after each call: the events in order, whether to redraw, where keyboard
// focus goes, and the text to put into the card editor.
//
// Sections: types (tools, drags, events, input) · the board · free helpers.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "ombrix/canvas/canvas_assets.hpp"
#include "ombrix/canvas/canvas_document.hpp"
#include "ombrix/canvas/canvas_layout.hpp"
#include "ombrix/canvas/node_selection.hpp"
#include "ombrix/canvas/point.hpp"
#include "ombrix/core/uuid.hpp"

namespace ombrix::canvas {

// ---- types ---------------------------------------------------------------

// Board geometry constants.
inline constexpr float kSnapStep = 28.0f;      // the snap grid, board units
inline constexpr std::size_t kUndoLimit = 40;  // undo entries kept after each snapshot
inline constexpr float kWheelZoomMin = 0.35f;  // wheel zoom bounds
inline constexpr float kWheelZoomMax = 2.5f;
inline constexpr float kStepZoomMin = 0.4f;  // keyboard and button zoom steps
inline constexpr float kStepZoomMax = 2.0f;
inline constexpr float kZoomStep = 0.15f;
inline constexpr float kFitZoomMin = 0.35f;  // fit_view bounds
inline constexpr float kFitZoomMax = 1.5f;
inline constexpr float kDragThreshold = 2.0f;     // board units a move or resize must exceed
inline constexpr float kMarqueeThreshold = 3.0f;  // board units a marquee must reach

// Rounds to the nearest multiple of 28, halves away from zero.
float snap_to_grid_step(float value);

// The current tool of the toolbar.
enum class CanvasTool : uint8_t {
    Select = 0,   // a press on a card selects and moves it; on empty board a marquee
    Pan = 1,      // presses pan the board, also over cards
    Connect = 2,  // first card clicked is the source, the second is joined to it
    Text = 3,     // a press makes a plain-text card there and returns to Select
};

// One card carried along by a move drag, with where it started.
struct MovedCard {
    std::string id;
    Point start;

    friend bool operator==(const MovedCard&, const MovedCard&) = default;
};

// The pointer drag in progress. Pointer positions are window points.
struct DragMode {
    struct None {
        friend bool operator==(const None&, const None&) = default;
    };
    struct Panning {
        Point start_pointer;
        Point start_pan;
        friend bool operator==(const Panning&, const Panning&) = default;
    };
    struct MovingNodes {
        std::string node_id;            // the pressed card
        std::vector<MovedCard> others;  // group children, then other selected cards
        Point start_pointer;
        Point start_position;  // of the pressed card
        bool moved = false;    // crossed the threshold: snapshot taken, emit on release
        friend bool operator==(const MovingNodes&, const MovingNodes&) = default;
    };
    struct Marquee {
        Point start;    // board point
        Point current;  // board point
        friend bool operator==(const Marquee&, const Marquee&) = default;
    };
    struct Resizing {
        std::string node_id;
        Point start_pointer;
        float start_width = 0.0f;
        float start_height = 0.0f;
        bool started = false;  // crossed the threshold: snapshot taken, emit on release
        friend bool operator==(const Resizing&, const Resizing&) = default;
    };
    struct Connecting {
        std::string source_id;
        Point anchor;   // board point
        Point current;  // board point
        friend bool operator==(const Connecting&, const Connecting&) = default;
    };
    using State = std::variant<None, Panning, MovingNodes, Marquee, Resizing, Connecting>;
};

// What the board hands its owner, in order.
struct CanvasBoardEvent {
    // The whole document as `.canvas` text after a change.
    struct Changed {
        std::string text;
        friend bool operator==(const Changed&, const Changed&) = default;
    };
    // Open this note (a vault-relative path as the card stores it).
    struct OpenNote {
        std::string path;
        friend bool operator==(const OpenNote&, const OpenNote&) = default;
    };
    struct ExportText {
        std::string extension;
        std::string text;
        friend bool operator==(const ExportText&, const ExportText&) = default;
    };
    struct ExportBytes {
        std::string extension;
        std::vector<uint8_t> bytes;
        friend bool operator==(const ExportBytes&, const ExportBytes&) = default;
    };
    // Read the clipboard and hand it back through paste_text_or_image.
    struct PasteRequest {
        friend bool operator==(const PasteRequest&, const PasteRequest&) = default;
    };
    // A pasted asset library: read it away from the interface thread and
    // hand its items to insert_asset_items.
    struct PasteAssets {
        std::string text;
        friend bool operator==(const PasteAssets&, const PasteAssets&) = default;
    };
    using Value =
        std::variant<Changed, OpenNote, ExportText, ExportBytes, PasteRequest, PasteAssets>;
};

// Where keyboard focus should go after an input.
enum class BoardFocus : uint8_t {
    Board,
    CardEditor,
};

// Everything the owner acts on after a call into the board.
struct BoardOutbox {
    std::vector<CanvasBoardEvent::Value> events;
    bool redraw = false;
    std::optional<BoardFocus> focus;
    // Replace the card editor's text with this (cursor at the end), and lay
    // it out for a plain-text card (gutter 0, padding 8 × 4) or not (gutter
    // 48, padding 16).
    std::optional<std::string> card_editor_text;
    bool card_editor_plain_text = false;
    // Replace the connector-label editor's text with this.
    std::optional<std::string> edge_label_text;
};

// Modifier keys of an input event. `command` is the platform's command key;
// on Linux key bindings treat Control the same.
struct Modifiers {
    bool control = false;
    bool alt = false;
    bool shift = false;
    bool command = false;
    bool function = false;

    bool command_or_control() const { return command || control; }
};

// A press, move or release: the pointer in window coordinates.
struct PointerInput {
    Point position;
    Modifiers modifiers;
    int click_count = 1;  // 2 or more for a double press
};

// A wheel turn: the pointer in window coordinates and the delta, in pixels
// or in lines.
struct WheelInput {
    Point position;
    Point delta;
    bool in_lines = false;
    Modifiers modifiers;
};

// A key press: the key's lower-case name ("delete", "escape", "enter", "z").
struct KeyInput {
    std::string key;
    Modifiers modifiers;
    bool edge_label_editor_focused = false;
};

// The board's keyboard shortcuts.
enum class CanvasShortcut : uint8_t {
    Delete = 0,
    Undo = 1,
    Redo = 2,
    Duplicate = 3,
    ZoomIn = 4,
    ZoomOut = 5,
    ResetView = 6,
    Escape = 7,
    Paste = 8,
    None = 9,
    SelectAll = 10,
};

// The shortcut a key gives: Ctrl/Cmd with "+"/"=" zoom in, "-" zoom out,
// "0" reset the view, "z" undo (with Shift redo), "y" redo, "d" duplicate,
// "v" paste, "a" select every card; "delete"/"backspace" and "escape"
// without Ctrl/Cmd. Alt and
// function are not looked at; anything else is None.
CanvasShortcut match_canvas_shortcut(std::string_view key, bool command_or_control, bool shift);

// The card a connection dragged from `source_id` would join at `point`:
// front to back, the first non-group card other than the source whose box
// contains the point (edges included), else the first such group. Never the
// source itself.
std::optional<std::string> find_connect_target_node(const CowList<CanvasNode>& cards,
                                                    std::string_view source_id, Point point);

// The cards whose centre lies inside the group's box (borders included), in
// document order, with their current position; not the group itself and no
// other group. Empty when `group_id` names no group.
std::vector<MovedCard> collect_group_children(const CowList<CanvasNode>& cards,
                                              std::string_view group_id);

// Where a layer move puts a card in the stacking order.
enum class LayerMove : uint8_t {
    ToFront,
    Forward,
    Backward,
    ToBack,
};

// Moves the first card with `id` in the stacking order; false when there is
// no such card or it is already at that end.
bool move_node_layer(CanvasDocument& doc, std::string_view id, LayerMove mode);

// The quick labels of a connector, in turn: absent or blank → "关联" →
// "依赖" → "输出" → absent (any other label also gives absent); in English
// (`chinese` false) "Related" → "Depends on" → "Output". A quick label of
// either language steps on to the next one in the language asked for.
std::optional<std::string> next_edge_label_cycle(const std::optional<std::string>& label,
                                                 bool chinese = true);

// One of the ten menus of the board's chrome: nine panels of the toolbar
// and the colour row of the floating selection bar.
enum class BoardMenu : uint8_t {
    NotePicker,
    ImagePicker,
    ShapeMenu,
    TemplateMenu,
    AssetLibrary,
    PluginMenu,
    AlignMenu,
    LayerMenu,
    ExportMenu,
    ColorRow,
};

// The menus of the toolbar; at most one is open.
struct BoardMenus {
    bool note_picker_open = false;
    bool image_picker_open = false;
    bool shape_menu_open = false;
    bool template_menu_open = false;
    bool asset_library_open = false;
    bool plugin_menu_open = false;
    bool align_menu_open = false;
    bool layer_menu_open = false;
    bool export_menu_open = false;
    bool color_row_open = false;

    // True while a menu that takes the scroll wheel is open (shape,
    // template, asset, plugin, align, layer, export).
    bool blocks_wheel() const;
    bool is_open(BoardMenu menu) const;
    friend bool operator==(const BoardMenus&, const BoardMenus&) = default;
};

// One change a canvas plugin run asks for, applied in order by
// `BoardModel::apply_plugin_changes`.
struct BoardPluginChange {
    struct AddCards {
        std::vector<CanvasNode> cards;
    };
    struct AddConnectors {
        std::vector<CanvasEdge> connectors;
    };
    // Library items already read from the pack's text, to file under `pack`.
    struct AddAssets {
        std::string pack;
        std::vector<CanvasAssetItem> items;
    };
    struct Notice {
        std::string text;
    };
    using Value = std::variant<AddCards, AddConnectors, AddAssets, Notice>;
};

// ---- the board -------------------------------------------------------------

struct BoardModelOptions {
    // Seed of the id generator; absent seeds from the operating system.
    std::optional<uint64_t> id_seed;
};

class BoardModel {
public:
    // A board holding the default template titled "白板".
    explicit BoardModel(BoardModelOptions options = {});

    // ---- language ----
    //
    // The language of the words the board writes itself: new cards and
    // groups, flowchart shapes, the image placeholder, templates, the
    // starter board of a blank canvas, the built-in asset library's items
    // and the board's own notices. Chinese until set; the user's texts are
    // never translated.
    void set_text_in_chinese(bool chinese) { text_in_chinese_ = chinese; }
    bool text_in_chinese() const { return text_in_chinese_; }

    // ---- loading ----
    //
    // Replaces the document from `.canvas` text and resets the editing state:
    // pan (0, 0), zoom 1, tool Select, no selection, no connect source, no
    // edit, menus closed, both histories empty, no drag. Blank text gives the
    // default template titled "白板" ("Canvas" in English). Text that does not read gives an empty
    // board that is read-only: no operation changes it or queues `Changed`,
    // so the file is never overwritten; `load_error()` says why. Loading
    // queues no event. Snap, inspector, hover and the editors are kept.
    void load_json(std::string_view text);
    // The same for a canvas whose file could not be read at all (missing,
    // not UTF-8, locked): an empty read-only board whose `load_error()` is
    // `reason`.
    void load_unreadable(std::string_view reason);
    bool read_only() const { return load_error_.has_value(); }
    const std::optional<std::string>& load_error() const { return load_error_; }

    // ---- state ----
    const CanvasDocument& document() const { return document_; }
    // Grows by one with every change of the document (loads, edits, moves,
    // undo and redo), so views can tell whether what they built is current.
    uint64_t document_version() const { return document_version_; }
    // Grows whenever cards or connectors may have been added, removed or
    // reordered (loads, every change through the change protocol, undo and
    // redo), but not while a drag moves or resizes cards: positions in the
    // card and connector lists found for one value stay right.
    uint64_t structure_version() const { return cards_version_; }
    // Where the first card with `id` sits in the node list, from an index
    // rebuilt when the cards' ids or order change.
    std::optional<std::size_t> node_position(std::string_view id) const;
    const CanvasNode* find_node(std::string_view id) const;

    const std::vector<std::string>& selected_node_ids() const { return selection_.ids(); }
    const std::optional<std::string>& primary_node_id() const { return primary_node_id_; }
    const std::optional<std::string>& selected_edge_id() const { return selected_edge_id_; }
    const std::optional<std::string>& hovered_node_id() const { return hovered_node_id_; }
    const std::optional<std::string>& connect_source_id() const { return connect_source_id_; }
    const std::optional<std::string>& editing_node_id() const { return editing_node_id_; }
    // The selection the painter marks: the selected ids, else the primary
    // card alone, else nothing.
    std::vector<std::string> painted_selection() const;
    // Selected: the primary card or in the selected ids.
    bool is_selected(std::string_view id) const;

    const std::vector<CanvasDocument>& undo_stack() const { return undo_stack_; }
    const std::vector<CanvasDocument>& redo_stack() const { return redo_stack_; }

    Point pan() const { return pan_; }
    float zoom() const { return zoom_; }
    bool snap_to_grid() const { return snap_to_grid_; }
    CanvasTool tool() const { return tool_; }
    const DragMode::State& drag() const { return drag_; }
    const BoardMenus& menus() const { return menus_; }
    bool show_inspector() const { return show_inspector_; }

    // The surface's top-left corner in window coordinates and its size,
    // written by the painted layer at every paint; before the first paint
    // (0, 0) and 960 × 640.
    Point surface_origin() const { return surface_origin_; }
    Point viewport_size() const { return viewport_size_; }
    void set_surface(Point origin, Point size);

    // Where the card editor's text comes from when an edit is finished; the
    // owner sets it to read its editor (empty text until then).
    void set_card_editor_reader(std::function<std::string()> reader);
    void set_edge_label_reader(std::function<std::string()> reader);

    // The owner's work after a call; cleared by taking it.
    BoardOutbox take_outbox();

    // ---- view-only changes (no snapshot, no event) ----
    void set_tool(CanvasTool tool);
    void set_snap_to_grid(bool on);
    void set_show_inspector(bool on);
    void close_menus();
    void set_view(Point pan, float zoom);
    // Zoom ± 0.15 kept within 0.4 … 2.0, pan unchanged.
    void zoom_step(int direction);
    // Zoom 1 with the pan kept (the zoom label).
    void reset_zoom();
    // Pan (0, 0) and zoom 1.
    void reset_view();
    // Fits all cards into the surface (zoom 0.35 … 1.5, centred); pan (0, 0)
    // and zoom 1 for an empty board or a surface of 40 px or less.
    void fit_view();

    // ---- selection ----
    void select_node(std::string_view id);
    void toggle_node_selection(std::string_view id);
    // Selects the connector, clears the card selection and the connect
    // source, closes the menus and puts the label into the label editor.
    void select_edge(std::string_view id, bool focus_board);
    void set_hovered(std::string_view id, bool hovered);

    // ---- history ----
    // Records the document before a change: nothing when the newest entry
    // equals it (the redo stack is then kept); otherwise the copy is
    // appended, the oldest dropped past 40, and the redo stack emptied.
    void push_undo_snapshot();
    void undo();
    void redo();

    // ---- editing ----
    //
    // The one change protocol for operations built on the board: snapshot,
    // `change(document)`, serialise, queue `Changed`, redraw. Returns false
    // and changes nothing on a read-only board. The change may add, remove
    // or reorder cards.
    bool apply_change(const std::function<void(CanvasDocument&)>& change);

    // Opens the card editor on a card (its text, a group's label) and
    // focuses it; no snapshot, no event.
    void start_editing_node(std::string_view id);
    // Writes the editor's text into the edited card (a group's or image's
    // label becomes its first line, trimmed) and closes the editor; an empty
    // plain-text card is removed. Snapshot and `Changed` even when the card
    // is gone.
    void finish_editing_node();
    // Closes the editor without saving.
    void cancel_editing_node();

    // Removes the selected cards (and connectors naming them), else the
    // selected connector.
    void delete_selected();
    // Copies of the selected cards 28 units down and right, selected.
    void duplicate_selected();
    // Removes every connector with this id.
    void remove_edge(std::string_view id);
    // A card for a vault file placed at surface offset (260, 160) plus the
    // cascade: an "image" card (colour "2") for paths ending in .png, .jpg,
    // .jpeg, .svg or .webp, else a "file" card (colour "1"); 260 × 160,
    // labelled, selected.
    void add_file_card_at(std::string_view path, std::string_view label);

    // ---- card creation (each one undo step and one `Changed`) ----
    //
    // A new card goes at a fixed surface offset s mapped to the board,
    // (s − pan) ÷ zoom, plus the cascade (card count mod 6) × 28 on both
    // axes, snapped when the grid is on; it is appended in front, becomes
    // the only selected card and the primary one, and the menus close.
    //
    // "+ 卡片": a text card "# 新卡片", 250 × 150 at (180, 140).
    void add_text_card();
    // "+ 分组": a group "新建分组", 420 × 280 at (120, 96).
    void add_group_card();
    // A note card: type "file", text = title, file = path, colour "6",
    // 260 × 145 at (200, 150).
    void add_file_card(std::string_view path, std::string_view title);
    // An image card for a vault image (text, file and label the path), or
    // without a path a placeholder card "图片占位卡片"; colour "2", 260 × 190
    // at (220, 170).
    void add_image_card(const std::optional<std::string>& path);
    // A flowchart card: "flow-" id, type "text", the shape name stored as
    // given, text, colour and size by shape (`flowchart_shape_card`), at
    // (200, 150).
    void add_flowchart_shape(std::string_view shape);
    // Paste of clipboard text, classified by `classify_canvas_paste`: an
    // image path or the embed of a saved clipboard image becomes an image
    // card (280 × 200), canvas JSON adds its cards 40 units down and right
    // with new ids (connectors dropped; nothing when it does not read), any
    // other text a text card (colour "5", 260 × 140) holding the trimmed
    // text. The menus stay open. Always one step and one `Changed`, except
    // for an asset library: the board only queues `PasteAssets` with the
    // text, for the owner to read (a large library takes a while) and hand
    // back through insert_asset_items.
    void paste_text_or_image(std::string_view text);
    // An asset's cards ("asset-" ids, type "text") placed from a base corner
    // at (180, 140) by each node's offset, all selected, the first primary.
    // Nothing for an asset without cards.
    void insert_asset_item(const CanvasAssetItem& item);

    // A pasted library: every item's cards, items side by side from the
    // same base corner (each item starts 28 units right of the one before),
    // as one undo step; all of them selected, the first primary. Nothing
    // without cards.
    void insert_asset_items(const std::vector<CanvasAssetItem>& items);

    // Selects every card in stacking order, the frontmost primary; view-only.
    void select_all();

    // ---- alignment and layout (each one undo step and one `Changed`) ----
    //
    // Left, CenterX, Top or DistributeX on the selection when two or more
    // cards are selected, else on the whole board; the step is taken even
    // when nothing moves.
    void apply_align(AlignMode mode);
    // The whole board into the three-column grid; pan back to (0, 0).
    void apply_grid_layout();
    // The whole board in columns by connector depth, then the view fitted.
    void apply_flow_layout();
    // Replaces the whole board with a preset board (see
    // CanvasDocument::from_preset), clears selection, connect source and
    // edit, and fits the view.
    void apply_template(int preset);

    // ---- plugin runs ----
    //
    // Applies a successful run's changes as one undo step and one `Changed`
    // (also when they change nothing in the document): cards and connectors
    // appended exactly as given, assets filed under their pack (which the
    // library then shows, opened), the last notice shown. Added cards become
    // the selection, the first primary; otherwise the selection stays.
    void apply_plugin_changes(const std::vector<BoardPluginChange::Value>& changes);
    // A failed run: the notice "插件执行失败: {message}", nothing else.
    void show_plugin_failure(std::string_view message);
    // The asset library's items added by plugin runs, its category and the
    // notice line; they outlive loads.
    const std::vector<CanvasAssetItem>& assets() const { return assets_; }
    const std::string& asset_category() const { return asset_category_; }
    const std::string& asset_notice() const { return asset_notice_; }
    // Whether the notice line reports a failure (drawn as an error).
    bool asset_notice_is_failure() const { return asset_notice_failure_; }

    // Operations on the selection; each is one undo step and one `Changed`,
    // or nothing when it has nothing to act on.
    //
    // The primary card moves by (dx, dy) (each coordinate snapped when the
    // grid is on) or grows by (dw, dh) within 160 × 90 … 640 × 480 (groups
    // 960 × 720); a locked card does neither.
    void move_selected_nudge(float dx, float dy);
    void resize_selected(float dw, float dh);
    // Locks the selected cards when any is unlocked, else unlocks them all.
    void toggle_lock_selected();
    // Sets (absent: clears) the colour code of the selected cards.
    void set_selected_node_color(const std::optional<std::string>& code);
    // Moves the primary card in the stacking order; emits only when it moved.
    void move_selected_layer(LayerMove mode);
    // Settings of the selected connector.
    void set_selected_edge_arrow(const std::optional<std::string>& arrow);
    void set_selected_edge_color(const std::optional<std::string>& code);
    void toggle_selected_edge_dashed();
    void toggle_selected_edge_routing();
    // The first line of `text` (absent: the label editor's text), trimmed,
    // becomes the selected connector's label; blank clears it.
    void apply_selected_edge_label(const std::optional<std::string>& text);

    // ---- the chrome (board_chrome.cpp) ----
    //
    // A mode chip: the tool, the menus closed; the connect tool starts from
    // the primary card when no source is picked yet (a picked source stays),
    // any other tool forgets the source. No snapshot, no event.
    void choose_tool(CanvasTool tool);
    // A toolbar menu button: every menu closes and `menu` opens unless it
    // was open, so one menu at most is open. The colour row of the floating
    // bar toggles alone and may stay open beside a toolbar menu.
    void toggle_menu(BoardMenu menu);
    // The snap button: snapping inverted, every menu closed.
    void toggle_snap();
    // The floating bar's edit button: a note card with a file opens its
    // note (`OpenNote`), any other card opens the card editor.
    void open_or_edit_primary();
    // The floating bar's text buttons step one style of the primary card,
    // when it is a text card: shape (next_flowchart_shape), size (M → L →
    // XL → S → M), alignment (左 → 中 → 右) or font (无衬 → 等宽 → 衬线). One
    // undo step and one `Changed` whenever a primary card is named, also
    // when it is gone or not a text card (nothing then changes).
    enum class TextStyle : uint8_t { Shape, Size, Align, Font };
    void cycle_primary_text_style(TextStyle style);
    // The floating bar's label button for connector `id`: with the
    // inspector hidden it shows the inspector and selects the connector;
    // otherwise the connector's label steps through next_edge_label_cycle
    // (one undo step and one `Changed`), shown in the label editor when the
    // connector is the selected one; its quick labels in Chinese unless
    // `chinese` is false. Nothing when no connector has the id.
    void press_edge_label_button(std::string_view id, bool chinese = true);
    // "全部断开": every connector touching the primary card is removed as one
    // step; nothing without a primary card or without such connectors.
    void disconnect_primary();

    // The asset library: the built-in packs (builtin_asset_library) come
    // first, then `assets()`. The category filter is empty for every item,
    // kFavouriteAssetsFilter for favourites, else a category name.
    static constexpr std::string_view kFavouriteAssetsFilter = "__fav__";
    void set_asset_category(std::string category);
    const std::vector<std::string>& favourite_asset_ids() const { return favourite_asset_ids_; }
    // Removes the id's first entry, else appends it.
    void toggle_favourite_asset(std::string_view id);
    // Items read from a library file, appended after the others, and the
    // notice "已导入 {} 个 .excalidrawlib 素材". No undo step: the library is
    // not part of the document.
    void add_imported_assets(std::vector<CanvasAssetItem> items);
    // The library panel's notice line; `failure` for an error (an import
    // that failed, say), drawn as one.
    void show_asset_notice(std::string text, bool failure = false);

    // ---- input from the view ----
    //
    // Each returns true when the event stops there (the view stops its
    // propagation).
    bool on_key_down(const KeyInput& key);
    // A left press that reached the surface (empty board, or any card with
    // the pan or text tool).
    bool on_board_mouse_down(const PointerInput& press);
    void on_board_mouse_move(const PointerInput& move);
    // A left release, on the surface or outside it: ends any drag.
    void on_board_mouse_up(const PointerInput& release);
    bool on_board_scroll_wheel(const WheelInput& wheel);

    // Presses on a card, its connection handles and its resize handle.
    bool on_card_mouse_down(std::string_view id, const PointerInput& press);
    void on_card_action_click(std::string_view id);
    void on_port_mouse_down(std::string_view id, Point anchor);
    void on_resize_handle_mouse_down(std::string_view id, const PointerInput& press);

    // The board point under a window point.
    Point board_point(Point window) const;

private:
    bool editable() const { return !read_only(); }
    void emit(CanvasBoardEvent::Value event) { outbox_.events.push_back(std::move(event)); }
    void emit_changed();
    void redraw() { outbox_.redraw = true; }
    // Takes `document` as the loaded one (read-only when `load_error` is
    // set) and resets the editing state as loading does.
    void install(CanvasDocument document, std::optional<std::string> load_error);
    void cards_changed();      // ids or order may have changed
    void positions_changed();  // only fields of existing cards changed
    CanvasNode* edit_node(std::string_view id);
    void reconcile_selection_after_history();
    std::vector<std::string> target_set() const;
    Point placement(Point surface_offset) const;
    std::string new_id(std::string_view prefix);
    void create_plain_text_card(Point board);
    void add_placed_card(CanvasNode card, Point surface_offset);
    void end_marquee(const DragMode::Marquee& marquee, const PointerInput& release);
    void end_connecting(const DragMode::Connecting& connecting, const PointerInput& release);
    void move_drag(DragMode::MovingNodes& drag, const PointerInput& move);
    void change_selected_edge(const std::function<void(CanvasEdge&)>& change);
    void resize_drag(DragMode::Resizing& drag, const PointerInput& move);

    CanvasDocument document_;
    uint64_t document_version_ = 0;
    uint64_t cards_version_ = 0;
    mutable uint64_t index_version_ = UINT64_MAX;
    mutable std::unordered_map<std::string, std::size_t> index_;

    std::optional<std::string> load_error_;
    NodeSelection selection_;
    std::optional<std::string> primary_node_id_;
    std::optional<std::string> selected_edge_id_;
    std::optional<std::string> hovered_node_id_;
    std::optional<std::string> connect_source_id_;
    std::optional<std::string> editing_node_id_;
    std::vector<CanvasDocument> undo_stack_;
    std::vector<CanvasDocument> redo_stack_;
    Point pan_;
    float zoom_ = 1.0f;
    bool snap_to_grid_ = false;
    CanvasTool tool_ = CanvasTool::Select;
    DragMode::State drag_;
    Point surface_origin_;
    Point viewport_size_{960.0f, 640.0f};
    BoardMenus menus_;
    bool show_inspector_ = true;
    std::function<std::string()> read_card_editor_;
    std::function<std::string()> read_edge_label_;
    core::UuidGenerator ids_;
    BoardOutbox outbox_;
    bool text_in_chinese_ = true;
    std::vector<CanvasAssetItem> assets_;
    std::string asset_category_;
    std::string asset_notice_;
    bool asset_notice_failure_ = false;
    std::vector<std::string> favourite_asset_ids_;
};

}  // namespace ombrix::canvas
