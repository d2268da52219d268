/*
 * Keeps the state of an interactive note graph and turns topology, filters and pointer input into
 * a layout, a view and hit tests. A topology is held as a snapshot, worked into nodes and tables
 * by a sync job and then settled by layout jobs; a job is taken, run and handed back, and is
 * dropped if the board has moved on meanwhile. The tables are subscripted by node position in the
 * simulation, so they must be replaced together with it. Two counters tie this together:
 * topology_version_ outdates views and layout jobs, layout_version_ outdates the hit grid.
 */
#include "ombrix/graph/graph_board.hpp"

#include <algorithm>
#include <cmath>
#include <deque>

#include "ombrix/core/unicode.hpp"

namespace ombrix::graph {

// ---- inputs and neighbourhoods ----

GraphInputs build_graph_inputs(const std::vector<GraphBoardNode>& nodes, const BoardEdges& edges,
                               TagNodes tags) {
    GraphInputs out;
    out.nodes.reserve(nodes.size());
    for (const GraphBoardNode& node : nodes) out.nodes.emplace_back(node.name, node.ghost);
    out.edges = edges;
    if (tags == TagNodes::Hidden) return out;

    std::unordered_set<std::string_view> names;
    names.reserve(nodes.size());
    for (const GraphBoardNode& node : nodes) names.insert(node.name);
    std::set<std::string> found;
    for (const GraphBoardNode& node : nodes) {
        if (node.ghost) continue;
        for (const std::string& tag : node.tags) {
            std::string_view trimmed = core::trim(tag);
            if (trimmed.empty()) continue;
            std::string name;
            name.reserve(trimmed.size() + 1);
            // The tags "idea" and "#idea" both end up as the node "#idea".
            if (!trimmed.starts_with('#')) name.push_back('#');
            name.append(trimmed);
            // A node already carrying this name wins: the tag gets neither a node nor an edge.
            if (names.contains(name)) continue;
            out.edges.emplace_back(node.name, name);
            found.insert(std::move(name));
        }
    }
    for (const std::string& name : found) out.nodes.emplace_back(name, false);
    out.tag_nodes = std::move(found);
    return out;
}

// Breadth-first search over names, with edges followed in both directions. The depth is held to 1
// or 2, so 0 counts as 1 and 5 as 2; in a chain a-b-c-d, depth 2 from a yields a, b and c. Each
// name expanded scans the full edge list. An empty centre gives an empty set, an unknown one just
// itself.
std::unordered_set<std::string> compute_local_neighborhood(std::string_view centre,
                                                           const BoardEdges& edges,
                                                           unsigned depth) {
    std::unordered_set<std::string> result;
    if (centre.empty()) return result;
    const unsigned limit = depth <= 1 ? 1 : 2;
    result.emplace(centre);
    std::deque<std::pair<std::string, unsigned>> queue;
    queue.emplace_back(std::string(centre), 0);
    while (!queue.empty()) {
        auto [name, distance] = std::move(queue.front());
        queue.pop_front();
        if (distance >= limit) continue;
        for (const auto& [source, target] : edges) {
            const std::string* other = nullptr;
            if (source == name)
                other = &target;
            else if (target == name)
                other = &source;
            if (other == nullptr) continue;
            if (result.insert(*other).second) queue.emplace_back(*other, distance + 1);
        }
    }
    return result;
}

// ---- sync and simulation ----

GraphBoard::GraphBoard(const GraphTopology& topology, std::string_view focus) {
    sync_from_topology(topology, focus);
}

void GraphBoard::request_sync(const GraphTopology& topology, std::string_view focus, Resync mode) {
    // Set before the early return: view_key() compares the focus, so the view picks up the new
    // note without a sync.
    focus_note = std::string(focus);
    // Following another open note over the same graph keeps the layout.
    if (mode == Resync::WhenChanged && synced_revision_ == topology.revision() &&
        synced_node_count_ == topology.node_count() && synced_edge_count_ == topology.edge_count())
        return;
    graph_ = std::make_shared<const TopologySnapshot>(topology.snapshot());
    synced_revision_ = topology.revision();
    synced_node_count_ = topology.node_count();
    synced_edge_count_ = topology.edge_count();
    want_sync();
    // They run once the sync has landed.
    pending_steps_ = std::max(pending_steps_, kSyncSteps);
}

void GraphBoard::want_sync() {
    // A job still out is made from what was asked before: it turns stale.
    sync_wanted_ = true;
    sync_out_ = false;
    ++sync_sequence_;
}

void GraphBoard::sync_from_topology(const GraphTopology& topology, std::string_view focus,
                                    Resync mode) {
    request_sync(topology, focus, mode);
    sync_now();
}

// Gives nothing when no sync is wanted or no snapshot is held. The job carries its own copy of
// show_tags, so run() need not touch the board. finish_sync_job compares the new number, which a
// later want_sync() or clear() moves on.
std::optional<BoardSync> GraphBoard::take_sync_job() {
    if (!sync_wanted_ || !graph_) return std::nullopt;
    sync_wanted_ = false;
    sync_out_ = true;
    return BoardSync{.graph = graph_, .show_tags = show_tags, .sequence = ++sync_sequence_};
}

// Returns false for a stale job and then changes nothing, so a newer job can still land.
bool GraphBoard::finish_sync_job(BoardSync&& job) {
    if (!sync_out_ || job.sequence != sync_sequence_) return false;
    sync_out_ = false;
    nodes = std::move(job.nodes);
    edges = std::move(job.edges);
    tag_nodes = std::move(job.tag_nodes);
    // The nodes that stay keep where they are now (a drag or a layout job
    // may have moved them while the job ran).
    ForceSimulation next = std::move(job.simulation);
    next.keep_places_of(simulation);
    simulation = std::move(next);
    adopt_tables(std::move(job.tables));
    return true;
}

void GraphBoard::sync_now() {
    if (std::optional<BoardSync> job = take_sync_job()) {
        job->run();
        finish_sync_job(std::move(*job));
    }
}

// Reads the shared constant snapshot and writes only the job's own members. The tables are built
// last, since they take their subscripts from the simulation.
void BoardSync::run() {
    const TopologySnapshot& g = *graph;
    const size_t n = g.node_count();
    // A ghost stands for the links that name a missing note: once no link
    // names it (its note was renamed, say, or its links rewritten) it is
    // not shown, as a graph read afresh would not have it.
    std::vector<bool> linked(n, false);
    for (const auto& [source, target] : g.edges) {
        linked[source] = true;
        linked[target] = true;
    }
    nodes.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        // Every node with an edge passes, so no edge below loses an end.
        if (g.on_disk[i] == 0 && !linked[i]) continue;
        nodes.push_back(GraphBoardNode{
            .name = std::string(g.name(i)), .ghost = g.on_disk[i] == 0, .tags = g.tags[i]});
    }
    edges.reserve(g.edges.size());
    for (const auto& [source, target] : g.edges) edges.emplace_back(g.name(source), g.name(target));
    // The node and edge lists stay free of tag nodes, which go into the inputs alone;
    // rebuild_simulation() can therefore start again from the same lists.
    GraphInputs inputs =
        build_graph_inputs(nodes, edges, show_tags ? TagNodes::Shown : TagNodes::Hidden);
    tag_nodes = std::move(inputs.tag_nodes);
    simulation.sync_topology(inputs.nodes, inputs.edges);
    tables = make_board_tables(simulation, tag_nodes);
}

// With a snapshot at hand the change goes through a sync job; without one the simulation is
// rebuilt at once from the nodes and edges the board holds.
void GraphBoard::flip_tag_nodes() {
    show_tags = !show_tags;
    if (graph_) {
        want_sync();
    } else {
        rebuild_simulation();
    }
    queue_steps(kTagSteps);
}

void GraphBoard::rebuild_simulation() {
    GraphInputs inputs =
        build_graph_inputs(nodes, edges, show_tags ? TagNodes::Shown : TagNodes::Hidden);
    tag_nodes = std::move(inputs.tag_nodes);
    simulation.sync_topology(inputs.nodes, inputs.edges);
    adopt_tables(make_board_tables(simulation, tag_nodes));
}

// An edge with one missing end marks the other as connected but adds no neighbour, so that node is
// no orphan and yet has nothing to highlight. Repeated edges leave repeated neighbours, which
// make_view() copes with by setting flags.
BoardTables make_board_tables(const ForceSimulation& simulation,
                              const std::set<std::string>& tag_nodes) {
    const size_t n = simulation.nodes().size();
    BoardTables t;
    t.adjacency.assign(n, {});
    t.connected.assign(n, 0);
    t.is_tag.assign(n, 0);
    for (const auto& [s, e] : simulation.edge_indices()) {
        if (s >= 0) t.connected[static_cast<size_t>(s)] = 1;
        if (e >= 0) t.connected[static_cast<size_t>(e)] = 1;
        if (s < 0 || e < 0) continue;
        t.adjacency[static_cast<size_t>(s)].push_back(static_cast<uint32_t>(e));
        t.adjacency[static_cast<size_t>(e)].push_back(static_cast<uint32_t>(s));
    }
    for (const std::string& tag : tag_nodes) {
        if (auto index = simulation.index_of(tag)) t.is_tag[*index] = 1;
    }
    return t;
}

// Raising both versions makes shared_view() and the hit grid start afresh, and gets a layout job
// still out refused, since its node order may no longer match.
void GraphBoard::adopt_tables(BoardTables tables) {
    adjacency_ = std::move(tables.adjacency);
    connected_ = std::move(tables.connected);
    is_tag_ = std::move(tables.is_tag);
    ++topology_version_;
    ++layout_version_;
}

void GraphBoard::run_steps(int count, float dt) {
    for (int i = 0; i < count; ++i) simulation.step(dt);
    if (count > 0) ++layout_version_;
}

// ---- settling the layout ----

void LayoutJob::run() {
    for (int i = 0; i < steps; ++i) layout.step(dt);
}

void GraphBoard::queue_steps(int count) {
    if (count > 0) pending_steps_ += count;
}

// Takes at most max_steps from the queue: with 300 pending and a limit of 120, the job gets 120
// and 180 wait for the next. Only one layout job is out at a time, and none is taken while
// syncing() holds, as a sync that lands outdates it.
std::optional<LayoutJob> GraphBoard::take_layout_job(int max_steps) {
    if (job_out_ || syncing() || pending_steps_ <= 0 || max_steps <= 0) return std::nullopt;
    LayoutJob job{.layout = simulation.nameless_copy(),
                  .steps = std::min(pending_steps_, max_steps),
                  .dt = kBatchStepDt,
                  .topology_version = topology_version_};
    pending_steps_ -= job.steps;
    job_out_ = true;
    return job;
}

// The flag is cleared even for a refused job, or no further one could be taken. The version is
// checked first because take_layout compares only the number of nodes.
bool GraphBoard::finish_layout_job(const LayoutJob& job) {
    job_out_ = false;
    if (job.topology_version != topology_version_ || !simulation.take_layout(job.layout))
        return false;
    ++layout_version_;
    return true;
}

void GraphBoard::settle_now() {
    // A sync still out turns stale; a layout job still out lands on a
    // topology version it cannot match.
    if (sync_out_) want_sync();
    sync_now();
    if (job_out_) ++topology_version_;
    run_steps(std::exchange(pending_steps_, 0), kBatchStepDt);
}

// The focus, pan, zoom and filters survive. job_out_ is left alone too: the raised topology
// version gets a layout job still out refused, and handing it back clears the flag. Resetting
// synced_revision_ lets the next request through even for the same graph.
void GraphBoard::clear() {
    simulation = ForceSimulation::for_board();
    nodes = {};
    edges = {};
    tag_nodes = {};
    hovered_node.reset();
    dragging_node.reset();
    panning = false;
    synced_revision_.reset();
    synced_node_count_ = 0;
    synced_edge_count_ = 0;
    pending_steps_ = 0;
    graph_.reset();
    sync_wanted_ = false;
    sync_out_ = false;
    ++sync_sequence_;
    adjacency_ = {};
    connected_ = {};
    is_tag_ = {};
    grid_ = HitGrid{};
    view_.reset();
    ++topology_version_;
    ++layout_version_;
}

// ---- the view ----

GraphBoard::ViewKey GraphBoard::view_key() const {
    // Each input that make_view() reads has to be covered here, or shared_view() would return an
    // outdated view. Tags and edges are covered by topology_version; positions are left out, as
    // make_view() does not use them.
    return ViewKey{.topology_version = topology_version_,
                   .focus = focus_note,
                   .hovered = hovered_node,
                   .local_depth = local_depth,
                   .show_ghosts = show_ghosts,
                   .hide_orphans = hide_orphans,
                   .local_mode = local_mode};
}

// Returns the same pointer until the key changes, so a changed view shows by comparing pointers,
// as picture_is_current does. The old view lives on for whoever still holds it. The cache is
// written from a const method, so concurrent calls would need a lock.
std::shared_ptr<const GraphBoardView> GraphBoard::shared_view() const {
    ViewKey key = view_key();
    if (!view_ || !(key == view_key_)) {
        view_ = std::make_shared<const GraphBoardView>(make_view());
        view_key_ = std::move(key);
    }
    return view_;
}

GraphBoardView GraphBoard::view() const {
    return *shared_view();
}

GraphBoardView GraphBoard::make_view() const {
    const auto& sim_nodes = simulation.nodes();
    const size_t n = sim_nodes.size();
    GraphBoardView v;
    v.visible.assign(n, 0);
    v.highlighted.assign(n, 0);
    v.tag = is_tag_;
    v.tag.resize(n, 0);
    if (auto focus = simulation.index_of(focus_note)) v.focus = static_cast<uint32_t>(*focus);

    // The local set, by breadth-first search over the undirected edges.
    std::vector<uint8_t> local;
    const bool local_filter = local_mode && !focus_note.empty();
    // When the focus names no node, the local set stays empty and nothing is visible; with an
    // empty focus_note the filter is off instead.
    if (local_filter) {
        local.assign(n, 0);
        if (v.focus && *v.focus < adjacency_.size()) {
            const unsigned limit = local_depth <= 1 ? 1 : 2;
            std::vector<uint32_t> frontier{*v.focus};
            local[*v.focus] = 1;
            for (unsigned distance = 0; distance < limit && !frontier.empty(); ++distance) {
                std::vector<uint32_t> next;
                for (uint32_t at : frontier) {
                    for (uint32_t other : adjacency_[at]) {
                        if (local[other]) continue;
                        local[other] = 1;
                        next.push_back(other);
                    }
                }
                frontier = std::move(next);
            }
        }
    }

    for (size_t i = 0; i < n; ++i) {
        const GraphNode2D& node = sim_nodes[i];
        if (!show_ghosts && node.ghost) continue;
        const bool connected = i < connected_.size() && connected_[i];
        // The focused note stays even when nothing links to it.
        if (hide_orphans && !connected && !(v.focus && *v.focus == i)) continue;
        if (local_filter && !local[i]) continue;
        v.visible[i] = 1;
        v.visible_nodes.push_back(static_cast<uint32_t>(i));
    }

    if (hovered_node) {
        // A hovered name that the simulation does not have leaves no highlight; it does not fall
        // back to the focus.
        if (auto hovered = simulation.index_of(*hovered_node))
            v.highlight_centre = static_cast<uint32_t>(*hovered);
    } else {
        v.highlight_centre = v.focus;
    }
    if (v.highlight_centre && *v.highlight_centre < adjacency_.size()) {
        // Neighbours are marked whether visible or not, so a reader has to check visible as well.
        v.highlighted[*v.highlight_centre] = 1;
        for (uint32_t other : adjacency_[*v.highlight_centre]) v.highlighted[other] = 1;
    }

    for (const auto& [s, t] : simulation.edge_indices()) {
        if (s >= 0 && t >= 0 && v.visible[static_cast<size_t>(s)] &&
            v.visible[static_cast<size_t>(t)])
            ++v.visible_edge_count;
    }
    return v;
}

float GraphBoard::screen_radius(float radius) const {
    return std::clamp(radius * zoom, kMinScreenRadius, kMaxScreenRadius);
}

// The world origin sits at the centre of the area, moved by the pan. For an 800 x 600 area at (0,
// 0), no pan and zoom 2, world (10, -5) lands on (420, 290).
BoardPoint GraphBoard::world_to_screen(BoardRect area, BoardPoint world) const {
    return {area.x + area.width * 0.5f + pan.x + world.x * zoom,
            area.y + area.height * 0.5f + pan.y + world.y * zoom};
}

BoardPoint GraphBoard::screen_to_world(BoardRect area, BoardPoint screen) const {
    return {(screen.x - area.x - area.width * 0.5f - pan.x) / zoom,
            (screen.y - area.y - area.height * 0.5f - pan.y) / zoom};
}

// ---- hit testing ----

void GraphBoard::ensure_hit_grid() const {
    // The grid is rebuilt on the first hit test after a layout change. Code that moves nodes has
    // to raise layout_version_, or lookups would use old cells.
    if (grid_.layout_version == layout_version_) return;
    const auto& sim_nodes = simulation.nodes();
    HitGrid grid;
    grid.layout_version = layout_version_;
    // Cells as wide as the largest circle can reach at the smallest zoom, so
    // a lookup reads the 3 x 3 cells around the point.
    grid.cell = kMaxScreenRadius / kMinZoom + 1.0f;
    if (!sim_nodes.empty()) {
        float min_x = sim_nodes[0].x, max_x = min_x, min_y = sim_nodes[0].y, max_y = min_y;
        for (const GraphNode2D& node : sim_nodes) {
            if (!std::isfinite(node.x) || !std::isfinite(node.y)) continue;
            min_x = std::min(min_x, node.x);
            max_x = std::max(max_x, node.x);
            min_y = std::min(min_y, node.y);
            max_y = std::max(max_y, node.y);
        }
        grid.min_x = static_cast<int64_t>(std::floor(min_x / grid.cell));
        grid.min_y = static_cast<int64_t>(std::floor(min_y / grid.cell));
        // A far-flung node must not make the table huge: cap its size and
        // let the outermost cells take what lies beyond.
        grid.columns = std::clamp<int64_t>(
            static_cast<int64_t>(std::floor(max_x / grid.cell)) - grid.min_x + 1, 1, 4096);
        grid.rows = std::clamp<int64_t>(
            static_cast<int64_t>(std::floor(max_y / grid.cell)) - grid.min_y + 1, 1, 4096);
    }
    auto cell_of = [&](float x, float y) -> std::optional<size_t> {
        if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
        int64_t cx = std::clamp<int64_t>(
            static_cast<int64_t>(std::floor(x / grid.cell)) - grid.min_x, 0, grid.columns - 1);
        int64_t cy = std::clamp<int64_t>(
            static_cast<int64_t>(std::floor(y / grid.cell)) - grid.min_y, 0, grid.rows - 1);
        return static_cast<size_t>(cy * grid.columns + cx);
    };
    const size_t cells = static_cast<size_t>(grid.columns * grid.rows);
    // Counting sort into one flat array: the nodes of cell c sit in items from start[c] up to, but
    // not including, start[c + 1]. Counts go in one slot further on, so the running sum turns
    // counts of 2, 0 and 3 into starts 0, 2, 2, 5.
    grid.start.assign(cells + 1, 0);
    for (const GraphNode2D& node : sim_nodes) {
        if (auto c = cell_of(node.x, node.y)) ++grid.start[*c + 1];
    }
    for (size_t c = 0; c < cells; ++c) grid.start[c + 1] += grid.start[c];
    grid.items.assign(grid.start[cells], 0);
    // The next write position for each cell; start itself must stay intact for the lookups. Both
    // passes go through cell_of, so they skip the same nodes and the counts fit.
    std::vector<uint32_t> fill(grid.start.begin(), grid.start.end() - 1);
    for (size_t i = 0; i < sim_nodes.size(); ++i) {
        if (auto c = cell_of(sim_nodes[i].x, sim_nodes[i].y))
            grid.items[fill[*c]++] = static_cast<uint32_t>(i);
    }
    grid_ = std::move(grid);
}

// The grid only narrows the search in world units; the deciding test is in screen pixels, where
// screen_radius() clamps the circle. The view must belong to the current topology, as its flags
// are read by node position.
std::optional<uint32_t> GraphBoard::node_at(BoardPoint screen, const GraphBoardView& view) const {
    if (!viewport_bounds || simulation.nodes().empty()) return std::nullopt;
    ensure_hit_grid();
    const auto& sim_nodes = simulation.nodes();
    const BoardPoint world = screen_to_world(*viewport_bounds, screen);
    const float reach = kMaxScreenRadius / zoom;
    const int64_t x0 =
        static_cast<int64_t>(std::floor((world.x - reach) / grid_.cell)) - grid_.min_x;
    const int64_t x1 =
        static_cast<int64_t>(std::floor((world.x + reach) / grid_.cell)) - grid_.min_x;
    const int64_t y0 =
        static_cast<int64_t>(std::floor((world.y - reach) / grid_.cell)) - grid_.min_y;
    const int64_t y1 =
        static_cast<int64_t>(std::floor((world.y + reach) / grid_.cell)) - grid_.min_y;
    // Cells are not visited in node order, so the highest subscript has to be kept by comparison.
    std::optional<uint32_t> best;
    for (int64_t cy = std::max<int64_t>(y0, 0); cy <= std::min(y1, grid_.rows - 1); ++cy) {
        for (int64_t cx = std::max<int64_t>(x0, 0); cx <= std::min(x1, grid_.columns - 1); ++cx) {
            const size_t c = static_cast<size_t>(cy * grid_.columns + cx);
            for (uint32_t k = grid_.start[c]; k < grid_.start[c + 1]; ++k) {
                const uint32_t i = grid_.items[k];
                if (i >= view.visible.size() || !view.visible[i]) continue;
                const GraphNode2D& node = sim_nodes[i];
                const BoardPoint at = world_to_screen(*viewport_bounds, {node.x, node.y});
                const float r = screen_radius(node.radius);
                const float dx = screen.x - at.x;
                const float dy = screen.y - at.y;
                // Later nodes are drawn over earlier ones.
                if (dx * dx + dy * dy <= r * r && (!best || i > *best)) best = i;
            }
        }
    }
    return best;
}

// ---- input ----

Redraw GraphBoard::press_node(std::string_view name, BoardPoint pointer) {
    // A press counts as a click until the pointer leaves the dead zone; on_mouse_up() reads
    // drag_moved to tell the two apart.
    dragging_node = std::string(name);
    drag_start = pointer;
    drag_moved = false;
    return Redraw::None;
}

Redraw GraphBoard::press_background(BoardPoint pointer) {
    panning = true;
    pan_start_mouse = pointer;
    // on_mouse_move() adds the whole distance from the press to this offset, not the last small
    // move, so rounding does not build up.
    pan_start_offset = pan;
    return Redraw::Requested;
}

Redraw GraphBoard::press(BoardPoint pointer) {
    if (auto hit = node_at(pointer, *shared_view()))
        return press_node(simulation.nodes()[*hit].id, pointer);
    return press_background(pointer);
}

Redraw GraphBoard::enter_node(std::string_view name) {
    hovered_node = std::string(name);
    return Redraw::Requested;
}

Redraw GraphBoard::leave_node(std::string_view name) {
    if (hovered_node == name) hovered_node.reset();
    return Redraw::Requested;
}

Redraw GraphBoard::pointer_moved(BoardPoint pointer) {
    Redraw redraw = Redraw::None;
    // While a node or the background is held the hovered node stays put.
    if (!dragging_node && !panning) {
        std::optional<std::string> under;
        if (auto hit = node_at(pointer, *shared_view())) under = simulation.nodes()[*hit].id;
        if (under != hovered_node) {
            // Passes a copy, since leave_node resets the string that hovered_node holds.
            if (hovered_node) leave_node(std::string(*hovered_node));
            if (under) enter_node(*under);
            redraw = Redraw::Requested;
        }
    }
    if (on_mouse_move(pointer) == Redraw::Requested) redraw = Redraw::Requested;
    return redraw;
}

Redraw GraphBoard::on_mouse_move(BoardPoint pointer) {
    if (!dragging_node) {
        if (!panning) return Redraw::None;
        pan = {pan_start_offset.x + (pointer.x - pan_start_mouse.x),
               pan_start_offset.y + (pointer.y - pan_start_mouse.y)};
        return Redraw::Requested;
    }
    // Measured on each axis apart, and the flag sticks: moving back to the start still counts as a
    // drag.
    if (std::fabs(pointer.x - drag_start.x) > kDragDeadZone ||
        std::fabs(pointer.y - drag_start.y) > kDragDeadZone)
        drag_moved = true;
    if (!drag_moved || !viewport_bounds) return Redraw::None;
    if (auto index = simulation.index_of(*dragging_node)) {
        GraphNode2D& node = simulation.node_at(*index);
        const BoardPoint world = screen_to_world(*viewport_bounds, pointer);
        node.x = world.x;
        node.y = world.y;
        node.vx = 0.0f;
        node.vy = 0.0f;
        // Pinned, so the step below and a layout job landing during the drag leave the node under
        // the pointer.
        node.pinned = true;
    }
    simulation.step(kDragStepDt);
    ++layout_version_;
    return Redraw::Requested;
}

std::optional<GraphBoardEvent> GraphBoard::on_mouse_up() {
    std::optional<GraphBoardEvent> event;
    if (std::optional<std::string> name = std::exchange(dragging_node, std::nullopt)) {
        if (GraphNode2D* node = simulation.node(*name)) node->pinned = false;
        // Only a click gives an event; a drag ends without one.
        if (!drag_moved) {
            if (tag_nodes.contains(*name))
                event = SearchTag{*name};
            else
                event = OpenNote{*name};
        }
    }
    panning = false;
    return event;
}

Redraw GraphBoard::scroll(float delta_y, ScrollUnit unit, std::optional<BoardPoint> pointer) {
    // One line zooms as much as 20 of the other unit: 0.08 / 0.004.
    const float k = unit == ScrollUnit::Lines ? 0.08f : 0.004f;
    std::optional<BoardPoint> anchor;
    // Taken with the old zoom, before it changes. The pan is then solved so that this world point
    // stays under the pointer: on an 800 x 600 area at (0, 0) with no pan, the pointer at (500,
    // 300) and the zoom going from 1 to 1.08, the anchor is (100, 0) and the new pan.x is -8, and
    // 400 - 8 + 108 is 500 again.
    if (pointer && viewport_bounds) anchor = screen_to_world(*viewport_bounds, *pointer);
    zoom = std::clamp(zoom * (1.0f + delta_y * k), kMinZoom, kMaxZoom);
    if (anchor) {
        const BoardRect& area = *viewport_bounds;
        pan = {pointer->x - area.x - area.width * 0.5f - anchor->x * zoom,
               pointer->y - area.y - area.height * 0.5f - anchor->y * zoom};
    }
    return Redraw::Requested;
}

// Without a usable viewport or a visible node, pan and zoom stay as they are.
void GraphBoard::fit_to_view() {
    if (!viewport_bounds || viewport_bounds->width <= 0 || viewport_bounds->height <= 0) return;
    const GraphBoardView shown = view();
    if (shown.visible_nodes.empty()) return;
    const auto& sim_nodes = simulation.nodes();
    float left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    for (uint32_t i : shown.visible_nodes) {
        const GraphNode2D& node = sim_nodes[i];
        left = std::min(left, node.x - node.radius);
        right = std::max(right, node.x + node.radius);
        top = std::min(top, node.y - node.radius);
        bottom = std::max(bottom, node.y + node.radius);
    }
    if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) ||
        !std::isfinite(bottom)) {
        return;
    }
    // Room for the labels under the circles and a margin all round.
    constexpr float kMargin = 56.0f;
    constexpr float kMaxFitZoom = 1.5f;
    const BoardRect& area = *viewport_bounds;
    const float room_x = std::max(area.width - 2 * kMargin, 1.0f);
    const float room_y = std::max(area.height - 2 * kMargin, 1.0f);
    // The tighter axis decides. An 800 x 600 area leaves 688 x 488; a graph 1376 wide and 488 high
    // gives 0.5 and 1, so the fit is 0.5.
    const float fit =
        std::min(room_x / std::max(right - left, 1.0f), room_y / std::max(bottom - top, 1.0f));
    zoom = std::clamp(fit, kMinZoom, kMaxFitZoom);
    // world_to_screen adds the area's centre, so minus the graph's centre times the zoom puts the
    // graph in the middle.
    pan = {-(left + right) * 0.5f * zoom, -(top + bottom) * 0.5f * zoom};
}

void GraphBoard::press_control(BoardControl control) {
    switch (control) {
        case BoardControl::LocalMode:
            local_mode = !local_mode;
            fit_to_view();
            break;
        case BoardControl::LocalDepth:
            local_depth = local_depth < 2 ? 2 : 1;
            if (local_mode) fit_to_view();
            break;
        case BoardControl::TagNodes:
            flip_tag_nodes();
            break;
        case BoardControl::Ghosts:
            // This switch and the one for orphans only alter the view key; the next shared_view()
            // filters anew and the layout stays.
            show_ghosts = !show_ghosts;
            break;
        case BoardControl::Orphans:
            hide_orphans = !hide_orphans;
            break;
        case BoardControl::Physics:
            queue_steps(kPhysicsSteps);
            break;
        case BoardControl::ResetView:
            pan = {};
            zoom = 1.0f;
            queue_steps(kResetSteps);
            break;
    }
}

}  // namespace ombrix::graph
