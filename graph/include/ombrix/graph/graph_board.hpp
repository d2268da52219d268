#pragma once

// The graph board's state and input logic: the copy of the link graph it
// shows, its layout, the view filters (ghosts, orphans, local graph), pan,
// zoom, node dragging, hovering and clicks. No drawing and no toolkit: the
// window paints what `view()` gives and feeds pointer input in screen
// coordinates.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "ombrix/graph/force_simulation.hpp"
#include "ombrix/graph/graph_topology.hpp"

namespace ombrix::graph {

// A point in screen pixels or world units.
struct BoardPoint {
    float x = 0.0f;
    float y = 0.0f;
    friend bool operator==(const BoardPoint&, const BoardPoint&) = default;
};

// A rectangle in screen pixels: origin and size.
struct BoardRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    friend bool operator==(const BoardRect&, const BoardRect&) = default;
};

// One node copied from the link graph.
struct GraphBoardNode {
    std::string name;
    bool ghost = false;  // a link target without a file
    std::vector<std::string> tags;
    friend bool operator==(const GraphBoardNode&, const GraphBoardNode&) = default;
};

// A click on a node that is not a tag node: open the note of that name.
struct OpenNote {
    std::string name;
    friend bool operator==(const OpenNote&, const OpenNote&) = default;
};
// A click on a tag node; the name begins with '#'.
struct SearchTag {
    std::string name;
    friend bool operator==(const SearchTag&, const SearchTag&) = default;
};
using GraphBoardEvent = std::variant<OpenNote, SearchTag>;

using BoardEdges = std::vector<std::pair<std::string, std::string>>;

enum class TagNodes : uint8_t { Hidden, Shown };
// Whether a sync over an unchanged link graph rebuilds the layout.
enum class Resync : uint8_t { WhenChanged, Always };

// What the simulation is fed: (name, ghost) per node, the edges, and the
// names of the tag nodes that were added.
struct GraphInputs {
    std::vector<std::pair<std::string, bool>> nodes;
    BoardEdges edges;
    std::set<std::string> tag_nodes;
};

// The board's nodes and edges, plus with tags shown one node per distinct
// tag ("#tag"; a tag already written with '#' keeps it) and an edge from each
// non-ghost note to each of its tags (twice for a tag written twice). Tags
// are trimmed of Unicode white space; empty ones are skipped, and so is a tag
// whose node name is already a board node's name. Tag nodes come last, in
// byte order, never ghosts.
GraphInputs build_graph_inputs(const std::vector<GraphBoardNode>& nodes, const BoardEdges& edges,
                               TagNodes tags);

// The centre and every name within `depth` edges of it (edges taken both
// ways; depth 0 counts as 1, anything above 2 as 2). Empty for an empty
// centre.
std::unordered_set<std::string> compute_local_neighborhood(std::string_view centre,
                                                           const BoardEdges& edges, unsigned depth);

enum class Redraw : uint8_t { None, Requested };
enum class ScrollUnit : uint8_t { Lines, Pixels };

// The seven buttons of the board's control bar.
enum class BoardControl : uint8_t {
    LocalMode,   // flips local_mode
    LocalDepth,  // local_depth 1 <-> 2
    TagNodes,    // flips show_tags, rebuilds, 60 steps
    Ghosts,      // flips show_ghosts
    Orphans,     // flips hide_orphans
    Physics,     // 40 steps
    ResetView,   // pan (0, 0), zoom 1, 60 steps
};

inline constexpr float kDragDeadZone = 3.0f;  // pixels on either axis
inline constexpr float kMinZoom = 0.35f;
inline constexpr float kMaxZoom = 2.8f;
inline constexpr int kSyncSteps = 100;
// Steps per job when the layout settles away from the interface thread:
// each job's result is shown, so the layout is seen settling.
inline constexpr int kStepsPerJob = 10;
inline constexpr int kTagSteps = 60;
inline constexpr int kPhysicsSteps = 40;
inline constexpr int kResetSteps = 60;
// A node circle on screen is its radius times the zoom, kept in this range.
inline constexpr float kMinScreenRadius = 6.0f;
inline constexpr float kMaxScreenRadius = 22.0f;

// What one frame shows, by position in the simulation's node list.
struct GraphBoardView {
    std::vector<uint8_t> visible;              // 1 per visible node
    std::vector<uint32_t> visible_nodes;       // in the simulation's order
    std::vector<uint8_t> highlighted;          // the highlight set
    std::optional<uint32_t> focus;             // the focus note, when it is a node
    std::optional<uint32_t> highlight_centre;  // hovered node, else the focus
    std::vector<uint8_t> tag;                  // 1 per tag node
    size_t visible_edge_count = 0;
};

// Steps of the board's layout to run away from the thread that owns the
// board: a nameless copy of its simulation (see
// ForceSimulation::nameless_copy) and how many steps to run on it.
struct LayoutJob {
    ForceSimulation layout = ForceSimulation::for_board();
    int steps = 0;
    float dt = kBatchStepDt;
    // The board's topology version when the job was taken: a job over a
    // node set that was replaced meanwhile is dropped when it lands.
    uint64_t topology_version = 0;

    // Runs the steps. Touches nothing but the job, so any thread may run it.
    void run();
};

// What the board needs over its simulation's nodes, made with them.
struct BoardTables {
    std::vector<std::vector<uint32_t>> adjacency;  // both directions
    std::vector<uint8_t> connected;
    std::vector<uint8_t> is_tag;
};

// The adjacency (both directions), connected flags and tag flags over the
// simulation's nodes; `tag_nodes` names the tag nodes.
BoardTables make_board_tables(const ForceSimulation& simulation,
                              const std::set<std::string>& tag_nodes);

// A sync of the board prepared away from the thread that owns the board:
// from a snapshot of the link graph, the board's copy of the graph, its
// simulation (every node on its first ring; the board's nodes keep their
// places when it lands) and tables.
struct BoardSync {
    // In.
    std::shared_ptr<const TopologySnapshot> graph;
    bool show_tags = false;
    uint64_t sequence = 0;
    // Out, made by run().
    std::vector<GraphBoardNode> nodes;
    BoardEdges edges;
    ForceSimulation simulation = ForceSimulation::for_board();
    std::set<std::string> tag_nodes;
    BoardTables tables;

    // Makes the outputs. Touches nothing but the job, so any thread may run
    // it.
    void run();
};

// The graph board. Fields are the board's state; the view filters are
// applied by view() and never change the simulation.
//
// Following the graph and showing or hiding the tag nodes need the node
// set made again: request_sync asks for that, and a sync job makes it
// (take_sync_job, BoardSync::run anywhere, finish_sync_job), or sync_now()
// here and now. Syncing and the step batches of the controls change no
// position at once: they queue steps, which settle the layout job by job
// (take_layout_job, LayoutJob::run anywhere, finish_layout_job), or all at
// once with settle_now().
class GraphBoard {
public:
    ForceSimulation simulation = ForceSimulation::for_board();
    std::string focus_note;
    std::vector<GraphBoardNode> nodes;
    BoardEdges edges;
    std::optional<std::string> hovered_node;
    std::optional<std::string> dragging_node;
    BoardPoint drag_start;
    bool drag_moved = false;
    std::set<std::string> tag_nodes;
    BoardPoint pan;
    unsigned local_depth = 1;
    bool panning = false;
    BoardPoint pan_start_mouse;
    BoardPoint pan_start_offset;
    std::optional<BoardRect> viewport_bounds;  // the drawing area when last painted
    float zoom = 1.0f;
    bool show_ghosts = true;
    bool hide_orphans = false;
    bool local_mode = false;
    bool show_tags = false;

    GraphBoard() = default;
    // A board over `topology` centred on `focus` (synced once).
    GraphBoard(const GraphTopology& topology, std::string_view focus);

    // Takes the focus note, and asks for the board to follow the topology:
    // its nodes and edges copied (a snapshot is taken now), the simulation
    // made again (names that stay keep their places) and 100 steps queued.
    // Nothing more when the topology has not changed since the last request
    // (and `mode` is WhenChanged): the layout stays as it is.
    void request_sync(const GraphTopology& topology, std::string_view focus,
                      Resync mode = Resync::WhenChanged);
    // request_sync, then sync_now.
    void sync_from_topology(const GraphTopology& topology, std::string_view focus,
                            Resync mode = Resync::WhenChanged);
    // True while a requested sync waits to be taken or is out.
    bool syncing() const { return sync_wanted_ || sync_out_; }
    // The job of the sync requested (none when none waits); it is out until
    // it is finished. A newer request makes a job still out stale.
    std::optional<BoardSync> take_sync_job();
    // Lands a sync job taken from this board: its copy of the graph,
    // simulation and tables replace the board's. A stale job changes
    // nothing. True when the board changed.
    bool finish_sync_job(BoardSync&& job);
    // Runs a sync that waits here and now (a job still out turns stale).
    void sync_now();
    // Feeds build_graph_inputs of the copied graph to the simulation; no
    // steps.
    void rebuild_simulation();
    // Runs `count` steps of `dt` here and now.
    void run_steps(int count, float dt);

    // ---- settling the layout ----
    // Adds `count` steps of kBatchStepDt to the steps waiting.
    void queue_steps(int count);
    // Steps waiting to be taken by a job.
    int pending_steps() const { return pending_steps_; }
    // True while a sync is wanted or out, steps wait or a job is out.
    bool settling() const { return syncing() || pending_steps_ > 0 || job_out_; }
    // The next job, of up to `max_steps` of the waiting steps; none while a
    // job or a sync is out, a sync waits or no step waits. The job is out
    // until it is finished.
    std::optional<LayoutJob> take_layout_job(int max_steps = kStepsPerJob);
    // Lands a job taken from this board: its places and velocities replace
    // the simulation's (a pinned node, held by a drag, keeps its place).
    // A job over a node set replaced since it was taken changes nothing.
    // True when the layout changed.
    bool finish_layout_job(const LayoutJob& job);
    // Runs every waiting step here and now (a job still out is dropped
    // when it lands).
    void settle_now();
    // Forgets the copied graph, the layout and the steps waiting (the view
    // options stay): what a board of another vault starts from.
    void clear();

    // ---- the view ----
    // What the current frame shows. It does not depend on the places of the
    // nodes, pan or zoom, so it is made again only when the node set, the
    // focus, the hovered node or a view option changed; the shared form is
    // that kept copy.
    GraphBoardView view() const;
    std::shared_ptr<const GraphBoardView> shared_view() const;
    // Screen radius of a node circle of world radius `radius`.
    float screen_radius(float radius) const;
    // World <-> screen in the drawing area `area`.
    BoardPoint world_to_screen(BoardRect area, BoardPoint world) const;
    BoardPoint screen_to_world(BoardRect area, BoardPoint screen) const;
    // The topmost visible node whose circle holds the screen point, found
    // through a grid over the node positions; none before the first paint.
    std::optional<uint32_t> node_at(BoardPoint screen, const GraphBoardView& view) const;

    // ---- input ----
    // A primary press on a node: starts a possible drag or click.
    Redraw press_node(std::string_view name, BoardPoint pointer);
    // A primary press on the background: starts a pan.
    Redraw press_background(BoardPoint pointer);
    // A press anywhere in the drawing area: on the node under it, or the
    // background.
    Redraw press(BoardPoint pointer);
    Redraw enter_node(std::string_view name);
    Redraw leave_node(std::string_view name);
    // Pointer motion over the drawing area (or anywhere during a drag):
    // updates the hovered node, then pans or drags.
    Redraw pointer_moved(BoardPoint pointer);
    // Pan or drag only.
    Redraw on_mouse_move(BoardPoint pointer);
    // Ends a drag or pan; a press and release without leaving the dead zone
    // is a click and yields its event. Always asks for a redraw.
    std::optional<GraphBoardEvent> on_mouse_up();
    // Zooms by the wheel's vertical delta, kept within [0.35, 2.8]. With a
    // pointer position (and a painted area) the world point under the
    // pointer stays under it; without one the zoom scales about the view
    // centre shifted by the pan.
    Redraw scroll(float delta_y, ScrollUnit unit, std::optional<BoardPoint> pointer = std::nullopt);
    // Switching to the local graph or changing its depth also fits the
    // view to what is left (fit_to_view).
    void press_control(BoardControl control);
    // Pans and zooms so that the visible nodes fill the last painted area
    // with a margin, centred (zoom kept within [0.35, 1.5]); nothing before
    // the first paint or with no visible node.
    void fit_to_view();

    // Flips the tag nodes: over a synced graph a sync is requested (the
    // notes keep their places), else the simulation is rebuilt here.
    // Queues the tag steps either way.
    void flip_tag_nodes();

    // Grows whenever node positions or the node set change.
    uint64_t layout_version() const { return layout_version_; }
    // Grows whenever the simulation's nodes or edges are replaced.
    uint64_t topology_version() const { return topology_version_; }
    // Call after moving simulation nodes by hand.
    void layout_changed() { ++layout_version_; }

private:
    struct HitGrid {
        uint64_t layout_version = UINT64_MAX;
        float cell = 64.0f;
        int64_t min_x = 0, min_y = 0, columns = 0, rows = 0;
        std::vector<uint32_t> start;  // per cell, into `items`; one more than cells
        std::vector<uint32_t> items;
    };
    // What view() depends on besides the topology version.
    struct ViewKey {
        uint64_t topology_version = UINT64_MAX;
        std::string focus;
        std::optional<std::string> hovered;
        unsigned local_depth = 0;
        bool show_ghosts = false;
        bool hide_orphans = false;
        bool local_mode = false;
        friend bool operator==(const ViewKey&, const ViewKey&) = default;
    };
    ViewKey view_key() const;
    GraphBoardView make_view() const;
    void adopt_tables(BoardTables tables);
    void want_sync();
    void ensure_hit_grid() const;

    std::optional<uint64_t> synced_revision_;
    size_t synced_node_count_ = 0;
    size_t synced_edge_count_ = 0;
    uint64_t layout_version_ = 0;
    uint64_t topology_version_ = 0;
    // Tables over the simulation's nodes, rebuilt when its topology changes.
    std::vector<std::vector<uint32_t>> adjacency_;  // both directions
    std::vector<uint8_t> connected_;
    std::vector<uint8_t> is_tag_;
    mutable HitGrid grid_;
    mutable ViewKey view_key_;
    mutable std::shared_ptr<const GraphBoardView> view_;
    int pending_steps_ = 0;
    bool job_out_ = false;
    // The graph the last sync request took, and the request's state.
    std::shared_ptr<const TopologySnapshot> graph_;
    bool sync_wanted_ = false;
    bool sync_out_ = false;
    uint64_t sync_sequence_ = 0;
};

}  // namespace ombrix::graph
