/*
 * Maps card ids to pointers into the card list; when an id repeats, the first card with it wins.
 */
#include "ombrix/canvas/card_index.hpp"

namespace ombrix::canvas {

CardIndex::CardIndex(const CowList<CanvasNode>& cards) : cards_(cards) {
    by_id_.reserve(cards_.size());
    for (const CanvasNode& card : cards_) by_id_.try_emplace(card.id, &card);
}

const CanvasNode* CardIndex::find(std::string_view id) const {
    auto it = by_id_.find(id);
    return it == by_id_.end() ? nullptr : it->second;
}

}  // namespace ombrix::canvas
