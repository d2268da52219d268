/*
 * Repositions cards by aligning or spreading them, by filling a three-column grid, or by laying
 * them out in columns that follow the connectors. Each layout first collects the indices of the
 * cards taking part, then works out positions and writes them through one helper that skips cards
 * already in place. Locked cards are never moved, though in a plain alignment they still help to
 * set the line. Only x and y change, never a card's size or its order in the list.
 */
#include "ombrix/canvas/canvas_layout.hpp"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace ombrix::canvas {

namespace {

constexpr float kGridColumnStep = 280.0f;
constexpr float kGridRowStep = 180.0f;
constexpr float kLayoutMargin = 56.0f;
constexpr float kMinDistributeStep = 260.0f;
constexpr float kFlowColumnStep = 308.0f;
constexpr float kFlowRowStep = 168.0f;

// Lines the movers' left edges (or top edges) up with the smallest value
// among the counted cards, or centres them on the counted cards' mean.
// Moves a card, copying it only when its position really changes, so a
// layout that leaves cards in place shares them with the undo history.
void place(CowList<CanvasNode>& cards, std::size_t i, float x, float y) {
    const CanvasNode& card = cards[i];
    if (card.x == x && card.y == y) return;
    CanvasNode& moved = cards.edit(i);
    moved.x = x;
    moved.y = y;
}

// Locked cards count towards the target but stay put, so the others can be lined up with them.
void align_line(CowList<CanvasNode>& cards, const std::vector<std::size_t>& counted,
                AlignMode mode) {
    if (counted.empty()) return;
    if (mode == AlignMode::CenterX) {
        // The mean is taken over the cards' centres, not their left edges. Cards at x 0 and 200
        // with widths 100 and 300 have centres 50 and 350, so both are centred on 200 and land at
        // x 150 and 50.
        float sum = 0.0f;
        for (std::size_t i : counted) sum += cards[i].x + cards[i].width / 2.0f;
        float centre = sum / static_cast<float>(counted.size());
        for (std::size_t i : counted) {
            if (!cards[i].locked) place(cards, i, centre - cards[i].width / 2.0f, cards[i].y);
        }
        return;
    }
    // Any mode other than Left that gets this far lines up the top edges.
    bool left = mode == AlignMode::Left;
    float target = left ? cards[counted.front()].x : cards[counted.front()].y;
    for (std::size_t i : counted) target = std::min(target, left ? cards[i].x : cards[i].y);
    for (std::size_t i : counted) {
        if (cards[i].locked) continue;
        if (left) {
            place(cards, i, target, cards[i].y);
        } else {
            place(cards, i, cards[i].x, target);
        }
    }
}

// Spreads the movers' left edges from the leftmost to the rightmost, at
// least 260 apart; fewer than three movers stay.
void distribute_x(CowList<CanvasNode>& cards, std::vector<std::size_t> movers) {
    if (movers.size() < 3) return;
    // A stable sort keeps cards with the same x in document order, so the result is predictable.
    std::stable_sort(movers.begin(), movers.end(),
                     [&](std::size_t a, std::size_t b) { return cards[a].x < cards[b].x; });
    float first = cards[movers.front()].x;
    float last = cards[movers.back()].x;
    // Left edges 0, 100 and 900 give a step of 450 and the outer cards stay. Edges 0, 100 and 200
    // would give 100, so 260 is used and the last card moves out to 520.
    float step =
        std::max((last - first) / static_cast<float>(movers.size() - 1), kMinDistributeStep);
    for (std::size_t j = 0; j < movers.size(); ++j) {
        place(cards, movers[j], first + step * static_cast<float>(j), cards[movers[j]].y);
    }
}

void align_indices(CowList<CanvasNode>& cards, const std::vector<std::size_t>& counted,
                   AlignMode mode) {
    if (mode == AlignMode::DistributeX) {
        std::vector<std::size_t> movers;
        for (std::size_t i : counted) {
            // Unlike in the alignments, locked cards are dropped before the ends are found, so
            // they have no influence on the spread.
            if (!cards[i].locked) movers.push_back(i);
        }
        distribute_x(cards, std::move(movers));
    } else {
        align_line(cards, counted, mode);
    }
}

}  // namespace

void align_canvas_nodes(CowList<CanvasNode>& cards, AlignMode mode) {
    std::vector<std::size_t> counted;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        if (cards[i].type != "group") counted.push_back(i);
    }
    if (mode != AlignMode::Grid) {
        align_indices(cards, counted, mode);
        return;
    }
    // Counts placed cards only, so a locked card leaves no gap in the grid. The fifth one has k =
    // 4, which is column 1, row 1, at x 336 and y 236.
    std::size_t k = 0;
    for (std::size_t i : counted) {
        if (cards[i].locked) continue;
        place(cards, i, static_cast<float>(k % 3) * kGridColumnStep + kLayoutMargin,
              static_cast<float>(k / 3) * kGridRowStep + kLayoutMargin);
        ++k;
    }
}

void align_selected_canvas_nodes(CowList<CanvasNode>& cards,
                                 const std::vector<std::string>& selected, AlignMode mode) {
    // The grid works on the whole canvas only, and one card has nothing to be aligned with.
    if (selected.size() < 2 || mode == AlignMode::Grid) return;
    std::unordered_set<std::string_view> wanted(selected.begin(), selected.end());
    std::vector<std::size_t> counted;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        // Indices are gathered in document order, whatever the order of selection. Ids without a
        // card are ignored, and groups are not left out here.
        if (wanted.contains(cards[i].id)) counted.push_back(i);
    }
    align_indices(cards, counted, mode);
}

void auto_flow_layout(CowList<CanvasNode>& cards, const CowList<CanvasEdge>& connectors) {
    // Slots: one per distinct id of the cards taking part, in document order.
    std::vector<std::size_t> card_slot(cards.size(), SIZE_MAX);
    // The keys are views of the cards' own ids, so no card may be edited before the last lookup;
    // positions are written only in the final loop.
    std::unordered_map<std::string_view, std::size_t> slot_of;
    std::size_t slots = 0;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        const CanvasNode& card = cards[i];
        if (card.type == "group" || card.locked) continue;
        // Cards that share an id share a slot, and so a column, but each still gets its own row.
        auto [it, fresh] = slot_of.try_emplace(card.id, slots);
        if (fresh) ++slots;
        card_slot[i] = it->second;
    }
    if (slots == 0) return;

    // Children lists in connector order, stored flat.
    std::vector<std::pair<std::size_t, std::size_t>> links;
    for (const CanvasEdge& edge : connectors) {
        auto from = slot_of.find(edge.from_node);
        auto to = slot_of.find(edge.to_node);
        // Connectors to groups, locked cards or missing ids have no slot. A card linked to itself
        // would wait for itself for ever, so that link is dropped too.
        if (from == slot_of.end() || to == slot_of.end() || from->second == to->second) continue;
        links.emplace_back(from->second, to->second);
    }
    // Counts are stored one place to the right so that the running sum turns them into start
    // offsets. Links 0→1, 0→2 and 1→2 give offsets 0, 2, 3, 3 and children 1, 2, 2: slot s owns
    // the range from `first_child[s]` up to `first_child[s + 1]`.
    std::vector<std::size_t> first_child(slots + 1, 0);
    std::vector<std::size_t> waiting(slots, 0);  // incoming connectors not yet placed
    for (auto [from, to] : links) {
        ++first_child[from + 1];
        ++waiting[to];
    }
    for (std::size_t s = 0; s < slots; ++s) first_child[s + 1] += first_child[s];
    std::vector<std::size_t> children(links.size());
    // A separate write cursor for each slot, because the offsets themselves are read again below.
    std::vector<std::size_t> fill(first_child.begin(), first_child.end() - 1);
    for (auto [from, to] : links) children[fill[from]++] = to;

    // Longest path from the sources in topological order; when only cycles
    // are left, the first unplaced card starts again with what it has so far.
    std::vector<std::size_t> level(slots, 0);
    std::vector<bool> placed(slots, false);
    std::vector<std::size_t> queue;
    queue.reserve(slots);
    for (std::size_t s = 0; s < slots; ++s) {
        if (waiting[s] == 0) queue.push_back(s);
    }
    std::size_t head = 0;
    std::size_t next_unplaced = 0;
    for (;;) {
        if (head == queue.size()) {
            while (next_unplaced < slots && placed[next_unplaced]) ++next_unplaced;
            if (next_unplaced == slots) break;
            // Clearing the count keeps a later link in the cycle from queueing this card again.
            waiting[next_unplaced] = 0;
            queue.push_back(next_unplaced);
        }
        std::size_t s = queue[head++];
        if (placed[s]) continue;
        placed[s] = true;
        for (std::size_t c = first_child[s]; c < first_child[s + 1]; ++c) {
            std::size_t child = children[c];
            // A link back to a placed card is ignored, which breaks the cycle: with A→B→A, A stays
            // in column 0 and B gets column 1.
            if (placed[child]) continue;
            level[child] = std::max(level[child], level[s] + 1);
            if (waiting[child] > 0 && --waiting[child] == 0) queue.push_back(child);
        }
    }

    // One entry per slot is enough: each level is one more than that of a card placed earlier, so
    // the highest is `slots - 1`.
    std::vector<std::size_t> rows_in_column(slots, 0);
    for (std::size_t i = 0; i < cards.size(); ++i) {
        if (card_slot[i] == SIZE_MAX) continue;
        std::size_t column = level[card_slot[i]];
        std::size_t row = rows_in_column[column]++;
        place(cards, i, static_cast<float>(column) * kFlowColumnStep + kLayoutMargin,
              static_cast<float>(row) * kFlowRowStep + kLayoutMargin);
    }
}

}  // namespace ombrix::canvas
